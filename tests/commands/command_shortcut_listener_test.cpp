/*
 * Tests that the listener window turns key presses into command runs, guarded hints and macro
 * runs. The fixture builds a command service from five definitions with Windows default bindings,
 * a keymap from those definitions, a live key guard timed by a fake clock and a fake macro source,
 * then places a focusable plain widget and a line edit inside the listener. Keys go to the focused
 * widget, and the tests read the shared runs list, the current ShortcutHint text and the fake's
 * record of macros. Members are built in declaration order, so runs, commands, clock and keyboard
 * must stay declared before the keymap and guard that read them.
 */
#include "commands/view/command_shortcut_listener.h"

#include "support/fake_clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::CommandExecutionResult;

namespace {

// Builds a global-scope command with one Windows default binding parsed from the serialized key
// text. Its handler appends each invocation to the caller's list and returns a ready future with
// the given result. The list is captured by reference, so it must outlive the service.
core::CommandDefinition command(const QString &id, const char *keys, QList<core::CommandInvocation> &runs,
                                CommandExecutionResult result = CommandExecutionResult::executed())
{
    core::CommandDefinition c;
    c.id = id;
    // Only Toggle Black gets a readable title; every other command's title is its id.
    c.title = id == "presentation.toggleBlack" ? QStringLiteral("Toggle Black") : id;
    c.scopes = {core::ShortcutScope::global};
    c.defaultBindings = {{core::ShortcutPlatform::windows, keystrokeFromSerialized(QString::fromLatin1(keys)),
                          core::ShortcutScope::global, std::nullopt}};
    // The result is captured by value, so each command keeps its own outcome.
    c.handler = [&runs, result](const core::CommandInvocation &invocation) {
        runs.append(invocation);
        return QtFuture::makeReadyFuture(result);
    };
    return c;
}

// Stands in for the macro source: it matches only the exact trigger keystroke, reports ambiguous
// without a match when told to, and records the macro id and metadata of each keyboard run.
class FakeMacros : public MacroKeyboardTriggers {
public:
    std::pair<ShortcutResolutionStatus, std::optional<Match>>
    resolve(const ShortcutKeystroke &keystroke, const core::CommandContextSnapshot &) const override
    {
        // Any other keystroke is noMatch, so setting the trigger to a key no click produces keeps
        // macros out of a test.
        if (keystroke != trigger.trigger.keystroke)
            return {ShortcutResolutionStatus::noMatch, std::nullopt};
        if (ambiguous)
            return {ShortcutResolutionStatus::ambiguous, std::nullopt};
        return {ShortcutResolutionStatus::matched, trigger};
    }
    void runFromKeyboard(const Match &match, const core::CommandContextSnapshot &, const QVariantMap &metadata,
                         QWidget *) override
    {
        ran << match.macroId;
        lastMetadata = metadata;
    }
    // By default the macro sits on bare b, which is also Toggle Black's default key, so the
    // listener has to choose between them.
    Match trigger{"macro-1",
                  "Walk-in",
                  false,
                  {core::ShortcutPlatform::windows, {"b"}, core::ShortcutScope::global, std::nullopt}};
    bool ambiguous = false;
    QStringList ran;
    QVariantMap lastMetadata;
};

class ListenerTest : public ::testing::Test {
protected:
    // ctrl+k executes, f5 is blocked with a message, f6 fails with no message, and b and f1 belong
    // to the guarded live commands.
    ListenerTest()
        : commands({
              command("view.toggle", "ctrl+k", runs),
              command("show.refresh", "f5", runs, CommandExecutionResult::blocked("Open a presentation first.")),
              command("show.silent", "f6", runs, CommandExecutionResult{core::CommandExecutionStatus::failed, {}}),
              command("presentation.toggleBlack", "b", runs),
              command("presentation.clearAll", "f1", runs),
          }),
          keymap(commands.commands()), guard(clock, [this](int key) { return keyboard.isDown(key); })
    {
        listener = std::make_unique<CommandShortcutListener>(
            CommandShortcutListener::Dependencies{&commands, &keymap, &guard,
                                                  [] {
                                                      // The fixed workspace id here is what the invocation
                                                      // assertions later expect to see in the context.
                                                      return core::CommandContextSnapshot{"workspace.tavix", {}, {}};
                                                  },
                                                  &clock, &macros});
        // The content widget is handed to the listener; the line edit is moved down so it does not
        // sit on top of the plain widget.
        auto *content = new QWidget;
        plain = new QWidget(content);
        // Without a strong focus policy a plain QWidget would not take focus, and key events would
        // not reach it.
        plain->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit(content);
        field->move(0, 40);
        listener->setChild(content);
        listener->resize(600, 400);
        listener->show();
        // The listener is made the active window so that focus and key events are delivered inside
        // it.
        QApplication::setActiveWindow(listener.get());
        plain->setFocus();
    }

    // Yields an empty string when no hint exists, so an empty expected hint in a case means none
    // was shown.
    QString hint() const { return ShortcutHint::current() ? ShortcutHint::current()->message() : QString(); }

    tavix::test::FakeClock clock;
    KeyboardMonitor keyboard;
    QList<core::CommandInvocation> runs;
    CommandsService commands;
    ShortcutKeymap keymap;
    LiveKeyGuard guard;
    FakeMacros macros;
    std::unique_ptr<CommandShortcutListener> listener;
    QWidget *plain = nullptr;
    QLineEdit *field = nullptr;
};

// Ctrl+Shift+K is a different keystroke from Ctrl+K and runs nothing. F5 runs its handler, and the
// handler's refusal text becomes the hint. F6 runs but fails with no text, so the hint falls back
// to "Command failed.". A bare Control press runs nothing.
TEST_F(ListenerTest, RunsCommandsFromKeysAndReportsRefusals)
{
    // The macro is moved off b so that only commands answer keys in this test.
    macros.trigger.trigger.keystroke = {"unbound"};
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int runs;
        const char *hint;
    } cases[] = {
        {Qt::Key_K, Qt::ControlModifier, 1, ""},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, 0, ""}, // another keystroke
        {Qt::Key_F5, Qt::NoModifier, 1, "Open a presentation first."},
        {Qt::Key_F6, Qt::NoModifier, 1, "Command failed."},
        {Qt::Key_Control, Qt::ControlModifier, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key);
        runs.clear();
        // Each case starts with no hint, so a leftover hint from the previous case cannot pass or
        // fail the check.
        delete ShortcutHint::current();
        QTest::keyClick(plain, Qt::Key(c.key), c.modifiers);
        ASSERT_EQ(runs.size(), c.runs);
        EXPECT_EQ(hint(), c.hint);
    }
    QTest::keyClick(plain, Qt::Key_K, Qt::ControlModifier);
    // The invocation carries the keyboard source, the provider's context and the binding's scope
    // as arguments.
    EXPECT_EQ(runs.last().source, core::CommandSource::keyboard);
    EXPECT_EQ(runs.last().context.workspaceContextId, "workspace.tavix");
    EXPECT_EQ(runs.last().arguments.value("scope").toString(), "global");
    EXPECT_TRUE(runs.last().arguments.contains("contextId"));

    // The hint's lifetime follows the injected clock. The hint is destroyed through a deferred
    // delete, so posted deletes are flushed before checking that it is gone.
    clock.advance(ShortcutHint::kHintMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ShortcutHint::current(), nullptr);
}

// A focused line edit keeps keys it does not even use, and auto-repeat presses never run a command
// twice.
TEST_F(ListenerTest, TextFieldsAndAutoRepeatKeepTheirKeys)
{
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    // F5 is bound to show.refresh, yet nothing runs while the text field has focus.
    QTest::keyClick(field, Qt::Key_F5); // the field ignores F5, but it is still the field's
    EXPECT_TRUE(runs.isEmpty());

    plain->setFocus();
    // Raw events are sent so the auto-repeat flag can be set: the first press runs the command and
    // is accepted, and the two repeats add no runs.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QString(), /*autorep=*/false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier, QString(), /*autorep=*/true);
    QApplication::sendEvent(plain, &press);
    QApplication::sendEvent(plain, &repeat);
    QApplication::sendEvent(plain, &repeat);
    EXPECT_EQ(runs.size(), 1);
    EXPECT_TRUE(press.isAccepted());
}

// A tap on a guarded key only shows a hint. Holding b past the hold time runs the command once,
// and the release adds nothing. Two F1 taps 400 ms apart run Clear All on the second tap.
TEST_F(ListenerTest, GuardedKeysWaitForTheHoldOrTheSecondPress)
{
    macros.trigger.trigger.keystroke = {"unbound"};
    QTest::keyClick(plain, Qt::Key_B);
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(hint(), "Hold Black for 1 second.");

    // The guard learns whether b is still down through the fixture's KeyboardMonitor callback.
    QTest::keyPress(plain, Qt::Key_B);
    clock.advance(1200);
    EXPECT_EQ(runs.size(), 1);
    QTest::keyRelease(plain, Qt::Key_B);
    EXPECT_EQ(runs.size(), 1);

    runs.clear();
    QTest::keyClick(plain, Qt::Key_F1);
    EXPECT_EQ(hint(), "Press F1 again within 1 second to clear all.");
    clock.advance(400);
    QTest::keyClick(plain, Qt::Key_F1);
    EXPECT_EQ(runs.size(), 1);
}

// A macro takes a command's key only while the user has not assigned that key to the command; the
// phrases of the hints are checked exactly.
TEST_F(ListenerTest, MacroTriggersYieldOnlyToAssignedKeys)
{
    // B is still Toggle Black's built-in key: the macro wins.
    QTest::keyClick(plain, Qt::Key_B);
    // The macro's metadata carries the same scope argument that command invocations get.
    EXPECT_EQ(macros.ran, QStringList{"macro-1"});
    EXPECT_EQ(macros.lastMetadata.value("scope").toString(), "global");
    EXPECT_TRUE(runs.isEmpty());

    // A bare-key macro with live steps runs nothing and asks for a modifier.
    macros.trigger.hasLiveSteps = true;
    // The live-steps case does not run the macro: the run count stays at one.
    QTest::keyClick(plain, Qt::Key_B);
    EXPECT_EQ(macros.ran.size(), 1);
    EXPECT_EQ(hint(), QString::fromUtf8("“Walk-in” has live steps: give it a shortcut with a modifier key in "
                                        "Setup › Keyboard & Macros."));

    // An ambiguous trigger on a key no command uses says so; on a command's
    // built-in key the command runs (guarded: a tap only explains).
    macros.trigger.hasLiveSteps = false;
    macros.ambiguous = true;
    // The trigger is moved to the Ctrl+M keystroke that the next click sends, a key no command
    // uses.
    macros.trigger.trigger.keystroke = {"m", true};
    QTest::keyClick(plain, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(hint(), "Macro trigger is ambiguous in the current context.");
    // Back on b, the ambiguous macro gives way to Toggle Black, whose guard turns the tap into the
    // hold hint.
    macros.trigger.trigger.keystroke = {"b"};
    QTest::keyClick(plain, Qt::Key_B);
    EXPECT_EQ(hint(), "Hold Black for 1 second.");

    // Once the user assigns B to Toggle Black, the command wins (and is guarded).
    macros.ambiguous = false;
    // The user override puts b explicitly on Toggle Black and is installed into the keymap.
    const KeyboardShortcutOverrides user = KeyboardShortcutOverrides{}.upsert(
        {"presentation.toggleBlack",
         core::ShortcutPlatform::windows,
         {{core::ShortcutPlatform::windows, {"b"}, core::ShortcutScope::global, std::nullopt}}});
    keymap.setOverrides(user, {}, user);
    // A hold of exactly 1000 ms is enough to run the command, and the macro's count stays at one.
    QTest::keyPress(plain, Qt::Key_B);
    clock.advance(1000);
    QTest::keyRelease(plain, Qt::Key_B);
    EXPECT_EQ(macros.ran.size(), 1);
    EXPECT_EQ(runs.size(), 1);
}

} // namespace

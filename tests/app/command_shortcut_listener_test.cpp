/*
 * Tests the keyboard-shortcut listener in two layers. First it checks the pure conversion from a
 * Qt key event into a core::ShortcutKeystroke. Then it checks a listener built over a one-module
 * registry whose command handlers all append to one shared list. The fixture places a focusable
 * plain widget and a line edit inside the listener, shows it and makes it the active window, so
 * QTest key clicks take the normal focus path. The run list is cleared before each key, so a count
 * of 0 or 1 tells whether that one keystroke ran a command.
 */
#include "app/command_shortcut_listener.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::app;

namespace {

TEST(Keystroke, FromKeyEvents)
{
    // Each row pairs a raw Qt key and modifier set with the expected keystroke. Going by the rows,
    // the booleans after keyId are set by Control, Alt, Shift and Meta in that order; for example,
    // Alt+F11 fills only the second one.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        core::ShortcutKeystroke expected;
    } cases[] = {
        {Qt::Key_K, Qt::ControlModifier, {"k", true}},
        {Qt::Key_Up, Qt::ShiftModifier, {"arrowup", false, false, true}},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, {"enter", true}},
        {Qt::Key_Return, Qt::NoModifier, {"enter"}},
        // X11 gives Shift+1 and Shift+Tab as keys of their own.
        {Qt::Key_Exclam, Qt::ShiftModifier, {"1", false, false, true}},
        {Qt::Key_Backtab, Qt::ShiftModifier, {"tab", false, false, true}},
        {Qt::Key_F11, Qt::AltModifier, {"f11", false, true}},
        {Qt::Key_Backslash, Qt::MetaModifier, {"\\", false, false, false, true}},
        {Qt::Key_QuoteDbl, Qt::ShiftModifier, {"'", false, false, true}},
        {Qt::Key_Shift, Qt::ShiftModifier, {"shift", false, false, true}},
        {Qt::Key_Control, Qt::NoModifier, {"control", true}},
        {Qt::Key_VolumeUp, Qt::NoModifier, {"unknown"}},
    };
    // Rows worth noting: a bare modifier key reports its own flag even when Qt sends no modifier
    // (Key_Control with NoModifier gives "control" with the first flag set). Keypad Enter and
    // Return both become "enter". Shifted symbols map back to their unshifted key. A key with no
    // mapping becomes "unknown".
    for (const auto &c : cases) {
        // Tags any failure with the expected key id, so the failing row can be read from the
        // output.
        SCOPED_TRACE(c.expected.keyId.toStdString());
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(keystrokeFromKeyEvent(event), c.expected);
    }
}

// Builds a command with exactly one default binding, for the given keystroke, scope and platform
// (Windows unless told otherwise). Its handler appends every invocation to runs by reference and
// reports executed at once, so runs must outlive every call made through the registry.
core::CommandDefinition command(const QString &id, core::ShortcutKeystroke keys, core::CommandSafetyLevel safety,
                                QList<core::CommandInvocation> &runs,
                                core::ShortcutScope scope = core::ShortcutScope::global,
                                core::ShortcutPlatform platform = core::ShortcutPlatform::windows)
{
    core::CommandDefinition c;
    c.id = id;
    c.title = id;
    c.scopes = {scope};
    c.defaultBindings = {{platform, std::move(keys), scope, std::nullopt}};
    c.safetyLevel = safety;
    c.handler = [&runs](const core::CommandInvocation &invocation) {
        runs.append(invocation);
        return QtFuture::makeReadyFuture(core::CommandExecutionResult::executed());
    };
    return c;
}

// A module that hands a fixed list of commands to the registry when asked, so
// ModuleRegistry::build can be fed test commands.
class Commands : public core::TavixModule {
public:
    explicit Commands(QList<core::CommandDefinition> list) : list(std::move(list)) {}
    void registerCommands(core::ModuleRegistry &registry) override
    {
        for (const auto &c : list)
            registry.add(c);
    }
    QList<core::CommandDefinition> list;
};

class ListenerTest : public ::testing::Test {
protected:
    ListenerTest()
    {
        using core::CommandSafetyLevel;
        // The six commands cover each reason a key is refused: a safety level above
        // CommandSafetyLevel::safe, a modal-only scope, and a macOS-only binding. Only view.toggle
        // and show.refresh are meant to run from a plain widget.
        Commands module({
            command("view.toggle", {"k", true}, CommandSafetyLevel::safe, runs),
            command("show.refresh", {"f5"}, CommandSafetyLevel::safe, runs),
            command("show.goLive", {"enter", true}, CommandSafetyLevel::liveImpact, runs),
            command("show.clear", {"escape", true}, CommandSafetyLevel::guarded, runs),
            command("modal.close", {"w", true}, CommandSafetyLevel::safe, runs, core::ShortcutScope::modal),
            command("mac.only", {"j", false, false, false, true}, CommandSafetyLevel::safe, runs,
                    core::ShortcutScope::global, core::ShortcutPlatform::macos),
        });
        // The listener resolves keys only through the registry's default bindings; there are no
        // user bindings here.
        listener =
            std::make_unique<CommandShortcutListener>(defaultBindingResolver(core::ModuleRegistry::build({&module})));
        auto *content = new QWidget;
        plain = new QWidget(content);
        plain->setFocusPolicy(Qt::StrongFocus);
        field = new QLineEdit(content);
        // Both plain and field are children of content, so their key events travel up to the
        // listener that wraps it.
        listener->setChild(content);
        listener->resize(400, 300);
        listener->show();
        // Without an active window, setFocus on the children would not make them QApplication's
        // focus widget, and the tests check or rely on that focus.
        QApplication::setActiveWindow(listener.get());
    }

    // Members are destroyed in reverse order, so listener goes before runs; the handlers'
    // reference to runs stays valid for the listener's whole life.
    QList<core::CommandInvocation> runs;
    std::unique_ptr<CommandShortcutListener> listener;
    QWidget *plain = nullptr;
    QLineEdit *field = nullptr;
};

TEST_F(ListenerTest, RunsOnlySafeGlobalCommandsOfThisPlatform)
{
    plain->setFocus();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool runs;
    } cases[] = {
        {Qt::Key_K, Qt::ControlModifier, true},
        {Qt::Key_F5, Qt::NoModifier, true},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, false}, // a different keystroke
        {Qt::Key_Return, Qt::ControlModifier, false},                // live impact: needs the key guard
        {Qt::Key_Escape, Qt::ControlModifier, false},                // guarded likewise
        {Qt::Key_W, Qt::ControlModifier, false},                     // modal scope only
        {Qt::Key_J, Qt::MetaModifier, false},                        // another platform's binding
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " modifiers " << c.modifiers.toInt());
        runs.clear();
        QTest::keyClick(plain, Qt::Key(c.key), c.modifiers);
        // ASSERT stops at the first wrong count, so runs.first() below is only read when exactly
        // one entry exists.
        ASSERT_EQ(runs.size(), c.runs ? 1 : 0);
        if (c.runs) {
            EXPECT_EQ(runs.first().source, core::CommandSource::keyboard);
        }
    }
}

// Covers two cases where the listener must leave a key alone: a key typed into a focused text
// field, even one the field does not use, and auto-repeated presses after the first.
TEST_F(ListenerTest, TextFieldsAndAutoRepeatKeepTheirKeys)
{
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_F5); // the field ignores F5, but it is still the field's
    EXPECT_TRUE(runs.isEmpty());

    plain->setFocus();
    // The events are built by hand so the auto-repeat flag can be set. The first press runs F5
    // once, and the two repeats must add nothing.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), /*autorep=*/false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, QString(), /*autorep=*/true);
    QApplication::sendEvent(plain, &press);
    QApplication::sendEvent(plain, &repeat);
    QApplication::sendEvent(plain, &repeat);
    EXPECT_EQ(runs.size(), 1);
    // The press that ran a command is expected to come back accepted.
    EXPECT_TRUE(press.isAccepted());
}

} // namespace

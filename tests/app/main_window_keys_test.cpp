// Keys on the real main window: the application widget inside the operator's
// main window, its context on a fake clock, the shell a plain widget with a
// text field. Subsystems the shell will bring (transport, shell actions) are
// fakes handed in the way the shell hands in its own.
#include "app/app_context.h"
#include "app/tavix_app.h"
#include "commands/command_environment.h"
#include "commands/keyboard_shortcuts_controller.h"
#include "commands/live_key_guard.h"
#include "commands/shortcuts_service.h"
#include "commands/view/command_shortcut_listener.h"
#include "commands/view/shortcuts_page.h"
#include "host/main_window.h"
#include "live/presentation_runtime.h"
#include "songs/song_slots.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;

namespace {

// Every cue action completes at once. activeDeck and activeSlots both answer from the deck field,
// so a test changes what the application sees by editing deck.slides.
class FakeTransport : public commands::CueTransport {
public:
    QFuture<void> previewSelected() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> previous() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> next() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> goLive() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> retriggerCurrentLive() override { return QtFuture::makeReadyFuture(); }
    QFuture<void> clearLive(std::optional<live::PresentationOutputChannel>) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::optional<slides::SlideDeck>> activeDeck() override
    {
        return QtFuture::makeReadyFuture(std::optional(deck));
    }
    QFuture<QList<songs::SongSlot>> activeSlots() override
    {
        return QtFuture::makeReadyFuture(songs::songSlotsFor(deck, std::nullopt, std::nullopt));
    }
    slides::SlideDeck deck;
};

// Records the two shell actions by name, so the live-key tests can check whether and how often
// each one ran.
class FakeShellActions : public commands::ShellCommandActions {
public:
    void clearAll() override { calls << "clearAll"; }
    void sendBlackFrame() override { calls << "sendBlackFrame"; }
    QStringList calls;
};

class MainWindowKeys : public ::testing::Test {
protected:
    // Quitting on the last window close is switched off because the Ctrl+Q test hides the window;
    // the destructor switches it back on. The overrides put the context on the fake clock and on
    // this test's real main window.
    MainWindowKeys()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        app::AppContext::Overrides o;
        o.clock = &clock;
        o.window = &window;
        context = std::make_shared<app::AppContext>(std::move(o));

        // Builds three slides, s1 to s3, with order 0 to 2, so there is always a next cue after
        // s1.
        for (int i = 0; i < 3; ++i) {
            slides::Slide s;
            s.id = QStringLiteral("s%1").arg(i + 1);
            s.order = i;
            transport->deck.slides.append(s);
        }
        // Only the transport and shell actions are supplied; the other three action slots are left
        // empty.
        context->setCommandActions({transport, shell, {}, {}, {}});

        // The shell factory builds a plain widget holding the line edit, so focus can be placed
        // either in a text field or on the listener. The final false is the same platform-dark
        // flag as in the application tests.
        auto *tavixApp = new app::TavixApp(
            context,
            [this](QWidget *parent) {
                auto *shellWidget = new QWidget(parent);
                field = new QLineEdit(shellWidget);
                return shellWidget;
            },
            false);
        window.setCentralWidget(tavixApp);
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        // The test waits for real activation before taking the listener, so later focus changes
        // and key clicks reach this window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        listener = tavixApp->commandListener();
        // The spy records each commandExecuted emission; ran() reads the first argument of each
        // emission as the command id.
        runs = std::make_unique<QSignalSpy>(listener, &commands::CommandShortcutListener::commandExecuted);
        listener->setFocus();
    }
    ~MainWindowKeys() override { QGuiApplication::setQuitOnLastWindowClosed(true); }

    QStringList ran() const
    {
        QStringList ids;
        for (const QList<QVariant> &args : *runs)
            ids << args.at(0).toString();
        return ids;
    }
    QString hint() const
    {
        // Returns an empty string when no hint is showing, so a comparison against expected text
        // fails cleanly instead of dereferencing null.
        return commands::ShortcutHint::current() ? commands::ShortcutHint::current()->message() : QString();
    }
    // X11 sends a held key's repeats as release/press pairs marked auto-repeat.
    void autoRepeat(int key, Qt::KeyboardModifiers modifiers, int pairs)
    {
        // Each pair is sent straight to the listener as a release followed by a press, both
        // flagged auto-repeat, which mimics what X11 sends while a key is held.
        for (int i = 0; i < pairs; ++i) {
            QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), /*autorep=*/true);
            QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), /*autorep=*/true);
            QApplication::sendEvent(listener, &up);
            QApplication::sendEvent(listener, &down);
        }
    }

    test::FakeClock clock;
    host::TavixMainWindow window;
    std::shared_ptr<app::AppContext> context;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<FakeShellActions> shell = std::make_shared<FakeShellActions>();
    QLineEdit *field = nullptr;
    commands::CommandShortcutListener *listener = nullptr;
    std::unique_ptr<QSignalSpy> runs;
};

TEST_F(MainWindowKeys, ShiftDownSelectsTheNextCue)
{
    // Starts from s1 so one Shift+Down is expected to move the selection to s2, the slide with
    // order 1.
    context->presentationRuntime().selectSlide("s1", QStringLiteral("s1"));
    QTest::keyClick(listener, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(ran(), QStringList{"show.selectNextCue"});
    EXPECT_EQ(context->presentationRuntime().state().selectedSlideId, "s2");

    // With no presentation open the operator is told why nothing moved.
    transport->deck.slides.clear();
    QTest::keyClick(listener, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(hint(), "Open a presentation before selecting cues.");
}

TEST_F(MainWindowKeys, KeysTypedIntoATextFieldRunNothing)
{
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_F1);
    QTest::keyPress(field, Qt::Key_B);
    // The B key is held for 1200 ms, longer than the one-second hold the Black hint asks for. Even
    // so, nothing may run, and the field receives the letter.
    clock.advance(1200);
    QTest::keyRelease(field, Qt::Key_B);
    EXPECT_TRUE(ran().isEmpty());
    EXPECT_EQ(field->text(), "b");
}

TEST_F(MainWindowKeys, LiveKeysNeedAHoldOrASecondPress)
{
    // Black is hold-only: a press does nothing but explain.
    QTest::keyClick(listener, Qt::Key_B);
    // Time passing after a quick press and release must not count as a hold; only the hint
    // appears.
    clock.advance(2000);
    EXPECT_TRUE(shell->calls.isEmpty());
    EXPECT_EQ(hint(), "Hold Black for 1 second.");

    // A real 1200 ms hold ended by a release is expected to send the black frame exactly once.
    QTest::keyPress(listener, Qt::Key_B);
    clock.advance(1200);
    QTest::keyRelease(listener, Qt::Key_B);
    EXPECT_EQ(shell->calls, QStringList{"sendBlackFrame"});

    // Clear all: two presses within a second run it once...
    shell->calls.clear();
    QTest::keyClick(listener, Qt::Key_F1);
    EXPECT_EQ(hint(), "Press F1 again within 1 second to clear all.");
    clock.advance(600);
    // The second F1 arrives 600 ms after the first, inside the one-second window, so clear all
    // runs once. The extra 2000 ms confirms that no second run follows.
    QTest::keyClick(listener, Qt::Key_F1);
    clock.advance(2000);
    EXPECT_EQ(shell->calls, QStringList{"clearAll"});

    // ...two presses 1.5 s apart run nothing.
    shell->calls.clear();
    QTest::keyClick(listener, Qt::Key_F1);
    clock.advance(1500);
    // This press comes 1500 ms after the first, so it only opens a new window, which then lapses
    // with no third press.
    QTest::keyClick(listener, Qt::Key_F1);
    clock.advance(1500);
    EXPECT_TRUE(shell->calls.isEmpty());
}

TEST_F(MainWindowKeys, X11AutoRepeatDoesNotRepeatACommand)
{
    context->presentationRuntime().selectSlide("s1", QStringLiteral("s1"));
    QTest::keyPress(listener, Qt::Key_Down, Qt::ShiftModifier);
    // Five repeat pairs arrive during the hold. The command must still run once, and the selection
    // must move a single step, from s1 to s2.
    autoRepeat(Qt::Key_Down, Qt::ShiftModifier, 5);
    QTest::keyRelease(listener, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(ran(), QStringList{"show.selectNextCue"});
    EXPECT_EQ(context->presentationRuntime().state().selectedSlideId, "s2");

    // A held live key's repeats neither count as releases nor as presses.
    QTest::keyPress(listener, Qt::Key_B);
    clock.advance(300);
    // B is held for 300 + 900 = 1200 ms with ten repeat pairs in between. If a repeated release
    // counted as a real one, the hold would end after only 300 ms and no black frame would be
    // sent.
    autoRepeat(Qt::Key_B, Qt::NoModifier, 10);
    clock.advance(900);
    QTest::keyRelease(listener, Qt::Key_B);
    EXPECT_EQ(shell->calls, QStringList{"sendBlackFrame"});
}

TEST_F(MainWindowKeys, KeysTheOperatorAssignsTakeEffectAtOnce)
{
    const bool panelBefore = context->appLayout().state().isPanelVisible;
    // Replaces the Windows bindings of layout.togglePanel with Ctrl+F10. Saving is asynchronous,
    // so the key is only sent once the returned future finishes.
    QFuture<void> saved = context->keyboardShortcuts().setBindings(
        "layout.togglePanel", core::ShortcutPlatform::windows,
        {{core::ShortcutPlatform::windows, {"f10", true}, core::ShortcutScope::global, std::nullopt}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.isFinished(); }));
    QTest::keyClick(listener, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(ran(), QStringList{"layout.togglePanel"});
    EXPECT_NE(context->appLayout().state().isPanelVisible, panelBefore);
    QTest::keyClick(listener, Qt::Key_J, Qt::ControlModifier); // its old key is gone
    // Ctrl+J no longer runs anything, so the count stays at the single Ctrl+F10 run.
    EXPECT_EQ(ran().size(), 1);
}

TEST_F(MainWindowKeys, CtrlQClosesTheWindowEvenFromATextField)
{
    // Each pass shows and activates the window again because the previous pass hid it. Unlike the
    // other keys, Ctrl+Q must work even when the text field has focus.
    for (const bool fromField : {false, true}) {
        SCOPED_TRACE(fromField ? "from the text field" : "from the shell");
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget *target = listener;
        if (fromField) {
            field->setFocus();
            target = field;
        }
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_FALSE(window.isVisible());
    }
}

// Answers every page dialog at once: the name and path are whatever the test preset (empty by
// default), confirmations are always yes, and messages are collected so a test can check that none
// were shown.
class FakePageDialogs : public commands::ShortcutsPageDialogs {
public:
    void askName(const QString &, const QString &, const QString &,
                 std::function<void(std::optional<QString>)> answer) override
    {
        answer(name);
    }
    void confirm(const QString &, const QString &, const QString &, std::function<void(bool)> answer) override
    {
        answer(true);
    }
    void chooseFileToImport(std::function<void(std::optional<QString>)> answer) override { answer(path); }
    void chooseFileToExport(const QString &, std::function<void(std::optional<QString>)> answer) override
    {
        answer(path);
    }
    void showMessage(const QString &text) override { messages << text; }
    std::optional<QString> name;
    std::optional<QString> path;
    QStringList messages;
};

TEST_F(MainWindowKeys, AKeyRecordedOnTheShortcutsPageRunsFromTheMainWindow)
{
    FakePageDialogs dialogs;
    commands::Ds4ShortcutsPage page(
        {context->shortcutKeymap(),
         [this]() -> commands::KeyboardShortcutsController & { return context->keyboardShortcuts(); },
         &context->liveKeyGuard(), dialogs});
    page.resize(1000, 800);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));

    const bool panelBefore = context->appLayout().state().isPanelVisible;
    // Clicking inside the command's row starts recording for that command; the following wait lets
    // focus move to the recorder before any key is sent.
    QTest::mouseClick(page.row("layout.togglePanel"), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(page.recording().commandId(), "layout.togglePanel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page.recorder(); }));
    QTest::keyClick(page.recorder(), Qt::Key_Shift, Qt::ShiftModifier); // a modifier alone keeps recording
    EXPECT_TRUE(page.recording().isRecording());
    QTest::keyClick(page.recorder(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(page.recording().isRecording());
    // The new binding is saved asynchronously, so the test polls until the keymap's primary label
    // for the command reads Ctrl+Shift+L.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return context->shortcutKeymap().service()->primaryLabelForCommand("layout.togglePanel") ==
               QStringLiteral("Ctrl+Shift+L");
    }));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    page.hide();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    listener->setFocus();
    // Back on the main window, the chord just recorded must run the command through the listener,
    // showing that the page and the listener share one keymap.
    QTest::keyClick(listener, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ran(), QStringList{"layout.togglePanel"});
    EXPECT_NE(context->appLayout().state().isPanelVisible, panelBefore);
}

} // namespace

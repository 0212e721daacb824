// The output inspector, the on-air strip, the transition controls and the
// toolbar's message and timer popovers, off screen over the application
// context the program builds (a fake clock for the context; the design
// system's hold and menu timers run on real time).
#include "app/app_context.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "core/database/tavix_database.h"
#include "core/library/library_registry_model.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/hold_button.h"
#include "ds4/menus.h"
#include "ds4/monitors.h"
#include "ds4/popover.h"
#include "ds4/switch.h"
#include "host/main_window.h"
#include "live/audience_layers.h"
#include "live/live_settings.h"
#include "live/output_scene_controllers.h"
#include "live/presentation_runtime.h"
#include "live/production_runtime.h"
#include "shell/active_library.h"
#include "shell/output_inspector.h"
#include "shell/shell_session.h"
#include "shell/view/message_popover.h"
#include "shell/view/on_air_strip.h"
#include "shell/view/output_inspector.h"
#include "shell/view/right_control_panel.h"
#include "shell/view/timer_popover.h"
#include "shell/view/transition_controls.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using tavix::test::await;

// Drives the output inspector, the on-air strip, the transition controls and the toolbar's message
// and timer popovers through the shell that app::buildShellWindow builds. That shell sits over an
// AppContext backed by a database file in a temp directory and a fake clock. SetUp opens the
// database, and each test calls start() to build and show the window, seeding the database first
// where needed. Tests either change state through the presentation runtime, production runtime and
// audience layer controllers and check what the widgets show, or click widgets and check the
// controllers' state. Widgets follow state asynchronously, so checks poll with QTest::qWaitFor,
// while fake-clock steps drive hints, countdowns and elapsed time. liveFrame builds a one-slide
// frame whose slideId is "slide-" plus the name, matching the ids the tests pass to setLiveFrame.
live::PresentationFrame liveFrame(const QString &name)
{
    live::PresentationFrame f;
    f.slideId = QStringLiteral("slide-") + name;
    f.slideName = name;
    f.slideJson = slides::Slide::create(0, name).toJson();
    return f;
}

class InspectorWidgets : public ::testing::Test {
protected:
    // Quitting on the last closed window is turned off so that closing popovers and dialogs cannot
    // end the event loop mid-test; TearDown turns it back on.
    void SetUp() override
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {}, &clock);
        // Awaits a no-op job so the database is open and usable before a test writes settings or
        // start() builds the context over it.
        await(db->run([](core::SqlConnection &) {}));
    }
    // Kept apart from SetUp so a test can write to the database first, as the stage-layout test
    // does, and the shell reads that state when it is built.
    void start()
    {
        window = new host::TavixMainWindow;
        app::AppContext::Overrides o;
        o.window = window;
        o.clock = &clock;
        // The no-op deleter leaves ownership with the fixture's unique_ptr, so the context never
        // deletes the database and TearDown can close it after the context is gone.
        o.database = std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {});
        context = std::make_shared<app::AppContext>(o);
        auto ctx = context;
        // The factory lambda holds its own copy of the context shared_ptr, which keeps the context
        // alive for as long as the factory exists.
        auto *appWidget = new app::TavixApp(
            ctx, [ctx](QWidget *parent) { return app::buildShellWindow(*ctx, parent); }, false);
        window->setCentralWidget(appWidget);
        window->resize(1400, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The inspector may appear some time after the window is exposed, so no test may call
        // inspector() until this wait has succeeded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<Ds4OutputInspector>() != nullptr; }, 10000));
    }
    // Teardown runs in the reverse order of construction: first the widgets that observe the
    // context, then the context, and last the database it borrowed.
    void TearDown() override
    {
        delete window;
        context.reset();
        db->close();
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }

    // Returns the first child of type W, or the first one with that object name. It returns
    // nullptr at once when there is none and does not wait.
    template <class W = QWidget> W *find(const QString &name = {}) const
    {
        return name.isEmpty() ? window->findChild<W *>() : window->findChild<W *>(name);
    }
    // Polls for up to 5 s for a visible child of type W with non-zero width. Among several
    // matches, the last one in findChildren order wins. On timeout it records a failure naming the
    // object and returns nullptr, so callers still assert on the result.
    template <class W = QWidget> W *shown(const QString &name = {})
    {
        W *found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (W *w : window->findChildren<W *>(name))
                    if (w->isVisible() && w->width() > 0)
                        found = w;
                return found != nullptr;
            },
            5000))
            << name.toStdString();
        return found;
    }
    // ASSERT_TRUE inside this void helper returns only from click, not from the test, so the test
    // carries on after a null widget.
    static void click(QWidget *w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    Ds4OutputInspector *inspector() const { return find<Ds4OutputInspector>(); }
    // These controllers are the same objects the widgets observe, so the tests can change state
    // here and then watch the widgets follow.
    live::PresentationRuntimeController &runtime() { return context->presentationRuntime(); }
    live::ProductionRuntimeController &production() { return context->productionRuntime(); }
    live::AudienceLayerController &layers() { return context->audienceLayers(); }
    // The top-most open overlay's content, of that type.
    template <class W> W *openPopover() { return shown<W>(); }

    // Declared first, so it is destroyed last, after the database that was opened with a pointer
    // to it. The temp dir likewise outlives the database file inside it.
    test::FakeClock clock;
    test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db;
    std::shared_ptr<app::AppContext> context;
    host::TavixMainWindow *window = nullptr;
};

TEST_F(InspectorWidgets, ClearAllEmptiesEveryLayerAndASecondRoundIsHarmless)
{
    start();
    // Puts a slide live and shows a message, so that two layers are occupied before Clear all.
    runtime().setLiveFrame(liveFrame(QStringLiteral("Welcome")), QStringLiteral("slide-Welcome"), std::nullopt,
                           std::nullopt);
    layers().showMessage(QStringLiteral("Doors close soon"), live::AudienceMessageStylePreset::standard);
    // The Slide layer row in the inspector shows that the widgets have picked up the live frame.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("ds4-layer-Slide")) != nullptr; }, 3000));

    ds4::Ds4HoldButton *clearAll = inspector()->clearAllButton();
    EXPECT_EQ(find<ds4::Ds4Label>(QStringLiteral("ds4-inspector-clear-all-caption"))->text(),
              QStringLiteral("Clear all: hold 1 s · F1 ×2"));
    // Two presses: armed, then confirmed.
    for (int round = 0; round < 2; ++round) {
        click(clearAll);
        click(clearAll);
        // The wait covers both the slide content and the message being cleared, because they
        // belong to different controllers.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime().state().liveContent && !layers().state().message; }, 3000));
        // A short real-time wait lets the design system's real-time arm state settle. The second
        // round then runs against layers that are already empty, and it must neither fail nor
        // bring anything back.
        QTest::qWait(50);
    }
    EXPECT_TRUE(runtime().state().activeOutputSceneByChannel.empty());
    // Clearing all must not turn black on as a side effect.
    EXPECT_FALSE(inspector()->findChild<QWidget *>(QStringLiteral("ds4-layer-Black")));
}

TEST_F(InspectorWidgets, BlackNeedsAHoldAndAShortPressShowsTheHintForThreeSeconds)
{
    start();
    runtime().setLiveFrame(liveFrame(QStringLiteral("Welcome")), QStringLiteral("slide-Welcome"), std::nullopt,
                           std::nullopt);
    InspectorBlackControl *black = inspector()->blackControl();
    ds4::Ds4HoldButton *button = black->holdButton();
    // With no press yet, the caption holds no hint.
    EXPECT_EQ(black->caption(), QString());

    // A click is a short press, so black stays off and only the hint is shown.
    click(button);
    EXPECT_FALSE(live::isBlackOn(runtime().state(), live::PresentationOutputChannel::audience));
    EXPECT_EQ(black->caption(), QStringLiteral("Hold Black for 1 second."));
    // Worked timeline: first click at t=0, second click at t=2000, hint still shown at t=4000
    // (past the first window's end at 3000), and gone at t=5000. This proves the second click
    // restarts the three seconds.
    clock.advance(2000);
    click(button); // starts the three seconds again
    clock.advance(2000);
    EXPECT_TRUE(black->hintShown());
    clock.advance(1000);
    EXPECT_FALSE(black->hintShown());
    EXPECT_EQ(black->caption(), QString());

    // Held for a second: black goes on, shows as a layer and as "Black is on".
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return live::isBlackOn(runtime().state(), live::PresentationOutputChannel::audience); }, 3000));
    // The release comes only after black is on, so it cannot count as a short press.
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(QStringLiteral("ds4-layer-Black")) != nullptr; }, 3000));
    EXPECT_EQ(button->shownLabel(), QStringLiteral("Black is on"));
    EXPECT_EQ(black->caption(), QStringLiteral("Hold to bring it back"));
}

TEST_F(InspectorWidgets, TransitionOfTheOpenPresentationFollowsTheControls)
{
    start();
    live::PresentationRef open;
    open.id = QStringLiteral("p");
    open.title = QStringLiteral("Song");
    open.kind = live::PresentationKind::presentation;
    // The 2500 ms duration is above what the controls offer; the check below expects 2000 ms to be
    // shown.
    open.transition = {live::PresentationTransitionType::fade, 2500};
    context->serviceWorkflow().openPresentation(open);
    Ds4TransitionControls *controls = inspector()->transitionControls();
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls->isVisible(); }, 3000));
    // Stored before the limit, shown and offered as 2000 ms.
    EXPECT_EQ(controls->compactButton()->label(), QStringLiteral("Fade 2 s"));
    // The transport caption combines the Black shortcut hint with the transition label of the open
    // presentation.
    EXPECT_EQ(inspector()->transportCaption(), QStringLiteral("Black: hold 1 s · B   Transition: Fade 2 s"));
}

TEST_F(InspectorWidgets, DurationMenuAndCustomDialogClampToTheOperatorRange)
{
    start();
    auto *host = new QWidget(window);
    Ds4TransitionControls full({live::PresentationTransitionType::fade, 2500}, true, false, host);
    host->show();
    full.show();
    EXPECT_EQ(full.typeButton()->label(), QStringLiteral("Fade"));
    // The stored 2500 ms is shown as the 2000 ms upper limit.
    EXPECT_EQ(full.durationButton()->label(), QStringLiteral("2000 ms"));
    // Counts durationChosen emissions, so the test can prove that applying an unchanged value
    // reports nothing.
    QSignalSpy durations(&full, &Ds4TransitionControls::durationChosen);

    click(full.durationButton());
    auto *menu = shown<ds4::Ds4MenuBody>();
    ASSERT_TRUE(menu);
    QStringList labels;
    for (const auto &entry : menu->model().entries())
        if (!entry.divider)
            labels.append(entry.label + (entry.checked ? QStringLiteral("*") : QString()));
    EXPECT_EQ(labels, (QStringList{"200 ms", "320 ms", "500 ms", "800 ms", "1200 ms", "2000 ms*", "Custom…"}));
    // Row indices count divider entries too, so the last index, size minus one, is "Custom…".
    QWidget *custom = menu->row(int(menu->model().entries().size()) - 1);
    click(custom);

    auto *value = shown<ds4::Ds4Label>(QStringLiteral("ds4-transition-duration-value"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), QStringLiteral("2000 ms"));
    // Apply without moving the slider: the same value, so nothing to report.
    click(shown(QStringLiteral("ds4-transition-duration-apply")));
    // A real-time pause gives any queued durationChosen emission the chance to arrive before the
    // count is checked.
    QTest::qWait(300);
    EXPECT_EQ(durations.count(), 0);

    // The dialog on its own answers the clamped value, and none on Escape.
    std::optional<std::optional<int>> answer;
    // Asking for 50 ms opens the dialog at the 120 ms lower limit, and applying answers 120.
    showDs4TransitionDurationDialog(host, 50, [&](std::optional<int> ms) { answer = ms; });
    auto *fresh = shown<ds4::Ds4Label>(QStringLiteral("ds4-transition-duration-value"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh && fresh->text() == QStringLiteral("120 ms"); }, 2000));
    click(shown(QStringLiteral("ds4-transition-duration-apply")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(*answer, 120);

    answer.reset();
    showDs4TransitionDurationDialog(host, 800, [&](std::optional<int> ms) { answer = ms; });
    QWidget *dialog = shown(QStringLiteral("ds4-transition-duration-dialog"));
    ASSERT_TRUE(dialog);
    QTest::qWait(50);
    // Escape goes to the focused widget if there is one, otherwise to the dialog itself, so it
    // reaches the dialog either way.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(InspectorWidgets, CompactMenuOfACutOffersNoDuration)
{
    start();
    auto *host = new QWidget(window);
    Ds4TransitionControls compact({live::PresentationTransitionType::cut, 320}, true, true, host);
    host->show();
    compact.show();
    // A cut shows no duration in the compact label, unlike "Fade 2 s" for a fade.
    EXPECT_EQ(compact.compactButton()->label(), QStringLiteral("Cut"));
    click(compact.compactButton());
    auto *menu = shown<ds4::Ds4MenuBody>();
    ASSERT_TRUE(menu);
    for (const auto &entry : menu->model().entries()) {
        if (entry.divider)
            continue;
        // Only entries whose value starts with "type:" may be enabled for a cut. Every duration
        // entry must be disabled.
        const bool isType = entry.value.toString().startsWith(QStringLiteral("type:"));
        EXPECT_EQ(entry.enabled, isType) << entry.label.toStdString();
    }
    // Index 6 counts divider entries. The compact menu labels durations in seconds, here 200 ms as
    // "0.2 s".
    EXPECT_EQ(menu->model().entries().at(6).label, QStringLiteral("0.2 s"));
}

TEST_F(InspectorWidgets, MessagePopoverKeepsEightyCharactersAndSendsToTheChosenOutputs)
{
    start();
    click(shown(QStringLiteral("ds4-toolbar-message")));
    auto *popover = openPopover<Ds4MessagePopover>();
    ASSERT_TRUE(popover);

    // Blanks: nothing to show, and Return does nothing.
    popover->field()->setPlainText(QStringLiteral("    "));
    EXPECT_FALSE(popover->canShow());
    // Return sends only when canShow() is true, so with blank text no message becomes visible.
    QTest::keyClick(popover->field(), Qt::Key_Return);
    EXPECT_FALSE(production().state().message.visible);

    // Ten thousand characters end up as the first eighty.
    popover->field()->setPlainText(QString(10000, QLatin1Char('x')));
    EXPECT_EQ(popover->text().size(), 80);
    EXPECT_EQ(popover->counterText(), QStringLiteral("80 / 80"));
    popover->field()->moveCursor(QTextCursor::End);
    // With the field already full, a typed key at the end is dropped and the text stays at eighty
    // characters.
    QTest::keyClick(popover->field(), Qt::Key_Y);
    EXPECT_EQ(popover->text(), QString(80, QLatin1Char('x')));
    // Combining marks count as the reader sees them.
    EXPECT_EQ(Ds4MessagePopover::characterCount(QStringLiteral("e\u0301te\u0301")), 3);
    // Cutting to one character keeps the whole cluster of "e" plus its combining accent.
    EXPECT_EQ(Ds4MessagePopover::limitCharacters(QStringLiteral("e\u0301te\u0301"), 1), QStringLiteral("e\u0301"));

    // Both switches off: nothing to show even with text.
    click(popover->stageSwitch());
    EXPECT_FALSE(popover->canShow());
    click(popover->audienceSwitch());
    EXPECT_EQ(popover->showLabel(), QStringLiteral("Show on audience"));
    click(popover->stageSwitch());
    EXPECT_EQ(popover->showLabel(), QStringLiteral("Show on both"));

    // Accent goes to the stage as accent and to the audience in the standard style.
    popover->field()->setPlainText(QStringLiteral("  Wrap up  "));
    // onChanged is called on the tone control directly instead of clicking a segment.
    popover->toneControl()->onChanged(int(live::RuntimeMessageVariant::accent));
    QTest::keyClick(popover->field(), Qt::Key_Return);
    // The padded text is stored trimmed.
    EXPECT_EQ(production().state().message.text, QStringLiteral("Wrap up"));
    EXPECT_EQ(production().state().message.variant, live::RuntimeMessageVariant::accent);
    ASSERT_TRUE(layers().state().message.has_value());
    EXPECT_EQ(layers().state().message->style, live::AudienceMessageStylePreset::standard);
    // Showing closed the popover; a new one hides both.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<Ds4MessagePopover>() == nullptr; }, 3000));
    click(shown(QStringLiteral("ds4-toolbar-message")));
    popover = openPopover<Ds4MessagePopover>();
    ASSERT_TRUE(popover);
    // A single hide clears the stage message and the audience message layer together.
    click(popover->hideButton());
    EXPECT_FALSE(production().state().message.visible);
    EXPECT_FALSE(layers().state().messageVisible);
}

TEST_F(InspectorWidgets, MessagePopoverWarnsWhenTheStageLayoutHidesMessages)
{
    // This computer's library keeps a stage layout that hides messages.
    live::StageDisplaySettings hiding;
    hiding.showMessage = false;
    // The hiding layout is written both under the computer workspace id and under no workspace id,
    // before start(), so the shell reads it as it comes up.
    await(live::writeStageDisplaySettings(*db, hiding, core::kComputerWorkspaceId));
    await(live::writeStageDisplaySettings(*db, hiding, std::nullopt));
    start();
    click(shown(QStringLiteral("ds4-toolbar-message")));
    auto *popover = openPopover<Ds4MessagePopover>();
    ASSERT_TRUE(popover);
    // The warning can show up after the popover opens, once the settings have been read, hence the
    // 5 s wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popover->stageHiddenWarning()->isVisible(); }, 5000));
    // Only while the stage is a destination.
    click(popover->stageSwitch());
    EXPECT_TRUE(popover->stageHiddenWarning()->isHidden());
    click(popover->stageSwitch());
    ASSERT_TRUE(popover->stageHiddenWarning()->isVisible());

    // The show-messages button in the warning turns messages back on in the stage layout, and the
    // check after it reads the stored setting back.
    click(shown(QStringLiteral("ds4-message-show-messages")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return popover->stageHiddenWarning()->isHidden(); }, 3000));
    const auto stored =
        await(live::readStageDisplaySettings(*db, context->activeLibrary().scope().settingsWorkspaceId()));
    EXPECT_TRUE(stored.showMessage);
}

TEST_F(InspectorWidgets, TimerPopoverDrivesTheStageCountdown)
{
    start();
    // Lengths from elsewhere are clamped to 1..180 minutes, and the popover shows them.
    production().setTimerDurationMinutes(0);
    click(shown(QStringLiteral("ds4-toolbar-timer")));
    auto *popover = openPopover<Ds4TimerPopover>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->remainingText(), QStringLiteral("01:00"));
    production().setTimerDurationMinutes(1000);
    // The popover updates while it is open: 1000 minutes shows as 180:00.
    EXPECT_EQ(popover->remainingText(), QStringLiteral("180:00"));

    // The 10-minute preset sets 10 × 60000 = 600000 ms.
    click(popover->presetRow(10));
    EXPECT_EQ(production().state().timer.initialDurationMs, 600000);
    click(popover->startButton());
    ASSERT_TRUE(production().state().timer.isRunning);
    EXPECT_EQ(popover->startButton()->label(), QStringLiteral("Pause"));
    // Presets cannot be chosen while it runs.
    click(popover->presetRow(2));
    EXPECT_EQ(production().state().timer.initialDurationMs, 600000);

    // The stage scene counts down with the clock.
    clock.advance(61000);
    // The stage scene is read from the shell session's right panel data, the same source the stage
    // output shows.
    const live::ManagedOutputScene stage = context->shellSession().data().rightPanel().stageScene;
    EXPECT_EQ(stage.timerLabel, QStringLiteral("08:59"));
    EXPECT_EQ(popover->remainingText(), QStringLiteral("08:59"));

    click(popover->startButton()); // pause
    // Reset while paused goes back to the chosen 10 minutes, not to the time that was left.
    click(popover->resetButton());
    EXPECT_EQ(popover->remainingText(), QStringLiteral("10:00"));
}

TEST_F(InspectorWidgets, StartIsOffAtZeroUnlessCountingUp)
{
    start();
    production().setTimerDurationMinutes(1);
    production().startTimer();
    // One minute plus one second on the fake clock: remaining stops at 0 and never goes negative.
    clock.advance(61000);
    ASSERT_EQ(production().state().timer.remainingMs, 0);
    click(shown(QStringLiteral("ds4-toolbar-timer")));
    auto *popover = openPopover<Ds4TimerPopover>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->remainingText(), QStringLiteral("00:00"));
    // At zero, Start is not interactive unless the timer counts up past zero.
    EXPECT_FALSE(popover->startButton()->isInteractive());
    production().setCountUpPastZero(true);
    // Turning on count-up makes Start interactive at once, without reopening the popover.
    EXPECT_TRUE(popover->startButton()->isInteractive());
}

TEST_F(InspectorWidgets, OnAirStripShowsWhileLiveAndReportsItsInsetOncePerChange)
{
    start();
    auto *strip = find<Ds4OnAirStrip>();
    ASSERT_TRUE(strip);
    QSignalSpy insets(strip, &Ds4OnAirStrip::topInsetChanged);
    // An empty name is enough, since the strip needs only something live.
    runtime().setLiveFrame(liveFrame(QString()), QStringLiteral("slide-x"), std::nullopt, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 2000));
    EXPECT_EQ(strip->labels().headline, QStringLiteral("On air"));
    EXPECT_EQ(strip->elapsedText(), QStringLiteral("00:00:00"));
    // Three one-second steps of the fake clock make the elapsed time read 00:00:03.
    for (int i = 0; i < 3; ++i)
        clock.advance(1000);
    // A short real wait lets the strip redraw after the clock steps.
    QTest::qWait(20);
    EXPECT_EQ(strip->elapsedText(), QStringLiteral("00:00:03"));
    runtime().clearLive(live::PresentationOutputChannel::audience);
    QTest::qWait(20);
    EXPECT_FALSE(strip->isVisible());
    // Exactly two inset changes: 24 when the strip appears and 0 when it hides. Elapsed-time ticks
    // emit none.
    ASSERT_EQ(insets.count(), 2);
    EXPECT_EQ(insets.at(0).at(0).toDouble(), 24.0);
    EXPECT_EQ(insets.at(1).at(0).toDouble(), 0.0);
}

TEST_F(InspectorWidgets, MonitorsAndTabs)
{
    start();
    // Nothing assigned: the audience monitor offers to assign a display.
    auto *audience = inspector()->picture(int(InspectorScreen::audience));
    ASSERT_TRUE(audience);
    // With no display assigned, the audience picture holds a monitor message offering to assign
    // one.
    EXPECT_TRUE(audience->findChild<ds4::Ds4MonitorMessage *>());
    // Preview: the staged slide as the audience would see it.
    auto &panel = *find<TavixRightControlPanel>();
    runtime().stagePreview(liveFrame(QStringLiteral("Next")), QStringLiteral("slide-Next"), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.inspectorData().data().previewScene.has_value(); }, 2000));
    auto *tabs = find(QStringLiteral("ds4-inspector-screen-tabs"));
    ASSERT_TRUE(tabs);
    // The screen is set on the panel's inspector data rather than through the tabs, and the widget
    // follows.
    panel.inspectorData().setScreen(InspectorScreen::preview);
    EXPECT_TRUE(inspector()->monitor(int(InspectorScreen::preview))->isVisible());
    EXPECT_FALSE(inspector()->monitor(int(InspectorScreen::audience))->isVisible());
    // The preview picture shows the staged slide, so it holds no monitor message.
    EXPECT_FALSE(inspector()->picture(int(InspectorScreen::preview))->findChild<ds4::Ds4MonitorMessage *>());
}

} // namespace
} // namespace tavix::shell

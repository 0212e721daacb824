/*
 * Tests the launch hand-over that brings the main window from its launch state to its final
 * placement, plus the placement saver, the exit hook and boot progress. A fake clock drives all of
 * them, so every delay and deadline is stepped exactly. FakeLaunchWindow stands in for the host
 * window and appends each request to calls, so a test can compare the exact order of steps. Its
 * flags let the host answer at once, after a delay, refuse, or never reply. HandOverFixture::run
 * starts the hand-over and records how often the application was shown and whether a placement was
 * reported as applied.
 */
#include "app/boot_progress.h"
#include "app/launch_hand_over.h"
#include "app/placement_saver.h"
#include "support/fake_clock.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::app;

namespace {

// A window whose host answers at once, late, or never, and which records what
// it was asked in order.
class FakeLaunchWindow : public DesktopLaunchWindow {
public:
    explicit FakeLaunchWindow(test::FakeClock &clock) : clock(clock) {}

    test::FakeClock &clock;
    // These flags are read at call time, so a test sets them before run to choose how the host
    // behaves.
    bool hostAnimates = true;
    bool hostAnswers = true;
    bool acceptPlacement = true;
    bool acceptCentred = true;
    double opacity = 1.0;
    QStringList calls;
    // Holds the single-shot handles for delayed host replies for as long as the window lives.
    std::vector<std::unique_ptr<core::Clock::Timer>> timers;

    // Delivers a host reply in one of three ways. When hostAnswers is false the reply is dropped.
    // When afterMs is 0 it runs inline. Otherwise it is scheduled on the fake clock and fires only
    // once a test advances time by afterMs.
    void answer(std::function<void()> reply, int afterMs = 0)
    {
        if (!hostAnswers)
            return;
        if (afterMs == 0)
            reply();
        else
            timers.push_back(clock.singleShot(afterMs, std::move(reply)));
    }

    // This bypasses answer, so opacity changes still go through when the host is silent; the
    // silent-host test relies on this to reach full opacity.
    void setOpacity(double o, std::function<void()> done) override
    {
        opacity = o;
        calls << QStringLiteral("opacity %1").arg(o);
        done(); // the window manager's part always happens
    }
    void setLaunchModeOff(std::function<void()> done) override
    {
        calls << "launchMode off";
        answer(done);
    }
    void setMinSize() override { calls << "minSize"; }
    void maximize() override { calls << "maximize"; }
    void applyPlacement(const QString &p, std::function<void(bool)> done) override
    {
        calls << "applyPlacement " + p;
        answer([this, done] { done(acceptPlacement); });
    }
    void applyCentred(std::function<void(bool)> done) override
    {
        calls << "applyCentred";
        answer([this, done] { done(acceptCentred); });
    }
    // If the host cannot animate, done(false) is reported at once and the opacity is left as it
    // was. Otherwise the target opacity is set only when the delayed reply fires, ms milliseconds
    // later.
    void animateOpacity(double o, int ms, std::function<void(bool)> done) override
    {
        calls << QStringLiteral("animate %1 %2").arg(o).arg(ms);
        if (hostAnimates)
            answer(
                [this, o, done] {
                    opacity = o;
                    done(true);
                },
                ms);
        else
            done(false);
    }
    void resizeAndCentre(QSize size) override
    {
        calls << QStringLiteral("resizeAndCentre %1x%2").arg(size.width()).arg(size.height());
    }
};

struct HandOverFixture : ::testing::Test {
    test::FakeClock clock;
    std::shared_ptr<FakeLaunchWindow> window = std::make_shared<FakeLaunchWindow>(clock);
    std::optional<bool> placed;
    int shown = 0;

    // The show callback counts each show and then calls its completion straight away. The last
    // callback keeps whether the placement was applied.
    void run(LaunchPreferences prefs, bool reducedMotion = false)
    {
        runLaunchHandOver(
            reducedMotion, prefs,
            [this](std::function<void()> d) {
                ++shown;
                d();
            },
            window, clock, [this](bool p) { placed = p; });
    }
};

// In these cases, a saved placement is restored only when it is present, non-empty and the third
// argument is true; otherwise the window is centred. In both full comparisons, the first argument
// ends up as the maximise flag.
TEST(ChooseLaunchTarget, RestoresOnlyAnAppliedNonEmptyPlacement)
{
    EXPECT_EQ(chooseLaunchTarget(true, QString(), false), (LaunchTarget{LaunchPlace::centredDefault, true}));
    EXPECT_EQ(chooseLaunchTarget(false, QString("1 2 3 4 |z0"), true),
              (LaunchTarget{LaunchPlace::restoreSaved, false}));
    EXPECT_EQ(chooseLaunchTarget(false, QString("1 2 3 4 |z0"), false).place, LaunchPlace::centredDefault);
    EXPECT_EQ(chooseLaunchTarget(false, std::nullopt, true).place, LaunchPlace::centredDefault);
    EXPECT_EQ((LaunchTarget{LaunchPlace::restoreSaved, true}).toString(), "LaunchTarget(restoreSaved, maximize: true)");
}

TEST_F(HandOverFixture, RestoresTheSavedPlacementThenShowsAndFadesIn)
{
    run({"10 20 1280 800 |z0", false});
    // This is the 120 ms fade-out plus the 200 ms fade-in, matching the two animate calls expected
    // below. Advancing exactly their sum lets both delayed host replies fire.
    clock.advance(120 + 200);
    ASSERT_TRUE(placed.has_value());
    EXPECT_TRUE(*placed);
    EXPECT_EQ(shown, 1);
    // The expected order is: fade out to 0.01 first, then set the minimum size, turn launch mode
    // off and apply the placement, and only then fade in and set full opacity.
    EXPECT_EQ(window->calls, (QStringList{"animate 0.01 120", "minSize", "launchMode off",
                                          "applyPlacement 10 20 1280 800 |z0", "animate 1 200", "opacity 1"}));
    EXPECT_EQ(window->opacity, 1.0);
}

TEST_F(HandOverFixture, EmptyPlacementWithMaximiseCentresThenMaximises)
{
    // With reduced motion, the test expects direct opacity sets instead of animate calls. An empty
    // placement with maximise set gives applyCentred followed by maximize.
    run({"", true}, /*reducedMotion=*/true);
    clock.flush();
    EXPECT_EQ(placed, true);
    EXPECT_EQ(window->calls,
              (QStringList{"opacity 0.01", "minSize", "launchMode off", "applyCentred", "maximize", "opacity 1"}));
}

TEST_F(HandOverFixture, RefusedPlacementFallsBackToCentring)
{
    window->acceptPlacement = false;
    window->acceptCentred = false;
    // Both placement and centring are refused, so the result is false. The test expects a plain
    // resizeAndCentre at the saved placement's size, 1280x800.
    run({"9999 9999 1280 800 |z0", false}, true);
    clock.flush();
    EXPECT_EQ(placed, false);
    EXPECT_TRUE(window->calls.contains("resizeAndCentre 1280x800"));
}

TEST_F(HandOverFixture, SoftwareFadeStepsWhenTheHostCannotAnimate)
{
    window->hostAnimates = false;
    run({"", false});
    clock.advance(1000);
    ASSERT_EQ(placed, true);
    // 120 ms fade out: 8 steps of 15 ms ending at 0.01; 200 ms fade in: 13 steps,
    // the last left to the final full opacity.
    EXPECT_EQ(window->calls.filter(QRegularExpression("^opacity ")).size(), 8 + 12 + 1);
    // Index 7 is the eighth opacity call, the last fade-out step, which must land exactly on 0.01.
    EXPECT_EQ(window->calls.filter(QRegularExpression("^opacity ")).at(7), "opacity 0.01");
    EXPECT_EQ(window->opacity, 1.0);
}

TEST_F(HandOverFixture, SilentHostCannotHoldBackTheApplication)
{
    window->hostAnswers = false; // the host never answers anything
    run({"10 20 1280 800 |z0", false});
    // 2999 ms is one short of the 3000 ms deadline, so the application must not be shown yet.
    clock.advance(2999);
    EXPECT_EQ(shown, 0);
    clock.advance(1);
    EXPECT_EQ(shown, 1); // the deadline ran out: fallback sent, app shown
    // Two more 3000 ms spans are allowed before the test expects the placement to be reported as
    // failed and the window to end at full opacity.
    clock.advance(3000 + 3000);
    EXPECT_EQ(placed, false);
    EXPECT_EQ(window->opacity, 1.0);
    EXPECT_TRUE(window->calls.contains("applyCentred"));
}

// onWindowEvent restarts a 500 ms wait. With events at 0 and 300 ms, nothing is written at 799 ms
// and the write lands at 800 ms. Later events are skipped when the text equals the last one
// written or the window is full screen. flush writes the pending text straight away.
TEST(PlacementSaver, DebouncesAndSkipsRepeatsAndFullScreen)
{
    test::FakeClock clock;
    QString current = "1 2 3 4 |z0";
    bool fullScreen = false;
    QStringList written;
    MainWindowPlacementSaver saver([&] { return std::optional<QString>(current); },
                                   [&](const QString &p, Done d) {
                                       written << p;
                                       d();
                                   },
                                   [&] { return fullScreen; }, clock);
    saver.onWindowEvent();
    clock.advance(300);
    saver.onWindowEvent();
    clock.advance(499);
    EXPECT_TRUE(written.isEmpty());
    clock.advance(1);
    EXPECT_EQ(written, QStringList{"1 2 3 4 |z0"});

    // The text is still "1 2 3 4 |z0", already written, so no second write happens.
    saver.onWindowEvent(); // same text again: not written
    clock.advance(500);
    EXPECT_EQ(written.size(), 1);

    fullScreen = true;
    current = "5 6 7 8 |z0";
    saver.onWindowEvent();
    clock.advance(500);
    EXPECT_EQ(written.size(), 1);

    fullScreen = false;
    bool flushed = false;
    // The writer calls Done inline, so flush completes before it returns and the new placement is
    // written at once.
    saver.flush([&] { flushed = true; });
    EXPECT_TRUE(flushed);
    EXPECT_EQ(written.last(), "5 6 7 8 |z0");
}

// The store never calls Done. The flush callback still fires at exactly 1000 ms, and lastWritten
// stays empty because no write was confirmed.
TEST(PlacementSaver, FlushGivesUpAfterOneSecond)
{
    test::FakeClock clock;
    MainWindowPlacementSaver saver([] { return std::optional<QString>("1 2 3 4 |z0"); },
                                   [](const QString &, Done) { /* the store never answers */ }, [] { return false; },
                                   clock);
    bool flushed = false;
    saver.flush([&] { flushed = true; });
    clock.advance(999);
    EXPECT_FALSE(flushed);
    clock.advance(1);
    EXPECT_TRUE(flushed);
    EXPECT_FALSE(saver.lastWritten().has_value());
}

// The close callback never calls Done, so exit must come from the 3000 ms deadline alone: not at
// 2999 ms, and exactly at 3000 ms.
TEST(ExitHook, AnswersExitAfterThreeSecondsWhenTheCloseHangs)
{
    test::FakeClock clock;
    bool exited = false;
    runExitHook([](Done) { /* database close hangs */ }, clock, [&] { exited = true; });
    clock.advance(2999);
    EXPECT_FALSE(exited);
    clock.advance(1);
    EXPECT_TRUE(exited);
}

// Only the first advance emits changed. Moving to openingLibrary after loadingBibles is ignored,
// and so is repeating loadingBibles, which shows openingLibrary is the earlier step.
TEST(BootProgress, OnlyMovesForward)
{
    BootProgress progress;
    int changes = 0;
    QObject::connect(&progress, &BootProgress::changed, [&] { ++changes; });
    progress.advance(BootStep::loadingBibles);
    progress.advance(BootStep::openingLibrary);
    progress.advance(BootStep::loadingBibles);
    EXPECT_EQ(progress.step(), BootStep::loadingBibles);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(bootStepFraction(BootStep::starting), 0.8);
    EXPECT_EQ(bootStepLabel(BootStep::openingLibrary), "Opening your library…");
}

} // namespace

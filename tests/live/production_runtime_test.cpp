/*
 * Tests the production countdown and its controller. formatCountdown and advanceCountdown are
 * checked as pure functions at the int64 extremes and at the one-day limit.
 * ProductionRuntimeController runs on a FakeClock: a one-second clock timer renews nowMs and
 * advances a running timer on each tick, and the operator calls start, pause, reset, set the
 * duration, toggle count-up and show or hide a message. The fixture counts changed signals, so the
 * tests can check that both ticks and calls that change nothing emit exactly as expected.
 */
#include "live/production_runtime.h"
#include "live_test_util.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavix::live {
namespace {

// The int64 extremes check that formatting and advancing clamp to the one-day limit instead of
// wrapping.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Time left rounds up to the shown second: 59001 shows 01:00 and 1 shows 00:01. Time past zero
// carries a "+" and rounds down: -999 shows +00:00 and -61500 shows +01:01. Without hours, minutes
// keep growing, so 6000000 ms shows 100:00. With hours the hour is not padded, and 25 hours
// (90000000 ms) is capped at 24:00:00.
TEST(FormatCountdown, RoundsTowardTheShownSecondAndCapsAtADay)
{
    struct Case {
        std::int64_t ms;
        bool hours;
        const char *text;
    };
    const Case cases[] = {
        {299999, false, "05:00"},     {59001, false, "01:00"},      {0, false, "00:00"},
        {1, false, "00:01"},          {-1, false, "+00:00"},        {-999, false, "+00:00"},
        {-61500, false, "+01:01"},    {6000000, false, "100:00"},   {3600000, true, "1:00:00"},
        {59999, true, "0:01:00"},     {90000000, true, "24:00:00"}, {-90000000, true, "+24:00:00"},
        {86400000, false, "1440:00"}, {kMax, false, "1440:00"},     {kMin, false, "+1440:00"},
        {kMin, true, "+24:00:00"},    {kMax, true, "24:00:00"},
    };
    for (const Case &c : cases) {
        // The trace shows the milliseconds and whether hours were asked for.
        SCOPED_TRACE(testing::Message() << c.ms << (c.hours ? " with hours" : ""));
        EXPECT_EQ(formatCountdown(c.ms, c.hours), QString::fromUtf8(c.text));
    }
}

TEST(AdvanceCountdown, StopsAtZeroOrCountsUpWithinItsBounds)
{
    const std::int64_t now = 1'000'000;
    CountdownTimerState running;
    running.initialDurationMs = 60000;
    running.remainingMs = 60000;
    running.isRunning = true;
    running.endAtMs = now + 60000;
    // counting is the running timer with the fifth copyWith field set, which the cases below treat
    // as counting up past zero.
    const CountdownTimerState counting = running.copyWith({}, {}, {}, {}, true);

    struct Case {
        const char *name;
        CountdownTimerState timer;
        std::int64_t at;
        std::int64_t remaining;
        bool isRunning;
        std::optional<std::int64_t> endAt;
    };
    // The time left is endAt minus the instant. It is bounded above by the initial duration and
    // below by zero, or by minus one day when counting up. If the clock is set back 100000 ms,
    // 160000 is left, which holds at 60000. Without count-up, reaching zero stops the timer and
    // clears its end. The sixth copyWith field clears the end instant. With a duration of -5000
    // and the end at now, 1000 ms later gives -1000, which the -5000 bound lowers to -5000.
    const Case cases[] = {
        {"halfway", running, now + 30000, 30000, true, now + 60000},
        {"at zero stops", running, now + 60000, 0, false, std::nullopt},
        {"past zero stops", running, now + 500000, 0, false, std::nullopt},
        {"clock set back holds at the duration", running, now - 100000, 60000, true, now + 60000},
        {"counting up past zero", counting, now + 61000, -1000, true, now + 60000},
        {"counting up stops growing at a day", counting, now + 60000 + 2 * kCountdownLimitMs, -kCountdownLimitMs, true,
         now + 60000},
        {"enormous instant", counting, kMax, -kCountdownLimitMs, true, now + 60000},
        {"instant at the minimum", running, kMin, 60000, true, now + 60000},
        {"end at the minimum", running.copyWith({}, {}, kMin), kMax, 0, false, std::nullopt},
        {"end at the maximum", counting.copyWith({}, {}, kMax), kMin, 60000, true, kMax},
        {"not running is left alone", running.copyWith({}, {}, {}, false), now + 90000, 60000, false, now + 60000},
        {"running without an end is left alone", running.copyWith({}, {}, {}, {}, {}, true), now + 90000, 60000, true,
         std::nullopt},
        {"a negative duration still bounds the count", counting.copyWith(-5000, {}, now), now + 1000, -5000, true, now},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CountdownTimerState t = advanceCountdown(c.timer, c.at);
        EXPECT_EQ(t.remainingMs, c.remaining);
        EXPECT_EQ(t.isRunning, c.isRunning);
        EXPECT_EQ(t.endAtMs, c.endAt);
        // Advancing never touches the initial duration.
        EXPECT_EQ(t.initialDurationMs, c.timer.initialDurationMs);
    }
}

class ProductionRuntimeTest : public ::testing::Test {
protected:
    // Counts every changed signal, so tests can check both the ticks and the calls that must emit
    // nothing.
    ProductionRuntimeTest()
    {
        QObject::connect(&runtime, &ProductionRuntimeController::changed, [this] { ++changes; });
    }
    const ProductionRuntimeState &state() const { return runtime.state(); }
    const CountdownTimerState &timer() const { return runtime.state().timer; }

    // Declared before runtime, so the clock exists when the controller is built on it and
    // registers its timer.
    tavix::test::FakeClock clock{1'700'000'000'000};
    ProductionRuntimeController runtime{clock};
    int changes = 0;
};

TEST_F(ProductionRuntimeTest, StartsWithFiveMinutesAndAHiddenMessage)
{
    EXPECT_EQ(state().nowMs, clock.nowMs());
    // The default timer state already holds five minutes, as the next check confirms.
    EXPECT_EQ(timer(), CountdownTimerState{});
    EXPECT_EQ(timer().remainingMs, 300000);
    EXPECT_EQ(state().message, RuntimeMessageState{});
}

TEST_F(ProductionRuntimeTest, TicksOncePerSecondAndStopsWhenDestroyed)
{
    // Three seconds fire the one-second timer three times, one changed signal each.
    clock.advance(3000);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(state().nowMs, clock.nowMs());
    EXPECT_EQ(timer().remainingMs, 300000) << "an idle timer only has its instant renewed";

    // A jump of 10.5 s followed by a flush fires a single tick.
    clock.setNowMs(clock.nowMs() + 10500); // the machine wakes from sleep
    clock.flush();
    EXPECT_EQ(changes, 4) << "one tick for the stall, not one per missed second";
    EXPECT_EQ(state().nowMs, clock.nowMs());
    clock.advance(1000);
    EXPECT_EQ(changes, 5);

    // A second controller adds one timer to the clock, and destroying it must take that timer away
    // again.
    auto other = std::make_unique<ProductionRuntimeController>(clock);
    const int pending = clock.pendingTimers();
    other.reset();
    EXPECT_EQ(clock.pendingTimers(), pending - 1);
}

TEST_F(ProductionRuntimeTest, OneMinuteCountdownStopsAtZero)
{
    runtime.setTimerDurationMinutes(1);
    runtime.startTimer();
    EXPECT_TRUE(timer().isRunning);
    EXPECT_EQ(timer().endAtMs, clock.nowMs() + 60000);
    clock.advance(1000);
    // 59000 ms left shows as 00:59.
    EXPECT_EQ(formatCountdown(timer().remainingMs), QStringLiteral("00:59"));
    clock.advance(59000);
    EXPECT_EQ(timer().remainingMs, 0);
    EXPECT_FALSE(timer().isRunning);
    EXPECT_FALSE(timer().endAtMs);
    // Ticks after the stop leave the time at zero.
    clock.advance(5000);
    EXPECT_EQ(timer().remainingMs, 0);
}

TEST_F(ProductionRuntimeTest, CountUpPastZeroShowsPlusAndStopsGrowingAtADay)
{
    runtime.setTimerDurationMinutes(1);
    runtime.setCountUpPastZero(true);
    runtime.startTimer();
    clock.advance(61000);
    EXPECT_TRUE(timer().isRunning);
    // 61 s into a one-minute count, -1000 ms left shows as +00:01.
    EXPECT_EQ(formatCountdown(timer().remainingMs), QStringLiteral("+00:01"));
    clock.advance(kCountdownLimitMs + 5000);
    EXPECT_EQ(timer().remainingMs, -kCountdownLimitMs);

    // With count-up off, the clamp brings the time back to zero, and the next tick stops the
    // timer.
    runtime.setCountUpPastZero(false);
    EXPECT_EQ(timer().remainingMs, 0) << "turning count-up off brings the time back to zero";
    clock.advance(1000);
    EXPECT_FALSE(timer().isRunning);
}

TEST_F(ProductionRuntimeTest, StartAtZeroNeedsCountUp)
{
    runtime.setTimerDurationMinutes(1);
    runtime.startTimer();
    clock.advance(60000);
    ASSERT_EQ(timer().remainingMs, 0);

    const int before = changes;
    // At zero without count-up there is nothing to run, so the start is refused.
    runtime.startTimer();
    EXPECT_FALSE(timer().isRunning);
    EXPECT_EQ(changes, before) << "nothing to start changes nothing";

    runtime.setCountUpPastZero(true);
    runtime.startTimer();
    EXPECT_TRUE(timer().isRunning);
    clock.advance(2000);
    // With count-up on, starting at zero runs into negative time: two seconds gives -2000.
    EXPECT_EQ(timer().remainingMs, -2000);
}

TEST_F(ProductionRuntimeTest, PauseKeepsTheTimeLeftAndResetRestoresTheDuration)
{
    runtime.startTimer();
    clock.advance(10500);
    runtime.pauseTimer();
    EXPECT_FALSE(timer().isRunning);
    EXPECT_FALSE(timer().endAtMs);
    // 300000 minus the 10500 ms that passed.
    EXPECT_EQ(timer().remainingMs, 289500);
    // Pausing also renews the current instant.
    EXPECT_EQ(state().nowMs, clock.nowMs());

    const int before = changes;
    runtime.pauseTimer();
    EXPECT_EQ(changes, before) << "pausing a paused timer changes nothing";

    clock.advance(5000);
    EXPECT_EQ(timer().remainingMs, 289500);
    runtime.startTimer();
    // Resuming sets the end to now plus the paused time left.
    EXPECT_EQ(timer().endAtMs, clock.nowMs() + 289500);
    runtime.startTimer(); // already running
    // A second start keeps the same end.
    EXPECT_EQ(timer().endAtMs, clock.nowMs() + 289500);

    runtime.resetTimer();
    EXPECT_EQ(timer().remainingMs, 300000);
    EXPECT_FALSE(timer().isRunning);
    EXPECT_FALSE(timer().endAtMs);
}

// Each case sets minutes and expects them clamped to 1 to 180; kMax gives 180 and kMin gives 1.
// Every call also stops the timer, clears its end and restarts the count from the new duration,
// but leaves nowMs alone.
TEST_F(ProductionRuntimeTest, DurationIsClampedToOneToOneHundredEightyMinutes)
{
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 1}, {-5, 1}, {1, 1}, {7, 7}, {180, 180}, {500, 180}, {kMax, 180}, {kMin, 1},
    };
    // Runs the timer first, so each duration change has a running timer to stop.
    runtime.startTimer();
    clock.advance(1000);
    for (const auto &[minutes, expected] : cases) {
        SCOPED_TRACE(minutes);
        const std::int64_t nowBefore = state().nowMs;
        runtime.setTimerDurationMinutes(minutes);
        EXPECT_EQ(timer().initialDurationMs, expected * 60000);
        EXPECT_EQ(timer().remainingMs, expected * 60000);
        EXPECT_FALSE(timer().isRunning);
        EXPECT_FALSE(timer().endAtMs);
        EXPECT_EQ(state().nowMs, nowBefore);
    }
}

TEST_F(ProductionRuntimeTest, MessageRules)
{
    // The steps run in order and each one expects the message left by the steps before it. A
    // message holds its text, variant, whether it is visible, and the instant it was shown.
    struct Step {
        const char *name;
        std::function<void()> act;
        RuntimeMessageState expected;
    };
    const std::int64_t t0 = clock.nowMs();
    const Step steps[] = {
        {"blank text shows nothing",
         [&] { runtime.showMessage(QStringLiteral("   \n"), RuntimeMessageVariant::warning); }, RuntimeMessageState{}},
        {"text is trimmed",
         [&] { runtime.showMessage(QStringLiteral("  Doors close  "), RuntimeMessageVariant::warning); },
         {QStringLiteral("Doors close"), RuntimeMessageVariant::warning, true, t0}},
        {"hide keeps the text",
         [&] {
             // Two seconds pass before hiding, so the next shown message must carry t0 + 2000,
             // while the hidden one keeps t0.
             clock.advance(2000);
             runtime.hideMessage();
         },
         {QStringLiteral("Doors close"), RuntimeMessageVariant::warning, false, t0}},
        {"blank text keeps the hidden message",
         [&] { runtime.showMessage(QString(), RuntimeMessageVariant::accent); },
         {QStringLiteral("Doors close"), RuntimeMessageVariant::warning, false, t0}},
        {"showing again stamps the time",
         [&] { runtime.showMessage(QStringLiteral("Wrap up"), RuntimeMessageVariant::accent); },
         {QStringLiteral("Wrap up"), RuntimeMessageVariant::accent, true, t0 + 2000}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(state().message, s.expected);
    }
}

} // namespace
} // namespace tavix::live

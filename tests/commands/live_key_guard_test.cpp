/*
 * Tests LiveKeyGuard, which holds back guarded live commands until their key is held for a second
 * or, where the rule allows it, pressed a second time within a second. A fake clock drives the
 * guard's timing, and a small Keyboard helper keeps the set of held keys that the guard reads
 * through its callback. press gives nullopt for an unguarded command and otherwise a LiveKeyPress
 * answer, while release gives a LiveKeyRelease answer. Free functions give each command's rule and
 * the phrase used to name its action.
 */
#include "commands/live_key_guard.h"

#include "support/fake_clock.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;

namespace {

// Distinct codes for four keys; the tests only need them to differ.
constexpr int F1 = 1, F2 = 2, B = 3, L = 4;

// The guard with a keyboard the test presses and releases.
struct Keyboard {
    // The member order matters here: the guard is built last, after the clock and the key set it
    // reads.
    Keyboard() : guard(clock, [this](int key) { return down.contains(key); }) {}

    // The key is marked down before the guard sees the press, so a hold check made later finds it
    // held. The callback appends the command to runs when the guard fires it.
    std::optional<LiveKeyPress> press(const char *command, int key)
    {
        down.insert(key);
        return guard.press(
            QString::fromLatin1(command), key, [this, command] { runs << command; }, "F1");
    }
    // The key is marked up before the guard hears of the release, so a later timer check finds it
    // up.
    LiveKeyRelease release(int key)
    {
        down.remove(key);
        return guard.release(key);
    }

    tavix::test::FakeClock clock;
    QSet<int> down;
    QStringList runs;
    LiveKeyGuard guard;
};

// Each case replays a sequence of presses, releases and clock steps, and checks the guard's answer
// and the run list after every step. A quick release arms a hold-or-second-press command, and a
// press within a second then runs it. A hold-only command released early reports tooShort and
// never arms. A second guarded key is ignored while another is held.
TEST(LiveKeyGuard, HoldOrPressTwice)
{
    // Each step: a press, a release or time passing, then what has run so far.
    enum Kind { press, release, wait };
    struct Step {
        Kind kind;
        const char *command; // press
        int keyOrMs;
        // Clock steps give no answer and use -1.
        int answer; // LiveKeyPress or LiveKeyRelease; -1 for none
        QStringList runs;
    };
    const struct {
        const char *name;
        QList<Step> steps;
    } cases[] = {
        {"held 1.2 s runs once; the key-up after does nothing",
         {{press, "presentation.clearAll", F1, int(LiveKeyPress::started), {}},
          {wait, nullptr, 1200, -1, {"presentation.clearAll"}},
          {release, nullptr, F1, int(LiveKeyRelease::none), {"presentation.clearAll"}}}},
        {"pressed twice within 1 s runs on the second press",
         {{press, "presentation.clearAll", F1, int(LiveKeyPress::started), {}},
          {wait, nullptr, 100, -1, {}},
          {release, nullptr, F1, int(LiveKeyRelease::armed), {}},
          {wait, nullptr, 600, -1, {}},
          {press, "presentation.clearAll", F1, int(LiveKeyPress::ran), {"presentation.clearAll"}},
          {release, nullptr, F1, int(LiveKeyRelease::none), {"presentation.clearAll"}},
          {wait, nullptr, 2000, -1, {"presentation.clearAll"}}}},
        {"pressed twice 1.5 s apart runs nothing",
         {{press, "presentation.clearAll", F1, int(LiveKeyPress::started), {}},
          {release, nullptr, F1, int(LiveKeyRelease::armed), {}},
          {wait, nullptr, 1500, -1, {}},
          {press, "presentation.clearAll", F1, int(LiveKeyPress::started), {}},
          {release, nullptr, F1, int(LiveKeyRelease::armed), {}},
          {wait, nullptr, 1500, -1, {}}}},
        {"a hold-only key released early is too short",
         {{press, "presentation.toggleBlack", B, int(LiveKeyPress::started), {}},
          {release, nullptr, B, int(LiveKeyRelease::tooShort), {}},
          {press, "presentation.toggleBlack", B, int(LiveKeyPress::started), {}},
          {release, nullptr, B, int(LiveKeyRelease::tooShort), {}},
          {wait, nullptr, 2000, -1, {}}}},
        {"a second guarded key while one is held is ignored",
         {{press, "presentation.clearAll", F1, int(LiveKeyPress::started), {}},
          {press, "presentation.clearMessages", F2, int(LiveKeyPress::ignored), {}},
          {release, nullptr, F2, int(LiveKeyRelease::none), {}},
          {wait, nullptr, 1000, -1, {"presentation.clearAll"}},
          {press, "presentation.clearMessages", F2, int(LiveKeyPress::started), {"presentation.clearAll"}},
          {wait, nullptr, 1000, -1, {"presentation.clearAll", "presentation.clearMessages"}}}},
        {"armed for one command, another guarded key starts its own hold",
         {{press, "presentation.clearAll", F1, int(LiveKeyPress::started), {}},
          {release, nullptr, F1, int(LiveKeyRelease::armed), {}},
          {press, "presentation.toggleLogo", L, int(LiveKeyPress::started), {}},
          {wait, nullptr, 1000, -1, {"presentation.toggleLogo"}},
          {press, "presentation.clearAll", F1, int(LiveKeyPress::started), {"presentation.toggleLogo"}}}},
        {"released before the second is up, the timer finds the key up",
         {{press, "presentation.toggleBlack", B, int(LiveKeyPress::started), {}},
          {wait, nullptr, 999, -1, {}},
          {release, nullptr, B, int(LiveKeyRelease::tooShort), {}},
          {wait, nullptr, 5, -1, {}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Keyboard k;
        int index = 0;
        for (const Step &s : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << index++);
            switch (s.kind) {
            case press: {
                const auto answer = k.press(s.command, s.keyOrMs);
                // Every command in the table is guarded, so press must give an answer.
                ASSERT_TRUE(answer);
                EXPECT_EQ(int(*answer), s.answer);
                break;
            }
            case release:
                EXPECT_EQ(int(k.release(s.keyOrMs)), s.answer);
                break;
            case wait:
                k.clock.advance(s.keyOrMs);
                break;
            }
            EXPECT_EQ(k.runs, s.runs);
        }
    }
}

// An unguarded command gets no answer and leaves the state at its default. A release of another
// key does not end a hold. cancel drops a hold so the timer runs nothing. An armed command goes
// back to the default state after one second with no second press.
TEST(LiveKeyGuard, StateCancelAndUnguardedCommands)
{
    Keyboard k;
    EXPECT_EQ(k.press("presentation.goLive", 9), std::nullopt); // runs on the first press, by the caller
    EXPECT_EQ(k.guard.state(), LiveKeyGuardState{});

    k.press("presentation.clearAll", F1);
    EXPECT_TRUE(k.guard.state().holding("presentation.clearAll"));
    EXPECT_FALSE(k.guard.state().armed("presentation.clearAll"));
    EXPECT_EQ(k.guard.state().keyLabel, "F1");
    EXPECT_EQ(k.guard.release(F2), LiveKeyRelease::none); // another key: the hold goes on
    k.guard.cancel();                                     // the window lost focus
    k.clock.advance(2000);
    EXPECT_TRUE(k.runs.isEmpty());
    EXPECT_EQ(k.guard.state().phase, LiveKeyPhase::idle);

    k.press("presentation.clearAll", F1);
    k.release(F1);
    EXPECT_TRUE(k.guard.state().armed("presentation.clearAll"));
    k.clock.advance(1000);
    EXPECT_EQ(k.guard.state(), LiveKeyGuardState{});

    // Clear Live follows the hold-or-second-press rule, Toggle Logo is hold-only, and Retrigger
    // Live has no rule.
    EXPECT_EQ(liveKeyRuleFor("presentation.clearLive"), LiveKeyRule::holdOrSecondPress);
    EXPECT_EQ(liveKeyRuleFor("presentation.toggleLogo"), LiveKeyRule::holdOnly);
    EXPECT_EQ(liveKeyRuleFor("presentation.retriggerLive"), std::nullopt);
}

// Toggle Black's phrase depends on whether black is on, and falls back to "black" when that is
// unknown. Clear All's phrase is not taken from its title, while Clear Props's phrase is its title
// in lower case.
TEST(LiveKeyGuard, ActionNames)
{
    const struct {
        const char *id;
        const char *title;
        std::optional<bool> blackOn;
        const char *expected;
    } cases[] = {
        {"presentation.clearAll", "Clear All Live Layers", {}, "clear all"},
        {"presentation.toggleLogo", "Toggle Logo", {}, "toggle the logo"},
        {"presentation.toggleBlack", "Toggle Black", true, "bring the slide back"},
        {"presentation.toggleBlack", "Toggle Black", false, "go to black"},
        {"presentation.toggleBlack", "Toggle Black", {}, "black"},
        {"presentation.clearProps", "Clear Props", {}, "clear props"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(liveActionName(c.id, c.title, c.blackOn), c.expected);
    }
}

} // namespace

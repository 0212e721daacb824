// The autosave debounce on the fake clock: one save per pause, ordered
// saves, retries, and a flush that never hangs.
#include "slides/slide_autosave_controller.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>
#include <stdexcept>

using tavix::slides::SlideAutosaveController;
using tavix::test::FakeClock;

namespace {

// A save function whose completions the test releases by hand.
struct ManualStore {
    // Values passed to each save, in start order.
    std::vector<int> started;
    // Completions not yet called; the test finishes them oldest first through take.
    std::vector<SlideAutosaveController<int>::Completion> open;
    // Fake-clock time at which each save started, parallel to started.
    std::vector<std::int64_t> startedAt;
    FakeClock *clock = nullptr;

    SlideAutosaveController<int>::SaveFn fn()
    {
        // Records the value and time, then parks the completion instead of calling it, so the save
        // stays in progress until the test finishes it.
        return [this](const int &v, SlideAutosaveController<int>::Completion done) {
            started.push_back(v);
            startedAt.push_back(clock->nowMs());
            open.push_back(std::move(done));
        };
    }
    // A null exception_ptr reports success; a pointer to an exception reports failure.
    void finishOk() { take()(nullptr); }
    void finishWithError() { take()(std::make_exception_ptr(std::runtime_error("disk full"))); }
    SlideAutosaveController<int>::Completion take()
    {
        // Expects at least one open completion, so each test only finishes saves it has started.
        auto c = open.front();
        open.erase(open.begin());
        return c;
    }
};

struct Fixture : ::testing::Test {
    FakeClock clock;
    ManualStore store;
    // Saving-state changes as the controller reports them, true on start and false on end.
    std::vector<bool> savingEvents;
    int errors = 0;
    int idles = 0;
    std::unique_ptr<SlideAutosaveController<int>> ctl;

    void SetUp() override
    {
        store.clock = &clock;
        // The callbacks record saving changes, count errors and count the times the controller
        // reports idle.
        ctl = std::make_unique<SlideAutosaveController<int>>(
            clock, store.fn(),
            SlideAutosaveController<int>::Callbacks{[this](bool s) { savingEvents.push_back(s); },
                                                    [this](std::exception_ptr) { ++errors; }, [this] { ++idles; }});
    }
};

using SlideAutosave = Fixture;

} // namespace

TEST_F(SlideAutosave, TenEditsOneSaveOfTheLastValue)
{
    const auto start = clock.nowMs();
    // Ten edits 100 ms apart; each restarts the 700 ms wait, so the last edit at start + 900 sets
    // the save for start + 1600.
    for (int i = 1; i <= 10; ++i) {
        ctl->markDirty(i);
        clock.advance(100);
    }
    EXPECT_TRUE(store.started.empty());
    // At start + 1599 nothing has started; one more millisecond reaches the deadline.
    clock.advance(599);
    EXPECT_TRUE(store.started.empty());
    clock.advance(1);
    ASSERT_EQ(store.started, std::vector<int>{10});
    EXPECT_EQ(store.startedAt[0], start + 900 + 700);
    store.finishOk();
    EXPECT_EQ(savingEvents, (std::vector<bool>{true, false}));
    EXPECT_EQ(idles, 1);
    // With nothing pending, no further save starts.
    clock.advance(5000);
    EXPECT_EQ(store.started.size(), 1u);
}

TEST_F(SlideAutosave, EditDuringSaveIsSavedAfterItNotInParallel)
{
    ctl->markDirty(1);
    clock.advance(700);
    ASSERT_EQ(store.started.size(), 1u);
    ctl->markDirty(2);
    // The second value waits for the first save even well past 700 ms.
    clock.advance(2000);
    EXPECT_EQ(store.started.size(), 1u) << "no second save while the first runs";
    store.finishOk();
    const auto ended = clock.nowMs();
    // Not idle yet, since value 2 is still pending.
    EXPECT_EQ(idles, 0);
    clock.advance(700);
    ASSERT_EQ(store.started, (std::vector<int>{1, 2}));
    // The 700 ms wait for value 2 counts from the end of the first save, not from the edit.
    EXPECT_EQ(store.startedAt[1], ended + 700);
}

TEST_F(SlideAutosave, FailureKeepsTheValueAndRetries)
{
    ctl->markDirty(1);
    clock.advance(700);
    store.finishWithError();
    EXPECT_EQ(errors, 1);
    // A failed save keeps the value pending and retries it 700 ms later.
    EXPECT_TRUE(ctl->hasPending());
    clock.advance(700);
    ASSERT_EQ(store.started, (std::vector<int>{1, 1}));
    // A newer value arriving during a failed save is the one saved next.
    ctl->markDirty(2);
    store.finishWithError();
    clock.advance(700);
    ASSERT_EQ(store.started, (std::vector<int>{1, 1, 2}));
    store.finishOk();
    EXPECT_FALSE(ctl->hasPending());
    EXPECT_EQ(idles, 1);
}

TEST_F(SlideAutosave, SynchronousThrowCountsAsFailure)
{
    int calls = 0;
    // Built without callbacks, with a save that throws before it takes the completion.
    SlideAutosaveController<int> c(clock, [&](const int &, auto) {
        ++calls;
        throw std::runtime_error("boom");
    });
    std::optional<bool> result;
    c.markDirty(1);
    c.flush([&](bool ok) { result = ok; });
    // Flush reports false at once, and the value stays pending for the normal retry.
    EXPECT_EQ(result, false);
    EXPECT_TRUE(c.hasPending());
    EXPECT_FALSE(c.isSaving());
    clock.advance(700);
    EXPECT_EQ(calls, 2);
}

TEST_F(SlideAutosave, FlushResults)
{
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    // With nothing pending, flush reports success immediately.
    ctl->flush(record); // nothing pending
    EXPECT_EQ(results, std::vector<bool>{true});

    ctl->markDirty(1);
    // Flush starts the save at once, without the 700 ms wait.
    ctl->flush(record);
    ASSERT_EQ(store.started, std::vector<int>{1});
    // Flush while saving waits for the running save and starts no second one.
    ctl->flush(record);
    EXPECT_EQ(results.size(), 1u);
    store.finishOk();
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(store.started.size(), 1u);

    // After dispose, flush reports false and markDirty stores nothing.
    ctl->dispose();
    ctl->flush(record);
    ctl->markDirty(5);
    EXPECT_EQ(results.back(), false);
    EXPECT_FALSE(ctl->hasPending());
}

TEST_F(SlideAutosave, FlushWhileSavingReportsFalseWhenAnEditArrived)
{
    std::optional<bool> result;
    ctl->markDirty(1);
    clock.advance(700);
    ctl->flush([&](bool ok) { result = ok; });
    ctl->markDirty(2);
    // The save succeeded, but flush still reports false because value 2 arrived after it began.
    store.finishOk();
    EXPECT_EQ(result, false);
    clock.advance(700);
    EXPECT_EQ(store.started, (std::vector<int>{1, 2}));
}

TEST_F(SlideAutosave, FlushGivesUpAfterTheLimit)
{
    std::vector<bool> results;
    ctl->markDirty(1);
    ctl->flush([&](bool ok) { results.push_back(ok); }); // starts the save
    ctl->flush([&](bool ok) { results.push_back(ok); }); // waits for it
    // One millisecond short of kFlushLimitMs neither waiter has an answer; at the limit both get
    // false.
    clock.advance(SlideAutosaveController<int>::kFlushLimitMs - 1);
    EXPECT_TRUE(results.empty());
    clock.advance(1);
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // The save still ends normally later, and reports nothing twice.
    store.finishOk();
    EXPECT_EQ(results.size(), 2u);
    EXPECT_FALSE(ctl->isSaving());
}

TEST_F(SlideAutosave, DisposeDuringSaveLetsItFinishAndStartsNothing)
{
    ctl->markDirty(1);
    clock.advance(700);
    ctl->markDirty(2);
    ctl->dispose();
    // The running save completes and reports its end; the later value 2 is never started.
    store.finishOk();
    clock.advance(5000);
    EXPECT_EQ(store.started, std::vector<int>{1});
    EXPECT_EQ(savingEvents, (std::vector<bool>{true, false}));
}

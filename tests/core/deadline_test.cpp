/*
 * Checks that runWithLimit, given a fake clock, a 100 ms limit, a start function that receives a
 * Done handle and a finish callback, calls finish exactly once and on the calling thread. finish
 * gets true when done() comes before the limit and false when the limit is reached first. The
 * cases call done() from the calling thread, from a worker thread, and after the clock has already
 * advanced 100 ms. A late done() must then be ignored.
 */
#include "core/deadline.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace tavix;

TEST(RunWithLimit, SettlesOnceOnTheCallingThread)
{
    const struct {
        const char *name;
        bool fromWorker;
        std::int64_t advanceBeforeDone; // the limit is 100 ms
        bool expected;
    } cases[] = {
        {"done on the calling thread", false, 0, true},
        {"done on a worker", true, 0, true},
        {"limit first, late done ignored", true, 100, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeClock clock;
        core::Done done;
        int calls = 0;
        std::optional<bool> result;
        QThread *ranOn = nullptr;
        core::runWithLimit(
            clock, 100, [&](core::Done d) { done = std::move(d); },
            [&](bool completed) {
                ++calls;
                result = completed;
                ranOn = QThread::currentThread();
            });
        // An advance of 100 reaches the limit exactly, so in the third case the limit wins before
        // done() is called.
        clock.advance(c.advanceBeforeDone);
        if (c.fromWorker)
            std::thread([&] { done(); }).join();
        else
            done();
        // Processing events lets a result queued to the calling thread run. The extra 200 ms and
        // the second pass check that neither a late done() nor the limit produces a second call.
        QCoreApplication::processEvents();
        clock.advance(200);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(ranOn, QThread::currentThread());
    }
}

/*
 * Tests continueOn and continueWithResult, which attach a function to a QFuture and run it on the
 * thread of a context QObject. WorkerPromise settles each source from a separate std::thread with
 * a value, an exception or a cancel, and spinUntilFinished or await drive the event loop until the
 * returned future finishes. The cases fix how failures and cancels propagate, and that a destroyed
 * context cancels the result without calling the function. They also check that several
 * continuations of one source all run, and that even a ready source continues only from the event
 * loop.
 */
#include "core/continue_on.h"

#include "support/await.h"

#include <QPromise>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

using namespace tavix::core;
using tavix::test::await;
using tavix::test::spinUntilFinished;

namespace {

enum class Outcome { value, failure, cancel };

// A promise settled by a plain thread, as a database worker settles its jobs.
class WorkerPromise {
public:
    // start() runs at construction, so the future counts as started before settle is called.
    WorkerPromise() { m_promise.start(); }
    QFuture<int> future() { return m_promise.future(); }
    void settle(Outcome outcome)
    {
        // The worker is joined before settle returns, so the promise is finished by then.
        // Continuations still run only once the context's event loop is driven.
        std::thread worker([this, outcome] {
            switch (outcome) {
            case Outcome::value:
                m_promise.addResult(7);
                break;
            case Outcome::failure:
                m_promise.setException(std::make_exception_ptr(std::runtime_error("disk full")));
                break;
            case Outcome::cancel:
                // The cancel goes through the promise's own future; the finish() below leaves the
                // future finished and canceled with no result.
                m_promise.future().cancel();
                break;
            }
            m_promise.finish();
        });
        worker.join();
    }

private:
    QPromise<int> m_promise;
};

// Waiting on a failed future rethrows its stored exception, which gives its text. A value or a
// plain cancel gives nullopt.
std::optional<std::string> failureText(QFuture<int> f)
{
    try {
        f.waitForFinished();
    } catch (const std::exception &e) {
        return e.what();
    }
    return std::nullopt;
}

TEST(ContinueOn, EachOutcomeOfTheSourceReachesTheContinuationOnTheContextThread)
{
    struct Case {
        const char *name;
        Outcome source;
        bool withResult; // continueWithResult, else continueOn
        bool fnCalled;
        std::optional<int> result;
        std::optional<std::string> failure;
        bool canceled;
    };
    // With continueWithResult, a failure is passed on as the same exception, the result also
    // reports canceled, and fn is skipped. With continueOn, fn runs in every case and receives the
    // settled future: -1 marks a failure, -2 a plain cancel.
    const Case cases[] = {
        {"value, with result", Outcome::value, true, true, 8, {}, false},
        {"failure, with result: passed on, fn skipped", Outcome::failure, true, false, {}, "disk full", true},
        {"cancel, with result: cancelled, fn skipped", Outcome::cancel, true, false, {}, {}, true},
        {"value, on", Outcome::value, false, true, 8, {}, false},
        {"failure, on: fn sees it", Outcome::failure, false, true, -1, {}, false},
        {"cancel, on: fn sees it", Outcome::cancel, false, true, -2, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QObject context;
        WorkerPromise source;
        bool called = false;
        QThread *ranOn = nullptr;
        QFuture<int> out;
        if (c.withResult) {
            out = continueWithResult(&context, source.future(), [&](int v) {
                called = true;
                ranOn = QThread::currentThread();
                return v + 1;
            });
        } else {
            out = continueOn(&context, source.future(), [&](QFuture<int> done) {
                called = true;
                ranOn = QThread::currentThread();
                // A failed or canceled source reports canceled with no result. waitForFinished
                // throws only when an exception is stored, which is how -1 and -2 are told apart.
                if (done.isCanceled() && done.resultCount() == 0) {
                    try {
                        done.waitForFinished();
                    } catch (const std::runtime_error &) {
                        return -1;
                    }
                    return -2;
                }
                return done.result() + 1;
            });
        }
        source.settle(c.source);
        ASSERT_TRUE(spinUntilFinished(out));
        EXPECT_EQ(called, c.fnCalled);
        if (c.fnCalled) {
            // The function must run on the thread that owns the context, not on the worker thread.
            EXPECT_EQ(ranOn, context.thread());
        }
        EXPECT_EQ(failureText(out), c.failure);
        EXPECT_EQ(out.isCanceled(), c.canceled);
        if (c.result) {
            EXPECT_EQ(out.result(), *c.result);
        }
    }
}

TEST(ContinueOn, AContextDestroyedBeforeTheWorkerFinishesDropsTheContinuation)
{
    // Destroyed while the source still runs, and destroyed after it finished
    // but before the event loop delivered the continuation.
    for (const bool finishFirst : {false, true}) {
        SCOPED_TRACE(finishFirst ? "finished, not yet delivered" : "still running");
        auto context = std::make_unique<QObject>();
        WorkerPromise source;
        bool called = false;
        // In both orders fn is never called, and both returned futures still finish as canceled,
        // so anyone waiting on them does not hang.
        QFuture<int> out = continueWithResult(context.get(), source.future(), [&](int v) {
            called = true;
            return v;
        });
        QFuture<void> onFuture = continueOn(context.get(), source.future(), [&](QFuture<int>) { called = true; });
        if (finishFirst)
            source.settle(Outcome::value);
        context.reset();
        if (!finishFirst)
            source.settle(Outcome::value);
        ASSERT_TRUE(spinUntilFinished(out));
        ASSERT_TRUE(spinUntilFinished(onFuture));
        EXPECT_FALSE(called);
        EXPECT_TRUE(out.isCanceled());
        EXPECT_TRUE(onFuture.isCanceled());
    }
}

TEST(ContinueOn, SeveralContinuationsOfOneFutureAllRun)
{
    // A QFuture keeps one then() continuation; watching it must not replace
    // an earlier watcher's.
    QObject context;
    WorkerPromise source;
    // The source settles with 7, so the two continuations must give 7*2=14 and 7*3=21.
    const QFuture<int> first = continueWithResult(&context, source.future(), [](int v) { return v * 2; });
    const QFuture<int> second = continueWithResult(&context, source.future(), [](int v) { return v * 3; });
    source.settle(Outcome::value);
    EXPECT_EQ(await(first), 14);
    EXPECT_EQ(await(second), 21);
}

TEST(ContinueOn, AFinishedSourceStillContinuesFromTheEventLoop)
{
    QObject context;
    bool called = false;
    // The source is already finished, yet called is still false right after the call, so fn waits
    // for the event loop.
    const QFuture<void> out = continueWithResult(&context, QtFuture::makeReadyFuture(), [&] { called = true; });
    EXPECT_FALSE(called);
    await(out);
    EXPECT_TRUE(called);
}

TEST(ContinueOn, AContinuationMayDestroyItsOwnContext)
{
    auto *context = new QObject;
    // fn deletes the very context it runs under; the result 5+1=6 must still arrive.
    const QFuture<int> out = continueWithResult(context, QtFuture::makeReadyFuture(5), [context](int v) {
        delete context;
        return v + 1;
    });
    EXPECT_EQ(await(out), 6);
}

TEST(ContinueOn, AThrowingContinuationFailsTheReturnedFuture)
{
    QObject context;
    // The exception thrown inside fn becomes the failure of the returned future, and
    // waitForFinished rethrows it.
    QFuture<void> out =
        continueWithResult(&context, QtFuture::makeReadyFuture(), [] { throw std::logic_error("bad step"); });
    ASSERT_TRUE(spinUntilFinished(out));
    EXPECT_THROW(out.waitForFinished(), std::logic_error);
}

} // namespace

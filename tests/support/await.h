#pragma once
// Waiting for a future in a test: spins the event loop until it has finished,
// so continuations queued to this thread run (and objects deleted later go)
// meanwhile. A future that never finishes fails the test after `timeoutMs`
// instead of hanging it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <type_traits>

namespace tavix::test {

inline constexpr int kAwaitTimeoutMs = 120000;

// Returns whether the future finished within timeoutMs (a test failure
// otherwise); the events it posted are delivered before it returns.

template <class T> bool spinUntilFinished(const QFuture<T> &future, int timeoutMs = kAwaitTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (timer.elapsed() > timeoutMs) {
            ADD_FAILURE() << "future did not finish within " << timeoutMs << " ms";
            return false;
        }
    }
    QCoreApplication::processEvents();
    return true;
}

// The future's result; rethrows its failure. One that did not finish in time
// fails the test and throws std::runtime_error rather than block.
template <class T> T await(QFuture<T> future, int timeoutMs = kAwaitTimeoutMs)
{
    if (!spinUntilFinished(future, timeoutMs))
        throw std::runtime_error("future did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The exception a future failed with, as the type asked for; null when it
// did not fail that way.
template <class E, class T> std::optional<E> failureOf(QFuture<T> future)
{
    spinUntilFinished(future);
    try {
        future.waitForFinished();
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace tavix::test

#pragma once
// Waiting for the futures of the live controllers: their continuations arrive
// by queued call, so the test spins the event loop until the future is done.
#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::live::test {

template <class T> void settle(QFuture<T> future)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000)) << "future never finished";
    future.waitForFinished(); // rethrows a failure
}

} // namespace tavix::live::test

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

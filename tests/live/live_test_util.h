#pragma once
// Waiting for the futures of the live controllers: their continuations arrive
// by queued call, so the test spins the event loop until the future is done.
#include "support/await.h"

#include <QString>
#include <gtest/gtest.h>

namespace tavix::live::test {

using tavix::test::await;

} // namespace tavix::live::test

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

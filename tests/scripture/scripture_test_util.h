#pragma once
// Helpers for scripture tests that talk to a real database.
#include "core/database/tavix_database.h"

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::scripture::test {

// Spins the event loop until the future is done (continuations bound to
// QObjects need it), then returns its result, rethrowing its failure.
template <class T> T await(QFuture<T> future, int timeoutMs = 120000)
{
    const bool done = QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
    if (!done)
        throw std::runtime_error("future did not finish in time");
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

inline QString shippedBundlePath()
{
    return QStringLiteral(TAVIX_SOURCE_DIR "/assets/bible/tavix_public_domain_bundle.json");
}

} // namespace tavix::scripture::test

#pragma once
// Helpers for scripture tests that talk to a real database.
#include "core/database/tavix_database.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QFuture>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::scripture::test {

using tavix::test::await;

inline QString shippedBundlePath()
{
    return QStringLiteral(TAVIX_SOURCE_DIR "/assets/bible/tavix_public_domain_bundle.json");
}

} // namespace tavix::scripture::test

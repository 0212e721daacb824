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

// The committed asset, with its summary but no store beside it.
inline QString shippedBundlePath()
{
    return QStringLiteral(TAVIX_SOURCE_DIR "/assets/bible/tavix_public_domain_bundle.json");
}

// The build's copy, with the summary and the store the build made.
inline QString builtBundlePath()
{
    return QStringLiteral(TAVIX_SHARE_DIR "/assets/bible/tavix_public_domain_bundle.json");
}

} // namespace tavix::scripture::test

#pragma once
// Helpers for scripture tests that talk to a real database.
#include "core/database/bible_installs.h"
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

// The verses stored for a version (exact name).
inline qint64 countVerses(core::TavixDatabase &db, const QString &version)
{
    return await(db.run([version](core::SqlConnection &c) { return core::bible::countVersesForVersion(c, version); }));
}

inline void upsertInstall(core::TavixDatabase &db, const core::BibleTranslationInstall &install)
{
    await(db.run([install](core::SqlConnection &c) { core::bible::upsertInstall(c, install); }));
}

} // namespace tavix::scripture::test

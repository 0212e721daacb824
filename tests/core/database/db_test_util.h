#pragma once
// Helpers for tests of the store: a database in a temporary folder, waiting
// on futures, and letting queued notifications arrive (no sleeps: a no-op
// job is queued and awaited, after which everything the worker posted before
// it is in the event queue).
#include "core/database/tavix_database.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace tavix::test {

// Waits for both lanes to pass everything queued so far (a read waits for the
// writes issued before it), then delivers the queued signals and
// continuations on this thread.
inline void settle(core::TavixDatabase &db, int rounds = 4)
{
    for (int i = 0; i < rounds; ++i) {
        db.read([](core::SqlConnection &) {}).waitForFinished();
        QCoreApplication::processEvents();
    }
}

// Opens files on a plain connection, bypassing the worker (to build or
// inspect files as another program would).
inline QStringList namesOf(core::SqlConnection &c, const QString &type)
{
    QStringList names;
    for (const auto &r : c.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE "
                                                 "'sqlite_%' ORDER BY name"),
                                  {type}))
        names << r.get<QString>(0);
    return names;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

class DatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override { dbPath = dir.filePath(QStringLiteral("data/tavix.db")); }
    void TearDown() override
    {
        if (db)
            db->close();
    }

    core::TavixDatabase &open(const QString &path = {})
    {
        db = core::TavixDatabase::openAtPath(
            path.isEmpty() ? dbPath : path, [this] { ++migrations; }, &clock);
        return *db;
    }

    TempDataDir dir;
    FakeClock clock{1'700'000'000'000};
    QString dbPath;
    std::unique_ptr<core::TavixDatabase> db;
    std::atomic<int> migrations{0};
};

} // namespace tavix::test

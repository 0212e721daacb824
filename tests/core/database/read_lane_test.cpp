// The read connection beside the write connection: neither waits for the
// other's statements, a read sees the writes issued before it, and watches of
// one query share their runs.
#include "core/database/rows.h"
#include "core/errors.h"
#include "db_test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <sqlite3.h>

#include <future>

using namespace tavix::core;
using namespace tavix::test;

namespace {

using ReadLaneTest = DatabaseFixture;

// Spins until the future ends; false after `ms` (a hung lane fails the test
// instead of hanging it).
template <class T> bool finishesWithin(const QFuture<T> &f, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return f.isFinished();
}

TEST_F(ReadLaneTest, FileIsInWalModeAndTheReadConnectionRefusesWrites)
{
    open();
    EXPECT_EQ(await(db->select("PRAGMA journal_mode")).first().get<QString>(0), "wal");
    EXPECT_EQ(await(db->select("PRAGMA synchronous")).first().get<qint64>(0), 1) << "NORMAL";
    try {
        await(db->read([](SqlConnection &c) { return c.execute("DELETE FROM app_settings"); }));
        ADD_FAILURE() << "the read connection wrote";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.code() & 0xff, SQLITE_READONLY);
    }
}

TEST_F(ReadLaneTest, AWriteIsNotHeldUpByALongRead)
{
    open();
    settle(*db);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto longRead = db->read([&started, released](SqlConnection &c) {
        c.execute("BEGIN");
        const auto before = c.select("SELECT key FROM app_settings WHERE key = 'k'").size();
        started.set_value();
        released.wait();
        const auto after = c.select("SELECT key FROM app_settings WHERE key = 'k'").size();
        c.execute("COMMIT");
        return std::make_pair(before, after);
    });
    started.get_future().wait();
    // The write finishes while the read holds its snapshot open.
    const auto write = db->setRawAppSetting("k", "v");
    EXPECT_TRUE(finishesWithin(write, 20000)) << "the write queued behind the read";
    release.set_value();
    EXPECT_EQ(await(longRead), std::make_pair(qsizetype(0), qsizetype(0))) << "the read kept its snapshot";
    EXPECT_EQ(await(db->getRawAppSetting("k")), QString("v"));
}

TEST_F(ReadLaneTest, AReadSeesEveryWriteIssuedBeforeIt)
{
    open();
    // Not awaited: each read is issued right behind its writes.
    for (int i = 0; i < 20; ++i)
        db->setRawAppSetting(QString("order.%1").arg(i), QString::number(i));
    EXPECT_EQ(await(db->appSettings().select("WHERE key LIKE 'order.%'")).size(), 20);
    db->execute("DELETE FROM app_settings WHERE key = 'order.3'", {}, {"app_settings"});
    auto afterDelete = db->read(
        [](SqlConnection &c) { return c.selectValue("SELECT COUNT(*) FROM app_settings WHERE key LIKE 'order.%'"); });
    EXPECT_EQ(fromSql<qint64>(await(afterDelete)), 19);
}

TEST_F(ReadLaneTest, AReadFailsWithTheOpeningFailureAndWaitsForTheOpen)
{
    // A file of a newer program: the read never opens it behind the writer's back.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dbPath).absolutePath()));
    {
        SqlConnection raw(dbPath);
        raw.execute("PRAGMA user_version = 99");
    }
    const QByteArray before = fileBytes(dbPath);
    open();
    EXPECT_THROW(await(db->appSettings().select()), UserFacingError);
    db->close();
    db.reset();
    EXPECT_EQ(fileBytes(dbPath), before);
}

TEST_F(ReadLaneTest, WatchesWithOneShareKeyShareEachRun)
{
    open();
    await(db->slideDecks().insert(SlideDeckValues::insert("d1", "Deck", 1)));
    settle(*db);
    const auto runs = std::make_shared<std::atomic<int>>(0);
    const auto query = [runs](SqlConnection &c) {
        ++*runs;
        return c.selectRow<SlideDeckRow>("WHERE id = 'd1'");
    };
    QObject context;
    QList<QString> names[5];
    for (int w = 0; w < 5; ++w)
        db->watchQuery(
            {"slide_decks"}, query, &context,
            [&names, w](const std::optional<SlideDeckRow> &row) { names[w] << (row ? row->name : QString()); },
            "deck d1");
    settle(*db);
    EXPECT_EQ(runs->load(), 1);

    for (const char *name : {"Renamed", "Again"}) {
        SCOPED_TRACE(name);
        runs->store(0);
        await(db->execute("UPDATE slide_decks SET name = ?1", {QString(name)}, {"slide_decks"}));
        settle(*db);
        EXPECT_EQ(runs->load(), 1) << "one read for five watchers";
        for (const auto &seen : names)
            EXPECT_EQ(seen.last(), name);
    }

    // Without a key every watch reads for itself.
    runs->store(0);
    QObject other;
    for (int w = 0; w < 3; ++w)
        db->watchQuery({"slide_decks"}, query, &other, [](const std::optional<SlideDeckRow> &) {});
    settle(*db);
    EXPECT_EQ(runs->load(), 3);
}

} // namespace

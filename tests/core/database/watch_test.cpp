// Table watchers and watched queries.
#include "core/database/rows.h"
#include "db_test_util.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

using WatchTest = DatabaseFixture;

TEST_F(WatchTest, WritersNotifyOnlyWatchersOfTheTablesTheyNamed)
{
    open();
    // Settles before watching, so only the writes below can reach the watcher.
    settle(*db);
    QObject context;
    QList<TableSet> seen;
    db->watchTables({"slide_decks"}, &context, [&](const TableSet &t) { seen << t; });

    await(db->slideDecks().insert(SlideDeckValues::insert("d1", "Deck", 1)));
    await(db->setRawAppSetting("k", "v"));
    await(db->execute("UPDATE slide_decks SET name = 'x'")); // names no table: notifies nobody
    await(db->execute("UPDATE slide_decks SET name = 'y'", {}, {"slide_decks", "slides"}));
    await(db->slideDecks().select());
    settle(*db);
    // Only two notifications are expected: the typed insert names slide_decks, and the second
    // execute names both tables. The setting write touches another table, the raw UPDATE names
    // none, and a select writes nothing.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], TableSet{"slide_decks"});
    EXPECT_EQ(seen[1], (TableSet{"slide_decks", "slides"}));
}

TEST_F(WatchTest, WatchedQueryDeliversCurrentResultsOnItsThread)
{
    open();
    auto *context = new QObject;
    QList<QStringList> results;
    const auto threadOk = std::make_shared<bool>(true);
    // The query runs through the database. Its result is delivered to the callback on context's
    // thread, first right after registration with the current, still empty, result.
    db->watchQuery(
        {"slide_decks"},
        [](SqlConnection &c) {
            QStringList names;
            for (const auto &d : c.selectRows<SlideDeckRow>("ORDER BY id"))
                names << d.name;
            return names;
        },
        context,
        [&, threadOk](const QStringList &names) {
            *threadOk = *threadOk && QThread::currentThread() == context->thread();
            results << names;
        });
    settle(*db);
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.last().isEmpty());

    for (int i = 0; i < 5; ++i)
        db->slideDecks().insert(SlideDeckValues::insert(QString("d%1").arg(i), QString("Deck %1").arg(i), 1));
    settle(*db, 8);
    EXPECT_LE(results.size(), 6) << "a burst of writes is coalesced, never queued one by one forever";
    EXPECT_EQ(results.last().size(), 5) << "the last result is current";
    EXPECT_TRUE(*threadOk);

    const int before = int(results.size());
    await(db->setRawAppSetting("unrelated", "1"));
    settle(*db);
    // A write to a table the query does not watch triggers no new delivery.
    EXPECT_EQ(results.size(), before);

    delete context; // the watch dies with its context
    await(db->slideDecks().insert(SlideDeckValues::insert("late", "Late", 1)));
    settle(*db);
    // Once the context is deleted, watched writes no longer deliver.
    EXPECT_EQ(results.size(), before);
}

TEST_F(WatchTest, ContextDeletedWhileAQueryRunsIsSafe)
{
    open();
    int calls = 0;
    for (int i = 0; i < 20; ++i) {
        auto *context = new QObject;
        db->watchQuery(
            {"slide_decks"}, [](SqlConnection &c) { return c.selectRows<SlideDeckRow>(); }, context,
            [&](const QList<SlideDeckRow> &) { ++calls; });
        // The callback captures calls by reference, so it must never run once its context is gone.
        delete context; // its run is still queued or running
    }
    settle(*db);
    EXPECT_EQ(calls, 0);
}

} // namespace

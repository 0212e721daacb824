// Another program (or a second copy of Tavix) holding the library's lock: a
// short hold is waited out, a long one fails with a sentence for the operator.
#include "db_test_util.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace tavix::core;
using namespace tavix::test;

namespace {

using BusyTest = DatabaseFixture;

TEST_F(BusyTest, OpeningWaitsOutALockHeldForASecondAndAHalf)
{
    open();
    await(db->setRawAppSetting(QStringLiteral("k"), QStringLiteral("before")));
    db->close();

    SqlConnection other(dbPath);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    std::thread holder([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        other.execute(QStringLiteral("COMMIT"));
    });
    // The open reads user_version, meets the lock and waits for it.
    open();
    std::optional<QString> value;
    EXPECT_NO_THROW(value = await(db->getRawAppSetting(QStringLiteral("k"))));
    EXPECT_EQ(value, QStringLiteral("before"));
    holder.join();
}

TEST_F(BusyTest, ALockHeldPastTheWaitFailsWithASentence)
{
    open();
    await(db->setRawAppSetting(QStringLiteral("k"), QStringLiteral("v")));
    db->close();
    SqlConnection other(dbPath);
    other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    SqlConnection waiting(dbPath, 50);
    // The library is in WAL mode: readers pass a writer's lock, writers wait.
    try {
        waiting.execute(QStringLiteral("DELETE FROM app_settings"));
        ADD_FAILURE() << "wrote through an exclusive lock";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY);
        EXPECT_EQ(sqliteFailureSentence(e.code()),
                  "The library is in use by another program. Close it and start Tavix again.");
    }
    other.execute(QStringLiteral("ROLLBACK"));
}

TEST(SqliteFailureSentence, NamesWhatTheOperatorCanDo)
{
    const struct {
        int code;
        QString sentence;
    } cases[] = {
        {SQLITE_BUSY, "The library is in use by another program. Close it and start Tavix again."},
        {SQLITE_BUSY_SNAPSHOT, "The library is in use by another program. Close it and start Tavix again."},
        {SQLITE_LOCKED, "The library is in use by another program. Close it and start Tavix again."},
        {SQLITE_FULL, "The disk is full. Free some space and start Tavix again."},
        {SQLITE_READONLY, "The library file can't be written."},
        {SQLITE_READONLY_DBMOVED, "The library file can't be written."},
        {SQLITE_CANTOPEN, "The library folder can't be written."},
        {SQLITE_PERM, "The library folder can't be written."},
        {SQLITE_IOERR_WRITE, "The library file couldn't be read or written because of a disk error."},
        {SQLITE_NOMEM, "There isn't enough memory to open the library."},
        {SQLITE_CONSTRAINT, ""},
        {-1, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(sqliteFailureSentence(c.code), c.sentence);
    }
}

} // namespace

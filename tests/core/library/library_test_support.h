#pragma once
// A real database file in a temporary folder, and drain(), which lets every
// write's watch notifications and the re-runs they cause arrive (await() and
// failureOf() come from support/await.h).
#include "core/database/tavix_database.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QFuture>
#include <gtest/gtest.h>
#include <memory>

namespace tavix::test {

// A read waits for the writes issued before it, so both lanes are passed.
inline void drain(core::TavixDatabase &db)
{
    for (int i = 0; i < 4; ++i) {
        await(db.read([](core::SqlConnection &) {}));
        QCoreApplication::processEvents();
    }
}

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { openDatabase(); }
    void TearDown() override
    {
        if (db)
            db->close();
    }
    void openDatabase()
    {
        db = core::TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock);
        await(db->run([](core::SqlConnection &) {})); // opened and initialised
    }
    void reopenDatabase()
    {
        db->close();
        db.reset();
        openDatabase();
    }

    TempDataDir dir;
    FakeClock clock;
    std::unique_ptr<core::TavixDatabase> db;
    // Context of the watches a test makes. It outlives close() in TearDown:
    // Qt 6.4 asserts when a context dies while a query it waits for runs.
    QObject context;
};

} // namespace tavix::test

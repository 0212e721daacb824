#pragma once
// A real database file in a temporary folder, and the waiting that the
// asynchronous repositories need: await() spins the event loop until a
// future has finished (so continuations queued to the UI thread run) and
// returns its result or rethrows its error; drain() lets every write's watch
// notifications and the re-runs they cause arrive.
#include "core/database/tavix_database.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <gtest/gtest.h>
#include <memory>

namespace tavix::test {

template <class T> void spinUntilFinished(const QFuture<T> &future)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (timer.elapsed() > 20000) {
            ADD_FAILURE() << "future did not finish";
            return;
        }
    }
    QCoreApplication::processEvents();
}

template <class T> T await(QFuture<T> future)
{
    spinUntilFinished(future);
    if constexpr (std::is_void_v<T>)
        future.waitForFinished(); // rethrows a failure
    else
        return future.result();
}

inline void drain(core::TavixDatabase &db)
{
    for (int i = 0; i < 4; ++i) {
        await(db.run([](core::SqlConnection &) {}));
        QCoreApplication::processEvents();
    }
}

// The exception a future failed with, as the type asked for; null when it
// did not fail that way.
template <class E, class T> std::optional<E> failureOf(QFuture<T> future)
{
    spinUntilFinished(future);
    try {
        future.waitForFinished();
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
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

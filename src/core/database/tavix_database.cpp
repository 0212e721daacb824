/*
 * Runs database work on two threads, each with its own job queue and SQLite connection. Writes go
 * through enqueue to the write lane. Reads go through enqueueRead, which stamps each read with the
 * write lane's issued count; the read lane waits until that many writes have finished. The write
 * lane opens the file lazily and runs the opening sequence. The read lane opens its own connection
 * only after a no-op write has succeeded. After each write job, the tables it wrote are emitted as
 * a queued tablesChanged signal, which is what drives QueryWatch refreshes.
 */
#include "core/database/tavix_database.h"

#include "core/app_paths.h"
#include "core/errors.h"

#include <QFileInfo>
#include <QHash>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace tavix::core {

// One thread with its own connection and queue. The write lane counts the
// jobs it accepted and finished so that a read can wait for the writes issued
// before it (and for nothing else).
struct TavixDatabase::Lane {
    std::mutex mutex;
    std::condition_variable wake;     // new work or stop
    std::condition_variable progress; // `finished` moved
    std::deque<Job> queue;
    // Set by close() so the loop drains its queue and exits; both this flag and closed refuse new
    // jobs.
    bool stopping = false;
    bool closed = false;
    // Only the write lane changes these, inside enqueue and writerLoop; the read lane's counters
    // stay zero.
    quint64 issued = 0;
    quint64 finished = 0;
    std::thread thread;
    std::unique_ptr<SqlConnection> connection; // touched only on the lane's thread
};

struct TavixDatabase::SharedReads {
    struct Entry {
        // The write lane's issued count when the entry was stored.
        quint64 writes = 0;
        // A type-erased QFuture<R> made by readShared.
        std::shared_ptr<void> future;
    };
    std::mutex mutex;
    QHash<QString, Entry> byKey;
};

std::unique_ptr<TavixDatabase> TavixDatabase::openAtPath(const QString &path, MigrationCallback onMigration,
                                                         const Clock *clock)
{
    return std::unique_ptr<TavixDatabase>(new TavixDatabase(path, std::move(onMigration), clock));
}

TavixDatabase::TavixDatabase(const QString &path, MigrationCallback onMigration, const Clock *clock)
    : m_path(path), m_onMigration(std::move(onMigration)), m_clock(clock), m_writer(std::make_unique<Lane>()),
      m_reader(std::make_unique<Lane>()), m_shared(std::make_unique<SharedReads>())
{
    // Registers the type so that queued deliveries of tablesChanged can copy their TableSet
    // argument.
    qRegisterMetaType<tavix::core::TableSet>("tavix::core::TableSet");
}

TavixDatabase::~TavixDatabase()
{
    // Joins both threads before the members go away; the worker lambdas capture this.
    close();
}

qint64 TavixDatabase::nowMs() const
{
    return m_clock ? m_clock->nowMs() : SystemClock::instance().nowMs();
}

namespace {

void failClosed(TavixDatabase::Job &job)
{
    // Fails the job's future with StateError without running it.
    job.fail(std::make_exception_ptr(StateError(QStringLiteral("The database is closed."))));
}

} // namespace

void TavixDatabase::enqueue(Job job)
{
    Lane &lane = *m_writer;
    std::unique_lock lock(lane.mutex);
    if (lane.closed || lane.stopping) {
        // Fails outside the lock, so nothing the fail callback triggers runs while the lane mutex
        // is held.
        lock.unlock();
        failClosed(job);
        return;
    }
    // Counted under the same lock as the push, so a read that snapshots issued afterwards waits
    // for this job.
    ++lane.issued;
    lane.queue.push_back(std::move(job));
    // The thread starts with the first job. After close() joins it, stopping stays set, so it
    // never restarts.
    if (!lane.thread.joinable())
        lane.thread = std::thread([this] { writerLoop(); });
    lane.wake.notify_one();
}

void TavixDatabase::enqueueRead(Job job)
{
    {
        std::lock_guard lock(m_writer->mutex);
        // A snapshot of the writes issued so far; with issued at 5, the read runs once finished
        // reaches 5. The writer lock is released before the reader lock is taken.
        job.afterWrites = m_writer->issued;
    }
    Lane &lane = *m_reader;
    std::unique_lock lock(lane.mutex);
    if (lane.closed || lane.stopping) {
        lock.unlock();
        failClosed(job);
        return;
    }
    lane.queue.push_back(std::move(job));
    if (!lane.thread.joinable())
        lane.thread = std::thread([this] { readerLoop(); });
    lane.wake.notify_one();
}

std::shared_ptr<void> TavixDatabase::sharedRead(const QString &key, const std::function<std::shared_ptr<void>()> &start)
{
    // Held across start(), so two callers with the same key cannot both start a read.
    std::lock_guard lock(m_shared->mutex);
    quint64 writes = 0;
    {
        std::lock_guard writerLock(m_writer->mutex);
        writes = m_writer->issued;
    }
    // Entries of an older write count are stale for every key: drop them.
    for (auto it = m_shared->byKey.begin(); it != m_shared->byKey.end();)
        it = it->writes == writes ? std::next(it) : m_shared->byKey.erase(it);
    auto it = m_shared->byKey.constFind(key);
    if (it != m_shared->byKey.constEnd())
        return it->future;
    // The read waits for at least these writes, so its result is current
    // for everyone who asks before the next write.
    std::shared_ptr<void> future = start();
    // The count taken above is stored with the future, so the entry counts as stale after the next
    // write is issued.
    m_shared->byKey.insert(key, {writes, future});
    return future;
}

void TavixDatabase::close()
{
    // The reader first: it may still wait for writes, which the writer
    // finishes before it stops.
    for (Lane *lane : {m_reader.get(), m_writer.get()}) {
        {
            std::lock_guard lock(lane->mutex);
            // Skipping lanes that are already closed lets the destructor call close() again after
            // an explicit close.
            if (lane->closed)
                continue;
            lane->stopping = true;
            lane->wake.notify_one();
        }
        // takeJob only returns false on an empty queue, so join waits for every queued job to run.
        if (lane->thread.joinable())
            lane->thread.join();
        std::lock_guard lock(lane->mutex);
        lane->closed = true;
    }
}

namespace {

// Waits for the next job; false once the lane stops with nothing queued.
bool takeJob(std::mutex &mutex, std::condition_variable &wake, std::deque<TavixDatabase::Job> &queue,
             const bool &stopping, TavixDatabase::Job &job)
{
    std::unique_lock lock(mutex);
    // Jobs still queued when stopping is set are handed out, so the queue always drains before the
    // loop ends.
    wake.wait(lock, [&] { return stopping || !queue.empty(); });
    if (queue.empty())
        return false;
    job = std::move(queue.front());
    queue.pop_front();
    return true;
}

} // namespace

void TavixDatabase::writerLoop()
{
    Lane &lane = *m_writer;
    const auto now = [this] { return nowMs(); };
    // Wakes readers that are waiting in readerLoop for this count.
    const auto finished = [&lane] {
        std::lock_guard lock(lane.mutex);
        ++lane.finished;
        lane.progress.notify_all();
    };
    Job job;
    while (takeJob(lane.mutex, lane.wake, lane.queue, lane.stopping, job)) {
        if (!lane.connection) {
            // Opening: folder, file, opening sequence. A failure fails the job
            // that triggered it; the next job tries again from the start.
            try {
                makeFolder(QFileInfo(m_path).absolutePath());
                auto connection = std::make_unique<SqlConnection>(m_path);
                // Emits the queued migrationStarted signal for the UI and also calls the
                // worker-thread callback.
                const auto onMigration = [this] {
                    QMetaObject::invokeMethod(
                        this, [this] { emit migrationStarted(); }, Qt::QueuedConnection);
                    if (m_onMigration)
                        m_onMigration();
                };
                schema::runOpeningSequence(*connection, onMigration, now);
                connection->takeWrittenTables(); // nobody watches before the open
                lane.connection = std::move(connection);
            } catch (...) {
                job.fail(std::current_exception());
                // A failed open still counts as finished, so reads waiting on this write do not
                // hang. The connection stays null, so the next job retries the whole open.
                finished();
                continue;
            }
        }
        // Jobs from makeJob catch their own exceptions into their promise.
        job.run(*lane.connection);
        TableSet written = lane.connection->takeWrittenTables();
        if (!written.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, written] { emit tablesChanged(written); }, Qt::QueuedConnection);
        finished();
    }
    // The connection is destroyed on the thread that used it.
    lane.connection.reset();
}

void TavixDatabase::readerLoop()
{
    Lane &lane = *m_reader;
    Job job;
    while (takeJob(lane.mutex, lane.wake, lane.queue, lane.stopping, job)) {
        {
            std::unique_lock lock(m_writer->mutex);
            m_writer->progress.wait(lock, [&] { return m_writer->finished >= job.afterWrites; });
        }
        if (!lane.connection) {
            // The file exists and has its schema only once the write lane
            // has opened it, so a no-op write goes first; its failure (a newer
            // file, a locked one) is this read's failure too.
            auto opened = std::make_shared<std::promise<std::exception_ptr>>();
            // Whether this write runs or fails, the promise is set exactly once, so the wait below
            // cannot hang. If the write lane is closing, enqueue fails the job at once.
            enqueue(Job{[opened](SqlConnection &) { opened->set_value(nullptr); },
                        [opened](std::exception_ptr e) { opened->set_value(e); }});
            try {
                if (const std::exception_ptr e = opened->get_future().get())
                    std::rethrow_exception(e);
                auto connection = std::make_unique<SqlConnection>(m_path);
                // Makes the read connection refuse writes.
                connection->execute(QStringLiteral("PRAGMA query_only = ON"));
                connection->execute(QStringLiteral("PRAGMA mmap_size = 268435456")); // as the writer's
                lane.connection = std::move(connection);
            } catch (...) {
                job.fail(std::current_exception());
                // The connection stays null, so the next read tries the open again.
                continue;
            }
        }
        job.run(*lane.connection);
        // Discards the record of written tables; the read lane emits no signals.
        lane.connection->takeWrittenTables();
    }
    lane.connection.reset();
}

QFuture<qint64> TavixDatabase::execute(const QString &sql, const SqlParams &params, const TableSet &writes)
{
    // Runs on the write lane; `writes` names the tables to report in tablesChanged.
    return run([sql, params, writes](SqlConnection &c) { return c.execute(sql, params, writes); });
}

QFuture<SqlRecords> TavixDatabase::select(const QString &sql, const SqlParams &params)
{
    return run([sql, params](SqlConnection &c) { return c.select(sql, params); });
}

QMetaObject::Connection TavixDatabase::watchTables(const TableSet &tables, QObject *context,
                                                   std::function<void(const TableSet &)> onChange)
{
    return connect(this, &TavixDatabase::tablesChanged, context,
                   [tables, onChange = std::move(onChange)](const TableSet &written) {
                       // An empty set matches every write.
                       if (tables.isEmpty() || tables.intersects(written))
                           onChange(written);
                   });
}

QueryWatch::QueryWatch(TavixDatabase *db, TableSet reads, RunOnce runOnce, QObject *parent)
    : QObject(parent), m_db(db), m_reads(std::move(reads)), m_runOnce(std::move(runOnce))
{
    connect(db, &TavixDatabase::tablesChanged, this, &QueryWatch::onTablesChanged);
}

void QueryWatch::onTablesChanged(const TableSet &tables)
{
    if (m_reads.intersects(tables))
        refresh();
}

void QueryWatch::refresh()
{
    // The QPointer is null once the database object is gone; no further runs start.
    if (!m_db)
        return;
    if (m_running) {
        // Any number of changes during a run set this one flag, so together they cause only one
        // more run.
        m_dirty = true;
        return;
    }
    m_running = true;
    // Cleared before the run starts, so changes that arrive during it trigger a rerun.
    m_dirty = false;
    m_runOnce(this);
}

void QueryWatch::runFinished(const QString &error)
{
    m_running = false;
    // On failure the watch reports the error and keeps watching.
    if (!error.isEmpty())
        emit failed(error);
    if (m_dirty)
        refresh();
}

// ---- full-text search and content domain --------------------------------------

QFuture<QList<MediaSearchHit>> TavixDatabase::searchMedia(const QString &query, int limit,
                                                          const std::optional<QString> &workspaceId)
{
    // A query that schema::ftsQuery rejects gives an already finished empty result, without
    // queueing any job.
    if (!schema::ftsQuery(query)) {
        QPromise<QList<MediaSearchHit>> done;
        done.start();
        done.addResult(QList<MediaSearchHit>{});
        done.finish();
        return done.future();
    }
    return read(
        [query, limit, workspaceId](SqlConnection &c) { return schema::searchMedia(c, query, limit, workspaceId); });
}

QFuture<void> TavixDatabase::rebuildMediaFtsIndex()
{
    // Runs on the write lane, since the rebuild writes the index.
    return run([](SqlConnection &c) { schema::rebuildMediaFtsIndex(c); });
}

} // namespace tavix::core

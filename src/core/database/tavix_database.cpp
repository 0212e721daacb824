#include "core/database/tavix_database.h"

#include "core/app_paths.h"
#include "core/errors.h"

#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace tavix::core {

struct TavixDatabase::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    bool stopping = false;
    bool closed = false;
    std::thread thread;
    std::unique_ptr<SqlConnection> connection; // touched only on the worker thread
};

std::unique_ptr<TavixDatabase> TavixDatabase::openAtPath(const QString &path, MigrationCallback onMigration,
                                                         const Clock *clock)
{
    return std::unique_ptr<TavixDatabase>(new TavixDatabase(path, std::move(onMigration), clock));
}

TavixDatabase::TavixDatabase(const QString &path, MigrationCallback onMigration, const Clock *clock)
    : m_path(path), m_onMigration(std::move(onMigration)), m_clock(clock), m_worker(std::make_unique<Worker>())
{
    qRegisterMetaType<tavix::core::TableSet>("tavix::core::TableSet");
}

TavixDatabase::~TavixDatabase()
{
    close();
}

qint64 TavixDatabase::nowMs() const
{
    return m_clock ? m_clock->nowMs() : SystemClock::instance().nowMs();
}

void TavixDatabase::enqueue(Job job)
{
    std::unique_lock lock(m_worker->mutex);
    if (m_worker->closed || m_worker->stopping) {
        lock.unlock();
        job.fail(std::make_exception_ptr(StateError(QStringLiteral("The database is closed."))));
        return;
    }
    m_worker->queue.push_back(std::move(job));
    if (!m_worker->thread.joinable())
        m_worker->thread = std::thread([this] { workerLoop(); });
    m_worker->wake.notify_one();
}

void TavixDatabase::close()
{
    {
        std::lock_guard lock(m_worker->mutex);
        if (m_worker->closed)
            return;
        m_worker->stopping = true;
        m_worker->wake.notify_one();
    }
    if (m_worker->thread.joinable())
        m_worker->thread.join();
    std::lock_guard lock(m_worker->mutex);
    m_worker->closed = true;
}

void TavixDatabase::workerLoop()
{
    const auto now = [this] { return nowMs(); };
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_worker->mutex);
            m_worker->wake.wait(lock, [this] { return m_worker->stopping || !m_worker->queue.empty(); });
            if (m_worker->queue.empty()) {
                m_worker->connection.reset();
                return;
            }
            job = std::move(m_worker->queue.front());
            m_worker->queue.pop_front();
        }
        if (!m_worker->connection) {
            // Opening: folder, file, opening sequence. A failure fails the job
            // that triggered it; the next job tries again from the start.
            try {
                makeFolder(QFileInfo(m_path).absolutePath());
                auto connection = std::make_unique<SqlConnection>(m_path);
                const auto onMigration = [this] {
                    QMetaObject::invokeMethod(
                        this, [this] { emit migrationStarted(); }, Qt::QueuedConnection);
                    if (m_onMigration)
                        m_onMigration();
                };
                schema::runOpeningSequence(*connection, onMigration, now);
                connection->takeWrittenTables(); // nobody watches before the open
                m_worker->connection = std::move(connection);
            } catch (...) {
                job.fail(std::current_exception());
                continue;
            }
        }
        job.run(*m_worker->connection);
        TableSet written = m_worker->connection->takeWrittenTables();
        if (!written.isEmpty())
            QMetaObject::invokeMethod(
                this, [this, written] { emit tablesChanged(written); }, Qt::QueuedConnection);
    }
}

QFuture<qint64> TavixDatabase::execute(const QString &sql, const SqlParams &params, const TableSet &writes)
{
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
    if (!m_db)
        return;
    if (m_running) {
        m_dirty = true;
        return;
    }
    m_running = true;
    m_dirty = false;
    m_runOnce(this);
}

void QueryWatch::runFinished(const QString &error)
{
    m_running = false;
    if (!error.isEmpty())
        emit failed(error);
    if (m_dirty)
        refresh();
}

// ---- full-text search and content domain --------------------------------------

QFuture<QList<MediaSearchHit>> TavixDatabase::searchMedia(const QString &query, int limit,
                                                          const std::optional<QString> &workspaceId)
{
    if (!schema::ftsQuery(query)) {
        QPromise<QList<MediaSearchHit>> done;
        done.start();
        done.addResult(QList<MediaSearchHit>{});
        done.finish();
        return done.future();
    }
    return run(
        [query, limit, workspaceId](SqlConnection &c) { return schema::searchMedia(c, query, limit, workspaceId); });
}

QFuture<void> TavixDatabase::rebuildMediaFtsIndex()
{
    return run([](SqlConnection &c) { schema::rebuildMediaFtsIndex(c); });
}

QFuture<void> TavixDatabase::rebuildBibleFtsIndex()
{
    return run([](SqlConnection &c) { schema::rebuildBibleFtsIndex(c); });
}

QFuture<QString> TavixDatabase::ensureDefaultLibrary(const std::optional<QString> &workspaceId)
{
    return run([this, workspaceId](SqlConnection &c) { return schema::ensureDefaultLibrary(c, workspaceId, nowMs()); });
}

QFuture<void> TavixDatabase::ensureContentDomainInitialized()
{
    return run([this](SqlConnection &c) { schema::ensureContentDomainInitialized(c, [this] { return nowMs(); }); });
}

QFuture<void> TavixDatabase::ensureSampleBibleDataInitialized()
{
    return run([this](SqlConnection &c) { schema::ensureSampleBibleDataInitialized(c, nowMs()); });
}

// ---- Bible installs ------------------------------------------------------------

QFuture<QList<BibleTranslationInstall>> TavixDatabase::getBibleTranslationInstalls()
{
    return run([](SqlConnection &c) { return bible::installs(c); });
}

QFuture<QList<BibleTranslationInstall>> TavixDatabase::getVisibleBibleTranslationInstalls()
{
    return run([](SqlConnection &c) { return bible::visibleInstalls(c); });
}

QFuture<QStringList> TavixDatabase::getVisibleBibleVersions()
{
    return run([](SqlConnection &c) {
        QStringList versions;
        for (const auto &install : bible::visibleInstalls(c))
            versions << install.version;
        return versions;
    });
}

QFuture<void> TavixDatabase::upsertBibleTranslationInstall(const BibleTranslationInstall &install)
{
    return run([install](SqlConnection &c) { bible::upsertInstall(c, install); });
}

QFuture<qint64> TavixDatabase::countBibleVersesForVersion(const QString &version)
{
    return run([version](SqlConnection &c) { return bible::countVersesForVersion(c, version); });
}

} // namespace tavix::core

#pragma once
// TavixDatabase: the one SQLite file "tavix.db" of the main window, reached
// through a write connection and a read connection.
//
// THREADS AND ORDER
//   Two worker threads, each owning one SQLite handle for the whole run:
//   - the write lane runs run(), execute(), select() and every write, one at
//     a time, in the order issued;
//   - the read lane runs read(), table selects, watched queries and
//     searchMedia, one at a time, in the order issued.
//   The file is in WAL mode, so the lanes never wait for each other's
//   statements: a write is not held up by a long read, nor a read by a long
//   write issued after it. A read does wait for the writes issued before it
//   (it starts once the write lane has finished them), so a caller that
//   writes and then reads sees its write. It may also see writes issued
//   after it, when they finish first. Results come back as QFuture
//   values, fulfilled on the lane's thread. Nothing blocks the calling (UI)
//   thread. The file is opened lazily: the first write-lane operation opens
//   it and runs the opening sequence (creation at schema 12 or the upgrade,
//   then the open hook, see schema_ops.h); the read lane opens its own
//   connection only after that, read-only (PRAGMA query_only).
//   synchronous=NORMAL: a killed process loses no committed transaction;
//   only a power cut may lose the last ones (never the file's integrity).
//
// RUNNING YOUR OWN STATEMENTS (repositories do this)
//   auto future = db.run([=](SqlConnection &c) {   // runs on the worker
//       c.transaction([&] {
//           c.insert(SlideDeckValues::insert(id, name, now));
//           c.execute("UPDATE slides SET sort_order = ?1 WHERE id = ?2",
//                     {qint64(3), id}, {"slides"});   // name the tables you write
//       });
//       return c.selectRows<SlideRow>("WHERE deck_id = ?1", {id});
//   });
//   continueOn(this, future, [this](QFuture<QList<SlideRow>> f) { ... f.result() ... });
//                                                  // on your thread; skipped if `this` died
//   NOTE: never QFuture::then(context, ...): it asserts in Qt 6.4 when the
//   context is deleted before the future ends (see core/continue_on.h).
//
//   - Capture values, never references to caller-side objects: the lambda
//     runs later on another thread.
//   - Typed writes (insert/update/remove via row values) record their table
//     themselves; hand-written writes pass the tables they touch as the
//     `writes` argument of execute(), or call c.markWritten({...}). A write
//     that names no table notifies nobody.
//   - An exception thrown in the job (DatabaseError from SQLite, or your own)
//     fails the future; continueOn sees it in the finished future, or, in tests,
//     waitForFinished()/result(), which rethrow it.
//   - Do not block inside a job waiting for another job: it would deadlock.
//   - A job that only reads may go to the read lane: db.read(fn) takes the
//     same kind of function; its connection refuses writes. Statements that
//     ask about the connection itself (PRAGMA foreign_keys, attached
//     databases) belong on the write lane, through run() or select().
//
// WATCHING TABLES
//   When a job that wrote tables has finished, tablesChanged(tables) is
//   emitted on the database's thread (queued). Two ready-made ways to use it:
//     db.watchTables({"presentations"}, this, [this](const TableSet &) { reload(); });
//     db.watchQuery({"presentations", "libraries"},
//                   [ws](SqlConnection &c) { return c.selectRows<PresentationRow>(...); },
//                   this, [this](const QList<PresentationRow> &rows) { ... });
//   watchQuery runs the query (on the read lane) at once and again after every write that names
//   one of the tables; runs never overlap and a burst of writes during a run
//   causes one more run, so the last result delivered is always current. The
//   QueryWatch it returns is a child of the context object and stops when it
//   is deleted (also in the middle of a run). The context must live on the
//   database's thread. Watches given the same share key (the same query with
//   the same arguments, say one deck) share each run: after a write, five
//   watchers of one deck cause one read, not five.
//
// SETTINGS STORE
//   The app_settings table is read and written through the settings members
//   at the end of this class (raw text, workspace-scoped keys, typed JSON
//   documents with fallbacks), the same for every module; what a row means
//   belongs to the module that owns it (core/settings/settings_keys.h lists
//   the keys and their owners). Inside a job, core/database/settings_rows.h.
#include "core/clock.h"
#include "core/continue_on.h"
#include "core/database/rows.h"
#include "core/database/schema_ops.h"
#include "core/database/sql_connection.h"
#include "core/json.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace tavix::core {

class TavixDatabase;

// A query that re-runs after writes to the tables it reads. Made by
// TavixDatabase::watchQuery; lives on the context object's thread.
class QueryWatch : public QObject {
    Q_OBJECT
public:
    // Starts one run; the run ends with runFinished().
    using RunOnce = std::function<void(QueryWatch *)>;
    QueryWatch(TavixDatabase *db, TableSet reads, RunOnce runOnce, QObject *parent);

    // Runs the query again now (or once more after the run in progress).
    void refresh();
    const TableSet &tables() const { return m_reads; }
    // Internal: a run ended (error empty on success).
    void runFinished(const QString &error);

signals:
    // A run failed; the watch keeps watching.
    void failed(const QString &message);

private:
    void onTablesChanged(const TableSet &tables);

    QPointer<TavixDatabase> m_db;
    TableSet m_reads;
    RunOnce m_runOnce;
    bool m_running = false;
    bool m_dirty = false;
};

// Typed, asynchronous access to one table: thin wrappers over run().
template <class Row, class Values> class TableAccessor {
public:
    explicit TableAccessor(TavixDatabase *db) : m_db(db) {}
    const TableSchema &schema() const { return Row::schema(); }
    // tail: SQL after "FROM <table>", e.g. "WHERE id = ?1".
    QFuture<QList<Row>> select(const QString &tail = {}, const SqlParams &params = {}) const;
    QFuture<std::optional<Row>> selectOne(const QString &tail = {}, const SqlParams &params = {}) const;
    // Returns the rowid of the inserted row.
    QFuture<qint64> insert(const Values &c, InsertMode mode = InsertMode::Insert) const;
    QFuture<qint64> update(const Values &c, const QString &where, const SqlParams &params = {}) const;
    QFuture<qint64> remove(const QString &where, const SqlParams &params = {}) const;

private:
    TavixDatabase *m_db;
};

// Value-less tables (themes): the program reads and deletes, never writes.
struct NoRowValues {};

template <class T>
concept SettingsDocument = requires(const T &doc, const OJson &json)
{
    {
        T::fromJson(json)
        } -> std::convertible_to<T>;
    {
        doc.toJson()
        } -> std::convertible_to<OJson>;
};

class TavixDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int schemaVersion = 12;
    using MigrationCallback = std::function<void()>;

    // Creates the database over a lazily opened connection and returns at
    // once; no file is touched until the first operation. `onMigration` is
    // called before the first upgrade step of an older file.
    // NOTE: onMigration runs on the worker thread; migrationStarted() is also
    // emitted, queued to this object's thread, for UI code.
    // `clock` (not owned, may be null for the system clock) stamps rows; it is
    // read on the worker thread.
    static std::unique_ptr<TavixDatabase> openAtPath(const QString &path, MigrationCallback onMigration,
                                                     const Clock *clock = nullptr);
    ~TavixDatabase() override;

    const QString &path() const { return m_path; }
    // Finishes the queued work, closes SQLite and stops the worker. Blocks
    // until done. Later operations fail with StateError.
    void close();

    // ---- generic access --------------------------------------------------
    // Queues fn(SqlConnection&) on the write lane; see the header comment.
    template <class F> auto run(F &&fn) -> QFuture<std::invoke_result_t<F, SqlConnection &>>;
    // Queues a read-only fn(SqlConnection&) on the read lane; it runs after
    // every write issued before it has finished.
    template <class F> auto read(F &&fn) -> QFuture<std::invoke_result_t<F, SqlConnection &>>;
    // One statement; returns the changed row count. `writes` as in run().
    QFuture<qint64> execute(const QString &sql, const SqlParams &params = {}, const TableSet &writes = {});
    // On the write lane, so it may ask about the connection itself.
    QFuture<SqlRecords> select(const QString &sql, const SqlParams &params = {});

    // Calls onChange on context's thread after every write that names one of
    // the tables (all writes when `tables` is empty).
    QMetaObject::Connection watchTables(const TableSet &tables, QObject *context,
                                        std::function<void(const TableSet &)> onChange);
    template <class F, class Cb>
    QueryWatch *watchQuery(const TableSet &reads, F query, QObject *context, Cb onResult, const QString &shareKey = {});
    // read(), shared by every caller with the same key until the next write
    // is issued: they all get the one future of the first caller.
    template <class F> auto readShared(const QString &key, F fn) -> QFuture<std::invoke_result_t<F, SqlConnection &>>;

    // ---- table accessors, in creation order --------------------------------
    TableAccessor<AppSettingRow, AppSettingValues> appSettings()
    {
        return TableAccessor<AppSettingRow, AppSettingValues>(this);
    }
    TableAccessor<SlideDeckRow, SlideDeckValues> slideDecks()
    {
        return TableAccessor<SlideDeckRow, SlideDeckValues>(this);
    }
    TableAccessor<LibraryRow, LibraryValues> libraries() { return TableAccessor<LibraryRow, LibraryValues>(this); }
    TableAccessor<ThemeRow, NoRowValues> themes() { return TableAccessor<ThemeRow, NoRowValues>(this); }
    TableAccessor<PresentationRow, PresentationValues> presentations()
    {
        return TableAccessor<PresentationRow, PresentationValues>(this);
    }
    TableAccessor<PlaylistRow, PlaylistValues> playlists() { return TableAccessor<PlaylistRow, PlaylistValues>(this); }
    TableAccessor<PlaylistEntryRow, PlaylistEntryValues> playlistEntries()
    {
        return TableAccessor<PlaylistEntryRow, PlaylistEntryValues>(this);
    }
    TableAccessor<SlideRow, SlideValues> slides() { return TableAccessor<SlideRow, SlideValues>(this); }
    TableAccessor<LyricsDocumentRow, LyricsDocumentValues> lyricsDocuments()
    {
        return TableAccessor<LyricsDocumentRow, LyricsDocumentValues>(this);
    }
    TableAccessor<LyricsLineRow, LyricsLineValues> lyricsLines()
    {
        return TableAccessor<LyricsLineRow, LyricsLineValues>(this);
    }
    TableAccessor<BibleVerseRow, BibleVerseValues> bibleVerses()
    {
        return TableAccessor<BibleVerseRow, BibleVerseValues>(this);
    }
    TableAccessor<MediaItemRow, MediaItemValues> mediaItems()
    {
        return TableAccessor<MediaItemRow, MediaItemValues>(this);
    }

    // ---- full-text search (schema_ops.h has the SQL) -------------------------
    // Best match first, at most `limit` hits; a blank query gives an empty
    // list without touching the database. No workspace (or a blank one)
    // searches the rows without workspace.
    QFuture<QList<MediaSearchHit>> searchMedia(const QString &query, int limit,
                                               const std::optional<QString> &workspaceId = std::nullopt);
    QFuture<void> rebuildMediaFtsIndex();

    // ---- settings store (core/database/settings_store.cpp) ---------------------
    // Keys are trimmed; a blank key reads null and writes/deletes nothing.
    QFuture<std::optional<QString>> getRawAppSetting(const QString &key);
    QFuture<void> setRawAppSetting(const QString &key, const QString &value);
    QFuture<void> deleteAppSetting(const QString &key);
    // "workspace.<trimmed id>.<key>", or the key itself for a null/blank id.
    static QString workspaceSettingKey(const QString &key, const std::optional<QString> &workspaceId);

    // A JSON-object document under `name` (per library when a workspace id
    // is given). Missing row, text that is not JSON, a non-object, or a
    // fromJson that throws all give `fallback`; the row is left as it is.
    // Errors of the database itself fail the future.
    template <SettingsDocument T>
    QFuture<T> readSettingsDocument(const QString &name, const std::optional<QString> &workspaceId = std::nullopt,
                                    T fallback = T{});
    // Writes toJson() compactly, replacing the whole document.
    template <SettingsDocument T>
    QFuture<void> writeSettingsDocument(const QString &name, const T &doc,
                                        const std::optional<QString> &workspaceId = std::nullopt);
    // The same for a document already in JSON form.
    QFuture<std::optional<OJson>> readSettingsObject(const QString &name,
                                                     const std::optional<QString> &workspaceId = std::nullopt);
    QFuture<void> writeSettingsJson(const QString &name, const OJson &json,
                                    const std::optional<QString> &workspaceId = std::nullopt);

    // The current time in ms (from the clock given at open).
    qint64 nowMs() const;

    // Internal: what run() queues. Public so the templates can reach it.
    struct Job {
        std::function<void(SqlConnection &)> run;
        std::function<void(std::exception_ptr)> fail;
        quint64 afterWrites = 0; // read lane: write-lane jobs to wait for
    };
    void enqueue(Job job);
    void enqueueRead(Job job);

signals:
    // Emitted (queued, on this object's thread) after a job that wrote these tables.
    void tablesChanged(const tavix::core::TableSet &tables);
    // Emitted (queued) when the opening sequence starts upgrading an older file.
    void migrationStarted();

private:
    TavixDatabase(const QString &path, MigrationCallback onMigration, const Clock *clock);
    void writerLoop();
    void readerLoop();
    // The future stored under key for the current write count, or the one
    // start() makes (and that is then stored).
    std::shared_ptr<void> sharedRead(const QString &key, const std::function<std::shared_ptr<void>()> &start);
    template <class F> static auto makeJob(F &&fn) -> std::pair<Job, QFuture<std::invoke_result_t<F, SqlConnection &>>>;

    struct Lane;
    QString m_path;
    MigrationCallback m_onMigration;
    const Clock *m_clock;
    std::unique_ptr<Lane> m_writer;
    std::unique_ptr<Lane> m_reader;
    struct SharedReads;
    std::unique_ptr<SharedReads> m_shared;
};

// ---- template definitions ----------------------------------------------------

template <class F>
auto TavixDatabase::makeJob(F &&fn) -> std::pair<Job, QFuture<std::invoke_result_t<F, SqlConnection &>>>
{
    using R = std::invoke_result_t<F, SqlConnection &>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    Job job{[promise, fn = std::forward<F>(fn)](SqlConnection &c) mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        fn(c);
                    } else {
                        promise->addResult(fn(c));
                    }
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            [promise](std::exception_ptr e) {
                promise->setException(e);
                promise->finish();
            }};
    return {std::move(job), future};
}

template <class F> auto TavixDatabase::run(F &&fn) -> QFuture<std::invoke_result_t<F, SqlConnection &>>
{
    auto [job, future] = makeJob(std::forward<F>(fn));
    enqueue(std::move(job));
    return future;
}

template <class F> auto TavixDatabase::read(F &&fn) -> QFuture<std::invoke_result_t<F, SqlConnection &>>
{
    auto [job, future] = makeJob(std::forward<F>(fn));
    enqueueRead(std::move(job));
    return future;
}

template <class F>
auto TavixDatabase::readShared(const QString &key, F fn) -> QFuture<std::invoke_result_t<F, SqlConnection &>>
{
    using R = std::invoke_result_t<F, SqlConnection &>;
    const QString typedKey = key + QLatin1Char('\n') + QLatin1String(typeid(R).name());
    const auto future = sharedRead(typedKey, [this, &fn] { return std::make_shared<QFuture<R>>(read(std::move(fn))); });
    return *std::static_pointer_cast<QFuture<R>>(future);
}

template <class F, class Cb>
QueryWatch *TavixDatabase::watchQuery(const TableSet &reads, F query, QObject *context, Cb onResult,
                                      const QString &shareKey)
{
    using R = std::invoke_result_t<F, SqlConnection &>;
    auto runOnce = [this, query = std::move(query), onResult = std::move(onResult), shareKey](QueryWatch *watch) {
        QFuture<R> result = shareKey.isEmpty() ? read(query) : readShared(shareKey, query);
        continueOn(watch, result, [watch, onResult](QFuture<R> f) {
            std::optional<R> result;
            QString error;
            try {
                result = f.result();
            } catch (const std::exception &e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = QStringLiteral("The query failed.");
            }
            if (result)
                onResult(*result);
            watch->runFinished(error);
        });
    };
    auto *watch = new QueryWatch(this, reads, std::move(runOnce), context);
    watch->refresh();
    return watch;
}

template <class Row, class Values>
QFuture<QList<Row>> TableAccessor<Row, Values>::select(const QString &tail, const SqlParams &params) const
{
    return m_db->read([tail, params](SqlConnection &c) { return c.selectRows<Row>(tail, params); });
}

template <class Row, class Values>
QFuture<std::optional<Row>> TableAccessor<Row, Values>::selectOne(const QString &tail, const SqlParams &params) const
{
    return m_db->read([tail, params](SqlConnection &c) { return c.selectRow<Row>(tail, params); });
}

template <class Row, class Values>
QFuture<qint64> TableAccessor<Row, Values>::insert(const Values &comp, InsertMode mode) const
{
    return m_db->run([comp, mode](SqlConnection &c) { return c.insert(comp, mode); });
}

template <class Row, class Values>
QFuture<qint64> TableAccessor<Row, Values>::update(const Values &comp, const QString &where,
                                                   const SqlParams &params) const
{
    return m_db->run([comp, where, params](SqlConnection &c) { return c.update(comp, where, params); });
}

template <class Row, class Values>
QFuture<qint64> TableAccessor<Row, Values>::remove(const QString &where, const SqlParams &params) const
{
    return m_db->run([where, params](SqlConnection &c) { return c.remove(Row::schema(), where, params); });
}

namespace settings_detail {
// Decodes a stored document: nullopt when it is not JSON or not an object.
std::optional<OJson> decodeObject(const std::optional<QString> &text);
} // namespace settings_detail

template <SettingsDocument T>
QFuture<T> TavixDatabase::readSettingsDocument(const QString &name, const std::optional<QString> &workspaceId,
                                               T fallback)
{
    const QString key = workspaceSettingKey(name, workspaceId);
    return run([key, fallback = std::move(fallback)](SqlConnection &c) -> T {
        auto row = c.selectOne(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"), {key});
        if (!row)
            return fallback;
        auto json = settings_detail::decodeObject(row->get<OptText>(0));
        if (!json)
            return fallback;
        try {
            return T::fromJson(*json);
        } catch (...) {
            return fallback;
        }
    });
}

template <SettingsDocument T>
QFuture<void> TavixDatabase::writeSettingsDocument(const QString &name, const T &doc,
                                                   const std::optional<QString> &workspaceId)
{
    return writeSettingsJson(name, doc.toJson(), workspaceId);
}

} // namespace tavix::core

/*
 * Implements SqlConnection on top of SQLiteCpp. Impl holds the open handle, a cache of prepared
 * statements keyed by their SQL text, the set of tables written since the last takeWrittenTables,
 * and how deeply transaction() is nested. execute and select fetch or prepare a cached statement,
 * reset it and clear its bindings, bind the positional parameters and step it. When SQLite throws,
 * they drop that statement from the cache and rethrow a DatabaseError carrying the SQL.
 * insertValues and updateValues build their SQL from a TableSchema and its assignments, and nested
 * transaction() calls become savepoints named after the depth.
 */
#include "core/database/sql_connection.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <unordered_map>

namespace tavix::core {

struct SqlConnection::Impl {
    QString path;
    SQLite::Database db;
    // Keyed by the exact SQL text, so two strings that differ only in spacing are prepared and
    // cached separately.
    std::unordered_map<QString, std::unique_ptr<SQLite::Statement>> cache;
    TableSet written;
    // Number of transaction() calls open right now; 0 means no BEGIN is active, so the next call
    // starts a real transaction.
    int transactionDepth = 0;

    // Opens read-write and creates the file when it is missing; the busy timeout is handed to
    // SQLite at open time.
    Impl(const QString &p, int busyTimeoutMs)
        : path(p),
          db(p.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX, busyTimeoutMs)
    {}

    SQLite::Statement &prepare(const QString &sql)
    {
        auto it = cache.find(sql);
        if (it == cache.end())
            it = cache.emplace(sql, std::make_unique<SQLite::Statement>(db, sql.toStdString())).first;
        SQLite::Statement &st = *it->second;
        // Reset and clearBindings wipe what the previous use left behind, so a parameter that is
        // not bound this time is NULL instead of the old value.
        st.reset();
        st.clearBindings();
        return st;
    }

    static void bind(SQLite::Statement &st, const SqlParams &params)
    {
        for (int i = 0; i < params.size(); ++i) {
            const SqlValue &v = params.at(i);
            const int index = i + 1;
            // The cases follow the order of SqlVariant's alternatives: monostate, qint64, double,
            // QString, QByteArray; any other index can only be the blob.
            switch (v.index()) {
            case 0:
                st.bind(index);
                break;
            case 1:
                st.bind(index, static_cast<int64_t>(std::get<qint64>(v)));
                break;
            case 2:
                st.bind(index, std::get<double>(v));
                break;
            case 3:
                // toStdString encodes the text as UTF-8, which is what SQLite's text binding
                // expects.
                st.bind(index, std::get<QString>(v).toStdString());
                break;
            default: {
                const QByteArray &b = std::get<QByteArray>(v);
                st.bind(index, static_cast<const void *>(b.constData()), int(b.size()));
            }
            }
        }
    }

    static SqlValue read(const SQLite::Column &c)
    {
        // Maps SQLite's storage class back onto the variant; SQLITE_NULL falls to the default and
        // becomes the empty SqlValue.
        switch (c.getType()) {
        case SQLITE_INTEGER:
            return qint64(c.getInt64());
        case SQLITE_FLOAT:
            return c.getDouble();
        case SQLITE_TEXT:
            // The length comes from getBytes, so text with embedded NUL characters is kept whole.
            return QString::fromUtf8(c.getText(), c.getBytes());
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char *>(c.getBlob()), c.getBytes());
        default:
            return SqlValue{};
        }
    }
};

namespace {

[[noreturn]] void rethrow(const SQLite::Exception &e, const QString &sql = {})
{
    QString message = QString::fromUtf8(e.what());
    if (!sql.isEmpty())
        message += QStringLiteral(" (in: %1)").arg(sql.left(200));
    throw DatabaseError(message, e.getExtendedErrorCode());
}

} // namespace

QString sqliteFailureSentence(int code)
{
    // Masking keeps the primary code of an extended one: SQLITE_IOERR_READ (266) & 0xff gives 10,
    // SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("The library is in use by another program. Close it and start Tavix again.");
    case SQLITE_FULL:
        return QStringLiteral("The disk is full. Free some space and start Tavix again.");
    case SQLITE_READONLY:
        return QStringLiteral("The library file can't be written.");
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return QStringLiteral("The library folder can't be written.");
    case SQLITE_IOERR:
        return QStringLiteral("The library file couldn't be read or written because of a disk error.");
    case SQLITE_NOMEM:
        return QStringLiteral("There isn't enough memory to open the library.");
    default:
        return {};
    }
}

SqlConnection::SqlConnection(const QString &path, int busyTimeoutMs)
{
    try {
        d = std::make_unique<Impl>(path, busyTimeoutMs);
    } catch (const SQLite::Exception &e) {
        // Failures to open are turned into DatabaseError like every other failure, but without any
        // SQL text.
        rethrow(e);
    }
}

SqlConnection::~SqlConnection() = default;

const QString &SqlConnection::path() const
{
    return d->path;
}

qint64 SqlConnection::execute(const QString &sql, const SqlParams &params, const TableSet &writes)
{
    try {
        SQLite::Statement &st = d->prepare(sql);
        Impl::bind(st, params);
        // sqlite3_changes reports the last INSERT, UPDATE or DELETE run on the connection.
        // Comparing the running total before and after makes a statement that changed nothing,
        // such as CREATE TABLE, return 0 instead of an earlier statement's count.
        const int before = sqlite3_total_changes(d->db.getHandle());
        // Every row is stepped through and thrown away, so a statement that returns rows still
        // runs to completion.
        while (st.executeStep()) {
        }
        st.reset();
        // Tables are marked only after the statement succeeded; a failing statement reports no
        // writes.
        markWritten(writes);
        const int after = sqlite3_total_changes(d->db.getHandle());
        return after == before ? 0 : sqlite3_changes(d->db.getHandle());
    } catch (const SQLite::Exception &e) {
        // Dropping the entry makes the next call with the same text prepare a new statement. When
        // prepare itself failed, nothing was cached and the erase does nothing.
        d->cache.erase(sql);
        rethrow(e, sql);
    }
}

void SqlConnection::executeScript(const QString &sql, const TableSet &writes)
{
    try {
        // Scripts bypass the statement cache and take no parameters.
        d->db.exec(sql.toStdString());
        markWritten(writes);
    } catch (const SQLite::Exception &e) {
        rethrow(e, sql);
    }
}

SqlRecords SqlConnection::select(const QString &sql, const SqlParams &params)
{
    try {
        SQLite::Statement &st = d->prepare(sql);
        Impl::bind(st, params);
        SqlRecords rows;
        std::shared_ptr<QStringList> names;
        const int n = st.getColumnCount();
        while (st.executeStep()) {
            // The column names are built once, on the first row, and shared by every record; an
            // empty result never builds them.
            if (!names) {
                auto list = std::make_shared<QStringList>();
                for (int i = 0; i < n; ++i)
                    list->append(QString::fromUtf8(st.getColumnName(i)));
                names = list;
            }
            QList<SqlValue> values;
            values.reserve(n);
            for (int i = 0; i < n; ++i)
                values.append(Impl::read(st.getColumn(i)));
            rows.append(SqlRecord(names, std::move(values)));
        }
        st.reset();
        return rows;
    } catch (const SQLite::Exception &e) {
        d->cache.erase(sql);
        rethrow(e, sql);
    }
}

std::optional<SqlRecord> SqlConnection::selectOne(const QString &sql, const SqlParams &params)
{
    // Reads every row and keeps the first, so a query that can match many rows should carry its
    // own LIMIT.
    SqlRecords rows = select(sql, params);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

SqlValue SqlConnection::selectValue(const QString &sql, const SqlParams &params)
{
    auto row = selectOne(sql, params);
    // No row and a row whose first value is NULL both come back as the empty value and can't be
    // told apart.
    if (!row || row->size() == 0)
        return SqlValue{};
    return row->at(0);
}

qint64 SqlConnection::lastInsertRowId() const
{
    return d->db.getLastInsertRowid();
}

void SqlConnection::transaction(const std::function<void()> &fn)
{
    const int depth = d->transactionDepth;
    const QString savepoint = QStringLiteral("tavix_sp_%1").arg(depth);
    // BEGIN IMMEDIATE takes the write lock at the start, so a competing writer is met here, under
    // the busy timeout, rather than partway through fn. A nested call at depth 1 uses the
    // savepoint tavix_sp_1.
    if (depth == 0)
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    else
        execute(QStringLiteral("SAVEPOINT %1").arg(savepoint));
    ++d->transactionDepth;
    try {
        fn();
    } catch (...) {
        // The depth is restored before the rollback, so it stays right even when the rollback
        // itself throws.
        --d->transactionDepth;
        try {
            if (depth == 0) {
                execute(QStringLiteral("ROLLBACK"));
            } else {
                // ROLLBACK TO leaves the savepoint open, so RELEASE is needed to pop it and keep
                // the outer transaction's nesting in step.
                execute(QStringLiteral("ROLLBACK TO %1").arg(savepoint));
                execute(QStringLiteral("RELEASE %1").arg(savepoint));
            }
        } catch (...) {
            // The original failure is the one worth reporting.
        }
        throw;
    }
    --d->transactionDepth;
    if (depth == 0)
        execute(QStringLiteral("COMMIT"));
    else
        execute(QStringLiteral("RELEASE %1").arg(savepoint));
}

qint64 SqlConnection::remove(const TableSchema &table, const QString &where, const SqlParams &params)
{
    QString sql = QStringLiteral("DELETE FROM %1").arg(table.name);
    // An empty condition deletes every row of the table.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return execute(sql, params, {table.name});
}

qint64 SqlConnection::insertValues(const TableSchema &table, const SqlAssignments &values, InsertMode mode)
{
    // Validation runs before any SQL is built, so rejected assignments reach SQLite in no form.
    table.validateInsert(values);
    QStringList names;
    QStringList marks;
    SqlParams params;
    for (const auto &v : values) {
        names << v.first;
        marks << QStringLiteral("?%1").arg(params.size() + 1);
        params << v.second;
    }
    const char *verb = mode == InsertMode::InsertOrIgnore    ? "INSERT OR IGNORE"
                       : mode == InsertMode::InsertOrReplace ? "INSERT OR REPLACE"
                                                             : "INSERT";
    // With no assignments the row is inserted with DEFAULT VALUES, because an empty column list is
    // not valid SQL.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("%1 INTO %2 DEFAULT VALUES").arg(QLatin1String(verb), table.name)
                            : QStringLiteral("%1 INTO %2 (%3) VALUES (%4)")
                                  .arg(QLatin1String(verb), table.name, names.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
    execute(sql, params, {table.name});
    return lastInsertRowId();
}

qint64 SqlConnection::updateValues(const TableSchema &table, const SqlAssignments &values, const QString &where,
                                   const SqlParams &params)
{
    table.validateUpdate(values);
    // An empty set of assignments returns 0 without touching the database, but only after
    // validation.
    if (values.isEmpty())
        return 0;
    QStringList sets;
    SqlParams all;
    for (const auto &v : values) {
        sets << QStringLiteral("%1 = ?%2").arg(v.first).arg(all.size() + 1);
        all << v.second;
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(table.name, sets.join(QStringLiteral(", ")));
    if (!where.isEmpty()) {
        // The condition's own parameters follow the values: "?N" becomes
        // ?(N + values) and each plain "?" takes the next free number.
        const int offset = int(all.size());
        int next = offset + 1;
        QString condition;
        // The scan pays no attention to quotes, so every question mark in the condition is taken
        // for a parameter. Example: two values give offset 2; "id = ?1 AND x = ?" becomes "id = ?3
        // AND x = ?4".
        for (int i = 0; i < where.size(); ++i) {
            const QChar ch = where.at(i);
            if (ch != QLatin1Char('?')) {
                condition += ch;
                continue;
            }
            int j = i + 1;
            while (j < where.size() && where.at(j).isDigit())
                ++j;
            if (j == i + 1) {
                condition += QStringLiteral("?%1").arg(next++);
            } else {
                const int n = where.mid(i + 1, j - i - 1).toInt();
                condition += QStringLiteral("?%1").arg(offset + n);
                // Keeps plain "?" marks after a numbered one from reusing a number already taken.
                next = std::max(next, offset + n + 1);
                i = j - 1;
            }
        }
        sql += QStringLiteral(" WHERE ") + condition;
    }
    // The condition's parameters go after the values, matching the renumbered marks.
    all << params;
    return execute(sql, all, {table.name});
}

void SqlConnection::markWritten(const TableSet &tables)
{
    d->written.unite(tables);
}

TableSet SqlConnection::takeWrittenTables()
{
    TableSet out;
    // Swapping hands back the collected set and leaves the connection with an empty one for the
    // next job.
    out.swap(d->written);
    return out;
}

void SqlConnection::clearStatementCache()
{
    d->cache.clear();
}

void SqlConnection::interrupt()
{
    // sqlite3_interrupt may be called from another thread; the statement that is running then
    // fails and its caller gets a DatabaseError.
    sqlite3_interrupt(d->db.getHandle());
}

} // namespace tavix::core

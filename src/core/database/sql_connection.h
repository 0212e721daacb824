#pragma once
// The synchronous face of the database, used only on the database worker
// thread (inside TavixDatabase::run and the opening sequence). It wraps the
// one SQLite handle of the run, keeps prepared statements for reuse, and
// records which tables the statements of the current job wrote, so that the
// database can tell watchers afterwards.
//
// Every statement commits on its own unless it runs inside transaction().
// Failures throw DatabaseError with SQLite's message and code.
//
// A statement that meets a lock held by another connection or process waits
// for it (up to the busy timeout) instead of failing at once.
//
// Threading: NOT thread-safe. Only the worker that owns it may call it.
#include "core/database/sql_value.h"
#include "core/database/table_schema.h"

#include <functional>
#include <memory>

namespace tavix::core {

enum class InsertMode {
    Insert,          // plain INSERT; a constraint conflict throws
    InsertOrIgnore,  // INSERT OR IGNORE
    InsertOrReplace, // INSERT OR REPLACE
};

// The operator's sentence for a failure of SQLite (by its extended or primary
// result code): a locked library, a full disk, a folder or file that can't be
// written, a disk error. Empty for codes that have none; the caller then shows
// its own words and logs SQLite's.
QString sqliteFailureSentence(int code);

class SqlConnection {
public:
    // How long a statement waits for another connection's lock.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens (and creates when missing) the file; ":memory:" works too.
    // Throws DatabaseError when SQLite cannot open it.
    explicit SqlConnection(const QString &path, int busyTimeoutMs = kBusyTimeoutMs);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const QString &path() const;

    // Runs one statement that returns no rows (or whose rows are ignored).
    // `writes` names the tables it changes, for the watchers; a statement
    // that names none notifies nobody. Returns the number of changed rows.
    qint64 execute(const QString &sql, const SqlParams &params = {}, const TableSet &writes = {});
    // Runs several statements separated by semicolons, without parameters.
    void executeScript(const QString &sql, const TableSet &writes = {});

    // Runs a query and returns all its rows.
    SqlRecords select(const QString &sql, const SqlParams &params = {});
    // The first row, or nullopt.
    std::optional<SqlRecord> selectOne(const QString &sql, const SqlParams &params = {});
    // The first column of the first row; NULL when there is no row.
    SqlValue selectValue(const QString &sql, const SqlParams &params = {});

    qint64 lastInsertRowId() const;

    // Runs fn inside BEGIN IMMEDIATE ... COMMIT; any exception rolls back and
    // is rethrown. Nested calls use savepoints.
    void transaction(const std::function<void()> &fn);

    // Typed access through the row and row values classes (rows.h).
    // insert returns the new row's rowid; update and remove the changed count.
    template <class Values> qint64 insert(const Values &c, InsertMode mode = InsertMode::Insert)
    {
        return insertValues(Values::schema(), c.assignments(), mode);
    }
    // Writes the present columns of c into the rows matching `where`
    // (SQL after WHERE, may be empty for every row). The condition numbers
    // its own parameters from ?1 (or uses plain "?"); they are renumbered to
    // follow the written values.
    template <class Values> qint64 update(const Values &c, const QString &where, const SqlParams &params = {})
    {
        return updateValues(Values::schema(), c.assignments(), where, params);
    }
    qint64 remove(const TableSchema &table, const QString &where, const SqlParams &params = {});
    // SELECT every column of the row's table; `tail` is the text after
    // FROM <table> (for example "WHERE deck_id = ?1 ORDER BY sort_order").
    template <class Row> QList<Row> selectRows(const QString &tail = {}, const SqlParams &params = {})
    {
        QList<Row> rows;
        for (const SqlRecord &r : select(Row::schema().selectSql() + (tail.isEmpty() ? QString() : " " + tail), params))
            rows.append(Row::fromRecord(r));
        return rows;
    }
    template <class Row> std::optional<Row> selectRow(const QString &tail = {}, const SqlParams &params = {})
    {
        auto r = selectOne(Row::schema().selectSql() + (tail.isEmpty() ? QString() : " " + tail), params);
        if (!r)
            return std::nullopt;
        return Row::fromRecord(*r);
    }

    qint64 insertValues(const TableSchema &table, const SqlAssignments &values, InsertMode mode);
    qint64 updateValues(const TableSchema &table, const SqlAssignments &values, const QString &where,
                        const SqlParams &params);

    // Adds tables to the set the current job wrote.
    void markWritten(const TableSet &tables);
    // Returns and clears the tables written since the last call.
    TableSet takeWrittenTables();

    // Drops every cached prepared statement (needed before schema changes
    // that SQLite would otherwise report as "schema changed" again and again).
    void clearStatementCache();

    // Asks SQLite to stop the statement running now (callable from any thread).
    void interrupt();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tavix::core

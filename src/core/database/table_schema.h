#pragma once
// Table descriptors: the SQL name of a table, its columns in declared order
// with their full definitions, its keys and constraints. The same column
// definitions build CREATE TABLE for a new file and ALTER TABLE ADD COLUMN for
// an upgrade, so both always agree.
#include "core/database/sql_value.h"

#include <QList>
#include <QString>
#include <utility>

namespace tavix::core {

struct ColumnSchema {
    QString name;                  // SQL name, e.g. "workspace_id"
    QString definition;            // everything after the name, e.g. "TEXT NOT NULL DEFAULT 'cut'"
    bool requiredOnInsert = false; // NOT NULL, no default, not an auto-increment key

    QString fullDefinition() const { return name + " " + definition; }
};

// Present columns of a row values class, in column order.
using SqlAssignments = QList<std::pair<QString, SqlValue>>;

class TableSchema {
public:
    QString name;
    QList<ColumnSchema> columns;
    QStringList primaryKey;        // table-constraint key; empty for inline AUTOINCREMENT keys
    QList<QStringList> uniqueKeys; // UNIQUE(...) table constraints
    QStringList customConstraints; // further table constraints, verbatim

    // "CREATE TABLE IF NOT EXISTS <name> (...)" with the current definition,
    // optionally under another table name (the rebuild copies into one).
    QString createSql(const QString &asName = {}) const;
    // "SELECT <every column> FROM <name>"
    QString selectSql() const;
    const ColumnSchema &column(const QString &columnName) const; // throws DatabaseError
    QStringList columnNames() const;

    // Throws DatabaseError naming the table and the missing columns when an
    // insert lacks a required column, or a value names an unknown column.
    void validateInsert(const SqlAssignments &values) const;
    void validateUpdate(const SqlAssignments &values) const;
};

// A row values class's field: a value, or the mark that the column is absent (not
// written). For a nullable column T is std::optional<...>, so "present NULL"
// and "absent" stay apart.
template <class T> class Value {
public:
    Value() = default;
    template <class U>
    requires std::constructible_from<T, U &&> &&(!std::same_as<std::remove_cvref_t<U>, Value>)Value(U &&v)
        : m_value(T(std::forward<U>(v)))
    {}

    static Value absent() { return {}; }
    bool present() const { return m_value.has_value(); }
    const T &get() const { return *m_value; }
    bool operator==(const Value &) const = default;

private:
    std::optional<T> m_value;
};

} // namespace tavix::core

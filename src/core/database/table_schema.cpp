/*
 * Builds SQL text for a table descriptor and checks value lists against its columns before they
 * are written. createSql and selectSql assemble statements from the column list and the key lists.
 * column() looks up one column by name. validateInsert runs the validateUpdate checks first, and
 * then also demands every column marked requiredOnInsert.
 */
#include "core/database/table_schema.h"

namespace tavix::core {

// Joins the parts in order: columns, then PRIMARY KEY, then each UNIQUE, then the custom
// constraints. For example, columns "id INTEGER" and "name TEXT" with primaryKey {"id"} give
// "CREATE TABLE IF NOT EXISTS t (id INTEGER, name TEXT, PRIMARY KEY (id))".
QString TableSchema::createSql(const QString &asName) const
{
    QStringList parts;
    for (const ColumnSchema &c : columns)
        parts << c.fullDefinition();
    if (!primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(primaryKey.join(QStringLiteral(", ")));
    for (const QStringList &u : uniqueKeys)
        parts << QStringLiteral("UNIQUE (%1)").arg(u.join(QStringLiteral(", ")));
    parts << customConstraints;
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
        .arg(asName.isEmpty() ? name : asName, parts.join(QStringLiteral(", ")));
}

QString TableSchema::selectSql() const
{
    return QStringLiteral("SELECT %1 FROM %2").arg(columnNames().join(QStringLiteral(", ")), name);
}

const ColumnSchema &TableSchema::column(const QString &columnName) const
{
    // Linear scan in declared order; with duplicate names the first match wins.
    for (const ColumnSchema &c : columns)
        if (c.name == columnName)
            return c;
    throw DatabaseError(QStringLiteral("Table %1 has no column %2.").arg(name, columnName));
}

QStringList TableSchema::columnNames() const
{
    QStringList names;
    for (const ColumnSchema &c : columns)
        names << c.name;
    return names;
}

void TableSchema::validateInsert(const SqlAssignments &values) const
{
    // Runs first, so an unknown column or a bad NULL throws before the missing-columns check.
    validateUpdate(values);
    QStringList missing;
    for (const ColumnSchema &c : columns) {
        if (!c.requiredOnInsert)
            continue;
        // Matching is by exact name, so a present NULL still counts as given; the NOT NULL check
        // above is what rejects it.
        const bool given = std::any_of(values.begin(), values.end(), [&](const auto &v) { return v.first == c.name; });
        if (!given)
            missing << c.name;
    }
    if (!missing.isEmpty())
        throw DatabaseError(
            QStringLiteral("Insert into %1 is missing %2.").arg(name, missing.join(QStringLiteral(", "))));
}

void TableSchema::validateUpdate(const SqlAssignments &values) const
{
    for (const auto &v : values) {
        const ColumnSchema &c = column(v.first); // throws for unknown columns
        // The check is a plain text search of the definition. A NULL for an AUTOINCREMENT column
        // passes, so the key is left for SQLite to assign.
        if (isNull(v.second) && c.definition.contains(QLatin1String("NOT NULL")) &&
            !c.definition.contains(QLatin1String("AUTOINCREMENT")))
            throw DatabaseError(QStringLiteral("%1.%2 cannot be NULL.").arg(name, c.name));
    }
}

} // namespace tavix::core

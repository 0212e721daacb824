#pragma once
// The values that travel between SQLite and the rest of the program: one
// variant per SQLite storage class, positional parameter lists, and result
// records that know their column names. Conversion helpers turn them into the
// C++ types of the row classes (QString, qint64, double, bool, and
// std::optional of each for nullable columns).
//
// Threading: plain values, safe to copy between threads.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tavix::core {

// NULL, INTEGER, REAL, TEXT, BLOB. A variant with the constructors that make
// parameter lists read naturally: {id, 3, "text", std::nullopt, optionalText}.
using SqlVariant = std::variant<std::monostate, qint64, double, QString, QByteArray>;
class SqlValue : public SqlVariant {
public:
    using SqlVariant::SqlVariant;
    SqlValue() = default;
    SqlValue(std::nullopt_t) {}
    SqlValue(int v) : SqlVariant(qint64(v)) {}
    SqlValue(unsigned v) : SqlVariant(qint64(v)) {}
    SqlValue(long v) : SqlVariant(qint64(v)) {}
    SqlValue(long long v) : SqlVariant(qint64(v)) {}
    SqlValue(bool v) : SqlVariant(qint64(v ? 1 : 0)) {}
    SqlValue(double v) : SqlVariant(v) {}
    SqlValue(const char *v) : SqlVariant(QString::fromUtf8(v)) {}
    SqlValue(const QString &v) : SqlVariant(v) {}
    SqlValue(QString &&v) : SqlVariant(std::move(v)) {}
    SqlValue(const QByteArray &v) : SqlVariant(v) {}
    template <class T> SqlValue(const std::optional<T> &v)
    {
        if (v)
            *this = SqlValue(*v);
    }
};

// Positional parameters: element i is bound to ?<i+1>.
using SqlParams = QList<SqlValue>;

// SQL table names. Writes report the tables they touched; watchers name the
// tables they read.
using TableSet = QSet<QString>;

// A failure reported by SQLite (or by the checks in front of it). `code` is
// SQLite's extended result code, or -1 for our own checks.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString &message, int code = -1)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
    {}
    const QString &message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

inline bool isNull(const SqlValue &v)
{
    return std::holds_alternative<std::monostate>(v);
}

// Conversions. Reading a NULL into a non-optional type throws DatabaseError;
// integers and reals convert into each other the way SQLite's own
// affinity would; text is never turned into a number.
template <class T> struct SqlConvert;

template <> struct SqlConvert<QString> {
    static QString from(const SqlValue &v);
    static SqlValue to(const QString &x) { return x; }
};
template <> struct SqlConvert<qint64> {
    static qint64 from(const SqlValue &v);
    static SqlValue to(qint64 x) { return x; }
};
template <> struct SqlConvert<double> {
    static double from(const SqlValue &v);
    static SqlValue to(double x) { return x; }
};
template <> struct SqlConvert<bool> {
    static bool from(const SqlValue &v) { return SqlConvert<qint64>::from(v) != 0; }
    static SqlValue to(bool x) { return qint64(x ? 1 : 0); }
};
template <> struct SqlConvert<QByteArray> {
    static QByteArray from(const SqlValue &v);
    static SqlValue to(const QByteArray &x) { return x; }
};
template <class T> struct SqlConvert<std::optional<T>> {
    static std::optional<T> from(const SqlValue &v)
    {
        if (isNull(v))
            return std::nullopt;
        return SqlConvert<T>::from(v);
    }
    static SqlValue to(const std::optional<T> &x) { return x ? SqlConvert<T>::to(*x) : SqlValue{}; }
};

template <class T> T fromSql(const SqlValue &v)
{
    return SqlConvert<T>::from(v);
}
template <class T> SqlValue toSql(const T &x)
{
    return SqlConvert<T>::to(x);
}
inline SqlValue toSql(const char *x)
{
    return QString::fromUtf8(x);
}

// A readable form for logs and test failures: NULL, 12, 1.5, 'text', x'00ff'.
QString sqlValueToString(const SqlValue &v);

// One result row. Column names are shared by all rows of a result.
class SqlRecord {
public:
    SqlRecord() = default;
    SqlRecord(std::shared_ptr<const QStringList> names, QList<SqlValue> values)
        : m_names(std::move(names)), m_values(std::move(values))
    {}

    int size() const { return int(m_values.size()); }
    const QStringList &names() const;
    const SqlValue &at(int index) const { return m_values.at(index); }
    // Index of a column by its exact name, -1 when the result has none.
    int indexOf(const QString &name) const;
    // The value of a named column; throws DatabaseError when there is none.
    const SqlValue &value(const QString &name) const;

    template <class T> T get(const QString &name) const { return fromSql<T>(value(name)); }
    template <class T> T get(int index) const { return fromSql<T>(at(index)); }

private:
    std::shared_ptr<const QStringList> m_names;
    QList<SqlValue> m_values;
};

using SqlRecords = QList<SqlRecord>;

} // namespace tavix::core

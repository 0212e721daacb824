/*
 * Converts SqlValue into the C++ types the row classes use, formats values readably, and looks up
 * SqlRecord columns by name. Each conversion accepts its own storage class plus a few related ones
 * and throws DatabaseError, naming both the wanted and the found type, for anything else, NULL
 * included.
 */
#include "core/database/sql_value.h"

#include <cmath>

namespace tavix::core {
namespace {

// The order matches SqlVariant's alternatives: monostate, qint64, double, QString, QByteArray.
const char *typeName(const SqlValue &v)
{
    switch (v.index()) {
    case 0:
        return "NULL";
    case 1:
        return "INTEGER";
    case 2:
        return "REAL";
    case 3:
        return "TEXT";
    default:
        return "BLOB";
    }
}

[[noreturn]] void wrongType(const SqlValue &v, const char *wanted)
{
    throw DatabaseError(
        QStringLiteral("Expected %1 but the column holds %2.").arg(QLatin1String(wanted), QLatin1String(typeName(v))));
}

} // namespace

QString SqlConvert<QString>::from(const SqlValue &v)
{
    if (const auto *s = std::get_if<QString>(&v))
        return *s;
    if (const auto *i = std::get_if<qint64>(&v))
        return QString::number(*i);
    if (const auto *d = std::get_if<double>(&v))
        return QString::number(*d, 'g', 17);
    if (const auto *b = std::get_if<QByteArray>(&v))
        return QString::fromUtf8(*b);
    wrongType(v, "TEXT");
}

qint64 SqlConvert<qint64>::from(const SqlValue &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return *i;
    // The fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (const auto *d = std::get_if<double>(&v))
        return qint64(std::trunc(*d));
    wrongType(v, "INTEGER");
}

double SqlConvert<double>::from(const SqlValue &v)
{
    if (const auto *d = std::get_if<double>(&v))
        return *d;
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    wrongType(v, "REAL");
}

QByteArray SqlConvert<QByteArray>::from(const SqlValue &v)
{
    if (const auto *b = std::get_if<QByteArray>(&v))
        return *b;
    // Text is accepted as a blob in its UTF-8 encoding.
    if (const auto *s = std::get_if<QString>(&v))
        return s->toUtf8();
    wrongType(v, "BLOB");
}

QString sqlValueToString(const SqlValue &v)
{
    switch (v.index()) {
    case 0:
        return QStringLiteral("NULL");
    case 1:
        return QString::number(std::get<qint64>(v));
    case 2:
        return QString::number(std::get<double>(v), 'g', 17);
    case 3:
        return QLatin1Char('\'') + std::get<QString>(v) + QLatin1Char('\'');
    default:
        return QStringLiteral("x'") + QString::fromLatin1(std::get<QByteArray>(v).toHex()) + QLatin1Char('\'');
    }
}

const QStringList &SqlRecord::names() const
{
    // A default-constructed record has no name list and shares one static empty list instead.
    static const QStringList none;
    return m_names ? *m_names : none;
}

int SqlRecord::indexOf(const QString &name) const
{
    return m_names ? int(m_names->indexOf(name)) : -1;
}

const SqlValue &SqlRecord::value(const QString &name) const
{
    const int i = indexOf(name);
    // Unlike indexOf, which returns -1, a missing column here is an error carrying the name that
    // was asked for.
    if (i < 0)
        throw DatabaseError(QStringLiteral("The result has no column %1.").arg(name));
    return m_values.at(i);
}

} // namespace tavix::core

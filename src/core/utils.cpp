/*
 * Independent helpers: comparing app versions, UTC date keys for month, day and ISO week, turning
 * a caught exception into readable text, stable text forms of QVariant values joined into
 * signatures, trimming to an optional, and picking an unused name. The only shared state is the
 * static version pattern.
 */
#include "core/utils.h"

#include "core/errors.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

namespace tavix::core {

namespace {

const QRegularExpression &versionPattern()
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
    return re;
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// Both versions must be exactly three dot-separated digit groups. Any other form, or no candidate,
// gives false, and equal versions give false too. For example, "1.10.0" against "1.9.3" has equal
// first parts, then "10" is longer than "9", so it counts as newer.
bool isNewerVersion(const std::optional<QString> &candidate)
{
    const auto mine = versionPattern().match(QString::fromLatin1(kAppVersion));
    const auto theirs = versionPattern().match(candidate.value_or(QString()));
    if (!mine.hasMatch() || !theirs.hasMatch())
        return false;
    for (int i = 1; i <= 3; ++i) {
        // Parts may be longer than any integer type; compare them as numbers
        // by length after removing leading zeros, then digit by digit.
        QString a = theirs.captured(i), b = mine.captured(i);
        while (a.size() > 1 && a.startsWith(QLatin1Char('0')))
            a.remove(0, 1);
        while (b.size() > 1 && b.startsWith(QLatin1Char('0')))
            b.remove(0, 1);
        if (a.size() != b.size())
            return a.size() > b.size();
        // The two parts have the same length here, so comparing the strings gives the same result
        // as comparing the numbers.
        if (a != b)
            return a > b;
    }
    return false;
}

QString monthKey(const QDateTime &time)
{
    const QDate d = time.toUTC().date();
    return QString::number(d.year()) + QLatin1Char('-') + two(d.month());
}

QString utcDayKey(const QDateTime &time)
{
    const QDate d = time.toUTC().date();
    return QString::number(d.year()) + QLatin1Char('-') + two(d.month()) + QLatin1Char('-') + two(d.day());
}

// ISO weeks belong to the year of their Thursday. dayOfWeek runs from 1 (Monday) to 7 (Sunday), so
// a Sunday moves back 3 days. The week is the whole weeks from 1 January to that Thursday, plus
// one: a Thursday 7 days in gives "-W02".
QString isoWeekKey(const QDateTime &time)
{
    const QDate d = time.toUTC().date();
    const QDate thursday = d.addDays(4 - d.dayOfWeek());
    const QDate jan1(thursday.year(), 1, 1);
    const int week = static_cast<int>(jan1.daysTo(thursday) / 7) + 1;
    return QString::number(thursday.year()) + QStringLiteral("-W") + two(week);
}

// Catch clauses are tried in order, so an exception deriving from a later type is handled by the
// earlier clause. A null pointer, an unknown exception or a blank message gives the fallback.
QString errorInWords(std::exception_ptr error, const QString &fallback)
{
    QString raw;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const FileSystemError &e) {
        raw = e.osMessage().trimmed().isEmpty() ? e.message() : e.osMessage();
    } catch (const StateError &e) {
        raw = QString::fromUtf8(e.what());
    } catch (const UserFacingError &e) {
        raw = e.sentence();
    } catch (const std::runtime_error &e) {
        // Strips a leading "Exception" or "Exception:" and the spaces after it.
        static const QRegularExpression prefix(QStringLiteral("^Exception:?\\s*"));
        raw = QString::fromUtf8(e.what()).remove(prefix);
    } catch (...) {
        raw.clear();
    }
    raw = raw.trimmed();
    return raw.isEmpty() ? fallback : raw;
}

// An invalid or null value gives "", the same text as an empty string. Doubles use 17 significant
// digits and get ".0" when integral, so 3.0 becomes "3.0" rather than "3", the same text an
// integer 3 would give. Forms containing "e", "nan" or "inf" are left as they are.
QString signatureText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        QString s = QString::number(d, 'g', 17);
        if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')) && !s.contains(QLatin1Char('n')) &&
            !s.contains(QLatin1Char('i')))
            s += QStringLiteral(".0");
        return s;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

QString readSignatureField(const QVariantMap *map, const QString &key)
{
    if (!map)
        return {};
    const auto it = map->constFind(key);
    if (it == map->constEnd())
        return {};
    return signatureText(*it);
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    return text ? trimmedOrNone(*text) : std::nullopt;
}

// With base "Song" and taken {"Song", "Song 2"}, the result is "Song 3". The loop ends because the
// taken names are finite.
QString nextUniqueName(const QString &base, const QStringList &taken)
{
    const QSet<QString> names(taken.begin(), taken.end());
    if (!names.contains(base))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(n);
        if (!names.contains(candidate))
            return candidate;
    }
}

// U+0001 separates the fields, so ["a", "b"] and ["ab"] give different signatures. An empty list
// and a list holding one null both give "".
QString composePerfSignature(const QVariantList &values)
{
    QString out;
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            out += QChar(0x0001);
        out += signatureText(values.at(i));
    }
    return out;
}

} // namespace tavix::core

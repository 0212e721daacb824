#pragma once
// Small pure helpers shared across modules: version comparison, calendar keys
// for usage counting, error-to-sentence conversion and the cheap signatures
// output windows use to notice change.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace tavix::core {

// The program's own version, also shown on the boot screen.
inline constexpr const char *kAppVersion = "1.0.4";

// True when `candidate` is exactly "major.minor.patch" and strictly newer than
// kAppVersion, comparing the parts as numbers. Absent or malformed: false.
bool isNewerVersion(const std::optional<QString> &candidate);

// "YYYY-MM", "YYYY-MM-DD" and ISO 8601 "YYYY-Www" of the UTC date of `time`.
QString monthKey(const QDateTime &time);
QString utcDayKey(const QDateTime &time);
QString isoWeekKey(const QDateTime &time);

// A sentence for the operator from any exception: the OS message of a
// file-system error, the message of a state error or a plain message
// exception (with a leading "Exception:" removed); the fallback when there is
// nothing to say.
QString errorInWords(std::exception_ptr error, const QString &fallback);

// The text form of map[key]: empty for an absent map or value.
QString readSignatureField(const QVariantMap *map, const QString &key);

// Joins the text forms of the values with U+0001: equal signatures mean
// equal text forms, value by value. Absent (invalid or null) values count as
// empty text.
QString composePerfSignature(const QVariantList &values);

// The text trimmed; none when that leaves nothing (or there was none).
std::optional<QString> trimmedOrNone(const QString &text);
std::optional<QString> trimmedOrNone(const std::optional<QString> &text);

// New names of libraries, playlists and imported presentations: `base` when
// no name equals it exactly, else base + " " + n for the smallest free n from
// 2 (exact, case-sensitive comparison).
QString nextUniqueName(const QString &base, const QStringList &taken);

// The text form used by signatures: strings as they are, booleans
// "true"/"false", integers in decimal, doubles always with a fraction ("1.0"),
// lists and maps as compact JSON.
QString signatureText(const QVariant &value);

} // namespace tavix::core

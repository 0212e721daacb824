/*
 * Turns the model's enums and errors into text, trims with the source format's own white space,
 * and recovers a path and a file name from a media reference's stored URL. The URL is handled in
 * stages: schemeOf picks a "file" URL, filePathOf strips its empty host, and percentDecode
 * unescapes strictly. Each stage returns none rather than guess, and absolutePath then falls back
 * to the stored text.
 */
#include "pp7/pp_model.h"

#include <QByteArray>

namespace tavix::pp7 {

// There is only one format, so the value is not read.
QString toText(PpFormat)
{
    return QStringLiteral("PpFormat.pp7");
}

// other, and any value the switch does not list, falls through to "PpKind.other" after the switch.
QString toText(PpKind value)
{
    switch (value) {
    case PpKind::song:
        return QStringLiteral("PpKind.song");
    case PpKind::scripture:
        return QStringLiteral("PpKind.scripture");
    case PpKind::other:
        break;
    }
    return QStringLiteral("PpKind.other");
}

// Every value other than ellipse is named rectangle.
QString toText(PpShapeKind value)
{
    return value == PpShapeKind::ellipse ? QStringLiteral("PpShapeKind.ellipse")
                                         : QStringLiteral("PpShapeKind.rectangle");
}

QString toText(PpWarningKind value)
{
    // Indexed by the enum's integer value, so this list must keep the enum's declaration order and
    // count; for example duplicate is 9 and picks "duplicate".
    static const char *const kNames[] = {
        "unreadable",    "notDownloaded",     "mediaMissing", "textStyleFlattened", "perSlideTransition",
        "disabledSlide", "unsupportedAction", "bibleText",    "olderFormat",        "duplicate",
        "inUse",         "copyFailed"};
    return QStringLiteral("PpWarningKind.") + QLatin1String(kNames[int(value)]);
}

// Keeps the QString beside the UTF-8 copy that what() returns, so message() and toString() give
// the text back as it was passed.
PpFormatException::PpFormatException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

QString PpFormatException::toString() const
{
    return QStringLiteral("PpFormatException: ") + m_message;
}

namespace {

// The same set ppTrim lists. It tests one UTF-16 code unit, which is enough because every listed
// character lies in the Basic Multilingual Plane.
bool isPpSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

// Strict percent-decoding of UTF-8: a "%" not followed by two hex digits, or
// bytes that are not UTF-8, give none.
std::optional<QString> percentDecode(const QString &text)
{
    // Text without any "%" is returned unchanged and skips the UTF-8 round trip.
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        // An escape needs two more bytes: for "a%4" the "%" is at 1 and the size is 3, so this
        // gives none.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const auto hex = [](char c) {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int hi = hex(utf8[i + 1]);
        const int lo = hex(utf8[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Bytes are gathered raw and decoded only at the end, so a multi-byte escape such as
        // "%C3%A9" becomes the single character "é".
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    QString decoded = QString::fromUtf8(bytes);
    // fromUtf8 puts U+FFFD in place of bad bytes. One that appears only after decoding, as for
    // "%FF", means the bytes were not UTF-8.
    if (decoded.contains(QChar::ReplacementCharacter) && !text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return decoded;
}

// The path of a "file" URL (the text after "file:"), or none when no path
// can be formed from it.
std::optional<QString> filePathOf(const QString &afterScheme)
{
    // Any query or fragment marks the URL as having no usable path.
    if (afterScheme.contains(QLatin1Char('?')) || afterScheme.contains(QLatin1Char('#')))
        return std::nullopt;
    QString path = afterScheme;
    // The authority form is "//" and a host up to the next "/". "///Users/a%20b.mov" has an empty
    // host and gives "/Users/a b.mov", while "//server/x" names a host and gives none.
    if (path.startsWith(QLatin1String("//"))) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'), 2);
        const QString host = path.mid(2, slash < 0 ? -1 : slash - 2);
        if (!host.isEmpty())
            return std::nullopt;
        // "//" with no later slash leaves an empty path, which decodes to an empty string.
        path = slash < 0 ? QString() : path.mid(slash);
    }
    return percentDecode(path);
}

// A letter, then letters, digits, "+", "-" or ".", up to the first colon, lower-cased. A missing
// colon or one in first place gives none. A drive path such as "C:\Media" yields "c", so it is
// decoded whole, not as a file URL.
std::optional<QString> schemeOf(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        const QChar c = text[i];
        const bool letter =
            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        const bool other = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
                           c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!letter && (i == 0 || !other))
            return std::nullopt;
    }
    return text.left(colon).toLower();
}

} // namespace

std::optional<QString> PpMediaRef::absolutePath() const
{
    // A missing or empty URL gives none.
    if (!absoluteUrl || absoluteUrl->isEmpty())
        return std::nullopt;
    const QString &stored = *absoluteUrl;
    // The scheme is lower-cased, so any case of "file" matches, and mid(5) skips those five
    // letters and the colon.
    if (schemeOf(stored) == QStringLiteral("file"))
        return filePathOf(stored.mid(5)).value_or(stored);
    return percentDecode(stored).value_or(stored);
}

QString PpMediaRef::basename() const
{
    // A non-empty relative path wins over the absolute one.
    QString source;
    if (relativePath && !relativePath->isEmpty())
        source = *relativePath;
    else if (const auto absolute = absolutePath())
        source = *absolute;
    source.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source.isEmpty())
        return {};
    // Trailing slashes are ignored: "Media/Clip.mov/" gives "Clip.mov", text made only of slashes
    // gives "/", and text with no slash is returned whole because lastIndexOf gives -1.
    qsizetype end = source.size();
    while (end > 0 && source[end - 1] == QLatin1Char('/'))
        --end;
    if (end == 0)
        return QStringLiteral("/");
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'), end - 1);
    return source.mid(slash + 1, end - slash - 1);
}

QString ppTrim(const QString &text)
{
    // Text made only of these spaces trims to empty, because start meets end.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isPpSpace(text[start].unicode()))
        ++start;
    while (end > start && isPpSpace(text[end - 1].unicode()))
        --end;
    return text.mid(start, end - start);
}

// Empty text counts as blank.
bool ppIsBlank(const QString &text)
{
    for (QChar c : text) {
        if (!isPpSpace(c.unicode()))
            return false;
    }
    return true;
}

} // namespace tavix::pp7

/*
 * Gives the deck model's value types their text forms: readable names for warning kinds, a debug
 * string and a hash for run styles, and a canonical JSON text for drawings. canonicalNumber fixes
 * how every number is written, so two drawings with the same appearance produce byte-identical
 * JSON. appendPath and appendEnd write the nested parts of that JSON for canonicalJson. finish
 * hashes the JSON into the drawing's hash field, so it has to run after every other drawing field
 * is set.
 */
#include "pptx/pptx_deck.h"

#include <QCryptographicHash>
#include <QHashFunctions>
#include <charconv>
#include <cmath>

namespace tavix::pptx {

QString toString(PptxWarningKind kind)
{
    switch (kind) {
    case PptxWarningKind::chart:
        return QStringLiteral("chart");
    case PptxWarningKind::smartArt:
        return QStringLiteral("smartArt");
    case PptxWarningKind::table:
        return QStringLiteral("table");
    case PptxWarningKind::media:
        return QStringLiteral("media");
    case PptxWarningKind::embeddedObject:
        return QStringLiteral("embeddedObject");
    case PptxWarningKind::animation:
        return QStringLiteral("animation");
    case PptxWarningKind::transition:
        return QStringLiteral("transition");
    case PptxWarningKind::unsupportedShape:
        return QStringLiteral("unsupportedShape");
    case PptxWarningKind::drawnAsPicture:
        return QStringLiteral("drawnAsPicture");
    case PptxWarningKind::mixedStyles:
        return QStringLiteral("mixedStyles");
    case PptxWarningKind::simplified:
        return QStringLiteral("simplified");
    case PptxWarningKind::hiddenSlide:
        return QStringLiteral("hiddenSlide");
    case PptxWarningKind::unreadablePicture:
        return QStringLiteral("unreadablePicture");
    case PptxWarningKind::oversizedPart:
        return QStringLiteral("oversizedPart");
    }
    // Reached only for a value outside the listed enumerators, such as a cast integer; it gives an
    // empty string.
    return {};
}

QString PptxRunStyle::toString() const
{
    // opt writes "null" for an empty optional and otherwise formats the value with f.
    const auto opt = [](const auto &v, auto f) { return v ? f(*v) : QStringLiteral("null"); };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("PptxRunStyle(") + opt(fontFamily, [](const QString &s) { return s; }) +
           QStringLiteral(", ") + opt(sizePt, [](double d) { return QString::number(d); }) +
           QStringLiteral(" pt, bold: ") + flag(bold) + QStringLiteral(", italic: ") + flag(italic) +
           QStringLiteral(", underline: ") + flag(underline) + QStringLiteral(", color: ") +
           opt(color, [](Argb c) { return QString::number(c); }) + QStringLiteral(")");
}

// Combines every field that operator== compares, so equal styles always get equal hashes.
size_t qHash(const PptxRunStyle &s, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, s.fontFamily.value_or(QString()));
    // An absent family and an empty family both hash as QString() above; folding in has_value
    // keeps the two apart.
    seed = combine(seed, s.fontFamily.has_value());
    seed = combine(seed, s.sizePt.value_or(-1.0));
    // The three flags are packed into bits 0..2, so bold alone gives 1 and italic with underline
    // gives 6.
    seed = combine(seed, int(s.bold) | int(s.italic) << 1 | int(s.underline) << 2);
    // Widening to qint64 means the -1 used for "no colour" cannot equal any 32-bit ARGB value.
    seed = combine(seed, s.color.has_value() ? qint64(*s.color) : qint64(-1));
    return seed;
}

QString canonicalNumber(double v)
{
    // Rounds to thousandths, so 2.34567 becomes 2.346. Values such as 0.0004 round to zero and are
    // written "0", as are -0, NaN and infinities.
    const double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0 || !std::isfinite(r))
        return QStringLiteral("0");
    char buf[64];
    // At 1e21 and above the text switches to exponent form. Only a sign is added to the exponent
    // when it is missing, so 2.5e21 is written "2.5e+21".
    if (std::fabs(r) >= 1e21) {
        const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::scientific);
        std::string s(buf, res.ptr);
        // Written like "1e+21": mantissa without a trailing ".0", signed exponent.
        const auto e = s.find('e');
        std::string exp = s.substr(e + 1);
        if (exp[0] != '-' && exp[0] != '+')
            exp = "+" + exp;
        return QString::fromStdString(s.substr(0, e) + "e" + exp);
    }
    // Shortest fixed text: 2.5 gives "2.5" and -1.5 gives "-1.5". An integral 3 gives "3", which
    // becomes "3.0" below.
    const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos)
        s += ".0";
    return QString::fromStdString(s);
}

namespace {

// Writes {"fill":..,"stroke":..,"fillMode":"..","ops":[...]}. Each op is its letter followed by
// pointCount()*2 coordinates, each one passed through canonicalNumber.
void appendPath(QString &out, const ResolvedPath &p)
{
    out += QStringLiteral("{\"fill\":") + (p.fill ? QStringLiteral("true") : QStringLiteral("false"));
    out += QStringLiteral(",\"stroke\":") + (p.stroke ? QStringLiteral("true") : QStringLiteral("false"));
    out += QStringLiteral(",\"fillMode\":\"") + p.fillMode + QStringLiteral("\",\"ops\":[");
    bool first = true;
    for (const PathOp &op : p.ops) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        // op.type indexes this string by position, so type 0 writes "M" and type 4 writes "Z".
        static const char *const kLetters = "MLQCZ";
        out += QStringLiteral("[\"") + QLatin1Char(kLetters[op.type]) + QLatin1Char('"');
        for (int i = 0; i < op.pointCount() * 2; ++i)
            out += QLatin1Char(',') + canonicalNumber(op.v[i]);
        out += QLatin1Char(']');
    }
    out += QStringLiteral("]}");
}

// An absent end is written as null. A present end writes its three strings and then its path.
void appendEnd(QString &out, const std::optional<PptxLineEnd> &e)
{
    if (!e) {
        out += QStringLiteral("null");
        return;
    }
    out += QStringLiteral("{\"type\":\"") + e->type + QStringLiteral("\",\"width\":\"") + e->width +
           QStringLiteral("\",\"length\":\"") + e->length + QStringLiteral("\",\"path\":");
    appendPath(out, e->path);
    out += QLatin1Char('}');
}

// A colour is the decimal value of its ARGB word, and no paint is null.
QString colour(const std::optional<Argb> &c)
{
    return c ? QString::number(*c) : QStringLiteral("null");
}

} // namespace

// The keys always come in the same order: kind, box, fill, stroke, strokeWidthPt, head, tail,
// paths.
QString PptxDrawing::canonicalJson() const
{
    // Kinds are preset names, "freeform" or "line": nothing to escape.
    QString out = QStringLiteral("{\"kind\":\"") + kind + QStringLiteral("\",\"box\":[") + canonicalNumber(widthEmu) +
                  QLatin1Char(',') + canonicalNumber(heightEmu) + QStringLiteral("],\"fill\":") + colour(fill) +
                  QStringLiteral(",\"stroke\":") + colour(stroke) + QStringLiteral(",\"strokeWidthPt\":") +
                  canonicalNumber(strokeWidthPt) + QStringLiteral(",\"head\":");
    appendEnd(out, head);
    out += QStringLiteral(",\"tail\":");
    appendEnd(out, tail);
    out += QStringLiteral(",\"paths\":[");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        appendPath(out, paths[i]);
    }
    out += QStringLiteral("]}");
    return out;
}

void PptxDrawing::finish()
{
    // 40 lowercase hex digits of the SHA-1 over the UTF-8 JSON. Drawings with equal JSON get equal
    // hashes.
    hash = QString::fromLatin1(QCryptographicHash::hash(canonicalJson().toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace tavix::pptx

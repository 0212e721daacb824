/*
 * Checks the loosely typed arguments of the main-window channel and converts between a window
 * geometry and the persisted placement text. decode and encode are inverses over that text, and
 * placementVisible decides whether a decoded frame is worth restoring. centredSize and fade turn
 * argument maps into checked values. Each helper answers none rather than guessing when a value is
 * missing, of the wrong type or out of range.
 */
#include "host/main_window_channel.h"

#include <QLocale>
#include <QRect>
#include <cmath>

namespace tavix::host::MainWindowGeometry {

namespace {

// Accepts only Qt's numeric types, so a string "5" or a boolean true is refused rather than
// converted.
std::optional<double> number(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// The argument must be a map holding both keys with numeric values; any other shape answers none.
std::optional<std::pair<double, double>> twoNumbers(const QVariant &argument, const char *a, const char *b)
{
    if (argument.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = argument.toMap();
    if (!map.contains(QLatin1String(a)) || !map.contains(QLatin1String(b)))
        return std::nullopt;
    const auto x = number(map.value(QLatin1String(a)));
    const auto y = number(map.value(QLatin1String(b)));
    if (!x || !y)
        return std::nullopt;
    return std::make_pair(*x, *y);
}

} // namespace

std::optional<DecodedPlacement> decode(const QString &placement)
{
    // Only the last bar counts. An earlier bar stays in the descriptor, spoils a number there, and
    // the text is refused.
    const qsizetype bar = placement.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    const QString flag = placement.mid(bar + 1);
    bool zoomed = false;
    if (flag == QLatin1String("z1"))
        zoomed = true;
    else if (flag != QLatin1String("z0"))
        return std::nullopt;

    const QString descriptor = placement.left(bar);
    const QStringList pieces = descriptor.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<double> numbers;
    const QLocale c = QLocale::c();
    // Only the first four pieces are looked at. A piece that is not a C-locale number still uses
    // up one of those places, so fewer than four numbers remain and the text is refused. Example:
    // "10 20 800 600 |z1" gives the frame at 10,20 sized 800 x 600, maximised.
    for (qsizetype i = 0; i < pieces.size() && i < 4; ++i) {
        const QString &piece = pieces.at(i);
        if (piece.front().isSpace())
            continue;
        bool ok = false;
        const double value = c.toDouble(piece, &ok);
        if (ok)
            numbers.append(value);
    }
    if (numbers.size() != 4)
        return std::nullopt;
    for (double n : numbers)
        if (!std::isfinite(n))
            return std::nullopt;
    if (numbers[2] <= 0 || numbers[3] <= 0)
        return std::nullopt;
    return DecodedPlacement{descriptor, zoomed, QRectF(numbers[0], numbers[1], numbers[2], numbers[3])};
}

// A frame smaller than 160 x 120 is never visible, whatever the screens are.
bool placementVisible(const QRectF &frame, const QList<QRectF> &screens)
{
    for (const QRectF &screen : screens) {
        const QRectF overlap = frame.intersected(screen);
        if (overlap.width() >= 160 && overlap.height() >= 120)
            return true;
    }
    return false;
}

std::optional<QSizeF> centredSize(const QVariant &argument)
{
    const auto wh = twoNumbers(argument, "width", "height");
    if (!wh || !std::isfinite(wh->first) || !std::isfinite(wh->second) || wh->first < 1 || wh->second < 1)
        return std::nullopt;
    return QSizeF(wh->first, wh->second);
}

std::optional<FadeRequest> fade(const QVariant &argument)
{
    const auto od = twoNumbers(argument, "opacity", "durationMs");
    if (!od)
        return std::nullopt;
    const auto [opacity, durationMs] = *od;
    if (!std::isfinite(opacity) || opacity < 0 || opacity > 1 || !std::isfinite(durationMs) || durationMs < 0)
        return std::nullopt;
    // Milliseconds become seconds: 250 becomes 0.25.
    return FadeRequest{opacity, durationMs / 1000.0};
}

QString encode(const QRect &g, bool zoomed)
{
    // The blank before "|" comes from the format string; decode skips empty pieces, so it reads
    // this text back.
    return QStringLiteral("%1 %2 %3 %4 |z%5").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(zoomed ? 1 : 0);
}

} // namespace tavix::host::MainWindowGeometry

/*
 * Supplies the colour well's preset swatches, filters out colours whose hue lies near red or
 * green, and converts colours to and from six-digit hex text. The section list is derived once, on
 * first use, from the default list, so the two stay in step.
 */
#include "ds4/color_values.h"

namespace tavix::ds4 {

const QList<QRgb> &ds4DefaultSwatches()
{
    static const QList<QRgb> kSwatches{0xFFFFFFFF, 0xFF000000, 0xFFF44336, 0xFFE91E63, 0xFF9C27B0,
                                       0xFF3F51B5, 0xFF2196F3, 0xFF00BCD4, 0xFF009688, 0xFF4CAF50,
                                       0xFF8BC34A, 0xFFFFC107, 0xFFFF9800, 0xFF795548};
    return kSwatches;
}

const QList<QRgb> &sectionColorSwatches()
{
    // Built once by filtering the default list, so a swatch added there also appears here unless
    // isTallyLikeColor rejects it.
    static const QList<QRgb> kSection = [] {
        QList<QRgb> out;
        for (QRgb c : ds4DefaultSwatches())
            if (!isTallyLikeColor(c))
                out << c;
        return out;
    }();
    return kSection;
}

bool isTallyLikeColor(QRgb argb)
{
    const QColor c = QColor::fromRgba(argb);
    float h = 0, s = 0, v = 0;
    c.getHsvF(&h, &s, &v);
    // Greys, white and black fall here and are never tally-like.
    if (s < 0.25f)
        return false;
    const double deg = double(h) * 360.0; // achromatic colours report -1 but have s == 0
    if (deg >= 345 || deg <= 15)
        return true;
    return deg >= 80 && deg <= 160;
}

QString ds4HexOf(const QColor &color)
{
    return QStringLiteral("%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

std::optional<QColor> ds4ParseHex(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t.remove(0, 1);
    if (t.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Setting the full alpha byte makes every parsed colour opaque; "1a2B3c" gives v = 0x1A2B3C
    // and alpha 255.
    return QColor::fromRgba(0xFF000000u | v);
}

} // namespace tavix::ds4

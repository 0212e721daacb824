/*
 * Turns shortcut text into key labels, then measures and paints them as rounded caps. The caps can
 * stand alone as widgets or be drawn inside other controls' painting. ds4KeycapLabels produces the
 * label list. ds4KeycapSize and ds4KeycapsSize give the sizes that ds4PaintKeycaps then fills,
 * using the same per-cap width and the same 2-unit gap, so layout and painting agree. The two
 * widgets hold their label or labels and a style, and forward to these functions in sizeHint and
 * paintEvent.
 */
#include "ds4/keycaps.h"

#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

QStringList ds4KeycapLabels(const QString &shortcut)
{
    if (shortcut.isEmpty())
        return {};
    if (shortcut == QLatin1String("+"))
        return {QStringLiteral("+")};
    // A trailing '+' is itself a key. For "Ctrl++" the first chop leaves "Ctrl+" and the second
    // leaves "Ctrl", giving ["Ctrl", "+"]; for "⌘+" the rest "⌘" gives ["⌘", "+"]; "++" recurses
    // on "" and gives ["+"].
    if (shortcut.endsWith(QLatin1Char('+'))) {
        QString rest = shortcut.chopped(1);
        if (rest.endsWith(QLatin1Char('+')))
            rest.chop(1);
        QStringList keys = ds4KeycapLabels(rest);
        keys << QStringLiteral("+");
        return keys;
    }
    if (shortcut.contains(QLatin1Char('+')))
        return shortcut.split(QLatin1Char('+'));
    static const QString modifiers = QStringLiteral("⌃⌥⇧⌘");
    QStringList keys;
    int i = 0;
    // Glyph form has no separators: "⌘⇧K" gives one key per leading modifier, then "K" as the last
    // key.
    while (i < shortcut.size() && modifiers.contains(shortcut.at(i)))
        keys << QString(shortcut.at(i++));
    if (i < shortcut.size())
        keys << shortcut.mid(i);
    return keys;
}

namespace {

struct CapMetrics {
    double height, padding, fontSize;
};

CapMetrics capMetrics(Ds4KeycapSize size)
{
    return size == Ds4KeycapSize::small ? CapMetrics{16, 3, 10} : CapMetrics{18, 4, 11};
}

QFont capFont(Ds4KeycapSize size)
{
    return ds4Font(Ds4Type::caption, 500, capMetrics(size).fontSize);
}

} // namespace

QSizeF ds4KeycapSize(const QString &label, Ds4KeycapSize size)
{
    const CapMetrics m = capMetrics(size);
    const double h = ds4Px(m.height);
    // A cap is never narrower than it is tall. With an 18 px height, a 7 px label and 4 px padding
    // on each side, the width is max(18, 7 + 8) = 18, a square cap.
    const double w = std::max(h, std::ceil(ds4TextWidth(capFont(size), label)) + 2 * ds4Px(m.padding));
    return {w, h};
}

QSizeF ds4KeycapsSize(const QStringList &labels, Ds4KeycapSize size)
{
    double w = 0, h = 0;
    for (const QString &l : labels) {
        const QSizeF s = ds4KeycapSize(l, size);
        w += s.width();
        h = std::max(h, s.height());
    }
    // The gap between caps matches the advance in ds4PaintKeycaps; an empty list gives 0×0.
    if (labels.size() > 1)
        w += ds4Px(2) * double(labels.size() - 1);
    return {w, h};
}

void ds4PaintKeycaps(QPainter &p, const QPointF &origin, const QStringList &labels, const Ds4KeycapStyle &style,
                     const Ds4Colors &colors, const QColor &inherited)
{
    // An explicit colour wins; otherwise a cap on a fill uses the surrounding text colour, and any
    // other cap uses the secondary text colour.
    const QColor text = style.color ? *style.color : (style.onFill ? inherited : colors.textSecondary.color());
    QColor border;
    if (style.borderColor) {
        border = *style.borderColor;
    } else if (style.onFill) {
        // On a fill, the border is the explicit text colour, or white, at 45% opacity.
        border = style.color ? *style.color : QColor(Qt::white);
        border.setAlphaF(0.45f);
    } else {
        border = colors.border;
    }
    // Only regular-size caps off a fill get a surface-coloured face; small caps and caps on a fill
    // stay transparent.
    const QColor fill =
        (!style.onFill && style.size == Ds4KeycapSize::regular) ? colors.surface.color() : QColor(Qt::transparent);
    const QFont font = capFont(style.size);
    const double radius = ds4Px(4);
    const double one = ds4Px(1);
    double x = origin.x();
    // save/restore leaves the caller's pen, brush and render hints as they were, since buttons
    // paint caps with their own painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const QString &label : labels) {
        const QSizeF s = ds4KeycapSize(label, style.size);
        const QRectF outer(x, origin.y(), s.width(), s.height());
        // 1 px on top, left and right, 2 px at the bottom: the outline is the
        // outer shape less the inner one.
        const QRectF inner = outer.adjusted(one, one, -one, -2 * one);
        const QPainterPath outerPath = ds4RoundedPath(outer, radius);
        const QPainterPath innerPath = ds4RoundedPath(inner, std::max(0.0, radius - one));
        p.setPen(Qt::NoPen);
        if (fill.alpha() > 0) {
            p.setBrush(fill);
            p.drawPath(innerPath);
        }
        p.setBrush(border);
        p.drawPath(outerPath.subtracted(innerPath));
        // Text is centred in the inner rect, whose 2 px bottom edge puts it slightly above the
        // cap's middle.
        ds4PaintText(p, inner, label, font, text, Qt::AlignCenter);
        x += s.width() + ds4Px(2);
    }
    p.restore();
}

Ds4Keycap::Ds4Keycap(const QString &label, const Ds4KeycapStyle &style, QWidget *parent)
    : QWidget(parent), m_label(label), m_style(style)
{
    setObjectName(QStringLiteral("ds4-keycap"));
    ds4Watch(this);
}

QSize Ds4Keycap::sizeHint() const
{
    return ds4KeycapSize(m_label, m_style.size).toSize();
}

void Ds4Keycap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The widget's WindowText palette colour is the inherited colour, used when style.onFill is
    // set and no colour is given.
    ds4PaintKeycaps(p, {0, 0}, {m_label}, m_style, ds4ColorsOf(this), palette().color(QPalette::WindowText));
}

// The shortcut is parsed once here; the labels do not change afterwards.
Ds4Keycaps::Ds4Keycaps(const QString &shortcut, const Ds4KeycapStyle &style, QWidget *parent)
    : QWidget(parent), m_labels(ds4KeycapLabels(shortcut)), m_style(style)
{
    setObjectName(QStringLiteral("ds4-keycaps"));
    ds4Watch(this);
}

QSize Ds4Keycaps::sizeHint() const
{
    return ds4KeycapsSize(m_labels, m_style.size).toSize();
}

void Ds4Keycaps::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ds4PaintKeycaps(p, {0, 0}, m_labels, m_style, ds4ColorsOf(this), palette().color(QPalette::WindowText));
}

} // namespace tavix::ds4

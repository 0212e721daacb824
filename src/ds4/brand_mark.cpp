/*
 * Paints the Tavix mark in code and shows it in a fixed-size widget: paintTavixMark maps the
 * 1024-unit design space onto any rectangle, and TavixMark calls it with a white glyph and its
 * optional tile colour.
 */
#include "ds4/brand_mark.h"

#include "ds4/scope.h"

#include <QPainterPath>

namespace tavix::ds4 {

void paintTavixMark(QPainter &painter, const QRectF &rect, QColor glyphColor, std::optional<QColor> tileColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // X and y scale separately, so a non-square rect stretches the mark.
    painter.scale(rect.width() / 1024.0, rect.height() / 1024.0);
    // Without a tile colour only the glyph is drawn, on whatever lies beneath.
    if (tileColor) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*tileColor);
        painter.drawRoundedRect(QRectF(0, 0, 1024, 1024), kTavixMarkTileRadius, kTavixMarkTileRadius);
    }
    // The T: a bar across the top and a stem down its middle. Its round caps
    // bring the stem's foot level with the bottom of the dot.
    QPainterPath glyph;
    glyph.moveTo(kTavixMarkBar.p1());
    glyph.lineTo(kTavixMarkBar.p2());
    glyph.moveTo(kTavixMarkStem.p1());
    glyph.lineTo(kTavixMarkStem.p2());
    QPen pen(glyphColor, kTavixMarkStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Bar and stem stroke as one path with round caps; the dot is filled afterwards with no pen.
    painter.drawPath(glyph);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glyphColor);
    painter.drawEllipse(kTavixMarkDot, kTavixMarkDotRadius, kTavixMarkDotRadius);
    // Restoring undoes the transform and pen so the caller's painter is left as it was.
    painter.restore();
}

TavixMark::TavixMark(QWidget *parent) : QWidget(parent)
{
    ds4SetFixedSize(this, {kSize, kSize});
    setAccessibleName(QStringLiteral("Tavix"));
}

QSize TavixMark::sizeHint() const
{
    return {ds4PxCeil(kSize), ds4PxCeil(kSize)};
}

void TavixMark::setTileColor(std::optional<QColor> color)
{
    // An equal colour, including both empty, skips the repaint.
    if (color == m_tile)
        return;
    m_tile = color;
    update();
}

void TavixMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintTavixMark(p, QRectF(rect()), Qt::white, m_tile);
}

} // namespace tavix::ds4

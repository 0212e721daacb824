#include "ds4/brand_mark.h"

#include <QPainterPath>

namespace tavix::ds4 {

void paintTavixMark(QPainter &painter, const QRectF &rect, QColor glyphColor, std::optional<QColor> tileColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(rect.width() / 1024.0, rect.height() / 1024.0);
    if (tileColor) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*tileColor);
        painter.drawRoundedRect(QRectF(0, 0, 1024, 1024), 229, 229);
    }
    // The U: down the left side, round the bottom (radius 165), up the right.
    QPainterPath glyph;
    glyph.moveTo(250, 290);
    glyph.lineTo(250, 560);
    glyph.arcTo(QRectF(250, 560 - 165, 330, 330), 180, 180);
    glyph.lineTo(580, 290);
    QPen pen(glyphColor, 140, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(glyph);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glyphColor);
    painter.drawEllipse(QPointF(770, 700), 95, 95);
    painter.restore();
}

TavixMark::TavixMark(QWidget *parent) : QWidget(parent)
{
    setFixedSize(48, 48);
    setAccessibleName(QStringLiteral("Tavix"));
}

void TavixMark::setTileColor(std::optional<QColor> color)
{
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

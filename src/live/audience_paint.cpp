/*
 * Lays out and paints text and simple shapes for the audience views. breakLines wraps each
 * newline-separated paragraph with QTextLayout and cuts it with an ellipsis at the line limit.
 * measureTextBlock and paintTextBlock both use it with the same font, so a measured block and its
 * painting break into the same lines. The soft shadow is built from stacked translucent rounded
 * rectangles, and the fallback paints a framed-picture glyph over a caption. Each painting
 * function saves and restores the painter state.
 */
#include "live/audience_paint.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace tavix::live {

namespace {

using LaidOutLine = TextLine;

// The width is floored at 1, and a maxLines of zero or less means no limit. Each paragraph yields
// at least one line, so blank lines keep their height.
QList<LaidOutLine> breakLines(const QString &text, const QFont &font, double maxWidth, int maxLines)
{
    QList<LaidOutLine> lines;
    const QFontMetricsF metrics(font);
    const double width = std::max(1.0, maxWidth);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &paragraph = paragraphs[pi];
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<QPair<int, int>> ranges;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's range is read, because it decides where the
            // line breaks.
            line.setLineWidth(width);
            ranges.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        if (ranges.isEmpty())
            ranges.append({0, 0});
        for (int li = 0; li < ranges.size(); ++li) {
            QString lineText = paragraph.mid(ranges[li].first, ranges[li].second);
            // The ellipsis is added only when text beyond this line is actually dropped.
            const bool moreFollows = li + 1 < ranges.size() || pi + 1 < paragraphs.size();
            // On the last allowed line, characters are chopped until the line plus the ellipsis
            // fits. Trailing spaces are then dropped, the ellipsis is appended and breaking stops.
            if (maxLines > 0 && lines.size() + 1 == maxLines && moreFollows) {
                const QString ellipsis(QChar(0x2026));
                while (!lineText.isEmpty() && metrics.horizontalAdvance(lineText + ellipsis) > width)
                    lineText.chop(1);
                while (lineText.endsWith(QLatin1Char(' ')))
                    lineText.chop(1);
                lineText += ellipsis;
                lines.append({lineText, metrics.horizontalAdvance(lineText)});
                return lines;
            }
            // Trailing spaces are dropped so that the stored width, used for centring and right
            // alignment, covers only visible text.
            while (lineText.endsWith(QLatin1Char(' ')))
                lineText.chop(1);
            lines.append({lineText, metrics.horizontalAdvance(lineText)});
        }
    }
    return lines;
}

} // namespace

QList<TextLine> breakTextLines(const QString &text, const QFont &font, double maxWidth, int maxLines)
{
    return breakLines(text, font, maxWidth, maxLines);
}

// The size is rounded and at least 1 pixel, and the weight is clamped to 100–900. For example,
// size 0.4 gives 1 px and weight 1000 gives 900.
QFont textBlockFont(const TextBlockStyle &style)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(std::max(1, int(std::lround(style.size))));
    font.setWeight(QFont::Weight(std::clamp(style.weight, 100, 900)));
    return font;
}

QSizeF measureTextBlock(const QString &text, const TextBlockStyle &style, double maxWidth)
{
    const QList<LaidOutLine> lines = breakLines(text, textBlockFont(style), maxWidth, style.maxLines);
    double widest = 0.0;
    for (const LaidOutLine &line : lines)
        widest = std::max(widest, line.width);
    // The width is the widest line rounded up and capped at maxWidth, with a negative maxWidth
    // giving 0. The height is lines × size × lineHeight, so 3 lines at 20 × 1.2 give 72.
    return {std::min(std::ceil(widest), std::max(0.0, maxWidth)), lines.size() * style.size * style.lineHeight};
}

void paintTextBlock(QPainter &painter, const QRectF &rect, const QString &text, const TextBlockStyle &style)
{
    const QFont font = textBlockFont(style);
    const QFontMetricsF metrics(font);
    const QList<LaidOutLine> lines = breakLines(text, font, rect.width(), style.maxLines);
    // Line boxes use the style's size times lineHeight rather than the font's own line spacing,
    // which matches measureTextBlock.
    const double box = style.size * style.lineHeight;
    // The glyphs sit in the middle of each line box.
    const double baselineInBox = (box - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(style.color);
    double top = rect.top();
    for (const LaidOutLine &line : lines) {
        double x = rect.left();
        // Centring is checked before right alignment; any other alignment paints from the left
        // edge.
        if (style.align & Qt::AlignHCenter)
            x += (rect.width() - line.width) / 2;
        else if (style.align & Qt::AlignRight)
            x += rect.width() - line.width;
        painter.drawText(QPointF(x, top + baselineInBox), line.text);
        top += box;
    }
    painter.restore();
}

void paintSoftShadow(QPainter &painter, const QRectF &box, double radius, const QColor &color, QPointF offset,
                     double blur)
{
    // Nothing is drawn for a fully transparent colour or an empty box.
    if (color.alpha() == 0 || box.isEmpty())
        return;
    constexpr int kSteps = 6;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF base = box.translated(offset);
    // Each ring adds a share of the colour; the core ends near full strength.
    for (int i = kSteps; i >= 1; --i) {
        const double grow = blur * i / kSteps - blur / 2;
        QColor layer = color;
        layer.setAlphaF(color.alphaF() / kSteps);
        painter.setBrush(layer);
        const QRectF r = base.adjusted(-grow, -grow, grow, grow);
        const double rr = std::max(0.0, radius + grow);
        painter.drawRoundedRect(r, rr, rr);
    }
    painter.restore();
}

void paintLayerFallback(QPainter &painter, const QRectF &box, const QString &caption)
{
    painter.save();
    painter.fillRect(box, argb(0xFF101114));
    const QColor ink = argb(0xB3FFFFFF);
    TextBlockStyle captionStyle;
    captionStyle.size = 12;
    captionStyle.lineHeight = 1.2;
    captionStyle.color = ink;
    captionStyle.align = Qt::AlignHCenter;
    const QSizeF captionSize = measureTextBlock(caption, captionStyle, box.width());
    // Glyph of 28, gap of 8, then the caption; a one-line caption of 12 × 1.2 makes the column
    // 50.4. The column is centred vertically in the box.
    const double column = 28 + 8 + captionSize.height();
    const double top = box.center().y() - column / 2;
    // A framed picture glyph, 28 units.
    const double u = 28.0 / 24.0;
    // The glyph's centre sits half its height, 14, below the column top.
    const QPointF c(box.center().x(), top + 14);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, std::max(1.0, 28.0 / 12.0));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame(c.x() - 9 * u, c.y() - 8 * u, 18 * u, 16 * u);
    painter.drawRoundedRect(frame, 2 * u, 2 * u);
    QPolygonF hills;
    hills << QPointF(frame.left() + 2 * u, frame.bottom() - 3 * u) << QPointF(frame.left() + 7 * u, frame.top() + 7 * u)
          << QPointF(frame.left() + 11 * u, frame.bottom() - 5 * u)
          << QPointF(frame.left() + 13 * u, frame.top() + 9 * u)
          << QPointF(frame.right() - 2 * u, frame.bottom() - 3 * u);
    painter.drawPolyline(hills);
    painter.drawEllipse(QPointF(frame.right() - 5 * u, frame.top() + 4 * u), 1.5 * u, 1.5 * u);
    // The caption starts below the 28-unit glyph and the 8-unit gap.
    paintTextBlock(painter, QRectF(box.left(), top + 36, box.width(), captionSize.height()), caption, captionStyle);
    painter.restore();
}

} // namespace tavix::live

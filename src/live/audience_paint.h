#pragma once
// Drawing helpers shared by the audience views: text blocks with a line
// height and a line limit, soft card shadows and the unavailable-picture box.
#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tavix::live {

struct TextBlockStyle {
    double size = 14.0;      // logical pixels
    int weight = 400;        // 100..900
    double lineHeight = 1.0; // factor of the size
    QColor color = Qt::white;
    Qt::Alignment align = Qt::AlignLeft;
    int maxLines = 0; // 0: unlimited; else the last line ends in an ellipsis
};

// The application's default family at the style's size and weight.
QFont textBlockFont(const TextBlockStyle &style);

// Size of the text wrapped at maxWidth: the widest line and lines × line box.
QSizeF measureTextBlock(const QString &text, const TextBlockStyle &style, double maxWidth);

// Draws the text wrapped at rect's width from its top, aligned inside it;
// lines below rect's bottom are still drawn unless the painter clips.
void paintTextBlock(QPainter &painter, const QRectF &rect, const QString &text, const TextBlockStyle &style);

// One line of a text broken to a width (see breakTextLines).
struct TextLine {
    QString text;
    double width = 0.0;
};

// The text broken into lines at maxWidth (words, then characters for overlong
// words; line feeds start new lines); with maxLines > 0 the last allowed line
// ends in an ellipsis when more text follows.
QList<TextLine> breakTextLines(const QString &text, const QFont &font, double maxWidth, int maxLines = 0);

// A blurred drop shadow of a rounded box: layers growing by the blur radius
// with falling alpha, approximating a gaussian.
void paintSoftShadow(QPainter &painter, const QRectF &box, double radius, const QColor &color, QPointF offset,
                     double blur);

// The dark box with a picture glyph and a caption, for files that cannot be
// decoded.
void paintLayerFallback(QPainter &painter, const QRectF &box, const QString &caption);

// 0xAARRGGBB.
inline QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

} // namespace tavix::live

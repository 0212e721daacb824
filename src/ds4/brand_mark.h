#pragma once
// The product's brand mark: a rounded tile with a T (two strokes 140 wide with
// round caps) and a dot, drawn from a 1024 x 1024 design space scaled to the
// target rectangle (x and y scaled separately). Drawn in code, so it is sharp
// at any size. Every place that shows the mark (the launch card, the
// TavixMark widget) draws it through paintTavixMark.
#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace tavix::ds4 {

enum class TavixMarkForm { glyph, tile };

// The mark's geometry in its 1024 design space.
inline constexpr double kTavixMarkStroke = 140;
inline const QLineF kTavixMarkBar{250, 290, 580, 290};
inline const QLineF kTavixMarkStem{415, 290, 415, 725};
inline constexpr QPointF kTavixMarkDot{770, 700};
inline constexpr double kTavixMarkDotRadius = 95;
inline constexpr double kTavixMarkTileRadius = 229;

// Paints the mark into `rect`. Without a tile colour only the glyph is drawn.
void paintTavixMark(QPainter &painter, const QRectF &rect, QColor glyphColor, std::optional<QColor> tileColor);

// A 48 x 48 box (design units) showing the mark in its tile form with a white
// glyph; accessible as an image named "Tavix".
class TavixMark : public QWidget {
    Q_OBJECT
public:
    explicit TavixMark(QWidget *parent = nullptr);
    void setTileColor(std::optional<QColor> color);
    std::optional<QColor> tileColor() const { return m_tile; }
    static constexpr double kSize = 48;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_tile;
};

} // namespace tavix::ds4

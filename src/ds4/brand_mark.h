#pragma once
// The product's brand mark: a rounded tile with a U-shaped stroke and a dot,
// drawn from a 1024 x 1024 design space scaled to the target rectangle (x and
// y scaled separately). Drawn in code, so it is sharp at any size.
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <optional>

namespace tavix::ds4 {

enum class TavixMarkForm { glyph, tile };

// Paints the mark into `rect`. Without a tile colour only the glyph is drawn.
void paintTavixMark(QPainter &painter, const QRectF &rect, QColor glyphColor, std::optional<QColor> tileColor);

// A 48 x 48 box showing the mark in its tile form with a white glyph;
// accessible as an image named "Tavix".
class TavixMark : public QWidget {
    Q_OBJECT
public:
    explicit TavixMark(QWidget *parent = nullptr);
    void setTileColor(std::optional<QColor> color);
    std::optional<QColor> tileColor() const { return m_tile; }
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_tile;
};

} // namespace tavix::ds4

#pragma once
// Tiles and the tile grid: a press selects at once, a second press within
// 275 ms is a double press (selects, then acts), a secondary press reports its
// global position.
#include "ds4/live_indicators.h"
#include "ds4/pressable.h"
#include "ds4/switch.h"

#include <QPointer>

namespace tavix::ds4 {

// Columns and tile width of a grid of `availableWidth` with tiles at least
// `minTileWidth` wide, 8 px apart.
struct Ds4TileGridMetrics {
    int columns;
    int tileWidth;
};
Ds4TileGridMetrics ds4TileGridMetrics(double availableWidth, double minTileWidth);

// Lays its tiles out in rows by ds4TileGridMetrics (8 px spacing both ways).
class Ds4TileGrid : public QWidget {
    Q_OBJECT
public:
    explicit Ds4TileGrid(double minTileWidth, QWidget *parent = nullptr);
    void addTile(QWidget *tile);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;
    double m_min;
    QList<QWidget *> m_tiles;
};

// The slide or cue thumbnail of navigators.
class Ds4ThumbnailTile : public Ds4Pressable {
    Q_OBJECT
public:
    struct Fields {
        QWidget *picture = nullptr;
        QString index;
        QString title;
        QString semanticLabel;
        std::optional<QColor> groupColor;
        std::optional<Ds4Tally> tally;
        bool selected = false;
        double aspectRatio = 16.0 / 9.0;
        QString subtitle;
        QString meta;
        bool metaMonospaced = false;
        bool kindMarker = false;
        bool loops = false;
        QString duration;
        std::optional<double> progress;
        QString tooltip;
    };
    explicit Ds4ThumbnailTile(const Fields &fields, QWidget *parent = nullptr);

    std::function<void()> onTap;
    std::function<void()> onDoubleTap;
    std::function<void(const QPoint &globalPos)> onSecondaryTap;

    // The ratio drawn (16:9 when the given one is not positive).
    double aspectRatio() const;
    // Picture area in widget coordinates.
    QRectF pictureRect() const;
    // Where the loop and duration badges sit (their row's rectangle), empty when neither.
    QRectF bottomBadgesRect() const;
    // The separator border shows only on idle tiles (not selected, no tally);
    // otherwise the tally frame draws the outline.
    bool drawsSeparatorBorder() const { return !m_f.selected && !m_f.tally; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void activate() override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 12; }

private:
    double badgeWidth(bool loop) const;
    Fields m_f;
    Ds4DoubleTapGate m_gate;
};

} // namespace tavix::ds4

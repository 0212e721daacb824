#pragma once
// Tiles and the tile grid: a press selects at once, a second press within
// 275 ms is a double press (selects, then acts), a secondary press reports its
// global position.
#include "ds4/live_indicators.h"
#include "ds4/pressable.h"
#include "ds4/switch.h"

#include <QPointer>

namespace tavix::ds4 {

// Space between tiles of a grid, both ways (design units).
inline constexpr double kDs4TileSpacing = 8;

// Columns and tile width of a grid of `availableWidth` with tiles at least
// `minTileWidth` wide (both pixels), kDs4TileSpacing apart.
struct Ds4TileGridMetrics {
    int columns;
    int tileWidth;
};
Ds4TileGridMetrics ds4TileGridMetrics(double availableWidth, double minTileWidth);

// Lays its tiles out in rows by ds4TileGridMetrics (kDs4TileSpacing both ways).
class Ds4TileGrid : public QWidget {
    Q_OBJECT
public:
    // `minTileWidth` in design units.
    explicit Ds4TileGrid(double minTileWidth, QWidget *parent = nullptr);
    void addTile(QWidget *tile);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int place(int width, bool apply) const;
    double m_min;
    QList<QWidget *> m_tiles;
};

// What the thumbnail tile, the media card and the media tile share: a press
// selects (tapped()) and a second press within 275 ms acts as well (onDoubleTap);
// a right press reports its global position; the body shrinks to 0.98 while
// pressed, fills surfaceAlt while hovered (120 ms), wears the tally frame and,
// when idle (not selected, no tally), a separator border. Always enabled.
class Ds4TileBody : public Ds4Pressable {
    Q_OBJECT
public:
    std::function<void()> onDoubleTap;
    std::function<void(const QPoint &globalPos)> onSecondaryTap;

    // Picture area in widget coordinates (pixels).
    // All tile metrics are design units drawn through ds4Px.
    virtual QRectF pictureRect() const = 0;
    bool drawsSeparatorBorder() const { return !m_selected && !m_tally; }
    bool isSelected() const { return m_selected; }
    std::optional<Ds4Tally> tally() const { return m_tally; }
    QColor currentFill() const { return m_box.current().fill; }

protected:
    Ds4TileBody(QWidget *picture, std::optional<Ds4Tally> tally, bool selected, const QString &semanticLabel,
                const QString &tooltip, QWidget *parent);
    // Draws what lies over and under the picture (badges, labels).
    virtual void paintContent(QPainter &p, const Ds4PressState &state) = 0;
    void activate() override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return 12; }
    // A black-at-64 % badge with `text` in the mono style, 4 side padding; pixels.
    static double textBadgeWidth(const QString &text);
    static void paintTextBadge(QPainter &p, const QRectF &rect, const QString &text);

private:
    friend class Ds4TileOverlay;
    void syncBox();
    void placePicture();
    // Badges, labels and the outline, painted over the picture widget.
    void paintOverlay(QPainter &p, const Ds4PressState &state);
    QWidget *m_picture;
    QWidget *m_overlay;
    std::optional<Ds4Tally> m_tally;
    bool m_selected;
    Ds4DoubleTapGate m_gate;
    Ds4DecorationAnimator m_box;
};

// The slide or cue thumbnail of navigators.
class Ds4ThumbnailTile : public Ds4TileBody {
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

    // The ratio drawn (16:9 when the given one is not positive).
    double aspectRatio() const;
    QRectF pictureRect() const override;
    // Where the loop and duration badges sit (their row's rectangle), empty when neither.
    QRectF bottomBadgesRect() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p, const Ds4PressState &state) override;

private:
    double badgeWidth(bool loop) const;
    Fields m_f;
};

// A media item in the media bin's grid: a 16:9 picture over a title and a
// subtitle; a check badge when selected, the tally chip and a duration badge.
class Ds4MediaCard : public Ds4TileBody {
    Q_OBJECT
public:
    struct Fields {
        QWidget *picture = nullptr;
        QString title;
        QString subtitle;
        QString semanticLabel;
        std::optional<Ds4Tally> tally;
        bool selected = false;
        QString duration;
        QString tooltip;
    };
    explicit Ds4MediaCard(const Fields &fields, QWidget *parent = nullptr);
    QRectF pictureRect() const override;
    // Rectangles of the badges (empty when not shown).
    QRectF checkBadgeRect() const;
    QRectF durationBadgeRect() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p, const Ds4PressState &state) override;

private:
    Fields m_f;
};

// The small fixed-size (108 x 82) media item of compact bins.
class Ds4MediaTile : public Ds4TileBody {
    Q_OBJECT
public:
    using Fields = Ds4MediaCard::Fields; // the subtitle is not shown
    explicit Ds4MediaTile(const Fields &fields, QWidget *parent = nullptr);
    static constexpr double kWidth = 108;
    static constexpr double kHeight = 82;
    QRectF pictureRect() const override;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &p, const Ds4PressState &state) override;

private:
    Fields m_f;
};

} // namespace tavix::ds4

/*
 * Lays tiles out in a grid whose column count follows the available width, and draws the tile
 * bodies placed in it. Each body is a pressable widget with an optional picture child and a
 * transparent overlay child stacked above that picture. paintControl draws the backing box beneath
 * the picture; paintOverlay draws the subclass's paintContent plus the selection or tally frame
 * above it. The thumbnail, media card and media tile subclasses each supply pictureRect, their
 * size rules and their badges and text.
 */
#include "ds4/tiles.h"

#include "ds4/assets.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

Ds4TileGridMetrics ds4TileGridMetrics(double availableWidth, double minTileWidth)
{
    const double spacing = ds4Px(kDs4TileSpacing);
    // The column count is how many tiles of the minimum width, each followed by one spacing, fit
    // into the width plus one spacing; it is never below 1. With a spacing of 8, a width of 500
    // and a minimum of 160, that is floor(508/168) = 3 columns, each floor((500 − 16)/3) = 161
    // wide.
    const int n = std::max(1, int(std::floor((availableWidth + spacing) / (minTileWidth + spacing))));
    const int w = int(std::floor((availableWidth - (n - 1) * spacing) / n));
    // A width smaller than the spacings can make w negative; it is clamped to 0.
    return {n, std::max(0, w)};
}

Ds4TileGrid::Ds4TileGrid(double minTileWidth, QWidget *parent) : QWidget(parent), m_min(minTileWidth)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    ds4Watch(this);
}

void Ds4TileGrid::addTile(QWidget *tile)
{
    // The tile is reparented and shown explicitly, because a child added to a widget that is
    // already visible stays hidden. updateGeometry then makes enclosing layouts ask for the new
    // height.
    tile->setParent(this);
    m_tiles.append(tile);
    tile->show();
    updateGeometry();
}

// Places tiles row-major: the column is i modulo the column count. Each row is as tall as its
// tallest tile, and rows are separated by one spacing. With apply false it only measures, which is
// how heightForWidth and sizeHint get the total height.
int Ds4TileGrid::place(int width, bool apply) const
{
    const auto m = ds4TileGridMetrics(width, ds4Px(m_min));
    const int spacing = ds4PxRound(kDs4TileSpacing);
    int y = 0, rowHeight = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int col = i % m.columns;
        if (col == 0 && i > 0) {
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        QWidget *t = m_tiles[i];
        // Tiles that trade height for width are asked for the height at the column width; the
        // others give their size hint's height.
        const int h = t->hasHeightForWidth() ? t->heightForWidth(m.tileWidth) : t->sizeHint().height();
        if (apply)
            t->setGeometry(col * (m.tileWidth + spacing), y, m.tileWidth, h);
        rowHeight = std::max(rowHeight, h);
    }
    // An empty grid is 0 high; otherwise the total is the last row's top plus that row's height.
    return m_tiles.isEmpty() ? 0 : y + rowHeight;
}

int Ds4TileGrid::heightForWidth(int width) const
{
    return place(width, false);
}
QSize Ds4TileGrid::sizeHint() const
{
    // Measured at the minimum tile width, which yields one column.
    const int w = ds4PxCeil(m_min);
    return {w, place(w, false)};
}
void Ds4TileGrid::resizeEvent(QResizeEvent *)
{
    place(width(), true);
}
bool Ds4TileGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        place(width(), true); // the scale changed: tiles and spacing have new sizes
    return QWidget::event(event);
}

// --- tile body ---
// Every length below is in design units and goes through ds4Px where drawn.

namespace {
constexpr double kInset = 4;     // picture inset from the tile's edges
constexpr double kLabelRow = 24; // thumbnail label row under the picture
constexpr double kBadge = 16;    // badge height (and loop badge width)
const QColor kBadgeFill = QColor::fromRgba(0xA3000000);

void paintGlyphBadge(QPainter &p, const QRectF &b, char16_t glyph)
{
    // Rounded dark badge with a white 12 px glyph centred in it; it is used for the kind and loop
    // markers.
    ds4PaintBox(p, b, ds4Px(4), kBadgeFill);
    const double g = ds4Px(12);
    paintDs4Glyph(p, QRectF(b.center() - QPointF(g / 2, g / 2), QSizeF(g, g)), glyph, Qt::white);
}
} // namespace

// Lies over the tile's picture so badges and the frame stay visible above it.
class Ds4TileOverlay : public QWidget {
public:
    explicit Ds4TileOverlay(Ds4TileBody *tile) : QWidget(tile), m_tile(tile)
    {
        // Mouse events pass through to the tile body beneath, so the overlay never takes presses
        // from Ds4Pressable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Painting is delegated to the tile with its current press state, so the overlay shrinks
        // along with the body when pressed.
        m_tile->paintOverlay(p, m_tile->pressState());
    }

private:
    Ds4TileBody *m_tile;
};

Ds4TileBody::Ds4TileBody(QWidget *picture, std::optional<Ds4Tally> tally, bool selected, const QString &semanticLabel,
                         const QString &tooltip, QWidget *parent)
    : Ds4Pressable(parent), m_picture(picture), m_overlay(new Ds4TileOverlay(this)), m_tally(tally),
      m_selected(selected), m_box([this] {
          // The box callback repaints both the body and the overlay, since the frame on the
          // overlay must follow the box.
          update();
          m_overlay->update();
      })
{
    setAccessibleName(semanticLabel);
    if (!tooltip.isEmpty())
        setToolTip(tooltip);
    setOnTap([] {}); // presses are routed in activate()
    if (m_picture) {
        // The picture becomes a child lying under the overlay. It ignores the mouse so presses on
        // it land on the tile body.
        m_picture->setParent(this);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Raised after the picture was reparented, so badges and frames paint over the picture.
    m_overlay->raise();
    // Hover and press changes re-aim the box fill through syncBox.
    connect(this, &Ds4Pressable::pressStateChanged, this, &Ds4TileBody::syncBox);
    syncBox();
    ds4Watch(this);
    // The picture's rectangle and rounded mask scale with the tile. (Not run
    // now: pictureRect() belongs to the subclass, not built yet.)
    connect(&Ds4Environment::instance(), &Ds4Environment::changed, this, [this] {
        if (m_picture)
            placePicture();
    });
}

void Ds4TileBody::syncBox()
{
    const Ds4Colors &c = ds4ColorsOf(this);
    // The target fill is surfaceAlt while hovered and surface otherwise. Each change of hover
    // state sets a new target.
    m_box.setTarget({pressState().hovered ? c.surfaceAlt.color() : c.surface.color(), Qt::transparent, 0, 12});
    m_overlay->update();
}

void Ds4TileBody::activate()
{
    // Select on every press; a second press within the window acts as well.
    const bool isDouble = m_gate.tap();
    // tapped is emitted on every press, before any double-tap handling. The second press of a pair
    // therefore both selects and triggers onDoubleTap.
    emit tapped();
    if (isDouble && onDoubleTap)
        onDoubleTap();
}

void Ds4TileBody::mousePressEvent(QMouseEvent *event)
{
    // Right clicks are consumed here and never reach Ds4Pressable, so they neither press nor tap
    // the tile. The handler receives the global position.
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (onSecondaryTap)
            onSecondaryTap(event->globalPosition().toPoint());
        return;
    }
    Ds4Pressable::mousePressEvent(event);
}

void Ds4TileBody::resizeEvent(QResizeEvent *event)
{
    Ds4Pressable::resizeEvent(event);
    // The overlay always covers the whole tile so it can draw the frame at the tile's edges.
    m_overlay->setGeometry(rect());
    if (m_picture)
        placePicture();
}

void Ds4TileBody::placePicture()
{
    const QRect r = pictureRect().toRect();
    m_picture->setGeometry(r);
    // Clip the picture to the rounded corners of its area.
    m_picture->setMask(
        QRegion(ds4RoundedPath(QRectF(QPointF(0, 0), QSizeF(r.size())), ds4Px(8)).toFillPolygon().toPolygon()));
}

double Ds4TileBody::textBadgeWidth(const QString &text)
{
    // Badge width is 8 px of padding plus the text width of the mono 10 font, rounded up.
    return ds4Px(8) + std::ceil(ds4TextWidth(ds4Font(Ds4Type::mono, 0, 10), text));
}

void Ds4TileBody::paintTextBadge(QPainter &p, const QRectF &rect, const QString &text)
{
    ds4PaintBox(p, rect, ds4Px(4), kBadgeFill);
    ds4PaintText(p, rect, text, ds4Font(Ds4Type::mono, 0, 10), Qt::white, Qt::AlignCenter);
}

namespace {
// Pressed tiles shrink to 0.98 about their centre.
void applyPressScale(QPainter &p, const QRectF &box, bool pressed)
{
    if (!pressed)
        return;
    // Translating to the centre, scaling and translating back keeps the centre fixed. A 200 px
    // wide box loses 4 px, 2 px on each side.
    p.translate(box.center());
    p.scale(0.98, 0.98);
    p.translate(-box.center());
}
} // namespace

void Ds4TileBody::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect());
    applyPressScale(p, box, state.pressed);
    // Booth rings lie outside the frame: keep one pixel for them.
    if (ds4TallyFrameStyle(ds4ThemeOf(this), m_tally, m_selected).ring == Ds4TallyFrameStyle::Ring::outside)
        box.adjust(1, 1, -1, -1);
    ds4PaintBox(p, box, ds4Px(12), m_box.current().fill);
    // A media backdrop fills the picture area; it shows wherever the picture widget does not cover
    // it.
    ds4PaintBox(p, pictureRect(), ds4Px(8), c.mediaBackdrop);
}

void Ds4TileBody::paintOverlay(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QRectF box = QRectF(rect());
    applyPressScale(p, box, state.pressed);
    auto frame = ds4TallyFrameStyle(ds4ThemeOf(this), m_tally, m_selected);
    // The frame's design width becomes a device stroke width before any inset uses it.
    frame.width = ds4StrokePx(frame.width);
    const bool outside = frame.ring == Ds4TallyFrameStyle::Ring::outside;
    if (outside)
        box.adjust(1, 1, -1, -1);
    // Content is painted before the frame so that the frame lies over the badges and text.
    paintContent(p, state);
    const double radius = ds4Px(12);
    if (drawsSeparatorBorder()) {
        // Tiles that draw a separator border get only that hairline; the tally frame and both
        // rings are skipped.
        ds4PaintBox(p, box, radius, Qt::transparent, c.separator, 1);
        return;
    }
    if (frame.width > 0) {
        if (frame.dashed)
            ds4PaintDashedBorder(p, box, radius, frame.color, frame.width, ds4Px(6), ds4Px(4));
        else
            ds4PaintBox(p, box, radius, Qt::transparent, frame.color, frame.width);
    }
    if (frame.ring == Ds4TallyFrameStyle::Ring::inside)
        ds4PaintBox(p, box.adjusted(frame.width, frame.width, -frame.width, -frame.width),
                    ds4InnerRadius(radius, frame.width), Qt::transparent, c.selection, 1);
    else if (outside)
        ds4PaintBox(p, QRectF(rect()), radius + 1, Qt::transparent, c.selection, 1);
}

// --- thumbnail tile ---

Ds4ThumbnailTile::Ds4ThumbnailTile(const Fields &fields, QWidget *parent)
    : Ds4TileBody(fields.picture, fields.tally, fields.selected, fields.semanticLabel, fields.tooltip, parent),
      m_f(fields)
{
    setObjectName(QStringLiteral("ds4-thumbnail-tile-body"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double Ds4ThumbnailTile::aspectRatio() const
{
    // A zero or negative ratio falls back to 16:9.
    return m_f.aspectRatio > 0 ? m_f.aspectRatio : 16.0 / 9.0;
}

QRectF Ds4ThumbnailTile::pictureRect() const
{
    const double inset = ds4Px(kInset);
    const double w = std::max(0.0, width() - 2 * inset);
    return {inset, inset, w, w / aspectRatio()};
}

int Ds4ThumbnailTile::heightForWidth(int width) const
{
    const double w = std::max(0.0, width - 2 * ds4Px(kInset));
    // Picture height plus top inset, gap, label row and bottom inset. At a width of 160 and unit
    // scale: 152/(16/9) = 85.5, plus 36, rounded up to 122.
    return int(std::ceil(w / aspectRatio() + ds4Px(kInset + kInset + kLabelRow + kInset)));
}

QSize Ds4ThumbnailTile::sizeHint() const
{
    const int w = ds4PxCeil(160);
    return {w, heightForWidth(w)};
}

double Ds4ThumbnailTile::badgeWidth(bool loop) const
{
    return loop ? ds4Px(kBadge) : textBadgeWidth(m_f.duration);
}

QRectF Ds4ThumbnailTile::bottomBadgesRect() const
{
    const bool dur = !m_f.duration.isEmpty();
    if (!m_f.loops && !dur)
        return {};
    // Loop badge, a 2 px gap only when both badges exist, then the duration badge.
    const double w =
        (m_f.loops ? badgeWidth(true) : 0) + (m_f.loops && dur ? ds4Px(2) : 0) + (dur ? badgeWidth(false) : 0);
    const QRectF pic = pictureRect();
    // With a progress bar the badges sit 7 px up, clearing the 3 px bar plus 4; otherwise they sit
    // 4 px up.
    const double bottom = ds4Px(m_f.progress ? 7 : 4);
    // The row is right-aligned 4 px inside the picture's right edge.
    return {pic.right() - ds4Px(4) - w, pic.bottom() - bottom - ds4Px(kBadge), w, ds4Px(kBadge)};
}

void Ds4ThumbnailTile::paintContent(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRectF pic = pictureRect();
    const double badge = ds4Px(kBadge), four = ds4Px(4);
    if (m_f.kindMarker)
        paintGlyphBadge(p, QRectF(pic.right() - four - badge, pic.top() + four, badge, badge), Ds4Glyph::kind);
    QRectF row = bottomBadgesRect();
    if (!row.isEmpty()) {
        double x = row.left();
        if (m_f.loops) {
            paintGlyphBadge(p, QRectF(x, row.top(), badge, badge), Ds4Glyph::loop);
            x += badge + ds4Px(2);
        }
        if (!m_f.duration.isEmpty())
            paintTextBadge(p, QRectF(x, row.top(), badgeWidth(false), badge), m_f.duration);
    }
    if (m_f.progress) {
        const double bar = ds4Px(3);
        const QRectF track(pic.left(), pic.bottom() - bar, pic.width(), bar);
        p.fillRect(track, QColor::fromRgba(0x3DFFFFFF));
        // Progress outside 0 to 1 is clamped, so the white fill never leaves the track.
        p.fillRect(QRectF(track.left(), track.top(), track.width() * std::clamp(*m_f.progress, 0.0, 1.0), bar),
                   Qt::white);
    }
    if (m_f.tally)
        ds4PaintTallyChip(p, pic.topLeft() + QPointF(four, four), c, *m_f.tally);

    // Label row: group bar, index, title · subtitle, meta.
    const double top = pic.bottom() + four;
    const double rowH = ds4Px(kLabelRow);
    double x = ds4Px(kInset + 4);
    const double mid = top + rowH / 2;
    // The group bar is 4 wide and 14 tall, centred on the row; without a group colour it uses
    // border.
    ds4PaintBox(p, QRectF(x, mid - ds4Px(7), four, ds4Px(14)), kDs4Pill, m_f.groupColor.value_or(QColor(c.border)));
    x += ds4Px(4 + 6);
    if (!m_f.index.isEmpty()) {
        QFont f = ds4Font(Ds4Type::mono, 0, 11);
        const double w = std::ceil(ds4TextWidth(f, m_f.index));
        ds4PaintText(p, QRectF(x, top, w, rowH), m_f.index, f, c.textTertiary);
        x += w + ds4Px(6);
    }
    double right = width() - ds4Px(8);
    if (!m_f.meta.isEmpty()) {
        QFont f = m_f.metaMonospaced ? ds4Font(Ds4Type::mono, 0, 10) : ds4Font(Ds4Type::caption);
        const double w = std::ceil(ds4TextWidth(f, m_f.meta));
        ds4PaintText(p, QRectF(right - w, top, w, rowH), m_f.meta, f, c.textTertiary);
        right -= w + ds4Px(6);
    }
    QFont titleFont = ds4Font(Ds4Type::small, 500);
    // The title takes its own text width, but no more than the room between the index and the
    // meta.
    const double titleW = std::min(right - x, std::ceil(ds4TextWidth(titleFont, m_f.title)));
    ds4PaintText(p, QRectF(x, top, std::max(0.0, titleW), rowH), m_f.title, titleFont, c.text);
    // The subtitle follows the title with a " · " separator, only while some room remains before
    // the meta.
    if (!m_f.subtitle.isEmpty() && x + titleW < right)
        ds4PaintText(p, QRectF(x + titleW, top, right - x - titleW, rowH), QStringLiteral(" · ") + m_f.subtitle,
                     ds4Font(Ds4Type::caption), c.textTertiary);
}

// --- media card ---

Ds4MediaCard::Ds4MediaCard(const Fields &fields, QWidget *parent)
    : Ds4TileBody(fields.picture, fields.tally, fields.selected, fields.semanticLabel, fields.tooltip, parent),
      m_f(fields)
{
    setObjectName(QStringLiteral("ds4-media-card"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRectF Ds4MediaCard::pictureRect() const
{
    const double inset = ds4Px(kInset);
    const double w = std::max(0.0, width() - 2 * inset);
    return {inset, inset, w, w * 9 / 16};
}

int Ds4MediaCard::heightForWidth(int width) const
{
    const double w = std::max(0.0, width - 2 * ds4Px(kInset));
    // picture, then 4 + title line 16 + subtitle line 14 + 2, inside 4 padding
    return int(std::ceil(w * 9 / 16 + ds4Px(kInset + 4 + 16 + 14 + 2 + kInset)));
}

QSize Ds4MediaCard::sizeHint() const
{
    const int w = ds4PxCeil(160);
    return {w, heightForWidth(w)};
}

QRectF Ds4MediaCard::checkBadgeRect() const
{
    if (!m_f.selected)
        return {};
    // Empty unless selected. paintContent uses the empty result both to skip the badge and to keep
    // the tally at the picture's left inset.
    return {pictureRect().topLeft() + QPointF(ds4Px(4), ds4Px(4)), QSizeF(ds4Px(18), ds4Px(18))};
}

QRectF Ds4MediaCard::durationBadgeRect() const
{
    if (m_f.duration.isEmpty())
        return {};
    const QRectF pic = pictureRect();
    const double w = textBadgeWidth(m_f.duration);
    // Bottom-right of the picture, 4 px in from both edges.
    return {pic.right() - ds4Px(4) - w, pic.bottom() - ds4Px(4 + kBadge), w, ds4Px(kBadge)};
}

void Ds4MediaCard::paintContent(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRectF pic = pictureRect();
    double x = pic.left() + ds4Px(4);
    if (const QRectF check = checkBadgeRect(); !check.isEmpty()) {
        ds4PaintBox(p, check, ds4Px(4), c.accent);
        const double g = ds4Px(14);
        paintDs4Glyph(p, QRectF(check.center() - QPointF(g / 2, g / 2), QSizeF(g, g)), Ds4Glyph::check, Qt::white);
        // The tally chip then starts 4 px after the check badge.
        x = check.right() + ds4Px(4);
    }
    if (m_f.tally) {
        // Centred on the 18 high check badge's row.
        ds4PaintTallyChip(p, QPointF(x, pic.top() + ds4Px(4 + (m_f.selected ? 1 : 0))), c, *m_f.tally);
    }
    if (const QRectF d = durationBadgeRect(); !d.isEmpty())
        paintTextBadge(p, d, m_f.duration);
    const double left = ds4Px(kInset + 4), w = width() - 2 * left;
    double y = pic.bottom() + ds4Px(4);
    // The title line is 16 high, with the subtitle line of 14 directly under it.
    ds4PaintText(p, QRectF(left, y, w, ds4Px(16)), m_f.title, ds4Font(Ds4Type::small, 500), c.text);
    y += ds4Px(16);
    ds4PaintText(p, QRectF(left, y, w, ds4Px(14)), m_f.subtitle, ds4Font(Ds4Type::caption), c.textTertiary);
}

// --- media tile ---

Ds4MediaTile::Ds4MediaTile(const Fields &fields, QWidget *parent)
    : Ds4TileBody(fields.picture, fields.tally, fields.selected, fields.semanticLabel, fields.tooltip, parent),
      m_f(fields)
{
    setObjectName(QStringLiteral("ds4-media-tile-body"));
    // The size is fixed, and the picture height below is fixed at 56 whatever the width.
    ds4SetFixedSize(this, {kWidth, kHeight});
}

QRectF Ds4MediaTile::pictureRect() const
{
    const double inset = ds4Px(kInset);
    return {inset, inset, width() - 2 * inset, ds4Px(56)};
}

QSize Ds4MediaTile::sizeHint() const
{
    return {ds4PxCeil(kWidth), ds4PxCeil(kHeight)};
}

void Ds4MediaTile::paintContent(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRectF pic = pictureRect();
    const double four = ds4Px(4);
    if (m_f.tally)
        ds4PaintTallyChip(p, pic.topLeft() + QPointF(four, four), c, *m_f.tally);
    if (!m_f.duration.isEmpty()) {
        const double w = textBadgeWidth(m_f.duration);
        // The duration badge sits at the picture's bottom-right corner, 4 px in from both edges.
        paintTextBadge(p, QRectF(pic.right() - four - w, pic.bottom() - four - ds4Px(kBadge), w, ds4Px(kBadge)),
                       m_f.duration);
    }
    // The title line: 14 high under the picture, what is left of the 82.
    ds4PaintText(p, QRectF(ds4Px(kInset + 2), pic.bottom() + four, width() - ds4Px(2 * kInset + 4), ds4Px(14)),
                 m_f.title, ds4Font(Ds4Type::caption), c.text);
}

} // namespace tavix::ds4

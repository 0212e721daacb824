#include "ds4/tiles.h"

#include "ds4/assets.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

Ds4TileGridMetrics ds4TileGridMetrics(double availableWidth, double minTileWidth)
{
    constexpr double spacing = 8;
    const int n = std::max(1, int(std::floor((availableWidth + spacing) / (minTileWidth + spacing))));
    const int w = int(std::floor((availableWidth - (n - 1) * spacing) / n));
    return {n, std::max(0, w)};
}

Ds4TileGrid::Ds4TileGrid(double minTileWidth, QWidget *parent) : QWidget(parent), m_min(minTileWidth)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Ds4TileGrid::addTile(QWidget *tile)
{
    tile->setParent(this);
    m_tiles.append(tile);
    tile->show();
    updateGeometry();
}

int Ds4TileGrid::place(int width, bool apply) const
{
    const auto m = ds4TileGridMetrics(width, m_min);
    int y = 0, rowHeight = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int col = i % m.columns;
        if (col == 0 && i > 0) {
            y += rowHeight + 8;
            rowHeight = 0;
        }
        QWidget *t = m_tiles[i];
        const int h = t->hasHeightForWidth() ? t->heightForWidth(m.tileWidth) : t->sizeHint().height();
        if (apply)
            t->setGeometry(col * (m.tileWidth + 8), y, m.tileWidth, h);
        rowHeight = std::max(rowHeight, h);
    }
    return m_tiles.isEmpty() ? 0 : y + rowHeight;
}

int Ds4TileGrid::heightForWidth(int width) const
{
    return place(width, false);
}
QSize Ds4TileGrid::sizeHint() const
{
    return {int(m_min), place(int(m_min), false)};
}
void Ds4TileGrid::resizeEvent(QResizeEvent *)
{
    place(width(), true);
}

// --- tile body ---

namespace {
constexpr double kLabelRow = 24;
constexpr double kBadge = 16;
const QColor kBadgeFill = QColor::fromRgba(0xA3000000);

void paintGlyphBadge(QPainter &p, const QRectF &b, char16_t glyph)
{
    ds4PaintBox(p, b, 4, kBadgeFill);
    paintDs4Glyph(p, QRectF(b.center() - QPointF(6, 6), QSizeF(12, 12)), glyph, Qt::white);
}
} // namespace

// Lies over the tile's picture so badges and the frame stay visible above it.
class Ds4TileOverlay : public QWidget {
public:
    explicit Ds4TileOverlay(Ds4TileBody *tile) : QWidget(tile), m_tile(tile)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_tile->paintOverlay(p, m_tile->pressState());
    }

private:
    Ds4TileBody *m_tile;
};

Ds4TileBody::Ds4TileBody(QWidget *picture, std::optional<Ds4Tally> tally, bool selected, const QString &semanticLabel,
                         const QString &tooltip, QWidget *parent)
    : Ds4Pressable(parent), m_picture(picture), m_overlay(new Ds4TileOverlay(this)), m_tally(tally),
      m_selected(selected), m_box([this] {
          update();
          m_overlay->update();
      })
{
    setAccessibleName(semanticLabel);
    if (!tooltip.isEmpty())
        setToolTip(tooltip);
    setOnTap([] {}); // presses are routed in activate()
    if (m_picture) {
        m_picture->setParent(this);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_overlay->raise();
    connect(this, &Ds4Pressable::pressStateChanged, this, &Ds4TileBody::syncBox);
    syncBox();
}

void Ds4TileBody::syncBox()
{
    const Ds4Colors &c = ds4ColorsOf(this);
    m_box.setTarget({pressState().hovered ? c.surfaceAlt.color() : c.surface.color(), Qt::transparent, 0, 12});
    m_overlay->update();
}

void Ds4TileBody::activate()
{
    // Select on every press; a second press within the window acts as well.
    const bool isDouble = m_gate.tap();
    if (onTap)
        onTap();
    if (isDouble && onDoubleTap)
        onDoubleTap();
    emit tapped();
}

void Ds4TileBody::mousePressEvent(QMouseEvent *event)
{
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
    m_overlay->setGeometry(rect());
    if (m_picture) {
        const QRect r = pictureRect().toRect();
        m_picture->setGeometry(r);
        // Clip the picture to the rounded corners of its area.
        m_picture->setMask(
            QRegion(ds4RoundedPath(QRectF(QPointF(0, 0), QSizeF(r.size())), 8).toFillPolygon().toPolygon()));
    }
}

double Ds4TileBody::textBadgeWidth(const QString &text)
{
    return 8 + std::ceil(ds4TextWidth(ds4Font(Ds4Type::mono, 0, 10), text));
}

void Ds4TileBody::paintTextBadge(QPainter &p, const QRectF &rect, const QString &text)
{
    ds4PaintBox(p, rect, 4, kBadgeFill);
    ds4PaintText(p, rect, text, ds4Font(Ds4Type::mono, 0, 10), Qt::white, Qt::AlignCenter);
}

namespace {
// Pressed tiles shrink to 0.98 about their centre.
void applyPressScale(QPainter &p, const QRectF &box, bool pressed)
{
    if (!pressed)
        return;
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
    ds4PaintBox(p, box, 12, m_box.current().fill);
    ds4PaintBox(p, pictureRect(), 8, c.mediaBackdrop);
}

void Ds4TileBody::paintOverlay(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QRectF box = QRectF(rect());
    applyPressScale(p, box, state.pressed);
    const auto frame = ds4TallyFrameStyle(ds4ThemeOf(this), m_tally, m_selected);
    const bool outside = frame.ring == Ds4TallyFrameStyle::Ring::outside;
    if (outside)
        box.adjust(1, 1, -1, -1);
    paintContent(p, state);
    if (drawsSeparatorBorder()) {
        ds4PaintBox(p, box, 12, Qt::transparent, c.separator, 1);
        return;
    }
    if (frame.width > 0) {
        if (frame.dashed)
            ds4PaintDashedBorder(p, box, 12, frame.color, frame.width, 6, 4);
        else
            ds4PaintBox(p, box, 12, Qt::transparent, frame.color, frame.width);
    }
    if (frame.ring == Ds4TallyFrameStyle::Ring::inside)
        ds4PaintBox(p, box.adjusted(frame.width, frame.width, -frame.width, -frame.width),
                    ds4InnerRadius(12, frame.width), Qt::transparent, c.selection, 1);
    else if (outside)
        ds4PaintBox(p, QRectF(rect()), 13, Qt::transparent, c.selection, 1);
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
    return m_f.aspectRatio > 0 ? m_f.aspectRatio : 16.0 / 9.0;
}

QRectF Ds4ThumbnailTile::pictureRect() const
{
    const double w = std::max(0.0, width() - 8.0);
    return {4, 4, w, w / aspectRatio()};
}

int Ds4ThumbnailTile::heightForWidth(int width) const
{
    const double w = std::max(0.0, width - 8.0);
    return int(std::ceil(4 + w / aspectRatio() + 4 + kLabelRow + 4));
}

QSize Ds4ThumbnailTile::sizeHint() const
{
    return {160, heightForWidth(160)};
}

double Ds4ThumbnailTile::badgeWidth(bool loop) const
{
    return loop ? kBadge : textBadgeWidth(m_f.duration);
}

QRectF Ds4ThumbnailTile::bottomBadgesRect() const
{
    const bool dur = !m_f.duration.isEmpty();
    if (!m_f.loops && !dur)
        return {};
    const double w = (m_f.loops ? badgeWidth(true) : 0) + (m_f.loops && dur ? 2 : 0) + (dur ? badgeWidth(false) : 0);
    const QRectF pic = pictureRect();
    const double bottom = m_f.progress ? 7 : 4;
    return {pic.right() - 4 - w, pic.bottom() - bottom - kBadge, w, kBadge};
}

void Ds4ThumbnailTile::paintContent(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRectF pic = pictureRect();
    if (m_f.kindMarker)
        paintGlyphBadge(p, QRectF(pic.right() - 4 - kBadge, pic.top() + 4, kBadge, kBadge), Ds4Glyph::kind);
    QRectF row = bottomBadgesRect();
    if (!row.isEmpty()) {
        double x = row.left();
        if (m_f.loops) {
            paintGlyphBadge(p, QRectF(x, row.top(), kBadge, kBadge), Ds4Glyph::loop);
            x += kBadge + 2;
        }
        if (!m_f.duration.isEmpty())
            paintTextBadge(p, QRectF(x, row.top(), badgeWidth(false), kBadge), m_f.duration);
    }
    if (m_f.progress) {
        const QRectF track(pic.left(), pic.bottom() - 3, pic.width(), 3);
        p.fillRect(track, QColor::fromRgba(0x3DFFFFFF));
        p.fillRect(QRectF(track.left(), track.top(), track.width() * std::clamp(*m_f.progress, 0.0, 1.0), 3),
                   Qt::white);
    }
    if (m_f.tally)
        ds4PaintTallyChip(p, pic.topLeft() + QPointF(4, 4), c, *m_f.tally);

    // Label row: group bar, index, title · subtitle, meta.
    const double top = pic.bottom() + 4;
    double x = 4 + 4;
    const double mid = top + kLabelRow / 2;
    ds4PaintBox(p, QRectF(x, mid - 7, 4, 14), kDs4Pill, m_f.groupColor.value_or(QColor(c.border)));
    x += 4 + 6;
    if (!m_f.index.isEmpty()) {
        QFont f = ds4Font(Ds4Type::mono, 0, 11);
        const double w = std::ceil(ds4TextWidth(f, m_f.index));
        ds4PaintText(p, QRectF(x, top, w, kLabelRow), m_f.index, f, c.textTertiary);
        x += w + 6;
    }
    double right = width() - 8;
    if (!m_f.meta.isEmpty()) {
        QFont f = m_f.metaMonospaced ? ds4Font(Ds4Type::mono, 0, 10) : ds4Font(Ds4Type::caption);
        const double w = std::ceil(ds4TextWidth(f, m_f.meta));
        ds4PaintText(p, QRectF(right - w, top, w, kLabelRow), m_f.meta, f, c.textTertiary);
        right -= w + 6;
    }
    QFont titleFont = ds4Font(Ds4Type::small, 500);
    const double titleW = std::min(right - x, ds4TextWidth(titleFont, m_f.title));
    ds4PaintText(p, QRectF(x, top, std::max(0.0, titleW), kLabelRow), m_f.title, titleFont, c.text);
    if (!m_f.subtitle.isEmpty() && x + titleW < right)
        ds4PaintText(p, QRectF(x + titleW, top, right - x - titleW, kLabelRow), QStringLiteral(" · ") + m_f.subtitle,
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
    const double w = std::max(0.0, width() - 8.0);
    return {4, 4, w, w * 9 / 16};
}

int Ds4MediaCard::heightForWidth(int width) const
{
    const double w = std::max(0.0, width - 8.0);
    // picture, then 4 + title line 16 + subtitle line 14 + 2, inside 4 px padding
    return int(std::ceil(4 + w * 9 / 16 + 4 + 16 + 14 + 2 + 4));
}

QSize Ds4MediaCard::sizeHint() const
{
    return {160, heightForWidth(160)};
}

QRectF Ds4MediaCard::checkBadgeRect() const
{
    if (!m_f.selected)
        return {};
    return {pictureRect().topLeft() + QPointF(4, 4), QSizeF(18, 18)};
}

QRectF Ds4MediaCard::durationBadgeRect() const
{
    if (m_f.duration.isEmpty())
        return {};
    const QRectF pic = pictureRect();
    const double w = textBadgeWidth(m_f.duration);
    return {pic.right() - 4 - w, pic.bottom() - 4 - kBadge, w, kBadge};
}

void Ds4MediaCard::paintContent(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRectF pic = pictureRect();
    double x = pic.left() + 4;
    if (const QRectF check = checkBadgeRect(); !check.isEmpty()) {
        ds4PaintBox(p, check, 4, c.accent);
        paintDs4Glyph(p, QRectF(check.center() - QPointF(7, 7), QSizeF(14, 14)), Ds4Glyph::check, Qt::white);
        x = check.right() + 4;
    }
    if (m_f.tally) {
        // Centred on the 18 px check badge's row.
        ds4PaintTallyChip(p, QPointF(x, pic.top() + 4 + (m_f.selected ? 1 : 0)), c, *m_f.tally);
    }
    if (const QRectF d = durationBadgeRect(); !d.isEmpty())
        paintTextBadge(p, d, m_f.duration);
    const double left = 4 + 4, w = width() - 16;
    double y = pic.bottom() + 4;
    ds4PaintText(p, QRectF(left, y, w, 16), m_f.title, ds4Font(Ds4Type::small, 500), c.text);
    y += 16;
    ds4PaintText(p, QRectF(left, y, w, 14), m_f.subtitle, ds4Font(Ds4Type::caption), c.textTertiary);
}

// --- media tile ---

Ds4MediaTile::Ds4MediaTile(const Fields &fields, QWidget *parent)
    : Ds4TileBody(fields.picture, fields.tally, fields.selected, fields.semanticLabel, fields.tooltip, parent),
      m_f(fields)
{
    setObjectName(QStringLiteral("ds4-media-tile-body"));
    setFixedSize(108, 82);
}

QRectF Ds4MediaTile::pictureRect() const
{
    return {4, 4, width() - 8.0, 56};
}

void Ds4MediaTile::paintContent(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRectF pic = pictureRect();
    if (m_f.tally)
        ds4PaintTallyChip(p, pic.topLeft() + QPointF(4, 4), c, *m_f.tally);
    if (!m_f.duration.isEmpty()) {
        const double w = textBadgeWidth(m_f.duration);
        paintTextBadge(p, QRectF(pic.right() - 4 - w, pic.bottom() - 4 - kBadge, w, kBadge), m_f.duration);
    }
    ds4PaintText(p, QRectF(4 + 2, pic.bottom() + 4, width() - 8 - 4, 14), m_f.title, ds4Font(Ds4Type::caption), c.text);
}

} // namespace tavix::ds4

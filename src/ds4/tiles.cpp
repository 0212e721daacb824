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

int Ds4TileGrid::heightForWidth(int width) const { return place(width, false); }
QSize Ds4TileGrid::sizeHint() const { return {int(m_min), place(int(m_min), false)}; }
void Ds4TileGrid::resizeEvent(QResizeEvent *) { place(width(), true); }

// --- thumbnail tile ---

namespace {
constexpr double kLabelRow = 24;
constexpr double kBadge = 16;
}

Ds4ThumbnailTile::Ds4ThumbnailTile(const Fields &fields, QWidget *parent) : Ds4Pressable(parent), m_f(fields)
{
    setObjectName(QStringLiteral("ds4-thumbnail-tile-body"));
    setAccessibleName(m_f.semanticLabel);
    if (!m_f.tooltip.isEmpty())
        setToolTip(m_f.tooltip);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setOnTap([] {}); // presses are routed in activate()
    if (m_f.picture) {
        m_f.picture->setParent(this);
        m_f.picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

double Ds4ThumbnailTile::aspectRatio() const { return m_f.aspectRatio > 0 ? m_f.aspectRatio : 16.0 / 9.0; }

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

QSize Ds4ThumbnailTile::sizeHint() const { return {160, heightForWidth(160)}; }

double Ds4ThumbnailTile::badgeWidth(bool loop) const
{
    if (loop)
        return kBadge;
    QFont f = ds4Font(Ds4Type::mono, 0, 10);
    return 8 + std::ceil(ds4TextWidth(f, m_f.duration));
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

void Ds4ThumbnailTile::activate()
{
    // Select on every press; a second press within the window acts as well.
    const bool isDouble = m_gate.tap();
    if (onTap)
        onTap();
    if (isDouble && onDoubleTap)
        onDoubleTap();
    emit tapped();
}

void Ds4ThumbnailTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (onSecondaryTap)
            onSecondaryTap(event->globalPosition().toPoint());
        return;
    }
    Ds4Pressable::mousePressEvent(event);
}

void Ds4ThumbnailTile::resizeEvent(QResizeEvent *event)
{
    Ds4Pressable::resizeEvent(event);
    if (m_f.picture)
        m_f.picture->setGeometry(pictureRect().toRect());
}

void Ds4ThumbnailTile::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    // Pressed tiles shrink to 0.98 about their centre.
    if (state.pressed) {
        p.translate(box.center());
        p.scale(0.98, 0.98);
        p.translate(-box.center());
    }
    ds4PaintBox(p, box, 12, state.hovered ? c.surfaceAlt : c.surface);
    const QRectF pic = pictureRect();
    ds4PaintBox(p, pic, 8, c.mediaBackdrop);

    const QColor badgeFill = QColor::fromRgba(0xA3000000);
    if (m_f.kindMarker) {
        const QRectF b(pic.right() - 4 - kBadge, pic.top() + 4, kBadge, kBadge);
        ds4PaintBox(p, b, 4, badgeFill);
        paintDs4Glyph(p, b.adjusted(2, 2, -2, -2), 0xE029, Qt::white);
    }
    QRectF row = bottomBadgesRect();
    if (!row.isEmpty()) {
        double x = row.left();
        if (m_f.loops) {
            const QRectF b(x, row.top(), kBadge, kBadge);
            ds4PaintBox(p, b, 4, badgeFill);
            paintDs4Glyph(p, b.adjusted(2, 2, -2, -2), 0xE08A, Qt::white);
            x += kBadge + 2;
        }
        if (!m_f.duration.isEmpty()) {
            const QRectF b(x, row.top(), badgeWidth(false), kBadge);
            ds4PaintBox(p, b, 4, badgeFill);
            ds4PaintText(p, b, m_f.duration, ds4Font(Ds4Type::mono, 0, 10), Qt::white, Qt::AlignCenter);
        }
    }
    if (m_f.progress) {
        const QRectF track(pic.left(), pic.bottom() - 3, pic.width(), 3);
        p.fillRect(track, QColor::fromRgba(0x3DFFFFFF));
        p.fillRect(QRectF(track.left(), track.top(), track.width() * std::clamp(*m_f.progress, 0.0, 1.0), 3),
                   Qt::white);
    }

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
        ds4PaintText(p, QRectF(x + titleW, top, right - x - titleW, kLabelRow),
                     QStringLiteral(" · ") + m_f.subtitle, ds4Font(Ds4Type::caption), c.textTertiary);
    if (m_f.tally) {
        Ds4TallyChip chip(*m_f.tally);
        const QSize hint = chip.sizeHint();
        chip.resize(hint);
        p.save();
        p.translate(pic.topLeft() + QPointF(4, 4));
        chip.render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        p.restore();
    }
    if (drawsSeparatorBorder()) {
        ds4PaintBox(p, box, 12, Qt::transparent, c.separator, 1);
        return;
    }
    const auto frame = ds4TallyFrameStyle(ds4ThemeOf(this), m_f.tally, m_f.selected);
    if (frame.width > 0) {
        if (frame.dashed)
            ds4PaintDashedBorder(p, box, 12, frame.color, frame.width, 6, 4);
        else
            ds4PaintBox(p, box, 12, Qt::transparent, frame.color, frame.width);
    }
    if (frame.ring == Ds4TallyFrameStyle::Ring::inside)
        ds4PaintBox(p, box.adjusted(frame.width, frame.width, -frame.width, -frame.width),
                    ds4InnerRadius(12, frame.width), Qt::transparent, c.selection, 1);
}

} // namespace tavix::ds4

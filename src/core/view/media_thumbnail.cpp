/*
 * Draws one media item as a cropped preview, a type glyph or a restore badge. shows() picks the
 * case from the restore hooks, MediaPresence and the cached preview, and paintEvent draws that
 * case. Presence listeners on the file and preview paths only schedule repaints, and setItem swaps
 * them and the cached preview for a new item.
 */
#include "core/view/media_thumbnail.h"

#include "ds4/assets.h"
#include "ds4/scope.h"

#include <QImageReader>
#include <QPainter>

namespace tavix::core {

namespace {
constexpr char16_t kVideoGlyph = 0xE0B5;
constexpr char16_t kPictureGlyph = 0xE057;
constexpr char16_t kDownloadingGlyph = 0xE043;
constexpr char16_t kNotInBackupGlyph = 0xE031;
} // namespace

Ds4MediaThumbnail::Ds4MediaThumbnail(const MediaItemRecord &item, int cacheWidth, QWidget *parent,
                                     MediaPresence &presence, MediaRestoreState restore)
    : QWidget(parent), m_item(item), m_cacheWidth(cacheWidth), m_presence(presence), m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("ds4-media-thumbnail"));
    listen();
}

Ds4MediaThumbnail::~Ds4MediaThumbnail()
{
    unlisten();
}

QString Ds4MediaThumbnail::filePath() const
{
    return m_item.filePath.trimmed();
}

QString Ds4MediaThumbnail::previewPath() const
{
    if (m_item.type == MediaItemType::image)
        return filePath();
    // An image previews from its own file; a video from its thumbnail path, empty when it has
    // none.
    return m_item.thumbnailPath.value_or(QString()).trimmed();
}

void Ds4MediaThumbnail::listen()
{
    // Only non-empty paths are listened to; for an image both paths are the same, so two listeners
    // are registered on it, and each pair is kept for unlisten.
    for (const QString &path : {filePath(), previewPath()}) {
        if (path.isEmpty())
            continue;
        const auto id = m_presence.addListener(path, [this] { update(); });
        m_listeners.emplace_back(path, id);
    }
}

void Ds4MediaThumbnail::unlisten()
{
    for (const auto &[path, id] : m_listeners)
        m_presence.removeListener(path, id);
    m_listeners.clear();
}

void Ds4MediaThumbnail::setItem(const MediaItemRecord &item)
{
    unlisten();
    m_item = item;
    // Clearing the cached path makes the next paint decode the new item's preview.
    m_preview = QImage();
    m_previewFor.clear();
    m_previewFailed = false;
    listen();
    update();
}

void Ds4MediaThumbnail::refresh()
{
    update();
}

const QImage &Ds4MediaThumbnail::preview() const
{
    const QString path = previewPath();
    // Decoding happens only when the preview path differs from the one last tried; a failed read
    // stays cached as a null image until the path changes.
    if (path != m_previewFor) {
        m_previewFor = path;
        m_previewFailed = false;
        // Decoded at the cache width, never at the file's full size.
        QImageReader reader(path);
        const QSize full = reader.size();
        // Only shrinks, and only with a positive cache width: a 1920×1080 file at width 100 is
        // read at 100×56 (1080·100/1920 = 56.25, truncated), with a height of at least 1.
        if (full.isValid() && full.width() > m_cacheWidth && m_cacheWidth > 0)
            reader.setScaledSize(QSize(m_cacheWidth, std::max(1, full.height() * m_cacheWidth / full.width())));
        m_preview = reader.read();
        m_previewFailed = m_preview.isNull();
    }
    return m_preview;
}

Ds4MediaThumbnail::Shows Ds4MediaThumbnail::shows() const
{
    const QString file = filePath();
    // Order decides: a download under way beats the not-in-backup badge, which shows only while
    // the file is not here; a picture needs a preview path that is here and decodes.
    if (m_restore.isAwaited && m_restore.isAwaited(file))
        return Shows::downloadingBadge;
    if (m_restore.isMissingFromBackup && m_restore.isMissingFromBackup(file) && !m_presence.isHere(file))
        return Shows::notInBackupBadge;
    const QString preview = previewPath();
    if (!preview.isEmpty() && m_presence.isHere(preview) && !this->preview().isNull())
        return Shows::picture;
    return Shows::glyph;
}

void Ds4MediaThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto &colors = ds4::ds4ThemeOf(this).colors();
    const QRectF box = rect();
    const Shows what = shows();

    if (what == Shows::picture) {
        // Cover: fill the box, cropping the overflow, centred.
        const QImage &img = preview();
        // A 100×56 picture in a 100×64 box scales to about 114×64 and starts about 7 pixels left
        // of the box, the overflow clipped.
        const QSizeF scaled = QSizeF(img.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        p.setClipRect(box);
        p.drawImage(target, img);
        return;
    }
    if (what == Shows::glyph) {
        const char16_t glyph = m_item.type == MediaItemType::video ? kVideoGlyph : kPictureGlyph;
        const QRectF icon(box.center().x() - 10, box.center().y() - 10, 20, 20);
        ds4::paintDs4Glyph(p, icon, glyph, QColor::fromRgba(0xB3FFFFFF));
        return;
    }

    const bool downloading = what == Shows::downloadingBadge;
    const QString label = downloading ? QStringLiteral("Downloading") : QStringLiteral("Not in your backup");
    const bool compact = compactBadge();
    const double iconSize = compact ? 16 : 22;
    const double gap = compact ? 2 : 6;
    QFont font(QStringLiteral("IBMPlexSans"));
    font.setPixelSize(compact ? 11 : 12);
    font.setWeight(QFont::Normal);
    p.fillRect(box, colors.surfaceAlt);
    // Room for two lines of label, 4 pixels in from each side.
    const QRectF textBox(4, 0, std::max(0.0, box.width() - 8), QFontMetricsF(font).height() * 2);
    const double labelHeight =
        QFontMetricsF(font).boundingRect(textBox, Qt::AlignHCenter | Qt::TextWordWrap, label).height();
    // The icon, gap and label (at most two lines high) are centred together vertically.
    const double top = box.center().y() - (iconSize + gap + std::min(labelHeight, textBox.height())) / 2;
    ds4::paintDs4Glyph(p, QRectF(box.center().x() - iconSize / 2, top, iconSize, iconSize),
                       downloading ? kDownloadingGlyph : kNotInBackupGlyph, colors.textSecondary);
    p.setFont(font);
    p.setPen(colors.textSecondary);
    // Eliding at twice the width keeps the wrapped label to about two lines.
    const QString elided = QFontMetricsF(font).elidedText(label, Qt::ElideRight, textBox.width() * 2);
    p.drawText(QRectF(4, top + iconSize + gap, textBox.width(), textBox.height()),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, elided);
}

} // namespace tavix::core

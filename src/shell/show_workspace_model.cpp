/*
 * Turns workspace cards into what the show grid draws: tile numbers, titles, tally and spoken
 * labels, theme-mapped group colours, video badges and card pictures. A card picture takes three
 * calls in order. workspaceCardPictureJob snapshots the slide, the picture path and which of its
 * files are still arriving into a job with a cache key. workspaceCardPictureKey adds the target
 * size and pixel ratio to that key. renderWorkspaceCardPicture then paints from the job alone,
 * with a private MediaPresence built from that snapshot rather than the shared one. Zoom maps to
 * minimum tile widths through two separate curves, one for the show grid and one for the
 * workspace.
 */
#include "shell/show_workspace_model.h"

#include "core/media/media_presence.h"
#include "slides/slide_canvas.h"
#include "slides/video_background.h"

#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavix::shell {

// An absent group gives no colour; each listed group maps to one fixed colour.
std::optional<QColor> slideGroupColor(const std::optional<slides::SlideGroup> &group)
{
    if (!group)
        return std::nullopt;
    switch (*group) {
    case slides::SlideGroup::preShow:
        return QColor(0x6C8CE8);
    case slides::SlideGroup::music:
        return QColor(0x2DB9D4);
    case slides::SlideGroup::message:
        return QColor(0xE1A93B);
    case slides::SlideGroup::response:
        return QColor(0x0891B2);
    case slides::SlideGroup::media:
        return QColor(0xB07BE8);
    case slides::SlideGroup::utility:
        return QColor(0x8792A0);
    }
    // Reached only for a group value outside the listed cases.
    return std::nullopt;
}

WorkspaceTileData workspaceTileFor(const TavixWorkspaceCardData &card, int index)
{
    WorkspaceTileData t;
    // The index is zero-based and shown one-based: index 2 with a blank label gives number "3" and
    // title "Slide 3".
    const QString n = QString::number(index + 1);
    t.number = n;
    const QString label = card.label.trimmed();
    t.title = label.isEmpty() ? QStringLiteral("Slide ") + n : label;
    // The parts are joined with commas, as in "Slide 3, Chorus, LIVE"; a blank label adds no part.
    QStringList spoken{QStringLiteral("Slide ") + n};
    if (!label.isEmpty())
        spoken.append(label);
    // Only live and preview set a tally. Selected is reported separately, and only when it is the
    // card's single state, so a live card is never also selected.
    if (card.state == TavixWorkspaceCardState::live) {
        t.tally = WorkspaceTileTally::live;
        spoken.append(QStringLiteral("LIVE"));
    } else if (card.state == TavixWorkspaceCardState::preview) {
        t.tally = WorkspaceTileTally::preview;
        spoken.append(QStringLiteral("PREVIEW"));
    }
    t.selected = card.state == TavixWorkspaceCardState::selected;
    if (t.selected)
        spoken.append(QStringLiteral("selected"));
    t.semanticLabel = spoken.join(QStringLiteral(", "));
    // A song section's colour, read as ARGB, takes priority over the slide group's colour.
    if (card.slot.section)
        t.groupColor = QColor::fromRgba(QRgb(card.slot.section->color));
    else
        t.groupColor = slideGroupColor(card.slide.group);
    // Non-positive and NaN aspect ratios fall back to 16/9.
    t.aspectRatio = card.slide.aspectRatio > 0 ? card.slide.aspectRatio : 16.0 / 9.0;
    return t;
}

double showGridMinTileWidth(double zoom)
{
    // Zoom is clamped first, then mapped by two linear pieces that meet at 250 for zoom 0.18. Zoom
    // 0 gives 150, 0.09 gives 200, 0.18 gives 250 and 1 gives 300.
    const double z = std::clamp(zoom, 0.0, 1.0);
    if (z <= 0.18)
        return 150 + z * 100 / 0.18;
    return 250 + (z - 0.18) * 50 / 0.82;
}

double workspaceMinTileWidth(double zoom)
{
    // A single linear ramp from 150 at zoom 0 to 300 at zoom 1, so 0.5 gives 225.
    return 150 + std::clamp(zoom, 0.0, 1.0) * 150;
}

// A ten-entry palette built once; each entry pairs with the theme colour at the same index.
const std::array<QRgb, 10> &canonicalGroupColors()
{
    static const std::array<QRgb, 10> colors{0xFF6B7280, 0xFF2563EB, 0xFF0F9488, 0xFF059669, 0xFF65A30D,
                                             0xFFCA8A04, 0xFFEA580C, 0xFFE11D48, 0xFF9333EA, 0xFF92400E};
    return colors;
}

QColor themedGroupColor(const QColor &color, const std::array<QColor, 10> &themeGroupColors)
{
    // The match compares the full ARGB value, alpha included, so a palette colour with a different
    // alpha is returned unchanged.
    const QRgb argb = color.rgba();
    const auto &canon = canonicalGroupColors();
    for (std::size_t i = 0; i < canon.size(); ++i)
        if (canon.at(i) == argb)
            return themeGroupColors.at(i);
    // Colours outside the palette pass through as they are.
    return color;
}

QString formatMediaDuration(std::int64_t ms)
{
    // Negative input counts as zero, and milliseconds are truncated to whole seconds.
    const std::int64_t total = std::max<std::int64_t>(0, ms) / 1000;
    const std::int64_t h = total / 3600, m = (total / 60) % 60, s = total % 60;
    // Hours appear only when nonzero: 3725000 ms gives "1:02:05" while 65000 ms gives "01:05".
    // Minutes are always padded to two digits.
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QChar('0')).arg(s, 2, 10, QChar('0'));
}

SlideBadges slideBadges(const slides::Slide *slide, const QList<core::MediaItemRecord> &managedMedia)
{
    SlideBadges b;
    // A null slide gives the default badges.
    if (!slide)
        return b;
    const slides::SlideBackground &bg = slide->background;
    std::optional<std::int64_t> duration;
    // A background video with a non-blank path takes precedence, and video elements are then not
    // looked at.
    if (bg.videoPath && !bg.videoPath->trimmed().isEmpty()) {
        b.hasVideo = true;
        b.loops = bg.videoLoop;
        // With a non-blank media key the duration is found by key; otherwise by the exact,
        // untrimmed file path.
        const QString key = bg.videoMediaKey.value_or(QString()).trimmed();
        if (!key.isEmpty()) {
            for (const auto &item : managedMedia)
                if (item.mediaKey == key) {
                    duration = item.durationMs;
                    break;
                }
        } else {
            for (const auto &item : managedMedia)
                if (item.filePath == *bg.videoPath) {
                    duration = item.durationMs;
                    break;
                }
        }
    } else {
        // Only the first visible video element counts, even one with a blank file path, and its
        // loop flag sets loops.
        for (const auto &e : slide->elements) {
            const auto *video = slides::elementAs<slides::VideoSlideElement>(e);
            if (!video || !video->visible)
                continue;
            b.hasVideo = true;
            b.loops = video->loop;
            for (const auto &item : managedMedia)
                if (item.filePath == video->filePath) {
                    duration = item.durationMs;
                    break;
                }
            break;
        }
    }
    // Duration text appears only when a matching library item supplied a duration.
    if (duration) {
        b.durationMs = duration;
        b.durationText = formatMediaDuration(*duration);
    }
    return b;
}

slides::SlideBoxFit boxFitForSlideBackground(const slides::Slide &slide)
{
    const auto &bg = slide.background;
    // The video fit applies when a background video path is set; otherwise the image fit applies.
    const auto fit = bg.videoPath && !bg.videoPath->trimmed().isEmpty() ? bg.videoFit : bg.imageFit;
    switch (fit) {
    case slides::SlideBackgroundImageFit::fill:
        return slides::SlideBoxFit::cover;
    case slides::SlideBackgroundImageFit::fitToScreen:
        return slides::SlideBoxFit::contain;
    case slides::SlideBackgroundImageFit::stretch:
        return slides::SlideBoxFit::fill;
    }
    return slides::SlideBoxFit::cover;
}

bool isMediaSlide(const slides::Slide &slide)
{
    // Null elements are skipped, and background media alone does not make a media slide.
    return std::any_of(slide.elements.begin(), slide.elements.end(), [](const slides::SlideElementPtr &e) {
        return e && e->visible &&
               (e->type() == slides::SlideElementType::image || e->type() == slides::SlideElementType::video);
    });
}

namespace {

// Every file the card's picture may draw: the picture, the slide's
// background and its elements' media.
QStringList cardPictureFiles(const slides::Slide &slide, const QString &picturePath)
{
    // Paths are trimmed, blank ones dropped and duplicates kept once. The order is the picture,
    // the background, then the elements.
    QStringList files;
    const auto add = [&files](const std::optional<QString> &path) {
        const QString p = path.value_or(QString()).trimmed();
        if (!p.isEmpty() && !files.contains(p))
            files.append(p);
    };
    add(picturePath);
    add(slide.background.imagePath);
    add(slide.background.videoPath);
    for (const slides::SlideElementPtr &element : slide.elements) {
        if (const auto *image = slides::elementAs<slides::ImageSlideElement>(element)) {
            add(image->filePath);
        } else if (const auto *video = slides::elementAs<slides::VideoSlideElement>(element)) {
            add(video->filePath);
            add(video->thumbnailPath);
        } else if (const auto *text = slides::elementAs<slides::TextSlideElement>(element)) {
            add(text->backgroundMediaPath);
        }
    }
    return files;
}

// The picture at path decoded no larger than it takes to cover pixels: a
// JPEG shrinks while it is decoded, several times faster than decoding it
// whole and scaling it after. Null when missing or undecodable.
QImage decodeCardPicture(const QString &path, QSize pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize stored = reader.size();
    // Scaling is set only for a known stored size and a non-empty target; otherwise the picture is
    // read at full size.
    if (stored.isValid() && !stored.isEmpty() && !pixels.isEmpty()) {
        // The scaled size is of the stored picture, before it is turned upright.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        // For example, a stored 4000×3000 picture turned a quarter is 3000×4000 upright. Covering
        // 400×200 gives 400×533, which is set as 533×400 in the stored orientation.
        QSize upright = turned ? stored.transposed() : stored;
        const QSize covering = upright.scaled(pixels, Qt::KeepAspectRatioByExpanding);
        // The reader only ever shrinks: if either side would have to grow, the picture is read at
        // its stored size.
        if (covering.width() < upright.width() && covering.height() < upright.height())
            reader.setScaledSize(turned ? covering.transposed() : covering);
    }
    return reader.read();
}

} // namespace

WorkspaceCardPictureJob workspaceCardPictureJob(const TavixWorkspaceCardData &card, const QString &picturePath,
                                                core::MediaPresence &presence)
{
    WorkspaceCardPictureJob job;
    job.slide = card.slide;
    job.picturePath = picturePath.trimmed();
    // The key holds, in order, the slide's render key and the picture path. For each file it then
    // holds the path, whether it is arriving, its modification time in ms and its size. Editing a
    // slide, replacing a file or a file's arrival therefore changes the key.
    QDataStream out(&job.key, QIODevice::WriteOnly);
    out << slides::slideThumbnailRenderKey(card.slide) << job.picturePath;
    for (const QString &path : cardPictureFiles(card.slide, job.picturePath)) {
        // Arriving files are recorded in the job so the render can tell them apart without asking
        // the shared presence.
        const bool pending = presence.isPending(path);
        if (pending)
            job.pendingPaths.insert(path);
        const QFileInfo info(path);
        out << path << pending << info.lastModified().toMSecsSinceEpoch() << info.size();
    }
    return job;
}

QByteArray workspaceCardPictureKey(const WorkspaceCardPictureJob &job, QSize pixels, qreal devicePixelRatio)
{
    QByteArray key = job.key;
    QDataStream out(&key, QIODevice::Append);
    // Appending size and ratio gives each rendered resolution its own key.
    out << pixels << devicePixelRatio;
    return key;
}

QImage renderWorkspaceCardPicture(const WorkspaceCardPictureJob &job, QSize pixels, qreal devicePixelRatio)
{
    // The image is at least 1×1 pixel, so a zero size still yields a valid image.
    QImage out(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // A non-positive or non-finite ratio falls back to 1.
    const qreal dpr = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::black);
    // The registry of arriving files belongs to the UI thread: this render
    // asks one of its own that knows the files arriving when it was made.
    const QSet<QString> pending = job.pendingPaths;
    core::MediaPresence presence(core::SystemClock::instance(), [pending](const QString &path) {
        // A file counts as present only if it was not arriving when the job was made and is a
        // regular file now.
        return !pending.contains(path) && QFileInfo(path).isFile();
    });
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The box is in logical units: the pixel size divided by the ratio.
    const QRectF box(QPointF(0, 0), QSizeF(out.size()) / dpr);
    slides::SlideCanvas canvas;
    canvas.slide = job.slide;
    canvas.mode = slides::SlideCanvasMode::thumbnail;
    canvas.presence = &presence;
    // A display list keeps the painter from also keeping this picture in its
    // own thumbnail cache: it is kept here, once.
    slides::SlideCanvasDisplayList drawn;
    const bool media = isMediaSlide(job.slide);
    // Without a picture path the slide is painted whole, background included, with no shade.
    if (job.picturePath.isEmpty()) {
        canvas.paint(p, box, &drawn);
        return out;
    }
    p.setClipRect(box);
    // Files that are not present are not decoded, so a picture still arriving counts as missing.
    const QImage picture = presence.isHere(job.picturePath) ? decodeCardPicture(job.picturePath, pixels) : QImage();
    if (!picture.isNull())
        p.drawImage(slides::fitSlideBox(picture.size(), box, boxFitForSlideBackground(job.slide)), picture);
    else if (media)
        canvas.paint(p, box, &drawn); // missing or undecodable: the slide itself
    // The shade runs from 8% black at the top (alpha 20), through clear at the middle, to 30% at
    // the bottom (alpha 76).
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * 0.08)));
    shade.setColorAt(0.5, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, int(255 * 0.30)));
    p.fillRect(box, shade);
    // A slide without visible picture or video elements gets its elements painted over the
    // picture, with the background left out. A media slide whose picture decoded gets no slide
    // drawing at all.
    if (!media) {
        canvas.showBackground = false;
        canvas.paint(p, box, &drawn);
    }
    return out;
}

QString workspaceTileHint(bool liveOnSelect)
{
    // The hint follows what a single click does: send live when liveOnSelect is set, otherwise
    // preview.
    return liveOnSelect ? QStringLiteral("Click to send live. Double-click to edit.")
                        : QStringLiteral("Click to preview. Double-click to edit.");
}

QList<WorkspaceCardMenuEntry> workspaceCardMenuEntries(bool leftTemplate)
{
    QList<WorkspaceCardMenuEntry> out{
        {false, WorkspaceCardAction::edit, QStringLiteral("Edit"), 0xE081, false},
        {false, WorkspaceCardAction::duplicate, QStringLiteral("Duplicate"), 0xE036, false},
    };
    // Reset to template is added only when leftTemplate is set. It sits between Duplicate and the
    // entry built from true alone that precedes Delete.
    if (leftTemplate)
        out.append(WorkspaceCardMenuEntry{false, WorkspaceCardAction::resetTemplate,
                                          QStringLiteral("Reset to template"), 0xE08A, false});
    out.append(WorkspaceCardMenuEntry{true});
    out.append(WorkspaceCardMenuEntry{false, WorkspaceCardAction::remove, QStringLiteral("Delete"), 0xE041, true});
    return out;
}

} // namespace tavix::shell

#include "slides/slide_thumbnail_preview.h"

namespace tavix::slides {

namespace {

std::optional<QString> normalized(const std::optional<QString> &s)
{
    if (!s)
        return std::nullopt;
    const QString t = s->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QString> normalized(const QString &s)
{
    return normalized(std::optional<QString>(s));
}

const core::MediaItemRecord *mediaForPath(const std::optional<QString> &path, const QList<core::MediaItemRecord> &items)
{
    const auto p = normalized(path);
    if (!p)
        return nullptr;
    for (const auto &item : items) {
        if (item.filePath.trimmed() == *p)
            return &item;
    }
    return nullptr;
}

SlideThumbnailPreview picture(const QString &path)
{
    return {path, std::nullopt};
}
SlideThumbnailPreview video(const QString &path)
{
    return {std::nullopt, path};
}

} // namespace

SlideThumbnailPreview resolveSlideThumbnailPreview(const Slide &slide,
                                                   const QHash<QString, core::MediaItemRecord> &mediaByKey,
                                                   const QList<core::MediaItemRecord> &mediaItems)
{
    const SlideBackground &bg = slide.background;
    if (auto p = normalized(bg.imagePath))
        return picture(*p);
    if (auto key = normalized(bg.imageMediaKey)) {
        auto it = mediaByKey.constFind(*key);
        if (it != mediaByKey.constEnd() && it->type == core::MediaItemType::Image) {
            // Returns here even when the item has no path: nothing to show.
            if (auto p = normalized(it->filePath))
                return picture(*p);
            return {};
        }
    }
    if (auto key = normalized(bg.videoMediaKey)) {
        auto it = mediaByKey.constFind(*key);
        if (it != mediaByKey.constEnd()) {
            if (auto thumb = normalized(it->thumbnailPath))
                return picture(*thumb);
            if (auto p = normalized(it->filePath))
                return video(*p);
        }
    }
    if (auto path = normalized(bg.videoPath)) {
        const auto *item = mediaForPath(path, mediaItems);
        if (item) {
            if (auto thumb = normalized(item->thumbnailPath))
                return picture(*thumb);
        }
        return video(*path);
    }
    for (const auto &e : slide.elements) {
        const auto *img = elementAs<ImageSlideElement>(e);
        if (img && img->visible) {
            if (auto p = normalized(img->filePath))
                return picture(*p);
        }
    }
    for (const auto &e : slide.elements) {
        const auto *v = elementAs<VideoSlideElement>(e);
        if (!v || !v->visible)
            continue;
        if (auto thumb = normalized(v->thumbnailPath))
            return picture(*thumb);
        if (const auto *item = mediaForPath(v->filePath, mediaItems)) {
            if (auto thumb = normalized(item->thumbnailPath))
                return picture(*thumb);
        }
        if (auto p = normalized(v->filePath))
            return video(*p);
    }
    return {};
}

} // namespace tavix::slides

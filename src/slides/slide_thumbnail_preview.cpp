#include "slides/slide_thumbnail_preview.h"

#include "core/utils.h"

namespace tavix::slides {

namespace {

const core::MediaItemRecord *mediaForPath(const std::optional<QString> &path, const QList<core::MediaItemRecord> &items)
{
    const auto p = core::trimmedOrNone(path);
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
    if (auto p = core::trimmedOrNone(bg.imagePath))
        return picture(*p);
    if (auto key = core::trimmedOrNone(bg.imageMediaKey)) {
        auto it = mediaByKey.constFind(*key);
        if (it != mediaByKey.constEnd() && it->type == core::MediaItemType::Image) {
            // Returns here even when the item has no path: nothing to show.
            if (auto p = core::trimmedOrNone(it->filePath))
                return picture(*p);
            return {};
        }
    }
    if (auto key = core::trimmedOrNone(bg.videoMediaKey)) {
        auto it = mediaByKey.constFind(*key);
        if (it != mediaByKey.constEnd()) {
            if (auto thumb = core::trimmedOrNone(it->thumbnailPath))
                return picture(*thumb);
            if (auto p = core::trimmedOrNone(it->filePath))
                return video(*p);
        }
    }
    if (auto path = core::trimmedOrNone(bg.videoPath)) {
        const auto *item = mediaForPath(path, mediaItems);
        if (item) {
            if (auto thumb = core::trimmedOrNone(item->thumbnailPath))
                return picture(*thumb);
        }
        return video(*path);
    }
    for (const auto &e : slide.elements) {
        const auto *img = elementAs<ImageSlideElement>(e);
        if (img && img->visible) {
            if (auto p = core::trimmedOrNone(img->filePath))
                return picture(*p);
        }
    }
    for (const auto &e : slide.elements) {
        const auto *v = elementAs<VideoSlideElement>(e);
        if (!v || !v->visible)
            continue;
        if (auto thumb = core::trimmedOrNone(v->thumbnailPath))
            return picture(*thumb);
        if (const auto *item = mediaForPath(v->filePath, mediaItems)) {
            if (auto thumb = core::trimmedOrNone(item->thumbnailPath))
                return picture(*thumb);
        }
        if (auto p = core::trimmedOrNone(v->filePath))
            return video(*p);
    }
    return {};
}

} // namespace tavix::slides

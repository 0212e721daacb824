#pragma once
// The one picture (or video frame) that stands for a slide on the shell's
// slide cards, where drawing the whole slide is not wanted. A background
// picture or video always wins over elements, and a known thumbnail picture
// is preferred to a video frame.
#include "core/media/media_item.h"
#include "slides/slide.h"

#include <QHash>
#include <QList>
#include <optional>

namespace tavix::slides {

struct SlideThumbnailPreview {
    std::optional<QString> previewImagePath;
    std::optional<QString> previewVideoPath;

    bool isEmpty() const { return !previewImagePath && !previewVideoPath; }
    bool operator==(const SlideThumbnailPreview &) const = default;
};

// mediaByKey: the library's items by media key; mediaItems: the same items as
// a list (for lookups by file path). Pure.
SlideThumbnailPreview resolveSlideThumbnailPreview(const Slide &slide,
                                                   const QHash<QString, core::MediaItemRecord> &mediaByKey,
                                                   const QList<core::MediaItemRecord> &mediaItems);

} // namespace tavix::slides

#pragma once
// The slides table keeps a background in two columns: background_color, and
// background_image with the rest as JSON text (NULL when the background has
// no picture and no video). This file owns that text:
//
//   {"path", "imageMediaKey", "fit", "margin", "videoPath", "videoMediaKey",
//    "videoLoop", "videoVolume", "videoFit", "videoAutoplay"}
//
// Readers are lenient, unlike the slide JSON: older files stored a bare image
// path, so text that is not JSON (or JSON that is not an object) is read as
// that path. A field of the wrong type takes its default and the other
// fields are kept.
#include "slides/slide_background.h"
#include "slides/slide_element.h"

#include <QHash>
#include <QString>
#include <optional>

namespace tavix::slides::internal {

struct StoredBackgroundImage {
    std::optional<QString> path;
    std::optional<QString> imageMediaKey;
    SlideBackgroundImageFit fit = SlideBackgroundImageFit::fill;
    double margin = 0.0;
    std::optional<QString> videoPath;
    std::optional<QString> videoMediaKey;
    bool videoLoop = true;
    double videoVolume = 1.0;
    SlideBackgroundImageFit videoFit = SlideBackgroundImageFit::fill;
    bool videoAutoplay = true;

    bool operator==(const StoredBackgroundImage &) const = default;
};

// The column text for a background, or none when it has no picture or video.
std::optional<QString> encodeBackgroundImage(const SlideBackground &background);
StoredBackgroundImage decodeBackgroundMedia(const std::optional<QString> &text);

// media key -> current file path of the library's media items.
using MediaPathMap = QHash<QString, QString>;

// The mapped path for a non-empty key, else the trimmed stored path, else none.
std::optional<QString> resolveMediaPath(const std::optional<QString> &key, const std::optional<QString> &storedPath,
                                        const MediaPathMap &map);

SlideBackground backgroundFromColumns(std::int64_t colorValue, const StoredBackgroundImage &stored,
                                      const MediaPathMap &map);

// Elements of elements_json: not a list gives none; items that are not
// objects are skipped (a stored slide is never lost to one bad item).
// An object item with a wrong-typed field still throws SlideFormatError.
SlideElements decodeElements(const QString &text);

} // namespace tavix::slides::internal

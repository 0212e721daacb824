/*
 * Converts a slide background's picture and video settings to and from the JSON text kept in one
 * column, and rebuilds a SlideBackground from the stored columns. encodeBackgroundImage writes
 * every field and nulls the path and key of an absent medium; decodeBackgroundMedia reads the text
 * back leniently. backgroundFromColumns then uses resolveMediaPath to prefer the current path of
 * the media item named by each key over the stored path. decodeElements reads the elements column,
 * skipping items that are not objects.
 */
#include "slides/internal/stored_background.h"

#include "core/json.h"
#include "core/utils.h"

#include <algorithm>

namespace tavix::slides::internal {

using core::trimmedOrNone;

std::optional<QString> encodeBackgroundImage(const SlideBackground &b)
{
    const bool image = b.hasImage();
    const bool video = b.hasVideo();
    // With neither a picture nor a video the column gets NULL rather than JSON.
    if (!image && !video)
        return std::nullopt;
    // Blank strings are written as null, so a later read gives none rather than an empty path.
    auto text = [](const std::optional<QString> &s) {
        auto t = trimmedOrNone(s);
        return t ? OJson(t->toStdString()) : OJson(nullptr);
    };
    OJson j = OJson::object();
    j["path"] = image ? text(b.imagePath) : OJson(nullptr);
    j["imageMediaKey"] = image ? text(b.imageMediaKey) : OJson(nullptr);
    // Fit, margin and the video settings are written even for an absent medium; the reader applies
    // its defaults only when a key is missing.
    j["fit"] = slideBackgroundImageFitName(b.imageFit).toStdString();
    j["margin"] = b.imageMargin;
    j["videoPath"] = video ? text(b.videoPath) : OJson(nullptr);
    j["videoMediaKey"] = video ? text(b.videoMediaKey) : OJson(nullptr);
    j["videoLoop"] = b.videoLoop;
    j["videoVolume"] = b.videoVolume;
    j["videoFit"] = slideBackgroundImageFitName(b.videoFit).toStdString();
    j["videoAutoplay"] = b.videoAutoplay;
    return QString::fromStdString(j.dump());
}

StoredBackgroundImage decodeBackgroundMedia(const std::optional<QString> &text)
{
    const auto trimmed = trimmedOrNone(text);
    if (!trimmed)
        return {};
    // Parses without a callback and with exceptions off, so malformed text gives a discarded value
    // instead of throwing.
    const auto json = OJson::parse(trimmed->toStdString(), nullptr, false);
    // Text that is not a JSON object is the older bare-path format and becomes the picture path.
    if (json.is_discarded() || !json.is_object()) {
        StoredBackgroundImage plain;
        plain.path = *trimmed;
        return plain;
    }
    StoredBackgroundImage r;
    // "imagePath" is consulted only when "path" is absent.
    r.path = json.contains("path") ? trimmedOrNone(core::jsonString(json, "path"))
                                   : trimmedOrNone(core::jsonString(json, "imagePath"));
    r.imageMediaKey = trimmedOrNone(core::jsonString(json, "imageMediaKey"));
    r.fit = slideBackgroundImageFitFromString(core::jsonString(json, "fit").value_or(QString()));
    // Margin defaults to 0 and is clamped to [0, 0.45]: a stored 0.6 reads as 0.45 and -0.1 as 0.
    r.margin = std::clamp(core::jsonNumber(json, "margin").value_or(0.0), 0.0, 0.45);
    r.videoPath = trimmedOrNone(core::jsonString(json, "videoPath"));
    r.videoMediaKey = trimmedOrNone(core::jsonString(json, "videoMediaKey"));
    // Loop and autoplay are true unless explicitly false, matching the struct defaults.
    r.videoLoop = core::jsonNotFalse(json, "videoLoop");
    // Volume defaults to full and is clamped to [0, 1].
    r.videoVolume = std::clamp(core::jsonNumber(json, "videoVolume").value_or(1.0), 0.0, 1.0);
    r.videoFit = slideBackgroundImageFitFromString(core::jsonString(json, "videoFit").value_or(QString()));
    r.videoAutoplay = core::jsonNotFalse(json, "videoAutoplay");
    return r;
}

std::optional<QString> resolveMediaPath(const std::optional<QString> &key, const std::optional<QString> &storedPath,
                                        const MediaPathMap &map)
{
    // A key mapped to a non-empty path wins: key "k1" mapped to "/lib/a.png" beats stored
    // "/old/a.png"; a key with no mapping falls back to the stored path.
    if (auto k = trimmedOrNone(key)) {
        const QString mapped = map.value(*k);
        if (!mapped.isEmpty())
            return mapped;
    }
    return trimmedOrNone(storedPath);
}

SlideBackground backgroundFromColumns(std::int64_t colorValue, const StoredBackgroundImage &s, const MediaPathMap &map)
{
    SlideBackground b;
    b.colorValue = colorValue;
    b.imagePath = resolveMediaPath(s.imageMediaKey, s.path, map);
    // The key is kept even when the stored path was used, so saving again still names the media
    // item.
    b.imageMediaKey = s.imageMediaKey;
    b.imageFit = s.fit;
    b.imageMargin = s.margin;
    b.videoPath = resolveMediaPath(s.videoMediaKey, s.videoPath, map);
    b.videoMediaKey = s.videoMediaKey;
    b.videoLoop = s.videoLoop;
    b.videoVolume = s.videoVolume;
    b.videoFit = s.videoFit;
    b.videoAutoplay = s.videoAutoplay;
    return b;
}

SlideElements decodeElements(const QString &text)
{
    // Parses without exceptions; malformed text or a non-array gives an empty list.
    const auto json = OJson::parse(text.toStdString(), nullptr, false);
    SlideElements out;
    if (json.is_discarded() || !json.is_array())
        return out;
    for (const auto &item : json) {
        // Non-object items are skipped; SlideElement::fromJson may still throw for an object with
        // a wrong-typed field.
        if (item.is_object())
            out.append(SlideElement::fromJson(item));
    }
    return out;
}

} // namespace tavix::slides::internal

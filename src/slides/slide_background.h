#pragma once
// The background of a slide: a solid colour, optionally covered by a picture
// or a video. Part of the slide JSON; every one of its eleven keys is always
// written, nulls included. Pictures and videos are named twice, by file path
// and by media key; readers that know the media store prefer the key.
#include "core/json.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace tavix::slides {

enum class SlideBackgroundImageFit { fill, fitToScreen, stretch };

// "fill"/"cover" -> fill; "fitToScreen"/"fit_to_screen"/"contain" ->
// fitToScreen; "stretch" -> stretch; anything else -> fill. Exact comparison.
SlideBackgroundImageFit slideBackgroundImageFitFromString(const QString &s);
QString slideBackgroundImageFitName(SlideBackgroundImageFit f);
QString toString(SlideBackgroundImageFit f); // "SlideBackgroundImageFit.fill"

struct SlideBackground {
    std::int64_t colorValue = 0xFF000000;
    std::optional<QString> imagePath;
    std::optional<QString> imageMediaKey;
    SlideBackgroundImageFit imageFit = SlideBackgroundImageFit::fill;
    double imageMargin = 0.0; // 0..0.45
    std::optional<QString> videoPath;
    std::optional<QString> videoMediaKey;
    bool videoLoop = true;
    double videoVolume = 1.0; // 0..1
    SlideBackgroundImageFit videoFit = SlideBackgroundImageFit::fill;
    bool videoAutoplay = true;

    // Throws SlideFormatError for a value of the wrong type in a number or
    // text key; fits and booleans never fail.
    static SlideBackground fromJson(const OJson &json);
    OJson toJson() const;

    // Trimmed path or trimmed media key non-empty.
    bool hasImage() const;
    bool hasVideo() const;

    // For the four nullable members the outer optional says whether to change
    // the value at all; an engaged but empty inner optional clears it.
    struct Changes {
        std::optional<std::int64_t> colorValue;
        std::optional<SlideBackgroundImageFit> imageFit;
        std::optional<std::optional<QString>> imageMediaKey;
        std::optional<std::optional<QString>> imagePath;
        std::optional<bool> videoAutoplay;
        std::optional<SlideBackgroundImageFit> videoFit;
        std::optional<bool> videoLoop;
        std::optional<std::optional<QString>> videoMediaKey;
        std::optional<std::optional<QString>> videoPath;
        std::optional<double> videoVolume;
    };
    SlideBackground copyWith(const Changes &c) const;

    bool operator==(const SlideBackground &) const = default;
};

} // namespace tavix::slides

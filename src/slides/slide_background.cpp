/*
 * Reads and writes a slide background's JSON and builds edited copies of it. fromJson fills a
 * default for every absent key (the default colour value, fill fits, video that loops and
 * autoplays at full volume) and clamps margin and volume into range. toJson writes every key, with
 * nulls for absent paths and media keys. copyWith applies only the engaged fields of Changes and
 * clamps again.
 */
#include "slides/slide_background.h"

#include "slides/internal/json_read.h"

#include <algorithm>

namespace tavix::slides {

using namespace internal;

SlideBackgroundImageFit slideBackgroundImageFitFromString(const QString &s)
{
    // Comparison is exact and case-sensitive; any other text, including an empty string, becomes
    // fill.
    if (s == QLatin1String("fitToScreen") || s == QLatin1String("fit_to_screen") || s == QLatin1String("contain"))
        return SlideBackgroundImageFit::fitToScreen;
    if (s == QLatin1String("stretch"))
        return SlideBackgroundImageFit::stretch;
    return SlideBackgroundImageFit::fill;
}

QString slideBackgroundImageFitName(SlideBackgroundImageFit f)
{
    switch (f) {
    case SlideBackgroundImageFit::fitToScreen:
        return QStringLiteral("fitToScreen");
    case SlideBackgroundImageFit::stretch:
        return QStringLiteral("stretch");
    case SlideBackgroundImageFit::fill:
        // fill breaks out to share the final return, which also covers values outside the
        // enumerators.
        break;
    }
    return QStringLiteral("fill");
}

QString toString(SlideBackgroundImageFit f)
{
    return QStringLiteral("SlideBackgroundImageFit.") + slideBackgroundImageFitName(f);
}

namespace {

bool present(const std::optional<QString> &s)
{
    // A value of only spaces counts as absent.
    return s && !s->trimmed().isEmpty();
}

} // namespace

SlideBackground SlideBackground::fromJson(const OJson &json)
{
    SlideBackground b;
    b.colorValue = kSlideJson.integer(json, "colorValue", 0xFF000000);
    b.imagePath = kSlideJson.text(json, "imagePath");
    b.imageMediaKey = kSlideJson.text(json, "imageMediaKey");
    // A missing imageFit reads as an empty string, which maps to fill; the fit never throws.
    b.imageFit = slideBackgroundImageFitFromString(core::jsonString(json, "imageFit").value_or(QString()));
    // The margin is clamped as it is read: 0.6 becomes 0.45 and -0.1 becomes 0.
    b.imageMargin = std::clamp(kSlideJson.number(json, "imageMargin", 0.0), 0.0, 0.45);
    b.videoPath = kSlideJson.text(json, "videoPath");
    b.videoMediaKey = kSlideJson.text(json, "videoMediaKey");
    // Anything but an explicit false leaves looping on, so an absent key means true.
    b.videoLoop = core::jsonNotFalse(json, "videoLoop");
    // Volume is clamped to 0..1: 1.5 reads as 1.
    b.videoVolume = std::clamp(kSlideJson.number(json, "videoVolume", 1.0), 0.0, 1.0);
    b.videoFit = slideBackgroundImageFitFromString(core::jsonString(json, "videoFit").value_or(QString()));
    b.videoAutoplay = core::jsonNotFalse(json, "videoAutoplay");
    return b;
}

OJson SlideBackground::toJson() const
{
    OJson j = OJson::object();
    j["colorValue"] = colorValue;
    j["imagePath"] = nullableText(imagePath);
    j["imageMediaKey"] = nullableText(imageMediaKey);
    j["imageFit"] = slideBackgroundImageFitName(imageFit).toStdString();
    j["imageMargin"] = imageMargin;
    j["videoPath"] = nullableText(videoPath);
    j["videoMediaKey"] = nullableText(videoMediaKey);
    j["videoLoop"] = videoLoop;
    j["videoVolume"] = videoVolume;
    j["videoFit"] = slideBackgroundImageFitName(videoFit).toStdString();
    j["videoAutoplay"] = videoAutoplay;
    return j;
}

bool SlideBackground::hasImage() const
{
    return present(imagePath) || present(imageMediaKey);
}
bool SlideBackground::hasVideo() const
{
    return present(videoPath) || present(videoMediaKey);
}

SlideBackground SlideBackground::copyWith(const Changes &c) const
{
    SlideBackground b = *this;
    if (c.colorValue)
        b.colorValue = *c.colorValue;
    if (c.imageFit)
        b.imageFit = *c.imageFit;
    if (c.imageMediaKey)
        b.imageMediaKey = *c.imageMediaKey;
    if (c.imagePath)
        b.imagePath = *c.imagePath;
    if (c.videoAutoplay)
        b.videoAutoplay = *c.videoAutoplay;
    if (c.videoFit)
        b.videoFit = *c.videoFit;
    if (c.videoLoop)
        b.videoLoop = *c.videoLoop;
    if (c.videoMediaKey)
        b.videoMediaKey = *c.videoMediaKey;
    if (c.videoPath)
        b.videoPath = *c.videoPath;
    // A changed volume is clamped the same way as on read.
    if (c.videoVolume)
        b.videoVolume = std::clamp(*c.videoVolume, 0.0, 1.0);
    // imageMargin is not in Changes, but it is clamped again anyway, so every copy holds it in
    // 0..0.45.
    b.imageMargin = std::clamp(b.imageMargin, 0.0, 0.45);
    return b;
}

} // namespace tavix::slides

#include "slides/slide_background.h"

#include "slides/internal/json_read.h"

#include <algorithm>

namespace tavix::slides {

using namespace internal;

SlideBackgroundImageFit slideBackgroundImageFitFromString(const QString &s)
{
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
        break;
    }
    return QStringLiteral("fill");
}

QString toString(SlideBackgroundImageFit f)
{
    return QStringLiteral("SlideBackgroundImageFit.") + slideBackgroundImageFitName(f);
}

namespace {

// A fit accepts any value and reads its text form; only text can name a fit.
SlideBackgroundImageFit readFit(const OJson &json, const char *key)
{
    const OJson *v = field(json, key);
    if (!v || !v->is_string())
        return SlideBackgroundImageFit::fill;
    return slideBackgroundImageFitFromString(QString::fromStdString(v->get<std::string>()));
}

bool present(const std::optional<QString> &s)
{
    return s && !s->trimmed().isEmpty();
}

} // namespace

SlideBackground SlideBackground::fromJson(const OJson &json)
{
    SlideBackground b;
    b.colorValue = integer(json, "colorValue", 0xFF000000);
    b.imagePath = optText(json, "imagePath");
    b.imageMediaKey = optText(json, "imageMediaKey");
    b.imageFit = readFit(json, "imageFit");
    b.imageMargin = std::clamp(number(json, "imageMargin", 0.0), 0.0, 0.45);
    b.videoPath = optText(json, "videoPath");
    b.videoMediaKey = optText(json, "videoMediaKey");
    b.videoLoop = notFalse(json, "videoLoop");
    b.videoVolume = std::clamp(number(json, "videoVolume", 1.0), 0.0, 1.0);
    b.videoFit = readFit(json, "videoFit");
    b.videoAutoplay = notFalse(json, "videoAutoplay");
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
    if (c.videoVolume)
        b.videoVolume = std::clamp(*c.videoVolume, 0.0, 1.0);
    b.imageMargin = std::clamp(b.imageMargin, 0.0, 0.45);
    return b;
}

} // namespace tavix::slides

#include "slides/slide_element.h"

#include "core/clock.h"
#include "slides/internal/json_read.h"

#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace tavix::slides {

using namespace internal;

QString generateSlideId(const QString &prefix)
{
    const auto us = core::SystemClock::instance().nowUs();
    const quint32 r = QRandomGenerator::global()->generate();
    return prefix + QLatin1Char('_') + QString::number(us) + QString::number(r, 16);
}

// --- SlideRect ------------------------------------------------------------

namespace {

double storedSize(double v)
{
    if (std::isnan(v) || v <= 0)
        return 0.0005;
    if (v > 1)
        return 1.0;
    return v;
}

double clampTo(double v, double lo, double hi)
{
    return std::max(lo, std::min(v, hi));
}

} // namespace

SlideRect SlideRect::fromJson(const OJson &json)
{
    SlideRect r;
    r.x = kSlideJson.number(json, "x", 0.0);
    r.y = kSlideJson.number(json, "y", 0.0);
    r.w = storedSize(kSlideJson.number(json, "w", 0.2));
    r.h = storedSize(kSlideJson.number(json, "h", 0.1));
    return r;
}

OJson SlideRect::toJson() const
{
    OJson j = OJson::object();
    j["x"] = x;
    j["y"] = y;
    j["w"] = w;
    j["h"] = h;
    return j;
}

SlideRect SlideRect::copyWith(const Changes &c) const
{
    return {c.x.value_or(x), c.y.value_or(y), c.w.value_or(w), c.h.value_or(h)};
}

SlideRect SlideRect::clampPosition() const
{
    const double cw = clampTo(w, 0, 1);
    const double ch = clampTo(h, 0, 1);
    return {clampTo(x, 0, 1 - cw), clampTo(y, 0, 1 - ch), w, h};
}

SlideRect SlideRect::clampNormalized(double minWidth, double minHeight) const
{
    const double nw = clampTo(w, minWidth, 1);
    const double nh = clampTo(h, minHeight, 1);
    return {clampTo(x, 0, 1 - nw), clampTo(y, 0, 1 - nh), nw, nh};
}

// --- SlideCrop ------------------------------------------------------------

SlideCrop SlideCrop::fromJson(const OJson &json)
{
    if (!json.is_object())
        return {};
    // A crop never fails: a side of the wrong type is no cut on that side.
    auto side = [&](const char *key) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return 0.0;
        return clampTo(it->get<double>(), 0.0, 0.95);
    };
    return {side("left"), side("top"), side("right"), side("bottom")};
}

OJson SlideCrop::toJson() const
{
    OJson j = OJson::object();
    j["left"] = left;
    j["top"] = top;
    j["right"] = right;
    j["bottom"] = bottom;
    return j;
}

namespace {

// Doubles as logs have always shown them: shortest form, whole numbers with ".0".
QString doubleText(double v)
{
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QLatin1String(".0");
    return s;
}

} // namespace

QString SlideCrop::toString() const
{
    return QStringLiteral("SlideCrop(%1, %2, %3, %4)")
        .arg(doubleText(left), doubleText(top), doubleText(right), doubleText(bottom));
}

// --- enums ----------------------------------------------------------------

QString slideElementTypeName(SlideElementType t)
{
    switch (t) {
    case SlideElementType::text:
        return QStringLiteral("text");
    case SlideElementType::image:
        return QStringLiteral("image");
    case SlideElementType::video:
        return QStringLiteral("video");
    case SlideElementType::shape:
        return QStringLiteral("shape");
    }
    return QStringLiteral("text");
}

QString slideShapeKindName(SlideShapeKind k)
{
    return k == SlideShapeKind::ellipse ? QStringLiteral("ellipse") : QStringLiteral("rectangle");
}

QString toString(SlideElementType t)
{
    return QStringLiteral("SlideElementType.") + slideElementTypeName(t);
}
QString toString(SlideShapeKind k)
{
    return QStringLiteral("SlideShapeKind.") + slideShapeKindName(k);
}

QString slideBoxFitName(SlideBoxFit f)
{
    switch (f) {
    case SlideBoxFit::fill:
        return QStringLiteral("fill");
    case SlideBoxFit::contain:
        return QStringLiteral("contain");
    case SlideBoxFit::cover:
        return QStringLiteral("cover");
    case SlideBoxFit::fitWidth:
        return QStringLiteral("fitWidth");
    case SlideBoxFit::fitHeight:
        return QStringLiteral("fitHeight");
    case SlideBoxFit::none:
        return QStringLiteral("none");
    case SlideBoxFit::scaleDown:
        return QStringLiteral("scaleDown");
    }
    return QStringLiteral("contain");
}

SlideBoxFit slideBoxFitFromName(const QString &s)
{
    for (auto f : {SlideBoxFit::fill, SlideBoxFit::contain, SlideBoxFit::cover, SlideBoxFit::fitWidth,
                   SlideBoxFit::fitHeight, SlideBoxFit::none, SlideBoxFit::scaleDown}) {
        if (s == slideBoxFitName(f))
            return f;
    }
    return SlideBoxFit::contain;
}

SlideTextAlign slideTextAlignFromName(const QString &s)
{
    if (s == QLatin1String("left"))
        return SlideTextAlign::left;
    if (s == QLatin1String("right"))
        return SlideTextAlign::right;
    if (s == QLatin1String("justify"))
        return SlideTextAlign::justify;
    return SlideTextAlign::center;
}

QString slideTextAlignName(SlideTextAlign a)
{
    switch (a) {
    case SlideTextAlign::left:
    case SlideTextAlign::start:
        return QStringLiteral("left");
    case SlideTextAlign::right:
    case SlideTextAlign::end:
        return QStringLiteral("right");
    case SlideTextAlign::justify:
        return QStringLiteral("justify");
    case SlideTextAlign::center:
        break;
    }
    return QStringLiteral("center");
}

// --- SlideElement ---------------------------------------------------------

void SlideElement::readCommon(const OJson &json, const QString &idPrefix)
{
    auto readId = kSlideJson.text(json, "id");
    id = readId ? *readId : generateSlideId(idPrefix);
    const OJson *r = core::jsonPresent(json, "rect");
    if (r && !r->is_object())
        slideFormatError("rect", "an object");
    rect = SlideRect::fromJson(r ? *r : OJson::object());
    rotation = kSlideJson.number(json, "rotation", 0.0);
    opacity = kSlideJson.number(json, "opacity", 1.0);
    visible = core::jsonNotFalse(json, "visible");
    locked = core::jsonIsTrue(json, "locked");
    lockRatio = core::jsonIsTrue(json, "lockRatio");
}

OJson SlideElement::commonJson() const
{
    OJson j = OJson::object();
    j["id"] = id.toStdString();
    j["type"] = slideElementTypeName(type()).toStdString();
    j["rect"] = rect.toJson();
    j["rotation"] = rotation;
    j["opacity"] = opacity;
    j["visible"] = visible;
    j["locked"] = locked;
    j["lockRatio"] = lockRatio;
    return j;
}

bool SlideElement::commonEquals(const SlideElement &o) const
{
    return type() == o.type() && id == o.id && rect == o.rect && rotation == o.rotation && opacity == o.opacity &&
           visible == o.visible && locked == o.locked && lockRatio == o.lockRatio;
}

SlideElementPtr SlideElement::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw SlideFormatError(QStringLiteral("An element must be a JSON object."));
    const QString type = kSlideJson.text(json, "type").value_or(QStringLiteral("text")).trimmed().toLower();
    if (type == QLatin1String("image"))
        return makeElement(ImageSlideElement::fromJson(json));
    if (type == QLatin1String("video"))
        return makeElement(VideoSlideElement::fromJson(json));
    if (type == QLatin1String("shape"))
        return makeElement(ShapeSlideElement::fromJson(json));
    return makeElement(TextSlideElement::fromJson(json));
}

template <class T> static void applyCommon(T &e, const typename T::Changes &c)
{
    if (c.id)
        e.id = *c.id;
    if (c.rect)
        e.rect = *c.rect;
    if (c.rotation)
        e.rotation = *c.rotation;
    if (c.visible)
        e.visible = *c.visible;
    if (c.locked)
        e.locked = *c.locked;
    if (c.lockRatio)
        e.lockRatio = *c.lockRatio;
}

template <class T> static void set(T &target, const std::optional<T> &v)
{
    if (v)
        target = *v;
}

// --- TextSlideElement -----------------------------------------------------

TextSlideElement::TextSlideElement()
{
    id = generateSlideId(QStringLiteral("text"));
}

TextSlideElement TextSlideElement::fromJson(const OJson &json)
{
    TextSlideElement e{NoId{}};
    e.readCommon(json, QStringLiteral("text"));
    e.text = kSlideJson.text(json, "text", QString());
    e.fontFamily = kSlideJson.text(json, "fontFamily", QStringLiteral("KRD Sans"));
    e.fontSize = kSlideJson.number(json, "fontSize", 56.0);
    e.fontWeightValue = kSlideJson.smallInteger(json, "fontWeight", 600);
    e.colorValue = kSlideJson.integer(json, "color", 0xFFFFFFFF);
    e.textAlign = slideTextAlignFromName(kSlideJson.text(json, "align", QStringLiteral("center")));
    e.lineHeight = kSlideJson.number(json, "lineHeight", 1.2);
    e.letterSpacing = kSlideJson.number(json, "letterSpacing", 0.0);
    e.backgroundColorValue = kSlideJson.integer(json, "backgroundColor", 0);
    e.backgroundPadding = kSlideJson.number(json, "backgroundPadding", 8.0);
    e.backgroundMediaPath = kSlideJson.text(json, "backgroundMedia", QString());
    e.blurSigma = kSlideJson.number(json, "blurSigma", 0.0);
    e.shadowColorValue = kSlideJson.integer(json, "shadowColor", 0);
    e.shadowOffsetX = kSlideJson.number(json, "shadowOffsetX", 0.0);
    e.shadowOffsetY = kSlideJson.number(json, "shadowOffsetY", 0.0);
    e.italic = core::jsonIsTrue(json, "italic");
    e.underline = core::jsonIsTrue(json, "underline");
    e.autoFit = core::jsonNotFalse(json, "autoFit");
    e.templateBoxId = kSlideJson.text(json, "templateBoxId");
    return e;
}

OJson TextSlideElement::toJson() const
{
    OJson j = commonJson();
    j["text"] = text.toStdString();
    j["fontFamily"] = fontFamily.toStdString();
    j["fontSize"] = fontSize;
    j["fontWeight"] = fontWeightValue;
    j["color"] = colorValue;
    j["align"] = slideTextAlignName(textAlign).toStdString();
    j["lineHeight"] = lineHeight;
    j["letterSpacing"] = letterSpacing;
    j["backgroundColor"] = backgroundColorValue;
    j["backgroundPadding"] = backgroundPadding;
    j["backgroundMedia"] = backgroundMediaPath.toStdString();
    j["blurSigma"] = blurSigma;
    j["shadowColor"] = shadowColorValue;
    j["shadowOffsetX"] = shadowOffsetX;
    j["shadowOffsetY"] = shadowOffsetY;
    j["italic"] = italic;
    j["underline"] = underline;
    j["autoFit"] = autoFit;
    if (templateBoxId)
        j["templateBoxId"] = templateBoxId->toStdString();
    return j;
}

SlideElementPtr TextSlideElement::withRect(const SlideRect &r) const
{
    return makeElement(copyWith({.rect = r}));
}
SlideElementPtr TextSlideElement::withId(const QString &i) const
{
    return makeElement(copyWith({.id = i}));
}

bool TextSlideElement::equals(const SlideElement &other) const
{
    const auto *o = dynamic_cast<const TextSlideElement *>(&other);
    return o && commonEquals(*o) && text == o->text && fontFamily == o->fontFamily && fontSize == o->fontSize &&
           fontWeightValue == o->fontWeightValue && colorValue == o->colorValue && textAlign == o->textAlign &&
           lineHeight == o->lineHeight && letterSpacing == o->letterSpacing &&
           backgroundColorValue == o->backgroundColorValue && backgroundPadding == o->backgroundPadding &&
           backgroundMediaPath == o->backgroundMediaPath && blurSigma == o->blurSigma &&
           shadowColorValue == o->shadowColorValue && shadowOffsetX == o->shadowOffsetX &&
           shadowOffsetY == o->shadowOffsetY && italic == o->italic && underline == o->underline &&
           autoFit == o->autoFit && templateBoxId == o->templateBoxId;
}

TextSlideElement TextSlideElement::copyWith(const Changes &c) const
{
    TextSlideElement e = *this;
    applyCommon(e, c);
    set(e.autoFit, c.autoFit);
    set(e.backgroundColorValue, c.backgroundColorValue);
    set(e.backgroundMediaPath, c.backgroundMediaPath);
    set(e.backgroundPadding, c.backgroundPadding);
    set(e.blurSigma, c.blurSigma);
    set(e.colorValue, c.colorValue);
    set(e.fontFamily, c.fontFamily);
    set(e.fontSize, c.fontSize);
    set(e.fontWeightValue, c.fontWeightValue);
    set(e.italic, c.italic);
    set(e.letterSpacing, c.letterSpacing);
    set(e.lineHeight, c.lineHeight);
    set(e.shadowColorValue, c.shadowColorValue);
    set(e.shadowOffsetX, c.shadowOffsetX);
    set(e.shadowOffsetY, c.shadowOffsetY);
    if (c.templateBoxId)
        e.templateBoxId = c.templateBoxId;
    set(e.text, c.text);
    set(e.textAlign, c.textAlign);
    set(e.underline, c.underline);
    return e;
}

// --- ImageSlideElement ----------------------------------------------------

ImageSlideElement::ImageSlideElement()
{
    id = generateSlideId(QStringLiteral("image"));
}

ImageSlideElement ImageSlideElement::fromJson(const OJson &json)
{
    ImageSlideElement e{NoId{}};
    e.readCommon(json, QStringLiteral("image"));
    e.filePath = kSlideJson.text(json, "filePath", QString());
    e.fit = slideBoxFitFromName(kSlideJson.text(json, "fit", QStringLiteral("contain")));
    e.cornerRadius = kSlideJson.number(json, "cornerRadius", 0.0);
    auto it = json.find("crop");
    e.crop = it == json.end() ? SlideCrop{} : SlideCrop::fromJson(*it);
    return e;
}

OJson ImageSlideElement::toJson() const
{
    OJson j = commonJson();
    j["filePath"] = filePath.toStdString();
    j["fit"] = slideBoxFitName(fit).toStdString();
    j["cornerRadius"] = cornerRadius;
    j["crop"] = crop.toJson();
    return j;
}

SlideElementPtr ImageSlideElement::withRect(const SlideRect &r) const
{
    return makeElement(copyWith({.rect = r}));
}
SlideElementPtr ImageSlideElement::withId(const QString &i) const
{
    return makeElement(copyWith({.id = i}));
}

bool ImageSlideElement::equals(const SlideElement &other) const
{
    const auto *o = dynamic_cast<const ImageSlideElement *>(&other);
    return o && commonEquals(*o) && filePath == o->filePath && fit == o->fit && cornerRadius == o->cornerRadius &&
           crop == o->crop;
}

ImageSlideElement ImageSlideElement::copyWith(const Changes &c) const
{
    ImageSlideElement e = *this;
    applyCommon(e, c);
    set(e.cornerRadius, c.cornerRadius);
    set(e.crop, c.crop);
    set(e.filePath, c.filePath);
    set(e.fit, c.fit);
    set(e.opacity, c.opacity);
    return e;
}

SlideRect ImageSlideElement::uncroppedRect() const
{
    double l = crop.left, r = crop.right, t = crop.top, b = crop.bottom;
    if (!(l + r < 1))
        l = r = 0;
    if (!(t + b < 1))
        t = b = 0;
    const double W = rect.w / (1 - l - r);
    const double H = rect.h / (1 - t - b);
    return {rect.x - l * W, rect.y - t * H, W, H};
}

ImageSlideElement ImageSlideElement::withoutCrop() const
{
    ImageSlideElement e = *this;
    e.rect = uncroppedRect();
    e.crop = {};
    return e;
}

namespace {

std::pair<double, double> span(double start, double end, double frameStart, double frameLength)
{
    const double frameEnd = frameStart + frameLength;
    const double s = clampTo(start, frameStart, frameEnd);
    const double e = clampTo(end, frameStart, frameEnd);
    const double minimum = frameLength * 0.05;
    if (e - s >= minimum)
        return {s, e};
    const double half = minimum / 2;
    const double centre = clampTo((s + e) / 2, frameStart + half, frameEnd - half);
    return {centre - half, centre + half};
}

} // namespace

ImageSlideElement ImageSlideElement::croppedTo(const SlideRect &target) const
{
    const SlideRect U = uncroppedRect();
    if (!(U.w > 0) || !(U.h > 0))
        return *this;
    const auto [a0, a1] = span(target.x, target.x + target.w, U.x, U.w);
    const auto [b0, b1] = span(target.y, target.y + target.h, U.y, U.h);
    ImageSlideElement e = *this;
    e.rect = {a0, b0, a1 - a0, b1 - b0};
    e.crop = {(a0 - U.x) / U.w, (b0 - U.y) / U.h, (U.x + U.w - a1) / U.w, (U.y + U.h - b1) / U.h};
    return e;
}

// --- VideoSlideElement ----------------------------------------------------

VideoSlideElement::VideoSlideElement()
{
    id = generateSlideId(QStringLiteral("video"));
}

VideoSlideElement VideoSlideElement::fromJson(const OJson &json)
{
    VideoSlideElement e{NoId{}};
    e.readCommon(json, QStringLiteral("video"));
    e.filePath = kSlideJson.text(json, "filePath", QString());
    // Absent: plays; present: only an exact true plays (so null does not).
    e.autoplay = json.contains("autoplay") ? core::jsonIsTrue(json, "autoplay") : true;
    e.loop = core::jsonIsTrue(json, "loop");
    e.volume = clampTo(kSlideJson.number(json, "volume", 1.0), 0.0, 1.0);
    e.fit = slideBoxFitFromName(kSlideJson.text(json, "fit", QStringLiteral("contain")));
    e.thumbnailPath = kSlideJson.text(json, "thumbnailPath");
    return e;
}

OJson VideoSlideElement::toJson() const
{
    OJson j = commonJson();
    j["filePath"] = filePath.toStdString();
    j["autoplay"] = autoplay;
    j["loop"] = loop;
    j["volume"] = volume;
    j["fit"] = slideBoxFitName(fit).toStdString();
    j["thumbnailPath"] = nullableText(thumbnailPath);
    return j;
}

SlideElementPtr VideoSlideElement::withRect(const SlideRect &r) const
{
    return makeElement(copyWith({.rect = r}));
}
SlideElementPtr VideoSlideElement::withId(const QString &i) const
{
    return makeElement(copyWith({.id = i}));
}

bool VideoSlideElement::equals(const SlideElement &other) const
{
    const auto *o = dynamic_cast<const VideoSlideElement *>(&other);
    return o && commonEquals(*o) && filePath == o->filePath && autoplay == o->autoplay && loop == o->loop &&
           volume == o->volume && fit == o->fit && thumbnailPath == o->thumbnailPath;
}

VideoSlideElement VideoSlideElement::copyWith(const Changes &c) const
{
    VideoSlideElement e = *this;
    applyCommon(e, c);
    set(e.autoplay, c.autoplay);
    set(e.filePath, c.filePath);
    set(e.fit, c.fit);
    set(e.loop, c.loop);
    set(e.opacity, c.opacity);
    if (c.volume)
        e.volume = clampTo(*c.volume, 0.0, 1.0);
    return e;
}

// --- ShapeSlideElement ----------------------------------------------------

ShapeSlideElement::ShapeSlideElement()
{
    id = generateSlideId(QStringLiteral("shape"));
}

ShapeSlideElement ShapeSlideElement::fromJson(const OJson &json)
{
    ShapeSlideElement e{NoId{}};
    e.readCommon(json, QStringLiteral("shape"));
    auto it = json.find("shape");
    e.kind = (it != json.end() && it->is_string() && it->get<std::string>() == "ellipse") ? SlideShapeKind::ellipse
                                                                                          : SlideShapeKind::rectangle;
    e.fillColorValue = kSlideJson.integer(json, "fillColor", 0xFFFFFFFF);
    e.strokeColorValue = kSlideJson.integer(json, "strokeColor", 0);
    e.strokeWidth = kSlideJson.number(json, "strokeWidth", 0.0);
    e.cornerRadius = kSlideJson.number(json, "cornerRadius", 0.0);
    return e;
}

OJson ShapeSlideElement::toJson() const
{
    OJson j = commonJson();
    j["shape"] = slideShapeKindName(kind).toStdString();
    j["fillColor"] = fillColorValue;
    j["strokeColor"] = strokeColorValue;
    j["strokeWidth"] = strokeWidth;
    j["cornerRadius"] = cornerRadius;
    return j;
}

SlideElementPtr ShapeSlideElement::withRect(const SlideRect &r) const
{
    return makeElement(copyWith({.rect = r}));
}
SlideElementPtr ShapeSlideElement::withId(const QString &i) const
{
    return makeElement(copyWith({.id = i}));
}

bool ShapeSlideElement::equals(const SlideElement &other) const
{
    const auto *o = dynamic_cast<const ShapeSlideElement *>(&other);
    return o && commonEquals(*o) && kind == o->kind && fillColorValue == o->fillColorValue &&
           strokeColorValue == o->strokeColorValue && strokeWidth == o->strokeWidth && cornerRadius == o->cornerRadius;
}

ShapeSlideElement ShapeSlideElement::copyWith(const Changes &c) const
{
    ShapeSlideElement e = *this;
    applyCommon(e, c);
    set(e.cornerRadius, c.cornerRadius);
    set(e.fillColorValue, c.fillColorValue);
    set(e.kind, c.kind);
    set(e.strokeColorValue, c.strokeColorValue);
    set(e.strokeWidth, c.strokeWidth);
    return e;
}

// --- helpers --------------------------------------------------------------

bool elementsEqual(const SlideElements &a, const SlideElements &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        if (!a[i] || !b[i] || !a[i]->equals(*b[i]))
            return false;
    }
    return true;
}

OJson elementsToJson(const SlideElements &elements)
{
    OJson list = OJson::array();
    for (const auto &e : elements)
        list.push_back(e->toJson());
    return list;
}

SlideElementPtr duplicateElementWithOffset(const SlideElementPtr &element)
{
    const SlideRect moved =
        element->rect.copyWith({.x = element->rect.x + 0.02, .y = element->rect.y + 0.02}).clampPosition();
    return element->withRect(moved)->withId(generateSlideId(QStringLiteral("element")));
}

} // namespace tavix::slides

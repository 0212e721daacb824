#pragma once
// What stands on a slide: the box that places an element, the crop of a
// picture, and the four kinds of element with their JSON form.
//
// The element JSON is part of the slide JSON, the one wire format of the
// program: it is stored in the slides table, sent to output windows, written
// into packages and backups. Every key is written on every element, in a fixed
// order, whether or not it differs from its default (only "templateBoxId" is
// left out when unset); readers default missing and null keys and refuse a
// value of the wrong JSON type (SlideFormatError), except booleans, "crop" and
// "shape", which never fail. The keys and their rules are listed once, under
// PROPERTIES below.
//
// Units: boxes are fractions 0..1 of the slide (x, w of its width; y, h of its
// height). Lengths inside an element are design units of a slide 1920 wide.
// Rotation is in radians, clockwise on screen, about the box centre. Colours
// are 32-bit ARGB integers (held in 64 bits so 0xFFFFFFFF stays positive).
// Elements are listed back to front.
//
// All values are immutable: elements are shared as shared_ptr<const>, and
// every change makes a copy (copyWith, withRect, withId).
#include "core/json.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavix::slides {

// prefix + "_" + microseconds since the epoch + a random 32-bit number in
// lower-case hexadecimal (no separator, no leading zeros). Not secret.
QString generateSlideId(const QString &prefix = QStringLiteral("id"));

struct SlideRect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.2;
    double h = 0.1;

    // Reads an object; x and y are taken as they are, w and h follow the
    // stored-size rule (not a number or <= 0: 0.0005; above 1: 1.0).
    static SlideRect fromJson(const OJson &json);
    OJson toJson() const;

    struct Changes {
        std::optional<double> x, y, w, h;
    };
    SlideRect copyWith(const Changes &c) const;
    // Keeps the size, moves the box inside the slide.
    SlideRect clampPosition() const;
    // Clamps the size to min..1, then the position inside the slide.
    SlideRect clampNormalized(double minWidth, double minHeight) const;

    bool operator==(const SlideRect &) const = default;
};

// How much of a picture is cut away on each side, as fractions of the full
// picture (left/right of its width, top/bottom of its height).
struct SlideCrop {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    // Any JSON value: a non-object is no crop; each side is clamped 0..0.95.
    static SlideCrop fromJson(const OJson &json);
    OJson toJson() const;
    bool isNone() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    QString toString() const;

    bool operator==(const SlideCrop &) const = default;
};

enum class SlideElementType { text, image, video, shape };
enum class SlideShapeKind { rectangle, ellipse };
enum class SlideTextAlign { left, right, center, justify, start, end };
enum class SlideBoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

QString slideElementTypeName(SlideElementType t);        // "text", ...
QString slideShapeKindName(SlideShapeKind k);            // "rectangle", "ellipse"
QString slideBoxFitName(SlideBoxFit f);                  // "fill", "fitWidth", ...
SlideBoxFit slideBoxFitFromName(const QString &s);       // exact; unknown: contain
SlideTextAlign slideTextAlignFromName(const QString &s); // exact "left"/"right"/"justify", else center
QString slideTextAlignName(SlideTextAlign a);            // as written: start -> "left", end -> "right"
// Log forms: "SlideElementType.text", "SlideShapeKind.ellipse".
QString toString(SlideElementType t);
QString toString(SlideShapeKind k);

class SlideElement;
using SlideElementPtr = std::shared_ptr<const SlideElement>;
using SlideElements = QList<SlideElementPtr>;

// PROPERTIES
// Each property of an element is declared once, in the lists below:
//   X(C++ type, field, "JSON key", default, rule)
// The field (with its default), the member of Changes, the JSON reader and
// writer, equality and copyWith are all generated from them. A list's order
// is the key order of the JSON and the order in which keys are read (so the
// first broken key names the error). The rule, defined in slide_element.cpp,
// says how the value is read and written:
//   Strict: the strict reader of the field's type (a double, a 64-bit
//     integer, an int clamped to its range, a text); absent or null gives
//     the default;
//   UnitInterval: a number clamped to 0..1, on reading and in copyWith;
//   Flag: only the opposite of the default counts (never fails);
//   PresentFlag: absent gives the default, any present value but true is false;
//   TextOrNull / TextOrOmitted: optional text, written as null / left out;
//   Rect, Crop, BoxFit, TextAlign, ShapeKind: the value types above and the
//     enums by name (a crop and a shape kind never fail).
// "id" and "type" stand before all of them and are handled by hand: a missing
// id is generated, and the type is the class.
//
// Shared by every kind. Text boxes and shapes keep their opacity through
// copyWith: their Changes are made with OPACITY = TAVIX_SLIDE_ELEMENT_SKIP.
// clang-format off
#define TAVIX_SLIDE_ELEMENT_PROPERTIES(X, OPACITY) \
    X(SlideRect, rect, "rect", SlideRect{}, Rect) \
    X(double, rotation, "rotation", 0.0, Strict) \
    OPACITY(double, opacity, "opacity", 1.0, Strict) \
    X(bool, visible, "visible", true, Flag) \
    X(bool, locked, "locked", false, Flag) \
    X(bool, lockRatio, "lockRatio", false, Flag)

#define TAVIX_TEXT_ELEMENT_PROPERTIES(X) \
    X(QString, text, "text", QString(), Strict) \
    X(QString, fontFamily, "fontFamily", QStringLiteral("KRD Sans"), Strict) \
    X(double, fontSize, "fontSize", 56.0, Strict) \
    X(int, fontWeightValue, "fontWeight", 600, Strict) \
    X(std::int64_t, colorValue, "color", 0xFFFFFFFF, Strict) \
    X(SlideTextAlign, textAlign, "align", SlideTextAlign::center, TextAlign) \
    X(double, lineHeight, "lineHeight", 1.2, Strict) \
    X(double, letterSpacing, "letterSpacing", 0.0, Strict) \
    X(std::int64_t, backgroundColorValue, "backgroundColor", 0, Strict) \
    X(double, backgroundPadding, "backgroundPadding", 8.0, Strict) \
    X(QString, backgroundMediaPath, "backgroundMedia", QString(), Strict) \
    X(double, blurSigma, "blurSigma", 0.0, Strict) \
    X(std::int64_t, shadowColorValue, "shadowColor", 0, Strict) \
    X(double, shadowOffsetX, "shadowOffsetX", 0.0, Strict) \
    X(double, shadowOffsetY, "shadowOffsetY", 0.0, Strict) \
    X(bool, italic, "italic", false, Flag) \
    X(bool, underline, "underline", false, Flag) \
    X(bool, autoFit, "autoFit", true, Flag) \
    X(std::optional<QString>, templateBoxId, "templateBoxId", std::nullopt, TextOrOmitted)

#define TAVIX_IMAGE_ELEMENT_PROPERTIES(X) \
    X(QString, filePath, "filePath", QString(), Strict) \
    X(SlideBoxFit, fit, "fit", SlideBoxFit::contain, BoxFit) \
    X(double, cornerRadius, "cornerRadius", 0.0, Strict) \
    X(SlideCrop, crop, "crop", SlideCrop{}, Crop)

#define TAVIX_VIDEO_ELEMENT_PROPERTIES(X) \
    X(QString, filePath, "filePath", QString(), Strict) \
    X(bool, autoplay, "autoplay", true, PresentFlag) \
    X(bool, loop, "loop", false, Flag) \
    X(double, volume, "volume", 1.0, UnitInterval) \
    X(SlideBoxFit, fit, "fit", SlideBoxFit::contain, BoxFit) \
    X(std::optional<QString>, thumbnailPath, "thumbnailPath", std::nullopt, TextOrNull)

#define TAVIX_SHAPE_ELEMENT_PROPERTIES(X) \
    X(SlideShapeKind, kind, "shape", SlideShapeKind::rectangle, ShapeKind) \
    X(std::int64_t, fillColorValue, "fillColor", 0xFFFFFFFF, Strict) \
    X(std::int64_t, strokeColorValue, "strokeColor", 0, Strict) \
    X(double, strokeWidth, "strokeWidth", 0.0, Strict) \
    X(double, cornerRadius, "cornerRadius", 0.0, Strict)
// clang-format on

namespace detail {
// A Changes member: set or not. An optional property changes to a value, so
// copyWith cannot clear it.
template <class T> struct ChangeOf {
    using type = std::optional<T>;
};
template <class T> struct ChangeOf<std::optional<T>> {
    using type = std::optional<T>;
};
} // namespace detail

#define TAVIX_SLIDE_ELEMENT_FIELD(T, field, key, init, rule) T field = init;
#define TAVIX_SLIDE_ELEMENT_CHANGE(T, field, key, init, rule) typename detail::ChangeOf<T>::type field;
#define TAVIX_SLIDE_ELEMENT_SKIP(...)

class SlideElement {
public:
    virtual ~SlideElement() = default;

    virtual SlideElementType type() const = 0;
    virtual OJson toJson() const = 0;
    virtual SlideElementPtr withRect(const SlideRect &rect) const = 0;
    virtual SlideElementPtr withId(const QString &id) const = 0;
    virtual bool equals(const SlideElement &other) const = 0;

    // Dispatches on "type" (trimmed, lower-cased; missing: "text"); an unknown
    // type reads the object as a text element. Throws SlideFormatError.
    static SlideElementPtr fromJson(const OJson &json);

    QString id;
    TAVIX_SLIDE_ELEMENT_PROPERTIES(TAVIX_SLIDE_ELEMENT_FIELD, TAVIX_SLIDE_ELEMENT_FIELD)

protected:
    SlideElement() = default;
    SlideElement(const SlideElement &) = default;
    SlideElement &operator=(const SlideElement &) = default;
};

// The members every kind has: its fields, a constructor that gives a new id
// (prefixed with the type's name) and every default, fromJson (throws
// SlideFormatError), the overrides, and Changes with copyWith (an unset
// member keeps its value).
#define TAVIX_SLIDE_ELEMENT_KIND(Element, elementType, PROPERTIES, OPACITY)                                            \
public:                                                                                                                \
    PROPERTIES(TAVIX_SLIDE_ELEMENT_FIELD)                                                                              \
    Element();                                                                                                         \
    static Element fromJson(const OJson &json);                                                                        \
    SlideElementType type() const override                                                                             \
    {                                                                                                                  \
        return SlideElementType::elementType;                                                                          \
    }                                                                                                                  \
    OJson toJson() const override;                                                                                     \
    SlideElementPtr withRect(const SlideRect &rect) const override;                                                    \
    SlideElementPtr withId(const QString &id) const override;                                                          \
    bool equals(const SlideElement &other) const override;                                                             \
    struct Changes {                                                                                                   \
        std::optional<QString> id;                                                                                     \
        TAVIX_SLIDE_ELEMENT_PROPERTIES(TAVIX_SLIDE_ELEMENT_CHANGE, OPACITY)                                            \
        PROPERTIES(TAVIX_SLIDE_ELEMENT_CHANGE)                                                                         \
    };                                                                                                                 \
    Element copyWith(const Changes &c) const;                                                                          \
                                                                                                                       \
private:                                                                                                               \
    struct NoId {};                                                                                                    \
    explicit Element(NoId) {}                                                                                          \
                                                                                                                       \
public:

class TextSlideElement final : public SlideElement {
    TAVIX_SLIDE_ELEMENT_KIND(TextSlideElement, text, TAVIX_TEXT_ELEMENT_PROPERTIES, TAVIX_SLIDE_ELEMENT_SKIP)
};

class ImageSlideElement final : public SlideElement {
    TAVIX_SLIDE_ELEMENT_KIND(ImageSlideElement, image, TAVIX_IMAGE_ELEMENT_PROPERTIES, TAVIX_SLIDE_ELEMENT_CHANGE)

    // The box the whole picture would fill. A crop that leaves nothing of an
    // axis (sides summing to 1 or more, possible only in foreign JSON) counts
    // as no crop on that axis, so the result is always finite.
    SlideRect uncroppedRect() const;
    ImageSlideElement withoutCrop() const;
    // Shows the part of the picture under target; at least 5 % of the
    // picture's width and height stay visible, and the crop never leaves it.
    ImageSlideElement croppedTo(const SlideRect &target) const;
};

class VideoSlideElement final : public SlideElement {
    TAVIX_SLIDE_ELEMENT_KIND(VideoSlideElement, video, TAVIX_VIDEO_ELEMENT_PROPERTIES, TAVIX_SLIDE_ELEMENT_CHANGE)
};

class ShapeSlideElement final : public SlideElement {
    TAVIX_SLIDE_ELEMENT_KIND(ShapeSlideElement, shape, TAVIX_SHAPE_ELEMENT_PROPERTIES, TAVIX_SLIDE_ELEMENT_SKIP)
};

// The element as its kind, or null.
template <class T> const T *elementAs(const SlideElementPtr &e)
{
    return dynamic_cast<const T *>(e.get());
}

template <class T> SlideElementPtr makeElement(T value)
{
    return std::make_shared<const T>(std::move(value));
}

bool elementsEqual(const SlideElements &a, const SlideElements &b);
OJson elementsToJson(const SlideElements &elements);

// The copy that duplicating an element places on the slide: moved by 0.02
// right and down (kept inside the slide), with a new "element_" id.
SlideElementPtr duplicateElementWithOffset(const SlideElementPtr &element);

} // namespace tavix::slides

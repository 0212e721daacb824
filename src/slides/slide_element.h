#pragma once
// What stands on a slide: the box that places an element, the crop of a
// picture, and the four kinds of element with their JSON form.
//
// The element JSON is part of the slide JSON, the one wire format of the
// program: it is stored in the slides table, sent to output windows, written
// into packages and backups. Every key is written on every element, in a fixed
// order, whether or not it differs from its default; readers default missing
// and null keys and refuse a value of the wrong JSON type (SlideFormatError),
// except booleans, which never fail, and "crop", which never fails.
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
    SlideRect rect;
    double rotation = 0.0;
    double opacity = 1.0;
    bool visible = true;
    bool locked = false;
    bool lockRatio = false;

protected:
    SlideElement() = default;
    SlideElement(const SlideElement &) = default;
    SlideElement &operator=(const SlideElement &) = default;
    void readCommon(const OJson &json, const QString &idPrefix);
    OJson commonJson() const;
    bool commonEquals(const SlideElement &o) const;
};

class TextSlideElement final : public SlideElement {
public:
    QString text;
    QString fontFamily = QStringLiteral("KRD Sans");
    double fontSize = 56.0;
    int fontWeightValue = 600;
    std::int64_t colorValue = 0xFFFFFFFF;
    SlideTextAlign textAlign = SlideTextAlign::center;
    double lineHeight = 1.2;
    double letterSpacing = 0.0;
    std::int64_t backgroundColorValue = 0;
    double backgroundPadding = 8.0;
    QString backgroundMediaPath;
    double blurSigma = 0.0;
    std::int64_t shadowColorValue = 0;
    double shadowOffsetX = 0.0;
    double shadowOffsetY = 0.0;
    bool italic = false;
    bool underline = false;
    bool autoFit = true;
    std::optional<QString> templateBoxId;

    // A text element with a new id (prefix "text") and every default.
    TextSlideElement();
    static TextSlideElement fromJson(const OJson &json);

    SlideElementType type() const override { return SlideElementType::text; }
    OJson toJson() const override;
    SlideElementPtr withRect(const SlideRect &rect) const override;
    SlideElementPtr withId(const QString &id) const override;
    bool equals(const SlideElement &other) const override;

    // An unset member keeps its value (so templateBoxId cannot be cleared
    // here); a text box keeps its opacity.
    struct Changes {
        std::optional<bool> autoFit;
        std::optional<std::int64_t> backgroundColorValue;
        std::optional<QString> backgroundMediaPath;
        std::optional<double> backgroundPadding;
        std::optional<double> blurSigma;
        std::optional<std::int64_t> colorValue;
        std::optional<QString> fontFamily;
        std::optional<double> fontSize;
        std::optional<int> fontWeightValue;
        std::optional<QString> id;
        std::optional<bool> italic;
        std::optional<double> letterSpacing;
        std::optional<double> lineHeight;
        std::optional<bool> lockRatio;
        std::optional<bool> locked;
        std::optional<SlideRect> rect;
        std::optional<double> rotation;
        std::optional<std::int64_t> shadowColorValue;
        std::optional<double> shadowOffsetX;
        std::optional<double> shadowOffsetY;
        std::optional<QString> templateBoxId;
        std::optional<QString> text;
        std::optional<SlideTextAlign> textAlign;
        std::optional<bool> underline;
        std::optional<bool> visible;
    };
    TextSlideElement copyWith(const Changes &c) const;

private:
    struct NoId {};
    explicit TextSlideElement(NoId) {}
};

class ImageSlideElement final : public SlideElement {
public:
    QString filePath;
    SlideBoxFit fit = SlideBoxFit::contain;
    double cornerRadius = 0.0;
    SlideCrop crop;

    ImageSlideElement();
    static ImageSlideElement fromJson(const OJson &json);

    SlideElementType type() const override { return SlideElementType::image; }
    OJson toJson() const override;
    SlideElementPtr withRect(const SlideRect &rect) const override;
    SlideElementPtr withId(const QString &id) const override;
    bool equals(const SlideElement &other) const override;

    struct Changes {
        std::optional<double> cornerRadius;
        std::optional<SlideCrop> crop;
        std::optional<QString> filePath;
        std::optional<SlideBoxFit> fit;
        std::optional<QString> id;
        std::optional<bool> lockRatio;
        std::optional<bool> locked;
        std::optional<double> opacity;
        std::optional<SlideRect> rect;
        std::optional<double> rotation;
        std::optional<bool> visible;
    };
    ImageSlideElement copyWith(const Changes &c) const;

    // The box the whole picture would fill. A crop that leaves nothing of an
    // axis (sides summing to 1 or more, possible only in foreign JSON) counts
    // as no crop on that axis, so the result is always finite.
    SlideRect uncroppedRect() const;
    ImageSlideElement withoutCrop() const;
    // Shows the part of the picture under target; at least 5 % of the
    // picture's width and height stay visible, and the crop never leaves it.
    ImageSlideElement croppedTo(const SlideRect &target) const;

private:
    struct NoId {};
    explicit ImageSlideElement(NoId) {}
};

class VideoSlideElement final : public SlideElement {
public:
    QString filePath;
    bool autoplay = true;
    bool loop = false;
    double volume = 1.0;
    SlideBoxFit fit = SlideBoxFit::contain;
    std::optional<QString> thumbnailPath;

    VideoSlideElement();
    static VideoSlideElement fromJson(const OJson &json);

    SlideElementType type() const override { return SlideElementType::video; }
    OJson toJson() const override;
    SlideElementPtr withRect(const SlideRect &rect) const override;
    SlideElementPtr withId(const QString &id) const override;
    bool equals(const SlideElement &other) const override;

    struct Changes {
        std::optional<bool> autoplay;
        std::optional<QString> filePath;
        std::optional<SlideBoxFit> fit;
        std::optional<QString> id;
        std::optional<bool> lockRatio;
        std::optional<bool> locked;
        std::optional<bool> loop;
        std::optional<double> opacity;
        std::optional<SlideRect> rect;
        std::optional<double> rotation;
        std::optional<bool> visible;
        std::optional<double> volume;
    };
    VideoSlideElement copyWith(const Changes &c) const;

private:
    struct NoId {};
    explicit VideoSlideElement(NoId) {}
};

class ShapeSlideElement final : public SlideElement {
public:
    SlideShapeKind kind = SlideShapeKind::rectangle;
    std::int64_t fillColorValue = 0xFFFFFFFF;
    std::int64_t strokeColorValue = 0;
    double strokeWidth = 0.0;
    double cornerRadius = 0.0;

    ShapeSlideElement();
    static ShapeSlideElement fromJson(const OJson &json);

    SlideElementType type() const override { return SlideElementType::shape; }
    OJson toJson() const override;
    SlideElementPtr withRect(const SlideRect &rect) const override;
    SlideElementPtr withId(const QString &id) const override;
    bool equals(const SlideElement &other) const override;

    struct Changes {
        std::optional<double> cornerRadius;
        std::optional<std::int64_t> fillColorValue;
        std::optional<QString> id;
        std::optional<SlideShapeKind> kind;
        std::optional<bool> lockRatio;
        std::optional<bool> locked;
        std::optional<SlideRect> rect;
        std::optional<double> rotation;
        std::optional<std::int64_t> strokeColorValue;
        std::optional<double> strokeWidth;
        std::optional<bool> visible;
    };
    ShapeSlideElement copyWith(const Changes &c) const;

private:
    struct NoId {};
    explicit ShapeSlideElement(NoId) {}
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

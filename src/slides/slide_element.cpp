/*
 * Reads, writes, compares and copies slide elements (text, image, video, shape) and their boxes
 * and image crops. Macros expand each kind's property list into Properties<E>, a visitor over
 * (member, JSON key, rule). Each rule type says how that property is read with its default as
 * fallback, how it is written, and how copyWith adjusts a new value. readElement, writeElement,
 * sameElement and changedElement all walk the same list, so a property added to it is read,
 * written, compared and copied with no further code here. Image crops are fractions of the
 * uncropped picture, and uncroppedRect and croppedTo convert between those fractions and slide
 * boxes.
 */
#include "slides/slide_element.h"

#include "core/clock.h"
#include "slides/internal/json_read.h"

#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace tavix::slides {

using namespace internal;

// The id is the prefix, an underscore, the clock's microseconds in decimal, then a random 32-bit
// value in hex with no separator. For example, prefix "text", 1700 us and r = 255 give
// "text_1700ff".
QString generateSlideId(const QString &prefix)
{
    const auto us = core::SystemClock::instance().nowUs();
    const quint32 r = QRandomGenerator::global()->generate();
    return prefix + QLatin1Char('_') + QString::number(us) + QString::number(r, 16);
}

// --- SlideRect ------------------------------------------------------------

namespace {

// A stored width or height is never zero, negative or NaN. Those become 0.0005, and anything over
// 1, infinity included, becomes 1. For example, -3 gives 0.0005, 2.5 gives 1.0, and 0.4 stays.
double storedSize(double v)
{
    if (std::isnan(v) || v <= 0)
        return 0.0005;
    if (v > 1)
        return 1.0;
    return v;
}

// When lo > hi the result is lo. A NaN v also gives lo, because std::min passes the NaN on and
// std::max then keeps lo, so clampTo(NaN, 0, 1) is 0.
double clampTo(double v, double lo, double hi)
{
    return std::max(lo, std::min(v, hi));
}

} // namespace

SlideRect SlideRect::fromJson(const OJson &json)
{
    SlideRect r;
    // A missing position falls back to the top-left corner and a missing size to 0.2 by 0.1. Only
    // the size passes through storedSize; x and y are not clamped here.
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
    // Each unset change keeps the current value, and nothing is clamped here.
    return {c.x.value_or(x), c.y.value_or(y), c.w.value_or(w), c.h.value_or(h)};
}

SlideRect SlideRect::clampPosition() const
{
    // Only the position moves. The size is clamped just to find how far the box may go, and the
    // original w and h are returned. For example, x 0.9 with w 0.3 gives x 0.7, and with w 1.4 the
    // limit is 0, so x becomes 0.
    const double cw = clampTo(w, 0, 1);
    const double ch = clampTo(h, 0, 1);
    return {clampTo(x, 0, 1 - cw), clampTo(y, 0, 1 - ch), w, h};
}

SlideRect SlideRect::clampNormalized(double minWidth, double minHeight) const
{
    // Unlike clampPosition, the size itself is clamped too, to at least the given minimum and at
    // most 1, and then the position is kept so the box fits. For example, w 0.01 with minWidth
    // 0.05 becomes 0.05, and x 0.98 then becomes 0.95.
    const double nw = clampTo(w, minWidth, 1);
    const double nh = clampTo(h, minHeight, 1);
    return {clampTo(x, 0, 1 - nw), clampTo(y, 0, 1 - nh), nw, nh};
}

// --- SlideCrop ------------------------------------------------------------

SlideCrop SlideCrop::fromJson(const OJson &json)
{
    // A value that is not an object gives the default-constructed crop.
    if (!json.is_object())
        return {};
    // A crop never fails: a side of the wrong type is no cut on that side.
    auto side = [&](const char *key) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_number())
            return 0.0;
        // Each side is capped at 0.95 and a negative side becomes 0. Opposite sides are not
        // checked against each other here, so left 0.6 with right 0.6 is kept as read;
        // uncroppedRect ignores such a pair.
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
    // Uses the shortest round-trip form: 0.1 stays "0.1" and 2 becomes "2.0". A value printed with
    // an exponent, or a NaN or infinity, gets no ".0".
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QLatin1String(".0");
    return s;
}

} // namespace

QString SlideCrop::toString() const
{
    // For example, a crop of 0.1 on the left only reads SlideCrop(0.1, 0.0, 0.0, 0.0).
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
    // Reached only for a value outside the enum. It is named text, which matches the kind that
    // SlideElement::fromJson falls back to.
    return QStringLiteral("text");
}

QString slideShapeKindName(SlideShapeKind k)
{
    // Any kind other than ellipse is named rectangle.
    return k == SlideShapeKind::ellipse ? QStringLiteral("ellipse") : QStringLiteral("rectangle");
}

QString toString(SlideElementType t)
{
    // Debug form, for example SlideElementType.video.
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
    // Reached only for a value outside the enum.
    return QStringLiteral("contain");
}

SlideBoxFit slideBoxFitFromName(const QString &s)
{
    for (auto f : {SlideBoxFit::fill, SlideBoxFit::contain, SlideBoxFit::cover, SlideBoxFit::fitWidth,
                   SlideBoxFit::fitHeight, SlideBoxFit::none, SlideBoxFit::scaleDown}) {
        // An exact, case-sensitive match against each name. An unknown or differently cased name
        // gives contain.
        if (s == slideBoxFitName(f))
            return f;
    }
    return SlideBoxFit::contain;
}

SlideTextAlign slideTextAlignFromName(const QString &s)
{
    // Only left, right and justify are recognised; anything else reads as center. Reading never
    // produces start or end.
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
    // start and end are written as left and right, so they do not survive a JSON round trip: start
    // reads back as left.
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

// --- properties -----------------------------------------------------------

// How one property is read from and written to the element JSON (see
// PROPERTIES in the header). read gets the property's default as fallback;
// adjust is what copyWith applies to a new value.
namespace rules {

// The base rule writes the value as it is, and copyWith stores a new value unchanged. It has no
// read, so each derived rule supplies one.
struct Plain {
    template <class T> static void write(OJson &j, const char *key, const T &v) { j[key] = v; }
    template <class T> static T adjust(T v) { return v; }
};

// The reader is picked by the field's type.
struct Strict : Plain {
    static double read(const OJson &json, const char *key, double fallback)
    {
        return kSlideJson.number(json, key, fallback);
    }
    static std::int64_t read(const OJson &json, const char *key, std::int64_t fallback)
    {
        return kSlideJson.integer(json, key, fallback);
    }
    static int read(const OJson &json, const char *key, int fallback)
    {
        return kSlideJson.smallInteger(json, key, fallback);
    }
    static QString read(const OJson &json, const char *key, const QString &fallback)
    {
        return kSlideJson.text(json, key, fallback);
    }
};

struct UnitInterval : Plain {
    // Both read values and values set through copyWith are clamped to 0..1. For example, 1.3
    // becomes 1, -0.2 becomes 0, and a NaN becomes 0 through clampTo.
    static double adjust(double v) { return clampTo(v, 0.0, 1.0); }
    static double read(const OJson &json, const char *key, double fallback)
    {
        return adjust(kSlideJson.number(json, key, fallback));
    }
};

struct TextOrNull : Plain {
    static std::optional<QString> read(const OJson &json, const char *key, const std::optional<QString> &fallback)
    {
        // When the text reader yields no value for the key, the field's default is kept.
        auto value = kSlideJson.text(json, key);
        return value ? value : fallback;
    }
    // The key is always written through nullableText, even when the value is unset.
    static void write(OJson &j, const char *key, const std::optional<QString> &v) { j[key] = nullableText(v); }
};

struct TextOrOmitted : TextOrNull {
    // Reads the same way as TextOrNull, but an unset value leaves the key out of the JSON.
    static void write(OJson &j, const char *key, const std::optional<QString> &v)
    {
        if (v)
            j[key] = *v;
    }
};

struct Flag : Plain {
    static bool read(const OJson &json, const char *key, bool fallback)
    {
        // When jsonBool yields no value for the field, whether the key is missing or holds
        // something it does not accept, the default is kept.
        return core::jsonBool(core::jsonField(json, key)).value_or(fallback);
    }
};

// NOTE: unlike Flag, a null reads as false.
struct PresentFlag : Plain {
    static bool read(const OJson &json, const char *key, bool fallback)
    {
        // Only the key's presence decides. Once the key is present the default is never used,
        // whatever it holds.
        return json.contains(key) ? core::jsonIsTrue(json, key) : fallback;
    }
};

struct Rect : Plain {
    static SlideRect read(const OJson &json, const char *key, const SlideRect &)
    {
        // The default is ignored. When jsonPresent finds nothing, an empty object is read, so the
        // rect gets SlideRect::fromJson's own defaults (0, 0, 0.2, 0.1). A present value that is
        // not an object is reported through slideFormatError.
        const OJson *r = core::jsonPresent(json, key);
        if (r && !r->is_object())
            slideFormatError(key, "an object");
        return SlideRect::fromJson(r ? *r : OJson::object());
    }
    static void write(OJson &j, const char *key, const SlideRect &v) { j[key] = v.toJson(); }
};

struct Crop : Plain {
    static SlideCrop read(const OJson &json, const char *key, const SlideCrop &fallback)
    {
        // Only an absent key keeps the default. A present key of any type goes to
        // SlideCrop::fromJson, where anything but an object gives the default-constructed crop.
        auto it = json.find(key);
        return it == json.end() ? fallback : SlideCrop::fromJson(*it);
    }
    static void write(OJson &j, const char *key, const SlideCrop &v) { j[key] = v.toJson(); }
};

struct BoxFit : Plain {
    static SlideBoxFit read(const OJson &json, const char *key, SlideBoxFit fallback)
    {
        // A missing name falls back to the default's own name, which maps back to the default. An
        // unknown name gives contain, not the default.
        return slideBoxFitFromName(kSlideJson.text(json, key, slideBoxFitName(fallback)));
    }
    static void write(OJson &j, const char *key, SlideBoxFit v) { j[key] = slideBoxFitName(v); }
};

struct TextAlign : Plain {
    static SlideTextAlign read(const OJson &json, const char *key, SlideTextAlign fallback)
    {
        // A missing name keeps the default, but an unknown name gives center, not the default.
        return slideTextAlignFromName(kSlideJson.text(json, key, slideTextAlignName(fallback)));
    }
    static void write(OJson &j, const char *key, SlideTextAlign v) { j[key] = slideTextAlignName(v); }
};

// Never fails: anything but "ellipse" is a rectangle.
struct ShapeKind : Plain {
    static SlideShapeKind read(const OJson &json, const char *key, SlideShapeKind)
    {
        auto it = json.find(key);
        // The default is ignored here as well: a missing key also gives rectangle.
        return (it != json.end() && it->is_string() && it->get<std::string>() == "ellipse") ? SlideShapeKind::ellipse
                                                                                            : SlideShapeKind::rectangle;
    }
    static void write(OJson &j, const char *key, SlideShapeKind v) { j[key] = slideShapeKindName(v); }
};

} // namespace rules

namespace {

// Each property of kind E, in list order, as (field, key, rule) and, for the
// ones its Changes has, as (field, Changes member, rule).
template <class E> struct Properties;

// T and init play no part in visiting. Each entry becomes one visit call with the member pointer,
// the JSON key and a rule instance.
#define TAVIX_VISIT_PROPERTY(T, field, key, init, rule) visit(&E::field, key, rules::rule{});
// The requires check is made at compile time, so a property whose name the kind's Changes lacks
// gets no call, and copyWith cannot change it.
#define TAVIX_VISIT_CHANGE(T, field, key, init, rule)                                                                  \
    if constexpr (requires(const Changes &c) { c.field; })                                                             \
        visit(&E::field, &Changes::field, rules::rule{});
// The entries of TAVIX_SLIDE_ELEMENT_PROPERTIES are visited first, then the kind's own list, in
// both each and eachChange.
#define TAVIX_SLIDE_ELEMENT_KIND_PROPERTIES(Element, PROPERTIES)                                                       \
    template <> struct Properties<Element> {                                                                           \
        using E = Element;                                                                                             \
        template <class F> static void each(F &&visit)                                                                 \
        {                                                                                                              \
            TAVIX_SLIDE_ELEMENT_PROPERTIES(TAVIX_VISIT_PROPERTY, TAVIX_VISIT_PROPERTY)                                 \
            PROPERTIES(TAVIX_VISIT_PROPERTY)                                                                           \
        }                                                                                                              \
        template <class F, class Changes = typename E::Changes> static void eachChange(F &&visit)                      \
        {                                                                                                              \
            TAVIX_SLIDE_ELEMENT_PROPERTIES(TAVIX_VISIT_CHANGE, TAVIX_VISIT_CHANGE)                                     \
            PROPERTIES(TAVIX_VISIT_CHANGE)                                                                             \
        }                                                                                                              \
    };

TAVIX_SLIDE_ELEMENT_KIND_PROPERTIES(TextSlideElement, TAVIX_TEXT_ELEMENT_PROPERTIES)
TAVIX_SLIDE_ELEMENT_KIND_PROPERTIES(ImageSlideElement, TAVIX_IMAGE_ELEMENT_PROPERTIES)
TAVIX_SLIDE_ELEMENT_KIND_PROPERTIES(VideoSlideElement, TAVIX_VIDEO_ELEMENT_PROPERTIES)
TAVIX_SLIDE_ELEMENT_KIND_PROPERTIES(ShapeSlideElement, TAVIX_SHAPE_ELEMENT_PROPERTIES)

#undef TAVIX_SLIDE_ELEMENT_KIND_PROPERTIES
#undef TAVIX_VISIT_CHANGE
#undef TAVIX_VISIT_PROPERTY

// e starts with every default; a missing or null id is generated.
template <class E> void readElement(E &e, const OJson &json)
{
    auto id = kSlideJson.text(json, "id");
    // The id is read before any property, and a generated id uses the type name as its prefix, for
    // example image_ followed by the time and random part.
    e.id = id ? *id : generateSlideId(slideElementTypeName(e.type()));
    // Each field is read with its current value as the fallback, so a missing key keeps the value
    // the element was built with.
    Properties<E>::each([&](auto field, const char *key, auto rule) { e.*field = rule.read(json, key, e.*field); });
}

template <class E> OJson writeElement(const E &e)
{
    OJson j = OJson::object();
    // id and type are written outside the property list. type comes from the element's kind, and
    // readElement never reads it back, because SlideElement::fromJson has already chosen the kind
    // from it.
    j["id"] = e.id;
    j["type"] = slideElementTypeName(e.type());
    Properties<E>::each([&](auto field, const char *key, auto rule) { rule.write(j, key, e.*field); });
    return j;
}

template <class E> bool sameElement(const E &e, const SlideElement &other)
{
    // A different kind, or the same kind with a different id, is never equal. After that, every
    // listed property must compare equal with ==, and once one differs the && skips the remaining
    // comparisons.
    const auto *o = dynamic_cast<const E *>(&other);
    if (!o || e.id != o->id)
        return false;
    bool same = true;
    Properties<E>::each([&](auto field, const char *, auto) { same = same && e.*field == o->*field; });
    return same;
}

template <class E> E changedElement(E e, const typename E::Changes &c)
{
    // id is set outside the walk because it is not a listed property. Each other change that is
    // set passes through its rule's adjust, so unit-interval properties are clamped and the rest
    // are stored as given.
    if (c.id)
        e.id = *c.id;
    Properties<E>::eachChange([&](auto field, auto change, auto rule) {
        if (c.*change)
            e.*field = rule.adjust(*(c.*change));
    });
    return e;
}

} // namespace

// --- the kinds --------------------------------------------------------------

SlideElementPtr SlideElement::fromJson(const OJson &json)
{
    // A value that is not an object throws SlideFormatError. The type is trimmed and lower-cased,
    // so " Image " reads as an image, and a missing or unknown type becomes a text element.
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

// Gives every kind the same members. The default constructor generates an id from the type name,
// fromJson fills a NoId-built element through readElement, and withRect and withId each build a
// Changes with that one value and reuse copyWith.
#define TAVIX_DEFINE_SLIDE_ELEMENT_KIND(Element)                                                                       \
    Element::Element()                                                                                                 \
    {                                                                                                                  \
        id = generateSlideId(slideElementTypeName(type()));                                                            \
    }                                                                                                                  \
    Element Element::fromJson(const OJson &json)                                                                       \
    {                                                                                                                  \
        Element e{NoId{}};                                                                                             \
        readElement(e, json);                                                                                          \
        return e;                                                                                                      \
    }                                                                                                                  \
    OJson Element::toJson() const                                                                                      \
    {                                                                                                                  \
        return writeElement(*this);                                                                                    \
    }                                                                                                                  \
    SlideElementPtr Element::withRect(const SlideRect &r) const                                                        \
    {                                                                                                                  \
        return makeElement(copyWith({.rect = r}));                                                                     \
    }                                                                                                                  \
    SlideElementPtr Element::withId(const QString &i) const                                                            \
    {                                                                                                                  \
        return makeElement(copyWith({.id = i}));                                                                       \
    }                                                                                                                  \
    bool Element::equals(const SlideElement &other) const                                                              \
    {                                                                                                                  \
        return sameElement(*this, other);                                                                              \
    }                                                                                                                  \
    Element Element::copyWith(const Changes &c) const                                                                  \
    {                                                                                                                  \
        return changedElement(*this, c);                                                                               \
    }

TAVIX_DEFINE_SLIDE_ELEMENT_KIND(TextSlideElement)
TAVIX_DEFINE_SLIDE_ELEMENT_KIND(ImageSlideElement)
TAVIX_DEFINE_SLIDE_ELEMENT_KIND(VideoSlideElement)
TAVIX_DEFINE_SLIDE_ELEMENT_KIND(ShapeSlideElement)

#undef TAVIX_DEFINE_SLIDE_ELEMENT_KIND

// --- image crop -------------------------------------------------------------

SlideRect ImageSlideElement::uncroppedRect() const
{
    // Rebuilds the whole picture's box from its visible part. The visible width is (1 - left -
    // right) of the whole, so W = w / (1 - l - r), and the box starts l * W further left. For
    // example, x 0.3, w 0.4, left 0.2 and right 0.3 give W 0.8 and x 0.14.
    double l = crop.left, r = crop.right, t = crop.top, b = crop.bottom;
    // Opposite cuts whose sum is 1 or more, or NaN, are ignored on that axis, so the divisor stays
    // positive. The negated test is what catches NaN.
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
    // The rect grows to uncroppedRect and every cut is reset, so the whole picture shows where it
    // lies uncut.
    ImageSlideElement e = *this;
    e.rect = uncroppedRect();
    e.crop = {};
    return e;
}

namespace {

// Clamps [start, end] into the frame and keeps at least 5% of the frame length. A shorter or
// inverted span is rebuilt around its midpoint, which is held far enough in for the span to fit.
// For example, with frame 0..1, start 0.99 and end 1.2 clamp to 0.99..1. That width of 0.01 is
// under 0.05, so the centre is clamped to 0.975, giving 0.95..1.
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
    // Works in the uncropped picture's coordinates. A picture without a positive size, NaN
    // included through the negated test, is returned unchanged.
    if (!(U.w > 0) || !(U.h > 0))
        return *this;
    // The target is clamped to the picture on each axis, because a crop can only hide part of the
    // picture, never reach past it, and at least 5% of each axis stays visible.
    const auto [a0, a1] = span(target.x, target.x + target.w, U.x, U.w);
    const auto [b0, b1] = span(target.y, target.y + target.h, U.y, U.h);
    ImageSlideElement e = *this;
    e.rect = {a0, b0, a1 - a0, b1 - b0};
    // Each cut is the distance from the picture's edge to the new box, as a fraction of the
    // picture. For example, U.x 0.14 and U.w 0.8 with the new span 0.3..0.7 give left 0.2 and
    // right 0.3. Because of the 5% minimum, no cut exceeds 0.95, which matches the cap in
    // SlideCrop::fromJson.
    e.crop = {(a0 - U.x) / U.w, (b0 - U.y) / U.h, (U.x + U.w - a1) / U.w, (U.y + U.h - b1) / U.h};
    return e;
}

// --- helpers --------------------------------------------------------------

bool elementsEqual(const SlideElements &a, const SlideElements &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The same pointer, including two nulls, counts as equal without comparing. A null on one
        // side only, or unequal content, ends the loop with false.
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
    // The copy moves 0.02 right and down, and clampPosition then keeps it on the slide, so near an
    // edge it may not move. For example, x 0.8 with w 0.2 stays at 0.8.
    const SlideRect moved =
        element->rect.copyWith({.x = element->rect.x + 0.02, .y = element->rect.y + 0.02}).clampPosition();
    // The copy gets a fresh id with the generic "element" prefix, not its type name.
    return element->withRect(moved)->withId(generateSlideId(QStringLiteral("element")));
}

} // namespace tavix::slides

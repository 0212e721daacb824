// Element JSON: golden round trips per kind, the lenient and strict reading
// rules, and the crop and duplicate geometry.
#include "slides/slide_element.h"
#include "slides/slide_format_error.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace tavix::slides;

namespace {

// Checks how slide elements are read from and written to JSON, and how their geometry helpers
// behave. Golden items must round trip to identical dumps. Per-kind cases pin how the type is read
// and the order of the written keys. Lenient cases show which odd values fall back to defaults or
// are clamped, while values of a refused JSON type must throw SlideFormatError. The remaining
// tests trace the image crop arithmetic, the copy helpers, the duplicate offset and the enum text
// forms, using the shared loadGolden and parse helpers.
OJson loadGolden(const QString &name)
{
    QFile f(QStringLiteral(TAVIX_TEST_DATA_DIR "/") + name);
    // EXPECT_TRUE is used because an ASSERT cannot return from a function that returns a value; a
    // failed open still marks the test failed.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return OJson::parse(f.readAll().toStdString());
}

OJson parse(const char *text)
{
    return OJson::parse(text);
}

} // namespace

TEST(SlideElementJson, GoldenElementsRoundTripByteForByte)
{
    const OJson golden = loadGolden(QStringLiteral("elements_golden.json"));
    ASSERT_TRUE(golden.is_array());
    // The golden file holds exactly five items, so adding an element kind to it means changing
    // this count.
    ASSERT_EQ(golden.size(), 5u);
    for (const auto &item : golden) {
        SCOPED_TRACE(item.dump());
        const auto element = SlideElement::fromJson(item);
        // Comparing dump strings checks key order and number formatting, not just the values.
        EXPECT_EQ(element->toJson().dump(), item.dump());
        // And a second pass is stable and equal by value.
        const auto again = SlideElement::fromJson(element->toJson());
        // Reading the written JSON a second time must give an element equal by value to the first
        // one.
        EXPECT_TRUE(again->equals(*element));
    }
}

TEST(SlideElementJson, KindsAndKeyOrder)
{
    struct Case {
        const char *json;
        SlideElementType type;
        std::vector<std::string> ownKeys;
    };
    // These keys come first for every kind, in this order, and the kind's own keys follow them.
    const std::vector<std::string> common{"id",      "type",    "rect",   "rotation",
                                          "opacity", "visible", "locked", "lockRatio"};
    // The type is trimmed and read without regard to case (" Image ", "VIDEO"), while an unknown
    // name such as "chart" or a null type gives a text element.
    const Case cases[] = {
        {R"({"type":" Image "})", SlideElementType::image, {"filePath", "fit", "cornerRadius", "crop"}},
        {R"({"type":"VIDEO"})",
         SlideElementType::video,
         {"filePath", "autoplay", "loop", "volume", "fit", "thumbnailPath"}},
        {R"({"type":"shape"})",
         SlideElementType::shape,
         {"shape", "fillColor", "strokeColor", "strokeWidth", "cornerRadius"}},
        {R"({"type":"chart"})",
         SlideElementType::text,
         {"text", "fontFamily", "fontSize", "fontWeight", "color", "align", "lineHeight", "letterSpacing",
          "backgroundColor", "backgroundPadding", "backgroundMedia", "blurSigma", "shadowColor", "shadowOffsetX",
          "shadowOffsetY", "italic", "underline", "autoFit"}},
        {R"({"type":null})", SlideElementType::text, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto e = SlideElement::fromJson(parse(c.json));
        EXPECT_EQ(e->type(), c.type);
        // The null-type case checks only the kind and not the written keys.
        if (c.ownKeys.empty())
            continue;
        std::vector<std::string> keys;
        const OJson j = e->toJson();
        // This walks the keys in stored order, so the test relies on OJson keeping the order in
        // which toJson inserted them.
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.push_back(it.key());
        auto expected = common;
        expected.insert(expected.end(), c.ownKeys.begin(), c.ownKeys.end());
        EXPECT_EQ(keys, expected);
    }
}

TEST(SlideElementJson, EmptyObjectIsDefaultTextElement)
{
    // An empty object gives a text element with every default filled in, and an id generated from
    // the "text" prefix.
    const auto e = SlideElement::fromJson(OJson::object());
    const auto *t = elementAs<TextSlideElement>(e);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->id.startsWith("text_"));
    // SlideRect is {x, y, w, h}, so the default box is 0.2 wide and 0.1 high at the origin.
    EXPECT_EQ(t->rect, (SlideRect{0, 0, 0.2, 0.1}));
    EXPECT_EQ(t->text, "");
    EXPECT_EQ(t->fontFamily, "KRD Sans");
    EXPECT_EQ(t->fontSize, 56.0);
    EXPECT_EQ(t->fontWeightValue, 600);
    EXPECT_EQ(t->colorValue, 0xFFFFFFFF);
    EXPECT_EQ(t->textAlign, SlideTextAlign::center);
    EXPECT_EQ(t->lineHeight, 1.2);
    EXPECT_EQ(t->backgroundPadding, 8.0);
    EXPECT_TRUE(t->autoFit);
    EXPECT_TRUE(t->visible);
    EXPECT_FALSE(t->locked);
    EXPECT_FALSE(t->templateBoxId.has_value());
    // Written without a template box, the key is left out; colours stay integers.
    const OJson j = t->toJson();
    EXPECT_FALSE(j.contains("templateBoxId"));
    EXPECT_TRUE(j["color"].is_number_integer());
    // 4294967295 is the same value as 0xFFFFFFFF, so colours are written as unsigned integers,
    // never as floats or negative numbers.
    EXPECT_EQ(j["color"].get<std::int64_t>(), 4294967295LL);
    // fontSize is written as a float even when it is whole, as 56.0.
    EXPECT_TRUE(j["fontSize"].is_number_float());
}

TEST(SlideElementJson, IdsAreGeneratedOnlyWhenMissingOrNull)
{
    // An empty string is kept as the id; only a missing or null id is generated, with the type
    // name as its prefix.
    EXPECT_EQ(SlideElement::fromJson(parse(R"({"id":""})"))->id, "");
    EXPECT_TRUE(SlideElement::fromJson(parse(R"({"id":null,"type":"shape"})"))->id.startsWith("shape_"));
    const QString id = generateSlideId("slide");
    // A generated id is the prefix, an underscore, 16 decimal digits and then 1 to 8 lowercase hex
    // digits.
    EXPECT_TRUE(QRegularExpression("^slide_\\d{16}[0-9a-f]{1,8}$").match(id).hasMatch()) << id.toStdString();
    // Two ids generated back to back must differ.
    EXPECT_NE(generateSlideId(), generateSlideId());
}

TEST(SlideRectJson, StoredSizeRule)
{
    struct Case {
        const char *json;
        SlideRect expected;
    };
    // A width of 0 or below is raised to 0.0005, a height of 5 is capped at 1.0, and a null w
    // keeps the default 0.2, while x and y are not clamped on read (-0.5 and 1.5 survive).
    const Case cases[] = {
        {R"({"w":0})", {0, 0, 0.0005, 0.1}},      {R"({"w":-3})", {0, 0, 0.0005, 0.1}},
        {R"({"h":5})", {0, 0, 0.2, 1.0}},         {R"({"x":-0.5,"y":1.5,"w":null})", {-0.5, 1.5, 0.2, 0.1}},
        {R"({"x":1,"w":0.5})", {1, 0, 0.5, 0.1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SlideRect::fromJson(parse(c.json)), c.expected);
    }
    // The rect of an element is read from an empty object when null.
    EXPECT_EQ(SlideElement::fromJson(parse(R"({"rect":null})"))->rect, (SlideRect{0, 0, 0.2, 0.1}));
}

TEST(SlideRectGeometry, Clamping)
{
    // clampPosition keeps the size and moves the box inside the slide: x 0.9 with w 0.3 becomes 1
    // - 0.3 = 0.7, and y -0.2 becomes 0.
    EXPECT_EQ((SlideRect{0.9, -0.2, 0.3, 0.5}).clampPosition(), (SlideRect{0.7, 0, 0.3, 0.5}));
    // With minimums of 0.05, w 1.5 is capped at 1, which forces x to 0, and h 0.01 is raised to
    // 0.05, while y 0.5 stays.
    EXPECT_EQ((SlideRect{0.5, 0.5, 1.5, 0.01}).clampNormalized(0.05, 0.05), (SlideRect{0, 0.5, 1, 0.05}));
}

TEST(SlideElementJson, LenientFields)
{
    struct Case {
        const char *json;
        std::function<void(const SlideElementPtr &)> check;
    };
    // Align names are case sensitive ("Left" falls back to center) and "start" is not accepted as
    // input. A missing autoplay defaults to true, but null or a string gives false. Volume is
    // clamped to 0..1, and "Cover" falls back to contain.
    const Case cases[] = {
        {R"({"align":"Left"})",
         [](auto &e) { EXPECT_EQ(elementAs<TextSlideElement>(e)->textAlign, SlideTextAlign::center); }},
        {R"({"align":"start"})",
         [](auto &e) { EXPECT_EQ(elementAs<TextSlideElement>(e)->textAlign, SlideTextAlign::center); }},
        {R"({"align":"justify"})",
         [](auto &e) { EXPECT_EQ(elementAs<TextSlideElement>(e)->textAlign, SlideTextAlign::justify); }},
        {R"({"type":"video"})", [](auto &e) { EXPECT_TRUE(elementAs<VideoSlideElement>(e)->autoplay); }},
        {R"({"type":"video","autoplay":null})",
         [](auto &e) { EXPECT_FALSE(elementAs<VideoSlideElement>(e)->autoplay); }},
        {R"({"type":"video","autoplay":"yes"})",
         [](auto &e) { EXPECT_FALSE(elementAs<VideoSlideElement>(e)->autoplay); }},
        {R"({"type":"video","volume":3})", [](auto &e) { EXPECT_EQ(elementAs<VideoSlideElement>(e)->volume, 1.0); }},
        {R"({"type":"video","volume":-1})", [](auto &e) { EXPECT_EQ(elementAs<VideoSlideElement>(e)->volume, 0.0); }},
        {R"({"type":"video","fit":"Cover"})",
         [](auto &e) { EXPECT_EQ(elementAs<VideoSlideElement>(e)->fit, SlideBoxFit::contain); }},
        {R"({"type":"image","crop":"none"})",
         [](auto &e) { EXPECT_TRUE(elementAs<ImageSlideElement>(e)->crop.isNone()); }},
        {R"({"type":"image","crop":null})",
         [](auto &e) { EXPECT_TRUE(elementAs<ImageSlideElement>(e)->crop.isNone()); }},
        {R"({"type":"image","crop":{"left":2,"top":-1,"right":"x"}})",
         [](auto &e) {
             // left 2 is capped at 0.95, top -1 is raised to 0, and the non-number right is read
             // as 0.
             EXPECT_EQ(elementAs<ImageSlideElement>(e)->crop, (SlideCrop{0.95, 0, 0, 0}));
         }},
        {R"({"type":"shape","shape":"Ellipse"})",
         [](auto &e) { EXPECT_EQ(elementAs<ShapeSlideElement>(e)->kind, SlideShapeKind::rectangle); }},
        {R"({"type":"shape","shape":7})",
         [](auto &e) { EXPECT_EQ(elementAs<ShapeSlideElement>(e)->kind, SlideShapeKind::rectangle); }},
        {R"({"visible":0,"locked":1,"lockRatio":"true"})",
         [](auto &e) {
             // Booleans given as numbers or strings keep their defaults: visible true, locked
             // false, lockRatio false.
             EXPECT_TRUE(e->visible);
             EXPECT_FALSE(e->locked);
             EXPECT_FALSE(e->lockRatio);
         }},
        {R"({"fontWeight":700.9,"color":-1.5})",
         [](auto &e) {
             // Numbers are truncated toward zero when read as integers: 700.9 gives 700 and -1.5
             // gives -1.
             EXPECT_EQ(elementAs<TextSlideElement>(e)->fontWeightValue, 700);
             EXPECT_EQ(elementAs<TextSlideElement>(e)->colorValue, -1);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        c.check(SlideElement::fromJson(parse(c.json)));
    }
}

TEST(SlideElementJson, EndAlignmentIsWrittenRight)
{
    // The end and start alignments are written as "right" and "left", not by their enum names.
    auto t = TextSlideElement().copyWith({.textAlign = SlideTextAlign::end});
    EXPECT_EQ(t.toJson()["align"], "right");
    EXPECT_EQ(TextSlideElement().copyWith({.textAlign = SlideTextAlign::start}).toJson()["align"], "left");
}

TEST(SlideElementJson, WrongTypesFailTheRead)
{
    // In each case one key holds a JSON type the reader refuses for it, so the whole read must
    // throw rather than fall back.
    const char *cases[] = {
        R"({"id":5})",
        R"({"type":1})",
        R"({"rect":[0,0,1,1]})",
        R"({"rect":{"x":"0"}})",
        R"({"rotation":"1"})",
        R"({"text":3})",
        R"({"fontSize":true})",
        R"({"align":0})",
        R"({"templateBoxId":1})",
        R"({"color":"#fff"})",
        R"({"type":"image","filePath":[]})",
        R"({"type":"image","fit":1})",
        R"({"type":"video","thumbnailPath":false})",
        R"({"type":"shape","fillColor":"white"})",
    };
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(SlideElement::fromJson(parse(c)), SlideFormatError);
    }
}

TEST(SlideElementJson, VideoWithoutThumbnailWritesNull)
{
    // A missing thumbnail is written as an explicit null, unlike templateBoxId, which is left out,
    // and an image always writes crop as an object.
    const auto j = VideoSlideElement().toJson();
    ASSERT_TRUE(j.contains("thumbnailPath"));
    EXPECT_TRUE(j["thumbnailPath"].is_null());
    EXPECT_TRUE(ImageSlideElement().toJson()["crop"].is_object());
}

TEST(SlideElementCopy, CopyWithKeepsUnlistedFields)
{
    TextSlideElement t;
    t.opacity = 0.4;
    t.templateBoxId = "box";
    // The designated initializer names only the fields to change; id, opacity and templateBoxId
    // carry over from the source.
    const auto c = t.copyWith({.visible = false, .text = "x"});
    EXPECT_EQ(c.text, "x");
    EXPECT_FALSE(c.visible);
    EXPECT_EQ(c.opacity, 0.4);
    EXPECT_EQ(c.templateBoxId, std::optional<QString>("box"));
    EXPECT_EQ(c.id, t.id);
    // withRect returns a new element of the same kind and leaves the source as it was.
    const auto moved = t.withRect({0.1, 0.1, 0.5, 0.5});
    EXPECT_EQ(moved->rect, (SlideRect{0.1, 0.1, 0.5, 0.5}));
    EXPECT_EQ(moved->type(), SlideElementType::text);
    EXPECT_EQ(t.rect, (SlideRect{})); // the original is untouched
}

TEST(ImageCrop, UncroppedRectAndWithoutCrop)
{
    ImageSlideElement img;
    img.rect = {0.1, 0.1, 0.4, 0.4};
    // Crop fractions are {left, top, right, bottom} of the full picture. The visible 0.4 width is
    // 1 - 0.5 of the full width, so w = 0.4 / 0.5 = 0.8 and x = 0.1 - 0.5 * 0.8 = -0.3, while y
    // and h stay as they are.
    img.crop = {0.5, 0, 0, 0};
    const SlideRect u = img.uncroppedRect();
    EXPECT_DOUBLE_EQ(u.x, -0.3);
    EXPECT_DOUBLE_EQ(u.y, 0.1);
    EXPECT_DOUBLE_EQ(u.w, 0.8);
    EXPECT_DOUBLE_EQ(u.h, 0.4);
    // withoutCrop takes the uncropped frame as its rect and clears the crop.
    const auto plain = img.withoutCrop();
    EXPECT_EQ(plain.rect, u);
    EXPECT_TRUE(plain.crop.isNone());
}

TEST(ImageCrop, CroppedToKeepsFivePercentInsideThePicture)
{
    ImageSlideElement img;
    img.rect = {0.2, 0.2, 0.4, 0.4};
    // Target wholly to the right of the picture: 5 % at the right edge.
    const auto c = img.croppedTo({0.9, 0.2, 0.1, 0.4});
    EXPECT_NEAR(c.rect.x, 0.58, 1e-12);
    EXPECT_NEAR(c.rect.w, 0.02, 1e-12);
    EXPECT_NEAR(c.crop.left, 0.95, 1e-12);
    EXPECT_NEAR(c.crop.right, 0.0, 1e-12);
    // The uncropped frame is the same picture.
    const SlideRect u = c.uncroppedRect();
    EXPECT_NEAR(u.x, 0.2, 1e-12);
    EXPECT_NEAR(u.w, 0.4, 1e-12);
    // A target inside crops exactly to it.
    const auto inside = img.croppedTo({0.3, 0.3, 0.2, 0.1});
    EXPECT_NEAR(inside.crop.left, 0.25, 1e-12);
    EXPECT_NEAR(inside.crop.top, 0.25, 1e-12);
    EXPECT_NEAR(inside.crop.right, 0.25, 1e-12);
    EXPECT_NEAR(inside.crop.bottom, 0.5, 1e-12);
}

TEST(ImageCrop, DegenerateStoredCropStaysFinite)
{
    ImageSlideElement img;
    img.rect = {0.1, 0.1, 0.4, 0.4};
    // left + right = 1.9 and top + bottom = 1.0 leave no positive visible fraction, yet both
    // helpers must still return finite numbers.
    img.crop = {0.95, 0.5, 0.95, 0.5};
    const SlideRect u = img.uncroppedRect();
    EXPECT_TRUE(std::isfinite(u.x) && std::isfinite(u.w) && std::isfinite(u.y) && std::isfinite(u.h));
    const auto c = img.croppedTo({0, 0, 1, 1});
    EXPECT_TRUE(std::isfinite(c.rect.w) && std::isfinite(c.crop.left) && std::isfinite(c.crop.bottom));
}

TEST(ElementDuplicate, OffsetIsClampedIntoTheSlide)
{
    ShapeSlideElement s;
    s.rect = {0.8, 0.3, 0.2, 0.2};
    s.locked = true;
    // y moves from 0.3 to 0.32, while x stays at 0.8 because 1 - w = 0.8 is already the furthest
    // right the box can sit. The copy gets a fresh "element_" id and keeps its lock.
    const auto copy = duplicateElementWithOffset(makeElement(s));
    EXPECT_DOUBLE_EQ(copy->rect.x, 0.8);
    EXPECT_DOUBLE_EQ(copy->rect.y, 0.32);
    EXPECT_TRUE(copy->id.startsWith("element_"));
    EXPECT_TRUE(copy->locked);
    EXPECT_EQ(copy->type(), SlideElementType::shape);
}

TEST(ElementEnums, TextForms)
{
    EXPECT_EQ(toString(SlideElementType::video), "SlideElementType.video");
    EXPECT_EQ(toString(SlideShapeKind::ellipse), "SlideShapeKind.ellipse");
    // Doubles are printed with at least one decimal place, as 0.0.
    EXPECT_EQ((SlideCrop{0.5, 0, 0.25, 0}).toString(), "SlideCrop(0.5, 0.0, 0.25, 0.0)");
}

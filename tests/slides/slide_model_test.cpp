// Backgrounds, slides and decks: golden JSON, reading rules and copies.
#include "slides/slide.h"
#include "slides/slide_format_error.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavix::slides;

namespace {

// Checks backgrounds, slides and decks. For backgrounds it pins the exact keys and dump of a
// default, the odd values that are defaulted or clamped, the wrong JSON types that throw, and a
// copyWith where an explicit empty optional clears a field. For slides it covers a golden round
// trip, defaults from an empty object, how group and order are read, Slide::create's starter text
// box, and element edits that stamp updatedAt. For decks it covers sorting by order on read,
// renumbering, and which fields a copy keeps. loadGolden, parse and keysOf are shared helpers.
OJson loadGolden(const QString &name)
{
    QFile f(QStringLiteral(TAVIX_TEST_DATA_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return OJson::parse(f.readAll().toStdString());
}

OJson parse(const char *text)
{
    return OJson::parse(text);
}

std::vector<std::string> keysOf(const OJson &j)
{
    std::vector<std::string> keys;
    // This relies on OJson keeping its keys in the order toJson wrote them.
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

// --- background -----------------------------------------------------------

TEST(SlideBackgroundJson, DefaultWritesElevenKeysFourNull)
{
    const OJson j = SlideBackground{}.toJson();
    EXPECT_EQ(keysOf(j), (std::vector<std::string>{"colorValue", "imagePath", "imageMediaKey", "imageFit",
                                                   "imageMargin", "videoPath", "videoMediaKey", "videoLoop",
                                                   "videoVolume", "videoFit", "videoAutoplay"}));
    // Four of the eleven keys are null by default: the image and video paths and media keys.
    int nulls = 0;
    for (const auto &v : j)
        nulls += v.is_null();
    EXPECT_EQ(nulls, 4);
    // The margin and volume are written with a .0 and the colour as an integer.
    EXPECT_EQ(j.dump(), R"({"colorValue":4278190080,"imagePath":null,"imageMediaKey":null,"imageFit":"fill",)"
                        R"("imageMargin":0.0,"videoPath":null,"videoMediaKey":null,"videoLoop":true,)"
                        R"("videoVolume":1.0,"videoFit":"fill","videoAutoplay":true})");
    // An empty object must read back as the default background, so the reader's defaults match the
    // struct's.
    EXPECT_EQ(SlideBackground::fromJson(OJson::object()), SlideBackground{});
}

TEST(SlideBackgroundJson, ReadingRules)
{
    struct Case {
        const char *json;
        std::function<void(const SlideBackground &)> check;
    };
    // "cover" is not a fit name and falls back to fill, and "contain" is read as fitToScreen like
    // "fit_to_screen". Fit names are case sensitive, and a non-string fit falls back instead of
    // throwing. The margin is capped at 0.45 and the volume at 1.0, and a null loop or a numeric
    // autoplay keeps the default true.
    const Case cases[] = {
        {R"({"imageFit":"cover"})",
         [](auto &b) {
             EXPECT_EQ(b.imageFit, SlideBackgroundImageFit::fill);
             EXPECT_EQ(b.toJson()["imageFit"], "fill");
         }},
        {R"({"imageFit":"contain","videoFit":"fit_to_screen"})",
         [](auto &b) {
             EXPECT_EQ(b.imageFit, SlideBackgroundImageFit::fitToScreen);
             EXPECT_EQ(b.videoFit, SlideBackgroundImageFit::fitToScreen);
         }},
        {R"({"imageFit":"STRETCH","videoFit":"stretch"})",
         [](auto &b) {
             EXPECT_EQ(b.imageFit, SlideBackgroundImageFit::fill);
             EXPECT_EQ(b.videoFit, SlideBackgroundImageFit::stretch);
         }},
        {R"({"imageFit":3,"videoFit":{}})", [](auto &b) { EXPECT_EQ(b.imageFit, SlideBackgroundImageFit::fill); }},
        {R"({"imageMargin":0.9,"videoVolume":1.5})",
         [](auto &b) {
             EXPECT_EQ(b.imageMargin, 0.45);
             EXPECT_EQ(b.videoVolume, 1.0);
         }},
        {R"({"videoLoop":null,"videoAutoplay":0})",
         [](auto &b) {
             EXPECT_TRUE(b.videoLoop);
             EXPECT_TRUE(b.videoAutoplay);
         }},
        {R"({"videoLoop":false,"colorValue":4278255360.7})",
         [](auto &b) {
             EXPECT_FALSE(b.videoLoop);
             // 4278255360.7 is truncated to an integer.
             EXPECT_EQ(b.colorValue, 4278255360LL);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        c.check(SlideBackground::fromJson(parse(c.json)));
    }
    // A string colour, a string margin, a boolean volume, a numeric path and an array key must
    // each throw.
    for (const char *bad : {R"({"colorValue":"black"})", R"({"imageMargin":"0.1"})", R"({"videoVolume":true})",
                            R"({"imagePath":5})", R"({"videoMediaKey":[]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(SlideBackground::fromJson(parse(bad)), SlideFormatError);
    }
}

TEST(SlideBackgroundCopy, NullClearsAbsentKeeps)
{
    SlideBackground b;
    b.imagePath = "/a.png";
    b.videoMediaKey = "video_1";
    // A field left out of the copyWith argument keeps its current value.
    EXPECT_EQ(b.copyWith({.colorValue = 1}).imagePath, std::optional<QString>("/a.png"));
    // Passing an explicit empty optional clears imagePath, while the untouched videoMediaKey
    // survives.
    const auto cleared = b.copyWith({.imagePath = std::optional<QString>()});
    EXPECT_FALSE(cleared.imagePath.has_value());
    EXPECT_EQ(cleared.videoMediaKey, std::optional<QString>("video_1"));
    // Volumes passed through copyWith are clamped too: 4.0 becomes 1.0.
    EXPECT_EQ(b.copyWith({.videoVolume = 4.0}).videoVolume, 1.0);
}

TEST(SlideBackground, HasImageAndVideoUseTrimmedValues)
{
    SlideBackground b;
    // A whitespace-only path does not count, a media key alone is enough, and a padded video path
    // counts.
    b.imagePath = "  ";
    EXPECT_FALSE(b.hasImage());
    b.imageMediaKey = "image_1";
    EXPECT_TRUE(b.hasImage());
    EXPECT_FALSE(b.hasVideo());
    b.videoPath = " /v.mp4 ";
    EXPECT_TRUE(b.hasVideo());
}

// --- slide ----------------------------------------------------------------

TEST(SlideJson, GoldenRoundTrip)
{
    const OJson golden = loadGolden(QStringLiteral("slide_golden.json"));
    const Slide s = Slide::fromJson(golden);
    // The dump comparison also checks key order and the float form of numbers.
    EXPECT_EQ(s.toJson().dump(), golden.dump());
    EXPECT_EQ(Slide::fromJson(s.toJson()), s);
    EXPECT_EQ(s.group, SlideGroup::preShow);
    EXPECT_EQ(s.notes, std::optional<QString>("Smile."));
}

TEST(SlideJson, EmptyObjectDefaults)
{
    // When updatedAt is missing it is stamped at read time, so the clock is sampled first to bound
    // it.
    const auto before = slideNowMs();
    const Slide s = Slide::fromJson(OJson::object());
    EXPECT_TRUE(s.id.startsWith("slide_"));
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(s.name, "Slide");
    EXPECT_DOUBLE_EQ(s.aspectRatio, 16.0 / 9.0);
    EXPECT_EQ(s.background, SlideBackground{});
    EXPECT_TRUE(s.elements.isEmpty());
    EXPECT_FALSE(s.group.has_value());
    EXPECT_GE(s.updatedAt, before);
    const OJson j = s.toJson();
    // The optional keys, such as group, are left out when they are absent.
    EXPECT_EQ(keysOf(j),
              (std::vector<std::string>{"id", "order", "name", "aspectRatio", "background", "elements", "updatedAt"}));
    EXPECT_TRUE(j["order"].is_number_integer());
    EXPECT_TRUE(j["aspectRatio"].is_number_float());
}

TEST(SlideJson, GroupAndOrderRules)
{
    struct Case {
        const char *json;
        std::optional<SlideGroup> group;
        int order;
    };
    // Group names are trimmed but case sensitive, and empty or unknown names give no group. Order
    // is truncated toward zero (2.9 to 2, -1.5 to -1), and group is written only when set.
    const Case cases[] = {
        {R"({"group":"  music "})", SlideGroup::music, 0},
        {R"({"group":"Music"})", std::nullopt, 0},
        {R"({"group":""})", std::nullopt, 0},
        {R"({"group":null,"order":2.9})", std::nullopt, 2},
        {R"({"group":"utility","order":-1.5})", SlideGroup::utility, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const Slide s = Slide::fromJson(parse(c.json));
        EXPECT_EQ(s.group, c.group);
        EXPECT_EQ(s.order, c.order);
        EXPECT_EQ(s.toJson().contains("group"), c.group.has_value());
    }
    EXPECT_EQ(toString(SlideGroup::preShow), "SlideGroup.preShow");
}

TEST(SlideJson, StrictFailures)
{
    // Elements must be an array of objects, and a null or non-object entry throws rather than
    // being skipped. Errors in a nested element, such as a numeric text, also fail the slide.
    const char *cases[] = {
        R"({"elements":[null]})",
        R"({"elements":[1]})",
        R"({"elements":[[]]})",
        R"({"elements":{}})",
        R"({"elements":[{"text":1}]})",
        R"({"background":"black"})",
        R"({"name":1})",
        R"({"order":"1"})",
        R"({"group":1})",
        R"({"notes":false})",
        R"({"updatedAt":"now"})",
    };
    for (const char *c : cases) {
        SCOPED_TRACE(c);
        EXPECT_THROW(Slide::fromJson(parse(c)), SlideFormatError);
    }
    EXPECT_THROW(SlideDeck::fromJson(parse(R"({"slides":[null]})")), SlideFormatError);
    EXPECT_THROW(SlideDeck::fromJson(parse(R"({"slides":{}})")), SlideFormatError);
}

TEST(SlideCreate, NewSlideHasOneTextBox)
{
    // Without a name, create(4) names the slide "Item 5" (the index plus one); a given name is
    // used as it is.
    const Slide s = Slide::create(4);
    EXPECT_EQ(s.name, "Item 5");
    EXPECT_EQ(s.order, 4);
    EXPECT_TRUE(s.id.startsWith("slide_"));
    ASSERT_EQ(s.elements.size(), 1);
    const auto *t = elementAs<TextSlideElement>(s.elements[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "New Slide");
    EXPECT_EQ(t->rect, (SlideRect{0.28, 0.42, 0.44, 0.12}));
    EXPECT_EQ(t->fontSize, 64.0);
    EXPECT_EQ(t->fontWeightValue, 700);
    EXPECT_TRUE(t->id.startsWith("text_"));
    EXPECT_EQ(Slide::create(0, QStringLiteral("Intro")).name, "Intro");
}

TEST(SlideCopy, Rules)
{
    Slide s = Slide::create(0);
    s.updatedAt = 5;
    s.templateId = "t1";
    s.notes = "n";
    s.group = SlideGroup::media;
    // clearTemplate wins over a templateId passed in the same call.
    EXPECT_FALSE(s.copyWith({.templateId = QStringLiteral("t2"), .clearTemplate = true}).templateId.has_value());
    EXPECT_FALSE(s.copyWith({.clearNotes = true}).notes.has_value());
    // A plain copyWith keeps updatedAt. touch with an explicit updatedAt keeps that value, and
    // touch alone stamps the current time.
    EXPECT_EQ(s.copyWith({.name = QStringLiteral("x")}).updatedAt, 5);
    EXPECT_EQ(s.copyWith({.updatedAt = 9, .touch = true}).updatedAt, 9);
    EXPECT_GT(s.copyWith({.touch = true}).updatedAt, 5);
    EXPECT_EQ(s.copyWith({.name = QStringLiteral("x")}).group, SlideGroup::media);

    ShapeSlideElement shape;
    // addElement appends the element and stamps updatedAt.
    const Slide added = s.addElement(makeElement(shape));
    ASSERT_EQ(added.elements.size(), 2);
    EXPECT_EQ(added.elements.last()->id, shape.id);
    EXPECT_GT(added.updatedAt, 5);
    // Removing an unknown id keeps the elements but still stamps updatedAt.
    const Slide removed = s.removeElement("nope");
    EXPECT_EQ(removed.elements.size(), 1);
    EXPECT_GT(removed.updatedAt, 5);
    const QString textId = s.elements[0]->id;
    // Only the element with the given id is replaced, in place, so the shape added after it stays
    // second.
    const Slide updated = added.updateElement(textId, [](const SlideElementPtr &e) {
        return e->withRect({0, 0, 1, 1});
    });
    EXPECT_EQ(updated.elements[0]->rect, (SlideRect{0, 0, 1, 1}));
    EXPECT_EQ(updated.elements[1]->id, shape.id);
}

// --- deck -----------------------------------------------------------------

TEST(SlideDeckJson, SortsByOrderAndNormalizes)
{
    // Slides are sorted by order on read, and a missing deck id becomes "deck".
    const OJson j = parse(R"({"name":"Sunday","updatedAt":10,"slides":[
        {"id":"a","order":5,"updatedAt":1},{"id":"b","order":1,"updatedAt":1},{"id":"c","order":3,"updatedAt":1}]})");
    const SlideDeck d = SlideDeck::fromJson(j);
    EXPECT_EQ(d.id, "deck");
    ASSERT_EQ(d.slides.size(), 3);
    EXPECT_EQ(d.slides[0].id, "b");
    EXPECT_EQ(d.slides[2].id, "a");
    // normalizedOrder renumbers the slides 0..n-1 without stamping them, but stamps the deck
    // itself.
    const SlideDeck n = d.normalizedOrder();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(n.slides[i].order, i);
        EXPECT_EQ(n.slides[i].updatedAt, 1);
    }
    EXPECT_GT(n.updatedAt, 10);
    // No templateId key is written when the deck has none.
    EXPECT_EQ(keysOf(n.toJson()), (std::vector<std::string>{"id", "name", "slides", "updatedAt"}));
    EXPECT_EQ(SlideDeck::fromJson(n.toJson()), n);
}

TEST(SlideDeckCopy, TemplateCannotBeCleared)
{
    SlideDeck d = SlideDeck::create("d1", "Deck one");
    EXPECT_TRUE(d.slides.isEmpty());
    d.templateId = "t";
    // copyWith keeps id and templateId; it has no flag to clear the template.
    EXPECT_EQ(d.copyWith({.name = QStringLiteral("x")}).templateId, std::optional<QString>("t"));
    EXPECT_EQ(d.copyWith({.name = QStringLiteral("x")}).id, "d1");
    EXPECT_EQ(d.toJson()["templateId"], "t");
}

// The output window's reading of "projector.configure": tolerance of every
// key and round trips from the writer.
#include "live/output_window_messages.h"
#include "output/configure_reader.h"

#include "slides/slide_element.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace tavix;
using namespace tavix::live;
using namespace tavix::output;

namespace {

// Test messages are written as literal JSON text and parsed into OJson.
OJson parse(const char *text)
{
    return OJson::parse(text);
}

// The display sits at x = 1920, is 1280x720 and has a scale of 1.25, with host window "3". The
// round-trip test checks that x, the scale, the host id and the screen name come back unchanged.
OutputConfigureContext context(ManagedOutputRole role)
{
    OutputConfigureContext c;
    c.role = role;
    c.display.name = QStringLiteral("HDMI-2");
    c.display.x = 1920;
    c.display.width = 1280;
    c.display.height = 720;
    c.display.scaleFactor = 1.25;
    c.hostWindowId = QStringLiteral("3");
    return c;
}

// The fixed updatedAt keeps every serialisation of the same slide identical, so a slide read back
// compares equal to the one that was written.
OJson slideJson(const QString &id, const QString &name)
{
    slides::Slide s = slides::Slide::create(0, name);
    s.id = id;
    s.updatedAt = 1234;
    return s.toJson();
}

// A slide of `count` text elements, each holding `text`.
OJson slideWithTexts(const QString &id, int count, const QString &text)
{
    // The elements array is replaced with an empty one before copies are pushed, so the slide
    // holds exactly `count` copies of one text element, whatever Slide::create put there.
    slides::Slide s = slides::Slide::create(0, id);
    s.id = id;
    auto element = std::make_shared<slides::TextSlideElement>();
    element->text = text;
    OJson json = s.toJson();
    const OJson one = element->toJson();
    json["elements"] = OJson::array();
    for (int i = 0; i < count; ++i)
        json["elements"].push_back(one);
    return json;
}

qsizetype textBytes(const slides::Slide &slide)
{
    // Only text elements count, and their text is measured in UTF-8 bytes, which is the unit of
    // the text budgets.
    qsizetype bytes = 0;
    for (const auto &e : slide.elements)
        if (const auto *t = slides::elementAs<slides::TextSlideElement>(e))
            bytes += t->text.toUtf8().size();
    return bytes;
}

} // namespace

TEST(ConfigureReader, EmptyMessageGivesDefaults)
{
    test::FakeClock clock;
    const OutputConfigure c = readOutputConfigure(OJson::object(), clock);
    // An empty message sets no position, size or scale. It does not move the window but still
    // activates it, and it carries no host, no slide and no layers. The profile is balanced, the
    // transition is cut, and the stage look and settings are defaults.
    EXPECT_FALSE(c.x || c.width || c.displayScaleFactor);
    EXPECT_FALSE(c.applyDisplay);  // does not move the window
    EXPECT_TRUE(c.activateWindow); // but focuses it
    EXPECT_FALSE(c.hostWindowId);
    EXPECT_FALSE(c.slide);
    EXPECT_FALSE(c.mediaLayer || c.propsLayer || c.messageLayer || c.announcementLayer);
    EXPECT_EQ(c.performanceProfile, core::PerformanceProfile::balanced);
    EXPECT_EQ(c.transition.type, PresentationTransitionType::cut);
    EXPECT_EQ(c.stageLook, StageLook{});
    EXPECT_EQ(c.stageSettings, StageDisplaySettings{});
}

TEST(ConfigureReader, EveryKeyWithAWrongTypeFallsBack)
{
    test::FakeClock clock;
    // The golden message is what the writer produces for this context with no scene, so its keys
    // are those written for an audience window alone.
    const OJson golden = buildProjectorConfigureMessage(context(ManagedOutputRole::audience), std::nullopt);
    const OutputConfigure empty = readOutputConfigure(OJson::object(), clock);
    const OJson wrongValues[] = {OJson::array({1, 2}), OJson::object({{"a", 1}}), OJson(nullptr), OJson(true),
                                 OJson(3.5)};
    for (auto it = golden.begin(); it != golden.end(); ++it) {
        for (const OJson &wrong : wrongValues) {
            SCOPED_TRACE(it.key() + " = " + wrong.dump());
            OJson m = golden;
            m[it.key()] = wrong;
            // Each key of the golden message is replaced in turn by each of five wrongly typed
            // values, and reading must never throw.
            EXPECT_NO_THROW(readOutputConfigure(m, clock));
        }
    }
    // A few keys whose fallback is visible.
    OJson m = OJson::object({{"slide", "text"},
                             {"preloadSlides", 5},
                             {"stageLook", OJson::array()},
                             {"transitionDurationMs", "long"},
                             {"transitionType", 4},
                             {"mediaLayerVolume", "1"},
                             {"overlayVisible", "true"},
                             {"hostWindowId", 12},
                             {"width", "1280.5"},
                             {"height", OJson::array()}});
    // The text "1280.5" is accepted as a number for width. The string "true" does not count as
    // true, and a numeric hostWindowId is not taken as an id. Every other wrongly typed key falls
    // back to its default.
    const OutputConfigure c = readOutputConfigure(m, clock);
    EXPECT_FALSE(c.slide);
    EXPECT_TRUE(c.preloadSlides.isEmpty());
    EXPECT_EQ(c.stageLook, empty.stageLook);
    EXPECT_EQ(c.transition, empty.transition);
    EXPECT_FALSE(c.overlayVisible);
    EXPECT_FALSE(c.hostWindowId);
    EXPECT_EQ(c.width, 1280.5);
    EXPECT_FALSE(c.height);
}

// A media layer needs a path that is not blank. A text prop needs text that is not blank, and an
// image prop needs a path. A prop of unknown type that has a path is treated as an image. An
// announcement needs both a presentation id and a deck id, plus either a slide or a title that is
// not blank.
TEST(ConfigureReader, LayerRules)
{
    test::FakeClock clock;
    struct Case {
        const char *name;
        const char *message;
        bool media, props, message_, announcement;
    } cases[] = {
        {"blank media path", R"({"mediaLayerType":"video","mediaLayerPath":"   "})", false, false, false, false},
        {"media", R"({"mediaLayerType":"video","mediaLayerPath":"/a.mp4"})", true, false, false, false},
        {"text prop without text", R"({"propsLayerType":"text","propsLayerText":" "})", false, false, false, false},
        {"image prop without path", R"({"propsLayerType":"image"})", false, false, false, false},
        {"image prop", R"({"propsLayerType":"other","propsLayerPath":"/p.png"})", false, true, false, false},
        {"blank message", R"({"messageLayerText":"  "})", false, false, false, false},
        {"announcement with slide only",
         R"({"announcementLayerPresentationId":"p","announcementLayerDeckId":"d","announcementLayerSlide":{"id":"s"}})",
         false, false, false, true},
        {"announcement with nothing",
         R"({"announcementLayerPresentationId":"p","announcementLayerDeckId":"d","announcementLayerTitle":" "})", false,
         false, false, false},
        {"announcement without deck", R"({"announcementLayerPresentationId":"p","announcementLayerTitle":"T"})", false,
         false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OutputConfigure r = readOutputConfigure(parse(c.message), clock);
        EXPECT_EQ(r.mediaLayer.has_value(), c.media);
        EXPECT_EQ(r.propsLayer.has_value(), c.props);
        EXPECT_EQ(r.messageLayer.has_value(), c.message_);
        EXPECT_EQ(r.announcementLayer.has_value(), c.announcement);
    }

    const auto media = parseAudienceMediaLayer(parse(R"({"mediaLayerType":"video","mediaLayerPath":" /a.mp4 ",
        "mediaLayerVolume":1.5,"mediaLayerMuted":"no","mediaLayerFit":"stretch"})"));
    ASSERT_TRUE(media);
    // A volume of 1.5 is clamped to 1.0. The non-boolean "no" for mute reads as muted. The path is
    // trimmed and used as the media key.
    EXPECT_EQ(media->volume, 1.0);
    EXPECT_TRUE(media->muted);
    EXPECT_EQ(media->mediaKey, QStringLiteral("/a.mp4"));
    EXPECT_EQ(media->fit, slides::SlideBackgroundImageFit::stretch);
    // An image layer's volume is 0.
    EXPECT_EQ(parseAudienceMediaLayer(parse(R"({"mediaLayerType":"image","mediaLayerPath":"/a.png"})"))->volume, 0.0);

    const auto prop = parseAudiencePropsLayer(parse(R"({"propsLayerType":"image","propsLayerPath":"/p.png",
        "propsLayerPosition":"Center"})"),
                                              clock);
    ASSERT_TRUE(prop);
    // With no token given, the prop's token is "audience_prop_image:" followed by its path.
    EXPECT_EQ(prop->activationToken, QStringLiteral("audience_prop_image:/p.png"));
    // Position names are exact: "Center" is not recognised, so a prop falls back to bottomRight
    // and a message to topCenter.
    EXPECT_EQ(prop->position, AudiencePropPositionPreset::bottomRight);

    const auto msg = parseAudienceMessageLayer(parse(R"({"messageLayerText":"Hi","messageLayerPosition":"Center",
        "messageLayerStyle":"subtle","messageLayerActivationToken":"tok"})"),
                                               clock);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->position, AudienceMessagePositionPreset::topCenter);
    EXPECT_EQ(msg->style, AudienceMessageStylePreset::subtle);
    EXPECT_EQ(msg->activationToken, QStringLiteral("tok"));

    const auto ann = parseAudienceAnnouncementLayer(parse(R"({"announcementLayerPresentationId":" p ",
        "announcementLayerDeckId":"d","announcementLayerTitle":"Welcome","announcementLayerSlideIndex":2.0,
        "announcementLayerPreloadSlides":[1,{"id":"n"}]})"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->presentationId, QStringLiteral("p"));
    // The index 2.0 is read as the integer 2. Of the preload entries, the number is dropped and
    // the object is kept. With no slide given, slideJson stays null.
    EXPECT_EQ(ann->slideIndex, 2);
    EXPECT_EQ(ann->frame.preloadSlides.size(), 1);
    EXPECT_TRUE(ann->frame.slideJson.is_null());
}

// Variant names must match exactly, so "Warning" and "" fall back to info. Layout preset names are
// trimmed but still case-sensitive, and an unknown preset falls back to presenter.
TEST(ConfigureReader, OverlayVariantAndPresetNamesAreExact)
{
    test::FakeClock clock;
    struct Case {
        const char *variant;
        RuntimeMessageVariant expected;
    } cases[] = {{"warning", RuntimeMessageVariant::warning},
                 {"Warning", RuntimeMessageVariant::info},
                 {"accent", RuntimeMessageVariant::accent},
                 {"", RuntimeMessageVariant::info}};
    for (const auto &c : cases) {
        OJson m = OJson::object({{"overlayVariant", c.variant}});
        EXPECT_EQ(readOutputConfigure(m, clock).overlayVariant, c.expected) << c.variant;
    }
    EXPECT_EQ(stageLayoutPresetFromString(QStringLiteral(" currentOnly ")), StageLayoutPreset::currentOnly);
    EXPECT_EQ(stageLayoutPresetFromString(QStringLiteral("CurrentOnly")), StageLayoutPreset::presenter);
}

TEST(ConfigureReader, LegacyFlatStageKeys)
{
    test::FakeClock clock;
    // Old flat stage keys still apply when they hold booleans. The string "false" for
    // stageShowTimer is ignored, so the timer stays at its default of shown.
    const OutputConfigure c = readOutputConfigure(
        parse(R"({"stageShowClock":false,"stageLayoutPreset":"currentOnly","stageShowTimer":"false"})"), clock);
    EXPECT_FALSE(c.stageSettings.showClock);
    EXPECT_TRUE(c.stageSettings.showTimer);
    EXPECT_TRUE(c.stageSettings.showStatus && c.stageSettings.showProgress && c.stageSettings.showMessage);
    EXPECT_FALSE(c.stageSettings.showNotes || c.stageSettings.showGroupName || c.stageSettings.showVideo);
    EXPECT_EQ(c.stageSettings.layoutPreset, StageLayoutPreset::currentOnly);
    // The layout id and revision keep their defaults ("layout-presenter", revision 2) even though
    // the preset is set to currentOnly.
    EXPECT_EQ(c.stageSettings.layoutId, QStringLiteral("layout-presenter"));
    EXPECT_EQ(c.stageSettings.layoutRevision, 2);
    // toScene copies the read settings into the flat stage fields of the scene.
    const ManagedOutputScene scene = c.toScene(ManagedOutputRole::stage);
    EXPECT_FALSE(scene.stageShowClock);
    EXPECT_EQ(scene.stageLayoutPreset, StageLayoutPreset::currentOnly);
}

TEST(ConfigureReader, PreloadSlidesSkipNonMapsAndBadSlides)
{
    test::FakeClock clock;
    OJson m = OJson::object();
    m["preloadSlides"] = OJson::array({"text", slideJson(QStringLiteral("a"), QStringLiteral("A")),
                                       slideJson(QStringLiteral("b"), QStringLiteral("B"))});
    const OutputConfigure c = readOutputConfigure(m, clock);
    // The non-object "text" entry is skipped, and the two slides keep their order.
    ASSERT_EQ(c.preloadSlides.size(), 2);
    EXPECT_EQ(c.preloadSlides[1].id, QStringLiteral("b"));
}

// An audience scene with every layer set and a stage scene with stage settings are each written by
// the real writer and read back. Each must come out equal to the scene that went in.
TEST(ConfigureReader, WriterToReaderRoundTrips)
{
    test::FakeClock clock;
    ManagedOutputScene audience;
    audience.title = QStringLiteral("Amazing Grace");
    audience.subtitle = QStringLiteral("Slide 2");
    audience.body = QStringLiteral("How sweet the sound");
    audience.statusLabel = QStringLiteral("Slide 2");
    audience.slide = slideJson(QStringLiteral("s2"), QStringLiteral("Verse 1"));
    audience.slideId = QStringLiteral("s2");
    audience.preloadSlides = {slideJson(QStringLiteral("s3"), QStringLiteral("Verse 2"))};
    audience.activationToken = QStringLiteral("tok-1");
    audience.clockLabel = QStringLiteral("09:05 AM");
    audience.timerLabel = QStringLiteral("04:59");
    audience.transition = PresentationTransition{PresentationTransitionType::slideLeft, 400};
    AudienceMediaLayerContent media;
    media.mediaKey = QStringLiteral("k");
    media.type = core::MediaItemType::video;
    media.path = QStringLiteral("/v.mp4");
    media.displayName = QStringLiteral("Loop");
    media.activationToken = QStringLiteral("audience_media:k:1");
    media.volume = 0.5;
    media.muted = false;
    audience.mediaLayer = media;
    audience.propsLayer = AudiencePropsLayerContent::textProp(
        clock, QStringLiteral("Welcome"), QStringLiteral("prop-tok"), AudiencePropPositionPreset::center);
    audience.messageLayer = AudienceMessageLayerContent::fromText(
        clock, QStringLiteral("Parking"), AudienceMessagePositionPreset::bottomCenter,
        AudienceMessageStylePreset::warning, QStringLiteral("msg-tok"));

    ManagedOutputScene stage;
    stage.role = ManagedOutputRole::stage;
    stage.kind = ManagedOutputSceneKind::stageConfidence;
    stage.title = QStringLiteral("Sunday");
    stage.body = QStringLiteral("Line");
    stage.statusLabel = QStringLiteral("3/12 • Verse 2");
    stage.overlayMessage = QStringLiteral("Wrap up");
    stage.overlayVariant = RuntimeMessageVariant::accent;
    stage.overlayVisible = true;
    stage.stageSettings.layoutPreset = StageLayoutPreset::currentNext;
    stage.stageSettings.showClock = false;
    stage.stageSettings.layoutId = QStringLiteral("layout-currentNext");
    stage.stageLayoutPreset = StageLayoutPreset::currentNext;
    stage.stageShowClock = false;
    stage.stageLook.currentName = QStringLiteral("Verse 2");
    stage.stageLook.currentColor = 0xFF2DB9D4;
    stage.stageLook.slideIndex = 3;
    stage.stageLook.slideCount = 12;

    for (const ManagedOutputScene &scene : {audience, stage}) {
        SCOPED_TRACE(managedOutputRoleName(scene.role).toStdString());
        const OutputConfigureContext ctx = context(scene.role);
        const OJson message = buildProjectorConfigureMessage(ctx, scene);
        // Through text, as the codec would carry it.
        const OutputConfigure read = readOutputConfigure(OJson::parse(message.dump()), clock);
        EXPECT_EQ(read.toScene(scene.role), scene);
        EXPECT_EQ(read.x, 1920.0);
        EXPECT_EQ(read.displayScaleFactor, 1.25);
        EXPECT_EQ(read.hostWindowId, QStringLiteral("3"));
        EXPECT_EQ(read.screenName, QStringLiteral("HDMI-2"));
        // The read nextBody equals the scene's subtitle.
        EXPECT_EQ(read.nextBody, scene.subtitle);
        // slidesLayerActive is set when there is a slide or when the trimmed body is not empty.
        EXPECT_EQ(read.slidesLayerActive, scene.slide.has_value() || !scene.body.trimmed().isEmpty());
    }
}

// One message must not stall the window: texts, lists and nesting are cut to
// their limits, the rest still shows, and the cut is logged.
TEST(ConfigureReader, OversizedMessagesAreCutToTheirLimits)
{
    // Each 'x' is one UTF-8 byte, so the body is cut to exactly kMaxConfigureTextBytes characters.
    const QString huge(4 * 1024 * 1024, QLatin1Char('x'));
    // The byte limit keeps kMaxConfigureTextBytes / 2 whole characters of this two-byte character,
    // with no character split in half.
    const QString accented(100 * 1024, QChar(0x00E9)); // two UTF-8 bytes each
    const QString page(60 * 1024, QLatin1Char('w'));
    struct Case {
        const char *name;
        std::function<OJson()> message;
        std::function<void(const OutputConfigure &)> check;
        bool logged;
    };
    const Case cases[] = {
        {"a 4 MiB body",
         [&] {
             return OJson{{"body", huge}, {"title", "Welcome"}};
         },
         [](const OutputConfigure &c) {
             EXPECT_EQ(c.body.size(), qsizetype(kMaxConfigureTextBytes));
             EXPECT_EQ(c.title, QStringLiteral("Welcome"));
         },
         true},
        {"a long text of two-byte characters is cut between characters",
         [&] {
             return OJson{{"overlayMessage", accented}};
         },
         [](const OutputConfigure &c) {
             EXPECT_EQ(c.overlayMessage, QString(kMaxConfigureTextBytes / 2, QChar(0x00E9)));
         },
         true},
        {"10,000 elements on the live slide",
         [] {
             // The live slide's element list is cut to kMaxConfigureListItems.
             return OJson{{"slide", slideWithTexts(QStringLiteral("s"), 10000, QStringLiteral("Hi"))}};
         },
         [](const OutputConfigure &c) {
             ASSERT_TRUE(c.slide);
             EXPECT_EQ(c.slide->elements.size(), qsizetype(kMaxConfigureListItems));
         },
         true},
        {"a hundred preload slides",
         [] {
             OJson list = OJson::array();
             for (int i = 0; i < 100; ++i)
                 list.push_back(slideJson(QString::number(i), QStringLiteral("P")));
             // Both preload lists are oversized, yet the message as a whole still logs exactly one
             // line.
             return OJson{{"preloadSlides", list}, {"announcementLayerPreloadSlides", list}};
         },
         [](const OutputConfigure &c) { EXPECT_EQ(c.preloadSlides.size(), qsizetype(kMaxConfigurePreloadSlides)); },
         true},
        {"many long texts share one budget, the live slide's first",
         [&] {
             // There are 50 texts of 60 Ki characters each: 40 in the preload slide and 10 in the
             // live slide. The live slide keeps all its text even though it comes last in the
             // message. The preload slide keeps all 40 elements, but the total text stays within
             // kMaxConfigureTotalTextBytes.
             OJson preload = OJson::array({slideWithTexts(QStringLiteral("p"), 40, page)});
             // The preload list comes first in the message, the live slide last.
             return OJson{{"preloadSlides", preload}, {"slide", slideWithTexts(QStringLiteral("s"), 10, page)}};
         },
         [&](const OutputConfigure &c) {
             ASSERT_TRUE(c.slide);
             EXPECT_EQ(textBytes(*c.slide), 10 * page.size());
             ASSERT_EQ(c.preloadSlides.size(), 1);
             EXPECT_EQ(c.preloadSlides[0].elements.size(), 40);
             EXPECT_LE(textBytes(*c.slide) + textBytes(c.preloadSlides[0]), qsizetype(kMaxConfigureTotalTextBytes));
         },
         true},
        {"stage settings nested far too deep",
         [] {
             // The geometries are nested a thousand arrays deep, yet the read survives and the
             // title, a separate key, is still read.
             OJson deep = OJson::array();
             for (int i = 0; i < 1000; ++i)
                 deep = OJson::array({deep});
             return OJson{{"stageSettings", {{"regionGeometries", deep}}}, {"title", "Still read"}};
         },
         [](const OutputConfigure &c) { EXPECT_EQ(c.title, QStringLiteral("Still read")); }, true},
        {"an ordinary configure is not cut",
         [] {
             // A writer-built message with a 4000-character body and forty texts of 3000
             // characters each stays within every limit. Nothing is cut and nothing is logged.
             return buildProjectorConfigureMessage(context(ManagedOutputRole::audience), [] {
                 ManagedOutputScene scene;
                 scene.title = QStringLiteral("Amazing Grace");
                 scene.body = QString(4000, QLatin1Char('a'));
                 scene.slide = slideWithTexts(QStringLiteral("s1"), 40, QString(3000, QLatin1Char('b')));
                 scene.preloadSlides = {slideJson(QStringLiteral("s2"), QStringLiteral("Next"))};
                 return scene;
             }());
         },
         [](const OutputConfigure &c) {
             ASSERT_TRUE(c.slide);
             EXPECT_EQ(c.slide->elements.size(), 40);
             EXPECT_EQ(c.body.size(), 4000);
         },
         false},
    };
    test::FakeClock clock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        const OutputConfigure read =
            readOutputConfigure(c.message(), clock, [&](const QString &line) { lines << line; });
        c.check(read);
        EXPECT_EQ(lines.size(), c.logged ? 1 : 0) << lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ConfigureReader, TheDisplayRectangleIsClampedToWhatAWindowCanTake)
{
    // Each row writes the same value to "x" and to "width", so one value checks both the
    // coordinate clamp and the extent clamp.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char *name;
        OJson value;
        std::optional<double> position; // as read for "x"
        std::optional<double> extent;   // as read for "width"
    } cases[] = {
        {"ordinary", 1920.0, 1920.0, 1920.0},
        {"far beyond", 1e12, kMaxDisplayCoordinate, kMaxDisplayExtent},
        {"far before", -1e12, -kMaxDisplayCoordinate, -kMaxDisplayExtent},
        {"as text", "1e300", kMaxDisplayCoordinate, kMaxDisplayExtent},
        {"infinite stays infinite (the rectangle rule refuses it)", inf, inf, inf},
        {"absent", nullptr, std::nullopt, std::nullopt},
    };
    test::FakeClock clock;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OJson m = OJson::object();
        // The null row leaves the message empty rather than writing nulls, which is what makes
        // both fields come back absent.
        if (!c.value.is_null())
            m = {{"x", c.value}, {"width", c.value}};
        const OutputConfigure read = readOutputConfigure(m, clock);
        // A value of 1e12, or the text "1e300", is clamped to kMaxDisplayCoordinate for x and to
        // kMaxDisplayExtent for width, with the sign kept for negative values. An infinite value
        // passes through as it is.
        EXPECT_EQ(read.x, c.position);
        EXPECT_EQ(read.width, c.extent);
    }
}

// The audience and stage scenes derived from the live state.
#include "live/output_scene_derivation.h"

#include "slides/slide_projection.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;

namespace {

// Makes a slide with a chosen id and an optional group, and leaves every other field as
// Slide::create sets it.
slides::Slide slide(const QString &id, int order, const QString &name,
                    std::optional<slides::SlideGroup> group = std::nullopt)
{
    slides::Slide s = slides::Slide::create(order, name);
    s.id = id;
    s.group = group;
    return s;
}

// Ids run from s0 to s11, and names use the 0-based index ("Slide 11" is the last slide). Only s2
// is named "Verse 2" and placed in the music group, which makes it the one slide with a group
// colour.
slides::SlideDeck twelveSlideDeck(const QString &deckId)
{
    slides::SlideDeck deck;
    deck.id = deckId;
    for (int i = 0; i < 12; ++i)
        deck.slides.append(slide(QStringLiteral("s%1").arg(i), i,
                                 i == 2 ? QStringLiteral("Verse 2") : QStringLiteral("Slide %1").arg(i),
                                 i == 2 ? std::optional(slides::SlideGroup::music) : std::nullopt));
    return deck;
}

// The fixed name, label and token are what the audience checks expect as title, status and
// activation token whenever a slide is live.
PresentationFrame frame(const QString &slideId, const OJson &json)
{
    PresentationFrame f;
    f.slideName = QStringLiteral("Verse");
    f.bodySummary = QStringLiteral("Amazing grace");
    f.label = QStringLiteral("Slide 1");
    f.slideId = slideId;
    f.presentationId = QStringLiteral("p1");
    f.deckId = QStringLiteral("d1");
    f.slideJson = json;
    f.activationToken = QStringLiteral("frame-tok");
    return f;
}

// The token "media-tok" is expected whenever this layer is present, even when a prop or a message
// sets the title.
AudienceMediaLayerContent videoLayer()
{
    AudienceMediaLayerContent m;
    m.type = core::MediaItemType::video;
    m.path = QStringLiteral("/v.mp4");
    m.displayName = QStringLiteral("Waves");
    m.activationToken = QStringLiteral("media-tok");
    return m;
}

// Builds a workflow state whose open presentation points at deckId, so that the stage title comes
// from title.
ServiceWorkflowState workflowWith(const QString &deckId, const QString &title)
{
    ServiceWorkflowState w;
    w.activePresentation.id = QStringLiteral("p-") + deckId;
    w.activePresentation.deckId = deckId;
    w.activePresentation.title = title;
    w.activePresentation.kind = PresentationKind::presentation;
    return w;
}

} // namespace

// Derives audience scenes from the layers alone (empty runtime) and checks the title, status and
// token chosen for each combination of layers.
TEST(AudienceScene, LayerOnlyFallbacks)
{
    test::FakeClock clock;
    const auto textProp = AudiencePropsLayerContent::textProp(clock, QStringLiteral("Hi"), QStringLiteral("prop-tok"),
                                                              AudiencePropPositionPreset::center);
    auto imageMedia = videoLayer();
    imageMedia.type = core::MediaItemType::image;
    const auto message = AudienceMessageLayerContent::fromText(
        clock, QStringLiteral("Parking"), AudienceMessagePositionPreset::bottomCenter,
        AudienceMessageStylePreset::standard, QStringLiteral("msg-tok"));
    struct Case {
        const char *name;
        AudienceLayerState layers;
        const char *title, *status, *token;
    } cases[] = {
        {"video alone", {videoLayer(), {}, {}, {}, true}, "Waves", "Media layer video", "media-tok"},
        {"image alone", {imageMedia, {}, {}, {}, true}, "Waves", "Media layer image", "media-tok"},
        {"text prop alone", {{}, textProp, {}, {}, true}, "Text Prop", "Props layer text", "prop-tok"},
        {"media and prop",
         {videoLayer(), textProp, {}, {}, true},
         "Text Prop",
         "Media layer with text prop overlay",
         "media-tok"},
        {"message alone", {{}, {}, message, {}, true}, "Audience Message", "Messages layer notice", "msg-tok"},
        {"message and media",
         {videoLayer(), {}, message, {}, true},
         "Audience Message",
         "Message overlay active",
         "media-tok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock and timer labels are passed in and expected back unchanged. The clock label is
        // not checked here.
        const auto scene = deriveAudienceOutputScene({}, QStringLiteral("09:05 AM"), c.layers, QStringLiteral("04:59"));
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->title, QString::fromUtf8(c.title));
        EXPECT_EQ(scene->statusLabel, QString::fromUtf8(c.status));
        EXPECT_EQ(scene->activationToken, QString::fromUtf8(c.token));
        // A layer-only scene carries no slide JSON and no transition.
        EXPECT_FALSE(scene->slide);
        EXPECT_FALSE(scene->transition);
        EXPECT_EQ(scene->timerLabel, QStringLiteral("04:59"));
    }

    // Nothing live, a hidden message and an image prop without a path: no scene.
    AudienceLayerState hidden{{}, AudiencePropsLayerContent{}, message, {}, false};
    EXPECT_FALSE(deriveAudienceOutputScene({}, {}, hidden, {}));
}

TEST(AudienceScene, BackgroundUnderMediaLayer)
{
    slides::Slide black = slide(QStringLiteral("a"), 0, QStringLiteral("A"));
    // Only this colour is checked for under a media layer. The image and other-colour variants
    // below are copies of this slide.
    black.background.colorValue = 0xFF000000;
    slides::Slide image = black;
    image.background.imagePath = QStringLiteral("/bg.png");
    slides::Slide blue = black;
    blue.background.colorValue = 0xFF0000FF;
    // A background that is a number, elements that are not a list and an id that is not a string
    // must all pass through untouched.
    const OJson malformed = OJson::object({{"elements", "not a list"}, {"background", 5}, {"id", 3}});
    struct Case {
        const char *name;
        OJson json;
        bool withMedia;
        std::optional<std::int64_t> color; // none: passed through unchanged
    } cases[] = {
        {"black under media", black.toJson(), true, 0},
        {"black without media", black.toJson(), false, 0xFF000000},
        {"image keeps its own", image.toJson(), true, 0xFF000000},
        {"colour keeps its own", blue.toJson(), true, 0xFF0000FF},
        {"malformed passes through", malformed, true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PresentationRuntimeState runtime;
        runtime.liveContent = frame(QStringLiteral("a"), c.json);
        runtime.liveContent->preloadSlides = {c.json};
        AudienceLayerState layers;
        if (c.withMedia)
            layers.media = videoLayer();
        std::optional<ManagedOutputScene> scene;
        ASSERT_NO_THROW(scene = deriveAudienceOutputScene(runtime, {}, layers, {}));
        ASSERT_TRUE(scene && scene->slide);
        if (c.color)
            EXPECT_EQ((*scene->slide)["background"]["colorValue"].get<std::int64_t>(), *c.color);
        else
            EXPECT_EQ(*scene->slide, c.json);
        // The first preload entry must equal the slide as emitted, so the preload list gets the
        // same background treatment.
        EXPECT_EQ(scene->preloadSlides.value(0), *scene->slide);
        EXPECT_EQ(scene->activationToken, QStringLiteral("frame-tok"));
        EXPECT_EQ(scene->title, QStringLiteral("Verse"));
        EXPECT_EQ(scene->statusLabel, QStringLiteral("Slide 1"));
    }
}

// An active scene set for the audience channel is used instead of liveContent, and the runtime's
// pending transition is attached to it.
TEST(AudienceScene, ActiveSceneWinsAndCarriesPendingTransition)
{
    PresentationRuntimeState runtime;
    runtime.liveContent = frame(QStringLiteral("old"), OJson::object());
    PresentationFrame active =
        frame(QStringLiteral("new"), slide(QStringLiteral("new"), 0, QStringLiteral("N")).toJson());
    runtime.activeOutputSceneByChannel[PresentationOutputChannel::audience] = ActiveOutputScene{active};
    runtime.pendingTransition = PendingTransitionMetadata{{PresentationTransitionType::fade, 500}, QStringLiteral("x")};
    const auto scene = deriveAudienceOutputScene(runtime, {}, {}, {});
    ASSERT_TRUE(scene);
    // The slide id comes from the active scene's frame ("new"), not from liveContent ("old").
    EXPECT_EQ(scene->slideId, QStringLiteral("new"));
    ASSERT_TRUE(scene->transition);
    EXPECT_EQ(scene->transition->durationMs, 500);
}

TEST(StageScene, NothingLive)
{
    StageSceneInputs in;
    in.clockLabel = QStringLiteral("09:05 AM");
    // Values left over in the look must be reset when nothing is live.
    in.look.currentName = QStringLiteral("stale");
    in.look.slideCount = 4;
    const ManagedOutputScene s = deriveStageOutputScene(in);
    EXPECT_EQ(s.title, QStringLiteral("Stage display"));
    EXPECT_EQ(s.body, QStringLiteral("Nothing live"));
    EXPECT_EQ(s.statusLabel, QStringLiteral("Waiting for audience live output"));
    EXPECT_EQ(s.kind, ManagedOutputSceneKind::stageConfidence);
    EXPECT_EQ(s.stageLook.currentName, QString());
    EXPECT_EQ(s.stageLook.slideCount, 0);
    EXPECT_FALSE(s.slideId);
}

TEST(StageScene, PositionNamesColoursAndNext)
{
    const slides::SlideDeck deck = twelveSlideDeck(QStringLiteral("d1"));
    struct Case {
        const char *live;
        const char *status;
        bool hasNext;
        // The colour of the live slide's group, or none when the slide has no group.
        std::optional<std::int64_t> currentColor;
    } cases[] = {
        {"s2", "3/12 • Verse 2", true, 0xFF2DB9D4},
        {"s11", "12/12 • Slide 11", false, std::nullopt},
        {"missing", "Live slide unavailable", true, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.live);
        StageSceneInputs in;
        in.deck = deck;
        in.workflow = workflowWith(QStringLiteral("d1"), QStringLiteral("Sunday"));
        in.runtime.liveSlideId = QString::fromLatin1(c.live);
        // The setting is copied straight into stageShowClock.
        in.stageSettings.showClock = false;
        const ManagedOutputScene s = deriveStageOutputScene(in);
        EXPECT_EQ(s.title, QStringLiteral("Sunday"));
        EXPECT_EQ(s.statusLabel, QString::fromUtf8(c.status));
        EXPECT_FALSE(s.stageShowClock);
        if (QString::fromUtf8(c.status).startsWith(QStringLiteral("Live"))) {
            EXPECT_EQ(s.body, QStringLiteral("Current slide unavailable"));
            EXPECT_EQ(s.stageLook.slideIndex, 0);
            EXPECT_EQ(s.stageLook.slideCount, 12);
            continue;
        }
        EXPECT_EQ(s.slideId, QString::fromLatin1(c.live));
        // Only the next slide is preloaded, and the last slide preloads nothing.
        EXPECT_EQ(s.preloadSlides.size(), c.hasNext ? 1 : 0);
        EXPECT_EQ(s.subtitle.isEmpty(), !c.hasNext);
        EXPECT_EQ(s.stageLook.currentColor, c.currentColor);
        EXPECT_EQ(s.stageLook.slideCount, 12);
    }
}

TEST(StageScene, LiveSlideFoundInItsOwnDeckAfterOpeningAnother)
{
    // The operator opened deck d2 while a slide of d1 is live; the caller
    // passes the live frame's deck.
    StageSceneInputs in;
    in.deck = twelveSlideDeck(QStringLiteral("d1"));
    in.workflow = workflowWith(QStringLiteral("d2"), QStringLiteral("Other"));
    in.runtime.liveSlideId = QStringLiteral("s2");
    in.runtime.liveContent = frame(QStringLiteral("s2"), OJson::object());
    // The position still comes from in.deck, the live frame's deck, and not from the slots.
    in.songSlots = QList<songs::SongSlot>{}; // the open deck's slots do not apply
    const ManagedOutputScene s = deriveStageOutputScene(in);
    EXPECT_EQ(s.statusLabel, QStringLiteral("3/12 • Verse 2"));
    EXPECT_EQ(s.activationToken, QStringLiteral("frame-tok"));
}

TEST(StageLookSlides, SectionNameAndColourWinOverSlide)
{
    const slides::SlideDeck deck = twelveSlideDeck(QStringLiteral("d1"));
    // Starts from the deck's plain order with no arrangement, then gives slot 2 a section and slot
    // 3 padded notes.
    QList<songs::SongSlot> slotList =
        songs::buildSongSlots(slides::buildOrderedSlides(deck), std::nullopt, std::nullopt);
    songs::SongSection chorus;
    chorus.name = QStringLiteral("Chorus");
    chorus.color = 0xFF112233;
    slotList[2].section = chorus;
    slotList[3].slide.notes = QStringLiteral("  breathe  ");
    StageLook look = stageLookForSlides({}, slotList, QStringLiteral("s2"));
    // The section's name and colour replace the slide's "Verse 2" and its music group colour.
    EXPECT_EQ(look.currentName, QStringLiteral("Chorus"));
    EXPECT_EQ(look.currentColor, 0xFF112233);
    EXPECT_EQ(look.nextName, QStringLiteral("Slide 3"));
    // Slot 3 has no section and no group, so the next slide has no colour.
    EXPECT_FALSE(look.nextColor);
    // slideIndex is 1-based: slot 2 reads as 3.
    EXPECT_EQ(look.slideIndex, 3);
    look = stageLookForSlides({}, slotList, QStringLiteral("s3"));
    // Notes are taken from the live slot's slide and trimmed.
    EXPECT_EQ(look.slideNotes, QStringLiteral("breathe"));
}

TEST(OutputClock, FormatsUnderAFixedZone)
{
    const QTimeZone utc = QTimeZone::utc();
    const std::int64_t midnight = 1'700'006'400'000; // 2023-11-15 00:00 UTC
    struct Case {
        std::int64_t ms;
        // The output clock uses the 12-hour form with a zero-padded hour and AM/PM, while the
        // stage clock uses the 24-hour form.
        const char *output, *stage;
    } cases[] = {
        {midnight, "12:00 AM", "00:00"},
        {midnight + (9 * 60 + 5) * 60'000, "09:05 AM", "09:05"},
        {midnight + (12 * 60 + 30) * 60'000, "12:30 PM", "12:30"},
        {midnight + (23 * 60 + 59) * 60'000, "11:59 PM", "23:59"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(formatOutputClockLabel(c.ms, utc), QString::fromLatin1(c.output));
        EXPECT_EQ(formatStageClock(c.ms, utc), QString::fromLatin1(c.stage));
    }
    // A zone 3600 s ahead of UTC shows midnight UTC as 01:00.
    EXPECT_EQ(formatStageClock(midnight, QTimeZone(3600)), QStringLiteral("01:00"));
}

TEST(SlideGroupColours, TableAndFallback)
{
    EXPECT_EQ(slideGroupColor(slides::SlideGroup::preShow), 0xFF6C8CE8);
    EXPECT_EQ(slideGroupColor(slides::SlideGroup::media), 0xFFB07BE8);
    EXPECT_EQ(slideGroupColor(slides::SlideGroup::utility), 0xFF8792A0);
    // A slide with no group gets no colour.
    EXPECT_FALSE(slideGroupColor(std::nullopt));
}

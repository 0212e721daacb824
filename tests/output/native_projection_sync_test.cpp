// The audience window's video decisions, scene descriptors and packets.
#include "output/native_projection_sync.h"

#include "slides/slide.h"
#include "slides/slide_element.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::output;
using live::ManagedOutputRole;
using live::PresentationTransition;
using live::PresentationTransitionType;

namespace {

// Builds a slide with no elements and the fixed id "slide-7", so scene keys derived from the slide
// id are predictable; the optional argument sets the background video path.
slides::Slide slideWith(const std::optional<QString> &backgroundVideo = std::nullopt)
{
    slides::Slide s = slides::Slide::create(0);
    s.id = QStringLiteral("slide-7");
    s.elements.clear();
    s.background.videoPath = backgroundVideo;
    return s;
}

slides::Slide slideWithElement(const slides::SlideElementPtr &element)
{
    slides::Slide s = slideWith();
    s.elements = {element};
    return s;
}

// Media layer content typed as video with the given path.
live::AudienceMediaLayerContent mediaVideo(const QString &path)
{
    live::AudienceMediaLayerContent m;
    m.type = core::MediaItemType::video;
    m.path = path;
    return m;
}

// Reads as "no fallback reason" in the expected decisions.
const std::optional<QString> kNone = std::nullopt;

} // namespace

// Pins the config for each profile with and without video: with video the third field drops
// (quality 24 to 18, balanced 18 to 12, lowSpec 10 to 6) and maxPreloadPlayers rises from 0 to 4,
// 2 or 1.
TEST(NativeProjectionSyncTest, PerformanceByProfileAndVideo)
{
    using core::PerformanceProfile;
    const struct {
        PerformanceProfile profile;
        bool video;
        NativeProjectionPerformanceConfig expected;
    } cases[] = {
        {PerformanceProfile::quality, false, {PerformanceProfile::quality, "quality", 24, 0}},
        {PerformanceProfile::quality, true, {PerformanceProfile::quality, "quality", 18, 4}},
        {PerformanceProfile::balanced, false, {PerformanceProfile::balanced, "balanced", 18, 0}},
        {PerformanceProfile::balanced, true, {PerformanceProfile::balanced, "balanced", 12, 2}},
        {PerformanceProfile::lowSpec, false, {PerformanceProfile::lowSpec, "lowSpec", 10, 0}},
        {PerformanceProfile::lowSpec, true, {PerformanceProfile::lowSpec, "lowSpec", 6, 1}},
    };
    for (const auto &c : cases) {
        // The trace names the profile plus " video", so a failing row can be identified.
        SCOPED_TRACE(c.expected.name.toStdString() + (c.video ? " video" : ""));
        EXPECT_EQ(resolveNativeProjectionPerformance(c.video, c.profile), c.expected);
    }
}

// Video counts only with a path that is not blank (whitespace-only like "  " is blank) or a
// background media key; slide elements count only when visible.
TEST(NativeProjectionSyncTest, VideoContentOfLayerBackgroundAndElements)
{
    auto video = std::make_shared<slides::VideoSlideElement>();
    video->filePath = QStringLiteral("/m/clip.mp4");
    // Copied from the visible element, so visibility is the only difference between the last two
    // rows.
    auto hidden = std::make_shared<slides::VideoSlideElement>(*video);
    hidden->visible = false;
    // No background path, only a media key, which shows that a key alone is enough.
    slides::Slide keyOnly = slideWith();
    keyOnly.background.videoMediaKey = QStringLiteral("key-1");
    const struct {
        const char *name;
        std::optional<live::AudienceMediaLayerContent> media;
        std::optional<slides::Slide> slide;
        bool expected;
    } cases[] = {
        {"nothing", std::nullopt, std::nullopt, false},
        {"media video", mediaVideo("/m/a.mp4"), std::nullopt, true},
        {"media video blank path", mediaVideo("  "), std::nullopt, false},
        {"background path", std::nullopt, slideWith(QStringLiteral("/m/bg.mp4")), true},
        {"background blank", std::nullopt, slideWith(QStringLiteral(" ")), false},
        {"background key", std::nullopt, keyOnly, true},
        {"visible element", std::nullopt, slideWithElement(video), true},
        {"hidden element", std::nullopt, slideWithElement(hidden), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(audienceProjectionHasVideoContent(c.media, c.slide), c.expected);
    }
}

// The rows follow the order of the checks: the stage role, or no video, gives a default decision.
// Next come an unsupported platform and unavailable native video, where the second flag is false.
// Only then does activation choose between native and a fallback whose reason names the layer.
TEST(NativeProjectionSyncTest, DecisionsFirstMatchWins)
{
    const std::optional<slides::Slide> bg = slideWith(QStringLiteral("/m/bg.mp4"));
    const std::optional<live::AudienceMediaLayerContent> media = mediaVideo(QStringLiteral("/m/a.mp4"));
    using P = AudienceVideoRenderPath;
    const struct {
        const char *name;
        ManagedOutputRole role;
        bool hasContent, platform, available, activated;
        AudienceVideoRenderDecision background;
        AudienceVideoRenderDecision mediaLayer;
    } cases[] = {
        {"stage", ManagedOutputRole::stage, true, true, true, true, {}, {}},
        {"no content", ManagedOutputRole::audience, false, true, true, true, {}, {}},
        {"unsupported",
         ManagedOutputRole::audience,
         true,
         false,
         true,
         true,
         {true, false, P::drawnFallback, QStringLiteral("unsupportedPlatform")},
         {true, false, P::drawnFallback, QStringLiteral("unsupportedPlatform")}},
        {"unavailable",
         ManagedOutputRole::audience,
         true,
         true,
         false,
         true,
         {true, false, P::drawnFallback, QStringLiteral("nativeVideoUnavailable")},
         {true, false, P::drawnFallback, QStringLiteral("nativeVideoUnavailable")}},
        {"activated",
         ManagedOutputRole::audience,
         true,
         true,
         true,
         true,
         {true, true, P::native, kNone},
         {true, true, P::native, kNone}},
        {"not activated",
         ManagedOutputRole::audience,
         true,
         true,
         true,
         false,
         {true, true, P::drawnFallback, QStringLiteral("nativeBackgroundVideoNotActivated")},
         {true, true, P::drawnFallback, QStringLiteral("nativeAudienceMediaLayerNotActivated")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With hasContent false, both resolvers get a slide without background video and no media
        // layer, so they see nothing to play.
        const auto slide = c.hasContent ? bg : slideWith();
        const auto layer = c.hasContent ? media : std::nullopt;
        // The two resolvers take their arguments in different orders: the slide comes last for the
        // background, and the layer comes first for the media layer.
        EXPECT_EQ(resolveAudienceBackgroundVideoRenderDecision(c.activated, c.platform, c.available, c.role, slide),
                  c.background);
        EXPECT_EQ(resolveAudienceMediaLayerVideoRenderDecision(layer, c.activated, c.platform, c.available, c.role),
                  c.mediaLayer);
    }
    // A missing slide counts as no content, even when platform, availability and activation all
    // allow native video.
    EXPECT_EQ(resolveAudienceBackgroundVideoRenderDecision(true, true, true, ManagedOutputRole::audience, std::nullopt),
              AudienceVideoRenderDecision{});
}

// The expected background decision depends on whether the file is present. It stays a
// not-activated fallback until MediaPresence reports the file, and then it becomes native.
TEST(NativeProjectionSyncTest, ExpectedBackgroundDecisionWaitsForTheFile)
{
    test::FakeClock clock;
    bool here = false;
    // The presence checker returns `here`, so the test decides whether the file exists.
    core::MediaPresence presence(clock, [&](const QString &) { return here; });
    // The spaces around the path only match the later markArrived of "/m/bg.mp4" if the lookup
    // trims the path.
    const auto slide = slideWith(QStringLiteral(" /m/bg.mp4 "));
    EXPECT_EQ(expectedAudienceBackgroundVideoDecision(true, true, ManagedOutputRole::audience, slide, presence)
                  .fallbackReason,
              QStringLiteral("nativeBackgroundVideoNotActivated"));
    here = true;
    presence.markArrived(QStringLiteral("/m/bg.mp4"));
    EXPECT_TRUE(
        expectedAudienceBackgroundVideoDecision(true, true, ManagedOutputRole::audience, slide, presence).isNative());
}

// The fade is 0 for a cut; for other types it is clamped to 120..2000 ms (50 gives 120, 9000 gives
// 2000, 600 stays 600). The packet duration uses the same bounds for every type, including cut (50
// gives 120, 800 stays 800).
TEST(NativeProjectionSyncTest, FadeAndPacketDurations)
{
    const struct {
        PresentationTransitionType type;
        int ms;
        int fade;
        int packet;
    } cases[] = {
        {PresentationTransitionType::cut, 800, 0, 800},
        {PresentationTransitionType::cut, 50, 0, 120},
        {PresentationTransitionType::fade, 50, 120, 120},
        {PresentationTransitionType::dissolve, 9000, 2000, 2000},
        {PresentationTransitionType::slideLeft, 600, 600, 600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        const PresentationTransition t{c.type, c.ms};
        EXPECT_EQ(backgroundVideoFadeMs(t), c.fade);
        EXPECT_EQ(
            prepareAudienceRenderPacket(std::nullopt, std::nullopt, AudienceRenderRealizationPath::drawnFallback, t)
                .transitionDurationMs,
            c.packet);
    }
}

// Key priority without an announcement: the activation token, then the slide id, then the three
// texts joined with "|"; with none of them there is no descriptor. With an announcement, its frame
// token wins; otherwise the key is deck id, then index plus one over the count, and the outer
// token is ignored.
TEST(NativeProjectionSyncTest, DescriptorKeysAndFlags)
{
    auto text = std::make_shared<slides::TextSlideElement>();
    text->text = QStringLiteral("  Hello ");
    auto blankText = std::make_shared<slides::TextSlideElement>();
    blankText->text = QStringLiteral("   ");
    live::AudienceAnnouncementLayerContent announcement;
    announcement.presentationId = QStringLiteral("deck-1");
    announcement.slideIndex = 1;
    announcement.slideCount = 3;
    announcement.frame.label = QStringLiteral("Notices");
    live::AudienceAnnouncementLayerContent tokened = announcement;
    tokened.frame.activationToken = QStringLiteral("777");

    using K = AudiencePreparedSceneKind;
    // Fills the middle text argument in every row, which is why "A||C" has an empty part between
    // the separators.
    const QString none;
    const struct {
        const char *name;
        std::optional<live::AudienceAnnouncementLayerContent> announcement;
        QString token, title, body;
        bool slidesLayer;
        std::optional<slides::Slide> slide;
        std::optional<AudiencePreparedSceneDescriptor> expected;
    } cases[] = {
        {"nothing", std::nullopt, "", "", "", false, std::nullopt, std::nullopt},
        {"token wins", std::nullopt, "123", "T", "", true, slideWith(),
         AudiencePreparedSceneDescriptor{"presentation:123", "123", K::presentation, true, true, false, false}},
        {"slide id without token", std::nullopt, "", "", "", false, slideWithElement(text),
         AudiencePreparedSceneDescriptor{"presentation:slide-7", "slide-7", K::presentation, true, true, false, false}},
        {"blank element text", std::nullopt, "", "", "", false, slideWithElement(blankText),
         AudiencePreparedSceneDescriptor{"presentation:slide-7", "slide-7", K::presentation, true, false, false,
                                         false}},
        {"texts joined", std::nullopt, "", "A", "C", true, std::nullopt,
         AudiencePreparedSceneDescriptor{"presentation:A||C", "A||C", K::presentation, false, true, false, false}},
        {"announcement position", announcement, "999", "", "", true, slideWith(),
         AudiencePreparedSceneDescriptor{"announcement:deck-1:2/3", "deck-1:2/3", K::announcement, true, true, false,
                                         false}},
        {"announcement token", tokened, "", "", "", false, std::nullopt,
         AudiencePreparedSceneDescriptor{"announcement:777", "777", K::announcement, true, true, false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prepareAudienceSceneDescriptor(c.announcement, c.token, c.title, none, c.body, c.slidesLayer, c.slide,
                                                 false, false),
                  c.expected);
    }
    // The native flags are taken as given.
    const auto flagged = prepareAudienceSceneDescriptor(std::nullopt, "1", "", "", "", true, std::nullopt, true, true);
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->usesNativeBackgroundVideo && flagged->usesNativeMediaLayerVideo);
}

// The stage role yields nothing and leaves the generation at 0. For the audience, each sync raises
// the generation by one and passes the previous descriptor as the packet's previousScene. Default
// inputs leave native video unavailable, so the background falls back.
TEST(NativeProjectionSyncTest, SyncFallsBackToDrawingAndChainsDescriptors)
{
    NativeProjectionSync stage(ManagedOutputRole::stage);
    EXPECT_FALSE(stage.sync({}).has_value());
    EXPECT_EQ(stage.last().generation, 0);

    NativeProjectionSync sync(ManagedOutputRole::audience);
    NativeProjectionInputs first;
    first.slide = slideWith(QStringLiteral("/m/bg.mp4"));
    first.activationToken = QStringLiteral("100");
    first.transition = {PresentationTransitionType::fade, 400};
    first.profile = core::PerformanceProfile::lowSpec;
    const auto a = sync.sync(first);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->generation, 1);
    // lowSpec with background video matches the table row with one preload player.
    EXPECT_EQ(a->performance.maxPreloadPlayers, 1);
    EXPECT_EQ(a->backgroundDecision.renderPath, AudienceVideoRenderPath::drawnFallback);
    EXPECT_EQ(a->backgroundDecision.fallbackReason, QStringLiteral("nativeVideoUnavailable"));
    // No media layer in the inputs, so its decision stays the default.
    EXPECT_EQ(a->mediaLayerDecision, AudienceVideoRenderDecision{});
    ASSERT_TRUE(a->packet && a->packet->currentScene);
    EXPECT_FALSE(a->packet->previousScene);
    EXPECT_EQ(a->packet->currentScene->sceneId, QStringLiteral("presentation:100"));
    EXPECT_EQ(a->packet->realizationPath, AudienceRenderRealizationPath::drawnFallback);

    NativeProjectionInputs second = first;
    // Only the token changes, so the scene id changes and the first scene becomes the previous
    // one.
    second.activationToken = QStringLiteral("200");
    const auto b = sync.sync(second);
    ASSERT_TRUE(b && b->packet && b->packet->previousScene);
    EXPECT_EQ(b->generation, 2);
    EXPECT_EQ(b->packet->previousScene->sceneId, QStringLiteral("presentation:100"));

    // Nothing to show: no descriptor and no current scene in the packet.
    const auto c = sync.sync(NativeProjectionInputs{});
    ASSERT_TRUE(c && c->packet);
    EXPECT_FALSE(c->descriptor);
    EXPECT_FALSE(c->packet->currentScene);
    EXPECT_EQ(c->packet->previousScene->sceneId, QStringLiteral("presentation:200"));
}

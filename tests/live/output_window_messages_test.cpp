// The "projector.configure" writer: key order, types and defaults.
#include "live/output_window_messages.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;

namespace {

// Baseline context for every test here: a 1920x1080 display with id and name, host window "7" and
// the low-spec profile, while all other fields keep their defaults, which the golden shows as
// applyDisplay false and displayScaleFactor null.
OutputConfigureContext audienceContext()
{
    OutputConfigureContext c;
    c.role = ManagedOutputRole::audience;
    c.display.id = QStringLiteral("d1");
    c.display.name = QStringLiteral("HDMI-1 (Primary)");
    c.display.width = 1920;
    c.display.height = 1080;
    // The host window id is a string and is copied verbatim into "hostWindowId".
    c.hostWindowId = QStringLiteral("7");
    c.performanceProfile = core::PerformanceProfile::lowSpec;
    return c;
}

} // namespace

// With no scene, every scene-driven field takes its default: empty text, stage toggles true, media
// loop, autoplay and muted true, overlayVariant "info", a "cut" transition of 0 ms, and null for
// stageLook, stageSettings and slide.
TEST(ProjectorConfigure, EmptyAudienceGolden)
{
    const OJson m = buildProjectorConfigureMessage(audienceContext(), std::nullopt);
    // The pieces concatenate into one string compared against dump(), so key order and number
    // formatting both matter: display sizes must print as 1920.0, not 1920, and a reordered key
    // fails even when every value is right.
    const char *golden =
        R"j({"applyDisplay":false,"x":0.0,"y":0.0,"width":1920.0,"height":1080.0,"displayScaleFactor":null,)j"
        R"j("screenName":"HDMI-1 (Primary)","activateWindow":false,"role":"audience","hostWindowId":"7",)j"
        R"j("title":"","subtitle":"","body":"","slidesLayerActive":false,"nextBody":"","statusLabel":"",)j"
        R"j("activationToken":"","clockLabel":"","timerLabel":"","overlayMessage":"","overlayVariant":"info",)j"
        R"j("overlayVisible":false,"transitionType":"cut","transitionDurationMs":0,"stageLayoutPreset":"presenter",)j"
        R"j("stageShowCurrentSlideText":true,"stageShowNextSlideText":true,"stageShowPresentationTitle":true,)j"
        R"j("stageShowClock":true,"stageShowTimer":true,"stageShowLabels":true,"stageLook":null,"stageSettings":null,)j"
        R"j("mediaLayerType":"","mediaLayerKey":"","mediaLayerPath":"","mediaLayerDisplayName":"","mediaLayerFit":"",)j"
        R"j("mediaLayerLoop":true,"mediaLayerAutoplay":true,"mediaLayerMuted":true,"mediaLayerVolume":0.0,)j"
        R"j("mediaLayerActivationToken":"","propsLayerType":"","propsLayerKey":"","propsLayerPath":"",)j"
        R"j("propsLayerDisplayName":"","propsLayerText":"","propsLayerPosition":"","propsLayerActivationToken":"",)j"
        R"j("messageLayerText":"","messageLayerDisplayName":"","messageLayerPosition":"","messageLayerStyle":"",)j"
        R"j("messageLayerActivationToken":"","announcementLayerPresentationId":"","announcementLayerDeckId":"",)j"
        R"j("announcementLayerDisplayName":"","announcementLayerSlideIndex":0,"announcementLayerSlideCount":0,)j"
        R"j("announcementLayerActivationToken":"","announcementLayerTitle":"","announcementLayerSubtitle":"",)j"
        R"j("announcementLayerBody":"","announcementLayerSlide":null,"announcementLayerPreloadSlides":[],)j"
        R"j("slide":null,"preloadSlides":[],"performanceProfile":"lowSpec",)j"
        R"j("projectorDiagnosticsOverlayEnabled":false,"diagnosticsShortcut":""})j";
    // Checking the key count first gives a short failure when a key is added or dropped, before
    // the long string comparison.
    EXPECT_EQ(m.size(), 71u);
    EXPECT_EQ(m.dump(), std::string(golden));
}

TEST(ProjectorConfigure, SceneValuesTypesAndClamps)
{
    ManagedOutputScene scene;
    scene.title = QStringLiteral("Song");
    scene.subtitle = QStringLiteral("Slide 2");
    scene.slideId = QStringLiteral("s1");
    // A 5000 ms fade is expected back as 2000 ms, and the 50 ms cut further down as 120 ms, so the
    // writer holds the duration between those two values in both cases.
    scene.transition = PresentationTransition{PresentationTransitionType::fade, 5000};
    AudienceMediaLayerContent media;
    media.type = core::MediaItemType::video;
    media.path = QStringLiteral("/m.mp4");
    media.volume = 1.0;
    media.fit = slides::SlideBackgroundImageFit::fitToScreen;
    scene.mediaLayer = media;
    // Positional aggregate; the position and style presets are expected to appear as their
    // enumerator names, bottomCenter and warning.
    AudienceMessageLayerContent msg{QStringLiteral("Hi"), QStringLiteral("Hi"),
                                    AudienceMessagePositionPreset::bottomCenter, AudienceMessageStylePreset::warning,
                                    QStringLiteral("t")};
    scene.messageLayer = msg;
    OutputConfigureContext c = audienceContext();
    // Setting applyDisplay and a scale factor turns displayScaleFactor from null into a float.
    c.applyDisplay = true;
    c.display.scaleFactor = 1.5;

    OJson m = buildProjectorConfigureMessage(c, scene);
    EXPECT_EQ(m.size(), 71u);
    EXPECT_TRUE(m["applyDisplay"].get<bool>());
    EXPECT_TRUE(m["width"].is_number_float());
    EXPECT_TRUE(m["displayScaleFactor"].is_number_float());
    // For this scene, which sets no body, nextBody is expected to carry the same value as
    // subtitle.
    EXPECT_EQ(m["nextBody"], m["subtitle"]);
    // Here the scene has a title, subtitle and slide id, and the layer is expected to be active.
    EXPECT_TRUE(m["slidesLayerActive"].get<bool>());
    EXPECT_EQ(m["transitionType"], "fade");
    EXPECT_TRUE(m["transitionDurationMs"].is_number_integer());
    EXPECT_EQ(m["transitionDurationMs"].get<int>(), 2000);
    EXPECT_EQ(m["mediaLayerType"], "video");
    EXPECT_EQ(m["mediaLayerFit"], "fitToScreen");
    EXPECT_TRUE(m["mediaLayerVolume"].is_number_float());
    EXPECT_EQ(m["messageLayerPosition"], "bottomCenter");
    EXPECT_EQ(m["messageLayerStyle"], "warning");
    // These two are null in the no-scene golden, but become objects as soon as a scene is given.
    EXPECT_TRUE(m["stageLook"].is_object());
    EXPECT_TRUE(m["stageSettings"].is_object());

    scene.transition = PresentationTransition{PresentationTransitionType::cut, 50};
    m = buildProjectorConfigureMessage(c, scene);
    EXPECT_EQ(m["transitionType"], "cut");
    EXPECT_EQ(m["transitionDurationMs"].get<int>(), 120);

    // A blank body alone does not light the slides layer.
    ManagedOutputScene blank;
    blank.body = QStringLiteral("  ");
    EXPECT_FALSE(buildProjectorConfigureMessage(c, blank)["slidesLayerActive"].get<bool>());
}

// The creation argument is a compact JSON string naming the window type and role; the ready-reply
// table covers type mismatches and role filtering.
TEST(ProjectorConfigure, CreationArgumentAndReadyReply)
{
    EXPECT_EQ(outputWindowCreationArgument(ManagedOutputRole::stage),
              QStringLiteral(R"({"type":"external-output","role":"stage"})"));
    // Each row pairs a raw reply with whether it counts as ready for the stage role: ready must be
    // the boolean true (the string "true" fails), a missing or null role is accepted, another role
    // is rejected, and a non-object reply is simply false.
    struct Case {
        const char *reply;
        bool ready;
    } cases[] = {{R"({"ready":true})", true},
                 {R"({"ready":true,"role":"stage"})", true},
                 {R"({"ready":true,"role":"audience"})", false},
                 {R"({"ready":"true"})", false},
                 {"null", false},
                 {R"({"ready":true,"role":null})", true}};
    // The reply text is streamed into the failure message so a failing row can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(isProjectorReadyReply(OJson::parse(c.reply), ManagedOutputRole::stage), c.ready) << c.reply;
}

// What the audience diagnostics overlay reports.
#include "output/audience_diagnostics.h"

#include <gtest/gtest.h>

namespace tavix::output {
namespace {

// Each row feeds a screen name, size, slide id and engine stats into the card builder. The
// subtitle is the trimmed name and the size joined by " · ", or the size alone when there is no
// name. It is empty when the width is 0. A slide id of "black_1" shows as blackout with no slide
// showing. Frame figures come from the stats only when the engine flag is set and the values are
// numbers.
TEST(AudienceDiagnostics, CardData)
{
    struct Case {
        const char *name;
        QString screen;
        double w, h;
        QString slideId;
        bool engine;
        QVariantMap stats;
        QString subtitle;
        bool black, slide;
        std::optional<double> fps;
        std::optional<int> dropped;
    } cases[] = {
        {"named 1080p",
         QStringLiteral(" Main "),
         1920,
         1080,
         QStringLiteral("s1"),
         false,
         {},
         QStringLiteral("Main · 1920×1080"),
         false,
         true,
         {},
         {}},
        {"no size", QString(), 0, 1080, QStringLiteral("s1"), false, {}, QString(), false, true, {}, {}},
        {"black slide",
         QStringLiteral("A"),
         800,
         600,
         QStringLiteral("black_1"),
         false,
         {},
         QStringLiteral("A · 800×600"),
         true,
         false,
         {},
         {}},
        {"engine figures",
         QString(),
         10,
         10,
         QString(),
         true,
         {{QStringLiteral("fps"), 59.94}, {QStringLiteral("droppedFrames"), 3}},
         QStringLiteral("10×10"),
         false,
         true,
         59.94,
         3},
        {"engine figures not numbers",
         QString(),
         10,
         10,
         QString(),
         true,
         {{QStringLiteral("fps"), QStringLiteral("x")}},
         QStringLiteral("10×10"),
         false,
         true,
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the first argument, the stats, the engine flag, the screen name, the size and the
        // slide id vary between rows. Every other argument is held fixed.
        const AudienceDiagnosticsData d = audienceDiagnosticsDataFor(false, c.stats, false, false, c.engine, c.screen,
                                                                     c.w, c.h, true, c.slideId, QString());
        EXPECT_EQ(d.title, QStringLiteral("Audience"));
        EXPECT_EQ(d.subtitle, c.subtitle);
        EXPECT_EQ(d.blackout, c.black);
        EXPECT_EQ(d.slideShowing, c.slide);
        EXPECT_EQ(d.framesPerSecond, c.fps);
        EXPECT_EQ(d.droppedFrames, c.dropped);
    }
    // An announcement covers the slide.
    EXPECT_FALSE(audienceDiagnosticsDataFor(true, {}, false, false, false, {}, 1, 1, true, {}, {}).slideShowing);
}

// No overlay is built while diagnostics are off, or for a stage window even when they are on. An
// audience window with diagnostics on gets exactly nine lines, and a dash marks each figure that
// is not yet known.
TEST(AudienceDiagnostics, NineLinesOnlyOnAudienceWindowsWithDiagnosticsOn)
{
    OutputConfigure c;
    c.screenName = QStringLiteral("Main");
    AudienceDiagnosticsInputs in;
    in.width = 1920;
    in.height = 1080;
    EXPECT_FALSE(buildAudienceDiagnosticsOverlay(live::ManagedOutputRole::audience, c, in));
    c.diagnosticsEnabled = true;
    EXPECT_FALSE(buildAudienceDiagnosticsOverlay(live::ManagedOutputRole::stage, c, in));
    const auto overlay = buildAudienceDiagnosticsOverlay(live::ManagedOutputRole::audience, c, in);
    ASSERT_TRUE(overlay);
    const QStringList &lines = overlay->lines;
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Tavix projector diagnostics"));
    EXPECT_EQ(lines[1], QStringLiteral("Output: Main  1920x1080 logical  @ 1.00x -> 1920x1080 px"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("engineFps=-  avg=-ms  dropped=-")));
    EXPECT_EQ(lines[4], QStringLiteral("Source: -"));
    EXPECT_EQ(lines[5], QStringLiteral("Source media: waiting for metadata"));
    EXPECT_EQ(lines[6], QStringLiteral("Video settings: fit=-  loop=no  autoplay=no  volume=-"));

    // A slide with a background video names the file, whatever the slashes.
    slides::Slide slide;
    slide.id = QStringLiteral("s1");
    slide.background.videoPath = QStringLiteral("C:\\media\\loops\\waves.mp4");
    c.slide = slide;
    // A NaN width is shown as "-" in the logical size.
    in.width = std::nan("");
    const auto withSlide = buildAudienceDiagnosticsOverlay(live::ManagedOutputRole::audience, c, in);
    EXPECT_EQ(withSlide->lines[4], QStringLiteral("Source: waves.mp4"));
    EXPECT_TRUE(withSlide->lines[1].contains(QStringLiteral("  - logical")));
    // Once the slide has a background video, its fit and loop settings appear on the video
    // settings line.
    EXPECT_TRUE(withSlide->lines[6].startsWith(QStringLiteral("Video settings: fit=fill  loop=yes")));
}

} // namespace
} // namespace tavix::output

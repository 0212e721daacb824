// The stage display: what it places where, the countdown phases and text
// fitting, and golden pictures of the three built-in layouts.
#include "live/stage_display.h"
#include "live/stage_layout_library.h"
#include "live_test_util.h"
#include "support/golden_image.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using R = StageCanvasRegion;

// The data directory comes from a compile-time macro, so "stage_band_540" gives that directory
// plus "/golden/stage_band_540.png".
QString goldenPath(const QString &name)
{
    return QStringLiteral(TAVIX_TEST_DATA_DIR "/golden/") + name + QStringLiteral(".png");
}

// A live song: verse 2 of 5 with its section colours, a running timer and a
// booth message.
ManagedOutputScene songScene(StageLayoutPreset preset)
{
    ManagedOutputScene s;
    s.role = ManagedOutputRole::stage;
    s.kind = ManagedOutputSceneKind::stageConfidence;
    s.title = QStringLiteral("Amazing Grace");
    s.body = QStringLiteral("Twas grace that taught my heart to fear\nAnd grace my fears relieved");
    s.subtitle = QStringLiteral("How precious did that grace appear\nThe hour I first believed");
    s.clockLabel = QStringLiteral("09:41 AM");
    s.timerLabel = QStringLiteral("04:32");
    s.overlayMessage = QStringLiteral("Two more songs, then the offering");
    s.overlayVisible = true;
    s.overlayVariant = RuntimeMessageVariant::info;
    s.stageSettings = builtInStageLayout(preset);
    s.stageLook.currentName = QStringLiteral("Verse 2");
    s.stageLook.currentColor = 0xFF4BA3FF;
    s.stageLook.nextName = QStringLiteral("Chorus");
    s.stageLook.nextColor = 0xFFFFB224;
    // Slide 2 of 5, the "verse 2 of 5" of the scene described above.
    s.stageLook.slideIndex = 2;
    s.stageLook.slideCount = 5;
    s.stageLook.clockLabel = QStringLiteral("09:41");
    s.stageLook.timerName = QStringLiteral("Service");
    s.stageLook.timerEndsLabel = QStringLiteral("Ends 10:15");
    s.stageLook.messageSentLabel = QStringLiteral("09:40");
    return s;
}

QImage render(const ManagedOutputScene &scene, QSize size)
{
    // The image starts filled with magenta, so any pixel that paintStageDisplay leaves unpainted
    // shows up as magenta in the golden comparison.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter p(&image);
    paintStageDisplay(p, QRectF(QPointF(0, 0), QSizeF(size)), scene);
    return image;
}

QStringList objectIds(const StageDisplayPlan &plan)
{
    // Ids are kept in plan order; the tests read the last id as the object on top.
    QStringList ids;
    for (const StagePlacedObject &o : plan.objects)
        ids.append(o.objectId);
    return ids;
}

TEST(StageTimerPhase, ReadsCountdownTexts)
{
    // Each pair holds a countdown text and the phase expected for it. A leading sign or an
    // all-zero time reads as over time, and a total under one minute reads as under a minute.
    // Letters, four fields, an empty string, a field too large to read and even a bare "42" all
    // fall back to running.
    const std::pair<const char *, StageTimerPhase> cases[] = {
        {"04:59", StageTimerPhase::running},     {"00:42", StageTimerPhase::underMinute},
        {"00:00", StageTimerPhase::overTime},    {"+00:00", StageTimerPhase::overTime},
        {"-5:00:00", StageTimerPhase::overTime}, {"+01:12", StageTimerPhase::overTime},
        {"1:02:03", StageTimerPhase::running},   {"0:00:59", StageTimerPhase::underMinute},
        {"42", StageTimerPhase::running},        {"ab:cd", StageTimerPhase::running},
        {"1:2:3:4", StageTimerPhase::running},   {" 01:30 ", StageTimerPhase::running},
        {"", StageTimerPhase::running},          {"99999999999999:00", StageTimerPhase::running},
    };
    for (const auto &[text, phase] : cases) {
        // Any failing case is labelled with its text.
        SCOPED_TRACE(text);
        EXPECT_EQ(stageTimerPhase(QString::fromLatin1(text)), phase);
    }
}

TEST(StageTextFitting, FirstLinesAndFitSize)
{
    // Two lines asked for and two present: the text comes back unchanged.
    EXPECT_EQ(stageFirstLines(QStringLiteral("a\nb"), 2), QStringLiteral("a\nb"));
    // When lines are cut off, the last kept line loses its trailing spaces and gains an ellipsis,
    // so "b  " becomes "b…".
    EXPECT_EQ(stageFirstLines(QStringLiteral("a\nb  \nc"), 2), QStringLiteral("a\nb…"));

    const QString shortText = QStringLiteral("Amazing grace");
    // A short text that fits at the starting size of 84 keeps it. The long text, given a narrower
    // 200 in place of 400, must shrink to somewhere between 84 and the floor of 12.
    EXPECT_EQ(stageFitTextSize(shortText, StageFont::sansBold, 84, 400, 1000, 12), 84);
    const QString longText = QString(QStringLiteral("How sweet the sound that saved a wretch like me ")).repeated(8);
    const double fitted = stageFitTextSize(longText, StageFont::sansBold, 84, 200, 1000, 12);
    EXPECT_LT(fitted, 84);
    EXPECT_GT(fitted, 12);
    // Nothing fits: the minimum.
    EXPECT_EQ(stageFitTextSize(longText, StageFont::sansBold, 84, 1, 100, 12), 12);
}

TEST(StageDisplayPlan, FlowModeHoldsOnlyAtTheDefaultPlaces)
{
    ManagedOutputScene scene = songScene(StageLayoutPreset::presenter);
    const QRectF box(0, 0, 1920, 1080);
    StageDisplayPlan plan = planStageDisplay(box, scene);
    // The presenter layout with current and next at their default places is expected in flow mode,
    // where next gets no region of its own.
    EXPECT_TRUE(plan.flowMode);
    EXPECT_FALSE(objectIds(plan).contains(stageRegionObjectId(R::next)));
    // The flow block reaches down to 16 units above the progress bar.
    const StagePlacedObject flow = plan.objects[objectIds(plan).indexOf(stageRegionObjectId(R::current))];
    // In the 1080-high box the flow block is expected to end at 800, which is 816 less the 16-unit
    // gap.
    EXPECT_NEAR(flow.rect.bottom(), 816 - 16, 1e-9);

    // One unit off ends flow mode.
    const StageRegionGeometry next = scene.stageSettings.ds4DefaultGeometry(R::next);
    // Geometry is held as fractions of the box, so 1/1920 is one pixel of a 1920-wide box.
    scene.stageSettings = scene.stageSettings.updateGeometry(R::next, next.translated(1.0 / 1920, 0));
    plan = planStageDisplay(box, scene);
    EXPECT_FALSE(plan.flowMode);
    EXPECT_TRUE(objectIds(plan).contains(stageRegionObjectId(R::next)));

    // Half the box: the same fractions, half the scale.
    plan = planStageDisplay(QRectF(0, 0, 960, 540), scene);
    // The 960×540 box is half of 1920×1080, so the scale is 0.5.
    EXPECT_DOUBLE_EQ(plan.scale, 0.5);
    const StagePlacedObject clock = plan.objects[objectIds(plan).indexOf(stageRegionObjectId(R::clock))];
    // At full size this is a left edge of 1216 and a width of 640, halved to 608 and 320.
    EXPECT_NEAR(clock.rect.left(), 608, 1e-9);
    EXPECT_NEAR(clock.rect.width(), 320, 1e-9);
}

TEST(StageDisplayPlan, WhatIsShownFollowsTheSceneAndTheFlags)
{
    ManagedOutputScene scene = songScene(StageLayoutPreset::presenter);
    // Once trimmed, this body equals the title "Amazing Grace", so it is expected to count as no
    // current text.
    scene.body = QStringLiteral("  Amazing Grace ");
    scene.subtitle.clear();
    scene.stageSettings.showPresentationTitle = true;
    scene.stageSettings.showStatus = true;
    const StageDisplayPlan plan = planStageDisplay(QRectF(0, 0, 1920, 1080), scene);
    // A body equal to the title is no current text; flow needs both.
    EXPECT_FALSE(plan.flowMode);
    EXPECT_FALSE(objectIds(plan).contains(stageRegionObjectId(R::current)));
    EXPECT_TRUE(objectIds(plan).contains(stageRegionObjectId(R::next)));
    // With the subtitle cleared there is no next text, and the next region shows this placeholder.
    EXPECT_EQ(plan.nextText, QStringLiteral("No next slide"));
    EXPECT_FALSE(objectIds(plan).contains(stageRegionObjectId(R::title)));
    EXPECT_FALSE(objectIds(plan).contains(stageRegionObjectId(R::status)));
    // The clock lies on top of the regions with the default order.
    EXPECT_EQ(objectIds(plan).last(), stageRegionObjectId(R::clock));
}

TEST(StageDisplayPlan, BoxesStackByTheObjectOrder)
{
    ManagedOutputScene scene = songScene(StageLayoutPreset::presenter);
    // Box "a" takes a fifth of the box in each direction and is visible; "b" is a copy of it that
    // is hidden.
    StageOverlayBox shown;
    shown.id = QStringLiteral("a");
    shown.geometry = {0.1, 0.1, 0.2, 0.2};
    StageOverlayBox hidden = shown;
    hidden.id = QStringLiteral("b");
    hidden.visible = false;
    scene.stageSettings = scene.stageSettings.addOverlayBox(shown).addOverlayBox(hidden);
    StageDisplayPlan plan = planStageDisplay(QRectF(0, 0, 1920, 1080), scene);
    // Placed boxes carry a "box:" prefix. With no object order the new box is first in the plan,
    // behind the rest, and the hidden box is left out.
    EXPECT_EQ(objectIds(plan).first(), QStringLiteral("box:a"));
    EXPECT_FALSE(objectIds(plan).contains(QStringLiteral("box:b")));
    // Naming box:a alone in objectOrder is expected to bring it to the end of the plan, on top.
    // The plan lists objects in the reverse of the resolved order, whose first id is the front
    // one.
    scene.stageSettings.objectOrder = {QStringLiteral("box:a")};
    plan = planStageDisplay(QRectF(0, 0, 1920, 1080), scene);
    EXPECT_EQ(objectIds(plan).last(), QStringLiteral("box:a"));
}

TEST(StageDisplayPlan, TheMessageBandGrowsUpwardsAndStaysInTheBox)
{
    ManagedOutputScene scene = songScene(StageLayoutPreset::presenter);
    const QRectF box(0, 0, 1920, 1080);
    const StageRegionGeometry region = scene.stageSettings.ds4DefaultGeometry(R::message);
    StageDisplayPlan plan = planStageDisplay(box, scene);
    ASSERT_TRUE(plan.band);
    // The band's bottom edge is pinned to the message region's bottom in pixels, and for a short
    // message its height is the region's height.
    EXPECT_NEAR(plan.band->bottom(), (region.y + region.h) * 1080, 1e-6);
    EXPECT_NEAR(plan.band->height(), region.h * 1080, 1e-6);

    // A message six times this long needs more room, so the band grows taller while its bottom
    // stays put: it grows upwards.
    scene.overlayMessage = QString(QStringLiteral("Please wrap up, the next speaker is waiting. ")).repeated(6);
    plan = planStageDisplay(box, scene);
    EXPECT_GT(plan.band->height(), region.h * 1080);
    EXPECT_NEAR(plan.band->bottom(), (region.y + region.h) * 1080, 1e-6);

    // 50,000 characters: the band fills the box at most, and drawing ends.
    scene.overlayMessage = QString(50000, QLatin1Char('x'));
    scene.body = QString(50000, QLatin1Char('y'));
    plan = planStageDisplay(box, scene);
    EXPECT_GE(plan.band->top(), 0);
    EXPECT_LE(plan.band->height(), 1080);
    const QImage image = render(scene, QSize(480, 270));
    EXPECT_FALSE(image.isNull());

    scene.overlayVisible = false;
    // A hidden overlay gives no band at all.
    EXPECT_FALSE(planStageDisplay(box, scene).band);
}

TEST(StageDisplayPaint, BoothIgnoresTheGradient)
{
    ManagedOutputScene scene = songScene(StageLayoutPreset::presenter);
    scene.body.clear();
    scene.stageSettings.showNextSlideText = false;
    scene.stageSettings.backgroundStartColorValue = 0xFF203040;
    scene.stageSettings.backgroundEndColorValue = 0xFF805020;
    scene.stageSettings.backgroundUseGradient = true;
    QImage image = render(scene, QSize(192, 108));
    // With the gradient on, the top-left and bottom-right corners get different colours.
    EXPECT_NE(image.pixel(1, 1), image.pixel(190, 106));
    // In booth mode both corners are expected to be plain black, whatever the gradient colours
    // are.
    scene.stageLook.booth = true;
    image = render(scene, QSize(192, 108));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(190, 106), qRgb(0, 0, 0));
}

// One golden render: the base name of the PNG, the preset and the image size. flow keeps current
// and next at their default places, timer is the timer label, and overColour is set as
// timerOverColor when present.
struct GoldenCase {
    const char *name;
    StageLayoutPreset preset;
    QSize size;
    bool flow;
    const char *timer;
    std::optional<std::int64_t> overColour;
};

TEST(StageDisplayGolden, BuiltInLayouts)
{
    const GoldenCase cases[] = {
        {"stage_speaker_1080", StageLayoutPreset::presenter, {1920, 1080}, true, "04:32", {}},
        {"stage_speaker_540", StageLayoutPreset::presenter, {960, 540}, true, "04:32", {}},
        {"stage_band_1080", StageLayoutPreset::currentNext, {1920, 1080}, true, "04:32", {}},
        {"stage_band_540", StageLayoutPreset::currentNext, {960, 540}, true, "04:32", {}},
        {"stage_lyrics_1080", StageLayoutPreset::currentOnly, {1920, 1080}, true, "04:32", {}},
        {"stage_lyrics_540", StageLayoutPreset::currentOnly, {960, 540}, true, "04:32", {}},
        {"stage_speaker_regions_1080", StageLayoutPreset::presenter, {1920, 1080}, false, "04:32", {}},
        {"stage_band_regions_1080", StageLayoutPreset::currentNext, {1920, 1080}, false, "04:32", {}},
        {"stage_lyrics_regions_1080", StageLayoutPreset::currentOnly, {1920, 1080}, false, "04:32", {}},
        {"stage_under_minute_1080", StageLayoutPreset::presenter, {1920, 1080}, true, "00:42", {}},
        {"stage_under_minute_540", StageLayoutPreset::presenter, {960, 540}, true, "00:42", {}},
        {"stage_over_time_1080", StageLayoutPreset::presenter, {1920, 1080}, true, "+01:12", {}},
        {"stage_over_time_coloured_540", StageLayoutPreset::presenter, {960, 540}, true, "+01:12", 0xFFFF4D4D},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        ManagedOutputScene scene = songScene(c.preset);
        scene.timerLabel = QString::fromLatin1(c.timer);
        scene.stageSettings.timerOverColor = c.overColour;
        // Moving current and next away from their defaults ends flow mode, which gives the region
        // variant of each layout.
        if (!c.flow) {
            // Current and next in their own regions, off their default places.
            scene.stageSettings = scene.stageSettings.updateGeometry(R::current, {0.04, 0.06, 0.56, 0.36})
                                      .updateGeometry(R::next, {0.04, 0.46, 0.56, 0.28});
        }
        const StageDisplayPlan plan = planStageDisplay(QRectF(QPointF(0, 0), QSizeF(c.size)), scene);
        // Flow is expected only with the default places, and never for the currentOnly layout.
        EXPECT_EQ(plan.flowMode, c.flow && c.preset != StageLayoutPreset::currentOnly);
        // Each render is compared with its stored PNG.
        EXPECT_TRUE(tavix::test::matchesGolden(render(scene, c.size), goldenPath(QString::fromLatin1(c.name))));
    }
}

} // namespace
} // namespace tavix::live

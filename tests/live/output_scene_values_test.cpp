// Stage settings and look JSON, the audience layer contents and controller.
#include "live/audience_layers.h"
#include "live/stage_settings.h"

#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;

namespace {

// Wraps OJson::parse so the raw-string fixtures below can be passed straight to the fromJson
// readers.
OJson parse(const char *text)
{
    return OJson::parse(text);
}

} // namespace

// Checks that default settings write a fixed set of 42 keys with known names at known positions,
// and that reading that output back gives a value equal to the default.
TEST(StageDisplaySettingsJson, DefaultWritesEveryKeyAndReadsBackEqual)
{
    const StageDisplaySettings d;
    const OJson j = d.toJson();
    std::vector<std::string> keys;
    // The index checks below depend on the order in which the object yields its keys, so adding or
    // moving a written key shifts keys[11] and keys[22].
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    ASSERT_EQ(keys.size(), 42u);
    EXPECT_EQ(keys.front(), "showCurrentSlideText");
    EXPECT_EQ(keys[11], "videoDeviceId");
    EXPECT_EQ(keys[22], "backgroundUseGradient");
    EXPECT_EQ(keys.back(), "layoutOrder");
    // The colour must be written as an integer, not a floating number; 0xFF000000 is above the
    // signed 32-bit range, so reading it as std::int64_t also shows it is not truncated.
    EXPECT_TRUE(j["backgroundStartColorValue"].is_number_integer());
    EXPECT_EQ(j["backgroundStartColorValue"].get<std::int64_t>(), 0xFF000000);
    EXPECT_EQ(StageDisplaySettings::fromJson(j), d);
}

// Sets at least one field of each kind (bool, string, enum, colour, style map, geometry, overlay
// list, name map, order lists, nested layouts), so equality after toJson/fromJson shows every one
// of them survives.
TEST(StageDisplaySettingsJson, FullSettingsRoundTrip)
{
    StageDisplaySettings s;
    s.showNotes = true;
    s.notesText = QStringLiteral("Slow down");
    s.videoDeviceId = QStringLiteral("/dev/video0");
    s.timerFormat = StageTimerFormat::hmmss;
    s.timerOverColor = 0xFFFF0000;
    s.regionText[QStringLiteral("clock")] = StageTextStyle{64, 20, StageFont::monoSemibold};
    s.layoutPreset = StageLayoutPreset::currentNext;
    // Geometries are indexed by the StageCanvasRegion value cast to int.
    s.geometries[static_cast<int>(StageCanvasRegion::timer)] = StageRegionGeometry{0.1, 0.2, 0.3, 0.4};
    s.overlayBoxes.append(StageOverlayBox{QStringLiteral("b1"), {0.5, 0.5, 0.2, 0.2}});
    s.regionNames[QStringLiteral("title")] = QStringLiteral("Song");
    s.objectOrder = {QStringLiteral("box:b1"), QStringLiteral("region:title")};
    s.layoutId = QStringLiteral("layout-band");
    s.layoutName = QStringLiteral("Band A");
    StageDisplaySettings other;
    other.layoutId = QStringLiteral("layout-2");
    // Each entry of otherLayouts is a whole StageDisplaySettings, so this round trip also covers
    // one nested level.
    s.otherLayouts.append(other);
    s.layoutOrder = {QStringLiteral("layout-band"), QStringLiteral("layout-2")};
    EXPECT_EQ(StageDisplaySettings::fromJson(s.toJson()), s);
}

// Every field with a wrong type or an out-of-range value falls back or is clamped on its own, and
// reading never fails as a whole; the assertions below trace each input.
TEST(StageDisplaySettingsJson, ToleratesWrongTypes)
{
    const StageDisplaySettings s = StageDisplaySettings::fromJson(parse(R"({
        "showClock": "no", "showNotes": "true", "notesText": null, "timerFormat": "HMMSS",
        "timerRunningColor": 4278255360.0, "regionText": {"clock": {"size": 2, "labelSize": 900},
        "timer": {"size": "big"}, "title": 5}, "layoutPreset": 3, "backgroundEndColorValue": "x",
        "titleGeometry": {"x": 0.98, "w": 0.01, "h": 2}, "clockGeometry": [1, 2],
        "overlayBoxes": [1, {"borderWidth": 100}], "regionNames": {"a": null, "b": 7},
        "objectOrder": [null, "", "region:title", 3], "layoutRevision": 2.0,
        "otherLayouts": [{"layoutId": "x", "otherLayouts": [{}], "layoutOrder": ["y"]}, "bad"],
        "layoutOrder": [1, "a"]})"));
    // Strings are not taken as booleans: "no" leaves showClock at its default true, and "true"
    // leaves showNotes false.
    EXPECT_TRUE(s.showClock);
    EXPECT_FALSE(s.showNotes);
    EXPECT_EQ(s.notesText, QString());
    // Enum names are case-sensitive, so "HMMSS" is unknown and gives mmss.
    EXPECT_EQ(s.timerFormat, StageTimerFormat::mmss);
    // A whole-valued floating number is accepted as a colour.
    EXPECT_EQ(s.timerRunningColor, 0xFF00FF00);
    ASSERT_EQ(s.regionText.size(), 1u);
    // Only "clock" survives: "timer" has a string size and "title" is not an object. Size 2 is
    // raised to 8, labelSize 900 is lowered to 400, and the missing font becomes sansSemibold.
    EXPECT_EQ(s.regionText.at(QStringLiteral("clock")), (StageTextStyle{8, 400, StageFont::sansSemibold}));
    // A numeric layoutPreset is not accepted and gives presenter.
    EXPECT_EQ(s.layoutPreset, StageLayoutPreset::presenter);
    EXPECT_EQ(s.backgroundEndColorValue, 0xFF000000);
    // Title geometry {x 0.98, w 0.01, h 2}: w is raised to 0.05 and h capped at 1.0. Then x is
    // pulled back to 0.95 so that x + w stays at 1, and the missing y becomes 0.
    const auto title = s.geometry(StageCanvasRegion::title);
    ASSERT_TRUE(title);
    EXPECT_DOUBLE_EQ(title->w, 0.05);
    EXPECT_DOUBLE_EQ(title->h, 1.0);
    EXPECT_DOUBLE_EQ(title->x, 0.95);
    EXPECT_DOUBLE_EQ(title->y, 0.0);
    // An array in place of a geometry object leaves that region without a geometry.
    EXPECT_FALSE(s.geometry(StageCanvasRegion::clock));
    ASSERT_EQ(s.overlayBoxes.size(), 1);
    // The non-object entry 1 is dropped, and the remaining box gets borderWidth 100 clamped to 8
    // and the name "Box".
    EXPECT_EQ(s.overlayBoxes[0].borderWidth, 8.0);
    EXPECT_EQ(s.overlayBoxes[0].name, QStringLiteral("Box"));
    EXPECT_EQ(s.regionNames.size(), 1u);
    // A null name is dropped, and the number 7 is kept as the string "7".
    EXPECT_EQ(s.regionNames.at(QStringLiteral("b")), QStringLiteral("7"));
    // Null and empty entries are dropped, and numbers are turned into strings.
    EXPECT_EQ(s.objectOrder, (QList<QString>{QStringLiteral("region:title"), QStringLiteral("3")}));
    // The string "bad" is dropped. The nested layout's own otherLayouts and layoutOrder are
    // emptied, so nesting goes one level deep only.
    ASSERT_EQ(s.otherLayouts.size(), 1);
    EXPECT_TRUE(s.otherLayouts[0].otherLayouts.isEmpty());
    EXPECT_TRUE(s.otherLayouts[0].layoutOrder.isEmpty());
    EXPECT_EQ(s.layoutOrder, (QList<QString>{QStringLiteral("1"), QStringLiteral("a")}));
}

// Without a layoutRevision, plain preferences are read but the placement data (region text,
// geometries, overlay boxes, object order) is discarded, and the revision is set to 2.
TEST(StageDisplaySettingsJson, OldRevisionLosesPlacementKeepsTheRest)
{
    const StageDisplaySettings s = StageDisplaySettings::fromJson(parse(R"({
        "showClock": false, "layoutPreset": "currentOnly", "timerFormat": "hmmss",
        "regionText": {"clock": {"size": 40, "labelSize": 20}}, "titleGeometry": {"x": 0, "y": 0, "w": 0.5, "h": 0.5},
        "overlayBoxes": [{}], "objectOrder": ["a"], "layoutName": "Old"})"));
    EXPECT_FALSE(s.showClock);
    EXPECT_EQ(s.timerFormat, StageTimerFormat::hmmss);
    EXPECT_EQ(s.layoutRevision, 2);
    // The layout id is built from the preset name: "layout-" followed by "currentOnly".
    EXPECT_EQ(s.layoutId, QStringLiteral("layout-currentOnly"));
    EXPECT_EQ(s.layoutName, QStringLiteral("Old"));
    EXPECT_TRUE(s.regionText.empty());
    EXPECT_FALSE(s.geometry(StageCanvasRegion::title));
    EXPECT_TRUE(s.overlayBoxes.isEmpty());
    EXPECT_TRUE(s.objectOrder.isEmpty());
}

// Checks that StageLook round-trips with equal values and equal hashes, that non-object JSON gives
// a default look, and how single fields of the wrong type fall back.
TEST(StageLookJson, RoundTripAndTolerance)
{
    StageLook look;
    look.currentName = QStringLiteral("Verse 2");
    look.currentColor = 0xFF2DB9D4;
    look.slideIndex = 3;
    look.slideCount = 12;
    look.booth = true;
    const StageLook back = StageLook::fromJson(look.toJson());
    EXPECT_EQ(back, look);
    EXPECT_EQ(qHash(back), qHash(look));
    // An unset optional colour is written as JSON null, not left out.
    EXPECT_TRUE(look.toJson()["nextColor"].is_null());

    for (const char *text : {"null", "[1,2]", "\"look\""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StageLook::fromJson(parse(text)), StageLook{});
    }
    const StageLook odd = StageLook::fromJson(parse(R"({"slideIndex": 3.0, "booth": "true", "currentName": 5,
        "currentColor": null, "slideCount": "4"})"));
    EXPECT_EQ(odd.slideIndex, 3);
    EXPECT_FALSE(odd.booth);
    EXPECT_EQ(odd.currentName, QStringLiteral("5"));
    EXPECT_FALSE(odd.currentColor);
    EXPECT_EQ(odd.slideCount, 0);
}

// Message display names are trimmed and cut to 48 characters in all. Sixty 'a's become 45 plus
// "..." (48), while exactly 48 'b's stay whole, and a blank text gets the fixed fallback name.
TEST(AudienceLayers, MessageDisplayNamesAndTrimming)
{
    test::FakeClock clock;
    struct Case {
        QString text;
        QString displayName;
    } cases[] = {
        {QString(60, QLatin1Char('a')), QString(45, QLatin1Char('a')) + QStringLiteral("...")},
        {QString(48, QLatin1Char('b')), QString(48, QLatin1Char('b'))},
        {QStringLiteral("  hi  "), QStringLiteral("hi")},
        {QStringLiteral("   "), QStringLiteral("Audience Message")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto m = AudienceMessageLayerContent::fromText(clock, c.text, AudienceMessagePositionPreset::center,
                                                             AudienceMessageStylePreset::subtle);
        EXPECT_EQ(m.displayName, c.displayName);
        // The activation token embeds the clock's current microseconds, so two activations at the
        // same fake time get the same token.
        EXPECT_EQ(m.activationToken, QStringLiteral("audience_message:") + QString::number(clock.nowUs()));
    }
    const auto prop = AudiencePropsLayerContent::textProp(clock, QString(41, QLatin1Char('c')), std::nullopt,
                                                          AudiencePropPositionPreset::center);
    // Props use a shorter limit: 41 'c's become 37 plus "..." (40 characters).
    EXPECT_EQ(prop.displayName, QString(37, QLatin1Char('c')) + QStringLiteral("..."));
    EXPECT_TRUE(prop.activationToken.startsWith(QStringLiteral("audience_prop_text:")));
    // Parsing is case-sensitive: "TopLeft" is unknown and falls back to bottomRight.
    EXPECT_EQ(audiencePropPositionPresetFromString(QStringLiteral("TopLeft")), AudiencePropPositionPreset::bottomRight);
    EXPECT_EQ(audiencePropPositionPresetFromString(QStringLiteral("topLeft")), AudiencePropPositionPreset::topLeft);
}

// positionLabel is one-based and clamped to the count: index 7 of 5 gives "5/5", index 1 gives
// "2/5", index -2 gives "1/3", and a count of 0 gives "0/0".
TEST(AudienceLayers, AnnouncementPositionLabel)
{
    struct Case {
        int index, count;
        const char *label;
    } cases[] = {{7, 5, "5/5"}, {1, 5, "2/5"}, {3, 0, "0/0"}, {-2, 3, "1/3"}};
    for (const auto &c : cases) {
        AudienceAnnouncementLayerContent a;
        a.slideIndex = c.index;
        a.slideCount = c.count;
        EXPECT_EQ(a.positionLabel(), QString::fromLatin1(c.label)) << c.index << "/" << c.count;
    }
}

// Drives the controller through messages, media and props, and counts changed emissions to see
// which calls publish.
TEST(AudienceLayers, ControllerOperations)
{
    test::FakeClock clock;
    AudienceLayerController layers(clock);
    int changes = 0;
    QObject::connect(&layers, &AudienceLayerController::changed, [&] { ++changes; });

    // A blank message is ignored and emits nothing.
    layers.showMessage(QStringLiteral("   "), AudienceMessageStylePreset::warning);
    EXPECT_EQ(changes, 0);
    layers.showMessage(QStringLiteral("  Doors close  "), AudienceMessageStylePreset::warning);
    ASSERT_TRUE(layers.state().message);
    EXPECT_EQ(layers.state().message->text, QStringLiteral("Doors close"));
    // showMessage stores the trimmed text and uses bottomCenter as the position.
    EXPECT_EQ(layers.state().message->position, AudienceMessagePositionPreset::bottomCenter);
    EXPECT_EQ(layers.state().message->style, AudienceMessageStylePreset::warning);
    layers.setMessageVisible(false);
    EXPECT_FALSE(layers.state().messageVisible);
    // Hiding keeps the message content, and the next showMessage makes it visible again.
    EXPECT_TRUE(layers.state().message);
    layers.showMessage(QStringLiteral("Next"), AudienceMessageStylePreset::standard);
    EXPECT_TRUE(layers.state().messageVisible);

    core::MediaItemRecord video;
    video.id = 4;
    video.mediaKey = QStringLiteral("m4");
    video.type = core::MediaItemType::video;
    video.filePath = QStringLiteral("/media/m4.mp4");
    video.displayName = QStringLiteral("Intro");
    // Only image items go to props; a video is refused, with false returned and props left empty.
    EXPECT_FALSE(layers.sendPropsImageItem(video));
    EXPECT_FALSE(layers.state().props);

    layers.sendMediaItem(video);
    const auto first = layers.state().media;
    ASSERT_TRUE(first);
    // Media starts muted, looping and autoplaying at volume 0, so its effective volume is 0.
    EXPECT_TRUE(first->muted && first->loop && first->autoplay);
    EXPECT_EQ(first->volume, 0.0);
    EXPECT_EQ(first->effectiveVolume(), 0.0);
    clock.advance(1);
    // Resending the same item after the clock moves gives a new activation token, which lets a
    // resend be told apart from the earlier one.
    layers.sendMediaItem(video);
    EXPECT_NE(layers.state().media->activationToken, first->activationToken);

    core::MediaItemRecord image = video;
    image.type = core::MediaItemType::image;
    EXPECT_TRUE(layers.sendPropsImageItem(image));
    ASSERT_TRUE(layers.state().props);
    EXPECT_EQ(layers.state().props->position, AudiencePropPositionPreset::topRight);
    // The image props token starts with the item's media key, and the layer defaults to topRight.
    EXPECT_TRUE(layers.state().props->activationToken.startsWith(QStringLiteral("audience_prop_image:m4:")));

    const int before = changes;
    layers.clearAnnouncement();
    // clearAnnouncement emits changed even when no announcement was shown.
    EXPECT_EQ(changes, before + 1);
    layers.clearProps();
    layers.clearMedia();
    layers.clearMessage();
    // After every clear, the state equals one with all four layers empty and its flag true.
    EXPECT_EQ(layers.state(), (AudienceLayerState{std::nullopt, std::nullopt, std::nullopt, std::nullopt, true}));
}

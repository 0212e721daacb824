// The general settings document and its nested parts.
#include "core/settings/general_settings.h"

#include <gtest/gtest.h>

using namespace tavix::core;

namespace {

TEST(GeneralSettingsJson, DefaultsAndWrittenForm)
{
    const GeneralSettings d;
    EXPECT_TRUE(d.restoreWorkspaceLayout && d.reopenLastActivity && d.openWindowMaximized && d.showTooltips);
    EXPECT_EQ(d.performanceProfile, PerformanceProfile::balanced);
    EXPECT_EQ(d.appearance, (AppearanceSettings{AppearanceTheme::dark, false}));
    // The default NDI presets are checked through their info lookups rather than by enum value:
    // fullHd1080 gives width 1920, and the default frame rate a numerator of 30000.
    EXPECT_EQ(ndiResolutionInfo(d.ndiOutput.resolutionPreset).width, 1920);
    EXPECT_EQ(ndiFrameRateInfo(d.ndiOutput.frameRatePreset).numerator, 30000);
    EXPECT_EQ(d.audio.volume, 1.0);
    // The exact dump fixes key order and shape. An absent audio device and an absent window
    // placement are written as null, not left out, and the volume is written as 1.0.
    EXPECT_EQ(QString::fromStdString(d.toJson().dump()),
              R"({"restoreWorkspaceLayout":true,"reopenLastActivity":true,"openWindowMaximized":true,)"
              R"("showTooltips":true,"performanceProfile":"balanced","ndiOutput":{"audienceEnabled":false,)"
              R"("senderName":"","resolutionPreset":"fullHd1080","frameRatePreset":"fps2997"},)"
              R"("appearance":{"theme":"dark","booth":false},"audio":{"deviceId":null,"volume":1.0},)"
              R"("mainWindowPlacement":null})");
    // A round trip and an empty object both give the defaults, so no key is required when reading.
    EXPECT_EQ(GeneralSettings::fromJson(d.toJson()), d);
    EXPECT_EQ(GeneralSettings::fromJson(OJson::object()), d);
}

TEST(GeneralSettingsJson, ReadsEachKeyByItsRule)
{
    // These keys are lenient. A profile name must match case exactly or it falls back to balanced,
    // and a null boolean keeps its default. A nested part given as an array, string or number
    // gives that part's defaults, and a wrong theme with a wrong booth flag gives default
    // appearance.
    struct Case {
        const char *json;
        std::function<void(const GeneralSettings &)> check;
    } cases[] = {
        {R"({"performanceProfile":"LowSpec"})",
         [](const auto &s) { EXPECT_EQ(s.performanceProfile, PerformanceProfile::balanced); }},
        {R"({"performanceProfile":"lowSpec","showTooltips":null})",
         [](const auto &s) {
             EXPECT_EQ(s.performanceProfile, PerformanceProfile::lowSpec);
             EXPECT_TRUE(s.showTooltips);
         }},
        {R"({"appearance":{"theme":"system"}})",
         [](const auto &s) {
             EXPECT_EQ(s.appearance, (AppearanceSettings{AppearanceTheme::system, false}));
         }},
        {R"({"appearance":{"theme":"Light","booth":"yes"}})",
         [](const auto &s) { EXPECT_EQ(s.appearance, AppearanceSettings{}); }},
        {R"({"appearance":[1],"audio":"loud","ndiOutput":5})",
         [](const auto &s) {
             EXPECT_EQ(s.appearance, AppearanceSettings{});
             EXPECT_EQ(s.audio, AudioSettings{});
             EXPECT_EQ(s.ndiOutput, NdiOutputSettings{});
         }},
        {R"({"audio":{"deviceId":"  hw:1 ","volume":3}})",
         [](const auto &s) {
             // The device id is trimmed, and an all-space id becomes absent. Volume is kept within
             // 0 to 1: 3 reads as 1.0 and -0.5 as 0.0. A volume given as a string keeps the
             // default of 1.0.
             EXPECT_EQ(s.audio.deviceId, "hw:1");
             EXPECT_EQ(s.audio.volume, 1.0);
         }},
        {R"({"audio":{"deviceId":"  ","volume":-0.5}})",
         [](const auto &s) {
             EXPECT_EQ(s.audio.deviceId, std::nullopt);
             EXPECT_EQ(s.audio.volume, 0.0);
         }},
        {R"({"audio":{"volume":"0.3"}})", [](const auto &s) { EXPECT_EQ(s.audio.volume, 1.0); }},
        {R"({"ndiOutput":{"audienceEnabled":true,"senderName":"   ","resolutionPreset":"hd720","frameRatePreset":"fps5994"}})",
         [](const auto &s) {
             EXPECT_TRUE(s.ndiOutput.audienceEnabled);
             // The sender name is kept exactly as written, blanks included. Only
             // effectiveSenderName replaces a blank name with the audience default.
             EXPECT_EQ(s.ndiOutput.senderName, "   ");
             EXPECT_EQ(s.ndiOutput.effectiveSenderName(), "Tavix - Audience");
             EXPECT_EQ(s.ndiOutput.resolutionPreset, NdiResolutionPreset::hd720);
             EXPECT_EQ(ndiFrameRateInfo(s.ndiOutput.frameRatePreset).denominator, 1001);
         }},
        {R"({"ndiOutput":{"resolutionPreset":"720p"}})",
         [](const auto &s) { EXPECT_EQ(s.ndiOutput.resolutionPreset, NdiResolutionPreset::fullHd1080); }},
        {R"({"mainWindowPlacement":"10 20 1280 800|z0"})",
         [](const auto &s) { EXPECT_EQ(s.mainWindowPlacement, "10 20 1280 800|z0"); }},
        {R"({"mainWindowPlacement":12})", [](const auto &s) { EXPECT_EQ(s.mainWindowPlacement, std::nullopt); }},
    };
    // Each case parses its text and runs its own check. An unknown resolution name such as 720p
    // falls back to fullHd1080, and a placement that is not a string is dropped.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        c.check(GeneralSettings::fromJson(OJson::parse(c.json)));
    }
}

// Strict keys throw on a wrong JSON type: the top-level booleans, the profile's type, and the NDI
// sender name and audience flag. A document that is not an object also throws. Compare
// performanceProfile true, which throws, with an unknown profile string, which falls back.
TEST(GeneralSettingsJson, WrongTypesWhereTheDocumentIsStrictThrow)
{
    for (const char *json :
         {R"({"showTooltips":"no"})", R"({"restoreWorkspaceLayout":1})", R"({"performanceProfile":true})",
          R"({"ndiOutput":{"senderName":5}})", R"({"ndiOutput":{"audienceEnabled":"true"}})", "[]"}) {
        SCOPED_TRACE(json);
        EXPECT_ANY_THROW(GeneralSettings::fromJson(OJson::parse(json)));
    }
}

} // namespace

/*
 * Converts the general settings document between JSON and its structs, maps each enum to and from
 * its stored name, and holds the NDI preset tables. GeneralSettings::fromJson rejects a
 * non-object, reads its own flags strictly through kStrictJson and hands each nested value to that
 * part's own fromJson; toJson writes every key back. getGeneralSettings and setGeneralSettings
 * pass the struct to TavixDatabase under the general settings key, which calls these readers and
 * writers.
 */
#include "core/settings/general_settings.h"

#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"
#include "core/utils.h"

#include <array>
#include <cmath>

namespace tavix::core {
namespace {

// Each entry's position must match the NdiResolutionPreset value it describes (qhd540, hd720,
// fullHd1080), because ndiResolutionInfo indexes the table with size_t(preset) and
// ndiResolutionPresetFromKey turns a position back into the enum.
const std::array<NdiResolutionInfo, 3> &resolutions()
{
    static const std::array<NdiResolutionInfo, 3> all{{
        {QStringLiteral("qhd540"), QStringLiteral("960 × 540"), QStringLiteral("540p"), 960, 540},
        {QStringLiteral("hd720"), QStringLiteral("1280 × 720"), QStringLiteral("720p"), 1280, 720},
        {QStringLiteral("fullHd1080"), QStringLiteral("1920 × 1080"), QStringLiteral("1080p"), 1920, 1080},
    }};
    return all;
}

// Position must match NdiFrameRatePreset's order (fps2997, fps30, fps5994, fps60). The rate is
// numerator / denominator, so 30000 / 1001 ≈ 29.97 frames per second.
const std::array<NdiFrameRateInfo, 4> &frameRates()
{
    static const std::array<NdiFrameRateInfo, 4> all{{
        {QStringLiteral("fps2997"), QStringLiteral("29.97p"), 30000, 1001},
        {QStringLiteral("fps30"), QStringLiteral("30p"), 30, 1},
        {QStringLiteral("fps5994"), QStringLiteral("59.94p"), 60000, 1001},
        {QStringLiteral("fps60"), QStringLiteral("60p"), 60, 1},
    }};
    return all;
}

} // namespace

// balanced breaks out to the shared return, so a value outside the enum also gives "balanced".
QString performanceProfileName(PerformanceProfile profile)
{
    switch (profile) {
    case PerformanceProfile::quality:
        return QStringLiteral("quality");
    case PerformanceProfile::lowSpec:
        return QStringLiteral("lowSpec");
    case PerformanceProfile::balanced:
        break;
    }
    return QStringLiteral("balanced");
}

// A nullopt key or any text that matches no name exactly, such as "Quality", gives balanced.
PerformanceProfile performanceProfileFromKey(const std::optional<QString> &key)
{
    for (auto p : {PerformanceProfile::quality, PerformanceProfile::balanced, PerformanceProfile::lowSpec})
        if (key && *key == performanceProfileName(p))
            return p;
    return PerformanceProfile::balanced;
}

// dark shares the final return with any value outside the enum.
QString appearanceThemeName(AppearanceTheme theme)
{
    switch (theme) {
    case AppearanceTheme::light:
        return QStringLiteral("light");
    case AppearanceTheme::system:
        return QStringLiteral("system");
    case AppearanceTheme::dark:
        break;
    }
    return QStringLiteral("dark");
}

AppearanceTheme appearanceThemeFromKey(const std::optional<QString> &key)
{
    for (auto t : {AppearanceTheme::light, AppearanceTheme::dark, AppearanceTheme::system})
        if (key && *key == appearanceThemeName(t))
            return t;
    return AppearanceTheme::dark;
}

// A non-object gives the defaults rather than throwing, so GeneralSettings::fromJson can pass any
// stored value here without losing the rest of the document.
AppearanceSettings AppearanceSettings::fromJson(const OJson &json)
{
    AppearanceSettings s;
    if (!json.is_object())
        return s;
    s.theme = appearanceThemeFromKey(jsonString(json, "theme"));
    s.booth = jsonIsTrue(json, "booth");
    return s;
}

OJson AppearanceSettings::toJson() const
{
    OJson json = OJson::object();
    json["theme"] = appearanceThemeName(theme);
    json["booth"] = booth;
    return json;
}

AppearanceSettings AppearanceSettings::copyWith(std::optional<AppearanceTheme> newTheme,
                                                std::optional<bool> newBooth) const
{
    return {newTheme.value_or(theme), newBooth.value_or(booth)};
}

// std::array::at throws std::out_of_range for an integer cast into the enum beyond the table.
const NdiResolutionInfo &ndiResolutionInfo(NdiResolutionPreset preset)
{
    return resolutions().at(size_t(preset));
}
const NdiFrameRateInfo &ndiFrameRateInfo(NdiFrameRatePreset preset)
{
    return frameRates().at(size_t(preset));
}

// The matching position becomes the enum, so "hd720" at position 1 gives
// NdiResolutionPreset::hd720. nullopt or an unknown name gives fullHd1080.
NdiResolutionPreset ndiResolutionPresetFromKey(const std::optional<QString> &key)
{
    for (size_t i = 0; i < resolutions().size(); ++i)
        if (key && *key == resolutions()[i].name)
            return NdiResolutionPreset(i);
    return NdiResolutionPreset::fullHd1080;
}

// nullopt or an unknown name gives fps2997.
NdiFrameRatePreset ndiFrameRatePresetFromKey(const std::optional<QString> &key)
{
    for (size_t i = 0; i < frameRates().size(); ++i)
        if (key && *key == frameRates()[i].name)
            return NdiFrameRatePreset(i);
    return NdiFrameRatePreset::fps2997;
}

// The flag and the name go through kStrictJson. The presets are read through jsonString and fall
// back to their defaults on an unknown name. The name's fallback is the default-constructed empty
// string.
NdiOutputSettings NdiOutputSettings::fromJson(const OJson &json)
{
    NdiOutputSettings s;
    s.audienceEnabled = kStrictJson.boolean(json, "audienceEnabled", false);
    s.senderName = kStrictJson.text(json, "senderName", s.senderName);
    s.resolutionPreset = ndiResolutionPresetFromKey(jsonString(json, "resolutionPreset"));
    s.frameRatePreset = ndiFrameRatePresetFromKey(jsonString(json, "frameRatePreset"));
    return s;
}

OJson NdiOutputSettings::toJson() const
{
    OJson json = OJson::object();
    json["audienceEnabled"] = audienceEnabled;
    json["senderName"] = senderName;
    // Writing the table name keeps a round trip exact: ndiResolutionPresetFromKey finds this same
    // name again.
    json["resolutionPreset"] = ndiResolutionInfo(resolutionPreset).name;
    json["frameRatePreset"] = ndiFrameRateInfo(frameRatePreset).name;
    return json;
}

// For example, "  Main  " publishes as "Main", and "   " publishes as "Tavix - Audience".
QString NdiOutputSettings::effectiveSenderName() const
{
    const QString trimmed = senderName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Tavix - Audience") : trimmed;
}

AudioSettings AudioSettings::fromJson(const OJson &json)
{
    AudioSettings s;
    if (!json.is_object())
        return s;
    // Any value names a device by its text form.
    if (const auto device = trimmedOrNone(jsonOptionalText(jsonField(json, "deviceId"))))
        s.deviceId = device;
    // NaN is caught first because std::clamp returns NaN unchanged. Otherwise 1.5 gives 1.0 and
    // -0.2 gives 0.0.
    if (const auto volume = jsonNumber(json, "volume"))
        s.volume = std::isnan(*volume) ? 1.0 : std::clamp(*volume, 0.0, 1.0);
    return s;
}

OJson AudioSettings::toJson() const
{
    OJson json = OJson::object();
    json["deviceId"] = deviceId ? OJson(*deviceId) : OJson(nullptr);
    json["volume"] = volume;
    return json;
}

// clearDeviceId wins over newDeviceId. newVolume is stored as given, without the clamping that
// fromJson applies.
AudioSettings AudioSettings::copyWith(std::optional<QString> newDeviceId, std::optional<double> newVolume,
                                      bool clearDeviceId) const
{
    AudioSettings s = *this;
    if (clearDeviceId)
        s.deviceId.reset();
    else if (newDeviceId)
        s.deviceId = newDeviceId;
    if (newVolume)
        s.volume = *newVolume;
    return s;
}

// Only this reader rejects a non-object. The four flags default to true. "ndiOutput" reaches its
// reader only when it is an object, while "appearance" and "audio" are passed whatever value is
// stored.
GeneralSettings GeneralSettings::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("the general settings must be an object");
    GeneralSettings s;
    s.restoreWorkspaceLayout = kStrictJson.boolean(json, "restoreWorkspaceLayout", true);
    s.reopenLastActivity = kStrictJson.boolean(json, "reopenLastActivity", true);
    s.openWindowMaximized = kStrictJson.boolean(json, "openWindowMaximized", true);
    s.showTooltips = kStrictJson.boolean(json, "showTooltips", true);
    // A missing value keeps balanced. Text that names no profile also ends as balanced.
    if (const auto profile = kStrictJson.text(json, "performanceProfile"))
        s.performanceProfile = performanceProfileFromKey(*profile);
    const auto ndi = json.find("ndiOutput");
    if (ndi != json.end() && ndi->is_object())
        s.ndiOutput = NdiOutputSettings::fromJson(*ndi);
    const auto appearance = json.find("appearance");
    if (appearance != json.end())
        s.appearance = AppearanceSettings::fromJson(*appearance);
    const auto audio = json.find("audio");
    if (audio != json.end())
        s.audio = AudioSettings::fromJson(*audio);
    // jsonString is used rather than kStrictJson, so "mainWindowPlacement" is read without the
    // strict type check.
    s.mainWindowPlacement = jsonString(json, "mainWindowPlacement");
    return s;
}

OJson GeneralSettings::toJson() const
{
    OJson json = OJson::object();
    json["restoreWorkspaceLayout"] = restoreWorkspaceLayout;
    json["reopenLastActivity"] = reopenLastActivity;
    json["openWindowMaximized"] = openWindowMaximized;
    json["showTooltips"] = showTooltips;
    json["performanceProfile"] = performanceProfileName(performanceProfile);
    json["ndiOutput"] = ndiOutput.toJson();
    json["appearance"] = appearance.toJson();
    json["audio"] = audio.toJson();
    json["mainWindowPlacement"] = mainWindowPlacement ? OJson(*mainWindowPlacement) : OJson(nullptr);
    return json;
}

QFuture<GeneralSettings> getGeneralSettings(TavixDatabase &db)
{
    return db.readSettingsDocument<GeneralSettings>(settings_keys::generalSettings);
}

QFuture<void> setGeneralSettings(TavixDatabase &db, const GeneralSettings &settings)
{
    return db.writeSettingsDocument(settings_keys::generalSettings, settings);
}

} // namespace tavix::core

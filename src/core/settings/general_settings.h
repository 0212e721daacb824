#pragma once
// The general settings: the one settings document that belongs to the
// computer rather than to a library ("general.settings", global). It holds
// start-up and window behaviour, tooltips, the performance profile, the NDI
// output options, the appearance and the audio channel options:
//
//   {"restoreWorkspaceLayout": true, "reopenLastActivity": true,
//    "openWindowMaximized": true, "showTooltips": true,
//    "performanceProfile": "balanced",
//    "ndiOutput": {"audienceEnabled": false, "senderName": "",
//                  "resolutionPreset": "fullHd1080", "frameRatePreset": "fps2997"},
//    "appearance": {"theme": "dark", "booth": false},
//    "audio": {"deviceId": null, "volume": 1.0},
//    "mainWindowPlacement": null}
//
// The document lives in core because modules below the settings pages read
// it (the shell layout, the theme, the output coordinator, the audio channel);
// its controller is GeneralSettingsController in the settings module.
//
// Readers: a value of the wrong type where the document is strict (the four
// flags, "performanceProfile", the NDI flag and name) throws
// std::runtime_error, so the settings store falls back to the whole default
// document; the nested parts are lenient where their owners say so.
#include "core/json.h"

#include <QFuture>
#include <optional>

namespace tavix::core {

class TavixDatabase;

enum class PerformanceProfile { quality, balanced, lowSpec };
QString performanceProfileName(PerformanceProfile profile);
// Exact, case-sensitive name; balanced for anything else.
PerformanceProfile performanceProfileFromKey(const std::optional<QString> &key);

enum class AppearanceTheme { light, dark, system };
QString appearanceThemeName(AppearanceTheme theme);
// Exact name; dark for anything else.
AppearanceTheme appearanceThemeFromKey(const std::optional<QString> &key);

struct AppearanceSettings {
    AppearanceTheme theme = AppearanceTheme::dark;
    bool booth = false;

    // Any value: a non-object gives the defaults; "theme" through
    // appearanceThemeFromKey (non-text: dark); "booth" a boolean, else false.
    static AppearanceSettings fromJson(const OJson &json);
    OJson toJson() const;
    AppearanceSettings copyWith(std::optional<AppearanceTheme> theme = {}, std::optional<bool> booth = {}) const;
    bool operator==(const AppearanceSettings &) const = default;
};

enum class NdiResolutionPreset { qhd540, hd720, fullHd1080 };
enum class NdiFrameRatePreset { fps2997, fps30, fps5994, fps60 };

struct NdiResolutionInfo {
    QString name;
    QString label;      // "1920 × 1080"
    QString shortLabel; // "1080p"
    int width;
    int height;
};
struct NdiFrameRateInfo {
    QString name;
    QString label; // "29.97p"
    int numerator;
    int denominator;
};
const NdiResolutionInfo &ndiResolutionInfo(NdiResolutionPreset preset);
const NdiFrameRateInfo &ndiFrameRateInfo(NdiFrameRatePreset preset);
// Exact name (case-sensitive, untrimmed); the default preset otherwise.
NdiResolutionPreset ndiResolutionPresetFromKey(const std::optional<QString> &key);
NdiFrameRatePreset ndiFrameRatePresetFromKey(const std::optional<QString> &key);

struct NdiOutputSettings {
    bool audienceEnabled = false;
    QString senderName; // as typed, not trimmed
    NdiResolutionPreset resolutionPreset = NdiResolutionPreset::fullHd1080;
    NdiFrameRatePreset frameRatePreset = NdiFrameRatePreset::fps2997;

    // Missing/null flag: false; missing/null name: "". A flag that is not a
    // boolean or a name that is not a text throws. Presets by exact name.
    static NdiOutputSettings fromJson(const OJson &json);
    OJson toJson() const;
    // The name the NDI source is published under: the trimmed sender name,
    // or "Tavix - Audience" when that is empty.
    QString effectiveSenderName() const;
    bool operator==(const NdiOutputSettings &) const = default;
};

struct AudioSettings {
    std::optional<QString> deviceId; // none: the system default device
    double volume = 1.0;

    // "deviceId" in text form, trimmed, empty/null/missing gives none; a
    // numeric "volume" clamped to 0..1, anything else 1.0.
    static AudioSettings fromJson(const OJson &json);
    OJson toJson() const;
    AudioSettings copyWith(std::optional<QString> deviceId = {}, std::optional<double> volume = {},
                           bool clearDeviceId = false) const;
    bool operator==(const AudioSettings &) const = default;
};

struct GeneralSettings {
    bool restoreWorkspaceLayout = true;
    bool reopenLastActivity = true;
    bool openWindowMaximized = true;
    bool showTooltips = true;
    PerformanceProfile performanceProfile = PerformanceProfile::balanced;
    NdiOutputSettings ndiOutput;
    AppearanceSettings appearance;
    AudioSettings audio;
    std::optional<QString> mainWindowPlacement;

    // Throws std::runtime_error when the document cannot be read as a whole.
    static GeneralSettings fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const GeneralSettings &) const = default;
};

// "general.settings": the stored document, or the default document when the
// row is missing or unreadable. Database errors fail the future.
QFuture<GeneralSettings> getGeneralSettings(TavixDatabase &db);
QFuture<void> setGeneralSettings(TavixDatabase &db, const GeneralSettings &settings);

} // namespace tavix::core

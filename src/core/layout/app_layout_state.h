#pragma once
// The arrangement of the main window's shell as one immutable value, and the
// document it is stored as.
//
// Stored format, the global settings row "shell.layout_settings": one JSON
// object with exactly fifteen keys, written in this order:
//   "sideBarWidth", "panelHeight", "rightBarWidth", "mediaBinHeight" (numbers),
//   "isSideBarVisible", "isPanelVisible", "isRightBarVisible",
//   "isMediaBinVisible", "isAudioSectionOpen" (booleans),
//   "panelTab", "selectedActivity" (enumeration names),
//   "zoomLevel", "thumbnailZoom", "editorInspectorWidth",
//   "editorInspectorHeight" (numbers).
// A number may be stored as an integer or a double; a missing key, a value of
// another type or a blank text takes the default. Window state, the overlay
// and the two search queries are running state and never stored.
#include "core/json.h"

#include <QString>
#include <optional>

namespace tavix::core {

enum class ActivityId { scripture, media, tavix, settings, account, audio };
enum class PanelTab { bin, explorer };
enum class OverlayType { none, commandPalette, quickOpen };

QString activityIdName(ActivityId id);
// Trimmed; "scripture", "media", "settings", "account", "audio" give those,
// anything else tavix.
ActivityId activityIdFromName(const QString &name);
QString panelTabName(PanelTab tab);
// Trimmed "bin" gives bin, anything else explorer.
PanelTab panelTabFromName(const QString &name);

// Clamping ranges applied on restore and by the controller's setters.
namespace layout_limits {
inline constexpr double kMediaBinMin = 96, kMediaBinMax = 320;
inline constexpr double kZoomMin = 0.7, kZoomMax = 1.4;
inline constexpr double kThumbnailZoomMin = 0, kThumbnailZoomMax = 1;
inline constexpr double kInspectorWidthMin = 260, kInspectorWidthMax = 520;
inline constexpr double kInspectorHeightMin = 220, kInspectorHeightMax = 520;
} // namespace layout_limits

struct AppLayoutState {
    ActivityId selectedActivity = ActivityId::tavix;
    bool isSideBarVisible = true;
    bool isPanelVisible = false;
    bool isRightBarVisible = true;
    bool isMediaBinVisible = true;
    bool isAudioSectionOpen = false;
    PanelTab panelTab = PanelTab::explorer;
    double sideBarWidth = 240;
    double panelHeight = 220;
    double rightBarWidth = 360;
    double mediaBinHeight = 150;
    bool windowMaximized = false;
    bool windowFullScreen = false;
    OverlayType overlay = OverlayType::none;
    QString commandQuery;
    QString quickOpenQuery;
    double zoomLevel = 1.0;
    double thumbnailZoom = 0.18;
    double editorInspectorWidth = 300;
    double editorInspectorHeight = 320;

    bool operator==(const AppLayoutState &) const = default;
};

// The stored document.
struct AppLayoutSettings {
    double sideBarWidth = 240;
    double panelHeight = 220;
    double rightBarWidth = 360;
    double mediaBinHeight = 150;
    bool isSideBarVisible = true;
    bool isPanelVisible = false;
    bool isRightBarVisible = true;
    bool isMediaBinVisible = true;
    bool isAudioSectionOpen = false;
    QString panelTab = QStringLiteral("explorer");
    QString selectedActivity = QStringLiteral("tavix");
    double zoomLevel = 1.0;
    double thumbnailZoom = 0.18;
    double editorInspectorWidth = 300;
    double editorInspectorHeight = 320;

    // Never throws: every missing or mistyped key takes its default.
    static AppLayoutSettings fromJson(const OJson &json);
    OJson toJson() const;
    // The fifteen stored values of a running state.
    static AppLayoutSettings fromState(const AppLayoutState &state);

    bool operator==(const AppLayoutSettings &) const = default;
};

// The state restored from the document: the layout part when
// restoreWorkspaceLayout is on, the activity when reopenLastActivity is on,
// everything else kept from `current`.
AppLayoutState restoreLayoutState(const AppLayoutState &current, const AppLayoutSettings &settings,
                                  bool restoreWorkspaceLayout, bool reopenLastActivity);

} // namespace tavix::core

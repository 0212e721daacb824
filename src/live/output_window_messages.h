#pragma once
// The protocol between the operator window and its output windows: method
// names, the creation argument and the one large "projector.configure" map.
// Integers and doubles are kept apart (1920.0 goes as a double).
#include "core/json.h"
#include "core/settings/general_settings.h"
#include "live/output_scene.h"

#include <QString>

#include <optional>

namespace tavix::live {

inline constexpr const char *kProjectorReadyMethod = "projector.ready";
inline constexpr const char *kProjectorConfigureMethod = "projector.configure";
inline constexpr const char *kProjectorCloseMethod = "projector.close";
inline constexpr const char *kOutputRequestCloseMethod = "output.requestClose";

// {"type":"external-output","role":"audience"} without spaces.
QString outputWindowCreationArgument(ManagedOutputRole role);

// What the configure map carries besides the scene.
struct OutputConfigureContext {
    ManagedOutputRole role = ManagedOutputRole::audience;
    OutputDisplayInfo display;
    bool applyDisplay = false; // forced syncs only
    std::optional<QString> hostWindowId;
    core::PerformanceProfile performanceProfile = core::PerformanceProfile::balanced;
    bool projectorDiagnosticsOverlayEnabled = false;
    QString diagnosticsShortcut; // "" when the command has no shortcut
};

// The 71-key map, keys in their fixed order; an absent scene sends defaults.
OJson buildProjectorConfigureMessage(const OutputConfigureContext &context,
                                     const std::optional<ManagedOutputScene> &scene);

// Whether a "projector.ready" reply means the window opened for `role` is ready.
bool isProjectorReadyReply(const OJson &reply, ManagedOutputRole role);

} // namespace tavix::live

#pragma once
// The live module's rows of the settings store (keys in
// core/settings/settings_keys.h):
//   "transport.live_on_select"        global, raw "true" / "false"; anything
//                                     but a trimmed, case-insensitive "true"
//                                     reads as off;
//   "outputs.stage_video_device"      global, the camera id as a JSON string
//                                     (see core/settings/stage_camera.h);
//   "outputs.stage_display_settings"  per library, StageDisplaySettings
//                                     stored without the camera and read
//                                     with it.
// Reads of unusable text give the defaults; only database errors fail.
#include "core/json.h"
#include "live/stage_settings.h"

#include <QFuture>
#include <optional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::live {

QFuture<bool> readLiveOnSelect(core::TavixDatabase &db);
QFuture<void> writeLiveOnSelect(core::TavixDatabase &db, bool enabled);

QFuture<std::optional<QString>> readStageVideoDeviceId(core::TavixDatabase &db);
// Null or empty deletes the row.
QFuture<void> writeStageVideoDeviceId(core::TavixDatabase &db, const std::optional<QString> &deviceId);

// The library's document with the computer's camera put into every layout
// (a library without a document gets an object with the camera alone).
// Without a workspace: the legacy global document as stored, or nullopt.
QFuture<std::optional<OJson>> readStageDisplayJson(core::TavixDatabase &db, const std::optional<QString> &workspaceId);
// Stores the document without the camera (the legacy global one as given).
QFuture<void> writeStageDisplayJson(core::TavixDatabase &db, const OJson &settings,
                                    const std::optional<QString> &workspaceId);
// The same, typed; a document StageDisplaySettings cannot read gives the defaults.
QFuture<StageDisplaySettings> readStageDisplaySettings(core::TavixDatabase &db,
                                                       const std::optional<QString> &workspaceId);
QFuture<void> writeStageDisplaySettings(core::TavixDatabase &db, const StageDisplaySettings &settings,
                                        const std::optional<QString> &workspaceId);

} // namespace tavix::live

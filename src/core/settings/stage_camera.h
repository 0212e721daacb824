#pragma once
// The stage camera in the settings store. The camera belongs to this
// computer, not to a library: its id is kept once, globally, under
// "outputs.stage_video_device" (the text of a JSON string), and left out of
// every library's "outputs.stage_display_settings" document, into which it
// is put back when the document is read. The live module reads and writes
// both; the library's claim of legacy rows moves an old document's camera
// out with the same rules.
#include "core/json.h"

#include <optional>

namespace tavix::core::stage_camera {

// The stored text's camera id; nullopt for no row, non-JSON, a non-string or "".
std::optional<QString> decodeDeviceId(const std::optional<QString> &storedText);
// The stored text for an id (a JSON string).
QString encodeDeviceId(const QString &deviceId);
// A copy of a stage display settings map with "videoDeviceId" set to the id
// (removed for nullopt), in the map itself and in every object element of
// its "otherLayouts" array, recursively.
OJson withDevice(const OJson &settings, const std::optional<QString> &deviceId);

} // namespace tavix::core::stage_camera

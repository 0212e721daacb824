#pragma once
// Worker-side reads and writes of app_settings rows, for code that already
// runs inside a TavixDatabase job. Keys are used exactly as given.
#include "core/database/sql_connection.h"
#include "core/json.h"

#include <optional>

namespace tavix::core::settings_rows {

// The stored text of the row, nullopt when there is none.
std::optional<QString> read(SqlConnection &c, const QString &key);
// Insert, or update the existing row on a key conflict.
void write(SqlConnection &c, const QString &key, const QString &value, qint64 updatedAt);
void remove(SqlConnection &c, const QString &key);

// The stage camera id stored under "outputs.stage_video_device": the text
// of a JSON string; nullopt for no row, non-JSON, a non-string or "".
std::optional<QString> decodeStageVideoDeviceId(const std::optional<QString> &storedText);
// A copy of a stage display settings map with "videoDeviceId" set to the id
// (removed for nullopt), in the map itself and in every object element of
// its "otherLayouts" array, recursively.
OJson withStageVideoDevice(const OJson &settings, const std::optional<QString> &deviceId);

} // namespace tavix::core::settings_rows

/*
 * Reads and writes the live module's rows in the settings store, each call returning a future from
 * TavixDatabase. The stage camera id is one computer-wide row, while the stage display document
 * may be stored per workspace. A workspace read merges the camera row into the document inside one
 * store job, and a workspace write strips the camera before storing, so the camera stays only in
 * its own row. A blank workspace id uses the global document unchanged.
 */
#include "live/live_settings.h"

#include "core/database/settings_rows.h"
#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"
#include "core/settings/stage_camera.h"

namespace tavix::live {

namespace keys = core::settings_keys;
using core::SqlConnection;

namespace {

// Whitespace-only ids count as no workspace, so " " reads and writes the global document.
bool isBlank(const std::optional<QString> &workspaceId)
{
    return !workspaceId || workspaceId->trimmed().isEmpty();
}

} // namespace

QFuture<bool> readLiveOnSelect(core::TavixDatabase &db)
{
    return db.getRawAppSetting(keys::liveOnSelect).then([](const std::optional<QString> &text) {
        // " TRUE " reads as on; "1", "yes" or a missing row read as off.
        return text && text->trimmed().toLower() == QLatin1String("true");
    });
}

QFuture<void> writeLiveOnSelect(core::TavixDatabase &db, bool enabled)
{
    return db.setRawAppSetting(keys::liveOnSelect, enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

QFuture<std::optional<QString>> readStageVideoDeviceId(core::TavixDatabase &db)
{
    return db.getRawAppSetting(keys::stageVideoDevice).then(&core::stage_camera::decodeDeviceId);
}

QFuture<void> writeStageVideoDeviceId(core::TavixDatabase &db, const std::optional<QString> &deviceId)
{
    // Both nullopt and an empty id remove the row instead of storing an empty value.
    if (!deviceId || deviceId->isEmpty())
        return db.deleteAppSetting(keys::stageVideoDevice);
    return db.setRawAppSetting(keys::stageVideoDevice, core::stage_camera::encodeDeviceId(*deviceId));
}

QFuture<std::optional<OJson>> readStageDisplayJson(core::TavixDatabase &db, const std::optional<QString> &workspaceId)
{
    if (isBlank(workspaceId))
        return db.readSettingsObject(keys::stageDisplaySettings);
    const QString key = core::TavixDatabase::workspaceSettingKey(keys::stageDisplaySettings, workspaceId);
    // Both rows in one job, so the camera and the document are read together.
    return db.run([key](SqlConnection &c) -> std::optional<OJson> {
        auto map = core::settings_detail::decodeObject(core::settings_rows::read(c, key));
        const auto deviceId = core::stage_camera::decodeDeviceId(core::settings_rows::read(c, keys::stageVideoDevice));
        // A missing or unreadable document becomes an empty object before the camera is added, so
        // a workspace read always yields a value.
        return core::stage_camera::withDevice(map.value_or(OJson::object()), deviceId);
    });
}

QFuture<void> writeStageDisplayJson(core::TavixDatabase &db, const OJson &settings,
                                    const std::optional<QString> &workspaceId)
{
    // The camera is stripped from per-workspace documents because reads take it from its own row;
    // the global document is stored exactly as given.
    const OJson stored = isBlank(workspaceId) ? settings : core::stage_camera::withDevice(settings, std::nullopt);
    return db.writeSettingsJson(keys::stageDisplaySettings, stored, workspaceId);
}

QFuture<StageDisplaySettings> readStageDisplaySettings(core::TavixDatabase &db,
                                                       const std::optional<QString> &workspaceId)
{
    return readStageDisplayJson(db, workspaceId).then([](const std::optional<OJson> &json) {
        if (!json)
            return StageDisplaySettings{};
        // A document that StageDisplaySettings cannot read throws inside fromJson and gives the
        // defaults, as a missing document does; a failure of the store itself still fails the
        // returned future.
        try {
            return StageDisplaySettings::fromJson(*json);
        } catch (...) {
            return StageDisplaySettings{};
        }
    });
}

QFuture<void> writeStageDisplaySettings(core::TavixDatabase &db, const StageDisplaySettings &settings,
                                        const std::optional<QString> &workspaceId)
{
    return writeStageDisplayJson(db, settings.toJson(), workspaceId);
}

} // namespace tavix::live

// The settings store: the members of TavixDatabase that read and write
// app_settings. One row per key; the value is, as a rule, a compact JSON
// document owned by another part of the program. Readers fall back to the
// document's default whenever the stored text cannot be used (missing, not
// JSON, not an object, rejected by the owner's fromJson) and leave the row
// alone; only errors of the database itself reach the caller. Every write
// replaces the whole document in one upsert, so a row is never half-written.
#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"
#include "core/database/settings_rows.h"

namespace tavix::core {

namespace settings_rows {

std::optional<QString> read(SqlConnection &c, const QString &key)
{
    const auto row = c.selectOne(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"), {key});
    if (!row)
        return std::nullopt;
    return row->get<OptText>(0);
}

void write(SqlConnection &c, const QString &key, const QString &value, qint64 updatedAt)
{
    c.execute(QStringLiteral("INSERT INTO app_settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"),
              {key, value, updatedAt}, {QStringLiteral("app_settings")});
}

void remove(SqlConnection &c, const QString &key)
{
    c.execute(QStringLiteral("DELETE FROM app_settings WHERE key = ?1"), {key}, {QStringLiteral("app_settings")});
}

std::optional<QString> decodeStageVideoDeviceId(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto json = parseJson(text->toUtf8());
    if (!json || !json->is_string())
        return std::nullopt;
    const QString id = QString::fromStdString(json->get<std::string>());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

OJson withStageVideoDevice(const OJson &settings, const std::optional<QString> &deviceId)
{
    OJson copy = settings;
    if (deviceId)
        copy["videoDeviceId"] = *deviceId;
    else
        copy.erase("videoDeviceId");
    const auto others = copy.find("otherLayouts");
    if (others != copy.end() && others->is_array()) {
        OJson layouts = OJson::array();
        for (const OJson &layout : *others)
            layouts.push_back(layout.is_object() ? withStageVideoDevice(layout, deviceId) : layout);
        *others = layouts;
    }
    return copy;
}

} // namespace settings_rows

namespace settings_detail {

std::optional<OJson> decodeObject(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto json = parseJson(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

} // namespace settings_detail

namespace {

template <class T> QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

QFuture<void> readyVoid()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

bool isBlank(const std::optional<QString> &workspaceId)
{
    return !workspaceId || workspaceId->trimmed().isEmpty();
}

} // namespace

QString TavixDatabase::workspaceSettingKey(const QString &key, const std::optional<QString> &workspaceId)
{
    if (isBlank(workspaceId))
        return key;
    return QStringLiteral("workspace.") + workspaceId->trimmed() + QLatin1Char('.') + key;
}

QFuture<std::optional<QString>> TavixDatabase::getRawAppSetting(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return ready<std::optional<QString>>(std::nullopt);
    return run([trimmed](SqlConnection &c) { return settings_rows::read(c, trimmed); });
}

QFuture<void> TavixDatabase::setRawAppSetting(const QString &key, const QString &value)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return readyVoid();
    return run([this, trimmed, value](SqlConnection &c) { settings_rows::write(c, trimmed, value, nowMs()); });
}

QFuture<void> TavixDatabase::deleteAppSetting(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return readyVoid();
    return run([trimmed](SqlConnection &c) { settings_rows::remove(c, trimmed); });
}

QFuture<std::optional<OJson>> TavixDatabase::readSettingsObject(const QString &name,
                                                                const std::optional<QString> &workspaceId)
{
    const QString key = workspaceSettingKey(name, workspaceId);
    return run([key](SqlConnection &c) { return settings_detail::decodeObject(settings_rows::read(c, key)); });
}

QFuture<void> TavixDatabase::writeSettingsJson(const QString &name, const OJson &json,
                                               const std::optional<QString> &workspaceId)
{
    const QString key = workspaceSettingKey(name, workspaceId);
    const QString text = QString::fromStdString(json.dump());
    return run([this, key, text](SqlConnection &c) { settings_rows::write(c, key, text, nowMs()); });
}

QFuture<bool> TavixDatabase::getLiveOnSelectEnabled()
{
    return run([](SqlConnection &c) {
        const auto text = settings_rows::read(c, settings_keys::liveOnSelect);
        return text && text->trimmed().toLower() == QLatin1String("true");
    });
}

QFuture<void> TavixDatabase::setLiveOnSelectEnabled(bool enabled)
{
    return run([this, enabled](SqlConnection &c) {
        settings_rows::write(c, settings_keys::liveOnSelect, enabled ? QStringLiteral("true") : QStringLiteral("false"),
                             nowMs());
    });
}

QFuture<std::optional<QString>> TavixDatabase::getStageVideoDeviceId()
{
    return run([](SqlConnection &c) {
        return settings_rows::decodeStageVideoDeviceId(settings_rows::read(c, settings_keys::stageVideoDevice));
    });
}

QFuture<void> TavixDatabase::setStageVideoDeviceId(const std::optional<QString> &deviceId)
{
    if (!deviceId || deviceId->isEmpty())
        return deleteAppSetting(settings_keys::stageVideoDevice);
    return setRawAppSetting(settings_keys::stageVideoDevice, QString::fromStdString(OJson(*deviceId).dump()));
}

QFuture<std::optional<OJson>> TavixDatabase::getStageDisplaySettingsJson(const std::optional<QString> &workspaceId)
{
    const QString key = workspaceSettingKey(settings_keys::stageDisplaySettings, workspaceId);
    const bool scoped = !isBlank(workspaceId);
    return run([key, scoped](SqlConnection &c) -> std::optional<OJson> {
        auto map = settings_detail::decodeObject(settings_rows::read(c, key));
        if (!scoped)
            return map;
        const auto deviceId =
            settings_rows::decodeStageVideoDeviceId(settings_rows::read(c, settings_keys::stageVideoDevice));
        return settings_rows::withStageVideoDevice(map.value_or(OJson::object()), deviceId);
    });
}

QFuture<void> TavixDatabase::setStageDisplaySettingsJson(const OJson &settings,
                                                         const std::optional<QString> &workspaceId)
{
    const OJson stored = isBlank(workspaceId) ? settings : settings_rows::withStageVideoDevice(settings, std::nullopt);
    return writeSettingsJson(settings_keys::stageDisplaySettings, stored, workspaceId);
}

QFuture<QStringList> TavixDatabase::getRecentPresentationIds(const std::optional<QString> &workspaceId)
{
    const QString key = workspaceSettingKey(settings_keys::recentPresentations, workspaceId);
    return run([key](SqlConnection &c) {
        QStringList ids;
        const auto text = settings_rows::read(c, key);
        if (!text)
            return ids;
        const auto json = parseJson(text->toUtf8());
        if (!json || !json->is_array())
            return ids;
        for (const OJson &element : *json)
            if (element.is_string() && !element.get<std::string>().empty())
                ids << QString::fromStdString(element.get<std::string>());
        return ids;
    });
}

QFuture<void> TavixDatabase::setRecentPresentationIds(const QStringList &ids, const std::optional<QString> &workspaceId)
{
    OJson list = OJson::array();
    for (const QString &id : ids)
        list.push_back(id);
    return writeSettingsJson(settings_keys::recentPresentations, list, workspaceId);
}

QFuture<void> TavixDatabase::deleteLegacyAuthSessionFallback()
{
    return run([](SqlConnection &c) { settings_rows::remove(c, settings_keys::legacyAuthSessionFallback); });
}

QFuture<void> TavixDatabase::copyLegacySettingToWorkspace(const QString &name, const QString &workspaceId)
{
    const QString scoped = workspaceSettingKey(name, workspaceId).trimmed();
    const QString global = name.trimmed();
    return run([this, scoped, global](SqlConnection &c) {
        if (scoped.isEmpty() || global.isEmpty() || settings_rows::read(c, scoped))
            return;
        const auto value = settings_rows::read(c, global);
        if (value)
            settings_rows::write(c, scoped, *value, nowMs());
    });
}

} // namespace tavix::core

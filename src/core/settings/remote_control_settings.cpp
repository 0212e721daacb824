#include "core/settings/remote_control_settings.h"

#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"

namespace tavix::core {
namespace {

QString trimmedText(const OJson &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

RemoteControlSettings RemoteControlSettings::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("the remote-control settings must be an object");
    RemoteControlSettings s;
    const auto enabled = json.find("enabled");
    s.enabled = enabled != json.end() && enabled->is_boolean() && enabled->get<bool>();
    s.accessToken = trimmedText(json, "accessToken");
    s.hostLabel = trimmedText(json, "hostLabel");
    return s;
}

OJson RemoteControlSettings::toJson() const
{
    OJson json = OJson::object();
    json["enabled"] = enabled;
    json["accessToken"] = accessToken;
    json["hostLabel"] = hostLabel;
    return json;
}

RemoteControlSettings RemoteControlSettings::copyWith(std::optional<bool> newEnabled, std::optional<QString> newToken,
                                                      std::optional<QString> newLabel) const
{
    return {newEnabled.value_or(enabled), newToken.value_or(accessToken), newLabel.value_or(hostLabel)};
}

QFuture<RemoteControlSettings> getRemoteControlSettings(TavixDatabase &db)
{
    return db.readSettingsDocument<RemoteControlSettings>(settings_keys::remoteControlSettings);
}

QFuture<void> setRemoteControlSettings(TavixDatabase &db, const RemoteControlSettings &settings)
{
    return db.writeSettingsDocument(settings_keys::remoteControlSettings, settings);
}

} // namespace tavix::core

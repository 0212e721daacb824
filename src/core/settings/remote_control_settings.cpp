/*
 * Converts the global remote-control settings between JSON and RemoteControlSettings, and reads or
 * writes them through TavixDatabase under their key. Only fromJson can fail: it throws on a
 * non-object, and kStrictJson may throw on a wrongly typed token or label.
 */
#include "core/settings/remote_control_settings.h"

#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"

namespace tavix::core {
RemoteControlSettings RemoteControlSettings::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("the remote-control settings must be an object");
    RemoteControlSettings s;
    s.enabled = jsonIsTrue(json, "enabled");
    // Both texts are trimmed on read, so a token saved with surrounding spaces comes back without
    // them.
    s.accessToken = kStrictJson.text(json, "accessToken", QString()).trimmed();
    s.hostLabel = kStrictJson.text(json, "hostLabel", QString()).trimmed();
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

// No trimming happens here, so an untrimmed token or label stays as given until the document is
// read again.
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

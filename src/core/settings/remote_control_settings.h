#pragma once
// The remote-control settings, global key "remote_control.settings":
//   {"enabled": false, "accessToken": "k3x9...", "hostLabel": ""}
// The token is made by the remote-control host when it finds a blank one;
// this document only keeps it.
#include "core/json.h"

#include <QFuture>
#include <optional>

namespace tavix::core {

class TavixDatabase;

struct RemoteControlSettings {
    bool enabled = false;
    QString accessToken;
    QString hostLabel;

    // enabled: only the boolean true; texts trimmed, missing/null give "";
    // a token or label that is not a text throws (the store then falls back
    // to the defaults).
    static RemoteControlSettings fromJson(const OJson &json);
    OJson toJson() const;
    RemoteControlSettings copyWith(std::optional<bool> enabled = {}, std::optional<QString> accessToken = {},
                                   std::optional<QString> hostLabel = {}) const;
    bool operator==(const RemoteControlSettings &) const = default;
};

QFuture<RemoteControlSettings> getRemoteControlSettings(TavixDatabase &db);
QFuture<void> setRemoteControlSettings(TavixDatabase &db, const RemoteControlSettings &settings);

} // namespace tavix::core

#pragma once
// Per-library scripture settings: the default Bible version, the operator's
// scripture template decks and the active one, stored as the JSON document
// "scripture.settings" scoped to the library:
//
//   {"defaultVersion": "KJV", "templateDeckIds": ["scripture_template_…"],
//    "activeTemplateDeckId": null}
//
// Reading is forgiving: texts are trimmed, blanks are absent, non-string or
// blank template ids are dropped, anything malformed gives the defaults.
//
// The controller holds the settings of one library; the application makes a
// new one when the library changes. Saves wait for the first load, so an early
// change is not overwritten by it, and write to the library the controller was
// made for.
//
// Threading: the controller lives on the UI thread.
#include "core/json.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::scripture {

inline const QString kScriptureSettingsKey = QStringLiteral("scripture.settings");

struct ScriptureSettings {
    std::optional<QString> defaultVersion;
    QStringList templateDeckIds;
    std::optional<QString> activeTemplateDeckId;

    static ScriptureSettings fromJson(const OJson &json);
    OJson toJson() const;

    struct Changes {
        std::optional<QString> defaultVersion;
        std::optional<QStringList> templateDeckIds;
        std::optional<QString> activeTemplateDeckId;
        bool clearDefaultVersion = false;
        bool clearActiveTemplate = false;
    };
    // A set clear flag removes the value whatever else is given.
    ScriptureSettings copyWith(const Changes &c) const;

    bool operator==(const ScriptureSettings &) const = default;
};

struct ScriptureSettingsState {
    ScriptureSettings settings;
    bool operator==(const ScriptureSettingsState &) const = default;
};

class ScriptureSettingsController : public QObject {
    Q_OBJECT
public:
    // `db` may be null (no database: defaults, nothing stored). The
    // workspace id is the library's settings workspace (null: global key).
    ScriptureSettingsController(core::TavixDatabase *db, std::optional<QString> settingsWorkspaceId,
                                QObject *parent = nullptr);

    const ScriptureSettingsState &state() const { return m_state; }
    const std::optional<QString> &settingsWorkspaceId() const { return m_workspaceId; }
    bool isLoaded() const { return m_loaded; }
    // Finishes when the first load has (also when it failed). Each call
    // gives its own future.
    QFuture<void> loaded();

    // Trimmed; blank clears the default.
    QFuture<void> setDefaultVersion(const QString &version);
    // An absent active id clears it.
    QFuture<void> setTemplates(const QStringList &templateDeckIds, const std::optional<QString> &activeTemplateDeckId);

signals:
    void changed();

private:
    using Change = std::function<ScriptureSettings(const ScriptureSettings &)>;
    QFuture<void> save(Change change);
    QFuture<void> apply(const Change &change);
    void finishLoading();
    void setState(const ScriptureSettingsState &state);

    struct PendingSave {
        Change change;
        std::shared_ptr<QPromise<void>> promise;
    };

    core::TavixDatabase *m_db;
    std::optional<QString> m_workspaceId;
    ScriptureSettingsState m_state;
    bool m_loaded = false;
    // NOTE: a QFuture takes one continuation only, so callers waiting for the
    // load each get their own promise instead of sharing one future.
    QList<std::shared_ptr<QPromise<void>>> m_loadWaiters;
    QList<PendingSave> m_pendingSaves;
};

} // namespace tavix::scripture

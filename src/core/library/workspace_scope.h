#pragma once
// The one place from which the program learns which library is active:
// the workspace id its rows carry, the workspace its per-library settings
// are stored under, and the session key that changes whenever everything
// belonging to one library must be thrown away (a switch, or a restore that
// replaced the library's content).
//
// How consumers use it:
//   - repositories of one library are made for scope().workspaceId and made
//     anew on scopeChanged();
//   - per-library settings use settingsWorkspaceId(); while it is null (the
//     registry is not loaded yet) they neither load nor save;
//   - per-library runtime state (selection, open items, recent lists)
//     starts again on sessionKeyChanged().
//
// Threads: UI thread only.
#include "core/database/tavix_database.h"
#include "core/library/library_registry.h"

#include <QFuture>
#include <QObject>
#include <QSet>

namespace tavix::core {

enum class OrganizationRole { owner, admin, producer, operatorRole, contributor, viewer };

// Every permission a scope can grant, in order.
const QStringList &allWorkspacePermissions();

struct CurrentWorkspaceScope {
    QString workspaceId;
    QString label;
    OrganizationRole role = OrganizationRole::viewer;
    QSet<QString> permissions;
    bool isReady = false;

    static CurrentWorkspaceScope notLoaded() { return {}; }
    // Not loaded, or the active library with owner role and every permission
    // (label "This computer" when the registry has no record for it).
    static CurrentWorkspaceScope fromRegistry(const LibraryRegistryState &state);

    bool operator==(const CurrentWorkspaceScope &) const = default;
};

size_t qHash(const CurrentWorkspaceScope &scope, size_t seed = 0);

// "<workspace id>#<content generation>".
QString librarySessionKey(const QString &activeWorkspaceId, qint64 contentGeneration);

class WorkspaceScope : public QObject {
    Q_OBJECT
public:
    // `registry` must outlive the scope.
    explicit WorkspaceScope(LibraryRegistryController *registry, QObject *parent = nullptr);

    const CurrentWorkspaceScope &scope() const { return m_scope; }
    // The registry's active id ("org.default" before it is loaded).
    const QString &activeWorkspaceId() const { return m_activeWorkspaceId; }
    qint64 contentGeneration() const { return m_generation; }
    const QString &sessionKey() const { return m_sessionKey; }
    // The workspace id once the registry is loaded, else null.
    std::optional<QString> settingsWorkspaceId() const;

    // Called by code that replaced the active library's whole content.
    void incrementContentGeneration();

signals:
    void scopeChanged();
    void activeWorkspaceIdChanged();
    void sessionKeyChanged();

private:
    void sync();

    LibraryRegistryController *m_registry;
    CurrentWorkspaceScope m_scope;
    QString m_activeWorkspaceId;
    qint64 m_generation = 0;
    QString m_sessionKey;
};

// Assigns every content row without a workspace to this computer's library,
// once per process. A failure is logged as {"error": ...} and fails the
// future; start-up goes on either way.
QFuture<void> runWorkspaceDataMigration(TavixDatabase *db, Logger log = defaultLogger());

} // namespace tavix::core

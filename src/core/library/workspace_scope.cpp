/*
 * Derives the active library's scope from the registry state and keeps one WorkspaceScope object
 * in step with it. The constructor takes a first snapshot and connects the registry's changed
 * signal to sync. sync rebuilds the scope, the active id and the session key, then emits one
 * signal for each of them that differs. incrementContentGeneration raises the counter that is
 * folded into the session key, so replacing the same library's content still changes the key.
 * runWorkspaceDataMigration stands apart: it claims legacy rows for the computer's workspace and
 * logs a failure before passing it on.
 */
#include "core/library/workspace_scope.h"

#include "core/library/library_data_operations.h"
#include "core/library/library_errors.h"

namespace tavix::core {

const QStringList &allWorkspacePermissions()
{
    // Built once on first call (function-local static initialisation), and every caller gets a
    // reference to the same list.
    static const QStringList permissions = {
        QStringLiteral("shows.read"),      QStringLiteral("shows.edit"),    QStringLiteral("scripture.edit"),
        QStringLiteral("media.upload"),    QStringLiteral("themes.manage"), QStringLiteral("outputs.assign"),
        QStringLiteral("outputs.go_live"), QStringLiteral("outputs.clear"), QStringLiteral("settings.manage"),
        QStringLiteral("team.invite"),     QStringLiteral("audit.read"),
    };
    return permissions;
}

CurrentWorkspaceScope CurrentWorkspaceScope::fromRegistry(const LibraryRegistryState &state)
{
    // Before loading, the scope is the default value: empty id and label, viewer role, no
    // permissions, isReady false.
    if (!state.isLoaded)
        return notLoaded();
    const auto active = state.active();
    const QStringList &all = allWorkspacePermissions();
    // A loaded registry always yields the owner role with every permission, so only the id and
    // label depend on the state; a missing active record still gives a ready scope labelled
    // kComputerLibraryLabel.
    return {state.activeWorkspaceId, active ? active->label : kComputerLibraryLabel, OrganizationRole::owner,
            QSet<QString>(all.begin(), all.end()), true};
}

size_t qHash(const CurrentWorkspaceScope &s, size_t seed)
{
    // qHashRangeCommutative: the order of the permissions does not matter.
    const size_t permissions = qHashRangeCommutative(s.permissions.begin(), s.permissions.end());
    // Hashes exactly the fields that the defaulted operator== compares, so equal scopes hash
    // equally.
    return qHashMulti(seed, s.workspaceId, s.label, int(s.role), s.isReady, permissions);
}

QString librarySessionKey(const QString &activeWorkspaceId, qint64 contentGeneration)
{
    // Example: id "abc" at generation 2 gives "abc#2".
    return activeWorkspaceId + u'#' + QString::number(contentGeneration);
}

WorkspaceScope::WorkspaceScope(LibraryRegistryController *registry, QObject *parent)
    : QObject(parent), m_registry(registry)
{
    m_scope = CurrentWorkspaceScope::fromRegistry(registry->state());
    m_activeWorkspaceId = registry->state().activeWorkspaceId;
    // m_generation is still 0 here, so the first key ends in "#0".
    m_sessionKey = librarySessionKey(m_activeWorkspaceId, m_generation);
    // From here on, every registry change reaches sync, which reads m_registry again, so the
    // registry must outlive this object.
    connect(registry, &LibraryRegistryController::changed, this, &WorkspaceScope::sync);
}

std::optional<QString> WorkspaceScope::settingsWorkspaceId() const
{
    if (!m_scope.isReady)
        return std::nullopt;
    return m_scope.workspaceId;
}

void WorkspaceScope::incrementContentGeneration()
{
    ++m_generation;
    sync();
}

void WorkspaceScope::sync()
{
    const LibraryRegistryState &state = m_registry->state();
    const CurrentWorkspaceScope scope = CurrentWorkspaceScope::fromRegistry(state);
    // A registry change that leaves the id, label and readiness the same emits no scopeChanged.
    const bool scopeChangedNow = scope != m_scope;
    const bool activeChangedNow = state.activeWorkspaceId != m_activeWorkspaceId;
    m_scope = scope;
    m_activeWorkspaceId = state.activeWorkspaceId;
    const QString key = librarySessionKey(m_activeWorkspaceId, m_generation);
    // Either a new active id or a raised generation changes the key; after
    // incrementContentGeneration alone, only sessionKeyChanged is emitted.
    const bool keyChangedNow = key != m_sessionKey;
    m_sessionKey = key;
    // All values are updated before anyone hears of a change, so a listener
    // of one signal reads a consistent set.
    if (scopeChangedNow)
        emit scopeChanged();
    if (activeChangedNow)
        emit activeWorkspaceIdChanged();
    if (keyChangedNow)
        emit sessionKeyChanged();
}

QFuture<void> runWorkspaceDataMigration(TavixDatabase *db, Logger log)
{
    // Without a database there is nothing to migrate, and the future is ready at once.
    if (!db)
        return QtFuture::makeReadyFuture();
    return LibraryDataOperations(db).claimLegacyWorkspaceData(kComputerWorkspaceId).onFailed([log]() {
        // Runs inside the handler of the failure, so it can be logged and
        // passed on unchanged.
        const std::exception_ptr error = std::current_exception();
        if (log)
            log(errorLogLine(error));
        std::rethrow_exception(error);
    });
}

} // namespace tavix::core

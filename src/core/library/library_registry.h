#pragma once
// The library registry in the settings store (format: library_registry_model.h)
// and the controller that publishes it to the program.
//
// LibraryRegistryStore holds no state: every operation reads the three keys
// afresh. Each operation runs as one job on the database worker, so the
// read-modify-write of one operation is never interleaved with another
// statement; two operations issued one after the other still apply in order.
// The worker-side forms (namespace library_registry) let library deletion
// remove a record inside its own transaction.
//
// Threads: LibraryRegistryStore and LibraryRegistryController are used on
// the UI thread; futures of the store are fulfilled on the worker.
#include "core/database/tavix_database.h"
#include "core/library/library_registry_model.h"
#include "core/log.h"

#include <QFuture>
#include <QObject>

namespace tavix::core {

inline const QString kLibrariesRegistryKey = QStringLiteral("libraries.registry");
inline const QString kLibrariesActiveKey = QStringLiteral("libraries.active");
inline const QString kLibrariesPendingKey = QStringLiteral("libraries.pending");

namespace library_registry {

QList<LibraryRecord> list(SqlConnection &c, qint64 nowMs);
QStringList storedWorkspaceIds(SqlConnection &c);
QString activeWorkspaceId(SqlConnection &c, qint64 nowMs);
void setActive(SqlConnection &c, const QString &workspaceId, qint64 nowMs);
void upsert(SqlConnection &c, const LibraryRecord &record, qint64 nowMs);
void remove(SqlConnection &c, const QString &workspaceId, qint64 nowMs);
std::optional<LibrarySwitch> pendingSwitch(SqlConnection &c);
void setPendingSwitch(SqlConnection &c, const std::optional<LibrarySwitch> &target, qint64 nowMs);
// Carries out a stored switch; the key is deleted also when a step throws
// (the error is rethrown).
void applyPendingSwitch(SqlConnection &c, qint64 nowMs);
// A loaded state; with applyPendingSwitch, a stored switch is carried out
// first and its errors are logged, not thrown.
LibraryRegistryState loadState(SqlConnection &c, bool applyPendingSwitch, qint64 nowMs, const Logger &log);

} // namespace library_registry

class LibraryRegistryStore {
public:
    explicit LibraryRegistryStore(TavixDatabase *db) : m_db(db) {}

    QFuture<QList<LibraryRecord>> list();
    QFuture<QStringList> storedWorkspaceIds();
    QFuture<QString> activeWorkspaceId();
    QFuture<void> setActive(const QString &workspaceId);
    QFuture<void> upsert(const LibraryRecord &record);
    QFuture<void> remove(const QString &workspaceId);
    QFuture<std::optional<LibrarySwitch>> pendingSwitch();
    QFuture<void> setPendingSwitch(const std::optional<LibrarySwitch> &target);
    QFuture<void> applyPendingSwitch();

private:
    TavixDatabase *m_db;
};

// The start-up's load (with applyPendingSwitch) and every later reload.
QFuture<LibraryRegistryState> loadLibraryRegistryState(TavixDatabase *db, bool applyPendingSwitch = false,
                                                       Logger log = defaultLogger());

// Publishes the registry state. Initial state: the one the start-up loaded;
// else computerOnly without a database; else not loaded, and a load starts
// at once (its failure leaves the state not loaded).
class LibraryRegistryController : public QObject {
    Q_OBJECT
public:
    LibraryRegistryController(TavixDatabase *db, std::optional<LibraryRegistryState> initialState,
                              QObject *parent = nullptr);

    const LibraryRegistryState &state() const { return m_state; }

    // Reloads from the store and publishes the result.
    QFuture<void> load();
    // Makes a registered library active, then reloads; ignores unknown ids.
    QFuture<void> activate(const QString &workspaceId);
    QFuture<void> add(const LibraryRecord &record);
    // Ties this computer's library to an organization; false (nothing
    // changed) when that organization already has its own library.
    QFuture<bool> linkComputerLibrary(const QString &organizationId);

signals:
    void changed();

private:
    void publish(const LibraryRegistryState &state);

    TavixDatabase *m_db;
    LibraryRegistryState m_state;
};

} // namespace tavix::core

#pragma once
// Which library is active follows the account, and organisation libraries
// can be deleted.
//
// LibrarySelector: signing in to an account of an organisation switches to
// that organisation's library; signing out switches back to this computer's
// library. A switch never happens while anything is on air: it waits as the
// pending request and is carried out as soon as the outputs are clear. The
// target is written to "libraries.pending" before anything else happens, so
// a request that had not finished when the program quit is carried out by
// the next start (LibraryRegistryStore::applyPendingSwitch).
//
// Requests are numbered; only the newest may finish, so signing in and out
// quickly ends in the sign-out's library. Applies run one after another on
// one chain and "libraries.pending" writes on another; an error of one step
// is logged ({"error": ...}) and does not stop later ones.
//
// LibraryDeletion removes an organisation library with its rows, settings,
// registry record, backup and restore state and the media files only it
// used. It refuses this computer's library, anything while on air, and a
// library whose latest state is not in the backup; an active library is
// first switched away from.
//
// Threads: UI thread only.
#include "core/database/tavix_database.h"
#include "core/library/library_registry.h"
#include "core/library/library_services.h"
#include "core/log.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <stdexcept>

namespace tavix::core {

class LibrarySelector : public QObject {
    Q_OBJECT
public:
    // db may be null (no persistence). All pointers must outlive the selector.
    LibrarySelector(TavixDatabase *db, LibraryRegistryController *registry, OnAirMonitor *onAir,
                    AccountService *account, QObject *parent = nullptr, Logger log = defaultLogger());

    // Once: follows the account's events and applies a pending switch when
    // the outputs clear. Later calls do nothing.
    void start();
    // Switches to the organisation's library; ignored for an invalid id.
    void requestChurchLibrary(const QString &organizationId, const QString &label);

    bool isSwitchPending() const { return m_pending.has_value(); }
    // Ends when the applies and pending-key writes issued so far have ended.
    QFuture<void> whenSettled();

signals:
    void switchPendingChanged(bool pending);

private:
    struct Request {
        qint64 generation = 0;
        LibrarySwitch target;
    };

    void onAccountEvent(AccountEvent event);
    void request(const LibrarySwitch &target);
    QFuture<void> persist(const std::optional<LibrarySwitch> &target);
    void enqueue(const Request &request);
    QFuture<void> apply(const Request &request);
    bool deferIfOnAir(const Request &request);
    void setPending(const std::optional<Request> &request);
    void applyPending();
    bool onAir() const { return m_onAir && m_onAir->isAnythingOnAir(); }

    TavixDatabase *m_db;
    LibraryRegistryController *m_registry;
    OnAirMonitor *m_onAir;
    AccountService *m_account;
    Logger m_log;
    bool m_started = false;
    std::optional<Request> m_pending;
    qint64 m_generation = 0;
    QFuture<void> m_applyQueue;
    QFuture<void> m_persistChain;
};

enum class LibraryDeletionRefusal { onAir, backupNotUpToDate };

class LibraryDeletionRefused : public std::runtime_error {
public:
    explicit LibraryDeletionRefused(LibraryDeletionRefusal refusal);
    LibraryDeletionRefusal refusal() const { return m_refusal; }

private:
    LibraryDeletionRefusal m_refusal;
};

class LibraryDeletion : public QObject {
    Q_OBJECT
public:
    using DeleteManagedFile = std::function<void(const QString &path)>;

    // db may be null (nothing is deleted). deleteManagedFile removes one file
    // of the managed media store (it refuses paths outside it).
    LibraryDeletion(TavixDatabase *db, LibraryRegistryController *registry, OnAirMonitor *onAir, BackupService *backup,
                    RestoreService *restore, DeleteManagedFile deleteManagedFile, QObject *parent = nullptr,
                    Logger log = defaultLogger());

    // Returns when the library may be deleted now; otherwise throws
    // ArgumentError for this computer's library, LibraryDeletionRefused
    // (onAir, then backupNotUpToDate).
    void checkDeletable(const QString &workspaceId) const;
    bool deletionAllowed(const QString &workspaceId) const;

    // Fails with the errors of checkDeletable, StateError("Library is still
    // active; refusing to delete it") or the database's error; after a
    // failed transaction nothing later runs.
    QFuture<void> deleteChurchLibrary(const QString &workspaceId);

private:
    TavixDatabase *m_db;
    LibraryRegistryController *m_registry;
    OnAirMonitor *m_onAir;
    BackupService *m_backup;
    RestoreService *m_restore;
    DeleteManagedFile m_deleteManagedFile;
    Logger m_log;
};

} // namespace tavix::core

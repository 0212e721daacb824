#pragma once
// What library switching and deletion need from the rest of the program, as
// interfaces: whether anything is on air (answered by the live runtime), the
// account session and its events, and the backup and restore services.
// Their implementations live with those subsystems; tests use fakes.
//
// Threads: UI thread; signals are emitted there.
#include <QFuture>
#include <QObject>
#include <QString>
#include <optional>

namespace tavix::core {

// True while any layer of the audience output (slide, media, messages,
// props, announcements) is on air.
class OnAirMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAnythingOnAir() const = 0;

signals:
    void anythingOnAirChanged(bool onAir);
};

enum class AccountEvent { signedIn, signedOut, sessionLost };

struct AccountSession {
    std::optional<QString> organizationId;
    QString displayName;
    QString email;
};

class AccountService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The signed-in session, or null.
    virtual std::optional<AccountSession> session() const = 0;

signals:
    // Emitted after the account state changed.
    void accountEvent(tavix::core::AccountEvent event);
};

class BackupService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True when the library's latest state is safely in the cloud backup.
    virtual bool deletionAllowed(const QString &workspaceId) const = 0;
    // Marks the library forgotten, waits (at most 5 s) for its running
    // backup and drops its sync records.
    virtual QFuture<void> forgetLibrary(const QString &workspaceId) = 0;

signals:
    void stateChanged();
};

class RestoreService {
public:
    virtual ~RestoreService() = default;
    // Drops the library's pending translation installs and queued downloads.
    virtual QFuture<void> forgetLibrary(const QString &workspaceId) = 0;
};

} // namespace tavix::core

/*
 * Test doubles for the on-air monitor, account, backup and restore services, driven directly by
 * tests. They hold the state set on them and emit the service signals when it changes. The backup
 * and restore doubles record each library id they are told to forget.
 */
#pragma once
// Hand-driven stand-ins for the live runtime's on-air state, the account and
// the backup and restore services.
#include "core/library/library_services.h"

#include <QStringList>

namespace tavix::test {

class FakeOnAir final : public core::OnAirMonitor {
public:
    bool isAnythingOnAir() const override { return m_onAir; }
    // Emits only on a real change, so setting the same value twice produces no duplicate signal.
    void set(bool onAir)
    {
        if (onAir == m_onAir)
            return;
        m_onAir = onAir;
        emit anythingOnAirChanged(onAir);
    }

private:
    bool m_onAir = false;
};

class FakeAccount final : public core::AccountService {
public:
    std::optional<core::AccountSession> session() const override { return m_session; }
    void signIn(const core::AccountSession &session)
    {
        // The session is stored before the signal, so handlers reading session() see the new
        // value.
        m_session = session;
        emit accountEvent(core::AccountEvent::signedIn);
    }
    void signOut()
    {
        m_session.reset();
        emit accountEvent(core::AccountEvent::signedOut);
    }

private:
    std::optional<core::AccountSession> m_session;
};

class FakeBackup final : public core::BackupService {
public:
    // Only ids the test has put into allowed may be deleted.
    bool deletionAllowed(const QString &workspaceId) const override { return allowed.contains(workspaceId); }
    QFuture<void> forgetLibrary(const QString &workspaceId) override
    {
        forgotten.append(workspaceId);
        return QtFuture::makeReadyFuture();
    }
    QStringList allowed;
    QStringList forgotten;
};

class FakeRestore final : public core::RestoreService {
public:
    QFuture<void> forgetLibrary(const QString &workspaceId) override
    {
        forgotten.append(workspaceId);
        return QtFuture::makeReadyFuture();
    }
    QStringList forgotten;
};

} // namespace tavix::test

#pragma once
// Finding ProPresenter's own data on this computer, so the import can offer
// it without the operator looking for it.
//
// A workspace is a folder holding "Libraries". They live under
// <home>/Library/Application Support/RenewedVision/ProPresenter (a Mac home,
// for example one copied over or mounted) and, on Linux, under the data
// folder <XDG data home>/RenewedVision/ProPresenter, each in "UserWorkspaces"
// or "LocalWorkspaces". The one whose libraries changed last comes first.
//
// The Setup section that offers the install is built with the ProPresenter
// import of the operator window; nothing calls this yet.
#include <QFuture>
#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

namespace tavix::pp7 {

struct PpInstall {
    QString path; // the workspace folder, the one holding "Libraries"
    bool operator==(const PpInstall &) const = default;
};

struct PpInstallSummary {
    int presentations = 0;        // ".pro" files directly in the library folders
    std::optional<int> playlists; // 0 without a playlist file; none when it cannot be read
    qint64 mediaBytes = 0;        // everything under "Media", recursively
    bool operator==(const PpInstallSummary &) const = default;
};

struct PpLocalInstall {
    PpInstall install;
    std::optional<PpInstallSummary> summary; // none when summarising failed
};

// HOME (else USERPROFILE), cut before "/Library/Containers/" when that
// occurs after its start (a sandboxed home inside an app container); none
// when neither variable is set.
std::optional<QString> ppRealHomeDir();

// The workspaces under `home` (and under the XDG data home), most recently
// used first; empty when there are none. Synchronous; touches only folders.
QList<PpInstall> findLocalProPresenter(const QString &home);

// Counts presentations and playlists and totals the media, on a pool thread.
// The future fails when a folder cannot be walked.
QFuture<PpInstallSummary> summarizeInstall(const PpInstall &install);
// The same on the calling thread; throws on failure.
PpInstallSummary summarizeInstallNow(const PpInstall &install);

// The local install, found and summarised once per run on a pool thread and
// kept until invalidate(). Thread-safe.
class PpLocalInstallProvider {
public:
    QFuture<std::optional<PpLocalInstall>> value();
    void invalidate();

private:
    QMutex m_mutex;
    std::optional<QFuture<std::optional<PpLocalInstall>>> m_value;
};

} // namespace tavix::pp7

#pragma once
// What the import adds to the main window: a drop target over the whole
// shell (a ProPresenter file or folder dropped anywhere starts a scan while
// no import is under way), the progress card 16 points from the lower right
// corner, and the dialogs that follow the controller: the preview, the
// report, and the notice "Couldn't read that" for a failure.
//
// The host is attached to the shell's root widget and lives as long as it.
#include "ppimport/view/pp_import_dialogs.h"

#include <QObject>

namespace tavix::ppimport {

class PpImportController;
class Ds4PpImportProgress;

class PpImportHost : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::function<QString()> activeWorkspaceId;
        std::function<QList<PpImportTarget>()> libraries;
        std::function<QFuture<bool>(const QString &workspaceId, const pp7::PpScan &scan)> importedBefore;
    };
    PpImportHost(QWidget *shell, PpImportController &controller, Services services);

    Ds4PpImportProgress *progress() const { return m_progress; }
    // What a drop of these paths does (also the drop handler's work).
    bool dropPaths(const QStringList &paths);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onChanged();

    QWidget *m_shell;
    PpImportController &m_controller;
    Services m_services;
    Ds4PpImportProgress *m_progress;
    bool m_dialogOpen = false;
};

} // namespace tavix::ppimport

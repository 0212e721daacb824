#pragma once
// The Setup section "Import from ProPresenter": the install found on this
// computer with its counts and an "Import…" button, and buttons that import
// a chosen file or folder. Busy while a scan, preview or import is under way.
#include "pp7/pp_local_install.h"

#include <QFuture>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavix::ds4 {
class Ds4Button;
}

namespace tavix::ppimport {

class PpImportController;

// Asks the operator for a source (a folder, or one file of the ProPresenter
// kinds) with the confirm button "Import"; none when cancelled.
using PpSourceChooser = std::function<std::optional<QString>(QWidget *parent, bool folder)>;
std::optional<QString> choosePpSourceWithDialog(QWidget *parent, bool folder);
// Lets the operator pick a source and scans it.
void pickPpSource(PpImportController &controller, QWidget *parent, bool folder = false,
                  const PpSourceChooser &chooser = choosePpSourceWithDialog);

class Ds4PpImportSection : public QWidget {
    Q_OBJECT
public:
    // `install`: the install found on this computer (PpLocalInstallProvider::value).
    Ds4PpImportSection(PpImportController &controller, QFuture<std::optional<pp7::PpLocalInstall>> install,
                       PpSourceChooser chooser = choosePpSourceWithDialog, QWidget *parent = nullptr);

private:
    void rebuild();

    PpImportController &m_controller;
    PpSourceChooser m_chooser;
    std::optional<std::optional<pp7::PpLocalInstall>> m_install; // outer: known yet
    QWidget *m_body = nullptr;
};

} // namespace tavix::ppimport

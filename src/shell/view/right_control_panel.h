#pragma once
// The right control panel: the output inspector over the main window's
// output window coordinator. The panel starts the coordinator when it is
// first shown and stops it (dispose) when it goes; the windows that are open
// stay open until the exit hook closes them. It feeds the inspector the
// coordinator's state (which windows are open, each role's last error, the
// display detection error) and answers its window toggles and display
// refresh. The inspector's data controller lives as long as the panel, so
// the selected monitor tab survives everything but a restart.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QWidget>
#include <memory>

namespace tavix::shell {

class Ds4OutputInspector;
class OutputInspectorController;

class TavixRightControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit TavixRightControlPanel(const ShellViewContext &context, QWidget *parent = nullptr);
    ~TavixRightControlPanel() override;

    Ds4OutputInspector *inspector() const { return m_inspector; }
    OutputInspectorController &inspectorData() const { return *m_controller; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ensureCoordinator();
    void sync();

    ShellViewContext m_context;
    live::OutputWindowCoordinator *m_coordinator = nullptr;
    std::unique_ptr<OutputInspectorController> m_controller;
    Ds4OutputInspector *m_inspector = nullptr;
};

} // namespace tavix::shell

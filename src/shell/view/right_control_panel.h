#pragma once
// The right control panel: the audience and stage outputs with their
// displays, a switch for each output window and the last error of each, and
// the display refresh. The panel starts the main window's output window
// coordinator when it is first shown and stops it (dispose) when it goes;
// the windows that are open stay open until the exit hook closes them. The
// monitors and layers of the output inspector come with its own work.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QWidget>

namespace tavix::ds4 {
class Ds4Button;
class Ds4ErrorLine;
class Ds4Label;
} // namespace tavix::ds4

namespace tavix::shell {

class TavixRightControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit TavixRightControlPanel(const ShellViewContext &context, QWidget *parent = nullptr);
    ~TavixRightControlPanel() override;

    ds4::Ds4Button *toggleButton(live::ManagedOutputRole role) const;
    QString displayText(live::ManagedOutputRole role) const;
    QString errorText(live::ManagedOutputRole role) const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct RoleRow {
        ds4::Ds4Label *display = nullptr;
        ds4::Ds4Button *toggle = nullptr;
        ds4::Ds4ErrorLine *error = nullptr;
    };
    void ensureCoordinator();
    void sync();
    const RoleRow &row(live::ManagedOutputRole role) const;

    ShellViewContext m_context;
    live::OutputWindowCoordinator *m_coordinator = nullptr;
    RoleRow m_audience;
    RoleRow m_stage;
    ds4::Ds4Button *m_refresh = nullptr;
    ds4::Ds4ErrorLine *m_detectionError = nullptr;
};

} // namespace tavix::shell

#pragma once
// The 52-high bar at the top of the operator window: the side bar toggle, the
// activity tabs with the search beside them, New presentation with the stage
// tools (the message and timer popovers, each with its status dot), Go Live
// (or, while something is live, End show), Settings and the account, and the
// window controls. Buttons with a command run it through the shell's command
// runner. Dragging the bar's empty parts moves the window.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QPointer>
#include <QWidget>

namespace tavix::ds4 {
class Ds4OverlayRoute;
class Ds4Button;
class Ds4HoldButton;
class Ds4IconButton;
class Ds4PageTabs;
class Ds4Pressable;
class TavixWindowControls;
} // namespace tavix::ds4

namespace tavix::shell {

class ToolbarMiddle;

class Ds4Toolbar : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Toolbar(const ShellViewContext &context, QWidget *parent = nullptr);

    ds4::Ds4Button *goLiveButton() const { return m_goLive; }
    ds4::Ds4HoldButton *endShowButton() const { return m_endShow; }
    ds4::Ds4PageTabs *pageTabs() const;
    ds4::Ds4IconButton *newPresentationButton() const { return m_new; }
    ds4::Ds4IconButton *messageTool() const { return m_message; }
    ds4::Ds4IconButton *timerTool() const { return m_timer; }
    QWidget *searchControl() const;
    ds4::TavixWindowControls *windowControls() const { return m_windowControls; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void run(const QString &commandId);
    void openStageTool(QWidget *button, const QString &label,
                       const std::function<QWidget *(ds4::Ds4OverlayRoute &)> &builder);

    ShellViewContext m_context;
    ToolbarMiddle *m_middle = nullptr;
    ds4::Ds4IconButton *m_new = nullptr;
    ds4::Ds4IconButton *m_message = nullptr;
    ds4::Ds4IconButton *m_timer = nullptr;
    ds4::Ds4Button *m_goLive = nullptr;
    QWidget *m_endShowGroup = nullptr;
    ds4::Ds4HoldButton *m_endShow = nullptr;
    ds4::Ds4Pressable *m_account = nullptr;
    ds4::TavixWindowControls *m_windowControls = nullptr;
};

} // namespace tavix::shell

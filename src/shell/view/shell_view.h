#pragma once
// The operator window's content:
//
//   ShellScaffold            the window's edge and backdrop, the overlay host
//     TavixShellView         "tavix-shell-root": toolbar, body, status bar,
//                            and the red tally border while something is live
//       body                 left rail | centre | right rail, each rail in a
//                            Ds4RailReveal with a resize divider on its inner
//                            edge
//
// Rail widths are resolved in design units (the window's width divided by
// the interface zoom) so that the zoom scales the rails with everything
// else; a divider drag stores the new width in the layout state.
//
// While a slide or stage editor is open in the show activity the toolbar,
// the status bar and both rails give way to the editor. The editors come
// with their own work; until then the centre offers to close the session.
//
// The show activity's left rail lists the library's folders, categories and
// playlists with the items of the open collection, and its centre the open
// presentation's slides; the full library sidebar and show workspace come
// with their own work and replace these. The scripture activity shows its
// rail and workspace (scripture_workspace.h), the media activity its
// workspace; the audio workspace is not part of this build: its activity
// shows an empty centre.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QPointer>
#include <QWidget>

namespace tavix::ds4 {
class Ds4RailReveal;
class OverlayHost;
} // namespace tavix::ds4

class QVBoxLayout;

namespace tavix::shell {

class Ds4OnAirStrip;
class Ds4StatusBar;
class Ds4Toolbar;
class TavixRightControlPanel;

// The 6 px grab area along a rail's inner edge; a drag resizes the rail.
class ShellResizeDivider : public QWidget {
    Q_OBJECT
public:
    // reversed: a drag to the left widens the rail (the right rail).
    ShellResizeDivider(bool reversed, QWidget *parent = nullptr);
    void setLimits(double width, double minWidth, double maxWidth);
    bool isDragging() const { return m_dragging; }
    bool isHovering() const { return m_hovering; }

    std::function<void(double width)> onChanged;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_reversed;
    double m_width = 0, m_min = 0, m_max = 0;
    bool m_hovering = false;
    bool m_dragging = false;
    double m_startX = 0;
    double m_startWidth = 0;
};

class TavixShellView : public QWidget {
    Q_OBJECT
public:
    explicit TavixShellView(const ShellViewContext &context, QWidget *parent = nullptr);
    ~TavixShellView() override;

    Ds4OnAirStrip *onAirStrip() const { return m_onAirStrip; }
    Ds4Toolbar *toolbar() const { return m_toolbar; }
    Ds4StatusBar *statusBar() const { return m_statusBar; }
    TavixRightControlPanel *rightPanel() const { return m_rightPanel; }
    QWidget *leftRail() const { return m_leftRail; }
    QWidget *rightRail() const { return m_rightRail; }
    QWidget *centre() const { return m_centre; }
    bool showsTallyBorder() const { return m_live; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    void layoutRails();
    void buildBars();
    void setLeftContent(core::ActivityId activity);
    void setCentreContent(core::ActivityId activity, bool editorOpen);

    ShellViewContext m_context;
    QVBoxLayout *m_column = nullptr;
    Ds4OnAirStrip *m_onAirStrip = nullptr;
    Ds4Toolbar *m_toolbar = nullptr;
    Ds4StatusBar *m_statusBar = nullptr;
    QWidget *m_body = nullptr;
    ds4::Ds4RailReveal *m_leftReveal = nullptr;
    ds4::Ds4RailReveal *m_rightReveal = nullptr;
    QWidget *m_leftRail = nullptr;
    QWidget *m_rightRail = nullptr;
    QWidget *m_leftContent = nullptr;
    QWidget *m_centre = nullptr;
    QWidget *m_centreContent = nullptr;
    ShellResizeDivider *m_leftDivider = nullptr;
    ShellResizeDivider *m_rightDivider = nullptr;
    TavixRightControlPanel *m_rightPanel = nullptr;
    std::optional<core::ActivityId> m_leftFor;
    std::optional<std::pair<core::ActivityId, bool>> m_centreFor;
    bool m_live = false;
    bool m_editorOpen = false;
};

// The window's edge and backdrop around the shell view, with the overlay
// host that draws the command palette above it.
class ShellScaffold : public QWidget {
    Q_OBJECT
public:
    explicit ShellScaffold(const ShellViewContext &context, QWidget *parent = nullptr);
    TavixShellView *shellView() const { return m_view; }
    ds4::OverlayHost *overlayHost() const { return m_overlay; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ds4::OverlayHost *m_overlay;
    TavixShellView *m_view;
};

} // namespace tavix::shell

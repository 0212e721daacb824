#pragma once
// The output window itself: a frameless top-level widget that paints
// DrawnOutputContent over the whole window, repaints every ~16 ms while the
// content animates, prepares the coming slides while idle, and carries the
// hover close button. QtOutputWindowManager
// is the program's window manager over it.
#include "core/clock.h"
#include "live/output_management.h"
#include "output/audience_diagnostics.h"
#include "output/drawn_output_content.h"
#include "output/output_window_program.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace tavix::output {

class OutputHoverCloseButton;

class OutputWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameIntervalMs = 16;

    OutputWindow(live::ManagedOutputRole role, core::Clock &clock, QWidget *parent = nullptr);
    ~OutputWindow() override;

    // Hands a stored configure to the drawing and repaints.
    void applyContent(const OutputConfigure &configure);
    const DrawnOutputContent &content() const { return m_content; }
    OutputHoverCloseButton *closeButton() const { return m_closeButton; }
    bool isAnimating() const { return m_frameTimer.isActive(); }
    // What the diagnostics overlay shows now (audience windows with
    // diagnostics on only); refreshed every 500 ms while on.
    const std::optional<AudienceDiagnosticsOverlayData> &diagnostics() const { return m_diagnostics; }
    bool diagnosticsTimerRunning() const { return m_diagnosticsTimer && m_diagnosticsTimer->isActive(); }
    static constexpr int kDiagnosticsRefreshMs = 500;

    // Runs when the close button is pressed.
    void setCloseAction(std::function<void()> action) { m_closeAction = std::move(action); }
    // Runs after every paint with the activation token painted.
    void setPaintedObserver(std::function<void(const QString &token)> observer) { m_painted = std::move(observer); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void nextFrame();
    void prepareAhead();
    void syncDiagnosticsTimer();
    void refreshDiagnostics();

    live::ManagedOutputRole m_role;
    core::Clock &m_clock;
    DrawnOutputContent m_content;
    OutputConfigure m_configure;
    bool m_configured = false;
    std::optional<AudienceDiagnosticsOverlayData> m_diagnostics;
    std::unique_ptr<core::Clock::Timer> m_diagnosticsTimer;
    QTimer m_frameTimer;
    QTimer m_prepareTimer;
    OutputHoverCloseButton *m_closeButton;
    std::function<void()> m_closeAction;
    std::function<void(const QString &)> m_painted;
};

// The window manager of the output program over a top-level widget. What X11
// desktops do not offer through Qt is accepted and left alone: there is no
// shadow to switch off but the drop-shadow hint, no per-window "all
// workspaces" state, and a frameless window has no resize or title buttons.
class QtOutputWindowManager final : public OutputWindowManager {
public:
    explicit QtOutputWindowManager(QWidget *window) : m_window(window) {}

    void ensureInitialized() override {}
    void waitUntilReadyToShow(std::function<void()> ready) override;
    void hide() override;
    void show() override;
    void focus() override;
    void close() override;
    void setOpacity(double opacity) override;
    void setBackgroundColor(const QColor &color) override;
    std::optional<qint64> windowNumber() override;
    void setTitleBarHidden() override;
    void setHasShadow(bool shadow) override;
    void setResizable(bool) override {}
    void setMinimizable(bool minimizable) override;
    void setMaximizable(bool maximizable) override;
    void setFullScreen(bool fullScreen) override;
    // Refuses a rectangle that lies off every screen; one that reaches past
    // them is cut to the screens' area.
    bool setBounds(const QRectF &bounds) override;
    bool setAlwaysOnTop(bool onTop) override;
    void setSkipTaskbar(bool) override {}
    void setVisibleOnAllWorkspaces(bool) override {}

private:
    void setFlag(Qt::WindowType flag, bool on);

    QWidget *m_window;
};

} // namespace tavix::output

#pragma once
// The operator's main window. It opens as a small launch window (at most
// 560 x 340, centred on the screen under the pointer) and supports launch mode:
// while on, the window cannot be resized, maximised, minimised or put in full
// screen, and the title bar offers no such buttons.
#include "host/main_window_channel.h"

#include <QMainWindow>
#include <QPointer>

namespace tavix::host {

class TavixMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TavixMainWindow(QWidget *parent = nullptr);

    // Sizes and centres the window as the small launch window.
    void placeAsLaunchWindow();
    void setLaunchMode(bool on);
    bool isInLaunchMode() const { return m_launchMode; }
    // The last geometry that was neither maximised nor full screen.
    QRect lastNormalGeometry() const { return m_lastNormal; }
    // Maximises unless in launch mode (which ignores the request).
    void zoom();
    // While on, a close request (title-bar button, the desktop) is refused
    // and reported as closeRequested() instead.
    void setPreventClose(bool on) { m_preventClose = on; }
    bool preventsClose() const { return m_preventClose; }

Q_SIGNALS:
    // Moves, resizes, maximise, unmaximise and restore: what the placement
    // saver listens to.
    void placementEvent();
    void closeRequested();
    // Maximised, restored, or in or out of full screen.
    void windowStateChanged();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void rememberNormalGeometry();

    bool m_launchMode = false;
    bool m_preventClose = false;
    QRect m_lastNormal;
};

// The in-process implementation of "tavix/main_window" over a main window.
// Holds the window weakly: once it is gone every call answers as for a
// missing window.
class QtMainWindowChannel final : public MainWindowChannel {
public:
    explicit QtMainWindowChannel(TavixMainWindow *window);

    std::optional<QString> getPlacement() override;
    bool applyPlacement(const QVariant &placement) override;
    bool applyCentred(const QVariant &size) override;
    bool applyCaptureFrame(const QVariant &size) override;
    void setLaunchMode(const QVariant &on) override;
    void fade(const QVariant &request, std::function<void(bool)> reply) override;

private:
    bool usable() const;
    QRect availableArea() const;

    QPointer<TavixMainWindow> m_window;
};

} // namespace tavix::host

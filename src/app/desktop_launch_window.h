#pragma once
// The hand-over's window operations on the real main window: the host channel
// first ("tavix/main_window"), the window itself where the operation is ours.
#include "app/launch_hand_over.h"
#include "host/main_window.h"

#include <QPointer>

namespace tavix::app {

class QtDesktopLaunchWindow final : public DesktopLaunchWindow {
public:
    QtDesktopLaunchWindow(host::TavixMainWindow *window, MainWindowPlacement placement, core::Clock &clock);

    void setOpacity(double opacity, std::function<void()> done) override;
    void setLaunchModeOff(std::function<void()> done) override;
    void setMinSize() override;
    void maximize() override;
    void applyPlacement(const QString &placement, std::function<void(bool)> done) override;
    void applyCentred(std::function<void(bool)> done) override;
    void animateOpacity(double opacity, int durationMs, std::function<void(bool)> done) override;
    void resizeAndCentre(QSize size) override;

private:
    QPointer<host::TavixMainWindow> m_window;
    MainWindowPlacement m_placement;
    core::Clock &m_clock;
};

} // namespace tavix::app

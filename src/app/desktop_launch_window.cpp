/*
 * Implements the hand-over's window operations for a real main window. Placement, launch mode and
 * host-driven fades go through MainWindowPlacement. Minimum size, maximising, direct opacity and
 * the fallback resize are done on the Qt window itself. The window is held by QPointer, so each
 * direct operation becomes a no-op once the window is gone.
 */
#include "app/desktop_launch_window.h"

#include "core/deadline.h"

#include <QGuiApplication>
#include <QScreen>

namespace tavix::app {

QtDesktopLaunchWindow::QtDesktopLaunchWindow(host::TavixMainWindow *window, MainWindowPlacement placement,
                                             core::Clock &clock)
    : m_window(window), m_placement(placement), m_clock(clock)
{}

// Asks the host for an instant fade (duration 0). When the host answers, or after 500 ms, the
// window's own opacity is set as well and done is called, so done runs even if the host stays
// silent.
void QtDesktopLaunchWindow::setOpacity(double opacity, std::function<void()> done)
{
    QPointer<host::TavixMainWindow> window = m_window;
    core::runWithLimit(
        m_clock, kOpacityRequestLimitMs,
        [this, opacity](core::Done d) { m_placement.fade(opacity, 0, [d](bool) { d(); }); },
        [window, opacity, done](bool) {
            if (window)
                window->setWindowOpacity(opacity);
            done();
        });
}

void QtDesktopLaunchWindow::setLaunchModeOff(std::function<void()> done)
{
    m_placement.setLaunchMode(false);
    done();
}

void QtDesktopLaunchWindow::setMinSize()
{
    if (m_window)
        m_window->setMinimumSize(kMinimumWindowSize);
}

void QtDesktopLaunchWindow::maximize()
{
    if (m_window)
        m_window->zoom();
}

void QtDesktopLaunchWindow::applyPlacement(const QString &placement, std::function<void(bool)> done)
{
    done(m_placement.applyPlacement(placement));
}

void QtDesktopLaunchWindow::applyCentred(std::function<void(bool)> done)
{
    done(m_placement.applyCentred());
}

void QtDesktopLaunchWindow::animateOpacity(double opacity, int durationMs, std::function<void(bool)> done)
{
    m_placement.fade(opacity, durationMs, std::move(done));
}

// Centres the window in the available area of its screen, or of the primary screen, shrinking a
// size that does not fit. Example: 1280 x 800 on a 1920 x 1040 area at (0, 40) lands at (320,
// 160).
void QtDesktopLaunchWindow::resizeAndCentre(QSize size)
{
    if (!m_window)
        return;
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the area is the requested size at the origin, so the window goes to
    // (0, 0).
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), size);
    const QSize s = size.boundedTo(area.size());
    m_window->setGeometry(
        QRect(area.topLeft() + QPoint((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s));
}

} // namespace tavix::app

/*
 * Main window of the host, with a fixed-size launch-card mode and a channel that reads and applies
 * the window's placement for callers outside Qt. On each move and resize outside maximised,
 * minimised or full-screen states the window records its normal geometry, so a maximised window
 * can still report where it would restore to, and it signals placement and state changes. Launch
 * mode freezes the size, hides the min/max and full-screen buttons and undoes any state change.
 * QtMainWindowChannel checks each request's type, decoded value and the window's usable state
 * before acting, and reports the outcome as a bool.
 */
#include "host/main_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

namespace tavix::host {

namespace {
constexpr int kLaunchWidth = 560;
constexpr int kLaunchHeight = 340;
} // namespace

TavixMainWindow::TavixMainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("tavix-main-window"));
    setWindowTitle(QStringLiteral("Tavix"));
}

void TavixMainWindow::placeAsLaunchWindow()
{
    // Prefers the screen under the mouse pointer, then the primary screen. With no screen at all
    // the geometry is left alone.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For example, a 1920 x 1080 available area at (0, 0) gives a 560 x 340 card at (680, 370). A
    // smaller area clamps the card to its own size.
    const int w = std::min(area.width(), kLaunchWidth);
    const int h = std::min(area.height(), kLaunchHeight);
    setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
}

void TavixMainWindow::setLaunchMode(bool on)
{
    // Stored even in full screen, so changeEvent enforces the mode from now on.
    m_launchMode = on;
    if (windowState() & Qt::WindowFullScreen)
        return; // the style is applied again when full screen ends
    if (on)
        setFixedSize(size());
    else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    Qt::WindowFlags f = windowFlags();
    f.setFlag(Qt::WindowMinMaxButtonsHint, !on);
    f.setFlag(Qt::WindowFullscreenButtonHint, !on);
    // The flags already match: there is nothing to tell the window system.
    if (f == windowFlags())
        return;
    // NOTE: setWindowFlags() hides a shown window and shows it again. On X11
    // that unmaps it, and the screen stays bare until the whole operator
    // window is shown and painted anew: the flash between the launch card and
    // the application. Once the native window exists it is told the new
    // buttons in place.
    if (QWindow *native = windowHandle()) {
        // overrideWindowFlags updates the widget's flags without the hide and show, and the native
        // window receives the same flags directly.
        overrideWindowFlags(f);
        native->setFlags(f);
        // Asked to be active as well: where no window manager hands it focus,
        // window shortcuts such as Ctrl+Q wait for an active window.
        if (isVisible())
            activateWindow();
    } else {
        // With no native window yet, nothing is shown that could be unmapped.
        setWindowFlags(f);
    }
}

void TavixMainWindow::zoom()
{
    // Launch mode never maximises.
    if (m_launchMode)
        return;
    // Records the geometry before maximising, so getPlacement can report the restore size.
    rememberNormalGeometry();
    showMaximized();
}

void TavixMainWindow::rememberNormalGeometry()
{
    // Geometry in these states is not the normal one and would overwrite the saved value.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    m_lastNormal = geometry();
}

void TavixMainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // Both moves and resizes record the normal geometry and tell listeners that the placement
    // changed.
    rememberNormalGeometry();
    Q_EMIT placementEvent();
}

void TavixMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    rememberNormalGeometry();
    Q_EMIT placementEvent();
}

void TavixMainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // Launch mode refuses maximise, minimise and full screen from anywhere
    // (window manager keys included): put the window back.
    if (m_launchMode && (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        // Listeners are not told of the refused state; the return to the normal state arrives as
        // its own change event.
        setWindowState(Qt::WindowNoState);
        return;
    }
    Q_EMIT placementEvent();
    Q_EMIT windowStateChanged();
}

void TavixMainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_preventClose) {
        QMainWindow::closeEvent(event);
        return;
    }
    // Ignoring the event keeps the window open, and whoever handles closeRequested decides what
    // happens next.
    event->ignore();
    Q_EMIT closeRequested();
}

QtMainWindowChannel::QtMainWindowChannel(TavixMainWindow *window) : m_window(window) {}

bool QtMainWindowChannel::usable() const
{
    // All three apply calls leave a full-screen or minimised window alone; a maximised one is
    // still usable.
    return m_window && !(m_window->windowState() & (Qt::WindowFullScreen | Qt::WindowMinimized));
}

QRect QtMainWindowChannel::availableArea() const
{
    // Uses the window's current screen, then the primary. An empty rect means no screen and makes
    // the apply calls fail.
    QScreen *screen = m_window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

std::optional<QString> QtMainWindowChannel::getPlacement()
{
    if (!m_window || (m_window->windowState() & Qt::WindowFullScreen))
        return std::nullopt;
    // While maximised, the saved normal geometry is encoded with the zoomed flag, so a restore
    // lands at the size from before maximising. If none was saved, the current geometry is used.
    const bool zoomed = m_window->windowState() & Qt::WindowMaximized;
    QRect normal =
        zoomed && m_window->lastNormalGeometry().isValid() ? m_window->lastNormalGeometry() : m_window->geometry();
    return MainWindowGeometry::encode(normal, zoomed);
}

bool QtMainWindowChannel::applyPlacement(const QVariant &placement)
{
    // Only a string placement is accepted.
    if (!m_window || placement.typeId() != QMetaType::QString || !usable())
        return false;
    const auto decoded = MainWindowGeometry::decode(placement.toString());
    if (!decoded)
        return false;
    QList<QRectF> screens;
    for (QScreen *s : QGuiApplication::screens())
        screens.append(QRectF(s->availableGeometry()));
    // A frame that placementVisible rejects against the current screens' available areas is not
    // applied.
    if (!MainWindowGeometry::placementVisible(decoded->frame, screens))
        return false;
    m_window->setGeometry(decoded->frame.toRect());
    // The normal geometry is set first, so un-maximising later returns to it. zoom() is skipped
    // when the window is already maximised.
    if (decoded->zoomed && !(m_window->windowState() & Qt::WindowMaximized))
        m_window->zoom();
    return true;
}

bool QtMainWindowChannel::applyCentred(const QVariant &size)
{
    const auto wanted = MainWindowGeometry::centredSize(size);
    if (!wanted || !usable())
        return false;
    const QRect area = availableArea();
    if (area.isEmpty())
        return false;
    // Clamped to the available area, then centred.
    const int w = std::min<int>(area.width(), static_cast<int>(wanted->width()));
    const int h = std::min<int>(area.height(), static_cast<int>(wanted->height()));
    m_window->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    return true;
}

bool QtMainWindowChannel::applyCaptureFrame(const QVariant &size)
{
    const auto wanted = MainWindowGeometry::centredSize(size);
    if (!wanted || !usable())
        return false;
    const QRect area = availableArea();
    if (area.isEmpty())
        return false;
    // Not clamped: the size is applied as asked, centred horizontally at the top of the area.
    // Success means the window actually ended up with exactly that size.
    const int w = static_cast<int>(wanted->width());
    const int h = static_cast<int>(wanted->height());
    m_window->setGeometry(area.x() + (area.width() - w) / 2, area.y(), w, h);
    return m_window->geometry().size() == QSize(w, h);
}

void QtMainWindowChannel::setLaunchMode(const QVariant &on)
{
    // Ignored unless the value is a bool.
    if (m_window && on.typeId() == QMetaType::Bool)
        m_window->setLaunchMode(on.toBool());
}

void QtMainWindowChannel::fade(const QVariant &request, std::function<void(bool)> reply)
{
    const auto f = MainWindowGeometry::fade(request);
    if (!m_window || !f) {
        reply(false);
        return;
    }
    // Parented to the window, so deleting the window deletes the animation, which triggers
    // destroyed.
    auto *animation = new QPropertyAnimation(m_window, "windowOpacity", m_window);
    // Seconds become milliseconds, truncated: 0.25 s gives 250 ms.
    animation->setDuration(static_cast<int>(f->durationSeconds * 1000.0));
    animation->setStartValue(m_window->windowOpacity());
    animation->setEndValue(f->opacity);
    // Fading out starts slowly (InCubic); fading in ends slowly (OutCubic).
    animation->setEasingCurve(m_window->windowOpacity() > f->opacity ? QEasingCurve::InCubic : QEasingCurve::OutCubic);
    // Exactly one reply: true when the fade ran to its end, false when the
    // window (and with it the animation) went away first.
    auto replied = std::make_shared<bool>(false);
    QObject::connect(animation, &QPropertyAnimation::finished, [reply, replied] {
        if (!std::exchange(*replied, true))
            reply(true);
    });
    // With DeleteWhenStopped the animation is also destroyed after it finishes, so both signals
    // fire on a normal end, and the flag keeps only the first one, true.
    QObject::connect(animation, &QObject::destroyed, [reply, replied] {
        if (!std::exchange(*replied, true))
            reply(false);
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tavix::host

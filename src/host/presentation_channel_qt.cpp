/*
 * Puts top-level widgets into and out of a frameless, always-on-top projector state and sizes them
 * to whole screens, for the presentation channel's three calls. QtPresentationChannel turns a
 * native window number, or none, into a widget through windowFor and hands it to
 * ProjectorWindowMode. ProjectorWindowMode keeps, per widget, the flags it had before begin and
 * the last rectangle it was asked to cover. Once a begin with a window has run, screen geometry
 * changes, additions and removals lead to screensChanged, which covers each window that has a
 * target again. end restores the saved flags without the on-top hint and forgets the window.
 */
#include "host/presentation_channel_qt.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tavix::host {

namespace {

// Changing flags re-creates the native window and hides it; show it again.
void setFlags(QWidget *window, Qt::WindowFlags flags)
{
    // Equal flags return early, so a repeated keepOnTop or begin does not re-create the native
    // window.
    if (window->windowFlags() == flags)
        return;
    // Visibility is read before setWindowFlags because that call hides the window; only a window
    // that was shown is shown again, and a hidden one stays hidden.
    const bool visible = window->isVisible();
    window->setWindowFlags(flags);
    if (visible)
        window->show();
}

void keepOnTop(QWidget *window)
{
    setFlags(window, window->windowFlags() | Qt::WindowStaysOnTopHint);
}

} // namespace

ProjectorWindowMode &ProjectorWindowMode::instance()
{
    // Created once on the heap as a child of the application object, so it goes away with that
    // object.
    static auto *mode = new ProjectorWindowMode(QCoreApplication::instance());
    return *mode;
}

void ProjectorWindowMode::begin(QWidget *window)
{
    // The count rises even when no window resolved, so begin and end still pair up for callers
    // whose window was not found.
    ++m_activeSessions;
    if (!window)
        return;
    // Only the first begin records flags, so end restores what the window had before projector
    // mode however often begin ran. The destroyed connection drops the entry when the widget is
    // deleted.
    if (!m_windows.contains(window)) {
        m_windows.insert(window, State{window->windowFlags(), std::nullopt});
        connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    }
    // Qt::Window makes even a child widget a top-level window before the frame is stripped.
    setFlags(window, window->windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    if (window->isVisible())
        window->raise();
    // Watching starts at the first begin with a window and stays on afterwards.
    watchScreens();
}

void ProjectorWindowMode::end(QWidget *window)
{
    // Clamped at zero so an unmatched end cannot drive the count negative.
    m_activeSessions = std::max(m_activeSessions - 1, 0);
    if (!window)
        return;
    if (const auto it = m_windows.find(window); it != m_windows.end()) {
        const Qt::WindowFlags flags = it->flags;
        m_windows.erase(it);
        // The destroyed connection goes with the entry, so a later begin that connects again does
        // not leave two connections.
        disconnect(window, &QObject::destroyed, this, nullptr);
        // The saved flags come back with the on-top hint always removed, even if the window had it
        // before begin.
        setFlags(window, flags & ~Qt::WindowStaysOnTopHint);
    } else {
        // A window not begun here only loses the on-top hint; its frame stays as it is.
        setFlags(window, window->windowFlags() & ~Qt::WindowStaysOnTopHint);
    }
}

bool ProjectorWindowMode::cover(QWidget *window, const QRectF &rect)
{
    if (!window)
        return false;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    const auto frame = screenFrameForRect(rect, screens);
    if (!frame)
        return false;
    // Only a window in projector mode remembers the target for re-covering and is put on top
    // again; any other window is only moved.
    if (const auto it = m_windows.find(window); it != m_windows.end()) {
        it->target = rect;
        keepOnTop(window);
    }
    window->setGeometry(*frame);
    window->update();
    return true;
}

bool ProjectorWindowMode::isInProjectorMode(const QWidget *window) const
{
    return m_windows.contains(window);
}

std::optional<QRectF> ProjectorWindowMode::target(const QWidget *window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? std::nullopt : it->target;
}

std::optional<QRect> ProjectorWindowMode::screenFrameForRect(const QRectF &rect, const QList<QRect> &screens)
{
    // Non-finite or non-positive sizes are rejected first. Example: rect (1800,0,400,100) over
    // screens (0,0,1920,1080) and (1920,0,1920,1080) overlaps them by 120*100=12000 and
    // 280*100=28000, so the second screen's geometry is returned.
    const bool finite = std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
                        std::isfinite(rect.height());
    if (!finite || rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    std::optional<QRect> best;
    double bestArea = 0;
    for (const QRect &screen : screens) {
        const QRectF overlap = QRectF(screen).intersected(rect);
        const double area = overlap.isEmpty() ? 0.0 : overlap.width() * overlap.height();
        // Strictly greater keeps the earlier screen on a tie and skips screens with no overlap, so
        // the result stays empty when nothing overlaps.
        if (area > 0 && area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

void ProjectorWindowMode::screensChanged()
{
    // Copy first: covering may touch the map.
    QList<QPair<QPointer<QWidget>, QRectF>> targets;
    // QPointer lets a widget deleted during an earlier cover be skipped instead of used.
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        if (it->target)
            targets.append({QPointer<QWidget>(const_cast<QWidget *>(it.key())), *it->target});
    for (const auto &[window, rect] : targets)
        if (window)
            cover(window, rect);
}

void ProjectorWindowMode::watchScreens()
{
    if (m_watchingScreens)
        return;
    m_watchingScreens = true;
    // Each screen, present now or added later, gets geometryChanged connected once; the flag keeps
    // repeated begins from stacking connections.
    auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &ProjectorWindowMode::screensChanged);
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // A new screen may now overlap a target more than the old one, so the windows are covered
    // again at once.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        screensChanged();
    });
    // Qt drops the screen from screens() only after this signal: look again on the next turn.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this] { QMetaObject::invokeMethod(this, &ProjectorWindowMode::screensChanged, Qt::QueuedConnection); });
}

QWidget *QtPresentationChannel::findWindow(std::optional<qint64> windowId)
{
    const auto windows = QApplication::topLevelWidgets();
    if (windowId) {
        // An id matches only a widget that has a native window now; the non-zero check keeps
        // widgets without one from matching.
        for (QWidget *window : windows)
            if (window->isWindow() && window->internalWinId() != 0 &&
                static_cast<qint64>(window->internalWinId()) == *windowId)
                return window;
        return nullptr;
    }
    // Without an id the active window comes first, then the first visible top-level widget in
    // topLevelWidgets order.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *window : windows)
        if (window->isWindow() && window->isVisible())
            return window;
    return nullptr;
}

QWidget *QtPresentationChannel::windowFor(std::optional<qint64> windowId)
{
    if (QWidget *window = findWindow(windowId)) {
        // Only ids that resolved are recorded; an id never found here stays unresolved later.
        if (windowId)
            m_known.insert(*windowId, window);
        return window;
    }
    if (!windowId)
        return nullptr;
    const auto it = m_known.constFind(*windowId);
    if (it == m_known.cend())
        return nullptr;
    // A null QPointer means the widget was deleted; its entry is dropped and nothing is returned.
    if (!*it) {
        m_known.erase(it);
        return nullptr;
    }
    return *it;
}

void QtPresentationChannel::beginProjectorMode(const OJson &arguments)
{
    // A null widget still counts a session inside begin.
    m_mode.begin(windowFor(core::PresentationArguments::windowId(arguments)));
}

void QtPresentationChannel::endProjectorMode(const OJson &arguments)
{
    m_mode.end(windowFor(core::PresentationArguments::windowId(arguments)));
}

bool QtPresentationChannel::coverDisplay(const OJson &arguments)
{
    QWidget *window = windowFor(core::PresentationArguments::windowId(arguments));
    // cover returns false for a null window as well as for an unusable rectangle.
    return m_mode.cover(window, core::PresentationArguments::rect(arguments));
}

} // namespace tavix::host

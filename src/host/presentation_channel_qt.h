#pragma once
// The Qt side of the presentation channel ("tavix/macos_presentation") and the
// projector window mode behind it.
//
// On Linux a projector window is a frameless top-level window kept above
// others (Qt::WindowStaysOnTopHint, _NET_WM_STATE_ABOVE on X11) whose geometry
// is the whole geometry of one screen. What the desktop offers beyond that is
// not reachable through Qt and is left alone: there is no dock or menu bar to
// auto-hide (the session count is kept all the same, so begin and end pair up
// as callers expect), no per-window "all workspaces" or "ignore in window
// cycle" state, and no window level above the panels other than "above".
//
// Threading: UI thread only; the state is process-wide like the windows.
#include "core/windows/presentation_channel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <optional>

namespace tavix::host {

class ProjectorWindowMode final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject; // tests make their own
    // The process-wide instance.
    static ProjectorWindowMode &instance();

    // Counts a session; when `window` is given, strips its frame, keeps it on
    // top and raises it. A second begin for one window keeps the flags it had
    // before the first.
    void begin(QWidget *window);
    // Lowers the count (never below 0); the window, when given, gets back the
    // flags it had before its first begin and leaves the on-top state.
    void end(QWidget *window);
    // Gives the window the whole geometry of the screen that overlaps `rect`
    // most. False (nothing changes) for an empty or non-finite rectangle or
    // one that lies off every screen.
    bool cover(QWidget *window, const QRectF &rect);

    int activeSessions() const { return m_activeSessions; }
    bool isInProjectorMode(const QWidget *window) const;
    // The rectangle the window was last asked to cover, while in projector mode.
    std::optional<QRectF> target(const QWidget *window) const;

    // The screen geometry overlapping `rect` most (ties: the earlier screen),
    // none when no screen overlaps it. Global coordinates, y downwards.
    static std::optional<QRect> screenFrameForRect(const QRectF &rect, const QList<QRect> &screens);

    // Covers again every window in projector mode that has a target; runs on
    // every change of the screens once a window has begun.
    void screensChanged();

private:
    struct State {
        Qt::WindowFlags flags;
        std::optional<QRectF> target;
    };
    void watchScreens();

    int m_activeSessions = 0;
    QHash<const QWidget *, State> m_windows;
    bool m_watchingScreens = false;
};

class QtPresentationChannel final : public core::PresentationChannel {
public:
    explicit QtPresentationChannel(ProjectorWindowMode &mode = ProjectorWindowMode::instance()) : m_mode(mode) {}

    void beginProjectorMode(const OJson &arguments) override;
    void endProjectorMode(const OJson &arguments) override;
    bool coverDisplay(const OJson &arguments) override;

    // The top-level widget whose native window is `windowId`; without an id
    // the active window, else the first visible top-level window.
    static QWidget *findWindow(std::optional<qint64> windowId);

private:
    // findWindow, and for an id that no native window has now, the widget
    // that id named when this channel last found it.
    QWidget *windowFor(std::optional<qint64> windowId);

    ProjectorWindowMode &m_mode;
    // NOTE: a change of window flags (projector mode makes one) replaces a
    // widget's native window and with it its number, while the caller keeps
    // the number it began with. Every number found stays tied to its widget.
    QHash<qint64, QPointer<QWidget>> m_known;
};

} // namespace tavix::host

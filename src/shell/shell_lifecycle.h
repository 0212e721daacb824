#pragma once
// The operator window's life as the shell sees it. When the shell first
// shows: the remote-control host is started, the window starts intercepting
// close requests, cloud backup is scheduled, and the window's maximised and
// full-screen state is copied into the layout state (and kept in step from
// then on). When the operator closes the window: a pending cloud backup gets
// one last, bounded run (5 s at most, errors ignored), then interception is
// switched off and the window really closes.
//
// The close sequence runs once: further close requests while it runs, or
// after, do nothing. The shell closes no output window itself; the exit
// hook does that after the window has gone.
//
// Threads: UI thread only. Timers come from the injected Clock.
#include "core/clock.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>

namespace tavix::core {
class AppLayoutController;
}

namespace tavix::shell {

// What the shell needs of the desktop window.
class ShellWindowManager {
public:
    virtual ~ShellWindowManager() = default;
    // While on, a close request (title-bar button, the desktop) arrives as
    // ShellWindowLifecycle::requestClose instead of closing the window.
    virtual void setPreventClose(bool on) = 0;
    virtual bool isMaximized() const = 0;
    virtual bool isFullScreen() const = 0;
    virtual void close() = 0;
};

class ShellWindowLifecycle : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kBackupFlushLimitMs = 5000;

    struct Dependencies {
        ShellWindowManager &window;
        core::AppLayoutController &layout;
        core::Clock &clock;
        // Each may be empty (that service is not part of this build).
        std::function<void()> startRemoteControl;
        std::function<void()> startCloudBackupSoon;
        // The backup's last run; it ends at once when there is nothing to
        // send or something is on air.
        std::function<QFuture<void>()> flushBackupOnQuit;
    };

    explicit ShellWindowLifecycle(Dependencies deps, QObject *parent = nullptr);
    ~ShellWindowLifecycle() override;

    // Once, when the shell is first shown.
    void start();
    // The window was maximised, restored, or entered or left full screen.
    void onWindowStateChanged();
    // The operator (or the desktop) asked the window to close.
    void requestClose();
    bool isClosing() const { return m_closing; }

signals:
    // The window was asked to close for good.
    void closed();

private:
    void finishClose();

    Dependencies m_deps;
    bool m_started = false;
    bool m_closing = false;
    bool m_finished = false;
    std::unique_ptr<core::Clock::Timer> m_flushLimit;
};

} // namespace tavix::shell

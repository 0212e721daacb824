#pragma once
// The operator window's shell as the application shows it after the
// hand-over: the scaffold over the application context's shell session, and
// the window's life (close interception, the bounded close sequence, the
// maximised and full-screen state mirrored into the layout).
//
// Threads: UI thread only.
#include "shell/shell_lifecycle.h"

#include <QPointer>
#include <QWidget>

namespace tavix::host {
class TavixMainWindow;
}

namespace tavix::app {

class AppContext;

// The window manager the shell needs, over the main window. A window that is
// gone answers not maximised, not full screen, and ignores the rest.
class QtShellWindowManager final : public shell::ShellWindowManager {
public:
    explicit QtShellWindowManager(host::TavixMainWindow *window);
    void setPreventClose(bool on) override;
    bool isMaximized() const override;
    bool isFullScreen() const override;
    void close() override;

private:
    QPointer<host::TavixMainWindow> m_window;
};

// The shell for TavixApp's shell factory. The context must outlive it.
QWidget *buildShellWindow(AppContext &context, QWidget *parent);

} // namespace tavix::app

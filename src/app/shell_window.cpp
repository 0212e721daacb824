#include "app/shell_window.h"

#include "app/app_context.h"
#include "ds4/dialogs.h"
#include "host/main_window.h"
#include "shell/active_library.h"
#include "shell/shell_session.h"
#include "shell/view/shell_view.h"

namespace tavix::app {

QtShellWindowManager::QtShellWindowManager(host::TavixMainWindow *window) : m_window(window) {}

void QtShellWindowManager::setPreventClose(bool on)
{
    if (m_window)
        m_window->setPreventClose(on);
}

bool QtShellWindowManager::isMaximized() const
{
    return m_window && (m_window->windowState() & Qt::WindowMaximized);
}

bool QtShellWindowManager::isFullScreen() const
{
    return m_window && (m_window->windowState() & Qt::WindowFullScreen);
}

void QtShellWindowManager::close()
{
    // NOTE: the request may come from inside the close event that started
    // the sequence, where Qt ignores a nested close; it is made once that
    // event is over.
    if (m_window)
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
}

namespace {

// Owns the window manager and the life cycle for as long as the shell shows.
class ShellWindowHost final : public QObject {
public:
    ShellWindowHost(AppContext &context, QWidget *scaffold)
        : QObject(scaffold), m_manager(context.window()),
          m_lifecycle(
              shell::ShellWindowLifecycle::Dependencies{m_manager, context.appLayout(), context.clock(), {}, {}, {}})
    {
        if (host::TavixMainWindow *window = context.window()) {
            connect(window, &host::TavixMainWindow::closeRequested, &m_lifecycle,
                    &shell::ShellWindowLifecycle::requestClose);
            connect(window, &host::TavixMainWindow::windowStateChanged, &m_lifecycle,
                    &shell::ShellWindowLifecycle::onWindowStateChanged);
        }
        m_lifecycle.start();
    }

private:
    QtShellWindowManager m_manager;
    shell::ShellWindowLifecycle m_lifecycle;
};

} // namespace

QWidget *buildShellWindow(AppContext &context, QWidget *parent)
{
    shell::ShellSession &session = context.shellSession();
    const shell::ShellViewContext view{
        context.appLayout(),
        session.data(),
        session.actions(),
        session.contentActions(),
        session.commands(),
        session.slideEditor(),
        session.stageEditor(),
        context.outputManagement(),
        context.productionRuntime(),
        context.audienceLayers(),
        session.settingsSection(),
        context.activeLibrary().scope(),
        &context.account(),
        context.clock(),
        [&context]() -> live::OutputWindowCoordinator & { return context.outputWindowCoordinator(); },
        context.panelFocusRegistry(),
        context.panelFocusSink(),
    };
    auto *scaffold = new shell::ShellScaffold(view, parent);
    session.notices().setSink(
        [scaffold](const QString &title, const QString &message) { ds4::showDs4Notice(scaffold, title, message); });
    if (context.window())
        new ShellWindowHost(context, scaffold);
    return scaffold;
}

} // namespace tavix::app

/*
 * Runs an output window as its own process, tied to the main window's life. It reads the socket
 * arguments from the command line, builds the window and its program over a link to the main
 * window, then runs the Qt event loop. Content arrives only through the program's content
 * callback, which passes each configure message to the window. A queued quit ends the loop when
 * the program reports itself closed or the link disconnects. The program is started and the link
 * connected just before exec, and the link is flushed after exec returns.
 */
#include "app/output_window_entry.h"

#include "core/clock.h"
#include "core/fonts/shipped_fonts.h"
#include "core/log.h"
#include "host/multi_window_host.h"
#include "host/presentation_channel_qt.h"
#include "output/output_window_program.h"
#include "output/view/output_test_hooks.h"
#include "output/view/output_window.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace tavix::app {

int runOutputWindow(QApplication &application, const WindowArguments &arguments)
{
    // Die with the main window, however it ends.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent exited before prctl took effect, this process was reparented, so its parent id
    // changed and no signal would ever come; it exits quietly with status 0.
    if (getppid() != parent)
        return 0; // the parent ended before the line above

    const auto link = host::ChildLinkArguments::fromCommandLine(application.arguments());
    if (!link) {
        std::fprintf(stderr, "tavix: an output window is started by the main window "
                             "(--window-server, --window-token and --window-id are missing)\n");
        return 2;
    }

    core::registerShippedFonts();
    // Any role other than "stage", including an empty one, runs the window as the audience output.
    const auto role =
        arguments.role == QLatin1String("stage") ? live::ManagedOutputRole::stage : live::ManagedOutputRole::audience;
    core::Clock &clock = core::SystemClock::instance();

    host::QtMultiWindowChild windows(*link);
    output::OutputWindow window(role, clock);
    output::QtOutputWindowManager windowManager(&window);
    host::QtPresentationChannel presentation;
    output::OutputWindowProgram program(
        role, {windows, windowManager, presentation, clock,
               [&window](const output::OutputConfigure &configure) { window.applyContent(configure); }});
    window.setCloseAction([&program] { program.requestClose(); });
    if (output::outputTestHooksEnabled())
        output::installOutputTestHooks(program, window);

    // The window closing ends the program, shown or not.
    application.setQuitOnLastWindowClosed(false);
    QObject::connect(&program, &output::OutputWindowProgram::changed, &application, [&program] {
        if (program.state().closed)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
    QObject::connect(&windows, &host::QtMultiWindowChild::disconnected, &application, [] {
        core::devLog(QStringLiteral("output window: the main window is gone, closing"));
        // Queued like the close above: a quit asked for before exec() is lost.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });

    program.start();
    windows.connectToHost();
    const int status = application.exec();
    windows.flush();
    return status;
}

} // namespace tavix::app

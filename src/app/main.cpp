// Entry point. Reads the window argument, then runs either the operator window
// (launch window, boot behind the launch card, hand-over) or an output window.
#include "app/boot.h"
#include "app/boot_screen.h"
#include "app/command_line.h"
#include "app/desktop_launch_window.h"
#include "app/output_window_entry.h"
#include "app/placement_saver.h"
#include "app/shell_window.h"
#include "app/tavix_app.h"
#include "app/third_party_licenses.h"
#include "app/window_arguments.h"
#include "core/fonts/shipped_fonts.h"
#include "core/log.h"
#include "core/utils.h"
#include "ds4/environment.h"
#include "ds4/menus.h"
#include "host/main_window.h"
#include "live/output_management.h"
#include "live/output_window_coordinator.h"
#include "settings/general_settings_controller.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace tavix;

namespace {

// How long a second copy shows that Tavix is already running before it exits.
constexpr int kAlreadyRunningCardMs = 4000;

// bench/startup: with TAVIX_BENCH_EXIT_WHEN_SHOWN set, print when the
// application was shown (epoch ms) and, a second later, the resident memory,
// then quit.
void reportForBenchmark()
{
    if (!qEnvironmentVariableIsSet("TAVIX_BENCH_EXIT_WHEN_SHOWN"))
        return;
    std::printf("shown-epoch-ms=%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
    QTimer::singleShot(1000, [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray &line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    std::printf("idle-rss-kb=%s\n", line.mid(6).trimmed().split(' ').value(0).constData());
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

// bench/memory: with TAVIX_BENCH_AUDIENCE_IDLE_MS set, turn the audience
// output on once shown (on the first display, as an operator would choose it),
// print "audience-on" when its window is up, and quit that many milliseconds
// later, so a script can read the memory of every process while idle.
void openAudienceForBenchmark(const std::shared_ptr<app::AppContext> &context)
{
    const int idleMs = qEnvironmentVariableIntValue("TAVIX_BENCH_AUDIENCE_IDLE_MS");
    if (idleMs <= 0 || !context)
        return;
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [context, poll, idleMs, asked = false]() mutable {
        live::OutputManagementController &outputs = context->outputManagement();
        live::OutputWindowCoordinator &coordinator = context->outputWindowCoordinator();
        if (!asked) {
            if (outputs.state().discoveredDisplays.isEmpty())
                return;
            outputs.assignDisplay(live::ManagedOutputRole::audience, outputs.state().discoveredDisplays.first().id);
            coordinator.toggleOutputWindow(live::ManagedOutputRole::audience);
            asked = true;
            return;
        }
        if (!coordinator.isOutputActive(live::ManagedOutputRole::audience))
            return;
        poll->deleteLater();
        std::printf("audience-on\n");
        std::fflush(stdout);
        QTimer::singleShot(idleMs, [] { QCoreApplication::quit(); });
    });
    poll->start();
}

int runMainWindow(QApplication &qapp)
{
    core::registerShippedFonts();
    // Pickers of the settings forms open the design-system menu.
    ds4::ds4InstallMenuPresenter();
    const bool platformDark = ds4::ds4PaletteIsDark(QGuiApplication::palette());
    core::Clock &clock = core::SystemClock::instance();

    host::TavixMainWindow window;
    window.placeAsLaunchWindow();
    host::QtMainWindowChannel channel(&window);
    app::MainWindowPlacement placement(&channel);

    app::BootProgress progress;
    app::MigratingFlag migrating;
    auto *gate = new app::BootGate(&progress, &migrating, platformDark);
    window.setCentralWidget(gate);

    app::Boot boot(&progress, &migrating, {.window = &window, .clock = &clock});
    std::unique_ptr<app::MainWindowPlacementSaver> saver;

    // Exit: flush the placement (1 s), then close the database; 3 s in all.
    // Then the output windows are stopped, within their own 3 s bound.
    QObject::connect(&qapp, &QCoreApplication::aboutToQuit, [&] {
        QEventLoop loop;
        bool exited = false;
        const auto context = boot.result().context;
        const bool outputs = context && context->hasOutputWindows();
        app::runExitHook(
            [&](core::Done done) {
                auto close = [&boot, done, context, outputs] {
                    boot.closeDatabase();
                    if (outputs)
                        context->outputWindowCoordinator().closeOutputWindowsBeforeExit(done);
                    else
                        done();
                };
                if (saver)
                    saver->flush(close);
                else
                    close();
            },
            clock,
            [&] {
                exited = true;
                loop.quit();
            },
            outputs ? 6000 : 3000);
        if (!exited)
            loop.exec();
    });

    QObject::connect(&boot, &app::Boot::failed, gate, [gate, &boot](const QString &error) {
        gate->bootFailed(error, [] { QCoreApplication::exit(1); });
        // A second copy says so on the card and in the terminal, then leaves
        // by itself; the running copy keeps the data folder.
        if (boot.failedAsAlreadyRunning()) {
            std::fprintf(stderr, "tavix: %s\n", error.toLocal8Bit().constData());
            QTimer::singleShot(kAlreadyRunningCardMs, [] { QCoreApplication::exit(1); });
        }
    });
    QObject::connect(&boot, &app::Boot::succeeded, gate, [&] {
        const core::GeneralSettings settings = boot.result().settings;
        auto context = boot.result().context;
        gate->bootSucceeded(
            [context, platformDark](QWidget *parent) {
                return new app::TavixApp(
                    context, [context](QWidget *shellParent) { return app::buildShellWindow(*context, shellParent); },
                    platformDark, parent);
            },
            [&, settings, context](auto showApp, std::function<void()> done) {
                const app::LaunchPreferences prefs{settings.mainWindowPlacement.value_or(QString()),
                                                   settings.openWindowMaximized};
                auto desktop = std::make_shared<app::QtDesktopLaunchWindow>(&window, placement, clock);
                app::runLaunchHandOver(ds4::Ds4Environment::instance().reducedMotion(), prefs, showApp, desktop, clock,
                                       [&, context, done](bool placed) {
                                           if (placed) {
                                               saver = std::make_unique<app::MainWindowPlacementSaver>(
                                                   [&] { return placement.getPlacement(); },
                                                   [context](const QString &text, core::Done written) {
                                                       context->generalSettings().setMainWindowPlacement(text).then(
                                                           [written](QFuture<void>) { written(); });
                                                   },
                                                   [&] { return bool(window.windowState() & Qt::WindowFullScreen); },
                                                   clock);
                                               QObject::connect(&window, &host::TavixMainWindow::placementEvent,
                                                                [&] { saver->onWindowEvent(); });
                                           }
                                           done();
                                           reportForBenchmark();
                                           openAudienceForBenchmark(context);
                                       });
            });
    });

    // The launch window is shown in launch mode first; only then does the boot start.
    placement.setLaunchMode(true);
    window.show();
    boot.start();
    const int status = qapp.exec();
    saver.reset();
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Before Qt: these must work without a display.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (app::commandLineRequest(arguments)) {
    case app::CommandLineRequest::help:
        std::fputs(app::usageText().toLocal8Bit().constData(), stdout);
        return 0;
    case app::CommandLineRequest::version:
        std::fputs(app::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case app::CommandLineRequest::run:
        break;
    }
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QApplication::setApplicationVersion(QString::fromLatin1(core::kAppVersion));
    QApplication app(argc, argv);
    app::registerThirdPartyLicenses();
    const auto args = app::WindowArguments::fromCommandLine(app.arguments());
    if (args.kind == app::WindowKind::Output)
        return app::runOutputWindow(app, args);
    return runMainWindow(app);
}

// Entry point. Reads the window argument, then runs either the operator window
// or an output window in this process.
#include "app/window_arguments.h"
#include "core/app_bootstrap.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/utils.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

using namespace tavix;

namespace {

int runMainWindow(QApplication &app)
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavix"));
    window.setObjectName(QStringLiteral("tavix-main-window"));
    auto *label = new QLabel(&window);
    label->setObjectName(QStringLiteral("tavix-boot-status"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    window.setCentralWidget(label);
    window.resize(560, 340);

    label->setText(QStringLiteral("Preparing Tavix…"));
    window.show();
    try {
        core::AppBootstrapService service(std::make_shared<core::AppInstallPathsResolver>(),
                                          std::make_shared<core::PackagedSeedBundleLocator>());
        const auto result = service.bootstrap();
        label->setText(QStringLiteral("Tavix %1\n%2").arg(QString::fromLatin1(core::kAppVersion), result.paths.root));
    } catch (...) {
        const QString why = core::errorInWords(std::current_exception(), QStringLiteral("That didn't finish. Try again in a moment."));
        core::devLog(QStringLiteral("Boot failed: ") + why);
        label->setText(QStringLiteral("Tavix could not start.\n") + why);
    }
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication::setApplicationName(QStringLiteral("Tavix"));
    QApplication::setApplicationVersion(QString::fromLatin1(core::kAppVersion));
    QApplication app(argc, argv);
    const auto args = app::WindowArguments::fromCommandLine(app.arguments());
    if (args.kind == app::WindowKind::Output) {
        core::devLog(QStringLiteral("Output window program is not available in this build; role=") + args.role);
        return 2;
    }
    return runMainWindow(app);
}

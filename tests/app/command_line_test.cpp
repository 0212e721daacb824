// The command line: --help and --version answer and exit before any window
// (and without a display); a second copy on a data folder says that Tavix is
// already running and exits.
#include "app/command_line.h"
#include "core/app_bootstrap.h"
#include "core/utils.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::app;

namespace {

TEST(CommandLine, HelpAndVersionWinOnlyAsOptions)
{
    // Only arguments in option position count, and the first of --help or --version wins. The
    // values after --window-args, --window-token and --window-id are skipped, "--" ends the
    // options, and "--helpful" is no prefix match.
    const struct {
        QStringList arguments;
        CommandLineRequest request;
    } cases[] = {
        {{}, CommandLineRequest::run},
        {{"--help"}, CommandLineRequest::help},
        {{"-h"}, CommandLineRequest::help},
        {{"--version"}, CommandLineRequest::version},
        {{"-v"}, CommandLineRequest::version},
        {{"--version", "--help"}, CommandLineRequest::version},
        {{"-platform", "offscreen", "--help"}, CommandLineRequest::help},
        // The values of an output window's options are never options.
        {{"--window-args", "--help"}, CommandLineRequest::run},
        {{"--window-token", "-v", "--window-id", "--version"}, CommandLineRequest::run},
        {{"--window-args=--help"}, CommandLineRequest::run},
        {{"--", "--help"}, CommandLineRequest::run},
        {{"--helpful"}, CommandLineRequest::run},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(commandLineRequest(c.arguments), c.request);
    }
    // The usage text and the version line checked here are also what the process tests below
    // expect on stdout.
    EXPECT_TRUE(usageText().startsWith("Usage: tavix [OPTION]...\n"));
    EXPECT_EQ(versionText(), QStringLiteral("Tavix %1\n").arg(core::kAppVersion));
}

// Runs the real program; gives up after `limitMs`.
struct ProgramRun {
    // These defaults (-1 and false) stay in place when the process had to be killed.
    int exitCode = -1;
    bool exited = false;
    QString out;
    QString err;
};
ProgramRun runTavix(const QStringList &arguments, const QProcessEnvironment &env, int limitMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAVIX_EXECUTABLE), arguments);
    ProgramRun run;
    // On a timeout the child is killed and reaped, exited stays false, and whatever it printed is
    // still read.
    if (!p.waitForFinished(limitMs)) {
        p.kill();
        p.waitForFinished();
    } else {
        // A crash counts as not exited, even though exitCode would still hold a value.
        run.exited = p.exitStatus() == QProcess::NormalExit;
        run.exitCode = p.exitCode();
    }
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

TEST(CommandLine, HelpAndVersionPrintAndExitWithoutADisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables are removed so that the run shows help and version need no display.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const struct {
        const char *argument;
        QString startsWith;
    } cases[] = {
        {"--help", "Usage: tavix [OPTION]...\n"},
        {"-h", "Usage: tavix [OPTION]...\n"},
        {"--version", QStringLiteral("Tavix %1\n").arg(core::kAppVersion)},
        {"-v", QStringLiteral("Tavix %1\n").arg(core::kAppVersion)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        const ProgramRun run = runTavix({QString::fromLatin1(c.argument)}, env, 20000);
        EXPECT_TRUE(run.exited) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(c.startsWith)) << run.out.toStdString();
    }
}

TEST(CommandLine, ASecondCopySaysTavixIsRunningAndExits)
{
    test::TempDataDir tmp;
    QDir().mkpath(tmp.appDataPath());
    // This test process is the running copy.
    const auto held = core::DataFolderLock::acquire(tmp.appDataPath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child's data folder comes from XDG_DATA_HOME inside the temp folder, which the test
    // expects to match appDataPath.
    env.insert("XDG_DATA_HOME", tmp.filePath("xdg"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun run = runTavix({}, env, 30000);
    EXPECT_TRUE(run.exited) << "still running after 30 s";
    // The refusal exits with code 1 and writes the sentence to stderr.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Tavix is already running. Only one copy can use this library at a time."))
        << run.err.toStdString();
    // No tavix.db may appear, showing that the lock is checked before the library is opened.
    EXPECT_FALSE(QFile::exists(tmp.appDataPath() + "/tavix.db")) << "the second copy opened the library";
}

} // namespace

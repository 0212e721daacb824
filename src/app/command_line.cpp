/*
 * Answers the command-line questions that come before any window exists. It scans the arguments
 * once for a help or version request, stepping over the value of a space-separated "--window-..."
 * option, and supplies the text printed for each answer.
 */
#include "app/command_line.h"

#include "core/utils.h"

namespace tavix::app {

CommandLineRequest commandLineRequest(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // Nothing after "--" is inspected, so "-- -h" still runs.
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            return CommandLineRequest::help;
        if (a == QLatin1String("-v") || a == QLatin1String("--version"))
            return CommandLineRequest::version;
        // "--window-x 5" spans two entries, so the next entry is skipped, while "--window-x=5"
        // carries its value inline. Example: ["--window-x", "-h"] gives run, because "-h" is read
        // as the value.
        if (a.startsWith(QLatin1String("--window-")) && !a.contains(QLatin1Char('=')))
            ++i; // its value
    }
    return CommandLineRequest::run;
}

QString usageText()
{
    return QStringLiteral(
        "Usage: tavix [OPTION]...\n"
        "Runs the Tavix operator window: songs, scripture, slides and media on the screens of a live event.\n"
        "\n"
        "Options:\n"
        "  -h, --help       show this help and exit\n"
        "  -v, --version    show the version and exit\n"
        "\n"
        "Environment:\n"
        "  XDG_DATA_HOME           where the data folder lives (default ~/.local/share; Tavix uses its\n"
        "                          \"Tavix\" folder); one copy of Tavix uses a data folder at a time\n"
        "  TAVIX_REDUCED_MOTION=1  no fades or other animations\n"
        "  QT_QPA_PLATFORM         the window system plug-in (xcb, wayland)\n");
}

QString versionText()
{
    return QStringLiteral("Tavix %1\n").arg(QString::fromLatin1(core::kAppVersion));
}

} // namespace tavix::app

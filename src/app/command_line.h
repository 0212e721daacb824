#pragma once
// What the command line asks before any window exists: `--help` and
// `--version` print and exit (they work without a display). Everything else
// is left to the window argument (window_arguments.h) and to Qt's own options.
#include <QString>
#include <QStringList>

namespace tavix::app {

enum class CommandLineRequest { run, help, version };

// `arguments` without the program name. The first of -h/--help and
// -v/--version wins; the values of the "--window-..." options an output
// window is started with are never read as options, nor is anything after "--".
CommandLineRequest commandLineRequest(const QStringList &arguments);

// "Usage: tavix [OPTION]..." with the options and the environment variables
// that matter, ending in a newline.
QString usageText();
// "Tavix <version>", ending in a newline.
QString versionText();

} // namespace tavix::app

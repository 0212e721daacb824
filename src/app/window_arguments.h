#pragma once
// The one fork at the entry: the same executable runs the operator window or
// an output window. `--window-args '<json>'` carries the window argument; an
// object whose "type" is "external-output" or "projector-output" starts the
// output-window program for its "role"; anything else starts the main window.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::app {

enum class WindowKind { Main, Output };

struct WindowArguments {
    WindowKind kind = WindowKind::Main;
    QString role;    // "audience" or "stage" for an output window
    QString rawJson; // the argument as given, empty when absent

    // Reads the arguments of the process (argv without the program name is fine too).
    static WindowArguments fromCommandLine(const QStringList &arguments);
    static WindowArguments fromJsonText(const QString &text);
};

} // namespace tavix::app

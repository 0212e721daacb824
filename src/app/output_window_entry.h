#pragma once
// The output-window program's entry: a window argument of type
// "external-output" or "projector-output" runs this instead of the operator
// window. It opens no database, reads no settings and starts no media player;
// everything it shows arrives over the socket to the main window.
#include "app/window_arguments.h"

class QApplication;

namespace tavix::app {

// Runs until the window closes or the main window goes away; returns the exit
// status (2 when the command line lacks the socket arguments).
int runOutputWindow(QApplication &application, const WindowArguments &arguments);

} // namespace tavix::app

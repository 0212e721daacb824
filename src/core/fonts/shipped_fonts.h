#pragma once
// The fonts the program ships (assets/fonts, built into the Qt resources under
// ":/tavix/fonts") and the family names that are drawn with them.
//
// Slides, the interface and the tools ask for families no Linux package has:
// the slide default "KRD Sans" and its sister families, "SF Mono" for figures,
// the PostScript-style names "IBMPlexSans"/"IBMPlexMono". Left alone, Qt would
// fall back to whatever the machine has installed, and a lyric would wrap at
// different words on the operator's screen, the projector and a remote
// snapshot. Each such name is mapped with QFont::insertSubstitution to a
// shipped open family, so text is measured and drawn alike in every process.
// A family that is installed still wins: a substitution applies only when
// the asked-for family is missing.
//
// Every entry point calls registerShippedFonts() once its QGuiApplication
// exists: the main window, output windows, tools, benchmarks and test mains.
//
// Threading: the GUI thread (the font database is not thread-safe to change).
#include <QString>

#include <span>

namespace tavix::core {

struct FontStandIn {
    const char *family;        // the name asked for
    const char *shippedFamily; // the shipped family drawn instead
};

// Every mapped name, the slide families first.
std::span<const FontStandIn> shippedFontStandIns();

// Loads the shipped font files into the application font database and
// inserts the substitutions of shippedFontStandIns(). Runs once per process;
// later calls answer the first result. False when no file or one of them
// failed to load (the substitutions are inserted anyway).
bool registerShippedFonts();

} // namespace tavix::core

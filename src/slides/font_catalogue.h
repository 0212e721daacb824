#pragma once
// The font families the slide editor's picker offers: the program's own
// "KRD Sans" families first, then (optionally) a fixed list of common
// families and the families installed on this computer, without duplicates.
//
// Installed families come from fontconfig through QFontDatabase (needs a
// QGuiApplication). The file-name rules that turn a font file into a family
// name are kept as a pure function for code that only sees file names, such
// as document import.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::slides {

const QStringList &builtInSlideFontFamilies();
const QStringList &commonSlideFontFamilies();

// Built-in (+ common and installed when includeSystemFonts) + current.
QStringList buildSlideTextFontFamilies(bool includeSystemFonts, const std::optional<QString> &current);

// first, then second, then extra; trimmed, blanks skipped, first written form
// of each case-insensitive name wins.
QStringList mergeSlideTextFontFamilies(const QStringList &first, const QStringList &second,
                                       const std::optional<QString> &extra);

// Installed families, sorted case-insensitively; read once per process.
QStringList discoverSystemFontFamilies();

// The families of the font files directly inside the given folders (no
// recursion, links followed), sorted case-insensitively. Missing or
// unreadable folders are skipped.
QStringList scanFontFamilies(const QStringList &folders);

// The family a font file name stands for ("HelveticaNeue-BoldItalic.ttf" ->
// "Helvetica Neue"); none for files that are not .ttf, .otf or .ttc.
std::optional<QString> familyFromFontFile(const QString &path);

} // namespace tavix::slides

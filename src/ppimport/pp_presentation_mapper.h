#pragma once
// One ProPresenter presentation as the program's own pieces: slides with
// their elements and backgrounds, the song with sections and arrangements,
// the media still to be copied and the warnings about what did not carry
// over. Pure: touches no database and no file; it only makes new ids and
// reads the clock (the system clock unless one is given).
//
// Source sizes are scaled so a slide of any height reads as 1080 units high;
// rotations arrive in degrees and are stored in radians.
#include "ppimport/pp_import_plan.h"

namespace tavix::core {
class Clock;
}

namespace tavix::ppimport {

// The neutral grey of a section no preset colours.
inline constexpr std::int64_t kPpNeutralSectionColor = 0xFF5B6475;

MappedPresentation mapPpPresentation(const pp7::PpPresentation &presentation,
                                     const QList<songs::SongSectionPreset> &presets, const QString &title,
                                     const core::Clock *clock = nullptr);

// A PostScript or display font name as a family name: "Helvetica-Bold" ->
// "Helvetica", "ArialMT" -> "Arial", "TimesNewRoman" -> "Times New Roman";
// none for a missing or blank name.
std::optional<QString> ppFontFamily(const std::optional<QString> &fontName);

// The presentation's transition as stored: fade 320 ms when there is none.
core::StoredTransition ppTransition(const std::optional<pp7::PpTransition> &transition);

} // namespace tavix::ppimport

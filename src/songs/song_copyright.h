#pragma once
// The credits line a song's last slot carries on its way to preview and live
// when "Show copyright on last slide" is on: "© 2004 Example Music · CCLI
// Song # 12345" in a small text box along the bottom edge. The stored slide
// is never changed; only the staged copy gets the line.
#include "slides/slide.h"
#include "songs/song.h"
#include "songs/song_slots.h"

#include <optional>

namespace tavix::songs {

// "© " + year and publisher (trimmed, blanks left out) and "CCLI Song # " +
// number, joined with " · "; nothing when all three are blank. Artist, author
// and notes never appear.
std::optional<QString> songCopyrightLine(const SongDetails &details);

// The slide with the line as its top-most element, id slide id + "-copyright".
// A copy that already carries that element has it replaced, not doubled.
slides::Slide withCopyrightLine(const slides::Slide &slide, const QString &line);

// What the service transport stages for the slot at `position`: the slot's
// slide, with the copyright line when the setting is on, the song has a line
// and the slot is the last of the list (so only the final showing of a
// repeated last section carries it). Nothing for a position outside the list.
std::optional<slides::Slide> slideToStage(const QList<SongSlot> &slotList, int position, bool copyrightEnabled,
                                          const std::optional<Song> &songSource);

} // namespace tavix::songs

#pragma once
// The words of a song as one plain text, the form the operator edits:
//
//   [Verse 1]              <- a header: "[any name]" or a known label such as
//   Amazing grace             "verse 2:", "CHORUS", "pre-chorus"
//   how sweet the sound
//                          <- blank lines separate slides
//   that saved a wretch
//
//   [Chorus]
//   ...
//
// Lines may end in CR, LF or CRLF. Trailing blanks of a line are dropped,
// leading blanks are lyrics. Words before the first header form a nameless
// section. "(no words)" stands for a slide without words.
//
// songToText writes a song deck in this form (headers always in brackets, one
// where the section changes from one slide to the next); applySongText reads
// an edited text back onto the deck and song, reusing slides and sections so
// that ids, looks and colours survive editing. All functions are pure.
//
// NOTE: the text cannot say that a slide belongs to no section: such a slide
// is written without a header and reads back as part of the block above it.
// applySongText therefore lines the text up with the blocks songToText would
// write for the current deck (a section's run of slides plus the unsectioned
// slides that follow it), not with the sections alone; an unsectioned slide
// that is still in the text keeps its id, look, background and its place
// outside every section.
#include "slides/slide.h"
#include "songs/song.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tavix::songs {

inline constexpr auto kNoWordsPlaceholder = "(no words)";

struct ParsedSongSection {
    std::optional<QString> name; // absent for words before the first header
    QStringList slides;          // each slide's lines joined with "\n"

    bool operator==(const ParsedSongSection &) const = default;
};

struct SongEdit {
    Song song;
    QList<slides::Slide> slides; // the new deck, order 0, 1, 2, ...
};

// Builds a new slide for (slide text, order); the caller decides its look.
using SongSlideFactory = std::function<slides::Slide(const QString &text, int order)>;

// The section name a line announces, or nothing when it is a lyric line.
std::optional<QString> parseSectionHeader(const QString &line);

QList<ParsedSongSection> parseSongText(const QString &text);

// The words a slide contributes to the text: the first text element whose
// text is not blank, with trailing blanks of each line and blank lines
// removed (so it always reads back as one slide with exactly this text);
// nothing when the slide has no words.
std::optional<QString> slideWordsForText(const slides::Slide &slide);

// The deck (in deck order) as lyrics text.
QString songToText(const Song &song, const QList<slides::Slide> &orderedSlides);

// Applies an edited text to the current deck (in deck order) and song. Nothing
// when the text holds no slide at all (only headers and blank lines). New
// sections take generateContentId("sec") ids unless newSectionId is given,
// and the colour colorForSectionName gives with the presets.
std::optional<SongEdit> applySongText(const SongSlideFactory &factory, const QList<slides::Slide> &currentSlides,
                                      const QList<SongSectionPreset> &presets, const Song &currentSong,
                                      const QString &text, const std::function<QString()> &newSectionId = {});

// Rewrites the occurrence-th header (from 0) naming oldName (case ignored) as
// "[newName]"; the first one when there are fewer; the text unchanged when
// there is none. Lines are split and joined at "\n" only.
QString renameSectionHeader(const QString &text, const QString &oldName, const QString &newName, int occurrence);

} // namespace tavix::songs

#pragma once
// Song slots: the playing order of a song deck. An arrangement such as
// Verse 1, Chorus, Verse 2, Chorus, Chorus shows one deck slide several
// times; each showing is a slot.
//
// KEYS
// A slot's key is its slide id for the first showing of that slide, and
// slide id + "~" + n for the n-th repeat ("s_12~1" is the second showing of
// s_12). Keys are unique within one slot list, and for a plain deck a key and
// a slide id are the same thing. The service transport, stage display, remote
// control, on-air strip, show workspace and command palette keep keys in the
// runtime state and find their slot again with resolveSlotIndex, which falls
// back to the first showing of the slide, so keys survive a change of
// arrangement.
//
// Slot lists are pure values, rebuilt from scratch whenever the deck, the song
// or the arrangement choice changes.
#include "slides/slide.h"
#include "songs/song.h"

#include <QList>
#include <QString>
#include <optional>

namespace tavix::songs {

struct SongSlot {
    slides::Slide slide;
    int index = 0;                      // position in the slot list
    int occurrence = 0;                 // earlier slots showing the same slide
    std::optional<SongSection> section; // the section the slot was placed for

    QString key() const;
    bool operator==(const SongSlot &) const = default;
};

// The slot list of slides (in deck order). Without a song, or with a song
// without sections: one slot per slide. The arrangement is the one with that
// id, else the song's default; the id "" (empty, not absent) is the explicit
// choice of the master order and never falls back to the default. The master
// order is one slot per slide with the first section listing it. An
// arrangement plays its sections' slides in deck order, section by section,
// then every slide that belongs to no section; when that gives no slot at all,
// the master order is used.
QList<SongSlot> buildSongSlots(const QList<slides::Slide> &orderedSlides, const std::optional<QString> &arrangementId,
                               const std::optional<Song> &song);

// The deck's slides in order, the song pruned against them, then buildSongSlots.
QList<SongSlot> songSlotsFor(const slides::SlideDeck &deck, const std::optional<QString> &arrangementId,
                             const std::optional<Song> &song);

// The text before the first "~", or the whole key.
QString slideIdOfSlotKey(const QString &key);

// The slot with that key; else the first slot showing the key's slide; else
// (and for no key) -1.
int resolveSlotIndex(const QList<SongSlot> &slotList, const std::optional<QString> &key);

// The cursor fields of the presentation runtime state that slot navigation
// reads (the live runtime hands its state over as these).
struct SlotCursor {
    std::optional<QString> selectedSlotKey;
    std::optional<QString> selectedSlideId;
    std::optional<QString> previewSlotKey;
    std::optional<QString> previewSlideId;
    std::optional<QString> liveSlotKey;
    std::optional<QString> liveSlideId;
};

// Where the service transport steps from: the first present of preview slot
// key, preview slide id, selected slot key, selected slide id, live slot key,
// live slide id, resolved; -1 when none resolves.
int slotAnchorIndex(const QList<SongSlot> &slotList, const SlotCursor &cursor);

// The slot step places away from the cue (selection first, then preview, then
// live; position 0 when none resolves), clamped to the list; nothing for an
// empty list.
std::optional<SongSlot> stepCueSlot(const QList<SongSlot> &slotList, const SlotCursor &cursor, int step);

// ---- the derived values of the open presentation ------------------------------

// The active playlist entry, when the presentation is played from a playlist:
// `choice` is its arrangement_id column ("" = master order, absent = none).
struct PlaylistEntryArrangement {
    std::optional<QString> choice;
};

// The arrangement to play: the entry's choice when there is an entry and its
// value is present ("" = master order), else the song's default, else none.
std::optional<QString> activeArrangementIdFor(const std::optional<PlaylistEntryArrangement> &entry,
                                              const std::optional<Song> &songSource);

// The song of the open presentation as the rest of the program sees it: none
// without a song, the stored song while no deck is loaded, else the song
// pruned against the deck's slides.
std::optional<Song> activeSongFor(const std::optional<Song> &songSource, const std::optional<slides::SlideDeck> &deck);

// The slot list of the open deck; empty when no deck is loaded.
QList<SongSlot> activeSongSlotsFor(const std::optional<slides::SlideDeck> &deck,
                                   const std::optional<QString> &arrangementId, const std::optional<Song> &songSource);

} // namespace tavix::songs

#pragma once
// The song of the presentation that is open now, and everything derived from
// it: its record (watched in the content repository), the playlist entry it
// is played as, the stored song, the song pruned against the loaded deck, the
// arrangement to play, the slot list and whether the last slot carries the
// copyright line. The service transport, the show workspace, the stage
// display and the arrangement picker read this one state.
//
// The owner feeds in what the service workflow, the deck loader and the
// presentation settings say; every input recomputes the derived values from
// scratch (nothing is cached between recomputations) and emits changed().
//
// Threading: UI thread. The repository's watch delivers on this object's
// thread.
#include "core/content/content_repository.h"
#include "slides/slide.h"
#include "songs/song.h"
#include "songs/song_slots.h"

#include <QObject>
#include <QPointer>
#include <optional>

namespace tavix::songs {

struct ActiveSongState {
    // The open presentation's record; nothing while none is open, the id is
    // blank, it is missing or there is no repository.
    std::optional<core::ContentPresentation> presentation;
    // The active playlist entry with its presentation, once the entries of the
    // active playlist are loaded and one has the active entry id.
    std::optional<core::ContentPlaylistEntryRecord> serviceItem;
    std::optional<Song> songSource; // the record's song as stored
    std::optional<Song> song;       // pruned against the deck once it is loaded
    std::optional<QString> arrangementId;
    QList<SongSlot> slotList;
    bool copyrightEnabled = false;
};

class ActiveSongController : public QObject {
    Q_OBJECT
public:
    // `presentations` may be null (no database): the record is then absent.
    explicit ActiveSongController(core::PresentationsRepository *presentations, QObject *parent = nullptr);

    const ActiveSongState &state() const { return m_state; }

    void setActivePresentationId(const std::optional<QString> &presentationId);
    // The active playlist entry id of the service workflow and the entries of
    // the active playlist (nothing while they load).
    void setActivePlaylistEntry(const std::optional<QString> &entryId);
    void setPlaylistEntries(const std::optional<QList<core::ContentPlaylistEntryRecord>> &entries);
    // The loaded deck of the open presentation; nothing while none is loaded.
    void setDeck(const std::optional<slides::SlideDeck> &deck);
    // The presentation setting "showSongCopyright".
    void setShowSongCopyright(bool on);

    // The slide to stage for the slot at `position` (see slideToStage).
    std::optional<slides::Slide> slideToStageAt(int position) const;

signals:
    void changed();

private:
    void onRecord(const std::optional<core::ContentPresentation> &record);
    void recompute();

    core::PresentationsRepository *m_presentations;
    QPointer<core::QueryWatch> m_watch;
    std::optional<QString> m_presentationId;
    std::optional<QString> m_entryId;
    std::optional<QList<core::ContentPlaylistEntryRecord>> m_entries;
    std::optional<slides::SlideDeck> m_deck;
    std::optional<core::ContentPresentation> m_record;
    bool m_copyright = false;
    ActiveSongState m_state;
};

} // namespace tavix::songs

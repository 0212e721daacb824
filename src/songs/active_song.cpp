#include "songs/active_song.h"

#include "songs/song_copyright.h"

namespace tavix::songs {

ActiveSongController::ActiveSongController(core::PresentationsRepository *presentations, QObject *parent)
    : QObject(parent), m_presentations(presentations)
{}

void ActiveSongController::setActivePresentationId(const std::optional<QString> &presentationId)
{
    std::optional<QString> id = presentationId;
    // A blank id counts as none, so a whitespace-only id never starts a watch.
    if (id && id->trimmed().isEmpty())
        id.reset();
    if (id == m_presentationId)
        return;
    m_presentationId = id;
    if (m_watch)
        delete m_watch.data();
    m_record.reset();
    if (id && m_presentations) {
        // The record of an earlier id may still be on its way; only the
        // current watch's answers count.
        auto *watch = m_presentations->watchPresentation(
            *id, this, [this, expected = *id](const std::optional<core::ContentPresentation> &record) {
                if (m_presentationId == expected)
                    onRecord(record);
            });
        m_watch = watch;
    }
    recompute();
}

void ActiveSongController::onRecord(const std::optional<core::ContentPresentation> &record)
{
    m_record = record;
    recompute();
}

void ActiveSongController::setActivePlaylistEntry(const std::optional<QString> &entryId)
{
    m_entryId = entryId;
    recompute();
}

void ActiveSongController::setPlaylistEntries(const std::optional<QList<core::ContentPlaylistEntryRecord>> &entries)
{
    m_entries = entries;
    recompute();
}

void ActiveSongController::setDeck(const std::optional<slides::SlideDeck> &deck)
{
    m_deck = deck;
    recompute();
}

void ActiveSongController::setShowSongCopyright(bool on)
{
    if (on == m_copyright)
        return;
    m_copyright = on;
    recompute();
}

void ActiveSongController::recompute()
{
    ActiveSongState next;
    next.presentation = m_record;
    if (m_entryId && m_entries) {
        for (const core::ContentPlaylistEntryRecord &r : *m_entries) {
            if (r.entry.id == *m_entryId) {
                next.serviceItem = r;
                break;
            }
        }
    }
    if (m_record && m_record->song)
        next.songSource = Song::decode(m_record->song->encode());
    // The service item is resolved before the arrangement, because its entry's arrangementId is
    // what gets passed on; with no matching entry, activeArrangementIdFor gets no entry.
    next.song = activeSongFor(next.songSource, m_deck);
    std::optional<PlaylistEntryArrangement> entry;
    if (next.serviceItem)
        entry = PlaylistEntryArrangement{next.serviceItem->entry.arrangementId};
    next.arrangementId = activeArrangementIdFor(entry, next.songSource);
    next.slotList = activeSongSlotsFor(m_deck, next.arrangementId, next.songSource);
    next.copyrightEnabled = m_copyright;
    m_state = std::move(next);
    // changed() is emitted even when the rebuilt state equals the previous one.
    emit changed();
}

std::optional<slides::Slide> ActiveSongController::slideToStageAt(int position) const
{
    return slideToStage(m_state.slotList, position, m_state.copyrightEnabled, m_state.songSource);
}

} // namespace tavix::songs

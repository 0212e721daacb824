/*
 * Routes an arrangement choice either to the active playlist entry or to the open presentation's
 * song, reading the workflow target afresh on every call. The entry path is one store write. The
 * presentation path reads the presentation, turns its stored song into a Song, changes the default
 * arrangement and writes the whole presentation back. ContentSongArrangementStore passes each call
 * straight to the presentations or playlist entries repository.
 */
#include "songs/song_arrangement_controller.h"

#include "core/continue_on.h"

namespace tavix::songs {

SongArrangementController::SongArrangementController(SongArrangementStore &store,
                                                     std::function<ArrangementTarget()> target, QObject *parent)
    : QObject(parent), m_store(store), m_target(std::move(target))
{}

QFuture<void> SongArrangementController::setArrangement(const std::optional<QString> &arrangementId)
{
    // With no target function the empty target has neither id, so the call ends at the ready
    // future below.
    const ArrangementTarget target = m_target ? m_target() : ArrangementTarget{};
    // A blank entry id such as "  " counts as no entry, so the choice falls through to the
    // presentation.
    if (target.activePlaylistEntryId && !target.activePlaylistEntryId->trimmed().isEmpty())
        return m_store.setPlaylistEntryArrangement(*target.activePlaylistEntryId, arrangementId.value_or(QString()));
    if (!target.openPresentationId)
        return QtFuture::makeReadyFuture();

    SongArrangementStore *store = &m_store;
    return core::continueWithResult(
               this, m_store.getPresentation(*target.openPresentationId),
               [store, arrangementId](const std::optional<core::ContentPresentation> &presentation) -> QFuture<void> {
                   // The stored song document becomes a Song by encoding it to JSON text and
                   // decoding that text. A presentation without a song, or text that decodes to no
                   // song, ends the call with a ready future.
                   const auto song =
                       presentation && presentation->song ? Song::decode(presentation->song->encode()) : std::nullopt;
                   if (!song)
                       return QtFuture::makeReadyFuture();
                   // In copyWith the clear flag wins over defaultArrangementId, so exactly one of
                   // the two is set here.
                   Song::Changes c;
                   if (arrangementId)
                       c.defaultArrangementId = *arrangementId;
                   else
                       c.clearDefaultArrangement = true;
                   core::ContentPresentation::Changes pc;
                   // The changed Song goes back into the document type through the same JSON text,
                   // the reverse of the read above.
                   pc.song = core::SongDocument::decode(song->copyWith(c).encode());
                   return store->updatePresentation(presentation->copyWith(pc));
               })
        .unwrap();
}

QFuture<void> ContentSongArrangementStore::setPlaylistEntryArrangement(const QString &entryId,
                                                                       const QString &arrangementId)
{
    return m_entries.setPlaylistEntryArrangement(entryId, arrangementId);
}

QFuture<std::optional<core::ContentPresentation>>
ContentSongArrangementStore::getPresentation(const QString &presentationId)
{
    return m_presentations.getPresentation(presentationId);
}

QFuture<void> ContentSongArrangementStore::updatePresentation(const core::ContentPresentation &presentation)
{
    return m_presentations.updatePresentation(presentation);
}

} // namespace tavix::songs

#include "songs/song_arrangement_controller.h"


namespace tavix::songs {

SongArrangementController::SongArrangementController(SongArrangementStore &store,
                                                     std::function<ArrangementTarget()> target, QObject *parent)
    : QObject(parent), m_store(store), m_target(std::move(target))
{
}

QFuture<void> SongArrangementController::setArrangement(const std::optional<QString> &arrangementId)
{
    const ArrangementTarget target = m_target ? m_target() : ArrangementTarget{};
    if (target.activePlaylistEntryId && !target.activePlaylistEntryId->trimmed().isEmpty())
        return m_store.setPlaylistEntryArrangement(*target.activePlaylistEntryId, arrangementId.value_or(QString()));
    if (!target.openPresentationId)
        return QtFuture::makeReadyFuture();

    const QString presentationId = *target.openPresentationId;
    SongArrangementStore *store = &m_store;
    return m_store.songJson(presentationId)
        .then(this,
              [store, presentationId, arrangementId](const std::optional<QString> &json) -> QFuture<void> {
                  const auto song = Song::decode(json);
                  if (!song)
                      return QtFuture::makeReadyFuture();
                  Song::Changes c;
                  if (arrangementId)
                      c.defaultArrangementId = *arrangementId;
                  else
                      c.clearDefaultArrangement = true;
                  return store->updateSongJson(presentationId, song->copyWith(c).encode());
              })
        .unwrap();
}

} // namespace tavix::songs

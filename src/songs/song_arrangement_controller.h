#pragma once
// Records the operator's choice of arrangement. A song played from a playlist
// keeps the choice on that playlist entry (so one service can sing the short
// version while the library keeps its default); a song opened from the
// library gets the choice as its default arrangement.
//
// Threading: UI thread. Store futures may finish on another thread; the
// controller continues on its own thread.
#include "core/content/content_repository.h"
#include "songs/song.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace tavix::songs {

// The storage the controller writes through: the presentation and playlist
// entry operations of the content repository (ContentSongArrangementStore),
// or a fake in tests.
class SongArrangementStore {
public:
    virtual ~SongArrangementStore() = default;
    // Sets arrangement_id of the playlist entry; "" means the master order.
    virtual QFuture<void> setPlaylistEntryArrangement(const QString &entryId, const QString &arrangementId) = 0;
    virtual QFuture<std::optional<core::ContentPresentation>> getPresentation(const QString &presentationId) = 0;
    // Rewrites the presentation's fields, its song_json included.
    virtual QFuture<void> updatePresentation(const core::ContentPresentation &presentation) = 0;
};

// The store over the content repository of the open library.
class ContentSongArrangementStore final : public SongArrangementStore {
public:
    ContentSongArrangementStore(core::PresentationsRepository &presentations, core::PlaylistEntriesRepository &entries)
        : m_presentations(presentations), m_entries(entries)
    {}
    QFuture<void> setPlaylistEntryArrangement(const QString &entryId, const QString &arrangementId) override;
    QFuture<std::optional<core::ContentPresentation>> getPresentation(const QString &presentationId) override;
    QFuture<void> updatePresentation(const core::ContentPresentation &presentation) override;

private:
    core::PresentationsRepository &m_presentations;
    core::PlaylistEntriesRepository &m_entries;
};

// What the service workflow says about where the song is played from.
struct ArrangementTarget {
    std::optional<QString> activePlaylistEntryId;
    // The open presentation (its kind is not none); nothing when none is open.
    std::optional<QString> openPresentationId;
};

class SongArrangementController : public QObject {
    Q_OBJECT
public:
    // `target` is read at each call (the current service workflow state).
    SongArrangementController(SongArrangementStore &store, std::function<ArrangementTarget()> target,
                              QObject *parent = nullptr);

    // Nothing = the master order. With an active playlist entry (not blank)
    // the choice goes on the entry; otherwise, when a presentation with a
    // song is open, it becomes (or clears) the song's default. Does nothing
    // when neither applies or the song cannot be read. The future fails when
    // the store does.
    QFuture<void> setArrangement(const std::optional<QString> &arrangementId);

private:
    SongArrangementStore &m_store;
    std::function<ArrangementTarget()> m_target;
};

} // namespace tavix::songs

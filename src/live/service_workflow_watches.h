#pragma once
// Live views of what the service workflow has open: the active deck, the
// entries of the active playlist and the active playlist entry's record.
//
// Each watch follows only the one workflow field it needs (the deck id, the
// playlist id, the entry id), so unrelated workflow changes leave it alone.
// A deck id that is none or blank gives one "no deck" value; a playlist id
// that is none or blank gives one empty list. While the entries load or after
// a read failed, the entry record passes that status on.
//
// Threading: UI thread; the repositories deliver on this object's thread.
#include "core/content/content_model.h"
#include "core/content/content_repository.h"
#include "live/service_workflow.h"
#include "slides/slides_repository.h"

#include <QObject>
#include <QPointer>

namespace tavix::live {

enum class WatchStatus { loading, ready, failed };

template <class T> struct Watched {
    WatchStatus status = WatchStatus::loading;
    T value{};
    QString error;
};

class ServiceWorkflowWatches : public QObject {
    Q_OBJECT
public:
    ServiceWorkflowWatches(const ServiceWorkflowController &workflow, slides::SlidesRepository &slides,
                           core::PlaylistEntriesRepository &entries, QObject *parent = nullptr);

    const Watched<std::optional<slides::SlideDeck>> &activeDeck() const { return m_deck; }
    const Watched<QList<core::ContentPlaylistEntryRecord>> &activePlaylistEntries() const { return m_entries; }
    // The record whose entry id is the workflow's active entry id; none
    // without an entry id or when no entry has it.
    Watched<std::optional<core::ContentPlaylistEntryRecord>> activeServiceItemRecord() const;

signals:
    void activeDeckChanged();
    void activePlaylistEntriesChanged();
    void activeServiceItemRecordChanged();

private:
    void onWorkflowChanged();
    void watchDeck(const std::optional<QString> &deckId);
    void watchEntries(const std::optional<QString> &playlistId);

    const ServiceWorkflowController &m_workflow;
    slides::SlidesRepository &m_slides;
    core::PlaylistEntriesRepository &m_entriesRepo;

    std::optional<std::optional<QString>> m_deckId; // outer: not yet watched
    std::optional<std::optional<QString>> m_playlistId;
    std::optional<QString> m_entryId;
    QPointer<QObject> m_deckScope;
    QPointer<QObject> m_entriesScope;
    Watched<std::optional<slides::SlideDeck>> m_deck;
    Watched<QList<core::ContentPlaylistEntryRecord>> m_entries;
};

} // namespace tavix::live

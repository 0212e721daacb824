/*
 * Keeps three observable values in step with the service workflow: the active deck, the active
 * playlist's entries and the record of the active entry. On each workflow change, the derived ids
 * are compared with the ids last watched. Only a changed deck or playlist id drops the old
 * repository watch and starts a new one, under a fresh scope object whose deletion ends it. Each
 * value moves from loading to ready or failed, and each change is announced by its signal. The
 * entry record is derived on demand from the entry list.
 */
#include "live/service_workflow_watches.h"

#include "core/database/tavix_database.h"

namespace tavix::live {

ServiceWorkflowWatches::ServiceWorkflowWatches(const ServiceWorkflowController &workflow,
                                               slides::SlidesRepository &slides,
                                               core::PlaylistEntriesRepository &entries, QObject *parent)
    : QObject(parent), m_workflow(workflow), m_slides(slides), m_entriesRepo(entries)
{
    connect(&workflow, &ServiceWorkflowController::changed, this, &ServiceWorkflowWatches::onWorkflowChanged);
    // Runs once at construction so the initial state is watched. Both remembered ids start as
    // not-yet-watched, so both watches start here.
    onWorkflowChanged();
}

void ServiceWorkflowWatches::onWorkflowChanged()
{
    const auto &s = m_workflow.state();
    const auto deckId = s.activeDeckId();
    if (!m_deckId || *m_deckId != deckId)
        watchDeck(deckId);
    const auto playlistId = s.activePlaylistId();
    if (!m_playlistId || *m_playlistId != playlistId)
        watchEntries(playlistId);
    else if (m_entryId != s.activePlaylistEntryId) {
        // A new entry id within the same playlist needs no reload, only a record notice;
        // watchEntries reads the entry id itself when the playlist changes.
        m_entryId = s.activePlaylistEntryId;
        emit activeServiceItemRecordChanged();
    }
}

void ServiceWorkflowWatches::watchDeck(const std::optional<QString> &deckId)
{
    m_deckId = deckId;
    delete m_deckScope; // stops the previous watch
    if (!deckId) {
        m_deck = {WatchStatus::ready, std::nullopt, {}};
        emit activeDeckChanged();
        return;
    }
    // Reset to loading, with no value, until the new watch delivers.
    m_deck = {};
    emit activeDeckChanged();
    m_deckScope = new QObject(this);
    auto *watch = m_slides.watchDeck(*deckId, m_deckScope, [this](const slides::SlideDeck &deck) {
        m_deck = {WatchStatus::ready, deck, {}};
        emit activeDeckChanged();
    });
    if (watch) {
        connect(watch, &core::QueryWatch::failed, m_deckScope, [this](const QString &message) {
            // A failure keeps the last delivered deck alongside the message, so readers can still
            // show it.
            m_deck = {WatchStatus::failed, m_deck.value, message};
            emit activeDeckChanged();
        });
    }
}

void ServiceWorkflowWatches::watchEntries(const std::optional<QString> &playlistId)
{
    m_playlistId = playlistId;
    // Taken here too, so a playlist switch also picks up the entry id from the same workflow
    // change.
    m_entryId = m_workflow.state().activePlaylistEntryId;
    delete m_entriesScope;
    if (!playlistId) {
        m_entries = {WatchStatus::ready, {}, {}};
        emit activePlaylistEntriesChanged();
        emit activeServiceItemRecordChanged();
        return;
    }
    m_entries = {};
    emit activePlaylistEntriesChanged();
    emit activeServiceItemRecordChanged();
    m_entriesScope = new QObject(this);
    auto *watch = m_entriesRepo.watchEntriesForPlaylist(*playlistId, m_entriesScope,
                                                        [this](const QList<core::ContentPlaylistEntryRecord> &records) {
                                                            m_entries = {WatchStatus::ready, records, {}};
                                                            emit activePlaylistEntriesChanged();
                                                            emit activeServiceItemRecordChanged();
                                                        });
    if (watch) {
        connect(watch, &core::QueryWatch::failed, m_entriesScope, [this](const QString &message) {
            m_entries = {WatchStatus::failed, m_entries.value, message};
            emit activePlaylistEntriesChanged();
            emit activeServiceItemRecordChanged();
        });
    }
}

Watched<std::optional<core::ContentPlaylistEntryRecord>> ServiceWorkflowWatches::activeServiceItemRecord() const
{
    Watched<std::optional<core::ContentPlaylistEntryRecord>> out;
    out.status = m_entries.status;
    out.error = m_entries.error;
    // While loading or failed, no record is looked up; the caller gets only the status and error.
    if (m_entries.status != WatchStatus::ready)
        return out;
    const auto entryId = m_workflow.state().activePlaylistEntryId;
    if (!entryId)
        return out;
    // Linear search; the first record with a matching entry id is taken.
    for (const auto &record : m_entries.value)
        if (record.entry.id == *entryId) {
            out.value = record;
            break;
        }
    return out;
}

} // namespace tavix::live

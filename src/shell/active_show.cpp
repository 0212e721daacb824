/*
 * Builds the workflow watches and the active song over the active library's repositories, then
 * keeps the song in step with the workflow state and the watch results. feed runs once at
 * construction and again whenever the workflow or either watch reports a change. As a result the
 * song is always set from the latest state of all three.
 */
#include "shell/active_show.h"

#include "shell/active_library.h"

namespace tavix::shell {

ActiveShow::ActiveShow(const live::ServiceWorkflowController &workflow, ActiveLibrary &library, QObject *parent)
    : QObject(parent), m_workflow(workflow), m_watches(workflow, library.slides(), library.content()),
      m_song(&library.content())
{
    connect(&workflow, &live::ServiceWorkflowController::changed, this, &ActiveShow::feed);
    connect(&m_watches, &live::ServiceWorkflowWatches::activeDeckChanged, this, &ActiveShow::feed);
    connect(&m_watches, &live::ServiceWorkflowWatches::activePlaylistEntriesChanged, this, &ActiveShow::feed);
    feed();
}

void ActiveShow::feed()
{
    const live::ServiceWorkflowState &state = m_workflow.state();
    m_song.setActivePresentationId(state.activePresentation.isEmpty() ? std::nullopt : state.selectedPresentationId());
    m_song.setActivePlaylistEntry(state.activePlaylistEntryId);
    const auto &entries = m_watches.activePlaylistEntries();
    // A watch that is not ready passes nullopt to the song rather than a partial value. The
    // presentation id is passed only while an active presentation is set.
    m_song.setPlaylistEntries(entries.status == live::WatchStatus::ready ? std::optional(entries.value) : std::nullopt);
    const auto &deck = m_watches.activeDeck();
    m_song.setDeck(deck.status == live::WatchStatus::ready ? deck.value : std::nullopt);
}

} // namespace tavix::shell

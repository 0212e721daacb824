/*
 * Keeps what the operator has open (the collection, the presentation and the playlist entry) as
 * one value-type state. Every mutator copies the current state, edits the copy and hands it to
 * assign once, so listeners see a single changed signal per operation. The state's accessors
 * derive ids for readers. An empty presentation counts as nothing open, and whitespace-only ids
 * count as none.
 */
#include "live/service_workflow.h"

namespace tavix::live {

namespace {

// Whitespace-only text counts as absent. Any other text is returned as given, untrimmed, so " d1 "
// stays " d1 ".
std::optional<QString> nonBlank(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> ServiceWorkflowState::selectedPresentationId() const
{
    // An empty reference (kind none) yields none even when its id field holds text.
    if (activePresentation.isEmpty())
        return std::nullopt;
    return activePresentation.id;
}

std::optional<QString> ServiceWorkflowState::currentEditingDeckId() const
{
    if (activePresentation.isEmpty())
        return std::nullopt;
    return activePresentation.deckId;
}

std::optional<QString> ServiceWorkflowState::activeDeckId() const
{
    const auto id = currentEditingDeckId();
    // A deck id of "   " gives none, while "deck-7" passes through unchanged.
    return id ? nonBlank(*id) : std::nullopt;
}

std::optional<QString> ServiceWorkflowState::activePlaylistId() const
{
    // Only a playlist collection has a playlist id; library, service and category collections give
    // none.
    if (!activeCollection || activeCollection->kind != WorkflowCollectionKind::playlist)
        return std::nullopt;
    return nonBlank(activeCollection->id);
}

ServiceWorkflowController::ServiceWorkflowController(QObject *parent) : QObject(parent) {}

void ServiceWorkflowController::assign(ServiceWorkflowState next)
{
    // Emits changed on every call, without comparing with the previous state.
    m_state = std::move(next);
    emit changed();
}

void ServiceWorkflowController::openPresentation(const PresentationRef &presentation,
                                                 const std::optional<WorkflowCollectionRef> &collection,
                                                 const std::optional<QString> &playlistEntryId)
{
    // The explicit collection wins over the presentation's own. When both are none, the active
    // collection keeps its previous value.
    const auto used = collection ? collection : presentation.collection;
    auto next = m_state;
    if (used) {
        next.activeCollection = used;
        if (used->kind != WorkflowCollectionKind::playlist)
            next.activePlaylistEntryId.reset();
    }
    next.activePresentation = presentation;
    next.activePlaylistEntryId = playlistEntryId;
    // One assignment for the whole operation: the focus above is folded in.
    assign(std::move(next));
}

void ServiceWorkflowController::focusCollection(const WorkflowCollectionRef &collection)
{
    auto next = m_state;
    next.activeCollection = collection;
    if (collection.kind != WorkflowCollectionKind::playlist)
        next.activePlaylistEntryId.reset();
    assign(std::move(next));
}

void ServiceWorkflowController::openCollection(const WorkflowCollectionRef &collection)
{
    auto next = m_state;
    next.activeCollection = collection;
    next.activePresentation = PresentationRef::empty();
    next.activePlaylistEntryId.reset();
    assign(std::move(next));
}

void ServiceWorkflowController::closePresentation()
{
    auto next = m_state;
    next.activePresentation = PresentationRef::empty();
    next.activePlaylistEntryId.reset();
    assign(std::move(next));
}

void ServiceWorkflowController::renameActivePresentation(const QString &title)
{
    // With nothing open this does nothing, and changed is not emitted.
    if (m_state.activePresentation.isEmpty())
        return;
    auto next = m_state;
    next.activePresentation.title = title;
    assign(std::move(next));
}

void ServiceWorkflowController::setActivePresentationTransition(const PresentationTransition &transition)
{
    if (m_state.activePresentation.isEmpty())
        return;
    auto next = m_state;
    next.activePresentation.transition = transition;
    assign(std::move(next));
}

void ServiceWorkflowController::onLibrarySessionKeyChanged(const std::optional<QString> &key)
{
    // Only the first key ever seen is recorded silently; after that, a different key resets to the
    // initial state. For example none, then "a" resets, then "a" again does nothing.
    const bool first = !m_sawSessionKey;
    const bool differs = m_librarySessionKey != key;
    m_sawSessionKey = true;
    m_librarySessionKey = key;
    if (first || !differs)
        return;
    assign(ServiceWorkflowState{});
}

} // namespace tavix::live

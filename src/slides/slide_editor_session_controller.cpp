/*
 * Keeps which deck and slide the slide editor has open as an optional session, and emits changed
 * only when that session really changes. It also makes sure a deck exists for the workbench
 * selection: it reads the deck from the repository and stores a new empty deck only when none is
 * found.
 */
#include "slides/slide_editor_session_controller.h"

#include "core/continue_on.h"

#include <QFuture>

namespace tavix::slides {

void SlideEditorSessionController::open(const QString &deckId, const QString &slideId)
{
    const SlideEditorSession session{deckId, slideId};
    // A blank id, or a repeat of the open session, leaves the state alone and emits nothing.
    if (!session.isValid() || m_state == session)
        return;
    m_state = session;
    emit changed();
}

void SlideEditorSessionController::close()
{
    // Closing when nothing is open emits nothing.
    if (!m_state)
        return;
    m_state.reset();
    emit changed();
}

SlideDeck seedDeckFromWorkbenchSelection(const QString &deckId, const QString &title)
{
    return SlideDeck::create(deckId, title);
}

QFuture<void> ensureDeckForWorkbenchSelection(SlidesRepository &repository, const QString &deckId, const QString &title,
                                              QObject *context)
{
    const QString id = deckId.trimmed();
    if (id.isEmpty())
        return QtFuture::makeReadyFuture();
    SlidesRepository *repo = &repository;
    return core::continueWithResult(context, repository.getDeck(id),
                                    [repo, id, title](const std::optional<SlideDeck> &deck) {
                                        // An existing deck is left as it is. Otherwise the
                                        // upsert's future is returned, and unwrap flattens the
                                        // nested future into the one the caller waits on.
                                        if (deck)
                                            return QtFuture::makeReadyFuture();
                                        return repo->upsertDeck(seedDeckFromWorkbenchSelection(id, title));
                                    })
        .unwrap();
}

} // namespace tavix::slides

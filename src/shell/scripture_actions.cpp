/*
 * Turns a resolved scripture passage into production work and records it in the recents. Preview
 * stages a transient presentation and checks that its first slide reached Preview; going live runs
 * that same staging and sends to the audience only after it succeeds. Saving or adding to the
 * service creates a scripture presentation. remember runs only in the success continuations, so a
 * failed operation leaves the recents alone. ScriptureActionController marks itself busy, calls
 * the executor, and turns the finished future into a success message, the error's own sentence, or
 * a generic failure.
 */
#include "shell/scripture_actions.h"

#include "live/future_chain.h"
#include "live/presentation_runtime.h"
#include "live/service_transport.h"
#include "live/service_workflow.h"

namespace tavix::shell {

// Copies the lookup request's fields and labels the request with referenceLabel(), whereas
// remember records displayReferenceLabel().
live::ScripturePassageRequest scripturePassageRequest(const scripture::ScriptureResolvedPassage &passage)
{
    const scripture::ScriptureLookupRequest &r = passage.request;
    return {r.version, r.book, r.chapter, r.startVerse, r.endVerse, r.referenceLabel()};
}

ScriptureActions::ScriptureActions(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps) {}

void ScriptureActions::remember(const scripture::ScriptureResolvedPassage &passage)
{
    // The recents entry holds the display label and the passage's verse count, for example 3 for
    // verses 16 to 18.
    m_deps.recents.add({passage.displayReferenceLabel(), int(passage.verses.size())});
}

QFuture<void> ScriptureActions::stage(const scripture::ScriptureResolvedPassage &passage)
{
    // The transient presentation is prepared with the scripture workspace's current transition.
    auto prepared = m_deps.production.prepareTransientScripturePresentation(scripturePassageRequest(passage),
                                                                            m_deps.transition.transition());
    return live::chainOn(this, prepared, [this](const std::optional<live::TransientPresentationLoad> &load) {
        // With no load or no first slide the passage produced nothing; throwing here fails the
        // returned future with the sentence the controller shows.
        if (!load || !load->firstSlideId)
            throw core::UserFacingError(kScriptureNothingStaged);
        const QString first = *load->firstSlideId;
        // The slide is selected before previewSelected runs, and the continuation below confirms
        // that Preview really holds it.
        m_deps.runtime.selectSlide(first, std::nullopt);
        // After previewing, both the preview slide id and the preview content are checked. A
        // different slide or missing content fails with kScriptureNothingStaged, so goLive, which
        // chains on stage, never sends whatever Preview held before.
        return core::continueWithResult(this, m_deps.transport.previewSelected(), [this, first] {
            // The deck read behind the preview may have found nothing.
            if (m_deps.runtime.state().previewSlideId != first || !m_deps.runtime.state().previewContent)
                throw core::UserFacingError(kScriptureNothingStaged);
        });
    });
}

QFuture<void> ScriptureActions::preview(const scripture::ScriptureResolvedPassage &passage)
{
    // The passage is remembered only once staging has resolved without an error.
    return core::continueWithResult(this, stage(passage), [this, passage] { remember(passage); });
}

QFuture<void> ScriptureActions::goLive(const scripture::ScriptureResolvedPassage &passage)
{
    // transport.goLive is called only after stage succeeds; a staging failure skips both the live
    // step and remember.
    return live::chainOn(this, stage(passage), [this, passage] {
        return core::continueWithResult(this, m_deps.transport.goLive(), [this, passage] { remember(passage); });
    });
}

QFuture<void> ScriptureActions::addToService(const scripture::ScriptureResolvedPassage &passage)
{
    // The flag is true here and false in createSlides; the created presentation itself is ignored.
    return core::continueWithResult(
        this, m_deps.production.createScripturePresentation(scripturePassageRequest(passage), true),
        [this, passage](const std::optional<core::ContentPresentation> &) { remember(passage); });
}

QFuture<void> ScriptureActions::createSlides(const scripture::ScriptureResolvedPassage &passage)
{
    return core::continueWithResult(
        this, m_deps.production.createScripturePresentation(scripturePassageRequest(passage), false),
        [this, passage](const std::optional<core::ContentPresentation> &) { remember(passage); });
}

QFuture<void> ScriptureActions::showSlide(const scripture::ScriptureResolvedPassage &passage, bool goLive,
                                          const QString &slideId, const QList<slides::Slide> &slides)
{
    // Stages the caller's already generated slides, labelled with referenceLabel(), using the
    // current transition.
    auto staged =
        m_deps.production.stageTransientScriptureDeck(slides, passage.referenceLabel(), m_deps.transition.transition());
    return live::chainOn(this, staged, [this, passage, goLive, slideId](const live::TransientPresentationLoad &) {
        m_deps.runtime.selectSlide(slideId, std::nullopt);
        return live::chainOn(this, m_deps.transport.previewSelected(), [this, passage, goLive, slideId] {
            // Goes live only when asked and when Preview actually holds slideId; otherwise a ready
            // future takes its place. Example: goLive true but Preview shows another slide, so
            // nothing is sent, no error is raised, and the passage is still remembered.
            const bool staged = m_deps.runtime.state().previewSlideId == slideId;
            QFuture<void> live = goLive && staged ? m_deps.transport.goLive(live::PresentationOutputChannel::audience)
                                                  : QtFuture::makeReadyFuture();
            return core::continueWithResult(this, live, [this, passage] { remember(passage); });
        });
    });
}

// ---- controller ----

ScriptureActionController::ScriptureActionController(ScriptureActionExecutor &executor,
                                                     const live::ServiceWorkflowController &workflow, QObject *parent)
    : QObject(parent), m_executor(executor), m_workflow(workflow)
{}

// The empty string after the switch covers values outside the enum.
QString ScriptureActionController::successMessage(ScriptureActionType action)
{
    switch (action) {
    case ScriptureActionType::preview:
        return QStringLiteral("Scripture staged in Preview.");
    case ScriptureActionType::goLive:
        return QStringLiteral("Scripture sent Live.");
    case ScriptureActionType::addToService:
        return QStringLiteral("Scripture added to the active playlist.");
    case ScriptureActionType::createSlides:
        return QStringLiteral("Scripture presentation created.");
    }
    return {};
}

void ScriptureActionController::assign(ScriptureActionState next)
{
    // An equal state emits nothing, so listeners hear only real changes.
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

QFuture<void> ScriptureActionController::preview(const scripture::ScriptureResolvedPassage &passage)
{
    return run(ScriptureActionType::preview, passage);
}
QFuture<void> ScriptureActionController::goLive(const scripture::ScriptureResolvedPassage &passage)
{
    return run(ScriptureActionType::goLive, passage);
}
QFuture<void> ScriptureActionController::addToService(const scripture::ScriptureResolvedPassage &passage)
{
    return run(ScriptureActionType::addToService, passage);
}
QFuture<void> ScriptureActionController::createSlides(const scripture::ScriptureResolvedPassage &passage)
{
    return run(ScriptureActionType::createSlides, passage);
}

QFuture<void> ScriptureActionController::run(ScriptureActionType action,
                                             const scripture::ScriptureResolvedPassage &passage)
{
    // Adding without an active playlist fails at once without calling the executor; busy is left
    // as it was because another operation may still be running.
    if (action == ScriptureActionType::addToService && !m_workflow.state().activePlaylistId()) {
        assign({m_state.busy, kScriptureNeedsPlaylist, true, std::nullopt});
        return QtFuture::makeReadyFuture();
    }
    // Busy and the action are set, and any earlier message cleared, before the executor starts.
    assign({true, std::nullopt, false, action});
    QFuture<void> work;
    // An executor that throws synchronously is turned into a failed future so the continuation
    // treats it like an asynchronous failure.
    try {
        switch (action) {
        case ScriptureActionType::preview:
            work = m_executor.preview(passage);
            break;
        case ScriptureActionType::goLive:
            work = m_executor.goLive(passage);
            break;
        case ScriptureActionType::addToService:
            work = m_executor.addToService(passage);
            break;
        case ScriptureActionType::createSlides:
            work = m_executor.createSlides(passage);
            break;
        }
    } catch (...) {
        work = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // waitForFinished rethrows the stored exception, and cancellation is treated as a generic
    // failure. UserFacingError shows its own sentence; anything else shows kScriptureActionFailed.
    // Busy is cleared in every case, so with interleaved operations the last one to finish sets
    // the final state.
    return core::continueOn(this, work, [this, action](QFuture<void> done) {
        try {
            done.waitForFinished();
            if (done.isCanceled())
                throw std::runtime_error("cancelled");
            assign({false, successMessage(action), false, std::nullopt});
        } catch (const core::UserFacingError &e) {
            assign({false, e.sentence(), true, std::nullopt});
        } catch (...) {
            assign({false, kScriptureActionFailed, true, std::nullopt});
        }
    });
}

void ScriptureActionController::clearFeedback()
{
    // Busy is kept, since an operation may still be running.
    if (!m_state.message && !m_state.activeAction)
        return;
    assign({m_state.busy, std::nullopt, false, std::nullopt});
}

} // namespace tavix::shell

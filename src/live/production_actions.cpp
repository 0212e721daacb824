/*
 * Builds each scripture action as a chain of futures whose continuations run on this object.
 * prepare() resolves the verse source, fetches the verses over an ordered window, loads the active
 * template and generates the slides. createScripturePresentation() creates the presentation record
 * and stores a deck under its deckId holding fresh-id copies of those slides. It then adds the
 * presentation to the playlist when asked, opens it and resets selection and preview. The
 * transient path writes the slides under one fixed deck id and opens a reference to that deck, so
 * each transient load replaces the last.
 */
#include "live/production_actions.h"

#include "core/content/content_repository.h"
#include "live/future_chain.h"
#include "live/media_activity_actions.h"
#include "live/presentation_runtime.h"
#include "scripture/scripture_slide_generator.h"
#include "slides/slides_repository.h"

#include <algorithm>

namespace tavix::live {

ProductionActions::ProductionActions(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

std::int64_t ProductionActions::nowMs() const
{
    // Without an injected clock the time comes from slides::slideNowMs().
    return m_deps.clock ? m_deps.clock->nowMs() : slides::slideNowMs();
}

QList<slides::Slide> ProductionActions::generateScriptureSlides(const QList<scripture::ScriptureVerse> &verses,
                                                                const QString &label,
                                                                const std::optional<slides::Slide> &templateSlide) const
{
    // A generator is built for each call and handed the clock pointer, which may be null.
    return scripture::ScriptureSlideGenerator(m_deps.clock).buildSlides(verses, label, templateSlide);
}

QList<slides::Slide> ProductionActions::withFreshIds(const QList<slides::Slide> &list)
{
    QList<slides::Slide> out;
    out.reserve(list.size());
    for (const slides::Slide &s : list) {
        slides::SlideElements elements;
        elements.reserve(s.elements.size());
        for (const slides::SlideElementPtr &e : s.elements)
            elements.append(e->withId(slides::generateSlideId(QStringLiteral("element"))));
        // All other slide fields are copied unchanged; only the id and the elements are replaced.
        slides::Slide copy = s;
        copy.id = slides::generateSlideId(QStringLiteral("slide"));
        copy.elements = std::move(elements);
        out.append(std::move(copy));
    }
    return out;
}

QFuture<std::optional<ProductionActions::Prepared>> ProductionActions::prepare(const ScripturePassageRequest &passage)
{
    // A null bible function and a function that returns null both end in an empty ready future.
    scripture::BibleVerseSource *bible = m_deps.bible ? m_deps.bible() : nullptr;
    if (!bible)
        return QtFuture::makeReadyFuture(std::optional<Prepared>());
    // A reversed window is accepted. For example, verses 12 to 10 fetch 10 through 12.
    const int first = std::min(passage.startVerse, passage.endVerse);
    const int last = std::max(passage.startVerse, passage.endVerse);
    // The label is copied because the continuation runs after this call returns.
    const QString label = passage.label;
    auto verses = bible->getBibleVerses(passage.version, passage.book, passage.chapter, first, last);
    return chainOn(this, verses, [this, label](const QList<scripture::ScriptureVerse> &found) {
        // With no verses the chain stops here, before any template is loaded or anything is
        // stored.
        if (found.isEmpty())
            return QtFuture::makeReadyFuture(std::optional<Prepared>());
        // Without activeTemplate, a ready template built on builtInClassicScriptureSlide() stands
        // in.
        auto templ = m_deps.activeTemplate ? m_deps.activeTemplate()
                                           : QtFuture::makeReadyFuture(scripture::ScriptureTemplate{
                                                 QString(), scripture::builtInClassicScriptureSlide()});
        return core::continueWithResult(this, templ, [this, label, found](const scripture::ScriptureTemplate &t) {
            return std::optional<Prepared>(Prepared{label, generateScriptureSlides(found, label, t.slide)});
        });
    });
}

QFuture<std::optional<core::ContentPresentation>>
ProductionActions::createScripturePresentation(const ScripturePassageRequest &passage, bool addToPlaylist)
{
    const QString version = passage.version;
    return chainOn(this, prepare(passage), [this, version, addToPlaylist](const std::optional<Prepared> &prepared) {
        using Result = std::optional<core::ContentPresentation>;
        if (!prepared)
            return QtFuture::makeReadyFuture(Result());
        // The active collection is read once, when the slides are ready, and captured. Later steps
        // therefore file and open the presentation by this value, even if the active collection
        // changes while the stores write.
        const std::optional<WorkflowCollectionRef> collection = m_deps.workflow.state().activeCollection;
        core::CreatePresentationOptions options;
        options.type = core::PresentationType::scripture;
        // A library id is set only when the active collection is a library with a non-blank id;
        // otherwise the option keeps its default.
        if (collection && collection->kind == WorkflowCollectionKind::library && !collection->id.trimmed().isEmpty())
            options.libraryId = collection->id;
        // For a version "X" the notes read "X scripture import".
        options.notes = version + QStringLiteral(" scripture import");
        // The copies are made now, so the stored deck never shares slide or element ids with the
        // generated slides.
        const QList<slides::Slide> cloned = withFreshIds(prepared->slides);
        auto created = m_deps.presentations.createPresentation(prepared->label, options);
        return chainOn(this, created, [this, cloned, collection, addToPlaylist](const core::ContentPresentation &p) {
            // The deck is keyed by the new presentation's deckId, and it is stored before anything
            // is opened.
            slides::SlideDeck deck = slides::SlideDeck::create(p.deckId, p.title);
            deck.slides = cloned;
            deck.updatedAt = nowMs();
            auto stored = m_deps.slides.upsertDeck(deck);
            return chainOn(this, stored, [this, p, collection, addToPlaylist]() {
                // Adding to a playlist needs all three: the caller asked, the captured collection
                // is a playlist, and its id is not blank. Otherwise the presentation opens as a
                // library item.
                const bool toPlaylist = addToPlaylist && collection &&
                                        collection->kind == WorkflowCollectionKind::playlist &&
                                        !collection->id.trimmed().isEmpty();
                const auto open = [this, p](const WorkflowCollectionRef &where, std::optional<QString> entryId) {
                    PresentationRef ref;
                    ref.id = p.id;
                    ref.deckId = p.deckId;
                    ref.title = p.title;
                    ref.subtitle = where.name;
                    ref.kind = PresentationKind::presentation;
                    ref.transition =
                        PresentationTransition::fromPersistence(p.transition.type, p.transition.durationMs);
                    // The collection is attached only when it has an id, so a library presentation
                    // without a libraryId opens with no collection.
                    if (!where.id.isEmpty())
                        ref.collection = where;
                    m_deps.workflow.openPresentation(ref, ref.collection, entryId);
                    // Selection and preview are cleared after opening, so nothing selected in the
                    // previous presentation carries over.
                    m_deps.runtime.resetSelectionAndPreview();
                };
                if (toPlaylist) {
                    // A playlist with an empty name is shown as "Playlist".
                    const WorkflowCollectionRef playlist{
                        collection->id, collection->name.isEmpty() ? QStringLiteral("Playlist") : collection->name,
                        WorkflowCollectionKind::playlist};
                    // The entry is created first, so the presentation can be opened as that entry,
                    // with its id.
                    auto entry = m_deps.entries.addPresentationToPlaylist(collection->id, p.id);
                    return core::continueWithResult(this, entry,
                                                    [open, playlist, p](const core::ContentPlaylistEntry &e) {
                                                        open(playlist, e.id);
                                                        return std::optional<core::ContentPresentation>(p);
                                                    });
                }
                // The subtitle takes the captured collection's name whatever its kind, and
                // "Library" only when there is no active collection.
                const WorkflowCollectionRef library{p.libraryId.value_or(QString()),
                                                    collection ? collection->name : QStringLiteral("Library"),
                                                    WorkflowCollectionKind::library};
                open(library, std::nullopt);
                return QtFuture::makeReadyFuture(std::optional<core::ContentPresentation>(p));
            });
        });
    });
}

QFuture<std::optional<TransientPresentationLoad>>
ProductionActions::prepareTransientScripturePresentation(const ScripturePassageRequest &passage,
                                                         const std::optional<PresentationTransition> &transition)
{
    return chainOn(this, prepare(passage), [this, transition](const std::optional<Prepared> &prepared) {
        using Result = std::optional<TransientPresentationLoad>;
        // An empty slide list is also treated as no result, so the transient deck is only replaced
        // when there is something to show.
        if (!prepared || prepared->slides.isEmpty())
            return QtFuture::makeReadyFuture(Result());
        return core::continueWithResult(this,
                                        stageTransientScriptureDeck(prepared->slides, prepared->label, transition),
                                        [](const TransientPresentationLoad &load) { return Result(load); });
    });
}

QFuture<TransientPresentationLoad>
ProductionActions::stageTransientScriptureDeck(const QList<slides::Slide> &list, const QString &title,
                                               const std::optional<PresentationTransition> &transition)
{
    // The deck id is fixed, so each upsert overwrites the previous transient deck.
    slides::SlideDeck deck = slides::SlideDeck::create(kTransientScriptureDeckId, title);
    deck.slides = list;
    deck.updatedAt = nowMs();
    // The first slide id is taken before the store call and returned once the write succeeds.
    const std::optional<QString> first = list.isEmpty() ? std::nullopt : std::optional<QString>(list.first().id);
    return core::continueWithResult(this, m_deps.slides.upsertDeck(deck), [this, title, transition, first] {
        const ServiceWorkflowState &state = m_deps.workflow.state();
        PresentationRef ref;
        ref.id = kTransientScripturePresentationId;
        ref.deckId = kTransientScriptureDeckId;
        ref.title = title;
        // With no active collection the subtitle reads "Scripture".
        ref.subtitle = state.activeCollection ? state.activeCollection->name : QStringLiteral("Scripture");
        ref.kind = PresentationKind::presentation;
        // The fallback transition is the one on the presentation that was open before this one
        // opens.
        ref.transition = transition.value_or(state.activePresentation.transition);
        // The transient deck opens inside the current collection, or inside none when there is no
        // active collection.
        ref.collection = state.activeCollection;
        m_deps.workflow.openPresentation(ref, ref.collection, std::nullopt);
        m_deps.runtime.resetSelectionAndPreview();
        return TransientPresentationLoad{first};
    });
}

} // namespace tavix::live

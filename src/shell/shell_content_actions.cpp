/*
 * Creates, duplicates, renames, deletes and moves presentations, playlist entries, playlists,
 * libraries and slides through the repositories, then lands the operator on the result through
 * TavixShellActions' opening and focusing operations. Each chain of repository calls is built with
 * the local after helper, so every step continues on this object once the previous future
 * finishes, and a step that starts another call is flattened into one future. The workflow and
 * runtime state is read when the write has landed, not before, so closing or renaming affects
 * whatever is open at that moment. Library and playlist lookups try the callers' current lists
 * first and only then ask the repository.
 */
#include "shell/shell_content_actions.h"

#include "core/continue_on.h"
#include "core/utils.h"
#include "live/presentation_runtime.h"
#include "shell/shell_notices.h"
#include "slides/slide_editor_session_controller.h"
#include "slides/slide_projection.h"
#include "slides/slide_templates.h"
#include "songs/song.h"

#include <QSet>

namespace tavix::shell {

namespace {

// IsFuture tells whether a type is a QFuture, and FutureOf names the value a QFuture carries;
// after uses both to decide whether to unwrap.
template <class T> struct IsFuture : std::false_type {};
template <class T> struct IsFuture<QFuture<T>> : std::true_type {};
template <class T> struct FutureOf;
template <class T> struct FutureOf<QFuture<T>> {
    using Value = T;
};

// continueWithResult on `context`, flattening a continuation that itself
// returns a future.
template <class T, class F> auto after(QObject *context, QFuture<T> source, F fn)
{
    // When fn itself returns QFuture<X>, out is QFuture<QFuture<X>> and unwrap turns it into
    // QFuture<X>, so the caller waits for the inner call too; a continuation returning void or a
    // plain value is passed back unchanged.
    auto out = core::continueWithResult(context, std::move(source), std::move(fn));
    using R = typename FutureOf<decltype(out)>::Value;
    if constexpr (IsFuture<R>::value)
        return out.unwrap();
    else
        return out;
}

// An already finished future, returned by every branch where nothing happens.
QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

// False for no collection and for the service; content is only created under a library, a playlist
// or a category.
bool isTargetKind(const std::optional<live::WorkflowCollectionRef> &target)
{
    return target && target->kind != live::WorkflowCollectionKind::service;
}

} // namespace

// Taken titles are compared after trimming, and blank ones are ignored. For example, base "New
// Item" with titles "New Item" and " New Item 2 " skips both and returns "New Item 3". The loop
// always ends, because the set of taken titles is finite.
QString nextFreeTitle(const QString &base, const QStringList &titles)
{
    QSet<QString> taken;
    for (const QString &title : titles) {
        const QString t = title.trimmed();
        if (!t.isEmpty())
            taken.insert(t);
    }
    if (!taken.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

TavixShellContentActions::TavixShellContentActions(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{}

// Empty when no sidebarItems callback is given, in which case nextFreeTitle returns its base
// unchanged.
QStringList TavixShellContentActions::sidebarTitles() const
{
    QStringList titles;
    if (m_deps.sidebarItems)
        for (const auto &item : m_deps.sidebarItems())
            titles.append(item.title);
    return titles;
}

std::optional<live::WorkflowCollectionRef>
TavixShellContentActions::resolveTargetCollection(TavixSidebarPrimaryDestination destination,
                                                  const QList<core::ContentLibrary> &libraries,
                                                  const QList<core::ContentPlaylist> &playlists) const
{
    // An active library, playlist or category always wins. With the service or nothing active, the
    // first library or playlist is chosen according to the destination: for example, destination
    // library with libraries [A, B] gives A. Otherwise the active value is returned as it is, and
    // isTargetKind then rejects it.
    const auto &active = m_deps.actions.dependencies().workflow.state().activeCollection;
    if (active && active->kind != live::WorkflowCollectionKind::service)
        return active;
    if (destination == TavixSidebarPrimaryDestination::library && !libraries.isEmpty())
        return live::WorkflowCollectionRef{libraries.first().id, libraries.first().name,
                                           live::WorkflowCollectionKind::library};
    if (destination == TavixSidebarPrimaryDestination::playlists && !playlists.isEmpty())
        return live::WorkflowCollectionRef{playlists.first().id, playlists.first().name,
                                           live::WorkflowCollectionKind::playlist};
    return active;
}

// ---- items ----

QFuture<void> TavixShellContentActions::createNewItem()
{
    // Without a destination callback the library destination is used; lists that are missing
    // become empty, so then only the active collection can be the target.
    const auto destination =
        m_deps.primaryDestination ? m_deps.primaryDestination() : TavixSidebarPrimaryDestination::library;
    const auto libraries = m_deps.currentLibraries ? m_deps.currentLibraries() : std::nullopt;
    const auto playlists = m_deps.currentPlaylists ? m_deps.currentPlaylists() : std::nullopt;
    return createUpcomingItem(destination, libraries.value_or(QList<core::ContentLibrary>()),
                              playlists.value_or(QList<core::ContentPlaylist>()));
}

QFuture<void> TavixShellContentActions::createUpcomingItem(TavixSidebarPrimaryDestination destination,
                                                           const QList<core::ContentLibrary> &libraries,
                                                           const QList<core::ContentPlaylist> &playlists)
{
    const auto target = resolveTargetCollection(destination, libraries, playlists);
    if (!isTargetKind(target))
        return done();
    // The title is made unique against what the sidebar shows now, not against the stored
    // presentations.
    const QString title = nextFreeTitle(QStringLiteral("New Item"), sidebarTitles());
    const live::WorkflowCollectionRef collection = *target;
    TavixShellActions &actions = m_deps.actions;

    core::CreatePresentationOptions options;
    // Category creates with the category's new-item type and no library, library creates inside
    // that folder, and playlist creates and then adds an entry; the service case cannot be reached
    // after isTargetKind, and returns nothing.
    switch (collection.kind) {
    case live::WorkflowCollectionKind::category: {
        // An id that is not a category, or a category without a new-item type, creates nothing.
        const auto category = core::libraryCategoryFromId(collection.id);
        const auto type = category ? core::libraryCategoryNewItemType(*category) : std::nullopt;
        if (!type)
            return done();
        options.type = *type;
        break;
    }
    case live::WorkflowCollectionKind::library:
        options.libraryId = collection.id;
        break;
    case live::WorkflowCollectionKind::playlist: {
        core::PlaylistEntriesRepository &entries = m_deps.entries;
        // The playlist case creates the presentation with no options, adds it to the playlist,
        // then opens the new entry under the playlist with the playlist's name as subtitle; the
        // returned future finishes only after all three steps.
        return after(this, m_deps.presentations.createPresentation(title),
                     [this, &entries, &actions, collection](const core::ContentPresentation &p) {
                         return after(
                             this, entries.addPresentationToPlaylist(collection.id, p.id),
                             [&actions, collection, p](const core::ContentPlaylistEntry &entry) {
                                 actions.openPlaylistEntryForCollection(collection, {entry, p}, collection.name);
                             });
                     });
    }
    case live::WorkflowCollectionKind::service:
        return done();
    }
    // Reached by the category and library cases; the new presentation opens under the target
    // collection, with that collection's name as subtitle.
    return after(this, m_deps.presentations.createPresentation(title, options),
                 [&actions, collection](const core::ContentPresentation &p) {
                     actions.openLibraryPresentationForCollection(collection, p, collection.name);
                 });
}

QFuture<void> TavixShellContentActions::removeUpcomingItem(const TavixSidebarUpcomingItemData &item)
{
    TavixShellActions &actions = m_deps.actions;
    const auto &workflow = actions.dependencies().workflow;
    // A presentation item deletes the stored presentation itself; a playlist item only removes its
    // entry and leaves the presentation in place.
    if (item.isPresentationItem) {
        if (!item.presentation)
            return done();
        const QString id = item.presentation->id;
        return after(this, m_deps.presentations.deletePresentation(id), [&actions, &workflow, id] {
            const auto &open = workflow.state().activePresentation;
            // Closes only when a presentation is still open and it is the deleted one.
            if (!open.isEmpty() && open.id == id)
                actions.closePresentation();
        });
    }
    if (!item.entry)
        return done();
    const core::ContentPlaylistEntryRecord record = *item.entry;
    return after(this, m_deps.entries.removePlaylistEntry(record.entry.id), [&actions, &workflow, record] {
        const auto &state = workflow.state();
        const bool activeEntry = state.activePlaylistEntryId == record.entry.id;
        const bool openPresentation = !state.activePresentation.isEmpty() && record.presentation &&
                                      state.activePresentation.id == record.presentation->id;
        // The entry's presentation is closed both when the entry is the active one and when the
        // same presentation is open by another route.
        if (activeEntry || openPresentation)
            actions.closePresentation();
    });
}

QFuture<void> TavixShellContentActions::duplicateUpcomingItem(const TavixSidebarUpcomingItemData &item)
{
    // Nothing happens for an item that shows no presentation.
    const core::ContentPresentation *shown = item.shownPresentation();
    if (!shown)
        return done();
    const core::ContentPresentation source = *shown;
    std::optional<QString> libraryId = source.libraryId;
    const auto &active = m_deps.actions.dependencies().workflow.state().activeCollection;
    // A presentation outside any library goes into the active library when one is active, else
    // stays outside.
    if (!libraryId && active && active->kind == live::WorkflowCollectionKind::library)
        libraryId = active->id;
    // For example "Hymn" with "Hymn Copy" already shown gives "Hymn Copy 2".
    const QString title = nextFreeTitle(presentationDisplayTitle(source) + QStringLiteral(" Copy"), sidebarTitles());

    core::CreatePresentationOptions options;
    options.type = source.type;
    options.transition = source.transition;
    options.notes = source.notes;
    options.libraryId = libraryId;
    // Creating first yields the new presentation's deck id; the source deck is then copied into
    // it, the song is remapped to the copied slides, and only then is the copy opened.
    return after(this, m_deps.presentations.createPresentation(title, options),
                 [this, item, source, title](const core::ContentPresentation &created) {
                     return after(this, cloneDeckForDuplicate(created.deckId, title, source.deckId),
                                  [this, item, source, created](const QHash<QString, QString> &slideIds) {
                                      // The stored song is moved into songs::Song through encode
                                      // and decode to use withSlideIdsMapped; a presentation
                                      // without a song, or one that fails to decode, skips the
                                      // update.
                                      const auto song =
                                          source.song ? songs::Song::decode(source.song->encode()) : std::nullopt;
                                      if (!song)
                                          return finishDuplicate(item, created);
                                      core::ContentPresentation::Changes changes;
                                      // Mapping the ids points the copy's song at the copied
                                      // slides instead of the source deck's slides.
                                      changes.song =
                                          core::SongDocument::decode(song->withSlideIdsMapped(slideIds).encode());
                                      const core::ContentPresentation stored = created.copyWith(changes);
                                      return after(this, m_deps.presentations.updatePresentation(stored),
                                                   [this, item, stored] { return finishDuplicate(item, stored); });
                                  });
                 });
}

// A playlist item's copy is added to the same playlist and opened there once the playlist is
// found. A presentation item's copy opens under the active category when one is active, otherwise
// under its library, and otherwise does not open at all.
QFuture<void> TavixShellContentActions::finishDuplicate(const TavixSidebarUpcomingItemData &item,
                                                        const core::ContentPresentation &created)
{
    TavixShellActions &actions = m_deps.actions;
    if (!item.isPresentationItem) {
        if (!item.entry)
            return done();
        const QString playlistId = item.entry->entry.playlistId;
        return after(this, m_deps.entries.addPresentationToPlaylist(playlistId, created.id),
                     [this, &actions, playlistId, created](const core::ContentPlaylistEntry &entry) {
                         return after(this, playlistForId(playlistId),
                                      [&actions, entry, created](const std::optional<core::ContentPlaylist> &playlist) {
                                          // A playlist that is no longer found leaves the copy
                                          // stored but unopened.
                                          if (playlist)
                                              actions.openPlaylistEntry({entry, created}, *playlist);
                                      });
                     });
    }
    if (actions.openCategoryPresentation(created))
        return done();
    if (!created.libraryId)
        return done();
    return after(this, libraryForId(*created.libraryId),
                 [&actions, created](const std::optional<core::ContentLibrary> &library) {
                     if (library)
                         actions.openLibraryPresentation(*library, created);
                 });
}

// Resolves to a map from each source slide id to its copy's id. A missing source deck is replaced
// by an empty deck under the new id and title, and an empty map is returned.
QFuture<QHash<QString, QString>> TavixShellContentActions::cloneDeckForDuplicate(const QString &newDeckId,
                                                                                 const QString &title,
                                                                                 const QString &sourceDeckId)
{
    slides::SlidesRepository &repository = m_deps.slides;
    return after(this, repository.getDeck(sourceDeckId),
                 [this, &repository, newDeckId, title](const std::optional<slides::SlideDeck> &deck) {
                     if (!deck)
                         return after(this, repository.upsertDeck(slides::SlideDeck::create(newDeckId, title)),
                                      [] { return QHash<QString, QString>(); });
                     const QList<slides::Slide> source = slides::buildOrderedSlides(*deck);
                     const slides::SlideDeck copy = slides::copyDeck(source, newDeckId, title, deck->templateId);
                     QHash<QString, QString> ids;
                     // Pairs slides by position over the shorter of the two lists: for example,
                     // sources s1, s2 and copies c1, c2 give s1 to c1 and s2 to c2.
                     for (int i = 0; i < copy.slides.size() && i < source.size(); ++i)
                         ids.insert(source.at(i).id, copy.slides.at(i).id);
                     // The map is handed on only after the copied deck has been stored.
                     return after(this, repository.upsertDeck(copy), [ids] { return ids; });
                 });
}

QFuture<void> TavixShellContentActions::renameUpcomingItem(const TavixSidebarUpcomingItemData &item,
                                                           const QString &title)
{
    // A blank name changes nothing.
    const QString name = title.trimmed();
    if (name.isEmpty())
        return done();
    live::ServiceWorkflowController &workflow = m_deps.actions.dependencies().workflow;
    if (item.isPresentationItem) {
        // Compared with the displayed title, so renaming an item to exactly what it already shows
        // writes nothing.
        if (!item.presentation || presentationDisplayTitle(*item.presentation) == name)
            return done();
        const QString id = item.presentation->id;
        core::PresentationsRepository &presentations = m_deps.presentations;
        // The stored row is read again so that nothing changed since the
        // sidebar loaded is written back over.
        return after(this, presentations.getPresentation(id),
                     [this, &presentations, &workflow, name](const std::optional<core::ContentPresentation> &record) {
                         if (!record)
                             return done();
                         core::ContentPresentation::Changes changes;
                         changes.title = name;
                         const QString id = record->id;
                         return after(this, presentations.updatePresentation(record->copyWith(changes)),
                                      [&workflow, id, name] {
                                          // The workflow is renamed only if this presentation is
                                          // still the open one when the write lands.
                                          if (workflow.state().activePresentation.id == id)
                                              workflow.renameActivePresentation(name);
                                      });
                     });
    }
    // An entry is renamed through its playlist label, not through the presentation's title, so the
    // same presentation keeps its name elsewhere.
    if (!item.entry || item.entry->displayTitle().trimmed() == name)
        return done();
    const core::ContentPlaylistEntryRecord record = *item.entry;
    return after(this, m_deps.entries.updatePlaylistEntryLabel(record.entry.id, name), [&workflow, record, name] {
        const auto &state = workflow.state();
        const bool openPresentation = !state.activePresentation.isEmpty() && record.presentation &&
                                      state.activePresentation.id == record.presentation->id;
        // The same test as for removal: this entry is active, or its presentation is open.
        if (state.activePlaylistEntryId == record.entry.id || openPresentation)
            workflow.renameActivePresentation(name);
    });
}

// ---- playlists, folders, categories ----

QFuture<void> TavixShellContentActions::addPresentationToPlaylist(const QString &playlistId,
                                                                  const QString &presentationId)
{
    // Blank ids do nothing; the created entry is dropped, so the caller only learns when the entry
    // has been stored.
    if (playlistId.trimmed().isEmpty() || presentationId.trimmed().isEmpty())
        return done();
    return after(this, m_deps.entries.addPresentationToPlaylist(playlistId, presentationId),
                 [](const core::ContentPlaylistEntry &) {});
}

// The row is read again first; nothing is written when it is gone or already in that library.
QFuture<void> TavixShellContentActions::movePresentationToLibrary(const QString &presentationId,
                                                                  const core::ContentLibrary &library)
{
    core::PresentationsRepository &presentations = m_deps.presentations;
    const QString libraryId = library.id;
    return after(this, presentations.getPresentation(presentationId),
                 [&presentations, libraryId](const std::optional<core::ContentPresentation> &record) {
                     if (!record || record->libraryId == libraryId)
                         return done();
                     core::ContentPresentation::Changes changes;
                     changes.libraryId = libraryId;
                     return presentations.updatePresentation(record->copyWith(changes));
                 });
}

// A category without a new-item type changes nothing.
QFuture<void> TavixShellContentActions::setPresentationCategory(const QString &presentationId,
                                                                core::LibraryCategory category)
{
    const auto type = core::libraryCategoryNewItemType(category);
    if (!type)
        return done();
    // A category that lists no types gives an empty set, so then every presentation is retyped.
    const QSet<core::PresentationType> types =
        core::libraryCategoryTypes(category).value_or(QSet<core::PresentationType>());
    core::PresentationsRepository &presentations = m_deps.presentations;
    return after(this, presentations.getPresentation(presentationId),
                 [&presentations, type, types](const std::optional<core::ContentPresentation> &record) {
                     // A presentation whose type already belongs to the category keeps it; only
                     // types outside the category are changed to the new-item type.
                     if (!record || types.contains(record->type))
                         return done();
                     core::ContentPresentation::Changes changes;
                     changes.type = *type;
                     return presentations.updatePresentation(record->copyWith(changes));
                 });
}

// The new playlist becomes the focused collection.
QFuture<void> TavixShellContentActions::createPlaylist()
{
    TavixShellActions &actions = m_deps.actions;
    return after(this, m_deps.playlists.createPlaylist(),
                 [&actions](const core::ContentPlaylist &playlist) { actions.focusPlaylist(playlist); });
}

QFuture<void> TavixShellContentActions::renamePlaylist(const core::ContentPlaylist &playlist, const QString &name)
{
    const QString trimmed = name.trimmed();
    // An empty name, or the same name, writes nothing.
    if (trimmed.isEmpty() || trimmed == playlist.name)
        return done();
    live::ServiceWorkflowController &workflow = m_deps.actions.dependencies().workflow;
    const QString id = playlist.id;
    return after(this, m_deps.playlists.renamePlaylist(id, trimmed), [&workflow, id, trimmed] {
        const auto &active = workflow.state().activeCollection;
        // Refocusing the active playlist under its new name lets the workflow show the new name.
        if (active && active->kind == live::WorkflowCollectionKind::playlist && active->id == id)
            workflow.focusCollection({id, trimmed, live::WorkflowCollectionKind::playlist});
    });
}

// When the deleted playlist was the active one, the first other playlist in the list given at call
// time is focused, and the open presentation is closed when no other playlist is left. For
// example, deleting active P1 from [P1, P2] focuses P2.
QFuture<void> TavixShellContentActions::deletePlaylist(const core::ContentPlaylist &playlist,
                                                       const QList<core::ContentPlaylist> &playlists)
{
    TavixShellActions &actions = m_deps.actions;
    const QString id = playlist.id;
    return after(this, m_deps.playlists.deletePlaylist(id), [&actions, id, playlists] {
        const auto &active = actions.dependencies().workflow.state().activeCollection;
        if (!active || active->kind != live::WorkflowCollectionKind::playlist || active->id != id)
            return;
        for (const auto &other : playlists)
            if (other.id != id) {
                actions.focusPlaylist(other);
                return;
            }
        actions.closePresentation();
    });
}

// The new library becomes the focused collection.
QFuture<void> TavixShellContentActions::createLibrary(const QString &name, const std::optional<QString> &iconName)
{
    TavixShellActions &actions = m_deps.actions;
    return after(this, m_deps.libraries.createLibrary(name, iconName),
                 [&actions](const core::ContentLibrary &library) { actions.focusLibrary(library); });
}

// Same rules as renamePlaylist: trimmed, blank or unchanged names do nothing, and an active
// library is refocused under its new name.
QFuture<void> TavixShellContentActions::renameLibrary(const core::ContentLibrary &library, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == library.name)
        return done();
    live::ServiceWorkflowController &workflow = m_deps.actions.dependencies().workflow;
    const QString id = library.id;
    return after(this, m_deps.libraries.renameLibrary(id, trimmed), [&workflow, id, trimmed] {
        const auto &active = workflow.state().activeCollection;
        if (active && active->kind == live::WorkflowCollectionKind::library && active->id == id)
            workflow.focusCollection({id, trimmed, live::WorkflowCollectionKind::library});
    });
}

// Same fallback as deletePlaylist: the first other library given is focused, otherwise the open
// presentation is closed.
QFuture<void> TavixShellContentActions::deleteLibrary(const core::ContentLibrary &library,
                                                      const QList<core::ContentLibrary> &libraries)
{
    TavixShellActions &actions = m_deps.actions;
    const QString id = library.id;
    return after(this, m_deps.libraries.deleteLibrary(id), [&actions, id, libraries] {
        const auto &active = actions.dependencies().workflow.state().activeCollection;
        if (!active || active->kind != live::WorkflowCollectionKind::library || active->id != id)
            return;
        for (const auto &other : libraries)
            if (other.id != id) {
                actions.focusLibrary(other);
                return;
            }
        actions.closePresentation();
    });
}

// Forwarded as is, with no checks here.
QFuture<void> TavixShellContentActions::setLibraryIcon(const core::ContentLibrary &library,
                                                       const std::optional<QString> &iconName)
{
    return m_deps.libraries.setLibraryIcon(library.id, iconName);
}

// The order and checks of the ids are left to the repository.
QFuture<void> TavixShellContentActions::reorderLibraries(const QStringList &ids)
{
    return m_deps.libraries.reorderLibraries(ids);
}

// ---- slides of the open deck ----

std::optional<QString> TavixShellContentActions::slideDeckId(const std::optional<QString> &deckId) const
{
    // An explicit deck id wins; otherwise the open presentation's deck is used, and with neither
    // the slide operations below do nothing.
    return TavixShellActions::resolveSlideActionDeckId(
        deckId, m_deps.actions.dependencies().workflow.state().activePresentation.deckId);
}

// After the delete, a runtime selection of that slide is cleared together with the preview, and a
// slide editor open on it is closed, so neither keeps pointing at a slide that no longer exists.
QFuture<void> TavixShellContentActions::deleteSlide(const slides::Slide &slide, const std::optional<QString> &deckId)
{
    const auto deck = slideDeckId(deckId);
    if (!deck)
        return done();
    const QString slideId = slide.id;
    const TavixShellActions::Dependencies &d = m_deps.actions.dependencies();
    live::PresentationRuntimeController &runtime = d.runtime;
    slides::SlideEditorSessionController &editor = d.slideEditor;
    return after(this, m_deps.slides.deleteSlide(*deck, slideId), [&runtime, &editor, slideId] {
        if (runtime.state().selectedSlideId == slideId) {
            runtime.clearSelectedSlide();
            runtime.clearPreview();
        }
        if (editor.state() && editor.state()->slideId == slideId)
            editor.close();
    });
}

QFuture<void> TavixShellContentActions::duplicateSlide(const slides::Slide &slide, const std::optional<QString> &deckId)
{
    const auto deck = slideDeckId(deckId);
    if (!deck)
        return done();
    live::PresentationRuntimeController &runtime = m_deps.actions.dependencies().runtime;
    // The copy becomes the runtime's selected slide once it has been stored.
    return after(this, m_deps.slides.duplicateSlide(*deck, slide.id),
                 [&runtime](const slides::Slide &copy) { runtime.selectSlide(copy.id, std::nullopt); });
}

QFuture<void> TavixShellContentActions::resetSlideToTemplate(const slides::Slide &slide,
                                                             const std::optional<QString> &deckId)
{
    const auto deck = slideDeckId(deckId);
    // Also nothing when no resetSlideToTemplate callback is given.
    if (!deck || !m_deps.resetSlideToTemplate)
        return done();
    return m_deps.resetSlideToTemplate(*deck, slide.id);
}

// Resolves to true when the slide no longer follows the first slide of its template deck. It is
// false for a slide without a template, and for a template deck that is missing or has no slides.
// The stored slide is compared when there is one; otherwise the slide as passed is used.
QFuture<bool> TavixShellContentActions::slideLeftItsTemplate(const slides::Slide &slide)
{
    if (!slide.templateId)
        return QtFuture::makeReadyFuture(false);
    slides::SlidesRepository &repository = m_deps.slides;
    return after(this, repository.getDeck(*slide.templateId),
                 [this, &repository, slide](const std::optional<slides::SlideDeck> &templateDeck) {
                     const QList<slides::Slide> ordered =
                         templateDeck ? slides::buildOrderedSlides(*templateDeck) : QList<slides::Slide>();
                     if (ordered.isEmpty())
                         return QtFuture::makeReadyFuture(false);
                     const slides::Slide templateSlide = ordered.first();
                     return after(this, repository.getSlide(slide.id),
                                  [slide, templateSlide](const std::optional<slides::Slide> &stored) {
                                      return !slides::slideFollowsTemplate(stored.value_or(slide), templateSlide);
                                  });
                 });
}

QFuture<void> TavixShellContentActions::createSlideForWorkbenchSelection()
{
    // Copied rather than referenced, so the deck id and title stay fixed even if the workflow
    // opens something else during the waits.
    const live::PresentationRef open = m_deps.actions.dependencies().workflow.state().activePresentation;
    const QString deckId = open.deckId.trimmed();
    if (open.isEmpty() || deckId.isEmpty())
        return done();
    slides::SlidesRepository &repository = m_deps.slides;
    TavixShellActions &actions = m_deps.actions;
    // The deck is ensured first, so that a presentation whose deck has not been stored yet gets
    // one before the slide is added; the new slide then opens in the slide editor on that deck.
    return after(this, slides::ensureDeckForWorkbenchSelection(repository, deckId, open.title, this),
                 [this, &repository, &actions, deckId] {
                     return after(this, repository.createSlide(deckId, std::nullopt),
                                  [&actions, deckId](const slides::Slide &slide) { actions.openSlide(slide, deckId); });
                 });
}

// ---- imports ----

void TavixShellContentActions::openImportedPresentation(const ImportedPresentation &result,
                                                        const live::WorkflowCollectionRef &target)
{
    // Opens at once and returns nothing to wait on. A category target opens the record retyped to
    // fit the category, a library target opens it as imported, a playlist target opens its entry
    // only when the import created one, and the service opens nothing.
    TavixShellActions &actions = m_deps.actions;
    switch (target.kind) {
    case live::WorkflowCollectionKind::category: {
        const auto category = core::libraryCategoryFromId(target.id);
        if (!category)
            return;
        core::ContentPresentation record = result.presentation;
        const auto type = core::libraryCategoryNewItemType(*category);
        const auto types = core::libraryCategoryTypes(*category);
        // Retypes only when the category has a new-item type and either lists no types or does not
        // contain the imported type.
        if (type && (!types || !types->contains(record.type))) {
            core::ContentPresentation::Changes changes;
            changes.type = *type;
            record = record.copyWith(changes);
            // Not awaited: the item opens at once. A store that fails would
            // leave the item outside the category the operator imported it
            // into, so it is said.
            ShellNotices *notices = m_deps.notices;
            // The failure is shown as a notice only when a ShellNotices is given; otherwise it is
            // dropped.
            core::continueOn(this, m_deps.presentations.updatePresentation(record), [notices](QFuture<void> stored) {
                try {
                    stored.waitForFinished();
                } catch (...) {
                    if (notices)
                        notices->showNotice(
                            QStringLiteral("The imported item keeps its old type"),
                            core::errorInWords(std::current_exception(),
                                               QStringLiteral("That didn’t finish. Try again in a moment.")));
                }
            });
        }
        actions.openLibraryPresentationForCollection(target, record, target.name);
        return;
    }
    case live::WorkflowCollectionKind::library:
        actions.openLibraryPresentationForCollection(target, result.presentation, target.name);
        return;
    case live::WorkflowCollectionKind::playlist:
        if (!result.entry)
            return;
        actions.openPlaylistEntryForCollection(target, {result.entry->entry, result.presentation}, target.name);
        return;
    case live::WorkflowCollectionKind::service:
        return;
    }
}

// ---- lookups ----

QFuture<std::optional<core::ContentLibrary>> TavixShellContentActions::libraryForId(const QString &id)
{
    // Matches ids exactly; a missing library resolves to nothing.
    const auto findIn = [id](const QList<core::ContentLibrary> &list) -> std::optional<core::ContentLibrary> {
        for (const auto &library : list)
            if (library.id == id)
                return library;
        return std::nullopt;
    };
    // A hit in the current list returns a finished future; a miss, or no current list, asks the
    // repository, so a library created moments ago can still be found.
    if (m_deps.currentLibraries)
        if (const auto list = m_deps.currentLibraries())
            if (auto found = findIn(*list))
                return QtFuture::makeReadyFuture(found);
    return after(this, m_deps.libraries.getLibraries(), findIn);
}

// Same two-step lookup as libraryForId: the current playlists first, then the repository.
QFuture<std::optional<core::ContentPlaylist>> TavixShellContentActions::playlistForId(const QString &id)
{
    const auto findIn = [id](const QList<core::ContentPlaylist> &list) -> std::optional<core::ContentPlaylist> {
        for (const auto &playlist : list)
            if (playlist.id == id)
                return playlist;
        return std::nullopt;
    };
    if (m_deps.currentPlaylists)
        if (const auto list = m_deps.currentPlaylists())
            if (auto found = findIn(*list))
                return QtFuture::makeReadyFuture(found);
    return after(this, m_deps.playlists.getPlaylists(), findIn);
}

} // namespace tavix::shell

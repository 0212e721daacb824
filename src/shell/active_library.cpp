/*
 * Routes every content and slides call of the shell to the repositories of the library that is
 * open now, and rebuilds those repositories whenever the workspace scope changes.
 * ActiveLibraryContent and ActiveLibrarySlides pass each call through forward. forward hands the
 * call to the repository m_library currently returns or, when there is none, gives a failed future
 * carrying a StateError, or a null watch. ActiveLibrary owns the repositories, replaces them in
 * rebuild, and emits libraryChanged only after the new ones exist.
 */
#include "shell/active_library.h"

#include "core/errors.h"
#include "slides/sqlite_slides_repository.h"

namespace tavix::shell {

namespace {

// The message that every forwarded future fails with while no repository exists.
const QString kNoDatabase = QStringLiteral("No library is open.");

// Extracts T from a QFuture<T> return type. Only that specialization is defined, so any other
// non-pointer return type fails to compile.
template <class R> struct FutureOf;
template <class T> struct FutureOf<QFuture<T>> {
    using Value = T;
};

// Gives the no-library result for a forwarded method's return type R. Pointer types, the
// core::QueryWatch * watches, get nullptr. QFuture<T> gets an already failed future holding
// core::StateError(kNoDatabase). if constexpr discards the untaken branch, so FutureOf is
// instantiated only for non-pointers.
template <class R> R withoutDatabase()
{
    if constexpr (std::is_pointer_v<R>) {
        return nullptr;
    } else {
        using T = typename FutureOf<R>::Value;
        return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(core::StateError(kNoDatabase)));
    }
}

// Calls fn on the active repository; without one, a failed future (or no
// watch).
template <class Repo, class F> auto forward(Repo *repo, F fn) -> decltype(fn(*repo))
{
    // decltype(fn(*repo)) names only a type and is never evaluated, so the null repo is not
    // dereferenced here.
    if (!repo)
        return withoutDatabase<decltype(fn(*repo))>();
    return fn(*repo);
}

} // namespace

// ---- content ----

#define TAVIX_FORWARD_CONTENT(call) return forward(m_library.contentRepository(), [&](auto &r) { return r.call; })

// Every member below expands TAVIX_FORWARD_CONTENT: a generic lambda that takes the repository as
// auto &, captures the parameters by reference, and is called at once inside forward, so those
// references never outlive the call. With no library open, getLibraries() returns a future failed
// with kNoDatabase, and watchLibraries returns nullptr without calling on.
core::QueryWatch *ActiveLibraryContent::watchLibraries(QObject *c, core::WatchCallback<QList<core::ContentLibrary>> on)
{
    TAVIX_FORWARD_CONTENT(watchLibraries(c, std::move(on)));
}
QFuture<QList<core::ContentLibrary>> ActiveLibraryContent::getLibraries()
{
    TAVIX_FORWARD_CONTENT(getLibraries());
}
QFuture<core::ContentLibrary> ActiveLibraryContent::createLibrary(const QString &name,
                                                                  const std::optional<QString> &iconName)
{
    TAVIX_FORWARD_CONTENT(createLibrary(name, iconName));
}
QFuture<void> ActiveLibraryContent::renameLibrary(const QString &id, const QString &name)
{
    TAVIX_FORWARD_CONTENT(renameLibrary(id, name));
}
QFuture<void> ActiveLibraryContent::setLibraryIcon(const QString &id, const std::optional<QString> &iconName)
{
    TAVIX_FORWARD_CONTENT(setLibraryIcon(id, iconName));
}
QFuture<void> ActiveLibraryContent::reorderLibraries(const QStringList &ids)
{
    TAVIX_FORWARD_CONTENT(reorderLibraries(ids));
}
QFuture<void> ActiveLibraryContent::deleteLibrary(const QString &id)
{
    TAVIX_FORWARD_CONTENT(deleteLibrary(id));
}
core::QueryWatch *
ActiveLibraryContent::watchPresentation(const QString &id, QObject *c,
                                        core::WatchCallback<std::optional<core::ContentPresentation>> on)
{
    TAVIX_FORWARD_CONTENT(watchPresentation(id, c, std::move(on)));
}
QFuture<std::optional<core::ContentPresentation>> ActiveLibraryContent::getPresentation(const QString &id)
{
    TAVIX_FORWARD_CONTENT(getPresentation(id));
}
core::QueryWatch *
ActiveLibraryContent::watchPresentationsForLibrary(const QString &libraryId, QObject *c,
                                                   core::WatchCallback<QList<core::ContentPresentation>> on)
{
    TAVIX_FORWARD_CONTENT(watchPresentationsForLibrary(libraryId, c, std::move(on)));
}
core::QueryWatch *
ActiveLibraryContent::watchPresentationsOfTypes(const QSet<core::PresentationType> &types, QObject *c,
                                                core::WatchCallback<QList<core::ContentPresentation>> on)
{
    TAVIX_FORWARD_CONTENT(watchPresentationsOfTypes(types, c, std::move(on)));
}
core::QueryWatch *ActiveLibraryContent::watchLibraryPresentationCounts(QObject *c,
                                                                       core::WatchCallback<QMap<QString, qint64>> on)
{
    TAVIX_FORWARD_CONTENT(watchLibraryPresentationCounts(c, std::move(on)));
}
core::QueryWatch *
ActiveLibraryContent::watchPresentationTypeCounts(QObject *c,
                                                  core::WatchCallback<QMap<core::PresentationType, qint64>> on)
{
    TAVIX_FORWARD_CONTENT(watchPresentationTypeCounts(c, std::move(on)));
}
QFuture<core::ContentPresentation> ActiveLibraryContent::createPresentation(const QString &title,
                                                                            const core::CreatePresentationOptions &o)
{
    TAVIX_FORWARD_CONTENT(createPresentation(title, o));
}
QFuture<void> ActiveLibraryContent::updatePresentation(const core::ContentPresentation &p)
{
    TAVIX_FORWARD_CONTENT(updatePresentation(p));
}
QFuture<void> ActiveLibraryContent::deletePresentation(const QString &id)
{
    TAVIX_FORWARD_CONTENT(deletePresentation(id));
}
QFuture<std::optional<core::ContentPresentation>>
ActiveLibraryContent::findPresentationByExternalId(const QString &externalId)
{
    TAVIX_FORWARD_CONTENT(findPresentationByExternalId(externalId));
}
QFuture<std::optional<QString>> ActiveLibraryContent::getSongJson(const QString &presentationId)
{
    TAVIX_FORWARD_CONTENT(getSongJson(presentationId));
}
QFuture<void> ActiveLibraryContent::updateSongJson(const QString &presentationId,
                                                   const std::optional<QString> &songJson)
{
    TAVIX_FORWARD_CONTENT(updateSongJson(presentationId, songJson));
}
QFuture<QSet<QString>> ActiveLibraryContent::searchPresentationIdsByText(const QString &query)
{
    TAVIX_FORWARD_CONTENT(searchPresentationIdsByText(query));
}
// A pass-through like the rest: updatedAt reaches the repository unchanged, and with no library
// the future fails instead of creating anything.
QFuture<void> ActiveLibraryContent::ensurePresentationForDeck(const QString &deckId, const QString &name,
                                                              qint64 updatedAt)
{
    TAVIX_FORWARD_CONTENT(ensurePresentationForDeck(deckId, name, updatedAt));
}
core::QueryWatch *ActiveLibraryContent::watchPlaylists(QObject *c, core::WatchCallback<QList<core::ContentPlaylist>> on)
{
    TAVIX_FORWARD_CONTENT(watchPlaylists(c, std::move(on)));
}
QFuture<QList<core::ContentPlaylist>> ActiveLibraryContent::getPlaylists()
{
    TAVIX_FORWARD_CONTENT(getPlaylists());
}
QFuture<core::ContentPlaylist> ActiveLibraryContent::createPlaylist(const std::optional<QString> &name,
                                                                    const std::optional<QString> &externalId)
{
    TAVIX_FORWARD_CONTENT(createPlaylist(name, externalId));
}
QFuture<void> ActiveLibraryContent::renamePlaylist(const QString &id, const QString &name)
{
    TAVIX_FORWARD_CONTENT(renamePlaylist(id, name));
}
QFuture<void> ActiveLibraryContent::deletePlaylist(const QString &id)
{
    TAVIX_FORWARD_CONTENT(deletePlaylist(id));
}
QFuture<std::optional<core::ContentPlaylist>> ActiveLibraryContent::findPlaylistByExternalId(const QString &externalId)
{
    TAVIX_FORWARD_CONTENT(findPlaylistByExternalId(externalId));
}
core::QueryWatch *
ActiveLibraryContent::watchEntriesForPlaylist(const QString &playlistId, QObject *c,
                                              core::WatchCallback<QList<core::ContentPlaylistEntryRecord>> on)
{
    TAVIX_FORWARD_CONTENT(watchEntriesForPlaylist(playlistId, c, std::move(on)));
}
QFuture<core::ContentPlaylistEntry> ActiveLibraryContent::addPresentationToPlaylist(const QString &playlistId,
                                                                                    const QString &presentationId)
{
    TAVIX_FORWARD_CONTENT(addPresentationToPlaylist(playlistId, presentationId));
}
QFuture<core::ContentPlaylistEntry> ActiveLibraryContent::addHeaderToPlaylist(const QString &playlistId,
                                                                              const QString &label,
                                                                              const std::optional<QString> &snapshot)
{
    TAVIX_FORWARD_CONTENT(addHeaderToPlaylist(playlistId, label, snapshot));
}
QFuture<void> ActiveLibraryContent::removePlaylistEntry(const QString &entryId)
{
    TAVIX_FORWARD_CONTENT(removePlaylistEntry(entryId));
}
QFuture<void> ActiveLibraryContent::updatePlaylistEntryLabel(const QString &entryId, const QString &label)
{
    TAVIX_FORWARD_CONTENT(updatePlaylistEntryLabel(entryId, label));
}
QFuture<void> ActiveLibraryContent::setPlaylistEntryArrangement(const QString &entryId,
                                                                const std::optional<QString> &arrangementId)
{
    TAVIX_FORWARD_CONTENT(setPlaylistEntryArrangement(entryId, arrangementId));
}

#undef TAVIX_FORWARD_CONTENT

// ---- slides ----

#define TAVIX_FORWARD_SLIDES(call) return forward(m_library.slidesRepository(), [&](auto &r) { return r.call; })

// The slides members follow the same pattern against m_library.slidesRepository(). That is a
// borrowed pointer to the repository ActiveLibrary owns, so they fail or return nullptr while it
// is null.
QFuture<std::optional<slides::SlideDeck>> ActiveLibrarySlides::getDeck(const QString &deckId)
{
    TAVIX_FORWARD_SLIDES(getDeck(deckId));
}
core::QueryWatch *ActiveLibrarySlides::watchDeck(const QString &deckId, QObject *context,
                                                 std::function<void(const slides::SlideDeck &)> onDeck)
{
    TAVIX_FORWARD_SLIDES(watchDeck(deckId, context, std::move(onDeck)));
}
QFuture<void> ActiveLibrarySlides::upsertDeck(const slides::SlideDeck &deck)
{
    TAVIX_FORWARD_SLIDES(upsertDeck(deck));
}
QFuture<std::optional<slides::Slide>> ActiveLibrarySlides::getSlide(const QString &slideId)
{
    TAVIX_FORWARD_SLIDES(getSlide(slideId));
}
QFuture<void> ActiveLibrarySlides::updateSlide(const QString &deckId, const slides::Slide &slide)
{
    TAVIX_FORWARD_SLIDES(updateSlide(deckId, slide));
}
QFuture<void> ActiveLibrarySlides::updateSlides(const QString &deckId, const QList<slides::Slide> &list)
{
    TAVIX_FORWARD_SLIDES(updateSlides(deckId, list));
}
QFuture<slides::Slide> ActiveLibrarySlides::createSlide(const QString &deckId, const std::optional<QString> &title)
{
    TAVIX_FORWARD_SLIDES(createSlide(deckId, title));
}
QFuture<slides::Slide> ActiveLibrarySlides::duplicateSlide(const QString &deckId, const QString &slideId)
{
    TAVIX_FORWARD_SLIDES(duplicateSlide(deckId, slideId));
}
QFuture<void> ActiveLibrarySlides::deleteSlide(const QString &deckId, const QString &slideId)
{
    TAVIX_FORWARD_SLIDES(deleteSlide(deckId, slideId));
}
QFuture<QList<slides::DeckSlide>> ActiveLibrarySlides::slidesUsingTemplate(const QString &templateId)
{
    TAVIX_FORWARD_SLIDES(slidesUsingTemplate(templateId));
}

#undef TAVIX_FORWARD_SLIDES

// ---- the active library ----

ActiveLibrary::ActiveLibrary(core::TavixDatabase *db, core::LibraryRegistryController *registry, QObject *parent)
    : QObject(parent), m_db(db), m_scope(registry)
{
    // Builds the repositories for the current scope before connecting, so they exist from the
    // start; the constructor itself does not emit libraryChanged.
    rebuild();
    connect(&m_scope, &core::WorkspaceScope::scopeChanged, this, [this] {
        // rebuild runs before the signal so slots that call the forwarding methods already reach
        // the new workspace's repositories.
        rebuild();
        emit libraryChanged();
    });
    // A session key change is only relayed with the new key; it does not rebuild the repositories.
    connect(&m_scope, &core::WorkspaceScope::sessionKeyChanged, this,
            [this] { emit sessionKeyChanged(m_scope.sessionKey()); });
}

ActiveLibrary::~ActiveLibrary() = default;

slides::SlidesRepository *ActiveLibrary::slidesRepository() const
{
    // Borrowed: the object belongs to m_slidesRepo and is destroyed when rebuild replaces it, so
    // the pointer must not be held past libraryChanged.
    return m_slidesRepo.get();
}

void ActiveLibrary::rebuild()
{
    // Without a database nothing is built, m_slidesRepo stays null, and every slides call takes
    // the no-library path, even after scope changes.
    if (!m_db)
        return;
    // Before the registry has loaded, the rows without a library.
    const core::CurrentWorkspaceScope &scope = m_scope.scope();
    // The workspace id is empty until scope.isReady and is the scope's id afterwards. Each later
    // scope change arrives through scopeChanged and builds fresh repositories.
    const QString workspaceId = scope.isReady ? scope.workspaceId : QString();
    // Both repositories are replaced here with the same workspace id, so after each rebuild
    // content and slides read the same library.
    m_contentRepo = std::make_shared<core::SqliteContentRepository>(m_db, workspaceId);
    m_slidesRepo = std::make_unique<slides::SqliteSlidesRepository>(m_db, workspaceId);
}

} // namespace tavix::shell

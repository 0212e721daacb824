#pragma once
// The content-changing half of the shell's actions: new, duplicated, renamed
// and removed items of the open collection, playlists and folders, moving
// presentations between folders and categories, and the slides of the open
// deck. Each operation writes through the active library's repositories and
// then lands the operator on the result through TavixShellActions' opening
// operations.
//
// Where new items go (the target collection): the active collection when it
// is a category, folder or playlist; otherwise the first folder (library
// destination) or first playlist (playlists destination) of the lists the
// sidebar shows; otherwise nothing is made.
//
// New titles: "New Item", and for a duplicate the source's title followed by
// " Copy"; a title already used by an item of the open collection gets " 2",
// " 3", ... (the first free number). Two quick clicks read the same items and
// may both make "New Item"; both are made.
//
// Every "nothing happens" is silent; repository failures reach the caller
// through the returned future. The one failure that has no caller left to
// hear it (storing the category type of an item opened after an import) is
// told to the operator through ShellNotices.
//
// Importing documents and pasting lyrics come with the document importers;
// openImportedPresentation is the step they end with.
//
// Threads: UI thread only; continuations come back to this object.
#include "core/content/content_repository.h"
#include "shell/shell_actions.h"
#include "shell/shell_view_data.h"
#include "slides/slides_repository.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <functional>

namespace tavix::shell {

class ShellNotices;

// base, or base + " " + the first n >= 2 not among the trimmed, non-empty
// titles (exact, case-sensitive comparison).
QString nextFreeTitle(const QString &base, const QStringList &titles);

// What an import produced, for openImportedPresentation.
struct ImportedPresentation {
    core::ContentPresentation presentation;
    std::optional<core::ContentPlaylistEntryRecord> entry; // set when added to a playlist
};

class TavixShellContentActions : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        TavixShellActions &actions;
        core::LibrariesRepository &libraries;
        core::PresentationsRepository &presentations;
        core::PlaylistsRepository &playlists;
        core::PlaylistEntriesRepository &entries;
        slides::SlidesRepository &slides;
        // What the sidebar shows now (empty or null while loading).
        std::function<QList<TavixSidebarUpcomingItemData>()> sidebarItems;
        std::function<std::optional<QList<core::ContentLibrary>>()> currentLibraries;
        std::function<std::optional<QList<core::ContentPlaylist>>()> currentPlaylists;
        std::function<TavixSidebarPrimaryDestination()> primaryDestination;
        // Re-applies a slide's own template and stores it (may be empty:
        // nothing happens).
        std::function<QFuture<void>(const QString &deckId, const QString &slideId)> resetSlideToTemplate;
        ShellNotices *notices = nullptr;
    };

    explicit TavixShellContentActions(Dependencies deps, QObject *parent = nullptr);

    // Items of the open collection.
    QFuture<void> createNewItem();
    QFuture<void> createUpcomingItem(TavixSidebarPrimaryDestination destination,
                                     const QList<core::ContentLibrary> &libraries,
                                     const QList<core::ContentPlaylist> &playlists);
    QFuture<void> removeUpcomingItem(const TavixSidebarUpcomingItemData &item);
    QFuture<void> duplicateUpcomingItem(const TavixSidebarUpcomingItemData &item);
    QFuture<void> renameUpcomingItem(const TavixSidebarUpcomingItemData &item, const QString &title);

    // Playlists, folders, categories.
    QFuture<void> addPresentationToPlaylist(const QString &playlistId, const QString &presentationId);
    QFuture<void> movePresentationToLibrary(const QString &presentationId, const core::ContentLibrary &library);
    QFuture<void> setPresentationCategory(const QString &presentationId, core::LibraryCategory category);
    QFuture<void> createPlaylist();
    QFuture<void> renamePlaylist(const core::ContentPlaylist &playlist, const QString &name);
    QFuture<void> deletePlaylist(const core::ContentPlaylist &playlist, const QList<core::ContentPlaylist> &playlists);
    QFuture<void> createLibrary(const QString &name, const std::optional<QString> &iconName);
    QFuture<void> renameLibrary(const core::ContentLibrary &library, const QString &name);
    QFuture<void> deleteLibrary(const core::ContentLibrary &library, const QList<core::ContentLibrary> &libraries);
    QFuture<void> setLibraryIcon(const core::ContentLibrary &library, const std::optional<QString> &iconName);
    QFuture<void> reorderLibraries(const QStringList &ids);

    // Slides of the open deck (deckId, else the open presentation's deck).
    QFuture<void> deleteSlide(const slides::Slide &slide, const std::optional<QString> &deckId);
    QFuture<void> duplicateSlide(const slides::Slide &slide, const std::optional<QString> &deckId);
    QFuture<void> resetSlideToTemplate(const slides::Slide &slide, const std::optional<QString> &deckId);
    QFuture<bool> slideLeftItsTemplate(const slides::Slide &slide);
    // A new slide at the end of the open presentation's deck, selected and
    // open in the slide editor. Nothing without an open presentation.
    QFuture<void> createSlideForWorkbenchSelection();

    // Lands the operator on an imported presentation in the target: in a
    // category it first takes the category's type (stored without waiting;
    // a failed store is told to the operator).
    void openImportedPresentation(const ImportedPresentation &result, const live::WorkflowCollectionRef &target);

    // Where new and imported items go; none (or a service) means nowhere.
    std::optional<live::WorkflowCollectionRef>
    resolveTargetCollection(TavixSidebarPrimaryDestination destination, const QList<core::ContentLibrary> &libraries,
                            const QList<core::ContentPlaylist> &playlists) const;

private:
    QStringList sidebarTitles() const;
    QFuture<QHash<QString, QString>> cloneDeckForDuplicate(const QString &newDeckId, const QString &title,
                                                           const QString &sourceDeckId);
    QFuture<std::optional<core::ContentLibrary>> libraryForId(const QString &id);
    QFuture<std::optional<core::ContentPlaylist>> playlistForId(const QString &id);
    QFuture<void> finishDuplicate(const TavixSidebarUpcomingItemData &item, const core::ContentPresentation &created);
    std::optional<QString> slideDeckId(const std::optional<QString> &deckId) const;

    Dependencies m_deps;
};

} // namespace tavix::shell

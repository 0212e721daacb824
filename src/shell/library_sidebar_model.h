#pragma once
// What the library sidebar shows, decided without widgets: which rows appear
// in the Matches, Browse, Go to, Folders and Playlists sections, in which
// order, with which icon, colour, count and status mark, how the search
// filter narrows them, the "up next" line and where a dragged folder lands.
//
// Everything here is a pure function of its inputs, except
// LibrarySidebarSources, which keeps the few inputs the shell's data do not
// already hold (every presentation for the search, the folder and type
// counts, and the text hits of the current query) current for the active
// library. The sidebar widget keeps the view state (query, one folder's sort
// and type filter, the row being renamed) and rebuilds from
// buildSidebarSections on every change.
//
// Icons are code points of the program's icon font; colours of presentation
// types are slots 1..10 of the theme's group colours.
//
// Threads: UI thread only.
#include "shell/shell_view_data.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

namespace tavix::shell {

class ActiveLibrary;

enum class SidebarItemStatus { none, current, live, next };

// The id every search compares against: trimmed and lower-cased.
QString sidebarQueryKey(const QString &query);
// True for an empty (trimmed) query, else whether text contains it, ignoring case.
bool sidebarMatches(const QString &text, const QString &query);
// The first item with that entry id when given and present, else the first
// active item; -1 when none.
int sidebarCurrentIndex(const QList<TavixSidebarUpcomingItemData> &items, const std::optional<QString> &activeEntryId);
// One status per item: the current one live (on air) or current; the one
// after it next, in playlists only.
QList<SidebarItemStatus> sidebarItemStatuses(const QList<TavixSidebarUpcomingItemData> &items,
                                             const std::optional<QString> &activeEntryId, bool onAir);
// The "up next" line of a playlist (none for other collections).
std::optional<QString> upNextLabel(const QList<TavixSidebarUpcomingItemData> &items,
                                   const std::optional<QString> &activeEntryId, bool isPlaylist);
// The folder that stands for "Unsorted": "library_default" or
// "library_default_…", else the first; none for no folders.
std::optional<core::ContentLibrary> defaultLibraryOf(const QList<core::ContentLibrary> &libraries);
// The folder order after dropping draggedId onto targetId, pinnedId first.
QStringList reorderedFolderIds(const QStringList &ids, const std::optional<QString> &pinnedId, const QString &draggedId,
                               const QString &targetId);

std::optional<core::PresentationType> upcomingItemType(const TavixSidebarUpcomingItemData &item);
char16_t presentationTypeIcon(const std::optional<core::PresentationType> &type);
// Slot 1..10 of the theme's group colours.
int presentationTypeColorSlot(const std::optional<core::PresentationType> &type);
char16_t libraryCategoryIcon(core::LibraryCategory category);

// The library icon set, in its order: (name, code point).
struct LibraryIcon {
    const char *name;
    char16_t glyph;
};
const QList<LibraryIcon> &libraryIconSet();
// The glyph of an icon name; unknown or missing names give "library".
char16_t libraryIconGlyph(const std::optional<QString> &name);

inline constexpr int kSidebarMatchLimit = 10;
inline constexpr char16_t kUnsortedFolderIcon = 0xE05A;

// What the sidebar widget keeps. The sort and type filter belong to one
// folder at a time (the controls folder); every other folder shows the
// newest first and all types.
struct SidebarViewState {
    QString query;
    std::optional<QString> controlsFolder;
    bool sortAZ = false;
    std::optional<core::LibraryCategory> typeFilter;
    std::optional<QString> renaming;

    bool searching() const { return !query.isEmpty(); }
    // Choosing a filter on another folder resets its sort to "Latest".
    void chooseTypeFilter(const QString &folderId, std::optional<core::LibraryCategory> filter);
    // Pressing sort on another folder clears the filter; the sort flips
    // from what that folder showed.
    void toggleSort(const QString &folderId);
    bool sortsAZ(const QString &folderId) const { return controlsFolder == folderId && sortAZ; }
    std::optional<core::LibraryCategory> filterOf(const QString &folderId) const
    {
        return controlsFolder == folderId ? typeFilter : std::nullopt;
    }
};

struct SidebarInputs {
    std::optional<QList<core::ContentLibrary>> folders;    // none while loading
    std::optional<QList<core::ContentPlaylist>> playlists; // none while loading
    std::optional<live::WorkflowCollectionRef> active;
    Watched<QList<TavixSidebarUpcomingItemData>> items; // of the active collection
    std::optional<QString> activeEntryId;
    std::optional<QString> openPresentationId; // open in the show workspace
    bool openItemOnAir = false;
    QList<core::ContentPresentation> searchSource;      // newest first
    QSet<QString> textHits;                             // of the current query
    std::optional<QMap<QString, qint64>> folderCounts;  // none while loading
    QMap<core::LibraryCategory, qint64> categoryCounts; // missing: unknown
};

struct SidebarItemRow {
    TavixSidebarUpcomingItemData item;
    SidebarItemStatus status = SidebarItemStatus::none;
    char16_t icon = 0;
    int colorSlot = 1;
    bool isHeader = false;
    // The presentation id a drag carries; empty: not draggable.
    QString dragId;
};

enum class SidebarCollectionKind { folder, category, playlist };

struct SidebarCollectionRow {
    SidebarCollectionKind kind = SidebarCollectionKind::folder;
    QString id;
    QString title;
    char16_t icon = 0;
    std::optional<qint64> color; // ARGB
    std::optional<qint64> count;
    bool open = false;
    bool isDefaultFolder = false;
    std::optional<core::ContentLibrary> folder;
    std::optional<core::ContentPlaylist> playlist;
    std::optional<core::LibraryCategory> category;
    // Only for the open collection: its kept items, and how its list loads.
    QList<SidebarItemRow> items;
    WatchStatus itemsStatus = WatchStatus::ready;
    QString itemsError;
    int itemCount = 0; // of the open collection, before the filter
    // Drops: presentation ids (folders, playlists, four categories) and
    // other folders (folders).
    bool acceptsPresentations = false;
    bool acceptsFolders = false;
    bool hasMenu = false;
    bool draggable = false;
};

struct SidebarGoToRow {
    core::LibraryCategory category;
    QString title;
    char16_t icon = 0;
    std::optional<qint64> count;
};

struct SidebarSections {
    QList<core::ContentPresentation> matches; // at most kSidebarMatchLimit
    int moreMatches = 0;
    std::optional<QString> openPresentationId;
    QList<SidebarCollectionRow> browse;
    QList<SidebarGoToRow> goTo;
    QList<SidebarCollectionRow> folders;
    QList<SidebarCollectionRow> playlists;
    // "<n> more, keep typing to narrow", empty when none.
    QString moreMatchesNote() const;
};

SidebarSections buildSidebarSections(const SidebarInputs &in, const SidebarViewState &view);

// The counts of the ten categories from the per-type counts (categories
// without types are left out; the media, stage layout and audio counts come
// with their own workspaces).
QMap<core::LibraryCategory, qint64> categoryCountsFromTypes(const QMap<core::PresentationType, qint64> &typeCounts);

// Keeps the search source, the folder and type counts and the text hits of
// the query current for the active library. changed() after each arrival.
class LibrarySidebarSources : public QObject {
    Q_OBJECT
public:
    explicit LibrarySidebarSources(ActiveLibrary &library, QObject *parent = nullptr);

    const QList<core::ContentPresentation> &searchSource() const { return m_searchSource; }
    const std::optional<QMap<QString, qint64>> &folderCounts() const { return m_folderCounts; }
    const QMap<core::LibraryCategory, qint64> &categoryCounts() const { return m_categoryCounts; }
    const QSet<QString> &textHits() const { return m_textHits; }
    // Starts the text search for the query (a late answer to an older query
    // is dropped; a failed search gives no hits).
    void setQuery(const QString &query);

signals:
    void changed();

private:
    void subscribe();

    ActiveLibrary &m_library;
    QPointer<QObject> m_scope;
    QString m_query;
    int m_searchGeneration = 0;
    QList<core::ContentPresentation> m_searchSource;
    std::optional<QMap<QString, qint64>> m_folderCounts;
    QMap<core::LibraryCategory, qint64> m_categoryCounts;
    QSet<QString> m_textHits;
};

} // namespace tavix::shell

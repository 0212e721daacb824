/*
 * Turns the active library's folders, playlists, counts, search results and the open collection's
 * items into sidebar rows. It also holds LibrarySidebarSources, which keeps the library-wide
 * inputs current: every presentation, per-folder counts, per-category counts and text-search hits.
 * buildSidebarSections is stateless. It combines SidebarInputs with the user's SidebarViewState
 * (query, and the filter and sort of one folder) into browse, go-to, folder and playlist sections,
 * and only the open collection is expanded into item rows. LibrarySidebarSources subscribes afresh
 * after each library switch and emits changed() after every update so its owner can rebuild the
 * sections.
 */
#include "shell/library_sidebar_model.h"

#include "core/continue_on.h"
#include "shell/active_library.h"

#include <algorithm>

namespace tavix::shell {

using core::LibraryCategory;
using core::PresentationType;

// Every query comparison uses this key: whitespace at the ends removed and lower-cased, so "
// Grace " and "grace" select the same rows.
QString sidebarQueryKey(const QString &query)
{
    return query.trimmed().toLower();
}

// An empty or blank query matches everything. Otherwise this is a case-insensitive substring test,
// e.g. "Amazing Grace" matches "RACE".
bool sidebarMatches(const QString &text, const QString &query)
{
    const QString q = sidebarQueryKey(query);
    return q.isEmpty() || text.toLower().contains(q);
}

// The explicit active entry id wins. When it is absent or not in the list, the first item flagged
// isActive is used, and -1 means neither found one.
int sidebarCurrentIndex(const QList<TavixSidebarUpcomingItemData> &items, const std::optional<QString> &activeEntryId)
{
    if (activeEntryId) {
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).id == *activeEntryId)
                return i;
    }
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).isActive)
            return i;
    return -1;
}

QList<SidebarItemStatus> sidebarItemStatuses(const QList<TavixSidebarUpcomingItemData> &items,
                                             const std::optional<QString> &activeEntryId, bool onAir)
{
    QList<SidebarItemStatus> out(items.size(), SidebarItemStatus::none);
    const int c = sidebarCurrentIndex(items, activeEntryId);
    if (c < 0)
        return out;
    // The current item reads as live while on air. Only the item right after it is marked next,
    // and only when that item is a playlist item. For 4 items with current at index 2 this gives
    // [none, none, current, next], and a current last item gets no next.
    out[c] = onAir ? SidebarItemStatus::live : SidebarItemStatus::current;
    if (c + 1 < items.size() && items.at(c + 1).kind == live::WorkflowCollectionKind::playlist)
        out[c + 1] = SidebarItemStatus::next;
    return out;
}

// An item is a header only when it wraps a playlist entry of header type.
static bool isHeaderItem(const TavixSidebarUpcomingItemData &item)
{
    return item.entry && item.entry->entry.type == core::PlaylistEntryType::header;
}

std::optional<QString> upNextLabel(const QList<TavixSidebarUpcomingItemData> &items,
                                   const std::optional<QString> &activeEntryId, bool isPlaylist)
{
    if (!isPlaylist)
        return std::nullopt;
    // Headers are dropped before the current item is found, so the label names the next
    // presentation and skips any header in between.
    QList<TavixSidebarUpcomingItemData> left;
    for (const auto &item : items)
        if (!isHeaderItem(item))
            left.append(item);
    if (left.isEmpty())
        return QStringLiteral("Nothing, playlist is empty");
    const int c = sidebarCurrentIndex(left, activeEntryId);
    // With no current item, the first non-header item is what comes next.
    if (c < 0)
        return left.first().title;
    if (c == left.size() - 1)
        return QStringLiteral("End of playlist");
    return left.at(c + 1).title;
}

// An id of exactly "library_default", or one starting with "library_default_", wins, and the first
// such folder in list order is taken. Otherwise the first library is used, and nullopt is returned
// only for an empty list.
std::optional<core::ContentLibrary> defaultLibraryOf(const QList<core::ContentLibrary> &libraries)
{
    for (const auto &library : libraries)
        if (library.id == QLatin1String("library_default") || library.id.startsWith(QLatin1String("library_default_")))
            return library;
    if (libraries.isEmpty())
        return std::nullopt;
    return libraries.first();
}

// The pinned id always ends up first. The dragged id is taken out before its slot is found.
// Dragging downward lands after the target and dragging upward lands before it. Example: ids
// [P,A,B,C] with P pinned; dragging A onto C gives rest [B,C] and at = 1+1 = 2, so the result is
// [P,B,C,A]. Dragging C onto A gives at = 0, so the result is [P,C,A,B].
QStringList reorderedFolderIds(const QStringList &ids, const std::optional<QString> &pinnedId, const QString &draggedId,
                               const QString &targetId)
{
    QStringList rest;
    for (const QString &id : ids)
        if (id != pinnedId && id != draggedId)
            rest.append(id);
    const qsizetype from = ids.indexOf(draggedId);
    const qsizetype to = ids.indexOf(targetId);
    qsizetype at = 0;
    // Dropping onto the pinned folder leaves at 0, right after the pinned id.
    if (targetId != pinnedId)
        at = rest.indexOf(targetId) + (from < to ? 1 : 0);
    // A target missing from rest makes indexOf return -1, and the clamp turns that into the first
    // slot.
    at = std::clamp<qsizetype>(at, 0, rest.size());
    rest.insert(at, draggedId);
    if (pinnedId)
        rest.prepend(*pinnedId);
    return rest;
}

// The type of the presentation the item shows, or nullopt when it shows none.
std::optional<PresentationType> upcomingItemType(const TavixSidebarUpcomingItemData &item)
{
    if (const core::ContentPresentation *p = item.shownPresentation())
        return p->type;
    return std::nullopt;
}

// Songs and lyrics share one glyph. No type, the presentation type and any value outside the cases
// all share the fallback glyph.
char16_t presentationTypeIcon(const std::optional<PresentationType> &type)
{
    if (!type)
        return 0xE086;
    switch (*type) {
    case PresentationType::song:
    case PresentationType::lyrics:
        return 0xE078;
    case PresentationType::scripture:
        return 0xE01C;
    case PresentationType::announcement:
        return 0xE06F;
    case PresentationType::countdown:
        return 0xE0AB;
    case PresentationType::media:
        return 0xE004;
    case PresentationType::presentation:
        return 0xE086;
    }
    return 0xE086;
}

// No type, countdown and presentation all fall into slot 1, as do values outside the cases.
int presentationTypeColorSlot(const std::optional<PresentationType> &type)
{
    if (!type)
        return 1;
    switch (*type) {
    case PresentationType::song:
    case PresentationType::lyrics:
        return 2;
    case PresentationType::scripture:
        return 9;
    case PresentationType::announcement:
        return 6;
    case PresentationType::media:
        return 3;
    case PresentationType::countdown:
    case PresentationType::presentation:
        return 1;
    }
    return 1;
}

// Songs and audio share a glyph; a value outside the cases gets the same glyph as presentations.
char16_t libraryCategoryIcon(LibraryCategory category)
{
    switch (category) {
    case LibraryCategory::all:
        return 0xE053;
    case LibraryCategory::recent:
        return 0xE054;
    case LibraryCategory::songs:
        return 0xE077;
    case LibraryCategory::scripture:
        return 0xE01D;
    case LibraryCategory::announcements:
        return 0xE06F;
    case LibraryCategory::presentations:
        return 0xE086;
    case LibraryCategory::media:
        return 0xE004;
    case LibraryCategory::props:
        return 0xE03E;
    case LibraryCategory::stageLayouts:
        return 0xE072;
    case LibraryCategory::audio:
        return 0xE077;
    }
    return 0xE086;
}

// Built once on first call and shared. libraryIconGlyph looks up a folder's stored iconName in
// this set.
const QList<LibraryIcon> &libraryIconSet()
{
    static const QList<LibraryIcon> set{
        {"library", 0xE065}, {"music", 0xE077},        {"song", 0xE078},      {"bible", 0xE01D},    {"book", 0xE01C},
        {"notes", 0xE07B},   {"announcement", 0xE06F}, {"event", 0xE020},     {"image", 0xE057},    {"photos", 0xE003},
        {"video", 0xE0B5},   {"film", 0xE04B},         {"slideshow", 0xE086}, {"document", 0xE046}, {"folder", 0xE04F},
        {"people", 0xE0B2},  {"person", 0xE0AF},       {"chat", 0xE01E},      {"clock", 0xE02D},    {"timer", 0xE0AB},
        {"tv", 0xE0AD},      {"magic", 0xE06D},        {"palette", 0xE07C},   {"rocket", 0xE08F},
    };
    return set;
}

// A missing or unknown name gets the same glyph as the "library" entry of the set.
char16_t libraryIconGlyph(const std::optional<QString> &name)
{
    if (name) {
        for (const LibraryIcon &icon : libraryIconSet())
            if (*name == QLatin1String(icon.name))
                return icon.glyph;
    }
    return 0xE065;
}

// A single controlsFolder holds the filter and sort for one folder at a time. Choosing a filter on
// a different folder turns sorting off, so controls never carry over between folders.
void SidebarViewState::chooseTypeFilter(const QString &folderId, std::optional<LibraryCategory> filter)
{
    if (controlsFolder != folderId)
        sortAZ = false;
    controlsFolder = folderId;
    typeFilter = filter;
}

// Flips what this folder shows now (sortsAZ). Moving the controls to another folder clears the old
// folder's filter.
void SidebarViewState::toggleSort(const QString &folderId)
{
    const bool shown = sortsAZ(folderId);
    if (controlsFolder != folderId)
        typeFilter.reset();
    controlsFolder = folderId;
    sortAZ = !shown;
}

// Empty when nothing is hidden; 3 hidden matches give "3 more, keep typing to narrow".
QString SidebarSections::moreMatchesNote() const
{
    if (moreMatches <= 0)
        return {};
    return QStringLiteral("%1 more, keep typing to narrow").arg(moreMatches);
}

namespace {

// The order here is the order of the browse rows. categoryCountsFromTypes sums counts for these
// same categories.
const LibraryCategory kBrowse[] = {LibraryCategory::all,           LibraryCategory::recent,
                                   LibraryCategory::songs,         LibraryCategory::scripture,
                                   LibraryCategory::announcements, LibraryCategory::presentations};
// Go-to categories become plain rows, never expandable collections.
const LibraryCategory kGoTo[] = {LibraryCategory::media, LibraryCategory::props, LibraryCategory::stageLayouts,
                                 LibraryCategory::audio};

// Checking the kind as well as the id keeps a folder and a playlist with the same id from both
// opening.
bool isActiveCollection(const SidebarInputs &in, live::WorkflowCollectionKind kind, const QString &id)
{
    return in.active && in.active->kind == kind && in.active->id == id;
}

// The collection rule: false when the collection disappears from the list.
bool applyCollectionRule(const SidebarInputs &in, const SidebarViewState &view, SidebarCollectionRow &row,
                         live::WorkflowCollectionKind kind, const std::optional<LibraryCategory> &filter, bool sortAZ)
{
    row.open = isActiveCollection(in, kind, row.id);
    const bool nameMatches = sidebarMatches(row.title, view.query);
    // A closed collection stays only when its title matches the query. An open one also lists its
    // items and stays when the title matches or any item survives the filters.
    if (!row.open)
        return nameMatches;
    row.itemsStatus = in.items.status;
    row.itemsError = in.items.error;
    const QList<TavixSidebarUpcomingItemData> &all = in.items.value;
    row.itemCount = int(all.size());
    // Statuses are computed over the unfiltered list so the indices line up with all before
    // filtering and sorting.
    const QList<SidebarItemStatus> statuses = sidebarItemStatuses(all, in.activeEntryId, in.openItemOnAir);
    const QString q = sidebarQueryKey(view.query);
    const std::optional<QSet<PresentationType>> types =
        filter ? core::libraryCategoryTypes(*filter) : std::optional<QSet<PresentationType>>();
    row.items.reserve(all.size());
    for (int i = 0; i < all.size(); ++i) {
        const TavixSidebarUpcomingItemData &item = all.at(i);
        // When the collection's name matches, every item is kept whatever the query. Otherwise
        // each item must match by its own title.
        if (!nameMatches && !item.title.toLower().contains(q))
            continue;
        if (filter) {
            const auto type = upcomingItemType(item);
            // With a filter set, an item with no type is dropped, and so is every item when the
            // category maps to no type set.
            if (!type || !types || !types->contains(*type))
                continue;
        }
        SidebarItemRow r{item};
        r.status = statuses.at(i);
        r.isHeader = isHeaderItem(item);
        const auto type = upcomingItemType(item);
        r.icon = presentationTypeIcon(type);
        r.colorSlot = presentationTypeColorSlot(type);
        // Only non-header items that show a presentation get a dragId, which is that
        // presentation's trimmed id.
        if (!r.isHeader) {
            if (const core::ContentPresentation *p = item.shownPresentation())
                r.dragId = p->id.trimmed();
        }
        row.items.append(std::move(r));
    }
    // A stable sort keeps the original order among titles that differ only in case. Each status
    // was set before sorting, so it stays with its item.
    if (sortAZ) {
        std::stable_sort(row.items.begin(), row.items.end(), [](const SidebarItemRow &a, const SidebarItemRow &b) {
            return a.item.title.toLower() < b.item.title.toLower();
        });
    }
    return nameMatches || !row.items.isEmpty();
}

} // namespace

// Rebuilt from scratch on each call. Search matches are filled only while searching with a
// non-empty query.
SidebarSections buildSidebarSections(const SidebarInputs &in, const SidebarViewState &view)
{
    SidebarSections out;
    out.openPresentationId = in.openPresentationId;
    const QString q = sidebarQueryKey(view.query);

    if (view.searching() && !q.isEmpty()) {
        int count = 0;
        for (const core::ContentPresentation &p : in.searchSource) {
            // A presentation matches by its title or by being among the text-search hits.
            if (!p.title.toLower().contains(q) && !in.textHits.contains(p.id))
                continue;
            // At most kSidebarMatchLimit matches are listed, but all are counted. With limit L and
            // L+3 matches, L are listed and moreMatches is 3.
            if (count < kSidebarMatchLimit)
                out.matches.append(p);
            ++count;
        }
        out.moreMatches = std::max(0, count - kSidebarMatchLimit);
    }

    for (LibraryCategory category : kBrowse) {
        SidebarCollectionRow row;
        row.kind = SidebarCollectionKind::category;
        row.category = category;
        row.id = core::libraryCategoryId(category);
        row.title = core::libraryCategoryLabel(category);
        row.icon = libraryCategoryIcon(category);
        // Recent never shows a count. A category missing from the counts shows no count instead of
        // 0.
        if (category != LibraryCategory::recent && in.categoryCounts.contains(category))
            row.count = in.categoryCounts.value(category);
        // All and Recent take no dropped presentations; the other browse categories do.
        row.acceptsPresentations = category != LibraryCategory::all && category != LibraryCategory::recent;
        if (applyCollectionRule(in, view, row, live::WorkflowCollectionKind::category, std::nullopt, false))
            out.browse.append(row);
    }

    for (LibraryCategory category : kGoTo) {
        const QString label = core::libraryCategoryLabel(category);
        // Go-to rows are filtered by their label only while searching.
        if (view.searching() && !label.toLower().contains(view.query.toLower()))
            continue;
        SidebarGoToRow row{category, label, libraryCategoryIcon(category), std::nullopt};
        if (in.categoryCounts.contains(category))
            row.count = in.categoryCounts.value(category);
        out.goTo.append(row);
    }

    // Folders that have not loaded yet (nullopt) produce no folder rows.
    const QList<core::ContentLibrary> folders = in.folders.value_or(QList<core::ContentLibrary>());
    const std::optional<core::ContentLibrary> unsorted = defaultLibraryOf(folders);
    for (const core::ContentLibrary &folder : folders) {
        SidebarCollectionRow row;
        row.kind = SidebarCollectionKind::folder;
        row.id = folder.id;
        row.folder = folder;
        row.isDefaultFolder = unsorted && unsorted->id == folder.id;
        // The default folder shows as "Unsorted" with a fixed icon and has no menu, color or
        // dragging. Other folders use their own name, icon and color.
        if (row.isDefaultFolder) {
            row.title = QStringLiteral("Unsorted");
            row.icon = kUnsortedFolderIcon;
        } else {
            row.title = folder.name;
            row.icon = libraryIconGlyph(folder.iconName);
            row.color = folder.colorValue;
            row.hasMenu = true;
            row.draggable = true;
        }
        // Once counts have loaded, a folder missing from them shows 0.
        if (in.folderCounts)
            row.count = in.folderCounts->value(folder.id, 0);
        row.acceptsPresentations = true;
        row.acceptsFolders = true;
        if (!applyCollectionRule(in, view, row, live::WorkflowCollectionKind::library, view.filterOf(folder.id),
                                 view.sortsAZ(folder.id)))
            continue;
        // An empty Unsorted folder is hidden, but not while searching or while it is open. It is
        // also not hidden before counts arrive, so an unknown count never removes it.
        if (row.isDefaultFolder && !view.searching() && !row.open && in.folderCounts &&
            in.folderCounts->value(folder.id, 0) < 1)
            continue;
        out.folders.append(row);
    }

    for (const core::ContentPlaylist &playlist : in.playlists.value_or(QList<core::ContentPlaylist>())) {
        SidebarCollectionRow row;
        row.kind = SidebarCollectionKind::playlist;
        row.id = playlist.id;
        row.playlist = playlist;
        row.title = playlist.name;
        row.icon = 0xE07B;
        row.acceptsPresentations = true;
        row.hasMenu = true;
        if (applyCollectionRule(in, view, row, live::WorkflowCollectionKind::playlist, std::nullopt, false)) {
            // A playlist's count comes from its loaded item list, so it shows only while the
            // playlist is open and its items are ready.
            if (row.open && in.items.status == WatchStatus::ready)
                row.count = row.itemCount;
            out.playlists.append(row);
        }
    }
    return out;
}

// Each browse category gets the sum of the counts of its types, e.g. types counted 5 and 2 give 7.
// A category with no type set gets no entry, and a type missing from typeCounts adds 0.
QMap<LibraryCategory, qint64> categoryCountsFromTypes(const QMap<PresentationType, qint64> &typeCounts)
{
    QMap<LibraryCategory, qint64> out;
    for (LibraryCategory category : kBrowse) {
        const auto types = core::libraryCategoryTypes(category);
        if (!types)
            continue;
        qint64 sum = 0;
        for (PresentationType type : *types)
            sum += typeCounts.value(type, 0);
        out.insert(category, sum);
    }
    return out;
}

// ---- sources ----

LibrarySidebarSources::LibrarySidebarSources(ActiveLibrary &library, QObject *parent)
    : QObject(parent), m_library(library)
{
    // A watch keeps reading the library it was made on, so every switch needs a fresh
    // subscription.
    connect(&m_library, &ActiveLibrary::libraryChanged, this, &LibrarySidebarSources::subscribe);
    subscribe();
}

void LibrarySidebarSources::subscribe()
{
    // Deleting the context object drops every watch made with it. The cached inputs are cleared so
    // rows from the old library never mix with the new one.
    delete m_scope;
    m_searchSource.clear();
    m_folderCounts.reset();
    m_categoryCounts.clear();
    m_textHits.clear();
    // Without a database no watches exist, and setQuery only clears the text hits.
    if (!m_library.contentRepository())
        return;
    m_scope = new QObject(this);
    // The search source watches every presentation type, so search covers the whole library.
    QSet<PresentationType> all;
    for (PresentationType type : core::kAllPresentationTypes)
        all.insert(type);
    core::PresentationsRepository &repo = m_library.content();
    repo.watchPresentationsOfTypes(all, m_scope, [this](const QList<core::ContentPresentation> &list) {
        m_searchSource = list;
        emit changed();
    });
    repo.watchLibraryPresentationCounts(m_scope, [this](const QMap<QString, qint64> &counts) {
        m_folderCounts = counts;
        emit changed();
    });
    repo.watchPresentationTypeCounts(m_scope, [this](const QMap<PresentationType, qint64> &counts) {
        m_categoryCounts = categoryCountsFromTypes(counts);
        emit changed();
    });
    // A query entered before the switch runs again against the new library; m_query already holds
    // the normalized key.
    if (!m_query.isEmpty())
        setQuery(m_query);
}

void LibrarySidebarSources::setQuery(const QString &query)
{
    const QString key = sidebarQueryKey(query);
    m_query = key;
    // Each call bumps the generation, and a result whose generation is no longer current is
    // ignored. Typing "a" (generation 1) and then "am" (generation 2) means a late result for "a"
    // cannot replace the hits for "am".
    const int generation = ++m_searchGeneration;
    if (key.isEmpty() || !m_library.contentRepository() || !m_scope) {
        // changed() is emitted only when hits actually disappear, which avoids rebuilding for
        // nothing.
        if (!m_textHits.isEmpty()) {
            m_textHits.clear();
            emit changed();
        }
        return;
    }
    core::continueOn(m_scope.data(), m_library.content().searchPresentationIdsByText(key),
                     [this, generation](QFuture<QSet<QString>> done) {
                         if (generation != m_searchGeneration)
                             return;
                         QSet<QString> hits;
                         try {
                             // A cancelled search, a search with no result and a thrown error all
                             // leave hits empty. The empty set is still stored, so the hits from
                             // the previous query do not linger.
                             if (!done.isCanceled() && done.resultCount() > 0)
                                 hits = done.result();
                         } catch (...) {
                             // A failed search only loses the text hits.
                         }
                         m_textHits = hits;
                         emit changed();
                     });
}

} // namespace tavix::shell

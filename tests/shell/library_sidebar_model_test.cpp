// The library sidebar's rules: statuses and the up-next line, the default
// folder, folder re-ordering, the search with its overflow note, the
// collection rule with one folder's sort and filter, and the view state's
// two transitions.
#include "shell/library_sidebar_model.h"

#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using live::WorkflowCollectionKind;

// With a type, the item gets a presentation; playlist items wrap it in an entry record and are not
// presentation items. Without a type, neither is set.
TavixSidebarUpcomingItemData item(const QString &id, const QString &title,
                                  WorkflowCollectionKind kind = WorkflowCollectionKind::library, bool active = false,
                                  std::optional<core::PresentationType> type = core::PresentationType::presentation)
{
    TavixSidebarUpcomingItemData i;
    i.id = id;
    i.title = title;
    i.kind = kind;
    i.isActive = active;
    if (type) {
        core::ContentPresentation p;
        p.id = QStringLiteral("p-") + id;
        p.title = title;
        p.type = *type;
        if (kind == WorkflowCollectionKind::playlist) {
            core::ContentPlaylistEntryRecord r;
            r.entry.id = id;
            r.presentation = p;
            i.entry = r;
            i.isPresentationItem = false;
        } else {
            i.presentation = p;
        }
    }
    return i;
}

// A playlist header entry with no presentation, which status and up-next rules skip over.
TavixSidebarUpcomingItemData header(const QString &id)
{
    TavixSidebarUpcomingItemData i;
    i.id = id;
    i.title = QStringLiteral("Header");
    i.kind = WorkflowCollectionKind::playlist;
    core::ContentPlaylistEntryRecord r;
    r.entry.id = id;
    r.entry.type = core::PlaylistEntryType::header;
    i.entry = r;
    i.isPresentationItem = false;
    return i;
}

TEST(SidebarStatuses, CurrentLiveAndNextOnlyInPlaylists)
{
    const auto pl = WorkflowCollectionKind::playlist;
    const QList<TavixSidebarUpcomingItemData> playlist{item("a", "A", pl), item("b", "B", pl), item("c", "C", pl)};
    const QList<TavixSidebarUpcomingItemData> folder{item("a", "A", WorkflowCollectionKind::library, true),
                                                     item("b", "B")};
    using S = SidebarItemStatus;
    // Playlists mark the current entry, or live while on air, and the entry after it as next;
    // folders use the item's isActive flag and an unknown entry id also falls back to it.
    const struct {
        const char *name;
        QList<TavixSidebarUpcomingItemData> items;
        std::optional<QString> entry;
        bool onAir;
        QList<S> result;
    } cases[] = {
        {"playlist entry current, next after it", playlist, QStringLiteral("b"), false, {S::none, S::current, S::next}},
        {"live instead of current", playlist, QStringLiteral("a"), true, {S::live, S::next, S::none}},
        {"last entry has no next", playlist, QStringLiteral("c"), false, {S::none, S::none, S::current}},
        {"no current", playlist, std::nullopt, false, {S::none, S::none, S::none}},
        {"folder never shows next", folder, std::nullopt, false, {S::current, S::none}},
        {"unknown entry id falls back to the active item", folder, QStringLiteral("zz"), false, {S::current, S::none}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sidebarItemStatuses(c.items, c.entry, c.onAir), c.result);
    }
}

TEST(SidebarUpNext, PlaylistTexts)
{
    const auto pl = WorkflowCollectionKind::playlist;
    // A header comes first, so "no current" must skip it to reach "Alpha".
    const QList<TavixSidebarUpcomingItemData> three{header("h"), item("a", "Alpha", pl), item("b", "Beta", pl)};
    const struct {
        const char *name;
        QList<TavixSidebarUpcomingItemData> items;
        std::optional<QString> entry;
        bool isPlaylist;
        std::optional<QString> result;
    } cases[] = {
        {"empty playlist", {}, std::nullopt, true, QStringLiteral("Nothing, playlist is empty")},
        {"headers only",
         {header("h1"), header("h2")},
         std::nullopt,
         true,
         QStringLiteral("Nothing, playlist is empty")},
        {"no current: first non-header title", three, std::nullopt, true, QStringLiteral("Alpha")},
        {"current first: the next one", three, QStringLiteral("a"), true, QStringLiteral("Beta")},
        {"current last", three, QStringLiteral("b"), true, QStringLiteral("End of playlist")},
        {"not a playlist", three, QStringLiteral("a"), false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(upNextLabel(c.items, c.entry, c.isPlaylist), c.result);
    }
}

TEST(SidebarFolders, DefaultFolderAndReordering)
{
    // Each library uses its id as its name and has no colour or icon.
    const auto lib = [](const char *id) { return core::ContentLibrary{id, id, std::nullopt, std::nullopt}; };
    // The id "library_default_ws" is chosen over list order; without it the first library is the
    // default.
    EXPECT_EQ(defaultLibraryOf({lib("x"), lib("library_default_ws"), lib("y")})->id, "library_default_ws");
    EXPECT_EQ(defaultLibraryOf({lib("x"), lib("y")})->id, "x");
    EXPECT_FALSE(defaultLibraryOf({}).has_value());

    const QStringList ids{"D", "A", "B", "C"};
    // Moves: B dropped on the default D goes right after D; A moved down onto C lands after C; C
    // moved up onto A lands before A.
    const struct {
        const char *name;
        QString dragged, target;
        QStringList result;
    } cases[] = {
        {"onto the default folder lands right after it", "B", "D", {"D", "B", "A", "C"}},
        {"downwards lands after the target", "A", "C", {"D", "B", "C", "A"}},
        {"upwards lands before the target", "C", "A", {"D", "C", "A", "B"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reorderedFolderIds(ids, QStringLiteral("D"), c.dragged, c.target), c.result);
    }
}

class SidebarSectionsTest : public ::testing::Test {
protected:
    SidebarSectionsTest()
    {
        // The default folder has a stored name, colour and icon, which the Unsorted row replaces.
        // Counts are only known for lib-a, so lib-b and the default count as 0.
        in.folders = QList<core::ContentLibrary>{{"library_default", "Stored name", 0xFF112233, "music"},
                                                 {"lib-a", "Sunday", std::nullopt, "bible"},
                                                 {"lib-b", "Youth", 0xFFAA0000, std::nullopt}};
        in.playlists = QList<core::ContentPlaylist>{{"pl-1", "Morning"}};
        in.folderCounts = QMap<QString, qint64>{{"lib-a", 3}};
    }
    // Returns a pointer into s, which is valid only while s lives, or nullptr when the folder is
    // not listed.
    const SidebarCollectionRow *folder(const SidebarSections &s, const QString &id)
    {
        for (const auto &row : s.folders)
            if (row.id == id)
                return &row;
        return nullptr;
    }
    SidebarInputs in;
    SidebarViewState view;
};

TEST_F(SidebarSectionsTest, SearchShowsTenMatchesAndTheOverflowNote)
{
    // 25 titles contain "Grace" and 5 do not.
    for (int i = 0; i < 30; ++i) {
        core::ContentPresentation p;
        p.id = QStringLiteral("p%1").arg(i);
        p.title = i < 25 ? QStringLiteral("Grace %1").arg(i) : QStringLiteral("Other %1").arg(i);
        in.searchSource.append(p);
    }
    // p29's title lacks "grace", but the text hit still counts it as a match.
    in.textHits = {QStringLiteral("p29")}; // matched by its words only
    view.query = QStringLiteral("  GRACE ");
    const SidebarSections s = buildSidebarSections(in, view);
    EXPECT_EQ(s.matches.size(), 10);
    // 25 title matches plus 1 text hit give 26; 10 are shown, so 16 are left for the note.
    EXPECT_EQ(s.moreMatches, 16);
    EXPECT_EQ(s.moreMatchesNote(), "16 more, keep typing to narrow");
    // Matches keep the input order, so p0 comes first.
    EXPECT_EQ(s.matches.first().id, "p0");

    view.query.clear();
    EXPECT_TRUE(buildSidebarSections(in, view).matches.isEmpty());
}

TEST_F(SidebarSectionsTest, DefaultFolderIsUnsortedAndHiddenWhenEmpty)
{
    SidebarSections s = buildSidebarSections(in, view);
    EXPECT_FALSE(folder(s, "library_default")) << "no presentations, not searching, not open";
    ASSERT_TRUE(folder(s, "lib-a"));
    EXPECT_EQ(folder(s, "lib-a")->count, 3);
    EXPECT_EQ(folder(s, "lib-b")->count, 0);
    EXPECT_EQ(folder(s, "lib-a")->icon, 0xE01D);
    EXPECT_EQ(folder(s, "lib-b")->icon, 0xE065) << "no icon name gives the library icon";

    // Two presentations in the default folder make it appear, titled Unsorted.
    in.folderCounts->insert("library_default", 2);
    s = buildSidebarSections(in, view);
    const SidebarCollectionRow *unsorted = folder(s, "library_default");
    ASSERT_TRUE(unsorted);
    EXPECT_EQ(unsorted->title, "Unsorted");
    EXPECT_EQ(unsorted->icon, kUnsortedFolderIcon);
    EXPECT_FALSE(unsorted->color.has_value());
    EXPECT_FALSE(unsorted->hasMenu);
    EXPECT_FALSE(unsorted->draggable);

    // With counts unknown the default folder is shown, and folder counts become absent instead of
    // 0.
    in.folderCounts.reset(); // unknown counts: listed
    s = buildSidebarSections(in, view);
    EXPECT_TRUE(folder(s, "library_default"));
    EXPECT_FALSE(folder(s, "lib-a")->count.has_value());
}

TEST_F(SidebarSectionsTest, CollectionRuleNarrowsTheOpenFolder)
{
    // lib-a is the open folder, its item list is ready, and item 2 is active.
    in.active = live::WorkflowCollectionRef{"lib-a", "Sunday", WorkflowCollectionKind::library};
    in.items.status = WatchStatus::ready;
    in.items.value = {
        item("1", "Welcome", WorkflowCollectionKind::library, false, core::PresentationType::announcement),
        item("2", "Amazing grace", WorkflowCollectionKind::library, true, core::PresentationType::song),
        item("3", "Benediction", WorkflowCollectionKind::library, false, std::nullopt)};

    // The folder's name matches: every item shows.
    view.query = QStringLiteral("sun");
    SidebarSections s = buildSidebarSections(in, view);
    ASSERT_TRUE(folder(s, "lib-a"));
    EXPECT_EQ(folder(s, "lib-a")->items.size(), 3);

    // Its name does not: only matching items, and statuses still come from
    // the whole list.
    view.query = QStringLiteral("grace");
    s = buildSidebarSections(in, view);
    ASSERT_TRUE(folder(s, "lib-a"));
    ASSERT_EQ(folder(s, "lib-a")->items.size(), 1);
    // Item 2 is still current because statuses are computed on the full list before narrowing.
    EXPECT_EQ(folder(s, "lib-a")->items.first().status, SidebarItemStatus::current);
    EXPECT_FALSE(folder(s, "lib-b")) << "closed folder whose name does not match";

    view.query = QStringLiteral("nothing like it");
    s = buildSidebarSections(in, view);
    // Even the "Morning" playlist disappears when nothing matches.
    EXPECT_TRUE(s.folders.isEmpty());
    EXPECT_TRUE(s.playlists.isEmpty());

    // Filter and sort of the controls folder; an item without a type fails a filter.
    view.query.clear();
    // The songs filter keeps item 2; the announcement fails it, and item 3, without a type, fails
    // any filter.
    view.chooseTypeFilter("lib-a", core::LibraryCategory::songs);
    s = buildSidebarSections(in, view);
    ASSERT_EQ(folder(s, "lib-a")->items.size(), 1);
    EXPECT_EQ(folder(s, "lib-a")->items.first().item.id, "2");
    view.chooseTypeFilter("lib-a", std::nullopt);
    // With the filter cleared, toggling sort orders lib-a's items by title A to Z.
    view.toggleSort("lib-a");
    s = buildSidebarSections(in, view);
    QStringList order;
    for (const auto &r : folder(s, "lib-a")->items)
        order.append(r.item.title);
    EXPECT_EQ(order, QStringList({"Amazing grace", "Benediction", "Welcome"}));
}

// One folder at a time holds the controls: switching folders moves the filter and sort there and
// resets the ones that were set.
TEST(SidebarViewStateTest, FilterAndSortBelongToOneFolder)
{
    SidebarViewState v;
    v.chooseTypeFilter("A", core::LibraryCategory::songs);
    EXPECT_EQ(v.filterOf("A"), core::LibraryCategory::songs);
    // Sorting B moves the controls to B and drops A's filter.
    v.toggleSort("B");
    EXPECT_EQ(v.controlsFolder, "B");
    EXPECT_FALSE(v.typeFilter.has_value()) << "sorting another folder clears the filter";
    EXPECT_TRUE(v.sortsAZ("B"));
    EXPECT_FALSE(v.sortsAZ("A"));
    // Filtering A moves the controls back and resets B's sort.
    v.chooseTypeFilter("A", core::LibraryCategory::scripture);
    EXPECT_FALSE(v.sortsAZ("A")) << "filtering another folder resets the sort";
    v.toggleSort("A");
    EXPECT_TRUE(v.sortsAZ("A"));
    // Sorting the folder that already holds the controls keeps its filter, and a second toggle
    // turns the sort off.
    EXPECT_EQ(v.filterOf("A"), core::LibraryCategory::scripture) << "same folder keeps its filter";
    v.toggleSort("A");
    EXPECT_FALSE(v.sortsAZ("A"));
}

TEST(SidebarGoTo, ListedByLabelWhileSearching)
{
    SidebarInputs in;
    SidebarViewState view;
    // An empty query lists all four go-to rows.
    EXPECT_EQ(buildSidebarSections(in, view).goTo.size(), 4);
    // "lay" matches only the stage layouts label.
    view.query = QStringLiteral("lay");
    const auto goTo = buildSidebarSections(in, view).goTo;
    ASSERT_EQ(goTo.size(), 1);
    EXPECT_EQ(goTo.first().category, core::LibraryCategory::stageLayouts);
}

} // namespace
} // namespace tavix::shell

// Creating, duplicating, renaming and removing content through the shell's
// content actions, against a real store, and where the operator lands after.
#include "shell_fixture.h"

#include "core/errors.h"
#include "live/live_test_util.h"
#include "songs/song.h"

#include <gtest/gtest.h>

namespace tavix::shell::test {
namespace {

using live::WorkflowCollectionKind;

// Drives TavixShellContentActions against the fixture's real SQLite content and slides stores.
// Each test acts through the content actions and reads the result back from the stored rows, the
// workflow, the runtime or the slide editor. The cases cover new-item titles and targets,
// duplicating a deck together with its song, removing entries, renaming items and collections,
// category and folder moves, and slide deletion. allPresentations and byTitle give one-shot
// snapshots of the store. FailingPresentations stands in for the presentation store in the import
// test, so that a failed write must reach the operator as a notice.
class ContentActionsTest : public ShellFixture {
protected:
    // Takes one snapshot of every stored presentation. It watches all presentation types with a
    // QObject that lives only for this call, waits for the first callback, and returns the list
    // that callback delivered.
    QList<core::ContentPresentation> allPresentations()
    {
        QList<core::ContentPresentation> out;
        bool got = false;
        QObject scope;
        content->watchPresentationsOfTypes(QSet<core::PresentationType>(std::begin(core::kAllPresentationTypes),
                                                                        std::end(core::kAllPresentationTypes)),
                                           &scope, [&](const QList<core::ContentPresentation> &l) {
                                               out = l;
                                               got = true;
                                           });
        // If no callback arrives within 5000 ms the expectation fails and the empty list is
        // returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return got; }, 5000));
        return out;
    }
    // Returns the first stored presentation whose title matches exactly, or nullopt; titles are
    // not trimmed here.
    std::optional<core::ContentPresentation> byTitle(const QString &title)
    {
        for (const auto &p : allPresentations())
            if (p.title == title)
                return p;
        return std::nullopt;
    }
};

// Existing titles count as taken after trimming, but the comparison is case-sensitive and blank
// titles are ignored. For example, {"New Item", "New Item 3"} leaves 2 as the lowest free number,
// which gives "New Item 2".
TEST(NextFreeTitle, TakesTheFirstFreeNumberFromTwo)
{
    const struct {
        const char *name;
        QStringList titles;
        QString result;
    } cases[] = {
        {"free", {"Other"}, "New Item"},
        {"taken once", {"New Item"}, "New Item 2"},
        {"taken with blanks", {" New Item ", "New Item 2"}, "New Item 3"},
        {"gap is filled", {"New Item", "New Item 3"}, "New Item 2"},
        {"case matters", {"new item"}, "New Item"},
        {"empty titles ignored", {"", "  "}, "New Item"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextFreeTitle(QStringLiteral("New Item"), c.titles), c.result);
    }
}

TEST_F(ContentActionsTest, NewItemInAPlaylistIsAddedAndOpenedAsItsEntry)
{
    // With a playlist focused, createNewItem stores the item, adds it to that playlist and opens
    // it as the active entry, with the playlist's name as the subtitle.
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    actions->focusPlaylist(playlist);
    wait(contentActions->createNewItem());

    // The entries are read back through the store's watch, so the check shows that the playlist
    // row was actually written.
    const auto entries = entriesOf(playlist.id);
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries.first().presentation);
    EXPECT_EQ(entries.first().presentation->title, "New Item");
    const auto &state = workflow.state();
    EXPECT_EQ(state.activePlaylistEntryId, entries.first().entry.id);
    EXPECT_EQ(state.activePresentation.id, entries.first().presentation->id);
    EXPECT_EQ(state.activePresentation.subtitle, "Sunday");
}

TEST_F(ContentActionsTest, NewItemTitlesCountUpOverTheSidebarItems)
{
    const auto library = await(content->createLibrary(QStringLiteral("Songs")));
    actions->focusLibrary(library);
    // The content actions read these sidebar items through the fixture's getter. " New Item "
    // trims to "New Item", so the base title and 2 are both taken and the new item must be titled
    // "New Item 3".
    for (const char *title : {" New Item ", "New Item 2"})
        sidebarItems.append(itemFor(createPresentation(QString::fromUtf8(title))));
    wait(contentActions->createNewItem());
    const auto made = byTitle(QStringLiteral("New Item 3"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->libraryId, library.id);
    EXPECT_EQ(workflow.state().activePresentation.id, made->id);
    EXPECT_EQ(workflow.state().activePresentation.subtitle, "Songs");
}

// The target rules for createUpcomingItem. A focused category decides the type: songs gives a
// song, and media gives nothing. With no collection active, the first library or playlist passed
// for the destination receives a plain presentation, and an empty list means nothing is made.
TEST_F(ContentActionsTest, NewItemGoesWhereTheTargetRulesSay)
{
    const auto library = await(content->createLibrary(QStringLiteral("Hymns")));
    const auto playlist = await(content->createPlaylist(QStringLiteral("Evening")));
    const struct {
        const char *name;
        std::optional<core::LibraryCategory> category;
        TavixSidebarPrimaryDestination destination;
        QList<core::ContentLibrary> libraries;
        QList<core::ContentPlaylist> playlists;
        bool made;
        std::optional<core::PresentationType> type;
    } cases[] = {
        {"songs category makes a song",
         core::LibraryCategory::songs,
         TavixSidebarPrimaryDestination::library,
         {},
         {},
         true,
         core::PresentationType::song},
        {"media category makes nothing",
         core::LibraryCategory::media,
         TavixSidebarPrimaryDestination::library,
         {},
         {},
         false,
         std::nullopt},
        {"no collection, no folders: nothing",
         std::nullopt,
         TavixSidebarPrimaryDestination::library,
         {},
         {},
         false,
         std::nullopt},
        {"no collection, first folder",
         std::nullopt,
         TavixSidebarPrimaryDestination::library,
         {library},
         {},
         true,
         core::PresentationType::presentation},
        {"no collection, first playlist",
         std::nullopt,
         TavixSidebarPrimaryDestination::playlists,
         {},
         {playlist},
         true,
         core::PresentationType::presentation},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        actions->closePresentation();
        // Each case name is a different session key, so every case starts in its own session and
        // nothing stays focused from the case before.
        workflow.onLibrarySessionKeyChanged(QString::fromUtf8(c.name)); // no active collection
        if (c.category)
            actions->focusCategory(*c.category);
        // The count covers the whole store, so a created item shows up as exactly one more row.
        const int before = int(allPresentations().size());
        wait(contentActions->createUpcomingItem(c.destination, c.libraries, c.playlists));
        const auto after = allPresentations();
        EXPECT_EQ(int(after.size()), before + (c.made ? 1 : 0));
        if (c.made) {
            EXPECT_FALSE(workflow.state().activePresentation.isEmpty());
            // The type is read from the stored row, because the workflow reports a presentation
            // kind rather than a PresentationType.
            const auto made = stored(workflow.state().activePresentation.id);
            ASSERT_TRUE(made);
            EXPECT_EQ(made->type, *c.type);
        }
        // Nothing is left behind for the next case's count.
        for (const auto &p : after)
            await(content->deletePresentation(p.id));
    }
}

// Duplicating keeps the type, library, notes and transition, and gives the copy a free "Copy"
// title. It writes a new deck of three slides and remaps the song's section slide ids onto the
// copied slides in the same order.
TEST_F(ContentActionsTest, DuplicateCopiesTheDeckAndPointsTheSongAtTheCopies)
{
    const auto library = await(content->createLibrary(QStringLiteral("Songs")));
    core::CreatePresentationOptions o;
    o.type = core::PresentationType::song;
    o.libraryId = library.id;
    o.notes = QStringLiteral("Key of G");
    o.transition = core::StoredTransition{QStringLiteral("fade"), 600};
    auto source = createPresentation(QStringLiteral("Welcome"), o);
    const auto deck = storeDeck(source.deckId, 3);
    songs::Song song;
    // The sections refer to deck slides by id: the verse holds slide 1 and the chorus holds slides
    // 2 and 3.
    song.sections = {
        {QStringLiteral("sec_v"), QStringLiteral("Verse"), 0xFF112233, {deck.slides.at(0).id}},
        {QStringLiteral("sec_c"), QStringLiteral("Chorus"), 0xFF445566, {deck.slides.at(1).id, deck.slides.at(2).id}}};
    core::ContentPresentation::Changes withSong;
    // The song is moved into the presentation's SongDocument by encoding and decoding it, and the
    // copy's song is read back the same way below.
    withSong.song = core::SongDocument::decode(song.encode());
    source = source.copyWith(withSong);
    await(content->updatePresentation(source));
    // The source is reloaded, so it carries the fields as the store saved them, including the
    // song.
    source = *stored(source.id);

    actions->focusLibrary(library);
    // The sidebar already shows "Welcome Copy", so the duplicate has to skip to "Welcome Copy 2".
    sidebarItems = {itemFor(source), itemFor(createPresentation(QStringLiteral("Welcome Copy")))};
    // The libraries list names the folder, and the test later expects the copy to be open with
    // that folder as the active collection.
    libraries = QList<core::ContentLibrary>{library};
    wait(contentActions->duplicateUpcomingItem(itemFor(source)));

    const auto copy = byTitle(QStringLiteral("Welcome Copy 2"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->type, core::PresentationType::song);
    EXPECT_EQ(copy->libraryId, library.id);
    EXPECT_EQ(copy->notes, QString("Key of G"));
    EXPECT_EQ(copy->transition, source.transition);
    const auto copiedDeck = await(slidesRepo->getDeck(copy->deckId));
    ASSERT_TRUE(copiedDeck);
    ASSERT_EQ(copiedDeck->slides.size(), 3);
    const auto copiedSong = songs::Song::decode(copy->song ? copy->song->encode() : QString());
    ASSERT_TRUE(copiedSong);
    EXPECT_EQ(copiedSong->sections.at(0).slideIds, QStringList{copiedDeck->slides.at(0).id});
    EXPECT_EQ(copiedSong->sections.at(1).slideIds,
              (QStringList{copiedDeck->slides.at(1).id, copiedDeck->slides.at(2).id}));
    // The source is untouched and the copy is open in its folder.
    EXPECT_EQ(await(slidesRepo->getDeck(source.deckId))->slides.at(0).id, deck.slides.at(0).id);
    EXPECT_EQ(workflow.state().activePresentation.id, copy->id);
    EXPECT_EQ(workflow.state().activeCollection->id, library.id);
}

// A duplicated playlist entry is added to the same playlist as the next entry and is opened as the
// active entry. No other "Notices Copy" title exists, so no number is appended.
TEST_F(ContentActionsTest, DuplicatingAPlaylistItemAddsTheCopyToTheSamePlaylist)
{
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    playlists = QList<core::ContentPlaylist>{playlist};
    const auto p = createPresentation(QStringLiteral("Notices"));
    await(content->addPresentationToPlaylist(playlist.id, p.id));
    actions->focusPlaylist(playlist);
    const auto entry = entriesOf(playlist.id).first();
    wait(contentActions->duplicateUpcomingItem(itemFor(entry)));
    const auto entries = entriesOf(playlist.id);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1).presentation->title, "Notices Copy");
    EXPECT_EQ(workflow.state().activePlaylistEntryId, entries.at(1).entry.id);
}

// The same presentation is added twice, so the playlist holds two entries that point at it.
// Removing either one, the open entry or its twin, must leave no presentation open.
TEST_F(ContentActionsTest, RemovingTheOpenEntryOrAnotherEntryOfItClosesThePresentation)
{
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    const auto p = createPresentation(QStringLiteral("Welcome"));
    await(content->addPresentationToPlaylist(playlist.id, p.id));
    await(content->addPresentationToPlaylist(playlist.id, p.id));
    auto entries = entriesOf(playlist.id);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        actions->openPlaylistEntry(entries.first(), playlist);
        // First the open entry itself, then the other entry of the same
        // presentation.
        const auto victim = i == 0 ? entries.first() : entries.last();
        wait(contentActions->removeUpcomingItem(itemFor(victim)));
        EXPECT_TRUE(workflow.state().activePresentation.isEmpty());
        // Adding the presentation again restores two entries for the next round. The entries are
        // then reread, because the removed entry's id no longer exists.
        await(content->addPresentationToPlaylist(playlist.id, p.id));
        entries = entriesOf(playlist.id);
    }
    // A folder item that is not open leaves the open one alone.
    const auto other = createPresentation(QStringLiteral("Other"));
    // The library ref names no stored library. Removing an unrelated folder item deletes its row
    // but keeps p open.
    actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("L")}, p);
    wait(contentActions->removeUpcomingItem(itemFor(other)));
    EXPECT_EQ(workflow.state().activePresentation.id, p.id);
    EXPECT_FALSE(stored(other.id));
}

// Renaming trims the input. A trimmed name equal to the current title, or a blank name, writes
// nothing.
TEST_F(ContentActionsTest, RenamingWritesOnlyRealChanges)
{
    const auto p = createPresentation(QStringLiteral("Welcome"));
    actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("L")}, p);
    const qint64 updatedAt = stored(p.id)->updatedAt;
    // Advancing the clock means that any write would store a different updatedAt, so an unchanged
    // value proves that none of the three same-name renames wrote.
    clock.advance(2000);
    for (const char *same : {"Welcome", "  Welcome  ", "   "})
        wait(contentActions->renameUpcomingItem(itemFor(p), QString::fromUtf8(same)));
    EXPECT_EQ(stored(p.id)->updatedAt, updatedAt);

    wait(contentActions->renameUpcomingItem(itemFor(p), QStringLiteral("  Hello  ")));
    EXPECT_EQ(stored(p.id)->title, "Hello");
    EXPECT_EQ(workflow.state().activePresentation.title, "Hello");

    // A playlist item renames its entry's label only.
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    await(content->addPresentationToPlaylist(playlist.id, p.id));
    const auto entry = entriesOf(playlist.id).first();
    // For a playlist item the rename goes to the entry's labelOverride. The stored title stays
    // "Hello", while the open presentation's title shows "Opening".
    wait(contentActions->renameUpcomingItem(itemFor(entry), QStringLiteral("Opening")));
    EXPECT_EQ(entriesOf(playlist.id).first().entry.labelOverride, QString("Opening"));
    EXPECT_EQ(stored(p.id)->title, "Hello");
    EXPECT_EQ(workflow.state().activePresentation.title, "Opening");
}

// Deleting the focused playlist moves focus to the playlist after it in the list passed in. When
// it was the only one, the open presentation is closed.
TEST_F(ContentActionsTest, DeletingTheFocusedPlaylistFocusesTheNextOrClosesTheLast)
{
    const auto a = await(content->createPlaylist(QStringLiteral("A")));
    const auto b = await(content->createPlaylist(QStringLiteral("B")));
    const auto p = createPresentation(QStringLiteral("Welcome"));
    actions->focusPlaylist(a);
    // The list passed in is what the sidebar shows. Here b follows a, so b becomes the active
    // collection.
    wait(contentActions->deletePlaylist(a, {a, b}));
    ASSERT_TRUE(workflow.state().activeCollection);
    EXPECT_EQ(workflow.state().activeCollection->id, b.id);

    actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("L")}, p);
    actions->focusPlaylist(b);
    wait(contentActions->deletePlaylist(b, {b}));
    EXPECT_TRUE(workflow.state().activePresentation.isEmpty());
}

// Renaming a focused playlist or library trims the name and updates the workflow's active
// collection as well as the stored row.
TEST_F(ContentActionsTest, RenamingTheFocusedPlaylistOrFolderRenamesTheOpenCollection)
{
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    actions->focusPlaylist(playlist);
    wait(contentActions->renamePlaylist(playlist, QStringLiteral(" Sunday AM ")));
    EXPECT_EQ(workflow.state().activeCollection->name, "Sunday AM");

    const auto library = await(content->createLibrary(QStringLiteral("Hymns")));
    actions->focusLibrary(library);
    wait(contentActions->renameLibrary(library, QStringLiteral("Old hymns")));
    EXPECT_EQ(workflow.state().activeCollection->name, "Old hymns");
    // The stored library row is renamed too, and it is read back as the last library listed.
    EXPECT_EQ(await(content->getLibraries()).last().name, "Old hymns");
}

// A category change maps the type only where it must. A presentation moved to songs becomes a
// song, and a song moved to announcements becomes an announcement. Lyrics already fits songs, so
// it stays lyrics, and media leaves a song as it is.
TEST_F(ContentActionsTest, CategoryAndFolderMovesChangeOnlyWhatIsNeeded)
{
    using T = core::PresentationType;
    const struct {
        T type;
        core::LibraryCategory category;
        T result;
    } cases[] = {
        {T::lyrics, core::LibraryCategory::songs, T::lyrics},
        {T::presentation, core::LibraryCategory::songs, T::song},
        {T::song, core::LibraryCategory::announcements, T::announcement},
        {T::song, core::LibraryCategory::media, T::song},
    };
    for (const auto &c : cases) {
        // The trace uses the type's integer value, because the cases have no names.
        SCOPED_TRACE(int(c.type));
        core::CreatePresentationOptions o;
        o.type = c.type;
        const auto p = createPresentation(QStringLiteral("Item"), o);
        wait(contentActions->setPresentationCategory(p.id, c.category));
        EXPECT_EQ(stored(p.id)->type, c.result);
    }
    const auto library = await(content->createLibrary(QStringLiteral("Hymns")));
    const auto p = createPresentation(QStringLiteral("Moved"));
    // A folder move changes only the libraryId of the stored row.
    wait(contentActions->movePresentationToLibrary(p.id, library));
    EXPECT_EQ(stored(p.id)->libraryId, library.id);
}

// Deleting the selected slide clears the selection, the preview and the slide editor that had it
// open. Deleting any other slide leaves the selection alone, and duplicating a slide selects the
// copy.
TEST_F(ContentActionsTest, DeletingTheSelectedSlideClearsSelectionPreviewAndEditor)
{
    const auto p = createPresentation(QStringLiteral("Deck"));
    const auto deck = storeDeck(p.deckId, 3);
    actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("L")}, p);
    wait(actions->selectSlide(deck.slides.at(1)));
    slideEditor.open(p.deckId, deck.slides.at(1).id);
    ASSERT_TRUE(runtime.state().previewContent);

    // deleteSlide is called here without a deck id and below with p.deckId, so both forms are
    // exercised against p's deck.
    wait(contentActions->deleteSlide(deck.slides.at(1), std::nullopt));
    EXPECT_EQ(await(slidesRepo->getDeck(p.deckId))->slides.size(), 2);
    EXPECT_FALSE(runtime.state().selectedSlideId);
    EXPECT_FALSE(runtime.state().previewContent);
    EXPECT_FALSE(slideEditor.state());

    // Another slide leaves them alone.
    wait(actions->selectSlide(deck.slides.at(0)));
    wait(contentActions->deleteSlide(deck.slides.at(2), p.deckId));
    EXPECT_EQ(runtime.state().selectedSlideId, deck.slides.at(0).id);

    // Duplicating selects the copy.
    wait(contentActions->duplicateSlide(deck.slides.at(0), std::nullopt));
    const auto after = await(slidesRepo->getDeck(p.deckId))->slides;
    ASSERT_EQ(after.size(), 2);
    // After the two deletions only S1 is left, so its copy sits at index 1.
    EXPECT_EQ(runtime.state().selectedSlideId, after.at(1).id);
}

// With nothing open the call does nothing. With an empty presentation open, it stores a deck with
// one slide, selects that slide and opens it in the slide editor.
TEST_F(ContentActionsTest, NewSlideOfTheOpenPresentationOpensInTheEditor)
{
    wait(contentActions->createSlideForWorkbenchSelection()); // nothing open: nothing
    EXPECT_FALSE(slideEditor.state());

    const auto p = createPresentation(QStringLiteral("Empty"));
    actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("L")}, p);
    wait(contentActions->createSlideForWorkbenchSelection());
    const auto deck = await(slidesRepo->getDeck(p.deckId));
    ASSERT_TRUE(deck);
    ASSERT_EQ(deck->slides.size(), 1);
    ASSERT_TRUE(slideEditor.state());
    EXPECT_EQ(slideEditor.state()->slideId, deck->slides.first().id);
    EXPECT_EQ(runtime.state().selectedSlideId, deck->slides.first().id);
}

// A store whose presentation writes fail, to see that the operator hears of it.
class FailingPresentations final : public core::PresentationsRepository {
public:
    // Counts updatePresentation calls, so the test can tell whether an import tried to write the
    // type back.
    int updates = 0;
    // Every method except updatePresentation answers with a null watch, an empty optional or a
    // default future.
    core::QueryWatch *watchPresentation(const QString &, QObject *,
                                        core::WatchCallback<std::optional<core::ContentPresentation>>) override
    {
        return nullptr;
    }
    QFuture<std::optional<core::ContentPresentation>> getPresentation(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<core::ContentPresentation>());
    }
    core::QueryWatch *watchPresentationsForLibrary(const QString &, QObject *,
                                                   core::WatchCallback<QList<core::ContentPresentation>>) override
    {
        return nullptr;
    }
    core::QueryWatch *watchPresentationsOfTypes(const QSet<core::PresentationType> &, QObject *,
                                                core::WatchCallback<QList<core::ContentPresentation>>) override
    {
        return nullptr;
    }
    core::QueryWatch *watchLibraryPresentationCounts(QObject *, core::WatchCallback<QMap<QString, qint64>>) override
    {
        return nullptr;
    }
    core::QueryWatch *watchPresentationTypeCounts(QObject *,
                                                  core::WatchCallback<QMap<core::PresentationType, qint64>>) override
    {
        return nullptr;
    }
    QFuture<core::ContentPresentation> createPresentation(const QString &,
                                                          const core::CreatePresentationOptions &) override
    {
        return {};
    }
    QFuture<void> updatePresentation(const core::ContentPresentation &) override
    {
        ++updates;
        // The write fails with a UserFacingError. The test expects its message as the message half
        // of the recorded "title|message" notice.
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(core::UserFacingError(QStringLiteral("The library is read-only."))));
    }
    QFuture<void> deletePresentation(const QString &) override { return {}; }
    QFuture<std::optional<core::ContentPresentation>> findPresentationByExternalId(const QString &) override
    {
        return {};
    }
    QFuture<std::optional<QString>> getSongJson(const QString &) override { return {}; }
    QFuture<void> updateSongJson(const QString &, const std::optional<QString> &) override { return {}; }
    QFuture<QSet<QString>> searchPresentationIdsByText(const QString &) override { return {}; }
    QFuture<void> ensurePresentationForDeck(const QString &, const QString &, qint64) override { return {}; }
};

TEST_F(ContentActionsTest, ImportedItemTakesTheCategoryTypeAndAFailedStoreIsSaid)
{
    FailingPresentations failing;
    // The imports use the failing store for presentations and the fixture's content repository for
    // the other slots, with no sidebar getters, and they report through the recorded notices.
    TavixShellContentActions imports(
        {*actions, *content, failing, *content, *content, *slidesRepo, {}, {}, {}, {}, {}, &notices});
    core::ContentPresentation imported;
    imported.id = QStringLiteral("imported");
    imported.deckId = QStringLiteral("imported");
    imported.title = QStringLiteral("Slides from a file");
    imported.type = core::PresentationType::presentation;

    // A category ref for songs opens the import with the song kind and writes the matching type
    // back, and that write fails here.
    const live::WorkflowCollectionRef songsCategory{QStringLiteral("songs"), QStringLiteral("Songs"),
                                                    WorkflowCollectionKind::category};
    imports.openImportedPresentation({imported, std::nullopt}, songsCategory);
    // Opened at once, with the category's type, before the store answered.
    EXPECT_EQ(workflow.state().activePresentation.id, "imported");
    EXPECT_EQ(workflow.state().activePresentation.kind, live::PresentationKind::song);
    // Exactly one update was tried for the type change.
    EXPECT_EQ(failing.updates, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.said.isEmpty(); }, 5000));
    // Only the message part is checked; the title part of the notice may be anything.
    EXPECT_TRUE(notices.said.first().endsWith("|The library is read-only.")) << notices.said.first().toStdString();

    // A type the category already lists is not stored again; a playlist target
    // without an entry opens nothing.
    notices.said.clear();
    imported.type = core::PresentationType::lyrics;
    imports.openImportedPresentation({imported, std::nullopt}, songsCategory);
    // The count stays at one, which shows that no write was tried for lyrics.
    EXPECT_EQ(failing.updates, 1);
    actions->closePresentation();
    imports.openImportedPresentation(
        {imported, std::nullopt}, {QStringLiteral("pl"), QStringLiteral("Sunday"), WorkflowCollectionKind::playlist});
    // The playlist ref names no entry, so nothing opens. The later wait of 20 ms checks that no
    // notice is raised either.
    EXPECT_TRUE(workflow.state().activePresentation.isEmpty());
    QTest::qWait(20);
    EXPECT_TRUE(notices.said.isEmpty());
}

} // namespace
} // namespace tavix::shell::test

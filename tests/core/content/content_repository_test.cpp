/*
 * Exercises SqliteContentRepository against a real test database. Each test builds a repository
 * bound to a workspace id, drives it through awaited futures, and checks the results through the
 * repository's getters, its watch callbacks or raw SQL counts. The fixture helpers use the same
 * inherited db handle, so rows inserted or changed behind the repository's back land in the store
 * the repository reads. Watch results are only checked after drain(*db), since the callbacks fill
 * their lists only after it runs.
 */
#include "core/content/content_repository.h"

#include "core/library/library_errors.h"
#include "library/library_test_support.h"

#include <gtest/gtest.h>

using namespace tavix::core;
using tavix::test::await;
using tavix::test::drain;
using tavix::test::failureOf;

namespace {

class ContentRepositoryTest : public tavix::test::DatabaseTest {
protected:
    // Builds a fresh repository over the shared fixture database on each call. The workspace id
    // defaults to ws1; tests pass ws2 or a blank id to check how workspaces are kept apart.
    SqliteContentRepository repo(const QString &ws = "ws1") { return SqliteContentRepository(db.get(), ws); }

    // Takes the repository by value and returns library names in the order getLibraries yields
    // them. The tests treat that order as the stored folder order.
    QStringList libraryNames(SqliteContentRepository r)
    {
        QStringList names;
        for (const ContentLibrary &l : await(r.getLibraries()))
            names.append(l.name);
        return names;
    }

    void addSlide(const QString &deckId, const QString &text)
    {
        // The elements are serialised to a string holding one text element, because
        // SlideValues::insert takes them as text. The search test relies on this shape to find
        // slide text.
        const std::string elements = OJson::array({OJson{{"type", "text"}, {"text", text.toStdString()}}}).dump();
        // Inserts through the raw connection instead of the repository, so the slide exists
        // without any repository bookkeeping. The lambda captures by copy, so the job does not
        // hold references to the caller's locals.
        await(db->run([=](SqlConnection &c) {
            c.insert(SlideValues::insert(generateContentId("slide"), deckId, 0, "S", 16.0 / 9, 0,
                                         QString::fromStdString(elements), 1));
        }));
    }

    // Reads a single scalar as a 64-bit integer. Callers splice ids straight into the SQL, which
    // only works because those ids contain no quotes.
    qint64 count(const QString &sql)
    {
        return await(db->run([sql](SqlConnection &c) { return fromSql<qint64>(c.selectValue(sql)); }));
    }
};

// Duplicate names get a numeric suffix starting at 2, and the comparison is case-sensitive, so
// songs stays as given. A blank name falls back to Library. The last Songs becomes Songs 3 because
// Songs and Songs 2 are already taken.
TEST_F(ContentRepositoryTest, LibrariesGetUniqueNamesAndKeepTheirOrder)
{
    auto r = repo();
    for (const char *name : {"Songs", "Songs", "songs", "  ", "Songs"})
        await(r.createLibrary(name));
    EXPECT_EQ(libraryNames(r), (QStringList{"Songs", "Songs 2", "songs", "Library", "Songs 3"}));

    const auto libs = await(r.getLibraries());
    // Only three of the five ids are passed in. The check then looks only at the first three
    // names, so it says nothing about where the unlisted ones end up.
    await(r.reorderLibraries({libs[2].id, libs[0].id, libs[1].id}));
    EXPECT_EQ(libraryNames(r).mid(0, 3), (QStringList{"songs", "Songs", "Songs 2"}));

    // libs was read before the reorder, so libs[0] is Songs and libs[1] is Songs 2, and after the
    // reorder they sit at indexes 1 and 2. Renames are trimmed, and a whitespace-only rename
    // leaves the old name, which is why after[2] still reads Songs 2.
    await(r.renameLibrary(libs[0].id, "  Hymns "));
    await(r.renameLibrary(libs[1].id, "   "));
    await(r.setLibraryIcon(libs[1].id, QString("star")));
    const auto after = await(r.getLibraries());
    EXPECT_EQ(after[1].name, "Hymns");
    EXPECT_EQ(after[2].name, "Songs 2");
    EXPECT_EQ(after[2].iconName, QString("star"));
}

TEST_F(ContentRepositoryTest, CreatingAPresentationMakesItsDeckAndDefaultFolder)
{
    auto r = repo();
    // The workspace settings supply the default transition when no options are given. The 100 ms
    // duration written here lies below the stored range, so the result shows the clamp.
    await(db->writeSettingsJson("presentation.settings",
                                OJson{{"defaultTransitionType", "fade"}, {"defaultTransitionDurationMs", 100}},
                                QString("ws1")));
    // A blank title falls back to New Presentation, and the presentation shares its id with a deck
    // made in the same workspace. The default folder library_default_ws1 is created on demand and
    // ends up as the only library.
    const ContentPresentation p = await(r.createPresentation("   "));
    EXPECT_EQ(p.title, "New Presentation");
    EXPECT_EQ(p.deckId, p.id);
    EXPECT_TRUE(p.id.startsWith("presentation_"));
    EXPECT_EQ(p.libraryId, QString("library_default_ws1"));
    EXPECT_EQ(p.transition.type, "fade");
    EXPECT_EQ(p.transition.durationMs, 240); // stored clamped
    EXPECT_EQ(count("SELECT COUNT(*) FROM slide_decks WHERE id = '" + p.id + "' AND workspace_id = 'ws1'"), 1);
    EXPECT_EQ(libraryNames(r), QStringList{"Default"});

    // Explicit options override the settings. The 10000 ms transition is clamped down to 4000,
    // whitespace-only notes become nullopt, and the surrounding spaces of the title are trimmed.
    CreatePresentationOptions o;
    o.transition = StoredTransition{"dissolve", 10000};
    o.notes = QString("  ");
    o.type = PresentationType::song;
    const ContentPresentation q = await(r.createPresentation(" Song ", o));
    EXPECT_EQ(q.transition.durationMs, 4000);
    EXPECT_EQ(q.notes, std::nullopt);
    EXPECT_EQ(q.title, "Song");
    EXPECT_EQ(q.type, PresentationType::song);

    // A 20000-character non-ASCII title must come back unchanged, so titles are neither truncated
    // nor altered on the way through storage.
    const QString longTitle(20000, u'é');
    EXPECT_EQ(await(r.createPresentation(longTitle)).title, longTitle);
}

TEST_F(ContentRepositoryTest, UpdateRetitlesTheDeckAndDeleteRemovesEntriesDeckAndSlides)
{
    auto r = repo();
    ContentPresentation p = await(r.createPresentation("One"));
    addSlide(p.deckId, "hello");
    const ContentPlaylist pl = await(r.createPlaylist(QString("Sunday")));
    await(r.addPresentationToPlaylist(pl.id, p.id));

    // Only title is set in Changes; copyWith applies it on top of p before the update.
    ContentPresentation::Changes ch;
    ch.title = "Renamed";
    await(r.updatePresentation(p.copyWith(ch)));
    // The deck row's name follows the new presentation title.
    EXPECT_EQ(count("SELECT COUNT(*) FROM slide_decks WHERE name = 'Renamed'"), 1);
    EXPECT_EQ(await(r.getPresentation(p.id))->title, "Renamed");

    await(r.deletePresentation(p.id));
    EXPECT_FALSE(await(r.getPresentation(p.id)).has_value());
    // Deleting the presentation also removes the playlist entry that pointed at it, the deck's
    // slides and the deck itself.
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlist_entries"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM slides"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM slide_decks WHERE workspace_id = 'ws1'"), 0);
}

TEST_F(ContentRepositoryTest, WatchersFireOncePerCommitAndLeaveOutUnlistedDecks)
{
    auto r = repo();
    QList<QList<ContentPresentation>> emissions;
    r.watchPresentationsOfTypes({PresentationType::presentation}, &context,
                                [&](const QList<ContentPresentation> &list) { emissions.append(list); });
    // The first drain delivers the initial result of the watch, an empty list, before anything has
    // been created.
    drain(*db);
    ASSERT_EQ(emissions.size(), 1);
    EXPECT_TRUE(emissions.last().isEmpty());

    const ContentPresentation a = await(r.createPresentation("A")); // one transaction: deck + row
    drain(*db);
    ASSERT_EQ(emissions.size(), 2);
    EXPECT_EQ(emissions.last().size(), 1);

    // A deck only the scripture tools use is never listed.
    for (const char *deck : {"scripture_template_x", "transient_scripture_deck"}) {
        // Each special deck is inserted and then given a presentation, yet the watched list still
        // holds only A after the drain.
        await(db->run([deck](SqlConnection &c) { c.insert(SlideDeckValues::insert(deck, "T", 1, QString("ws1"))); }));
        await(r.ensurePresentationForDeck(deck, "T", 10));
    }
    drain(*db);
    EXPECT_EQ(emissions.last().size(), 1);

    // A write to a table the watch does not read does not re-run it.
    const int before = emissions.size();
    await(r.createPlaylist());
    drain(*db);
    EXPECT_EQ(emissions.size(), before);
    // The last list is still the one from A's creation, so its first element is A.
    EXPECT_EQ(emissions.last().first().id, a.id);
}

TEST_F(ContentRepositoryTest, CountsGroupByFolderAndType)
{
    auto r = repo();
    QMap<PresentationType, qint64> types;
    QMap<QString, qint64> folders;
    // Both callbacks replace the whole map on every emission, so after the final drain they hold
    // the latest counts.
    r.watchPresentationTypeCounts(&context, [&](const auto &m) { types = m; });
    r.watchLibraryPresentationCounts(&context, [&](const auto &m) { folders = m; });
    CreatePresentationOptions song;
    song.type = PresentationType::song;
    await(r.createPresentation("a", song));
    const ContentPresentation b = await(r.createPresentation("b"));
    // The third argument names presentations as the written table, which the count watchers depend
    // on to re-run after this raw update.
    await(db->execute("UPDATE presentations SET type = 'hologram' WHERE id = ?1", {b.id}, {"presentations"}));
    await(r.createPresentation("c"));
    drain(*db);
    EXPECT_EQ(types.value(PresentationType::song), 1);
    EXPECT_EQ(types.value(PresentationType::presentation), 2); // "hologram" counts as presentation
    EXPECT_EQ(folders.value("library_default_ws1"), 3);
}

// Search ignores case, so CROSBY finds the author Crosby in the song details. It treats % and _
// literally rather than as LIKE wildcards: 0% matches only the 100% slide, and e_c matches
// snake_case but not snakeXcase.
TEST_F(ContentRepositoryTest, SearchMatchesDetailsAndSlideTextLiterally)
{
    auto r = repo();
    CreatePresentationOptions song;
    song.song = SongDocument::decode(QString(R"({"details":{"author":"Fanny Crosby"}})"));
    const ContentPresentation hymn = await(r.createPresentation("Hymn", song));
    const ContentPresentation percent = await(r.createPresentation("P"));
    addSlide(percent.deckId, "Save 100% today");
    const ContentPresentation underscore = await(r.createPresentation("U"));
    addSlide(underscore.deckId, "snake_case words");
    const ContentPresentation plain = await(r.createPresentation("X"));
    addSlide(plain.deckId, "snakeXcase and 100 percent");

    // A one-letter query s returns nothing even though many slides contain an s, and a blank query
    // also returns nothing, so neither matches everything.
    const struct {
        const char *query;
        QSet<QString> ids;
    } cases[] = {
        {"CROSBY", {hymn.id}}, {"0%", {percent.id}}, {"e_c", {underscore.id}}, {"s", {}}, {"  ", {}},
        {"nothing here", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(await(r.searchPresentationIdsByText(c.query)), c.ids);
    }
}

TEST_F(ContentRepositoryTest, PlaylistEntriesAppendRenumberAndResolve)
{
    auto r = repo();
    // Playlist names are deduplicated the same way as library names. A nullopt name gives
    // Playlist, and a padded Playlist is trimmed and then collides, becoming Playlist 2.
    const ContentPlaylist pl = await(r.createPlaylist(std::nullopt));
    EXPECT_EQ(pl.name, "Playlist");
    EXPECT_EQ(await(r.createPlaylist(QString(" Playlist "))).name, "Playlist 2");

    const ContentPresentation a = await(r.createPresentation("Amazing"));
    const ContentPresentation b = await(r.createPresentation("Be Thou"));
    QList<ContentPlaylistEntryRecord> records;
    int emissions = 0;
    // The callback replaces records and counts its calls, so the test can tell that the watch
    // re-ran after the initial result.
    r.watchEntriesForPlaylist(pl.id, &context, [&](const auto &list) {
        records = list;
        ++emissions;
    });
    const ContentPlaylistEntry e0 = await(r.addPresentationToPlaylist(pl.id, a.id));
    // The header label is trimmed to Band. Entries get sort orders 0, 1 and 2 in the order they
    // are appended, whatever their kind.
    const ContentPlaylistEntry e1 = await(r.addHeaderToPlaylist(pl.id, "  Band ", QString(R"({"headerColor":255})")));
    const ContentPlaylistEntry e2 = await(r.addPresentationToPlaylist(pl.id, b.id));
    EXPECT_EQ((QList<qint64>{e0.sortOrder, e1.sortOrder, e2.sortOrder}), (QList<qint64>{0, 1, 2}));
    EXPECT_EQ(e1.labelOverride, QString("Band"));

    // Removing the middle entry renumbers e2 from 2 to 1. A blank label clears the override to
    // nullopt, and the arrangement id is stored on e0.
    await(r.removePlaylistEntry(e1.id));
    await(r.updatePlaylistEntryLabel(e2.id, "  "));
    await(r.setPlaylistEntryArrangement(e0.id, QString("arr1")));
    drain(*db);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].entry.arrangementId, QString("arr1"));
    EXPECT_EQ(records[0].displayTitle(), "Amazing");
    EXPECT_EQ(records[1].entry.sortOrder, 1);
    EXPECT_EQ(records[1].entry.labelOverride, std::nullopt);

    // The deck goes without the repository: the entry stays, pointing nowhere.
    await(db->execute("DELETE FROM slide_decks WHERE id = ?1", {b.deckId},
                      {"slide_decks", "presentations", "playlist_entries"}));
    drain(*db);
    ASSERT_EQ(records.size(), 2);
    EXPECT_FALSE(records[1].presentation.has_value());
    EXPECT_EQ(records[1].displayTitle(), "Untitled entry");

    // Deleting the playlist also removes its entries.
    await(r.deletePlaylist(pl.id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlist_entries"), 0);
    EXPECT_GT(emissions, 1);
    drain(*db); // no watch result may still be on its way when the test ends
}

TEST_F(ContentRepositoryTest, DeletingTheOnlyDefaultFolderMakesANewDefault)
{
    auto r = repo();
    const ContentPresentation p = await(r.createPresentation("P"));
    // A new default is made, here named Default 2, and the presentation is refiled into it, so it
    // is never left without a folder.
    await(r.deleteLibrary("library_default_ws1"));
    const auto libs = await(r.getLibraries());
    ASSERT_EQ(libs.size(), 1);
    EXPECT_EQ(libs[0].name, "Default 2");
    EXPECT_EQ(await(r.getPresentation(p.id))->libraryId, libs[0].id);

    // With another folder, that one takes the presentations.
    const ContentLibrary other = await(r.createLibrary("Other"));
    // Deleting Default 2 while Other exists refiles p into Other.
    await(r.deleteLibrary(libs[0].id));
    EXPECT_EQ(await(r.getPresentation(p.id))->libraryId, other.id);
}

TEST_F(ContentRepositoryTest, KeepingAPresentationForADeck)
{
    auto r = repo();
    await(db->run([](SqlConnection &c) { c.insert(SlideDeckValues::insert("deck1", "Deck", 7, QString("ws1"))); }));
    // When no presentation exists for the deck, one is created with the deck's id. It gets the cut
    // transition at 320 ms and is filed in the workspace default.
    await(r.ensurePresentationForDeck("deck1", "Deck", 7));
    auto p = await(r.getPresentation("deck1"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->transition, (StoredTransition{"cut", 320}));
    EXPECT_EQ(p->libraryId, QString("library_default_ws1"));

    // Clearing the folder with raw SQL leaves the presentation unfiled. The next ensure call must
    // also refile it, besides taking the new title and updatedAt.
    await(db->execute("UPDATE presentations SET library_id = NULL WHERE id = 'deck1'", {}, {"presentations"}));
    await(r.ensurePresentationForDeck("deck1", "Renamed", 9));
    p = await(r.getPresentation("deck1"));
    EXPECT_EQ(p->title, "Renamed");
    EXPECT_EQ(p->updatedAt, 9);
    EXPECT_EQ(p->libraryId, QString("library_default_ws1"));

    // The id is taken by a presentation of another library.
    auto other = repo("ws2");
    // The presentation deck1 belongs to ws1, so the ws2 repository fails with StateError naming
    // the id instead of taking it over.
    const auto error = failureOf<StateError>(other.ensurePresentationForDeck("deck1", "X", 1));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->what(), "Presentation deck1 belongs to another library.");
}

TEST_F(ContentRepositoryTest, IdsOfAnotherLibraryChangeNothing)
{
    auto mine = repo("ws1");
    auto theirs = repo("ws2");
    const ContentPresentation p = await(theirs.createPresentation("Theirs"));
    const ContentPlaylist pl = await(theirs.createPlaylist(QString("Their list")));
    const ContentPlaylistEntry e = await(theirs.addPresentationToPlaylist(pl.id, p.id));
    const ContentLibrary lib = await(theirs.createLibrary("Their folder"));

    // Each mutating call from ws1 with ws2 ids is a silent no-op. Adds and creates that would
    // reference another workspace's playlist, presentation or folder fail with ArgumentError
    // instead.
    EXPECT_FALSE(await(mine.getPresentation(p.id)).has_value());
    await(mine.renameLibrary(lib.id, "Mine now"));
    await(mine.reorderLibraries({lib.id}));
    await(mine.deleteLibrary(lib.id));
    await(mine.renamePlaylist(pl.id, "Mine now"));
    await(mine.deletePlaylist(pl.id));
    await(mine.updatePlaylistEntryLabel(e.id, "Mine"));
    await(mine.removePlaylistEntry(e.id));
    await(mine.updateSongJson(p.id, QString("{}")));
    ContentPresentation::Changes ch;
    ch.title = "Stolen";
    await(mine.updatePresentation(p.copyWith(ch)));
    await(mine.deletePresentation(p.id));
    EXPECT_TRUE(failureOf<ArgumentError>(mine.addPresentationToPlaylist(pl.id, p.id)).has_value());
    const ContentPlaylist minePl = await(mine.createPlaylist(QString("Mine")));
    // ws2's presentation cannot be added even to ws1's own playlist.
    EXPECT_TRUE(failureOf<ArgumentError>(mine.addPresentationToPlaylist(minePl.id, p.id)).has_value());
    CreatePresentationOptions o;
    o.libraryId = lib.id;
    EXPECT_TRUE(failureOf<ArgumentError>(mine.createPresentation("x", o)).has_value());

    EXPECT_EQ(await(theirs.getPresentation(p.id))->title, "Theirs");
    // song is still nullopt, so updateSongJson from ws1 wrote nothing.
    EXPECT_EQ(await(theirs.getPresentation(p.id))->song, std::nullopt);
    EXPECT_EQ(await(theirs.getPlaylists()).first().name, "Their list");
    QStringList theirLibraries;
    for (const auto &l : await(theirs.getLibraries()))
        theirLibraries.append(l.name);
    EXPECT_TRUE(theirLibraries.contains("Their folder"));
    // The entry survives with no label, so both the label update and the removal from ws1 were
    // ignored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlist_entries WHERE workspace_id = 'ws2' AND label_override IS NULL"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlist_entries WHERE workspace_id = 'ws1'"), 0);
}

TEST_F(ContentRepositoryTest, ARepositoryWithoutWorkspaceSeesOnlyLegacyRows)
{
    // A whitespace-only workspace id counts as none. Its rows get a NULL workspace_id and the
    // library_default folder, and its watches see only those rows, not ws1's Scoped.
    auto legacy = repo("  ");
    auto ws = repo("ws1");
    await(ws.createPresentation("Scoped"));
    const ContentPresentation old = await(legacy.createPresentation("Old"));
    EXPECT_EQ(old.libraryId, QString("library_default"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations WHERE workspace_id IS NULL"), 1);
    QList<ContentPresentation> seen;
    legacy.watchPresentationsForLibrary("library_default", &context, [&](const auto &l) { seen = l; });
    drain(*db);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].title, "Old");
}

TEST_F(ContentRepositoryTest, ExternalIdsAndSongJson)
{
    auto r = repo();
    CreatePresentationOptions o;
    o.externalId = QString("ext-1");
    const ContentPresentation p = await(r.createPresentation("Imported", o));
    EXPECT_EQ(await(r.findPresentationByExternalId("ext-1"))->id, p.id);
    // External ids are matched exactly, so EXT-1 does not find ext-1.
    EXPECT_FALSE(await(r.findPresentationByExternalId("EXT-1")).has_value());
    const ContentPlaylist pl = await(r.createPlaylist(QString("Set"), QString("pl-ext")));
    EXPECT_EQ(await(r.findPlaylistByExternalId("pl-ext"))->id, pl.id);

    const qint64 updated = await(r.getPresentation(p.id))->updatedAt;
    // Advancing the clock 1000 ms would make any timestamp bump visible. updateSongJson stores the
    // JSON as given and must leave updatedAt at its earlier value.
    clock.advance(1000);
    await(r.updateSongJson(p.id, QString(R"({"title":"x"})")));
    EXPECT_EQ(await(r.getSongJson(p.id)), QString(R"({"title":"x"})"));
    EXPECT_EQ(await(r.getPresentation(p.id))->updatedAt, updated);
    // An unknown id yields nullopt rather than an error.
    EXPECT_EQ(await(r.getSongJson("missing")), std::nullopt);
}

} // namespace

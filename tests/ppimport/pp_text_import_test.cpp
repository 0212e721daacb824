/*
 * Runs the PP text import end to end against the fixture's database and checks the rows it leaves
 * behind. It covers whole song folders, playlists under each duplicate policy, detection of
 * earlier imports, presentations currently on air, library matching, rollback when a write fails,
 * selection, cancellation, and the section presets and header colours it stores. importSource
 * drives a full import, while writePpTextImport is called directly with a plan from planFor when a
 * test needs to trim the selection or pass a cancel callback. entries reads playlist rows straight
 * from SQL so the checks do not depend on the repository under test.
 */
#include "pp_import_fixture.h"

#include "ppimport/pp_import_texts.h"
#include "ppimport/pp_text_import.h"
#include "songs/song.h"

#include <QDir>
#include <QFile>

using namespace tavix;
using namespace tavix::ppimport;
using pptest::sharedData;

namespace {

// Adds one SQL helper to the shared fixture, which supplies db, ws, content, slidesRepo,
// importSource, presentation, count and planFor.
class PpTextImport : public pptest::PpImportFixture {
protected:
    // Returns a playlist's entries in their stored sort_order, so tests can check both content and
    // order; nullable columns stay optional.
    QList<core::ContentPlaylistEntry> entries(const QString &playlistId)
    {
        QList<core::ContentPlaylistEntry> out;
        for (const auto &row : test::await(db->select("SELECT id, entry_type, presentation_id, label_override, "
                                                      "snapshot_json, arrangement_id FROM playlist_entries "
                                                      "WHERE playlist_id = ?1 ORDER BY sort_order",
                                                      {playlistId}))) {
            core::ContentPlaylistEntry e;
            e.id = row.get<QString>(0);
            e.type = core::playlistEntryTypeFromString(row.get<QString>(1));
            e.presentationId = row.get<std::optional<QString>>(2);
            e.labelOverride = row.get<std::optional<QString>>(3);
            e.snapshotJson = row.get<std::optional<QString>>(4);
            e.arrangementId = row.get<std::optional<QString>>(5);
            out.append(e);
        }
        return out;
    }
};

} // namespace

TEST_F(PpTextImport, EverySongBecomesAPresentationWithSectionsColoursAndArrangements)
{
    // Scanning the same source independently gives the expected presentations to compare each
    // stored record against.
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("all-songs"), dir.path());
    const PpImportOutcome out = importSource(sharedData("all-songs"));
    EXPECT_EQ(out.text.created, scan.presentations.size());
    EXPECT_EQ(out.text.presentationIds.size(), scan.presentations.size());
    // The empty file is reported, the others came in.
    EXPECT_TRUE(std::any_of(out.text.warnings.begin(), out.text.warnings.end(), [](const pp7::PpWarning &w) {
        // The empty file is only reported as unreadable and does not stop the rest of the folder
        // from importing.
        return w.kind == pp7::PpWarningKind::unreadable && w.subject == "_empty.pro";
    }));

    int songs = 0;
    // Relies on presentationIds being in the same order as the scan's presentations.
    for (int i = 0; i < scan.presentations.size(); ++i) {
        const pp7::PpPresentation &source = scan.presentations[i].presentation;
        const core::ContentPresentation stored = presentation(out.text.presentationIds[i]);
        EXPECT_EQ(stored.title, scan.presentations[i].title());
        EXPECT_EQ(stored.externalId, "pp7:" + source.id);
        const auto deck = test::await(slidesRepo->getDeck(stored.deckId));
        ASSERT_TRUE(deck.has_value());
        // Disabled slides are not stored, so the deck should hold exactly the enabled ones.
        int enabled = 0;
        for (const pp7::PpSlide &s : source.slides)
            enabled += s.enabled ? 1 : 0;
        EXPECT_EQ(deck->slides.size(), enabled) << stored.title.toStdString();
        if (source.kind != pp7::PpKind::song)
            continue;
        ++songs;
        ASSERT_TRUE(stored.song.has_value()) << stored.title.toStdString();
        const auto song = songs::Song::decode(stored.song->encode());
        ASSERT_TRUE(song.has_value());
        QStringList groupNames, sectionNames;
        QList<std::int64_t> groupColors, sectionColors;
        // Blank-named groups produce no section and the rest are trimmed, mirroring what the
        // mapper does.
        for (const pp7::PpGroup &g : source.groups) {
            if (!pp7::ppIsBlank(g.name)) {
                groupNames << pp7::ppTrim(g.name);
                groupColors << g.colorArgb;
            }
        }
        for (const songs::SongSection &s : song->sections) {
            sectionNames << s.name;
            sectionColors << s.color;
        }
        EXPECT_EQ(sectionNames, groupNames) << stored.title.toStdString();
        EXPECT_EQ(sectionColors, groupColors) << stored.title.toStdString();
        EXPECT_EQ(song->arrangements.size(), source.arrangements.size());
        for (int a = 0; a < source.arrangements.size(); ++a) {
            QStringList expected, actual;
            // Expected arrangement names come from resolving each group id and skipping blank
            // groups, so a repeated group appears twice.
            for (const QString &groupId : source.arrangements[a].groupIds) {
                for (const pp7::PpGroup &g : source.groups) {
                    if (g.id == groupId && !pp7::ppIsBlank(g.name))
                        expected << pp7::ppTrim(g.name);
                }
            }
            for (const QString &sectionId : song->arrangements[a].sectionIds)
                actual << song->sectionById(sectionId)->name;
            EXPECT_EQ(actual, expected) << stored.title.toStdString();
        }
    }
    // Guards against the comparison passing vacuously on a fixture with few songs.
    EXPECT_GT(songs, 3);
    EXPECT_EQ(out.text.songs, songs);
}

TEST_F(PpTextImport, PlaylistComesInOrderAndRepeatedImportsFollowThePolicy)
{
    const QString source = sharedData("TestPlaylist.proplaylist");
    const PpImportOutcome first = importSource(source);
    ASSERT_EQ(first.text.playlists, 1);
    ASSERT_EQ(first.text.playlistIds.size(), 1);
    const QString playlistId = first.text.playlistIds.first();
    const auto list = entries(playlistId);
    ASSERT_EQ(list.size(), 3);
    // The playlist's first entry is a "Songs" header row, followed by the two embedded
    // presentations in source order.
    EXPECT_EQ(list[0].type, core::PlaylistEntryType::header);
    EXPECT_EQ(list[0].labelOverride, "Songs");
    EXPECT_EQ(list[1].presentationId, first.text.presentationIds.value(0));
    EXPECT_EQ(list[2].presentationId, first.text.presentationIds.value(1));
    EXPECT_EQ(presentation(*list[1].presentationId).title, "Embedded Song One");
    // Baseline count that every later policy is measured against.
    const qint64 presentations = count("SELECT COUNT(*) FROM presentations");

    // Skip: nothing added, the playlist left as it is.
    const PpImportOutcome again = importSource(source);
    // The default policy is skip, so a repeat import changes nothing.
    EXPECT_EQ(again.text.created + again.text.updated + again.text.playlists, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations"), presentations);
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlists"), 1);
    EXPECT_EQ(entries(playlistId).size(), 3);

    // Update: the same records refilled in place.
    const PpImportOutcome updated = importSource(source, PpDuplicatePolicy::update);
    // Update refills the two existing presentations and reuses the same playlist id rather than
    // adding rows.
    EXPECT_EQ(updated.text.updated, 2);
    EXPECT_EQ(updated.text.playlistIds, QStringList{playlistId});
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations"), presentations);
    EXPECT_EQ(entries(playlistId).size(), 3);

    // Keep both: copies without external id, so a later skip finds only the first.
    const PpImportOutcome copies = importSource(source, PpDuplicatePolicy::keepBoth);
    // keepBoth stores new copies and a second playlist; the copies carry no external id.
    EXPECT_EQ(copies.text.created, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations"), presentations + 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlists"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations WHERE external_id IS NULL"), 2);
    // Because the copies have no external id, a later skip still matches only the originals and
    // creates nothing.
    EXPECT_EQ(importSource(source).text.created, 0);
}

TEST_F(PpTextImport, ImportedBeforeLooksInTheChosenLibraryOnly)
{
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("TestPlaylist.proplaylist"), dir.path());
    // Before any import, nothing in the scan is known in this library.
    EXPECT_FALSE(test::await(ppImportedBefore(db.get(), ws, scan)));
    importSource(sharedData("TestPlaylist.proplaylist"));
    EXPECT_TRUE(test::await(ppImportedBefore(db.get(), ws, scan)));
    // A match in another library does not count, and a null database simply answers false.
    EXPECT_FALSE(test::await(ppImportedBefore(db.get(), "lib-b", scan)));
    EXPECT_FALSE(test::await(ppImportedBefore(nullptr, ws, scan)));
    // An id that looks like SQL is only ever a value.
    pp7::PpScan odd;
    odd.playlists = {pp7::PpPlaylist{}};
    // The id is bound as a query value, so this SQL-like text matches nothing.
    odd.playlists[0].id = "x') OR 1=1 --";
    EXPECT_FALSE(test::await(ppImportedBefore(db.get(), ws, odd)));
}

TEST_F(PpTextImport, AnUpdateLeavesWhatIsOnAirAndPointsToItByArrangementName)
{
    const QString source = sharedData("Test.pro");
    const PpImportOutcome first = importSource(source);
    ASSERT_EQ(first.text.created, 1);
    const core::ContentPresentation before = presentation(first.text.presentationIds.first());
    const auto deckBefore = test::await(slidesRepo->getDeck(before.deckId));

    // The third argument lists presentations currently on air; this one is excluded from the
    // update.
    const PpImportOutcome second = importSource(source, PpDuplicatePolicy::update, {before.id});
    EXPECT_EQ(second.text.updated, 0);
    // The on-air presentation yields an inUse warning with its title and is still reported among
    // presentationIds.
    EXPECT_EQ(second.text.warnings, (QList<pp7::PpWarning>{{pp7::PpWarningKind::inUse, before.title, {}}}));
    EXPECT_EQ(second.text.presentationIds, QStringList{before.id});
    // The deck stays exactly as it was and no jobs are queued for it.
    EXPECT_EQ(test::await(slidesRepo->getDeck(before.deckId)), deckBefore);
    EXPECT_TRUE(second.text.jobs.isEmpty());
}

TEST_F(PpTextImport, PresentationsGoIntoTheLibraryOfTheSameNameIgnoringCase)
{
    // The existing library's name differs from the folder only in case and surrounding spaces, yet
    // it is reused.
    const core::ContentLibrary existing = test::await(content->createLibrary(" all-SONGS "));
    const PpImportOutcome out = importSource(sharedData("all-songs"));
    ASSERT_GT(out.text.created, 1);
    for (const QString &id : out.text.presentationIds)
        EXPECT_EQ(presentation(id).libraryId, existing.id);
    // Exactly one library exists afterwards, so none was created for the folder.
    EXPECT_EQ(count("SELECT COUNT(*) FROM libraries WHERE workspace_id = ?1", {ws}), 1);
}

TEST_F(PpTextImport, AFailedDeckWriteLeavesNoPresentationBehind)
{
    // As a full disk would: every slide row refused.
    test::await(db->execute("CREATE TRIGGER no_slides BEFORE INSERT ON slides BEGIN SELECT RAISE(ABORT, "
                            "'database or disk is full'); END"));
    // The trigger refuses every slide row, so the import throws partway through.
    EXPECT_ANY_THROW(importSource(sharedData("Test.pro")));
    // Neither the presentation nor its deck survives, so no half-written record is left that a
    // later skip would match.
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM slide_decks"), 0);

    // So the next import is not skipped for ever.
    test::await(db->execute("DROP TRIGGER no_slides"));
    // With the trigger dropped, the same source imports normally because no leftover record was
    // found.
    EXPECT_EQ(importSource(sharedData("Test.pro")).text.created, 1);
}

TEST_F(PpTextImport, AFailedPlaylistUpdateLeavesTheEarlierPlaylist)
{
    const QString source = sharedData("TestPlaylist.proplaylist");
    const QString playlistId = importSource(source).text.playlistIds.first();
    const auto before = entries(playlistId);
    test::await(db->execute("CREATE TRIGGER no_entries BEFORE INSERT ON playlist_entries BEGIN SELECT RAISE(ABORT, "
                            "'database or disk is full'); END"));
    // Every entry insert is refused, so the update has to roll back the playlist.
    EXPECT_ANY_THROW(importSource(source, PpDuplicatePolicy::update));
    const auto after = entries(playlistId);
    // The playlist keeps its original entries, ids included, after the failed update.
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].id, before[i].id);
}

TEST_F(PpTextImport, NothingChosenImportsNothingAndAPlaylistBringsItsPresentations)
{
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("TestPlaylist.proplaylist"), dir.path());
    PpImportPlan plan = planFor(scan, ws);
    plan.selectedLibraries.clear();
    plan.selectedPlaylistIds.clear();
    // With no libraries or playlists selected, nothing is written and no jobs are queued.
    PpTextImportResult none = writePpTextImport(plan, *content, {}, {}, {}, *slidesRepo);
    EXPECT_EQ(none.created + none.playlists, 0);
    EXPECT_TRUE(none.jobs.isEmpty());

    plan = planFor(scan, ws);
    plan.selectedLibraries.clear(); // only the playlist
    // Selecting only the playlist still brings in the two presentations it refers to.
    const PpTextImportResult some = writePpTextImport(plan, *content, {}, {}, {}, *slidesRepo);
    EXPECT_EQ(some.created, 2);
    EXPECT_EQ(some.playlists, 1);
}

TEST_F(PpTextImport, CancellingStopsBetweenPresentations)
{
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("all-songs"), dir.path());
    int asked = 0;
    const PpTextImportResult r = writePpTextImport(
        planFor(scan, ws), *content, {}, [&] { return ++asked > 2; }, {}, *slidesRepo);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.created, 2);
    // The two written before cancelling are kept.
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations"), 2);
}

TEST_F(PpTextImport, HeaderColourAndNewPresetsAreStored)
{
    const PpImportOutcome out = importSource(sharedData("all-songs"));
    // Sections named nothing the built-in presets know become presets, after the built-in ones.
    const QList<songs::SongSectionPreset> presets = ppReadSectionPresets(db.get(), ws);
    // New presets follow the built-in ones unchanged and in order.
    ASSERT_FALSE(out.text.newPresets.isEmpty());
    EXPECT_EQ(presets.mid(0, songs::defaultSongSectionPresets().size()), songs::defaultSongSectionPresets());
    EXPECT_EQ(presets.mid(songs::defaultSongSectionPresets().size()), out.text.newPresets);
    // A second import adds none of them again.
    EXPECT_TRUE(importSource(sharedData("all-songs"), PpDuplicatePolicy::keepBoth).text.newPresets.isEmpty());

    // A coloured header keeps its colour as an integer.
    pp7::PpScan scan;
    pp7::PpPlaylist playlist;
    playlist.id = "pl";
    playlist.name = "Easter";
    playlist.folderPath = {"Services"};
    // The header has a colour, the presentation item names a file that does not exist, and the
    // third item is an unsupported cue.
    playlist.items = {pp7::PpHeaderItem{"Welcome", 0xFF336699u},
                      pp7::PpPresentationItem{"Gone", pp7::PpMediaRef{{}, {}, QString("Gone.pro"), {}}, {}},
                      pp7::PpOtherItem{"Clip", "media cue"}};
    scan.playlists = {playlist};
    const PpTextImportResult r = writePpTextImport(planFor(scan, ws), *content, {}, {}, {}, *slidesRepo);
    ASSERT_EQ(r.playlistIds.size(), 1);
    const auto list = entries(r.playlistIds.first());
    // Only the header becomes an entry; the missing presentation and the cue are skipped.
    ASSERT_EQ(list.size(), 1);
    // The ARGB colour is stored as an unsigned integer: 0xFF336699 is 4281558681.
    EXPECT_EQ(list[0].snapshotJson, "{\"headerColor\":4281558681}");
    // The missing file is reported with the item name and the playlist name; the cue is reported
    // with its kind.
    EXPECT_EQ(r.warnings, (QList<pp7::PpWarning>{{pp7::PpWarningKind::unreadable, "Gone", "Easter"},
                                                 {pp7::PpWarningKind::unsupportedAction, "Clip", "media cue"}}));
    // The folder path and the playlist name are joined with " / " to form the stored name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM playlists WHERE name = 'Services / Easter'"), 1);
}

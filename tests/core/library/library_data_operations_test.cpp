/*
 * Tests LibraryDataOperations against a test database. It covers deleting a library's rows and
 * settings, deciding whether a library is empty, claiming rows and settings that have no workspace
 * for the default library, and media queries by path, key and id. The sql and count helpers run
 * statements and read single values. addContent seeds one row in each content table, linked by a
 * shared tag, so a test can see which rows a call removed, moved or kept. Each ops() call builds a
 * fresh LibraryDataOperations over the same database.
 */
#include "core/library/library_data_operations.h"

#include "core/content/content_repository.h"
#include "core/library/library_errors.h"
#include "library/library_test_support.h"

#include <gtest/gtest.h>

using namespace tavix::core;
using tavix::test::await;
using tavix::test::failureOf;

namespace {

class LibraryDataTest : public tavix::test::DatabaseTest {
protected:
    LibraryDataOperations ops() { return LibraryDataOperations(db.get()); }

    void sql(const QString &statement, const SqlParams &params = {})
    {
        // Blocks until each statement finishes, so seeded rows exist before the operation under
        // test runs.
        await(db->execute(statement, params, {"media_items"}));
    }
    qint64 count(const QString &query, const SqlParams &params = {})
    {
        // Returns the first column of the first row as an integer; it is also used to read a row
        // id.
        return await(db->run([=](SqlConnection &c) { return fromSql<qint64>(c.selectValue(query, params)); }));
    }
    // A deck, its presentation, a slide with a background and a media item.
    void addContent(const std::optional<QString> &ws, const QString &tag, const QString &mediaKey,
                    const QString &background = {})
    {
        // A missing workspace binds SQL NULL, which turns the seeded rows into legacy rows that
        // belong to no library.
        const SqlValue w = ws ? SqlValue(*ws) : SqlValue();
        sql("INSERT INTO slide_decks (id, name, workspace_id, updated_at) VALUES (?1, 'd', ?2, 1)", {"deck_" + tag, w});
        // The presentation reuses the deck id as its own id, and the playlist entry below points
        // at that id.
        sql("INSERT INTO presentations (id, deck_id, title, workspace_id, type, created_at, updated_at) "
            "VALUES (?1, ?1, 't', ?2, 'presentation', 1, 1)",
            {"deck_" + tag, w});
        // An empty background argument stores NULL, so only slides given a background take part in
        // media usage.
        sql("INSERT INTO slides (id, deck_id, sort_order, name, aspect_ratio, background_color, background_image, "
            "elements_json, updated_at) VALUES (?1, ?2, 0, 's', 1.0, 0, ?3, '[]', 1)",
            {"slide_" + tag, "deck_" + tag, background.isEmpty() ? SqlValue() : SqlValue(background)});
        sql("INSERT INTO playlists (id, name, workspace_id, created_at, updated_at) VALUES (?1, 'p', ?2, 1, 1)",
            {"pl_" + tag, w});
        sql("INSERT INTO playlist_entries (id, playlist_id, workspace_id, presentation_id, sort_order, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, 0, 1, 1)",
            {"e_" + tag, "pl_" + tag, w, "deck_" + tag});
        sql("INSERT INTO lyrics_documents (id, title, workspace_id, updated_at) VALUES (?1, 'l', ?2, 1)",
            {"doc_" + tag, w});
        sql("INSERT INTO lyrics_lines (doc_id, line_order, line_text) VALUES (?1, 0, 'la la')", {"doc_" + tag});
        // Paths are built from the tag, for example /media/new.png for tag "new", which lets the
        // claiming test tell which of two colliding rows survived.
        sql("INSERT INTO media_items (media_key, workspace_id, file_path, thumbnail_path, display_name, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, 'm', 1, 1)",
            {mediaKey, w, "/media/" + tag + ".png", "/thumbs/" + tag + ".png"});
    }
};

// The id is refused even with surrounding blanks. The error reports the untrimmed input as its
// invalid value, and the library's data remains.
TEST_F(LibraryDataTest, ThisComputersLibraryIsNeverDeleted)
{
    addContent(QString("org.default"), "a", "image_1");
    for (const char *id : {"org.default", "  org.default "}) {
        SCOPED_TRACE(id);
        const auto error = failureOf<ArgumentError>(ops().deleteWorkspace(QString(id), {}));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->sentence(), "The computer library cannot be deleted");
        EXPECT_EQ(error->invalidValue(), id);
    }
    EXPECT_FALSE(await(ops().isWorkspaceEmpty(QString("org.default"))));
}

// Deleting church.a removes its rows from every table, including slides and lyric lines reached
// through its deck and document, along with its own settings keys. The nested church.a.b is passed
// among the known ids, and its key survives even though it starts with church.a's prefix. The key
// workspace.church.ab.x and global settings also stay.
TEST_F(LibraryDataTest, DeletingALibraryKeepsANestedLibrarysSettings)
{
    addContent(QString("church.a"), "a", "image_1");
    addContent(QString("church.a.b"), "b", "image_1");
    for (const char *key : {"workspace.church.a.macro.store", "workspace.church.a.b.macro.store", "general.settings",
                            "workspace.church.ab.x"})
        await(db->setRawAppSetting(key, "{}"));

    await(ops().deleteWorkspace(QString("church.a"), {"org.default", "church.a", "church.a.b"}));

    for (const char *table : {"slide_decks", "presentations", "playlists", "playlist_entries", "lyrics_documents",
                              "media_items", "libraries"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE workspace_id = 'church.a'").arg(table)), 0);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM slides WHERE id = 'slide_a'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM lyrics_lines WHERE doc_id = 'doc_a'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM slides WHERE id = 'slide_b'"), 1);
    EXPECT_FALSE(await(ops().isWorkspaceEmpty(QString("church.a.b"))));
    EXPECT_FALSE(await(db->getRawAppSetting("workspace.church.a.macro.store")));
    EXPECT_TRUE(await(db->getRawAppSetting("workspace.church.a.b.macro.store")));
    EXPECT_TRUE(await(db->getRawAppSetting("workspace.church.ab.x")));
    EXPECT_TRUE(await(db->getRawAppSetting("general.settings")));
}

// Neither the default library row, a settings key nor a bare slide deck makes w1 non-empty, but
// one media item does. A blank id reports empty.
TEST_F(LibraryDataTest, EmptinessCountsPresentationsPlaylistsAndMedia)
{
    await(SqliteContentRepository(db.get(), "w1").ensureDefaultLibrary());
    await(db->setRawAppSetting("workspace.w1.macro.store", "{}"));
    sql("INSERT INTO slide_decks (id, name, workspace_id, updated_at) VALUES ('d', 'd', 'w1', 1)");
    EXPECT_TRUE(await(ops().isWorkspaceEmpty(QString("w1"))));
    EXPECT_TRUE(await(ops().isWorkspaceEmpty(QString("  "))));
    sql("INSERT INTO media_items (media_key, workspace_id, file_path, display_name, created_at, updated_at) "
        "VALUES ('k', 'w1', '/f', 'f', 1, 1)");
    EXPECT_FALSE(await(ops().isWorkspaceEmpty(QString("w1"))));
}

TEST_F(LibraryDataTest, ALegacyDatabaseIsClaimedCompletelyDespiteACollidingMediaKey)
{
    // This legacy slide's background refers to image_shared, which also exists in org.default with
    // a different path.
    addContent(std::nullopt, "old", "image_shared", R"({"imageMediaKey":"image_shared"})");
    addContent(QString("org.default"), "new", "image_shared");
    // Two legacy rows with the same key may exist (NULLs never clash) and
    // must not clash once claimed either.
    sql("INSERT INTO media_items (media_key, file_path, display_name, created_at, updated_at) "
        "VALUES ('image_twice', '/t1', 't', 1, 1), ('image_twice', '/t2', 't', 1, 1)");
    await(db->setRawAppSetting("presentation.settings", R"({"defaultTransitionType":"fade"})"));
    await(db->setRawAppSetting("workspace.org.default.scripture.settings", R"({"own":true})"));
    await(db->setRawAppSetting("scripture.settings", R"({"legacy":true})"));
    await(db->setRawAppSetting(
        "outputs.stage_display_settings",
        R"({"videoDeviceId":"","otherLayouts":[{"videoDeviceId":"cam1"},{"videoDeviceId":"cam2"},3]})"));

    // The test expects that no table keeps NULL-workspace rows afterwards. On a key collision, the
    // library's existing row (/media/new.png) wins and the legacy row is dropped. The two legacy
    // image_twice rows collapse to one.
    await(ops().claimLegacyWorkspaceData());

    for (const char *table : {"libraries", "slide_decks", "presentations", "playlists", "playlist_entries",
                              "lyrics_documents", "media_items"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE workspace_id IS NULL").arg(table)), 0);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items WHERE media_key = 'image_shared'"), 1);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM media_items WHERE media_key = 'image_shared' AND file_path = '/media/new.png'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items WHERE media_key = 'image_twice'"), 1);
    // The claimed slide's background now resolves within the library.
    const MediaUsageMap usage = await(ops().summarizeMediaUsage({"image_shared"}, QString("org.default")));
    EXPECT_EQ(usage.first().second.slideCount, 1);

    // Legacy global settings are copied to the library-scoped key unless that key already exists,
    // as with scripture.settings.
    EXPECT_EQ(await(db->getRawAppSetting("workspace.org.default.presentation.settings")),
              QString(R"({"defaultTransitionType":"fade"})"));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.org.default.scripture.settings")), QString(R"({"own":true})"));
    // The first non-empty videoDeviceId, cam1, becomes the global camera. Every videoDeviceId
    // field is then stripped while non-object entries such as 3 stay. The stripped document is
    // written both globally and under the library.
    EXPECT_EQ(await(db->getRawAppSetting("outputs.stage_video_device")), QString(R"("cam1")"));
    const QString strippedStage = R"({"otherLayouts":[{},{},3]})";
    EXPECT_EQ(await(db->getRawAppSetting("outputs.stage_display_settings")), strippedStage);
    EXPECT_EQ(await(db->getRawAppSetting("workspace.org.default.outputs.stage_display_settings")), strippedStage);

    // A second start finds nothing left to claim.
    const auto snapshot = [&] {
        // Captures settings, excluding bible.* keys, plus the media and library rows as text.
        // Comparing this snapshot before and after a second claim shows that the claim changes
        // nothing once done.
        return await(db->run([](SqlConnection &c) {
            QStringList rows;
            for (const char *q :
                 {"SELECT key || '=' || value FROM app_settings WHERE key NOT LIKE 'bible.%' ORDER BY key",
                  "SELECT id || ':' || workspace_id FROM media_items ORDER BY id",
                  "SELECT id || ':' || workspace_id FROM libraries ORDER BY id"})
                for (const SqlRecord &r : c.select(q))
                    rows.append(r.get<QString>(0));
            return rows;
        }));
    };
    const QStringList before = snapshot();
    await(ops().claimLegacyWorkspaceData());
    EXPECT_EQ(snapshot(), before);
}

// An existing global camera is not overwritten, yet the legacy videoDeviceId is still stripped,
// leaving "{}". The id argument is trimmed, and the default folder's row is kept with id
// library_default.
TEST_F(LibraryDataTest, AnExistingGlobalCameraWinsOverTheLegacyOne)
{
    await(db->setRawAppSetting("outputs.stage_video_device", R"("already")"));
    await(db->setRawAppSetting("outputs.stage_display_settings", R"({"videoDeviceId":"legacy"})"));
    await(ops().claimLegacyWorkspaceData(" org.default "));
    EXPECT_EQ(await(db->getRawAppSetting("outputs.stage_video_device")), QString(R"("already")"));
    EXPECT_EQ(await(db->getRawAppSetting("outputs.stage_display_settings")), QString("{}"));
    // The legacy default folder became the library's.
    EXPECT_EQ(count("SELECT COUNT(*) FROM libraries WHERE workspace_id = 'org.default' AND id = 'library_default'"), 1);
}

TEST_F(LibraryDataTest, MediaFilesOnlyOneLibraryUses)
{
    sql("INSERT INTO media_items (media_key, workspace_id, file_path, thumbnail_path, display_name, created_at, "
        "updated_at) VALUES "
        "('a', 'w1', '/own.png', '/own_t.png', 'x', 1, 1), ('b', 'w1', '/shared.png', '', 'x', 1, 1), "
        "('c', 'w1', '/own.png', NULL, 'x', 1, 1), ('d', NULL, '/shared.png', NULL, 'x', 1, 1), "
        "('e', 'w2', '/other.png', '/own_t2.png', 'x', 1, 1)");
    // /shared.png is excluded because legacy row d also uses it, and empty or NULL thumbnails add
    // nothing. /own.png is listed once although two rows use it. Passing no library gives an empty
    // list.
    EXPECT_EQ(await(ops().mediaFilePathsOnlyIn(QString("w1"))), (QStringList{"/own.png", "/own_t.png"}));
    EXPECT_EQ(await(ops().mediaFilePathsOnlyIn(std::nullopt)), QStringList{});
}

TEST_F(LibraryDataTest, DeletingAndCountingMediaByKey)
{
    sql("INSERT INTO media_items (media_key, workspace_id, file_path, display_name, created_at, updated_at) VALUES "
        "('a', 'w1', '/1', 'x', 1, 1), ('a', NULL, '/2', 'x', 1, 1), ('b', 'w2', '/3', 'x', 1, 1)");
    // Blank keys delete nothing. Keys are trimmed, and with no library only the legacy row 'a'
    // goes, while 'b' in w2 is left.
    EXPECT_EQ(await(ops().deleteMediaItemsByKeys({"  ", ""}, QString("w1"))), 0);
    EXPECT_EQ(await(ops().deleteMediaItemsByKeys({" a ", "b"}, std::nullopt)), 1); // only the legacy row
    EXPECT_EQ(await(ops().deleteMediaItemsByKeys({"a", "b"}, QString("w1"))), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items WHERE media_key = 'b'"), 1);

    addContent(QString("w1"), "x", "k1", R"({"imageMediaKey":" a ","videoMediaKey":"a"})");
    addContent(QString("w1"), "y", "k2", "not json");
    addContent(QString("w2"), "z", "k3", R"({"imageMediaKey":"b"})");
    // Keys are trimmed, deduplicated and stripped of blanks, giving two entries. In w1, a is
    // expected with slideCount 2 and b with 0, since b's slide lies in w2. The unparseable
    // background on slide y does not fail the call.
    const MediaUsageMap usage = await(ops().summarizeMediaUsage({" a ", "a", "b", ""}, QString("w1")));
    ASSERT_EQ(usage.size(), 2);
    EXPECT_EQ(usage[0], std::make_pair(QString("a"), MediaUsageSummary{2}));
    EXPECT_EQ(usage[1], std::make_pair(QString("b"), MediaUsageSummary{0}));
    EXPECT_EQ(await(ops().summarizeMediaUsage({"b"}, std::nullopt)).first().second.slideCount, 1);
}

TEST_F(LibraryDataTest, UpdatingOneMediaRowById)
{
    sql("INSERT INTO media_items (media_key, workspace_id, file_path, display_name, created_at, updated_at) "
        "VALUES ('a', 'w1', '/1', 'x', 1, 1)");
    MediaItemValues values;
    values.hash = OptText("abc");
    // Id 0 and an unknown id both report false, and only an existing row is updated.
    EXPECT_FALSE(await(ops().updateMediaItemById(0, values)));
    EXPECT_FALSE(await(ops().updateMediaItemById(99, values)));
    const qint64 id = count("SELECT id FROM media_items");
    EXPECT_TRUE(await(ops().updateMediaItemById(id, values)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items WHERE hash = 'abc'"), 1);
}

} // namespace

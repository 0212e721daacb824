// Upgrades of files saved by older versions, built from the schema history
// in legacy_schema.cpp.
#include "core/database/rows.h"
#include "db_test_util.h"
#include "legacy_schema.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

// Parameterised by the version whose file is built. buildLegacy writes the file directly through a
// SqlConnection before open(), first creating the data folder that dbPath lies in.
class MigrationTest : public DatabaseFixture, public ::testing::WithParamInterface<int> {
protected:
    void buildLegacy(int version)
    {
        QDir().mkpath(dir.filePath("data"));
        // The connection is a local, so it is gone before the test calls open().
        SqlConnection c(dbPath);
        legacy::buildSchema(c, version);
        legacy::insertSampleRows(c, version);
    }
};

QSet<QString> columnsOf(SqlConnection &c, const QString &table)
{
    QSet<QString> names;
    for (const auto &r : c.select("SELECT name FROM pragma_table_info(?1)", {table}))
        names << r.get<QString>(0);
    return names;
}

TEST_P(MigrationTest, OldFileOpensAtVersion12WithEveryRowKept)
{
    const int version = GetParam();
    buildLegacy(version);
    open();

    const auto check = await(db->run([](SqlConnection &c) {
        struct Result {
            qint64 userVersion;
            QMap<QString, QSet<QString>> columns;
            QList<MediaItemRow> media;
            QList<SlideDeckRow> decks;
            qint64 lyricsHits, verseHits, slides;
            QString mediaFtsSql;
        } r;
        r.userVersion = fromSql<qint64>(c.selectValue("PRAGMA user_version"));
        // Every table in the current schema must end up with exactly its current columns, whatever
        // version the file started at.
        for (const TableSchema *t : allTableSchemas())
            r.columns[t->name] = columnsOf(c, t->name);
        r.media = c.selectRows<MediaItemRow>("ORDER BY id");
        r.decks = c.selectRows<SlideDeckRow>("ORDER BY id");
        r.lyricsHits = fromSql<qint64>(
            c.selectValue("SELECT COUNT(*) FROM lyrics_lines_fts WHERE lyrics_lines_fts MATCH 'morning'"));
        r.verseHits = fromSql<qint64>(
            c.selectValue("SELECT COUNT(*) FROM bible_verses_fts WHERE bible_verses_fts MATCH 'beginning'"));
        r.slides = fromSql<qint64>(c.selectValue("SELECT COUNT(*) FROM slides WHERE id = 'slide_1'"));
        r.mediaFtsSql =
            c.selectValue("SELECT sql FROM sqlite_master WHERE name = 'media_items_fts'").index() == 3
                ? fromSql<QString>(c.selectValue("SELECT sql FROM sqlite_master WHERE name = 'media_items_fts'"))
                : QString();
        return r;
    }));

    EXPECT_EQ(check.userVersion, 12);
    EXPECT_EQ(migrations, 1) << "onMigration is called once, before the steps";
    for (const TableSchema *t : allTableSchemas()) {
        const QStringList names = t->columnNames();
        EXPECT_EQ(check.columns.value(t->name), QSet<QString>(names.begin(), names.end())) << t->name.toStdString();
    }

    ASSERT_EQ(check.media.size(), 2);
    EXPECT_EQ(check.media[0].id, 5);
    EXPECT_EQ(check.media[0].displayName, "Sunrise over hills");
    EXPECT_EQ(check.media[0].hashCheckedMtimeMs, std::nullopt);
    EXPECT_EQ(check.media[1].id, 9);
    EXPECT_EQ(check.media[1].mediaType, version >= 5 ? "video" : "image") << "columns added later take their default";
    EXPECT_EQ(check.slides, 1);
    EXPECT_EQ(check.lyricsHits, 1);
    EXPECT_EQ(check.verseHits, 1);
    // Every tested version ends with a media index that covers metadata_text, including versions
    // below 10, whose index held display names only.
    EXPECT_TRUE(check.mediaFtsSql.contains("metadata_text")) << check.mediaFtsSql.toStdString();

    // The media index holds the old rows, by name and by metadata text.
    const std::optional<QString> w1 = version >= 6 ? std::optional<QString>("w1") : std::nullopt;
    // The workspace filter is passed only from version 6, where the sample rows carried w1; older
    // rows were written without a workspace.
    EXPECT_EQ(await(db->searchMedia("sunrise", 10, w1)).size(), 1);
    EXPECT_EQ(await(db->searchMedia("golden", 10, w1)).size(), 1);
    EXPECT_EQ(await(db->searchMedia("ocean", 10, w1)).size(), 1);

    // Content repair ran: every listed deck has a presentation in a folder.
    const auto presentations = await(db->presentations().select("ORDER BY id"));
    // Exactly one presentation, for deck_a, even from version 1, which had no presentations table.
    // Its id is known only when the sample row was written, from version 2.
    ASSERT_EQ(presentations.size(), 1);
    EXPECT_EQ(presentations[0].deckId, "deck_a");
    EXPECT_TRUE(presentations[0].libraryId.has_value());
    // These values are expected for every version, including files from before version 4 that had
    // no such columns.
    EXPECT_EQ(presentations[0].transitionType, "cut");
    EXPECT_EQ(presentations[0].transitionDurationMs, 320);
    if (version >= 2) {
        EXPECT_EQ(presentations[0].id, "pres_a");
    }

    // Foreign keys are on after the upgrade: deleting the deck takes its presentation.
    await(db->execute("DELETE FROM slide_decks WHERE id = 'deck_a'"));
    // Relies on a cascading foreign key from presentations to slide_decks being enforced on the
    // opened connection.
    EXPECT_TRUE(await(db->presentations().select()).isEmpty());
}

// Below version 8 the file has UNIQUE (media_key) and already holds image_1, so these inserts
// succeed only if the upgrade replaced that key.
TEST_P(MigrationTest, SameMediaKeyInTwoWorkspacesAfterUpgrade)
{
    buildLegacy(GetParam());
    open();
    const auto insert = [this](const QString &workspace) {
        auto m = MediaItemValues::insert("image_1", "/m/x.png", "x", 1, 1);
        m.workspaceId = OptText(workspace);
        return db->mediaItems().insert(m);
    };
    EXPECT_NO_THROW(await(insert("w2")));
    EXPECT_NO_THROW(await(insert("w3")));
}

// Covers version 1, a version before the unique-key change, and each version from 7 to 11 around
// the key and media index changes.
INSTANTIATE_TEST_SUITE_P(Versions, MigrationTest, ::testing::Values(1, 4, 7, 8, 9, 10, 11));

// A rank option written into media_items_fts shows up as a row in its config table, and a
// recreated index has lost it. So 0 rows means the index was replaced, and 1 row means it was
// kept.
TEST_F(DatabaseFixture, MediaIndexIsRecreatedOnlyBelowVersion10)
{
    struct Case {
        int version;
        bool recreated;
    } cases[] = {{9, true}, {10, false}, {11, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Each case starts from a new file; the database is closed and reset at the end of the
        // loop so the next case can delete and rebuild it.
        QFile::remove(dbPath);
        QDir().mkpath(dir.filePath("data"));
        {
            SqlConnection conn(dbPath);
            legacy::buildSchema(conn, c.version);
            legacy::insertSampleRows(conn, c.version);
            // Mark the index so we can see whether it was replaced.
            conn.execute("INSERT INTO media_items_fts(media_items_fts, rank) VALUES('rank', 'bm25(10.0)')");
        }
        open();
        const auto configRows = await(db->run([](SqlConnection &conn) {
            return fromSql<qint64>(conn.selectValue("SELECT COUNT(*) FROM media_items_fts_config WHERE k = 'rank'"));
        }));
        EXPECT_EQ(configRows, c.recreated ? 0 : 1);
        db->close();
        db.reset();
    }
}

TEST_F(DatabaseFixture, AnIndexTheOldFileNeverHadIsFilledWhenCreated)
{
    QDir().mkpath(dir.filePath("data"));
    {
        SqlConnection c(dbPath);
        legacy::buildSchema(c, 11);
        // The verse index and its triggers are dropped before the sample rows go in, so the file
        // never indexes the verse row. A hit can then come only from an index the upgrade created
        // and filled.
        for (const char *drop : {"DROP TRIGGER bible_verses_ai", "DROP TRIGGER bible_verses_ad",
                                 "DROP TRIGGER bible_verses_au", "DROP TABLE bible_verses_fts"})
            c.execute(drop);
        legacy::insertSampleRows(c, 11);
    }
    open();
    const qint64 hits = await(db->run([](SqlConnection &c) {
        return fromSql<qint64>(
            c.selectValue("SELECT COUNT(*) FROM bible_verses_fts WHERE bible_verses_fts MATCH 'beginning'"));
    }));
    EXPECT_EQ(hits, 1);
}

// A version 5 file where two later columns already exist and a leftover tmp_for_copy_media_items
// table is present. The upgrade must still run once and keep the settings and both media rows.
TEST_F(DatabaseFixture, HalfFinishedUpgradeRunsAgainAndSucceeds)
{
    QDir().mkpath(dir.filePath("data"));
    {
        SqlConnection c(dbPath);
        legacy::buildSchema(c, 5);
        legacy::insertSampleRows(c, 5);
        // An earlier run got as far as some of the version 6 and 11 columns.
        schema::addColumnIfMissing(c, SlideDeckRow::schema(), "workspace_id");
        schema::addColumnIfMissing(c, PresentationRow::schema(), "song_json");
        c.execute("CREATE TABLE IF NOT EXISTS tmp_for_copy_media_items (id INTEGER)");
    }
    open();
    EXPECT_EQ(await(db->getRawAppSetting("general.settings")), "{\"showTooltips\":false}");
    EXPECT_EQ(migrations, 1);
    EXPECT_EQ(await(db->mediaItems().select()).size(), 2);
}

TEST_F(DatabaseFixture, StatementsIssuedDuringTheUpgradeWaitForIt)
{
    QDir().mkpath(dir.filePath("data"));
    {
        SqlConnection c(dbPath);
        legacy::buildSchema(c, 4);
        legacy::insertSampleRows(c, 4);
    }
    open();
    // Both calls are issued right after open() without waiting, while the version 4 file is
    // upgraded. They still return the file's setting and its one presentation, and the upgrade
    // runs only once.
    auto first = db->getRawAppSetting("general.settings");
    auto second = db->presentations().select();
    EXPECT_EQ(await(first), "{\"showTooltips\":false}");
    EXPECT_EQ(await(second).size(), 1);
    EXPECT_EQ(migrations, 1);
}

} // namespace

// A new file: tables, full-text objects, constraints, typed rows, and the
// files the store must refuse without touching them.
#include "core/database/bible_installs.h"
#include "core/database/rows.h"
#include "core/errors.h"
#include "db_test_util.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

using SchemaTest = DatabaseFixture;

qint64 count(TavixDatabase &db, const QString &sql, const SqlParams &params = {})
{
    return fromSql<qint64>(await(db.run([sql, params](SqlConnection &c) { return c.selectValue(sql, params); })));
}

TEST_F(SchemaTest, NewFileIsCreatedAtVersion12WithEverything)
{
    open(dir.filePath(QStringLiteral("a/b/c/tavix.db")));
    // The file must not exist right after open. The user_version read below is the first
    // statement, and the file is expected to exist only after it has run.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a/b/c/tavix.db")))) << "opening must be lazy";

    EXPECT_EQ(count(*db, "PRAGMA user_version"), 12);
    // A fresh file is created at the current schema directly, so the fixture's migration counter
    // must stay at zero.
    EXPECT_EQ(migrations, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a/b/c/tavix.db"))));

    // Every table in the schema list must be present, and the three full-text tables are also
    // checked by name.
    const QStringList tables = await(db->run([](SqlConnection &c) { return namesOf(c, "table"); }));
    for (const TableSchema *t : allTableSchemas())
        EXPECT_TRUE(tables.contains(t->name)) << t->name.toStdString();
    for (const char *fts : {"lyrics_lines_fts", "bible_verses_fts", "media_items_fts"})
        EXPECT_TRUE(tables.contains(QString::fromLatin1(fts))) << fts;

    const QStringList triggers = await(db->run([](SqlConnection &c) { return namesOf(c, "trigger"); }));
    // The whole trigger list is compared, so any missing or extra trigger fails the check: three
    // triggers for each of the three full-text tables.
    EXPECT_EQ(triggers, (QStringList{"bible_verses_ad", "bible_verses_ai", "bible_verses_au", "lyrics_lines_ad",
                                     "lyrics_lines_ai", "lyrics_lines_au", "media_items_ad", "media_items_ai",
                                     "media_items_au"}));
    // A fresh file is expected to have no named index and no view.
    EXPECT_TRUE(await(db->run([](SqlConnection &c) { return namesOf(c, "index"); })).isEmpty());
    EXPECT_TRUE(await(db->run([](SqlConnection &c) { return namesOf(c, "view"); })).isEmpty());

    // Creation seeds exactly one default library with no workspace and three sample verses of
    // John.
    const auto libraries = await(db->libraries().select());
    ASSERT_EQ(libraries.size(), 1);
    EXPECT_EQ(libraries[0].id, "library_default");
    EXPECT_EQ(libraries[0].name, "Default");
    EXPECT_EQ(libraries[0].workspaceId, std::nullopt);
    EXPECT_EQ(libraries[0].sortOrder, 0);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM bible_verses WHERE version = 'Tavix Sample' AND book = 'John'"), 3);
    // Foreign key enforcement must be on for the connection, because the cascade test depends on
    // it.
    EXPECT_EQ(count(*db, "PRAGMA foreign_keys"), 1);

    const auto installs = await(db->run(bible::installs));
    ASSERT_EQ(installs.size(), 1);
    EXPECT_EQ(installs[0].rowCount, 3);
    EXPECT_EQ(installs[0].source, "Built-in fallback sample");
    // The seed install is stamped with the fixture's fake clock, so its import time equals
    // clock.nowMs() exactly.
    EXPECT_EQ(installs[0].importedAt, clock.nowMs());
}

TEST_F(SchemaTest, ReopeningAtVersion12ChangesNoSchemaAndCallsNoCallback)
{
    open();
    // Joins type, name and SQL text for every schema object in a fixed order. Automatic objects
    // have a NULL sql, which becomes empty, so any change to any definition changes the list.
    const auto schemaSql = [](SqlConnection &c) {
        QStringList all;
        for (const auto &r : c.select("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
            all << r.get<QString>(0) + r.get<QString>(1) + r.get<OptText>(2).value_or(QString());
        return all;
    };
    const QStringList before = await(db->run(schemaSql));
    db->close();
    // Reopens the same file, which is already at version 12.
    open();
    EXPECT_EQ(await(db->run(schemaSql)), before);
    EXPECT_EQ(migrations, 0);
    // The default library is seeded only when the file is created, so the count stays at one.
    EXPECT_EQ(await(db->libraries().select()).size(), 1) << "a second open adds no folder";
}

TEST_F(SchemaTest, ForeignKeysCascadeAndSetNull)
{
    open();
    const qint64 t = 1000;
    // Builds one linked chain: lib1 owns presentation p1 of deck1, which has slide s1, and
    // playlist entry e1 points at p1. A lyrics document with one line is added separately.
    await(db->run([t](SqlConnection &c) {
        c.insert(LibraryValues::insert("lib1", "Songs", t, t));
        c.insert(SlideDeckValues::insert("deck1", "Deck", t));
        c.insert(SlideValues::insert("s1", "deck1", 0, "One", 16.0 / 9, 0xff000000, "[]", t));
        c.insert(PresentationValues::insert("p1", "deck1", "Deck", "presentation", t, t, OptText("lib1")));
        c.insert(PlaylistValues::insert("pl1", "Sunday", t, t));
        c.insert(PlaylistEntryValues::insert("e1", "pl1", 0, t, t, {}, OptText("p1")));
        c.insert(LyricsDocumentValues::insert("doc1", "Hymn", t));
        c.insert(LyricsLineValues::insert("doc1", 0, "Line one"));
    }));

    // The cases run in order on shared data, so each one sees what the earlier deletes cascaded.
    // "SELECT 1" deletes nothing and only checks those effects: deleting deck1 removes its slides
    // and p1, and e1's presentation_id then becomes NULL.
    struct Case {
        const char *what;
        const char *deleteSql;
        const char *checkSql;
        qint64 expected;
    } cases[] = {
        {"library delete keeps its presentation", "DELETE FROM libraries WHERE id = 'lib1'",
         "SELECT COUNT(*) FROM presentations WHERE id = 'p1' AND library_id IS NULL", 1},
        {"deck delete removes slides", "DELETE FROM slide_decks WHERE id = 'deck1'", "SELECT COUNT(*) FROM slides", 0},
        {"deck delete removed the presentation", "SELECT 1", "SELECT COUNT(*) FROM presentations", 0},
        {"entry stays with presentation_id NULL", "SELECT 1",
         "SELECT COUNT(*) FROM playlist_entries WHERE id = 'e1' AND presentation_id IS NULL", 1},
        {"playlist delete removes entries", "DELETE FROM playlists WHERE id = 'pl1'",
         "SELECT COUNT(*) FROM playlist_entries", 0},
        {"lyrics document delete removes lines", "DELETE FROM lyrics_documents WHERE id = 'doc1'",
         "SELECT COUNT(*) FROM lyrics_lines", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // No table list is passed to execute here, so no watcher is told about these deletes.
        await(db->execute(c.deleteSql));
        EXPECT_EQ(count(*db, c.checkSql), c.expected);
    }
}

TEST_F(SchemaTest, ConstraintsRejectWhatTheSchemaForbids)
{
    open();
    await(db->run([](SqlConnection &c) {
        c.insert(SlideDeckValues::insert("deck1", "Deck", 1));
        c.insert(PresentationValues::insert("p1", "deck1", "A", "song", 1, 1));
        c.insert(MediaItemValues::insert("image_1", "/m/a.png", "a", 1, 1));
        // Uses the same media key as the first image_1 but in workspace w1, so this insert
        // succeeds only if key uniqueness is scoped per workspace.
        auto inWorkspace = MediaItemValues::insert("image_1", "/m/a.png", "a", 1, 1);
        inWorkspace.workspaceId = OptText("w1");
        c.insert(inWorkspace);
        c.insert(BibleVerseValues::insert("KJV", "John", 3, 16, "For God"));
    }));

    // Each write runs in its own run call and is expected to fail with DatabaseError, except one.
    // That case adds a third image_1 row without a workspace, and it must succeed because NULL
    // workspaces compare as distinct.
    struct Case {
        const char *what;
        std::function<void(SqlConnection &)> write;
        bool fails;
    } cases[] = {
        {"second presentation of a deck",
         [](SqlConnection &c) { c.insert(PresentationValues::insert("p2", "deck1", "B", "song", 1, 1)); }, true},
        {"same media key twice in one workspace",
         [](SqlConnection &c) {
             auto m = MediaItemValues::insert("image_1", "/m/b.png", "b", 1, 1);
             m.workspaceId = OptText("w1");
             c.insert(m);
         },
         true},
        {"same media key without workspace again (NULLs are distinct)",
         [](SqlConnection &c) { c.insert(MediaItemValues::insert("image_1", "/m/c.png", "c", 1, 1)); }, false},
        {"same verse twice", [](SqlConnection &c) { c.insert(BibleVerseValues::insert("KJV", "John", 3, 16, "x")); },
         true},
        {"is_built_in outside 0 and 1",
         [](SqlConnection &c) {
             c.execute("INSERT INTO themes (id, name, category, text_style_json, background_json, layout_json, "
                       "is_built_in, created_at, updated_at) VALUES ('t', 'n', 'c', '{}', '{}', '{}', 2, 1, 1)");
         },
         true},
        {"presentation of a missing deck",
         [](SqlConnection &c) { c.insert(PresentationValues::insert("p3", "nope", "C", "song", 1, 1)); }, true},
        {"row values without a required column",
         [](SqlConnection &c) {
             // Only id is set and the other columns are absent from the values, so a required
             // column such as name is missing and the insert must throw.
             SlideDeckValues d;
             d.id = QString("deck9");
             c.insert(d);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // An exception thrown by the write is carried in the future and rethrown by
        // waitForFinished.
        auto f = db->run(c.write);
        if (c.fails) {
            EXPECT_THROW(f.waitForFinished(), DatabaseError);
        } else {
            EXPECT_NO_THROW(f.waitForFinished());
        }
    }
}

TEST_F(SchemaTest, RowsReadBackEqualToWhatWasWritten)
{
    open();
    SlideRow written;
    written.id = "s1";
    written.deckId = "deck1";
    written.sortOrder = 7;
    written.name = "Name";
    written.aspectRatio = 4.0 / 3.0;
    written.backgroundColor = 0xFF112233;
    written.backgroundImage = std::nullopt;
    written.elementsJson = "[{\"a\":1}]";
    // The value is 2^53 + 1, the first integer a double cannot hold exactly. Equality after the
    // SQL and JSON round trips shows the value stays a 64-bit integer the whole way.
    written.updatedAt = 9'007'199'254'740'993; // beyond a double's exact range
    written.templateId = "tpl";
    // An empty string is not NULL. The equality check below requires the read-back row to keep it
    // empty.
    written.notes = "";
    const auto read = await(db->run([written](SqlConnection &c) {
        c.insert(SlideDeckValues::insert("deck1", "Deck", 1));
        c.insert(SlideValues::fromRow(written));
        // selectRow takes only the clause that follows the table's SELECT, and the QString binds
        // ?1.
        return c.selectRow<SlideRow>("WHERE id = ?1", {QString("s1")});
    }));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, written);
    // Rows that compare equal must also hash equal.
    EXPECT_EQ(qHash(*read), qHash(written));
    EXPECT_EQ(read->toJson()["updatedAt"].get<qint64>(), 9'007'199'254'740'993);
    EXPECT_TRUE(read->toString().startsWith("SlideRow(id: s1, deckId: deck1, sortOrder: 7"));

    // Partial update: only present columns change.
    SlideValues change;
    change.name = QString("Renamed");
    // An OptText() that is assigned is a present NULL, so notes is set to NULL. templateId is
    // never assigned, so its column is left untouched.
    change.notes = OptText(); // present NULL
    await(db->slides().update(change, "id = ?1", {QString("s1")}));
    const auto after = await(db->slides().selectOne("WHERE id = ?1", {QString("s1")}));
    EXPECT_EQ(after->name, "Renamed");
    EXPECT_EQ(after->notes, std::nullopt);
    EXPECT_EQ(after->templateId, "tpl");
}

TEST_F(SchemaTest, FilesThatAreNotOursToOpenAreRefusedUntouched)
{
    QDir().mkpath(dir.filePath("data"));
    struct Case {
        const char *what;
        std::function<void()> make;
        QString message;
    } cases[] = {
        {"a library saved at version 13",
         [this] {
             SqlConnection c(dbPath);
             // Writes the full current schema plus one setting, then marks the file as version 13,
             // one above 12, so the store must refuse it as newer.
             schema::createTables(c);
             c.execute("INSERT INTO app_settings (key, value, updated_at) VALUES ('k', 'v', 1)");
             c.execute("PRAGMA user_version = 13");
         },
         schema::newerVersionMessage()},
        {"a file that is not a database",
         [this] {
             QFile f(dbPath);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Writes 8000 bytes of plain text (40 bytes repeated 200 times), so the file is
             // non-empty but is not a database.
             f.write(QByteArray("This is a shopping list, not a library.\n").repeated(200));
         },
         schema::notADatabaseMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file, so the previous case's file cannot affect it.
        QFile::remove(dbPath);
        c.make();
        // Snapshots the bytes so the test can prove the refused file is left exactly as it was.
        const QByteArray before = fileBytes(dbPath);
        ASSERT_FALSE(before.isEmpty());
        open();
        // Two attempts check that the refusal repeats with the same sentence on later work, not
        // only on the first call.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                await(db->getRawAppSetting("k"));
                ADD_FAILURE() << "the open should have failed";
            } catch (const UserFacingError &e) {
                EXPECT_EQ(e.sentence(), c.message);
            }
        }
        db->close();
        // The database is released before the file is compared. A leftover -journal file would
        // mean the store began writing.
        db.reset();
        EXPECT_EQ(fileBytes(dbPath), before);
        EXPECT_EQ(migrations, 0);
        EXPECT_FALSE(QFile::exists(dbPath + "-journal"));
    }
}

TEST_F(SchemaTest, StatementsRunInTheOrderIssued)
{
    open();
    QList<QFuture<void>> writes;
    // Fifty writes are queued without waiting. The read is queued after them and must see "49",
    // and every earlier write must already be finished, so work runs one at a time in issue order.
    for (int i = 0; i < 50; ++i)
        writes << db->setRawAppSetting("order", QString::number(i));
    const auto last = db->getRawAppSetting("order");
    EXPECT_EQ(await(last), "49");
    for (auto &w : writes)
        EXPECT_TRUE(w.isFinished());
}

TEST_F(SchemaTest, ClosedDatabaseFailsNewWork)
{
    open();
    await(db->setRawAppSetting("a", "1"));
    db->close();
    // After close, new work fails with StateError when it is awaited.
    EXPECT_THROW(await(db->getRawAppSetting("a")), StateError);
}

} // namespace

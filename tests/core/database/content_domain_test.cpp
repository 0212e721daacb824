// Default folders, presentations for decks, and the sample Bible.
#include "core/content/content_repository.h"
#include "core/database/bible_installs.h"
#include "core/database/rows.h"
#include "db_test_util.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

using ContentDomainTest = DatabaseFixture;

TEST_F(ContentDomainTest, DefaultLibraryIsFoundOrCreated)
{
    open();
    const qint64 t = 5;
    // The rows are chosen so that each lookup rule decides one case. w1 has a default id ranked
    // after another folder, w2 has only non-default folders, and library_default_w3 sits in a
    // different workspace.
    await(db->run([t](SqlConnection &c) {
        c.insert(LibraryValues::insert("songs_w1", "Songs", t, t, OptText("w1"), OptInt(0)));
        c.insert(LibraryValues::insert("library_default_w1", "Default", t, t, OptText("w1"), OptInt(1)));
        c.insert(LibraryValues::insert("b_w2", "B", t + 1, t, OptText("w2"), OptInt()));
        c.insert(LibraryValues::insert("a_w2", "A", t, t, OptText("w2"), OptInt(3)));
        c.insert(LibraryValues::insert("library_default_w3", "Default", t, t, OptText("other"), OptInt(0)));
    }));
    struct Case {
        std::optional<QString> workspace;
        QString expected;
    } cases[] = {
        {QString("w1"), "library_default_w1"},
        {QString(" w1 "), "library_default_w1"},
        {QString("w2"), "b_w2"}, // no sort order sorts first
        {std::nullopt, "library_default"},
        {QString("   "), "library_default"},
        {QString("w4"), "library_default_w4"},
        {QString("w3"), QString("library_default_w3_%1").arg(clock.nowMs())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.workspace.value_or("<none>").toStdString());
        const QString id = await(SqliteContentRepository(db.get(), c.workspace.value_or("")).ensureDefaultLibrary());
        EXPECT_EQ(id, c.expected);
        // Every returned id except the reused b_w2 is recognised as a default library id.
        EXPECT_TRUE(schema::isDefaultLibraryRowId(id) || id == "b_w2");
    }
    // w2 already had folders, so it still holds only b_w2 and a_w2.
    EXPECT_EQ(await(db->libraries().select("WHERE workspace_id = 'w2'")).size(), 2) << "nothing created for w2";
    // A matching prefix alone is not enough: library_defaults is rejected.
    EXPECT_FALSE(schema::isDefaultLibraryRowId("library_defaults"));
}

TEST_F(ContentDomainTest, DecksGetPresentationsFiledInTheirDefaultFolder)
{
    open();
    // Decks with no presentation get one that copies the deck's id, name, workspace and creation
    // time. The two scripture decks and the slide template deck get none. deck_b already has
    // pres_b, so only deck_a is added.
    await(db->run([](SqlConnection &c) {
        c.insert(SlideDeckValues::insert("deck_a", "Alpha", 77, OptText("w1")));
        c.insert(SlideDeckValues::insert("transient_scripture_deck", "Scratch", 1));
        c.insert(SlideDeckValues::insert("scripture_template_1", "T", 1));
        c.insert(SlideDeckValues::insert("slide_template_1", "T", 1));
        c.insert(SlideDeckValues::insert("deck_b", "Beta", 1));
        c.insert(PresentationValues::insert("pres_b", "deck_b", "Beta", "song", 1, 1));
        c.insert(LibraryValues::insert("mine", "Mine", 1, 1));
        c.insert(SlideDeckValues::insert("deck_c", "Gamma", 1));
        c.insert(PresentationValues::insert("pres_c", "deck_c", "Gamma", "song", 1, 1, OptText("mine")));
    }));
    // The second run must give the same three rows, so repeating the step neither duplicates nor
    // refiles anything.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        await(db->run(
            [this](SqlConnection &c) { schema::ensureContentDomainInitialized(c, [this] { return db->nowMs(); }); }));
        // Ordered by id, the rows are deck_a, pres_b and pres_c.
        const auto rows = await(db->presentations().select("ORDER BY id"));
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0].id, "deck_a");
        EXPECT_EQ(rows[0].title, "Alpha");
        EXPECT_EQ(rows[0].type, "presentation");
        EXPECT_EQ(rows[0].workspaceId, "w1");
        EXPECT_EQ(rows[0].libraryId, "library_default_w1");
        EXPECT_EQ(rows[0].createdAt, 77);
        EXPECT_EQ(rows[1].libraryId, "library_default") << "a presentation without folder is filed";
        EXPECT_EQ(rows[2].libraryId, "mine") << "one with a folder stays";
    }
}

TEST_F(ContentDomainTest, ReopeningRepairsWhatNeedsItAndLeavesAHealthyLibraryAlone)
{
    // Decks as the program writes them (presentation id = deck id, filed),
    // then one kind of damage, then a reopen runs the open hook.
    const auto healthy = [](SqlConnection &c) {
        c.insert(LibraryValues::insert("mine", "Mine", 1, 1));
        for (const char *id : {"d1", "d2", "d3"}) {
            c.insert(SlideDeckValues::insert(id, id, 5));
            c.insert(PresentationValues::insert(id, id, id, "presentation", 5, 5, OptText("mine")));
        }
        c.insert(SlideDeckValues::insert("slide_template_1", "T", 1));
    };
    const struct {
        const char *name;
        std::function<void(SqlConnection &)> build;
        QMap<QString, std::optional<QString>> folders; // presentation id -> library id after the reopen
    } cases[] = {
        {"healthy", healthy, {{"d1", "mine"}, {"d2", "mine"}, {"d3", "mine"}}},
        {"folder removed",
         [&](SqlConnection &c) {
             healthy(c);
             c.execute("UPDATE presentations SET library_id = NULL WHERE id = 'd2'");
         },
         {{"d1", "mine"}, {"d2", "library_default"}, {"d3", "mine"}}},
        {"presentation removed",
         [&](SqlConnection &c) {
             healthy(c);
             c.execute("DELETE FROM presentations WHERE id = 'd3'");
         },
         {{"d1", "mine"}, {"d2", "mine"}, {"d3", "library_default"}}},
        {"a presentation of no deck keeps lacking its folder",
         [&](SqlConnection &c) {
             healthy(c);
             // Only a file written without foreign keys holds one.
             c.execute("PRAGMA foreign_keys = OFF");
             // The orphan's deck id matches no deck, and after the reopen its library_id is still
             // NULL.
             c.insert(PresentationValues::insert("orphan", "gone", "Orphan", "song", 1, 1));
             c.execute("PRAGMA foreign_keys = ON");
         },
         {{"orphan", std::nullopt}, {"d1", "mine"}, {"d2", "mine"}, {"d3", "mine"}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file, so the reopen starts from exactly that one kind of damage.
        const QString path = dir.filePath(QString("case%1/tavix.db").arg(n++));
        open(path);
        await(db->run(c.build));
        db->close();
        // Reopening runs the repair. A presentation deleted from its deck comes back in
        // library_default, not its former folder.
        open(path);
        QMap<QString, std::optional<QString>> folders;
        for (const auto &row : await(db->presentations().select()))
            folders.insert(row.id, row.libraryId);
        EXPECT_EQ(folders, c.folders);
        db->close();
    }
}

TEST_F(ContentDomainTest, OneSampleVerseSufficesButTheCountFollows)
{
    open();
    // Deleting one sample verse leaves two. The re-run below does not restore the deleted verse,
    // but rewrites the install's row count to 2.
    await(db->execute("DELETE FROM bible_verses WHERE version = 'Tavix Sample' AND verse = 18", {}, {"bible_verses"}));
    clock.advance(1000);
    // The clock moved 1000 ms, so the rewritten importedAt and the row's updatedAt must both
    // differ from their values at open.
    await(db->run([this](SqlConnection &c) { schema::ensureSampleBibleDataInitialized(c, db->nowMs()); }));
    EXPECT_EQ(await(db->run([](SqlConnection &c) { return bible::countVersesForVersion(c, "Tavix Sample"); })), 2);
    const auto installs = await(db->run(bible::installs));
    ASSERT_EQ(installs.size(), 1);
    EXPECT_EQ(installs[0].rowCount, 2);
    EXPECT_EQ(installs[0].importedAt, clock.nowMs());
    // The settings key uses the lowercased version name.
    const auto row = await(db->appSettings().selectOne("WHERE key = 'bible.translation.tavix sample'"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->updatedAt, clock.nowMs());
}

} // namespace

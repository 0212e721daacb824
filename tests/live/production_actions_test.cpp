// Production actions over a real content and slides store and an in-memory
// Bible: the verse window, the saved scripture presentation (fresh ids, one
// playlist entry, opened where it was made) and the transient deck.
#include "live/production_actions.h"
#include "live_test_util.h"

#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/library/library_registry_model.h"
#include "live/media_activity_actions.h"
#include "live/presentation_runtime.h"
#include "slides/sqlite_slides_repository.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;
using tavix::test::await;

namespace {

// Returns fixed book and chapter lists, and filters rows by version, book, chapter and an
// inclusive verse range; a start past the end matches nothing, so the backwards window below
// yields verses only if its bounds are put in order before this call.
class MemoryBible final : public scripture::BibleVerseSource {
public:
    QList<scripture::ScriptureVerse> rows;
    QFuture<QStringList> getBibleBooks(const QString &) override
    {
        return QtFuture::makeReadyFuture(QStringList{"John"});
    }
    QFuture<QList<int>> getBibleChapters(const QString &, const QString &) override
    {
        return QtFuture::makeReadyFuture(QList<int>{3});
    }
    QFuture<QList<scripture::ScriptureVerse>> getBibleVerses(const QString &version, const QString &book, int chapter,
                                                             int start, int end) override
    {
        QList<scripture::ScriptureVerse> out;
        for (const auto &v : rows)
            if (v.version == version && v.book == book && v.chapter == chapter && v.verse >= start && v.verse <= end)
                out.append(v);
        return QtFuture::makeReadyFuture(out);
    }
};

// Builds a real database in a temporary directory, content and slides repositories on the computer
// workspace, ten verses of John 3, and the actions under test; the content repository fills two
// dependency slots.
class ProductionActionsTest : public ::testing::Test {
protected:
    tavix::test::TempDataDir dir;
    // Fixed starting time, so timestamps written through the database stay repeatable.
    tavix::test::FakeClock clock{1'700'000'000'000};
    std::unique_ptr<core::TavixDatabase> db;
    std::unique_ptr<core::SqliteContentRepository> content;
    std::unique_ptr<slides::SqliteSlidesRepository> slidesRepo;
    ServiceWorkflowController workflow;
    PresentationRuntimeController runtime{clock};
    MemoryBible bible;
    std::unique_ptr<ProductionActions> actions;

    void SetUp() override
    {
        db = core::TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock);
        content = std::make_unique<core::SqliteContentRepository>(db.get(), core::kComputerWorkspaceId);
        slidesRepo = std::make_unique<slides::SqliteSlidesRepository>(db.get(), core::kComputerWorkspaceId);
        for (int v = 1; v <= 10; ++v)
            bible.rows.append({"KJV", "John", 3, v, QStringLiteral("Verse %1 of the third chapter.").arg(v)});
        actions = std::make_unique<ProductionActions>(
            ProductionActions::Dependencies{[this]() -> scripture::BibleVerseSource * { return &bible; },
                                            *slidesRepo,
                                            *content,
                                            *content,
                                            workflow,
                                            runtime,
                                            {},
                                            &clock});
    }
    // Actions are dropped before the repositories, and the repositories before the database
    // closes, because each was handed a raw pointer to the object below it.
    void TearDown() override
    {
        actions.reset();
        slidesRepo.reset();
        content.reset();
        db->close();
    }
    // Awaits a select on the same database, letting tests check rows the actions wrote.
    core::SqlRecords sql(const QString &text, const core::SqlParams &params = {})
    {
        return await(db->select(text, params));
    }
    // The label becomes the deck name and the presentation title, for example "John 3:9-9" and
    // "John 3:3-5".
    static ScripturePassageRequest passage(int start, int end)
    {
        return {"KJV", "John", 3, start, end, QStringLiteral("John 3:%1-%2").arg(start).arg(end)};
    }
};

} // namespace

// Verses 3 to 7 give five slides. The transient presentation and deck are opened in the workflow,
// a second call replaces the slides and sets the transition, and a missing window returns nothing
// while the deck keeps its one slide.
TEST_F(ProductionActionsTest, TheTransientDeckHoldsTheVersesInOrderAndIsReplacedEachTime)
{
    // A window given backwards is read forwards.
    const auto first = await(actions->prepareTransientScripturePresentation(passage(7, 3), std::nullopt));
    ASSERT_TRUE(first && first->firstSlideId);
    auto deck = await(slidesRepo->getDeck(kTransientScriptureDeckId));
    ASSERT_TRUE(deck);
    ASSERT_EQ(deck->slides.size(), 5);
    EXPECT_EQ(deck->slides.first().id, *first->firstSlideId);
    EXPECT_EQ(workflow.state().activePresentation.id, kTransientScripturePresentationId);
    EXPECT_EQ(workflow.state().activeDeckId(), kTransientScriptureDeckId);

    PresentationTransition fade{PresentationTransitionType::fade, 600};
    const auto second = await(actions->prepareTransientScripturePresentation(passage(9, 9), fade));
    ASSERT_TRUE(second);
    deck = await(slidesRepo->getDeck(kTransientScriptureDeckId));
    ASSERT_EQ(deck->slides.size(), 1);
    EXPECT_EQ(deck->name, QStringLiteral("John 3:9-9"));
    EXPECT_EQ(workflow.state().activePresentation.transition, fade);
    // The library never lists it.
    EXPECT_TRUE(sql("SELECT 1 FROM presentations WHERE deck_id = ?1", {kTransientScriptureDeckId}).isEmpty());

    // Verses that are not there give nothing and leave the deck alone.
    EXPECT_FALSE(await(actions->prepareTransientScripturePresentation(passage(40, 45), std::nullopt)));
    EXPECT_EQ(await(slidesRepo->getDeck(kTransientScriptureDeckId))->slides.size(), 1);
}

TEST_F(ProductionActionsTest, SavedPresentationsGetFreshIdsAndLandWhereTheyWereMade)
{
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    const auto library = await(content->createLibrary(QStringLiteral("Readings")));
    // One row per scenario: the collection open before the call, whether to add to the playlist,
    // the playlist entry count expected after the row, and where the result should be opened.
    const struct {
        const char *name;
        std::optional<WorkflowCollectionRef> collection;
        bool addToPlaylist;
        int entries; // on the playlist afterwards
        WorkflowCollectionKind openedIn;
    } cases[] = {
        {"add to the open playlist", WorkflowCollectionRef{playlist.id, "Sunday", WorkflowCollectionKind::playlist},
         true, 1, WorkflowCollectionKind::playlist},
        {"create while a playlist is open",
         WorkflowCollectionRef{playlist.id, "Sunday", WorkflowCollectionKind::playlist}, false, 1,
         WorkflowCollectionKind::library},
        {"add with a folder open", WorkflowCollectionRef{library.id, "Readings", WorkflowCollectionKind::library}, true,
         1, WorkflowCollectionKind::library},
    };
    // Rows share the database, so the count stays at 1 throughout: only the first row adds an
    // entry, and adding while a library is open does not touch the playlist.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        workflow.closePresentation();
        if (c.collection)
            workflow.openCollection(*c.collection);
        const auto made = await(actions->createScripturePresentation(passage(3, 5), c.addToPlaylist));
        ASSERT_TRUE(made);
        EXPECT_EQ(made->type, core::PresentationType::scripture);
        EXPECT_EQ(made->title, QStringLiteral("John 3:3-5"));
        EXPECT_EQ(made->notes, QStringLiteral("KJV scripture import"));
        EXPECT_EQ(sql("SELECT id FROM playlist_entries WHERE playlist_id = ?1", {playlist.id}).size(), c.entries);
        const ServiceWorkflowState &w = workflow.state();
        EXPECT_EQ(w.activePresentation.id, made->id);
        ASSERT_TRUE(w.activePresentation.collection);
        EXPECT_EQ(w.activePresentation.collection->kind, c.openedIn);
        // A playlist entry id exists only when the presentation was opened from a playlist.
        EXPECT_EQ(w.activePlaylistEntryId.has_value(), c.openedIn == WorkflowCollectionKind::playlist);
        // An open folder takes the presentation.
        if (c.collection->kind == WorkflowCollectionKind::library) {
            EXPECT_EQ(made->libraryId, library.id);
        }

        const auto deck = await(slidesRepo->getDeck(made->deckId));
        ASSERT_TRUE(deck);
        ASSERT_EQ(deck->slides.size(), 3);
        // Verses 3 to 5 (indices 2 to 4) regenerated directly give the same element counts, but
        // the saved slides and elements carry fresh slide_ and element_ ids that differ from a
        // fresh generation.
        const QList<slides::Slide> generated =
            actions->generateScriptureSlides(bible.rows.mid(2, 3), made->title, std::nullopt);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(deck->slides[i].id.startsWith(QStringLiteral("slide_")));
            EXPECT_NE(deck->slides[i].id, generated[i].id);
            ASSERT_EQ(deck->slides[i].elements.size(), generated[i].elements.size());
            for (const auto &e : deck->slides[i].elements)
                EXPECT_TRUE(e->id.startsWith(QStringLiteral("element_")));
        }
    }
}

// A window with no verses returns nothing and writes no scripture presentation row.
TEST_F(ProductionActionsTest, NoVersesCreateNothing)
{
    EXPECT_FALSE(await(actions->createScripturePresentation(passage(50, 51), true)));
    EXPECT_TRUE(sql("SELECT 1 FROM presentations WHERE type = 'scripture'").isEmpty());
}

// The scripture actions: the feedback controller over a scripted executor,
// and the real actions over the shell's runtime, transport and stores with
// an in-memory Bible (staging, going live, a passage whose verses are gone,
// one clicked slide).
#include "live/production_actions.h"
#include "shell/scripture_actions.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::shell;
using shell::test::ShellFixture;
using tavix::test::await;

namespace {

// Builds a resolved KJV John 3 passage with one verse for each number from start to end inclusive,
// each with the text "Verse N."; for example, johnPassage(16, 17) yields two verses, 16 and 17.
scripture::ScriptureResolvedPassage johnPassage(int start, int end)
{
    scripture::ScriptureResolvedPassage p;
    p.request = {"KJV", "John", 3, start, end, false};
    for (int v = start; v <= end; ++v)
        p.verses.append({"KJV", "John", 3, v, QStringLiteral("Verse %1.").arg(v)});
    return p;
}

// Each operation answers as scripted; calls are counted.
class ScriptedExecutor final : public ScriptureActionExecutor {
public:
    // When this is non-null and nothing is held, each operation's future fails with this
    // exception.
    std::exception_ptr failure;
    std::optional<QPromise<void>> held; // set: the next call waits for it
    int calls = 0;
    // A held promise wins over failure, so while held is set the returned future stays pending
    // until the test finishes the promise; otherwise a set failure gives an exceptional future and
    // anything else a ready one. Every call, including held and failing ones, bumps calls.
    QFuture<void> answer()
    {
        ++calls;
        if (held) {
            held->start();
            return held->future();
        }
        if (failure)
            return QtFuture::makeExceptionalFuture(failure);
        return QtFuture::makeReadyFuture();
    }
    // All four operations share answer(), so one executor can stand in for any action type, and
    // calls counts them all together.
    QFuture<void> preview(const scripture::ScriptureResolvedPassage &) override { return answer(); }
    QFuture<void> goLive(const scripture::ScriptureResolvedPassage &) override { return answer(); }
    QFuture<void> addToService(const scripture::ScriptureResolvedPassage &) override { return answer(); }
    QFuture<void> createSlides(const scripture::ScriptureResolvedPassage &) override { return answer(); }
};

// Serves one book, John, and one chapter, 3, whatever translation is asked for; verses come from
// rows, so clearing rows makes every later verse request come back empty.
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
    QFuture<QList<scripture::ScriptureVerse>> getBibleVerses(const QString &, const QString &, int, int start,
                                                             int end) override
    {
        // Only the verse number is filtered, inclusively on both ends; translation, book and
        // chapter arguments are ignored and row order is kept.
        QList<scripture::ScriptureVerse> out;
        for (const auto &v : rows)
            if (v.verse >= start && v.verse <= end)
                out.append(v);
        return QtFuture::makeReadyFuture(out);
    }
};

} // namespace

// While a run is pending the state is busy, names the running action and has no message; once it
// settles, busy and activeAction are cleared and the case's message and error flag are set. A
// plain runtime_error becomes the generic kScriptureActionFailed, while a UserFacingError passes
// its own text through.
TEST(ScriptureActionController, OutcomesBecomeFeedback)
{
    live::ServiceWorkflowController workflow;
    // An open playlist lets the add case get past the controller's playlist check and reach the
    // executor.
    workflow.openCollection({"pl1", "Sunday", live::WorkflowCollectionKind::playlist});
    const struct {
        const char *name;
        ScriptureActionType action;
        std::exception_ptr failure;
        QString message;
        bool error;
    } cases[] = {
        {"preview", ScriptureActionType::preview, nullptr, "Scripture staged in Preview.", false},
        {"go live", ScriptureActionType::goLive, nullptr, "Scripture sent Live.", false},
        {"add", ScriptureActionType::addToService, nullptr, "Scripture added to the active playlist.", false},
        {"create", ScriptureActionType::createSlides, nullptr, "Scripture presentation created.", false},
        {"store failure", ScriptureActionType::createSlides, std::make_exception_ptr(std::runtime_error("disk")),
         kScriptureActionFailed, true},
        {"nothing staged", ScriptureActionType::goLive,
         std::make_exception_ptr(core::UserFacingError(kScriptureNothingStaged)), kScriptureNothingStaged, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh executor and controller per case keep one case's feedback and call count from
        // carrying into the next.
        ScriptedExecutor executor;
        executor.failure = c.failure;
        ScriptureActionController controller(executor, workflow);
        QFuture<void> run = controller.run(c.action, johnPassage(16, 16));
        EXPECT_TRUE(controller.state().busy);
        EXPECT_EQ(controller.state().activeAction, c.action);
        EXPECT_FALSE(controller.state().message);
        await(run);
        EXPECT_FALSE(controller.state().busy);
        EXPECT_FALSE(controller.state().activeAction);
        EXPECT_EQ(controller.state().message, c.message);
        EXPECT_EQ(controller.state().isError, c.error);
    }
}

// Adding needs an active collection that is a playlist with a non-blank id; each rejected case
// ends as a non-busy error with kScriptureNeedsPlaylist.
TEST(ScriptureActionController, AddingNeedsAnOpenPlaylist)
{
    const struct {
        const char *name;
        std::optional<live::WorkflowCollectionRef> collection;
    } cases[] = {
        {"nothing open", std::nullopt},
        {"a folder", live::WorkflowCollectionRef{"lib1", "Songs", live::WorkflowCollectionKind::library}},
        {"a blank playlist id", live::WorkflowCollectionRef{"  ", "Sunday", live::WorkflowCollectionKind::playlist}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        live::ServiceWorkflowController workflow;
        if (c.collection)
            workflow.openCollection(*c.collection);
        ScriptedExecutor executor;
        ScriptureActionController controller(executor, workflow);
        await(controller.addToService(johnPassage(16, 16)));
        // Zero calls shows the playlist check happens before the executor is ever asked.
        EXPECT_EQ(executor.calls, 0);
        EXPECT_EQ(controller.state().message, kScriptureNeedsPlaylist);
        EXPECT_TRUE(controller.state().isError);
        EXPECT_FALSE(controller.state().busy);
    }
}

// Clearing an already empty state emits no changed signal. Clearing during a pending run drops the
// active action but keeps busy, and the run's message still lands when it finishes.
TEST(ScriptureActionController, ClearingFeedback)
{
    live::ServiceWorkflowController workflow;
    ScriptedExecutor executor;
    ScriptureActionController controller(executor, workflow);
    QSignalSpy spy(&controller, &ScriptureActionController::changed);
    controller.clearFeedback();
    EXPECT_EQ(spy.count(), 0) << "an empty state notifies nobody";

    // Holding the promise keeps preview pending, so clearFeedback runs mid-action.
    executor.held.emplace();
    QFuture<void> running = controller.preview(johnPassage(16, 16));
    controller.clearFeedback();
    EXPECT_TRUE(controller.state().busy);
    EXPECT_FALSE(controller.state().activeAction);
    // Finishing the held promise is what lets the pending preview future complete.
    executor.held->finish();
    await(running);
    EXPECT_EQ(controller.state().message, QStringLiteral("Scripture staged in Preview."));
}

// Wires the real chain over the shared fixture: ProductionActions reads verses from the in-memory
// Bible and writes through the fixture's slides repo and content store, ScriptureActions adds
// transport, recents and transition on top, and the controller drives ScriptureActions.
class ScriptureActionsTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // Fills all 36 verses of John 3, so every passage the tests resolve has rows.
        for (int v = 1; v <= 36; ++v)
            bible.rows.append({"KJV", "John", 3, v, QStringLiteral("Verse %1 of John 3.").arg(v)});
        // The source lambda returns the address of the bible member, so a test that edits
        // bible.rows changes what production reads from then on.
        production = std::make_unique<live::ProductionActions>(
            live::ProductionActions::Dependencies{[this]() -> scripture::BibleVerseSource * { return &bible; },
                                                  *slidesRepo,
                                                  *content,
                                                  *content,
                                                  workflow,
                                                  runtime,
                                                  {},
                                                  &clock});
        scriptureActions = std::make_unique<ScriptureActions>(
            ScriptureActions::Dependencies{*production, runtime, *transport, recents, transition});
        controller = std::make_unique<ScriptureActionController>(*scriptureActions, workflow);
    }
    void TearDown() override
    {
        // Each object is reset before the one it was built on, and all of them before the fixture
        // tears down the runtime and stores they hold references to.
        controller.reset();
        scriptureActions.reset();
        production.reset();
        ShellFixture::TearDown();
    }

    MemoryBible bible;
    scripture::ScriptureRecentsController recents;
    scripture::ScriptureTransitionController transition;
    std::unique_ptr<live::ProductionActions> production;
    std::unique_ptr<ScriptureActions> scriptureActions;
    std::unique_ptr<ScriptureActionController> controller;
};

// Going live stores a deck under "transient_scripture_deck", puts its first slide live and records
// the passage once in recents with the label "John 3:16–17".
TEST_F(ScriptureActionsTest, GoLiveSendsThePassageAndRemembersIt)
{
    await(controller->goLive(johnPassage(16, 17)));
    EXPECT_EQ(controller->state().message, QStringLiteral("Scripture sent Live."));
    const auto deck = await(slidesRepo->getDeck(QStringLiteral("transient_scripture_deck")));
    ASSERT_TRUE(deck);
    ASSERT_TRUE(runtime.state().liveContent);
    EXPECT_EQ(runtime.state().liveSlideId, deck->slides.first().id);
    ASSERT_EQ(recents.recents().size(), 1);
    EXPECT_EQ(recents.recents().first(), (scripture::ScriptureRecent{QStringLiteral("John 3:16–17"), 2}));
}

// With an unrelated deck in Preview and the verses gone, both goLive and preview must fail with
// kScriptureNothingStaged rather than promote whatever Preview already holds, and no recent is
// recorded.
TEST_F(ScriptureActionsTest, APassageThatStagesNothingNeverTakesOtherContentLive)
{
    // Something unrelated sits in Preview.
    storeDeck("other", 2);
    live::PresentationRef other;
    other.id = "other";
    other.deckId = "other";
    other.kind = live::PresentationKind::presentation;
    workflow.openPresentation(other);
    // Selecting and previewing other_s1 gives Preview real content that a careless go-live could
    // send.
    runtime.selectSlide("other_s1", std::nullopt);
    await(transport->previewSelected());
    ASSERT_TRUE(runtime.state().previewContent);

    // The translation lost its verses since the passage was resolved.
    bible.rows.clear();
    for (const auto action : {ScriptureActionType::goLive, ScriptureActionType::preview}) {
        await(controller->run(action, johnPassage(16, 16)));
        EXPECT_FALSE(runtime.state().liveContent) << "nothing may go live";
        EXPECT_TRUE(controller->state().isError);
        EXPECT_EQ(controller->state().message, kScriptureNothingStaged);
    }
    EXPECT_TRUE(recents.recents().isEmpty());
}

// Three verses give three generated slides. showSlide with false previews the chosen slide and
// leaves Live empty, while true sends the chosen slide live. The passage is recorded once across
// both calls.
TEST_F(ScriptureActionsTest, AClickedSlideIsPreviewedAndGoesLiveOnlyWhenAsked)
{
    const auto passage = johnPassage(16, 18);
    const QList<slides::Slide> generated =
        production->generateScriptureSlides(passage.verses, passage.referenceLabel(), std::nullopt);
    ASSERT_EQ(generated.size(), 3);
    await(scriptureActions->showSlide(passage, false, generated[1].id, generated));
    EXPECT_EQ(runtime.state().previewSlideId, generated[1].id);
    EXPECT_FALSE(runtime.state().liveContent);
    await(scriptureActions->showSlide(passage, true, generated[2].id, generated));
    EXPECT_EQ(runtime.state().liveSlideId, generated[2].id);
    EXPECT_EQ(recents.recents().size(), 1) << "the same passage stands once";
}

// Adding to the service creates exactly one entry in the open playlist, titled with the reference
// label "John 3:16", and makes that entry the workflow's active one.
TEST_F(ScriptureActionsTest, AddToServiceAddsOneEntryToTheOpenPlaylist)
{
    const auto playlist = await(content->createPlaylist(QStringLiteral("Sunday")));
    workflow.openCollection({playlist.id, playlist.name, live::WorkflowCollectionKind::playlist});
    await(controller->addToService(johnPassage(16, 16)));
    EXPECT_EQ(controller->state().message, QStringLiteral("Scripture added to the active playlist."));
    const auto entries = entriesOf(playlist.id);
    ASSERT_EQ(entries.size(), 1);
    ASSERT_TRUE(entries.first().presentation);
    EXPECT_EQ(entries.first().presentation->title, QStringLiteral("John 3:16"));
    EXPECT_EQ(workflow.state().activePlaylistEntryId, entries.first().entry.id);
}

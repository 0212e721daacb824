/*
 * Checks that presentation transitions are read leniently, have their durations clamped and
 * survive persistence, then drives a ServiceWorkflowController through open, focus, close, rename
 * and library-switch calls and inspects its state. The transition tests loop over tables and wrap
 * each row in SCOPED_TRACE, so a failure names its input. The workflow fixture counts emissions of
 * the controller's changed signal, which lets a test assert how many notifications a call
 * produced. Call order matters in several tests: a playlist entry id is recorded only when a
 * presentation is opened from a playlist, and later calls decide whether it survives.
 */
#include "live/service_workflow.h"
#include "slides/presentation_transition.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using Type = PresentationTransitionType;

// The rows fix the accepted spellings. Case and surrounding whitespace are ignored, and a hyphen,
// an underscore or no separator all give the slide types. An inner space ("slide left"), an
// unknown name such as "wipe", an empty string and a missing value all fall back to cut.
TEST(PresentationTransitionTest, ReadsStoredNamesLeniently)
{
    const struct {
        std::optional<QString> text;
        Type expected;
    } cases[] = {
        {QStringLiteral("  SLIDE-LEFT "), Type::slideLeft},
        {QStringLiteral("slideleft"), Type::slideLeft},
        {QStringLiteral("slide_left"), Type::slideLeft},
        {QStringLiteral("Slide-Right"), Type::slideRight},
        {QStringLiteral("slideright"), Type::slideRight},
        {QStringLiteral("slide_right"), Type::slideRight},
        {QStringLiteral("FADE"), Type::fade},
        {QStringLiteral(" dissolve\n"), Type::dissolve},
        {QStringLiteral("cut"), Type::cut},
        {QStringLiteral("wipe"), Type::cut},
        {QStringLiteral("slide left"), Type::cut},
        {QString(), Type::cut},
        {std::nullopt, Type::cut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(presentationTransitionTypeFromStorage(c.text), c.expected);
    }
}

// The rows pin the clamp for animated types to 120..2000 ms. Inputs of 50, 0 and -5 become 120,
// inputs of 9000 and 1,000,000 become 2000, and 640 passes unchanged. Cut always reports 0,
// whatever duration is stored.
TEST(PresentationTransitionTest, EffectiveDurationIsClamped)
{
    const struct {
        Type type;
        int durationMs;
        int expected;
    } cases[] = {
        {Type::fade, 50, 120},       {Type::fade, 9000, 2000}, {Type::fade, 0, 120}, {Type::dissolve, 1'000'000, 2000},
        {Type::slideLeft, 640, 640}, {Type::fade, -5, 120},    {Type::cut, 800, 0},  {Type::cut, 1'000'000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(presentationTransitionStorageKey(c.type).toStdString() + " " + std::to_string(c.durationMs));
        // The extra parentheses stop the comma inside the brace initializer from splitting the
        // macro's arguments.
        EXPECT_EQ((PresentationTransition{c.type, c.durationMs}.duration()), c.expected);
    }
}

TEST(PresentationTransitionTest, PersistedPairRoundTripsAndDefaultsItsDuration)
{
    const PresentationTransition t{Type::slideRight, 700};
    // Writing the storage key and the raw stored duration, then reading them back, must give an
    // equal transition.
    EXPECT_EQ(PresentationTransition::fromPersistence(t.storageKey(), t.durationMs), t);
    // With no stored duration, fade gets 320 ms.
    const auto noDuration = PresentationTransition::fromPersistence(QStringLiteral("fade"), std::nullopt);
    EXPECT_EQ(noDuration, (PresentationTransition{Type::fade, 320}));
    EXPECT_EQ(presentationTransitionTypeLabel(Type::slideLeft), QStringLiteral("Slide Left"));
}

// The name is the id plus " name", so only the id and the kind matter to the tests that compare
// collections.
WorkflowCollectionRef collection(const QString &id, WorkflowCollectionKind kind)
{
    return {id, id + QStringLiteral(" name"), kind};
}

// Every presentation is a song titled "Title <id>". The deck defaults to "deck-1" so most callers
// can ignore it, and the deck-id test passes blank values on purpose.
PresentationRef presentation(const QString &id, const QString &deckId = QStringLiteral("deck-1"))
{
    PresentationRef p;
    p.id = id;
    p.deckId = deckId;
    p.title = QStringLiteral("Title ") + id;
    p.kind = PresentationKind::song;
    return p;
}

class WorkflowTest : public ::testing::Test {
protected:
    WorkflowTest()
    {
        // Each emission of changed bumps the counter, so a test can see both whether a call
        // notified and how many times.
        QObject::connect(&workflow, &ServiceWorkflowController::changed, [this] { ++changes; });
    }
    ServiceWorkflowController workflow;
    int changes = 0;
};

TEST_F(WorkflowTest, OpeningFromALibraryAfterAPlaylistEmptiesTheEntryId)
{
    const auto playlist = collection(QStringLiteral("pl"), WorkflowCollectionKind::playlist);
    workflow.openPresentation(presentation(QStringLiteral("a")), playlist, QStringLiteral("entry-1"));
    EXPECT_EQ(workflow.state().activePlaylistEntryId, QStringLiteral("entry-1"));
    EXPECT_EQ(workflow.state().activePlaylistId(), QStringLiteral("pl"));
    // A single open from a playlist emits changed exactly once.
    EXPECT_EQ(changes, 1);

    workflow.openPresentation(presentation(QStringLiteral("b")),
                              collection(QStringLiteral("lib"), WorkflowCollectionKind::library));
    // Opening from a library drops the entry id, and activePlaylistId also reports none because
    // the active collection is no longer a playlist.
    EXPECT_FALSE(workflow.state().activePlaylistEntryId);
    EXPECT_EQ(workflow.state().activeCollection->id, QStringLiteral("lib"));
    EXPECT_FALSE(workflow.state().activePlaylistId());
    EXPECT_EQ(workflow.state().selectedPresentationId(), QStringLiteral("b"));
}

// A presentation without a collection of its own keeps whatever collection is current ("cat"). One
// that carries a collection replaces the current one with it ("svc").
TEST_F(WorkflowTest, OpenPresentationUsesItsOwnCollectionOrKeepsTheCurrent)
{
    workflow.openCollection(collection(QStringLiteral("cat"), WorkflowCollectionKind::category));
    workflow.openPresentation(presentation(QStringLiteral("a")));
    EXPECT_EQ(workflow.state().activeCollection->id, QStringLiteral("cat"));

    auto own = presentation(QStringLiteral("b"));
    own.collection = collection(QStringLiteral("svc"), WorkflowCollectionKind::service);
    workflow.openPresentation(own);
    EXPECT_EQ(workflow.state().activeCollection->id, QStringLiteral("svc"));
}

// Focusing another playlist, even a different one, keeps the entry id. Focusing a library drops
// it.
TEST_F(WorkflowTest, FocusKeepsTheEntryOnlyForAPlaylist)
{
    const auto playlist = collection(QStringLiteral("pl"), WorkflowCollectionKind::playlist);
    workflow.openPresentation(presentation(QStringLiteral("a")), playlist, QStringLiteral("e"));
    workflow.focusCollection(collection(QStringLiteral("pl2"), WorkflowCollectionKind::playlist));
    EXPECT_EQ(workflow.state().activePlaylistEntryId, QStringLiteral("e"));
    workflow.focusCollection(collection(QStringLiteral("lib"), WorkflowCollectionKind::library));
    EXPECT_FALSE(workflow.state().activePlaylistEntryId);
    EXPECT_EQ(workflow.state().selectedPresentationId(), QStringLiteral("a")) << "focus leaves the presentation open";
}

TEST_F(WorkflowTest, CloseAndOpenCollectionEmptyThePresentation)
{
    const auto playlist = collection(QStringLiteral("pl"), WorkflowCollectionKind::playlist);
    workflow.openPresentation(presentation(QStringLiteral("a")), playlist, QStringLiteral("e"));
    workflow.closePresentation();
    // The presentation slot is reset to PresentationRef::empty(), while the collection that was
    // open stays active.
    EXPECT_EQ(workflow.state().activePresentation, PresentationRef::empty());
    EXPECT_FALSE(workflow.state().activePlaylistEntryId);
    EXPECT_EQ(workflow.state().activeCollection, playlist);
    EXPECT_FALSE(workflow.state().selectedPresentationId());
    EXPECT_FALSE(workflow.state().currentEditingDeckId());

    workflow.openPresentation(presentation(QStringLiteral("a")), playlist, QStringLiteral("e"));
    // Opening a collection also empties the presentation and clears the entry id.
    workflow.openCollection(collection(QStringLiteral("lib"), WorkflowCollectionKind::library));
    EXPECT_TRUE(workflow.state().activePresentation.isEmpty());
    EXPECT_FALSE(workflow.state().activePlaylistEntryId);
}

// With nothing open, rename and transition calls change nothing. No signal is emitted and the
// state still equals a default-built one.
TEST_F(WorkflowTest, RenameAndTransitionNeedAnOpenPresentation)
{
    workflow.renameActivePresentation(QStringLiteral("New"));
    workflow.setActivePresentationTransition({Type::fade, 500});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(workflow.state(), ServiceWorkflowState{});

    workflow.openPresentation(presentation(QStringLiteral("a")));
    workflow.renameActivePresentation(QStringLiteral("New"));
    workflow.setActivePresentationTransition({Type::fade, 500});
    EXPECT_EQ(workflow.state().activePresentation.title, QStringLiteral("New"));
    EXPECT_EQ(workflow.state().activePresentation.transition, (PresentationTransition{Type::fade, 500}));
    // The rename changes only the title, so the id is still "a".
    EXPECT_EQ(workflow.state().activePresentation.id, QStringLiteral("a"));
}

// A deck id that is empty or only whitespace counts as no deck, the same as having nothing open.
TEST_F(WorkflowTest, ActiveDeckIdIsNoneForBlankOrNothingOpen)
{
    const struct {
        const char *name;
        std::optional<PresentationRef> open;
        std::optional<QString> expected;
    } cases[] = {
        {"nothing open", std::nullopt, std::nullopt},
        {"deck of spaces", presentation(QStringLiteral("a"), QStringLiteral("   ")), std::nullopt},
        {"empty deck id", presentation(QStringLiteral("a"), QString()), std::nullopt},
        {"a deck", presentation(QStringLiteral("a"), QStringLiteral("d-7")), QStringLiteral("d-7")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row uses a fresh local controller rather than the fixture's, so one row cannot
        // leave state behind for the next.
        ServiceWorkflowController w;
        if (c.open)
            w.openPresentation(*c.open);
        EXPECT_EQ(w.state().activeDeckId(), c.expected);
    }
}

TEST_F(WorkflowTest, LibrarySwitchStartsAfresh)
{
    workflow.onLibrarySessionKeyChanged(QStringLiteral("lib-a"));
    workflow.openPresentation(presentation(QStringLiteral("a")),
                              collection(QStringLiteral("pl"), WorkflowCollectionKind::playlist), QStringLiteral("e"));
    // Repeating the current session key is not a switch, so the open presentation stays.
    workflow.onLibrarySessionKeyChanged(QStringLiteral("lib-a"));
    EXPECT_EQ(workflow.state().selectedPresentationId(), QStringLiteral("a"));
    // A different key resets the whole state to its default value.
    workflow.onLibrarySessionKeyChanged(QStringLiteral("lib-b"));
    EXPECT_EQ(workflow.state(), ServiceWorkflowState{});
}

} // namespace
} // namespace tavix::live

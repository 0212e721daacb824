/*
 * Tests that ServiceWorkflowWatches turns what the workflow controller has open into watched
 * values: the active deck from the fake slide repository, and the active playlist's entries plus
 * the record for the chosen entry id from the fake entry repository. Each test drives the
 * workflow, has a fake play an emission through deliver, then reads the status and value of the
 * watches. The watched lists of the fakes show which ids were subscribed, so the tests can check
 * when a watch is reused or never started.
 */
#include "live/service_workflow_watches.h"
#include "mocks/fake_repositories.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using live::test::FakeEntries;
using live::test::FakeSlides;

// Only the entry id is set, which is all the lookup by entry id reads.
core::ContentPlaylistEntryRecord record(const QString &id)
{
    core::ContentPlaylistEntryRecord r;
    r.entry.id = id;
    return r;
}

// The presentation id is the deck id with a "p-" prefix, so "d1" gives "p-d1".
PresentationRef presentation(const QString &deckId)
{
    PresentationRef p;
    p.id = QStringLiteral("p-") + deckId;
    p.deckId = deckId;
    p.kind = PresentationKind::presentation;
    return p;
}

class WorkflowWatchesTest : public ::testing::Test {
protected:
    ServiceWorkflowController workflow;
    FakeSlides slides;
    FakeEntries entries;
    // Declared after workflow, slides and entries, so those members are built first; members are
    // initialised in declaration order.
    ServiceWorkflowWatches watches{workflow, slides, entries};
    const WorkflowCollectionRef playlist{QStringLiteral("pl"), QStringLiteral("Sunday"),
                                         WorkflowCollectionKind::playlist};
};

TEST_F(WorkflowWatchesTest, BlankDeckIdGivesOneNoDeckValueAndNoWatch)
{
    int changes = 0;
    QObject::connect(&watches, &ServiceWorkflowWatches::activeDeckChanged, [&] { ++changes; });
    // A deck id of only spaces is expected to count as no deck: no change signal, status ready
    // with no value, and no watch on the slide fake.
    workflow.openPresentation(presentation(QStringLiteral("   ")));
    EXPECT_EQ(changes, 0) << "still no deck: nothing new";
    EXPECT_EQ(watches.activeDeck().status, WatchStatus::ready);
    EXPECT_FALSE(watches.activeDeck().value);
    EXPECT_TRUE(slides.watched.isEmpty());
}

TEST_F(WorkflowWatchesTest, DeckFollowsTheDeckIdOnly)
{
    workflow.openPresentation(presentation(QStringLiteral("d1")));
    // The status stays loading until the fake delivers a deck for "d1".
    EXPECT_EQ(watches.activeDeck().status, WatchStatus::loading);
    slides.deliver(slides::SlideDeck::create(QStringLiteral("d1"), QStringLiteral("One")));
    EXPECT_EQ(watches.activeDeck().value->name, QStringLiteral("One"));

    // A rename keeps the deck id, so the single watch on "d1" must stay as it is.
    workflow.renameActivePresentation(QStringLiteral("Renamed"));
    EXPECT_EQ(slides.watched, QStringList{QStringLiteral("d1")}) << "a rename does not re-watch";

    workflow.closePresentation();
    EXPECT_FALSE(watches.activeDeck().value);
}

TEST_F(WorkflowWatchesTest, EntryRecordComesFromTheActivePlaylist)
{
    EXPECT_EQ(watches.activePlaylistEntries().status, WatchStatus::ready);
    EXPECT_TRUE(watches.activePlaylistEntries().value.isEmpty());

    // Opening with a playlist and the entry id "e2" should subscribe to the entries of "pl".
    workflow.openPresentation(presentation(QStringLiteral("d1")), playlist, QStringLiteral("e2"));
    EXPECT_EQ(entries.watched, QStringList{QStringLiteral("pl")});
    EXPECT_EQ(watches.activeServiceItemRecord().status, WatchStatus::loading);

    // Both records arrive in one emission; the active record is picked from the list by its entry
    // id.
    entries.deliver({record(QStringLiteral("e1")), record(QStringLiteral("e2"))});
    ASSERT_TRUE(watches.activeServiceItemRecord().value);
    EXPECT_EQ(watches.activeServiceItemRecord().value->entry.id, QStringLiteral("e2"));

    // The playlist id is still "pl", so the existing entry watch is kept and only the entry id
    // changes.
    workflow.openPresentation(presentation(QStringLiteral("d2")), playlist, QStringLiteral("missing"));
    EXPECT_EQ(entries.watched.size(), 1) << "same playlist: same watch";
    EXPECT_EQ(watches.activeServiceItemRecord().status, WatchStatus::ready);
    EXPECT_FALSE(watches.activeServiceItemRecord().value) << "an unknown entry id is none, not an error";
}

} // namespace
} // namespace tavix::live

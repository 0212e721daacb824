#include "live/service_transport.h"
#include "live_test_util.h"
#include "mocks/fake_screen_source.h"
#include "mocks/fake_transport_sources.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using live::test::await;
using Channel = PresentationOutputChannel;
using live::test::FakeDecks;
using live::test::FakeSong;

// Sets the id after create, so the slide's id is exactly the one given and the slot keys match it.
slides::Slide slide(const QString &id, int order)
{
    auto s = slides::Slide::create(order, id);
    s.id = id;
    return s;
}

// Looks through the frame's slide JSON elements for one with this id.
bool hasElement(const PresentationFrame &frame, const QString &elementId)
{
    for (const auto &e : frame.slideJson["elements"])
        if (e.value("id", std::string()) == elementId.toStdString())
            return true;
    return false;
}

// A song deck: verse 1, chorus, verse 2, arranged V1 C V2 C C, so the chorus
// has the slotList "c", "c~1" and "c~2".
class TransportTest : public ::testing::Test {
protected:
    TransportTest()
    {
        slides::SlideDeck deck = slides::SlideDeck::create(QStringLiteral("deck-1"), QStringLiteral("Song"));
        deck.slides = {slide(QStringLiteral("v1"), 0), slide(QStringLiteral("c"), 1), slide(QStringLiteral("v2"), 2)};
        decks.deck = deck;

        songs::Song s;
        s.details.publisher = QStringLiteral("Example Music");
        s.details.copyrightYear = QStringLiteral("2004");
        // Each section maps to one slide id; the numbers are section colours.
        s.sections = {{QStringLiteral("sv1"), QStringLiteral("Verse 1"), 0xFF112233, {QStringLiteral("v1")}},
                      {QStringLiteral("sc"), QStringLiteral("Chorus"), 0xFF445566, {QStringLiteral("c")}},
                      {QStringLiteral("sv2"), QStringLiteral("Verse 2"), 0xFF778899, {QStringLiteral("v2")}}};
        // The arrangement order sv1 sc sv2 sc sc gives five slots: v1, c, v2, c~1, c~2.
        s.arrangements = {{QStringLiteral("arr"),
                           QStringLiteral("Sunday"),
                           {QStringLiteral("sv1"), QStringLiteral("sc"), QStringLiteral("sv2"), QStringLiteral("sc"),
                            QStringLiteral("sc")}}};
        s.defaultArrangementId = QStringLiteral("arr");
        song.song = s;
        song.arrangementId = QStringLiteral("arr");

        PresentationRef open;
        open.id = QStringLiteral("pres-1");
        open.deckId = QStringLiteral("deck-1");
        open.kind = PresentationKind::song;
        // Each goLive is expected to carry this dissolve of 600 ms as its pending transition.
        open.transition = {PresentationTransitionType::dissolve, 600};
        // Opens deck-1, so the transport has a deck to walk.
        workflow.openPresentation(open);
    }

    const PresentationRuntimeState &state() const { return runtime.state(); }
    QStringList walk(QFuture<void> (ServiceTransportController::*op)(), int times)
    {
        QStringList keys;
        for (int i = 0; i < times; ++i) {
            await((transport.*op)());
            keys.append(state().previewSlotKey.value_or(QStringLiteral("<none>")));
        }
        return keys;
    }
    // Discovers two displays, with A as the primary. Unless asked to, the audience role is then
    // given an empty display id, so it has no display.
    void connectDisplays(bool assignAudience)
    {
        OutputDisplayInfo a;
        a.id = QStringLiteral("A");
        a.isPrimary = true;
        OutputDisplayInfo b;
        b.id = QStringLiteral("B");
        outputs.setDiscoveredDisplays({a, b}, QStringLiteral("A"));
        if (!assignAudience)
            outputs.assignDisplay(ManagedOutputRole::audience, QString());
    }

    ::tavix::test::FakeClock clock;
    PresentationRuntimeController runtime{clock};
    ServiceWorkflowController workflow;
    OutputManagementController outputs;
    LiveOnSelectController liveOnSelect{nullptr};
    FakeDecks decks;
    FakeSong song;
    // Declared after everything it is given, so those members are built first.
    ServiceTransportController transport{runtime, workflow, outputs, liveOnSelect, decks, song, clock};
};

TEST_F(TransportTest, NextWalksTheRepeatedChorusAndStopsAtTheEnd)
{
    // At the last slot, next stays on c~2, and at the first slot, previous stays on v1.
    EXPECT_EQ(walk(&ServiceTransportController::next, 6), (QStringList{"v1", "c", "v2", "c~1", "c~2", "c~2"}));
    // c~2 is a showing of slide c, so the preview slide id is c.
    EXPECT_EQ(state().previewSlideId, QStringLiteral("c"));
    EXPECT_EQ(state().selectedSlotKey, QStringLiteral("c~2"));
    EXPECT_EQ(walk(&ServiceTransportController::previous, 5), (QStringList{"c~1", "v2", "c", "v1", "v1"}));
}

TEST_F(TransportTest, WithNothingAnchoredBothDirectionsStageTheFirstSlot)
{
    for (const auto op : {&ServiceTransportController::next, &ServiceTransportController::previous}) {
        // Clears selection and preview, so neither direction has a slot to start from.
        runtime.resetSelectionAndPreview();
        await((transport.*op)());
        EXPECT_EQ(state().previewSlotKey, QStringLiteral("v1"));
        EXPECT_EQ(state().previewContent->activationToken, QString()) << "staged frames carry no token";
    }
}

TEST_F(TransportTest, TheLiveMarkerFollowsTheSlotKey)
{
    walk(&ServiceTransportController::next, 2); // c
    await(transport.goLive());
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c"));
    EXPECT_EQ(state().pendingTransition->transition,
              (PresentationTransition{PresentationTransitionType::dissolve, 600}));
    EXPECT_EQ(state().pendingTransition->source, QStringLiteral("service_transport"));

    walk(&ServiceTransportController::next, 2); // v2, c~1
    await(transport.goLive());
    // The live slide is still c, but the marker moves to its third showing.
    EXPECT_EQ(state().liveSlideId, QStringLiteral("c"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c~1"));
}

TEST_F(TransportTest, GoLiveOnWhatIsAlreadyLiveOnlyMovesTheMarker)
{
    walk(&ServiceTransportController::next, 2); // c
    await(transport.goLive());
    const auto live = *state().liveContent;
    // The same frame staged again under another slot key.
    runtime.stagePreview(*state().previewContent, QStringLiteral("c"), QStringLiteral("c~1"));
    await(transport.goLive());
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c~1"));
    EXPECT_EQ(*state().liveContent, live) << "not sent again: same token";
}

TEST_F(TransportTest, GoLiveTwiceOnOnePreviewSendsOnce)
{
    int changes = 0;
    QObject::connect(&runtime, &PresentationRuntimeController::changed, [&] { ++changes; });
    walk(&ServiceTransportController::next, 1);
    await(transport.goLive());
    const int afterFirst = changes;
    const auto live = state().liveContent;
    await(transport.goLive());
    // The second goLive sends nothing, so no change signal is emitted.
    EXPECT_EQ(changes, afterFirst);
    EXPECT_EQ(state().liveContent, live);
}

TEST_F(TransportTest, GoLiveWithoutPreviewStagesTheSelectionFirst)
{
    // Selects v2 without staging a preview; goLive stages and sends it in one call.
    runtime.selectSlide(QStringLiteral("v2"), QStringLiteral("v2"));
    await(transport.goLive());
    EXPECT_EQ(state().liveSlideId, QStringLiteral("v2"));

    runtime.clearPreview();
    runtime.clearSelectedSlide();
    const auto before = state();
    await(transport.goLive());
    EXPECT_EQ(state(), before) << "nothing selected, nothing previewed: nothing";
}

TEST_F(TransportTest, CopyrightLineOnlyOnTheLastSlot)
{
    song.copyright = true;
    const QString element = QStringLiteral("c-copyright");
    walk(&ServiceTransportController::next, 2);
    EXPECT_EQ(state().previewSlotKey, QStringLiteral("c"));
    EXPECT_FALSE(hasElement(*state().previewContent, element));
    walk(&ServiceTransportController::next, 3);
    EXPECT_EQ(state().previewSlotKey, QStringLiteral("c~2"));
    EXPECT_TRUE(hasElement(*state().previewContent, element));
    EXPECT_TRUE(state().previewContent->preloadSlides.isEmpty()) << "nothing after the last slot";

    song.copyright = false;
    // Rebuilds the staged frame with the setting now off.
    await(transport.previewSelected());
    EXPECT_FALSE(hasElement(*state().previewContent, element));
}

TEST_F(TransportTest, PreloadFollowsSlotOrder)
{
    walk(&ServiceTransportController::next, 2); // c
    // From slot c, the preload holds the slides of the following slots in order: v2, c, c,
    // including the repeats.
    const auto &preload = state().previewContent->preloadSlides;
    ASSERT_EQ(preload.size(), 3);
    EXPECT_EQ(preload[0]["id"], "v2");
    EXPECT_EQ(preload[1]["id"], "c");
    EXPECT_EQ(preload[2]["id"], "c");
    EXPECT_EQ(state().previewContent->deckId, QStringLiteral("deck-1"));
    EXPECT_EQ(state().previewContent->presentationId, QStringLiteral("pres-1"));
}

TEST_F(TransportTest, LiveOnSelectSendsEachStepLive)
{
    // With live-on-select on, each step also goes live.
    await(liveOnSelect.setEnabled(true));
    walk(&ServiceTransportController::next, 2);
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c"));
}

TEST_F(TransportTest, SelectAndPreviewSlotAndSlide)
{
    auto slotsFuture = transport.activeSlots();
    await(slotsFuture);
    const auto slotList = slotsFuture.result();
    // Five slots, matching the arrangement; index 3 is c~1.
    ASSERT_EQ(slotList.size(), 5);
    await(transport.selectAndPreviewSlot(slotList.at(3), true));
    EXPECT_EQ(state().selectedSlotKey, QStringLiteral("c~1"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c~1"));

    // false only stages: the live marker stays on c~1.
    await(transport.selectAndPreviewSlide(slide(QStringLiteral("v2"), 2), false));
    EXPECT_EQ(state().selectedSlotKey, QStringLiteral("v2"));
    EXPECT_EQ(state().previewSlotKey, QStringLiteral("v2"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c~1"));
}

TEST_F(TransportTest, GoingLiveSwitchesAnAssignedAudienceOutputOn)
{
    // Cases: an audience output with a display gets switched on; one without a display stays off;
    // going live on the stage channel leaves the audience output alone.
    const struct {
        const char *name;
        bool assigned;
        Channel channel;
        bool expectOn;
    } cases[] = {
        {"assigned, audience", true, Channel::audience, true},
        {"unassigned", false, Channel::audience, false},
        {"stage channel", true, Channel::stage, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears both channels and turns the output off, so each case starts the same way.
        runtime.clearLive(Channel::audience);
        runtime.clearLive(Channel::stage);
        outputs.setOutputEnabled(ManagedOutputRole::audience, false);
        connectDisplays(c.assigned);
        walk(&ServiceTransportController::next, 1);
        bool onAtChange = false;
        // Records, at the moment the output changes, whether the channel already has a live scene.
        // This checks that the runtime is updated first.
        auto conn = QObject::connect(&outputs, &OutputManagementController::changed,
                                     [&] { onAtChange = runtime.state().activeSceneFor(c.channel).has_value(); });
        await(transport.goLive(c.channel));
        QObject::disconnect(conn);
        EXPECT_EQ(outputs.state().audienceOutput().enabled, c.expectOn);
        if (c.expectOn) {
            EXPECT_TRUE(onAtChange) << "the output is switched on after the runtime change";
        }
    }
}

TEST_F(TransportTest, RetriggerSendsTheEditedSlideWithANewToken)
{
    walk(&ServiceTransportController::next, 1);
    await(transport.goLive());
    const auto first = *state().liveContent;

    // Changes the deck behind the live slide, so the retrigger must rebuild the frame from the
    // current deck.
    auto edited = decks.deck->slides[0].copyWith({.name = QStringLiteral("Edited")});
    decks.deck->slides[0] = edited;
    await(transport.retriggerCurrentLive());
    const auto second = *state().liveContent;
    EXPECT_EQ(second.slideName, QStringLiteral("Edited"));
    // The token starts with the clock's time in microseconds and a colon.
    EXPECT_TRUE(second.activationToken.startsWith(QString::number(clock.nowUs()) + QLatin1Char(':')));
    EXPECT_NE(second.activationToken, first.activationToken);
    await(transport.retriggerCurrentLive());
    EXPECT_NE(state().liveContent->activationToken, second.activationToken) << "the counter tells re-sends apart";
    // Retriggering keeps the live slot.
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("v1"));
}

TEST_F(TransportTest, NoDeckMeansNothingHappens)
{
    const struct {
        const char *name;
        QString deckId;
    } cases[] = {{"deck id of spaces", QStringLiteral("   ")}, {"unknown deck", QStringLiteral("nope")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PresentationRef open;
        open.id = QStringLiteral("p");
        open.deckId = c.deckId;
        open.kind = PresentationKind::presentation;
        workflow.openPresentation(open);
        decks.asked.clear();
        // A slot key that no deck has; the checks below expect the state to stay the same.
        runtime.selectSlide(QStringLiteral("v1"), QStringLiteral("zz~9"));
        const auto before = state();
        await(transport.next());
        // None of the four actions may change the state when no deck is found.
        await(transport.previewSelected());
        await(transport.goLive());
        await(transport.retriggerCurrentLive());
        EXPECT_EQ(state(), before);
        if (c.deckId.trimmed().isEmpty()) {
            EXPECT_TRUE(decks.asked.isEmpty()) << "a blank id is never looked up";
        }
    }
}

TEST_F(TransportTest, UnknownSlotKeyFallsBackToTheSlide)
{
    // c~42 is not a slot of the arrangement.
    runtime.selectSlide(QStringLiteral("c"), QStringLiteral("c~42"));
    await(transport.previewSelected());
    EXPECT_EQ(state().previewSlotKey, QStringLiteral("c")) << "resolved to the slide's first showing";
    runtime.selectSlide(QStringLiteral("gone"), QStringLiteral("gone"));
    const auto before = state();
    await(transport.previewSelected());
    EXPECT_EQ(state(), before) << "a slide that is not in the deck is not staged";
}

// sameFrame compares every field except the activation token, and compares JSON exactly.
TEST(FrameComparisonTest, IgnoresOnlyTheToken)
{
    PresentationFrame a;
    a.slideId = QStringLiteral("s");
    a.slideJson = OJson{{"id", "s"}, {"n", 1}};
    // The copy differs from the original only in its activation token, "123".
    auto b = a.copyWith(QStringLiteral("123"));
    EXPECT_TRUE(ServiceTransportController::sameFrame(a, b));
    b.slideJson["n"] = 1.0;
    EXPECT_FALSE(ServiceTransportController::sameFrame(a, b)) << "1 and 1.0 are different JSON";
    b = a;
    b.preloadSlides = {OJson{{"id", "t"}}};
    EXPECT_FALSE(ServiceTransportController::sameFrame(a, b));
    b = a;
    b.label = QStringLiteral("Slide 2");
    EXPECT_FALSE(ServiceTransportController::sameFrame(a, b));
}

} // namespace
} // namespace tavix::live

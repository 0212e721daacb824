/*
 * Exercises the presentation runtime controller against a fake clock: slide selection, preview
 * staging, going live per output channel, black-out and release, and library switches. The fixture
 * counts each emission of the changed signal, so a test can check both that an operation emits
 * exactly one change and that a call which alters nothing emits none. Frames come from frameFor
 * with fixed text, so two frames for the same slide can differ only in their activation token,
 * which the controller stamps from the clock when a frame goes live without one. Calls with no
 * channel argument act on the audience channel, and stage-channel calls are expected to leave the
 * audience live fields untouched.
 */
#include "live/presentation_runtime.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using Channel = PresentationOutputChannel;

// Name and JSON follow slideId and the other fields are constant; no activation token is set,
// which is why the staged preview is later expected to have an empty token.
PresentationFrame frameFor(const QString &slideId)
{
    PresentationFrame f;
    f.slideName = slideId + QStringLiteral(" name");
    f.bodySummary = QStringLiteral("words");
    f.label = QStringLiteral("Slide 1");
    f.slideId = slideId;
    f.presentationId = QStringLiteral("p1");
    f.deckId = QStringLiteral("d1");
    f.slideJson = OJson{{"id", slideId.toStdString()}};
    return f;
}

// Compared by value against pendingTransition, so two calls give equal metadata.
PendingTransitionMetadata fade()
{
    return {PresentationTransition{PresentationTransitionType::fade, 400}, QStringLiteral("service_transport")};
}

class RuntimeTest : public ::testing::Test {
protected:
    RuntimeTest()
    {
        // Every emission counts, letting tests assert one change per operation or none at all.
        QObject::connect(&runtime, &PresentationRuntimeController::changed, [this] { ++changes; });
    }
    const PresentationRuntimeState &state() const { return runtime.state(); }
    // The slide id doubles as the preview slide id; the slot key is optional.
    void stage(const QString &slideId, const std::optional<QString> &slot = std::nullopt)
    {
        runtime.stagePreview(frameFor(slideId), slideId, slot);
    }
    // The frame id begins with black_, the prefix isBlackOn treats as black.
    void blackOut(Channel channel)
    {
        runtime.blackOut(channel, frameFor(QStringLiteral("black_1")), QStringLiteral("black_1"));
    }

    test::FakeClock clock;
    PresentationRuntimeController runtime{clock};
    int changes = 0;
};

// Five operations run here (two selects, a stage, a preview clear and a selection clear), hence
// the expected count of five.
TEST_F(RuntimeTest, SelectionAndPreviewFieldsAreSetAndCleared)
{
    runtime.selectSlide(QStringLiteral("s1"), QStringLiteral("s1~1"));
    stage(QStringLiteral("s2"), QStringLiteral("s2"));
    EXPECT_EQ(state().selectedSlideId, QStringLiteral("s1"));
    EXPECT_EQ(state().selectedSlotKey, QStringLiteral("s1~1"));
    EXPECT_EQ(state().previewSlideId, QStringLiteral("s2"));
    EXPECT_EQ(state().previewContent->slideId, QStringLiteral("s2"));
    EXPECT_FALSE(state().liveContent);

    runtime.selectSlide(QStringLiteral("s3"), std::nullopt);
    EXPECT_EQ(state().selectedSlotKey, std::nullopt) << "a slot key of none empties the field";

    runtime.clearPreview();
    EXPECT_FALSE(state().previewContent);
    EXPECT_FALSE(state().previewSlideId);
    EXPECT_FALSE(state().previewSlotKey);
    EXPECT_EQ(state().selectedSlideId, QStringLiteral("s3"));
    runtime.clearSelectedSlide();
    EXPECT_FALSE(state().selectedSlideId);
    EXPECT_EQ(changes, 5) << "one change per operation";
}

// With nothing staged, the state stays equal to a default-constructed one and no change is
// emitted.
TEST_F(RuntimeTest, GoLiveWithoutPreviewChangesNothing)
{
    runtime.goLive(fade());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(state(), PresentationRuntimeState{});
}

// Without moving the clock, the first token equals the clock's microsecond value and the second
// still differs, so repeated go-lives at the same instant stay distinct.
TEST_F(RuntimeTest, TwoGoLivesGiveTwoTokensAndKeepPreview)
{
    stage(QStringLiteral("s1"), QStringLiteral("s1~2"));
    runtime.goLive(fade());
    const auto first = *state().activeAudienceScene();
    runtime.goLive(fade()); // the clock has not moved
    const auto second = *state().activeAudienceScene();

    EXPECT_FALSE(first.frame.activationToken.isEmpty());
    EXPECT_NE(first.frame.activationToken, second.frame.activationToken);
    // copyWith with an empty token blanks only the token, so the rest of the two frames can be
    // compared.
    EXPECT_EQ(first.frame.copyWith({}), second.frame.copyWith({})) << "scenes differ only in the token";
    EXPECT_EQ(first.frame.activationToken, QString::number(clock.nowUs())) << "token is wall-clock microseconds";
    EXPECT_EQ(state().liveSlideId, QStringLiteral("s1"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("s1~2"));
    EXPECT_EQ(state().liveContent, second.frame);
    EXPECT_EQ(state().pendingTransition, fade());
    EXPECT_EQ(state().previewContent->activationToken, QString()) << "preview stays staged";
    EXPECT_EQ(state().previewSlideId, QStringLiteral("s1"));
}

// Going live, setting a frame, blacking out and clearing on the stage channel must touch only the
// stage scene; the audience liveSlideId, liveContent and pendingTransition stay as they were.
TEST_F(RuntimeTest, StageChannelLeavesAudienceLiveFieldsAlone)
{
    stage(QStringLiteral("a"));
    runtime.goLive(fade());
    const auto audienceBefore = state();

    stage(QStringLiteral("b"));
    runtime.goLive(fade(), Channel::stage);
    EXPECT_EQ(state().activeSceneFor(Channel::stage)->frame.slideId, QStringLiteral("b"));
    EXPECT_EQ(state().activeAudienceScene(), audienceBefore.activeAudienceScene());
    EXPECT_EQ(state().liveSlideId, QStringLiteral("a"));
    EXPECT_EQ(state().liveContent, audienceBefore.liveContent);
    EXPECT_EQ(state().pendingTransition, audienceBefore.pendingTransition);

    runtime.setLiveFrame(frameFor(QStringLiteral("c")), QStringLiteral("c"), std::nullopt, std::nullopt,
                         Channel::stage);
    blackOut(Channel::stage);
    runtime.clearLive(Channel::stage);
    EXPECT_FALSE(state().activeSceneFor(Channel::stage));
    EXPECT_EQ(state().liveSlideId, QStringLiteral("a"));
    EXPECT_EQ(state().liveContent, audienceBefore.liveContent);
}

// Clearing live while blacked out also drops the black-out stash, leaving no black-out to release
// later.
TEST_F(RuntimeTest, ClearLiveOnAudienceEmptiesTheLiveFields)
{
    stage(QStringLiteral("a"), QStringLiteral("a"));
    runtime.goLive(fade());
    blackOut(Channel::audience);
    runtime.clearLive(Channel::audience);
    EXPECT_FALSE(state().activeAudienceScene());
    EXPECT_FALSE(state().isBlackedOut(Channel::audience));
    EXPECT_FALSE(state().liveSlideId);
    EXPECT_FALSE(state().liveSlotKey);
    EXPECT_FALSE(state().liveContent);
    EXPECT_FALSE(state().pendingTransition);
}

// A frame that already carries a token keeps it; an empty one is stamped with the clock's
// microseconds. Passing no slot or no transition empties those fields instead of keeping the old
// ones.
TEST_F(RuntimeTest, SetLiveFrameKeepsAGivenTokenAndStampsAnEmptyOne)
{
    auto tokened = frameFor(QStringLiteral("x")).copyWith(QStringLiteral("123:4"));
    runtime.setLiveFrame(tokened, QStringLiteral("x"), QStringLiteral("x~1"), fade());
    EXPECT_EQ(state().liveContent->activationToken, QStringLiteral("123:4"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("x~1"));

    runtime.setLiveFrame(frameFor(QStringLiteral("y")), QStringLiteral("y"), std::nullopt, std::nullopt);
    EXPECT_EQ(state().liveContent->activationToken, QString::number(clock.nowUs()));
    EXPECT_FALSE(state().pendingTransition) << "no transition empties the field";
    EXPECT_FALSE(state().liveSlotKey);
}

// The second black-out, 5 ms after the first, must not stash the first black frame, or the release
// would bring back black instead of the song.
TEST_F(RuntimeTest, DoubleBlackOutThenReleaseRestoresWhatWasLiveFirst)
{
    stage(QStringLiteral("song"), QStringLiteral("song~1"));
    runtime.goLive(fade());
    const auto before = *state().activeAudienceScene();

    blackOut(Channel::audience);
    clock.advance(5);
    blackOut(Channel::audience);
    // While black, liveSlideId names the black frame and the slot key is cleared; the release
    // brings the slot back.
    EXPECT_TRUE(isBlackOn(state(), Channel::audience));
    EXPECT_EQ(state().liveSlideId, QStringLiteral("black_1"));
    EXPECT_FALSE(state().liveSlotKey);
    EXPECT_EQ(state().blackoutByChannel.at(Channel::audience).scene, before) << "second black-out keeps the stash";

    clock.advance(5);
    runtime.releaseBlack(Channel::audience, fade());
    const auto after = *state().activeAudienceScene();
    EXPECT_EQ(after.frame.copyWith({}), before.frame.copyWith({}));
    EXPECT_NE(after.frame.activationToken, before.frame.activationToken) << "a release is a new activation";
    EXPECT_EQ(state().liveSlideId, QStringLiteral("song"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("song~1"));
    EXPECT_FALSE(state().isBlackedOut(Channel::audience));
    EXPECT_FALSE(isBlackOn(state(), Channel::audience));
}

// Blacking out with nothing live stashes no scene, so the release returns the channel to empty
// rather than to an earlier frame.
TEST_F(RuntimeTest, BlackOutOverNothingReleasesToEmpty)
{
    for (const auto channel : {Channel::audience, Channel::stage}) {
        SCOPED_TRACE(presentationOutputChannelName(channel).toStdString());
        blackOut(channel);
        EXPECT_TRUE(state().isBlackedOut(channel));
        EXPECT_FALSE(state().blackoutByChannel.at(channel).scene);
        runtime.releaseBlack(channel, std::nullopt);
        EXPECT_FALSE(state().activeSceneFor(channel));
        EXPECT_FALSE(state().isBlackedOut(channel));
    }
}

// Releasing when no black-out is active on either channel emits no change.
TEST_F(RuntimeTest, ReleaseWithoutStashChangesNothing)
{
    stage(QStringLiteral("a"));
    runtime.goLive(fade());
    const int before = changes;
    runtime.releaseBlack(Channel::audience, fade());
    runtime.releaseBlack(Channel::stage, std::nullopt);
    EXPECT_EQ(changes, before);
}

// Going live while blacked out ends the black-out, so a later release has no stash and leaves the
// state as it was.
TEST_F(RuntimeTest, GoLiveLiftsBlackOutSoALaterReleaseDoesNothing)
{
    stage(QStringLiteral("a"));
    runtime.goLive(fade());
    blackOut(Channel::audience);
    stage(QStringLiteral("b"));
    runtime.goLive(fade());
    EXPECT_FALSE(state().isBlackedOut(Channel::audience));
    const auto live = state();
    runtime.releaseBlack(Channel::audience, fade());
    EXPECT_EQ(state(), live);
}

// A live slide id starting with black_ counts as black for isBlackOn even with no stash, while
// isBlackedOut is true only with a stash; the prefix must match exactly, so "blackboard" is not
// black.
TEST_F(RuntimeTest, BlackFrameWithoutStashCountsAsBlack)
{
    runtime.setLiveFrame(frameFor(QStringLiteral("black_99")), QStringLiteral("black_99"), std::nullopt, std::nullopt,
                         Channel::stage);
    EXPECT_TRUE(isBlackOn(state(), Channel::stage));
    EXPECT_FALSE(state().isBlackedOut(Channel::stage));
    EXPECT_FALSE(isBlackOn(state(), Channel::audience));
    runtime.setLiveFrame(frameFor(QStringLiteral("blackboard")), QStringLiteral("blackboard"), std::nullopt,
                         std::nullopt, Channel::stage);
    EXPECT_FALSE(isBlackOn(state(), Channel::stage)) << "only the black_ prefix counts";
}

// The first two calls set the key to lib-a; repeating it changes nothing, while a new key clears
// selection and preview only, keeping live content, channel scenes, black-outs and the chosen
// output channel.
TEST_F(RuntimeTest, LibrarySwitchResetsSelectionAndPreviewButKeepsLive)
{
    runtime.onLibrarySessionKeyChanged(std::nullopt);
    runtime.onLibrarySessionKeyChanged(QStringLiteral("lib-a"));
    runtime.selectSlide(QStringLiteral("s1"), QStringLiteral("s1"));
    stage(QStringLiteral("s1"), QStringLiteral("s1"));
    runtime.goLive(fade());
    runtime.selectOutputChannel(Channel::stage);
    blackOut(Channel::stage);
    const auto before = state();

    runtime.onLibrarySessionKeyChanged(QStringLiteral("lib-a"));
    EXPECT_EQ(state(), before) << "same key: nothing";

    runtime.onLibrarySessionKeyChanged(QStringLiteral("lib-b"));
    EXPECT_FALSE(state().selectedSlideId);
    EXPECT_FALSE(state().selectedSlotKey);
    EXPECT_FALSE(state().previewContent);
    EXPECT_FALSE(state().previewSlideId);
    EXPECT_FALSE(state().previewSlotKey);
    EXPECT_EQ(state().liveContent, before.liveContent);
    EXPECT_EQ(state().activeOutputSceneByChannel, before.activeOutputSceneByChannel);
    EXPECT_EQ(state().blackoutByChannel, before.blackoutByChannel);
    EXPECT_EQ(state().selectedOutputChannel, Channel::stage);
}

// Only the slot marker moves; the live content stays, and passing none clears the marker.
TEST_F(RuntimeTest, MarkLiveSlotMovesOnlyTheMarker)
{
    stage(QStringLiteral("c"), QStringLiteral("c"));
    runtime.goLive(fade());
    const auto live = state().liveContent;
    runtime.markLiveSlot(QStringLiteral("c~1"));
    EXPECT_EQ(state().liveSlotKey, QStringLiteral("c~1"));
    EXPECT_EQ(state().liveContent, live);
    runtime.markLiveSlot(std::nullopt);
    EXPECT_FALSE(state().liveSlotKey);
}

} // namespace
} // namespace tavix::live

/*
 * Checks the video player pool: a factory makes one player per distinct request, repeats of a
 * request reuse it, sweep drops players no longer asked for, and a real file yields playing frames
 * within five seconds.
 */
#include "slides/video_players.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

namespace tavix::slides {
namespace {

// A small test clip located relative to the test data directory.
const QString kVideo = QStringLiteral(TAVIX_TEST_DATA_DIR "/../../core/media/data/qvga.mp4");

TEST(SlideVideoPlayers, OnePlayerPerRequestAndSweepDropsReplacedOnes)
{
    int made = 0;
    // The factory counts how many players the pool creates.
    SlideVideoPlayers players({}, [&](const SlideVideoRequest &r) {
        ++made;
        return std::make_unique<core::VideoFramePlayer>(r.path, core::VideoFramePlayer::Options{});
    });
    SlideVideoRequest a;
    a.path = QStringLiteral("/missing/a.mp4");
    a.stillFrame = false;
    // A missing file reports failed, and asking again reuses that player instead of making
    // another.
    EXPECT_EQ(players.videoFrame(a).state, SlideVideoFrame::State::failed);
    EXPECT_EQ(players.videoFrame(a).state, SlideVideoFrame::State::failed);
    EXPECT_EQ(made, 1);
    players.sweep();
    SlideVideoRequest louder = a;
    louder.volume = 0.5; // any change is a new player
    players.videoFrame(louder);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(players.playerCount(), 2);
    // Only louder was asked for after the first sweep, so this sweep leaves one player.
    players.sweep();
    EXPECT_EQ(players.playerCount(), 1);
}

TEST(SlideVideoPlayers, PlaysARealFileIntoFrames)
{
    SlideVideoPlayers players;
    SlideVideoRequest request;
    request.path = kVideo;
    request.autoplay = true;
    request.loop = true;
    request.stillFrame = false;
    SlideVideoFrame frame = players.videoFrame(request);
    EXPECT_NE(frame.state, SlideVideoFrame::State::failed);
    QElapsedTimer timer;
    timer.start();
    // Waits on the player itself (bounded), not on a clock.
    while (frame.state != SlideVideoFrame::State::playing && timer.elapsed() < 5000) {
        // Sleeps briefly between polls; each videoFrame call returns the current frame state.
        QThread::msleep(5);
        frame = players.videoFrame(request);
    }
    ASSERT_EQ(frame.state, SlideVideoFrame::State::playing);
    EXPECT_FALSE(frame.image.isNull());
    EXPECT_GT(frame.image.width(), 0);
}

} // namespace
} // namespace tavix::slides

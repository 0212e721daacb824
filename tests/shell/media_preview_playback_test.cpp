// The preview playback: one player at a time, never starting by itself, and
// late answers of players it already let go of doing no harm.
#include "shell/media_preview_playback.h"

#include <QCoreApplication>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

// Counts the controllers created and destroyed and records every opened path, so tests can tell
// whether playback reopened or released a player.
struct Log {
    int opened = 0;
    int destroyed = 0;
    QStringList paths;
};

// A controller whose start-up is a QPromise that the test settles by hand through succeed() or
// fail(), which lets each test choose when, and in what order, answers arrive. Every state change
// goes through set(), so valueChanged is emitted as a real player would emit it.
class FakeController final : public MediaVideoController {
public:
    FakeController(Log &log, const QString &path) : m_log(log), path(path)
    {
        ++log.opened;
        log.paths << path;
        // The promise is started at once, so the future from initialize() is running and only
        // waits for finish().
        init.start();
    }
    // Destruction is counted so tests can check that released players are really deleted.
    ~FakeController() override { ++m_log.destroyed; }

    QFuture<void> initialize() override { return init.future(); }
    void play() override
    {
        set([](Value &v) { v.playing = true; });
    }
    void pause() override
    {
        set([](Value &v) { v.playing = false; });
    }
    void seekTo(qint64 ms) override
    {
        seeks << ms;
        set([ms](Value &v) { v.positionMs = ms; });
    }
    void setLooping(bool on) override { looping = on; }
    Value value() const override { return v; }

    // Marks the player initialised with the given duration and then finishes the promise. By
    // default it also reports playing, so tests can check that the preview pauses such a player.
    void succeed(qint64 duration, bool playing = true)
    {
        v.initialized = true;
        v.durationMs = duration;
        v.playing = playing; // a player that started on its own
        init.finish();
    }
    void fail()
    {
        // The exception is stored before finish(), so continuations see a failed future.
        init.setException(std::make_exception_ptr(std::runtime_error("undecodable")));
        init.finish();
    }
    template <class F> void set(F f)
    {
        f(v);
        emit valueChanged();
    }

    Log &m_log;
    QString path;
    QPromise<void> init;
    Value v;
    QList<qint64> seeks;
    // Starts true so a test can observe playback switching looping off.
    bool looping = true;
};

// A video record with a 4000 ms duration. Its key, path and kind are what a repeated sync compares
// before reopening.
core::MediaItemRecord video(const QString &key, const QString &path)
{
    core::MediaItemRecord r;
    r.mediaKey = key;
    r.type = core::MediaItemType::video;
    r.filePath = path;
    r.durationMs = 4000;
    return r;
}

class PreviewPlayback : public ::testing::Test {
protected:
    MediaVideoControllerFactory factory()
    {
        // Each new controller is also kept in `last`, a QPointer that turns null once playback
        // deletes it. The unique_ptr hands ownership to the playback.
        return [this](const QString &path) {
            auto c = std::make_unique<FakeController>(log, path);
            last = c.get();
            return c;
        };
    }
    // Lets continuations and deleteLater run.
    static void settle()
    {
        // Three rounds, so that events posted while handling an earlier round are processed too.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(5);
        }
    }
    // The cast holds because every controller in these tests comes from factory().
    FakeController *current(MediaPreviewPlayback &p) { return static_cast<FakeController *>(p.controller()); }

    Log log;
    QPointer<FakeController> last;
};

TEST_F(PreviewPlayback, FocusMovingBetweenVideosReplacesThePlayerAndStartsPaused)
{
    MediaPreviewPlayback playback(factory());
    playback.sync(video("a", "/m/a.mp4"));
    QPointer<FakeController> first = last;
    // The fake reports itself playing. After settling, playback must have paused it and turned
    // looping off.
    first->succeed(4000);
    settle();
    EXPECT_FALSE(first->v.playing) << "the preview never starts by itself";
    EXPECT_FALSE(first->looping);

    // The same file, key and kind again: nothing is reopened.
    playback.sync(video("a", "/m/a.mp4"));
    // Two syncs of the same item created only one controller.
    EXPECT_EQ(log.opened, 1);

    // A different key and path opens a second controller, and the first is released once events
    // settle.
    playback.sync(video("b", "/m/b.mp4"));
    QPointer<FakeController> second = last;
    second->succeed(6000);
    settle();
    EXPECT_TRUE(first.isNull()) << "the first player is let go";
    ASSERT_EQ(current(playback), second.data());
    EXPECT_FALSE(second->v.playing);
    EXPECT_EQ(second->v.positionMs, 0);

    // A picture closes the player and opens none.
    core::MediaItemRecord picture = video("c", "/m/c.png");
    picture.type = core::MediaItemType::image;
    playback.sync(picture);
    settle();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(playback.controller(), nullptr);
    // The picture caused no third controller.
    EXPECT_EQ(log.opened, 2);
}

TEST_F(PreviewPlayback, TransportClampsAndPlaysAgainFromTheStart)
{
    MediaPreviewPlayback playback(factory());
    // Nothing happens before the player is initialised.
    playback.sync(video("a", "/m/a.mp4"));
    // Before initialisation, seeks and toggles reach no player: no seek is logged and it stays
    // paused.
    playback.seekTo(1000);
    playback.toggle();
    EXPECT_TRUE(last->seeks.isEmpty());
    EXPECT_FALSE(last->v.playing);

    last->succeed(4000, false);
    settle();
    const struct {
        qint64 asked, sought;
    } seeks[] = {{9000, 4000}, {-50, 0}, {1500, 1500}};
    for (const auto &c : seeks) {
        SCOPED_TRACE(c.asked);
        playback.seekTo(c.asked);
        EXPECT_EQ(last->seeks.last(), c.sought);
    }

    playback.toggle();
    EXPECT_TRUE(last->v.playing);
    playback.toggle();
    EXPECT_FALSE(last->v.playing);

    // At the end, play goes back to 0 first.
    last->set([](MediaVideoController::Value &v) { v.positionMs = 4000; });
    // The log is cleared so the seek made by the next toggle is the only one recorded.
    last->seeks.clear();
    playback.toggle();
    EXPECT_EQ(last->seeks, QList<qint64>{0});
    EXPECT_TRUE(last->v.playing);
}

TEST_F(PreviewPlayback, AnUndecodableVideoLeavesNoPlayerAndPlayTriesAgain)
{
    MediaPreviewPlayback playback(factory());
    int changes = 0;
    // Counting changed signals shows that the failure was announced.
    QObject::connect(&playback, &MediaPreviewPlayback::changed, [&] { ++changes; });
    playback.sync(video("a", "/m/broken.mp4"));
    QPointer<FakeController> broken = last;
    broken->fail();
    settle();
    // The failed controller is deleted and playback is left without one.
    EXPECT_TRUE(broken.isNull());
    EXPECT_EQ(playback.controller(), nullptr);
    EXPECT_GT(changes, 0);

    // Play opens the file again.
    playback.toggle();
    // Toggling after a failure opens a new controller for the same item.
    EXPECT_EQ(log.opened, 2);
    last->succeed(3000, false);
    settle();
    EXPECT_EQ(current(playback), last.data());
    EXPECT_TRUE(playback.controller()->value().initialized);
}

TEST_F(PreviewPlayback, LateAnswersOfOldPlayersAreHarmless)
{
    MediaPreviewPlayback playback(factory());
    playback.sync(video("a", "/m/a.mp4"));
    QPointer<FakeController> stale = last;
    // The item changes before the first player answers.
    playback.sync(video("b", "/m/b.mp4"));
    QPointer<FakeController> fresh = last;
    // The guard skips succeed() if the stale controller is already gone. Either way it must end up
    // deleted and must not become current.
    if (stale)
        stale->succeed(4000);
    settle();
    EXPECT_TRUE(stale.isNull());
    ASSERT_EQ(current(playback), fresh.data());
    // The fresh controller is current but still uninitialised, since only the stale one answered.
    EXPECT_FALSE(fresh->value().initialized);

    // After dispose the fresh player's answer only closes it.
    const quint64 generation = playback.generation();
    playback.dispose();
    // The generation counter must grow on dispose. After that, the fresh player's answer only
    // leads to its deletion.
    EXPECT_GT(playback.generation(), generation);
    if (fresh)
        fresh->succeed(4000);
    settle();
    EXPECT_TRUE(fresh.isNull());
    EXPECT_EQ(playback.controller(), nullptr);
    // A disposed playback opens nothing any more.
    playback.sync(video("c", "/m/c.mp4"));
    playback.toggle();
    EXPECT_EQ(log.opened, 2);
    // Only the controllers for a and b were ever created, and both are destroyed; c was never
    // opened.
    EXPECT_EQ(log.destroyed, 2);
}

// The trimmed thumbnail path is preferred when that file exists, then the item's own file but only
// for images, and otherwise nothing.
TEST(MediaPreviewPath, ThumbnailThenPictureThenNothing)
{
    QTemporaryDir dir;
    const QString thumb = dir.filePath(QStringLiteral("t.png"));
    const QString pic = dir.filePath(QStringLiteral("p.png"));
    // Each file gets one byte, so it exists on disk.
    for (const QString &path : {thumb, pic}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    core::MediaItemRecord r;
    r.type = core::MediaItemType::image;
    r.filePath = pic;
    // Spaces around the stored thumbnail path are trimmed before the existence check.
    r.thumbnailPath = QStringLiteral("  ") + thumb + QStringLiteral(" ");
    EXPECT_EQ(existingMediaPreviewPath(r), thumb);
    r.thumbnailPath = dir.filePath(QStringLiteral("gone.png"));
    EXPECT_EQ(existingMediaPreviewPath(r), pic);
    r.type = core::MediaItemType::video; // a video's own file is no picture
    EXPECT_EQ(existingMediaPreviewPath(r), std::nullopt);
    r.type = core::MediaItemType::image;
    // With the thumbnail missing and the picture removed, nothing is left to show.
    QFile::remove(pic);
    EXPECT_EQ(existingMediaPreviewPath(r), std::nullopt);
}

} // namespace
} // namespace tavix::shell

/*
 * Checks how video thumbnail files are named and made. stablePathSignature gives an
 * eight-hex-digit FNV-1a hash of a path, and videoThumbnailFileName builds a cleaned name prefix
 * from the video's base name, then adds that hash and .png. ThumbnailServiceFixture gives each
 * test a fresh temporary folder, a MediaStorageService rooted in its support folder, and a
 * generator that counts its calls. The service tests check three things: a thumbnail is made once
 * per path and then reused; every failing generator or bad input yields no value; and two service
 * instances asking for the same video at once share one generator call.
 */
#include "core/media/video_thumbnails.h"
#include "media_fixtures.h"
#include "support/temp_data_dir.h"

#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <thread>

using namespace tavix;
using namespace tavix::core;

TEST(VideoThumbnailNames, SignatureAndFileName)
{
    // FNV-1a 32 over UTF-16 code units: the empty text is the offset basis,
    // "a" is the published test vector.
    EXPECT_EQ(stablePathSignature(""), "811c9dc5");
    EXPECT_EQ(stablePathSignature("a"), "e40c292c");
    // A code unit above 0xFF is mixed in whole, not byte by byte.
    EXPECT_NE(stablePathSignature(QString(QChar(0x0161))), stablePathSignature("a"));

    // Each case pairs a path with the prefix expected before the hash. A base name with no usable
    // characters falls back to video_. Spaces become underscores, brackets are dropped,
    // surrounding spaces are trimmed and the extension goes. A name with no extension is kept
    // whole.
    const struct {
        const char *path;
        const char *prefix;
    } cases[] = {
        {"/v/%%%.mov", "video_"},
        {"/v/My Clip (1).mp4", "My_Clip_1_"},
        {"/v/ spaced .mp4", "spaced_"},
        {"/v/clip", "clip_"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const QString name = videoThumbnailFileName(c.path);
        // The signature is taken over the full path as given, so the expected name is rebuilt from
        // the same input rather than written out.
        EXPECT_EQ(name, c.prefix + stablePathSignature(c.path) + ".png");
    }
    // Same base name in two folders: only the signature part can differ, and it must.
    EXPECT_NE(videoThumbnailFileName("/a/clip.mp4"), videoThumbnailFileName("/b/clip.mp4"));
}

// Each test gets a new temporary folder, so thumbnails written by one test are never seen by
// another.
struct ThumbnailServiceFixture : ::testing::Test {
    test::TempDataDir tmp;
    MediaStorageService storage{tmp.filePath("support")};
    // Atomic because, in SimultaneousRequestsShareOneCall, the generator runs on worker threads.
    std::atomic<int> calls{0};

    // Writes a small file as the picture, like the host would.
    VideoThumbnailGenerator writer()
    {
        // The returned path is padded with spaces. MakesOnceAndReuses compares the service's
        // answer with the unpadded path, so the service must trim what the generator returns.
        return [this](const QString &, const QString &out) -> std::optional<QString> {
            ++calls;
            test::writeFile(out, "png");
            return " " + out + " ";
        };
    }
};

TEST_F(ThumbnailServiceFixture, MakesOnceAndReuses)
{
    const QString video = tmp.write("v/clip.mp4", "video");
    VideoThumbnailService service(storage, writer());
    // The video path is padded too. The later call with the bare path must land on the same
    // thumbnail, so the service trims its input before use.
    const auto first = service.ensureThumbnailForVideo("  " + video + "  ");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, storage.thumbnailDirectory() + "/" + videoThumbnailFileName(video));
    EXPECT_EQ(service.ensureThumbnailForVideo(video), first);
    // Two requests and one call: the second request was answered without running the generator.
    EXPECT_EQ(calls.load(), 1);

    // Another folder, another signature, another file.
    const QString moved = tmp.write("w/clip.mp4", "video");
    const auto second = service.ensureThumbnailForVideo(moved);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    // The second video only adds a call for its own, new file.
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(ThumbnailServiceFixture, FailuresGiveNothing)
{
    const QString video = tmp.write("v/clip.mp4", "video");
    // Four ways to fail: no value, a blank path, an exception, and an empty std::function. Each
    // must end in an empty optional, and the exception must not escape ensureThumbnailForVideo.
    const struct {
        const char *name;
        VideoThumbnailGenerator generator;
    } cases[] = {
        {"none", [](const QString &, const QString &) { return std::optional<QString>(); }},
        {"blank", [](const QString &, const QString &) { return std::optional<QString>("  "); }},
        {"throws", [](const QString &, const QString &) -> std::optional<QString> { throw std::runtime_error("x"); }},
        {"no generator", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        VideoThumbnailService service(storage, c.generator);
        EXPECT_FALSE(service.ensureThumbnailForVideo(video).has_value());
    }
    VideoThumbnailService service(storage, writer());
    // A blank path and a path to a file that does not exist give no value before any generator
    // runs, as the count of zero below confirms.
    EXPECT_FALSE(service.ensureThumbnailForVideo("   ").has_value());
    EXPECT_FALSE(service.ensureThumbnailForVideo(tmp.filePath("missing.mp4")).has_value());
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(ThumbnailServiceFixture, SimultaneousRequestsShareOneCall)
{
    const QString video = tmp.write("v/clip.mp4", "video");
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    bool started = false;
    // Holds the job open: it records the call, tells the test it has started, then blocks until
    // the test sets release.
    VideoThumbnailGenerator slow = [&](const QString &, const QString &out) -> std::optional<QString> {
        std::unique_lock lock(m);
        ++calls;
        started = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        test::writeFile(out, "png");
        return out;
    };
    VideoThumbnailService a(storage, slow);
    VideoThumbnailService b(storage, slow); // another instance shares the table
    std::optional<QString> ra, rb;
    std::thread first([&] { ra = a.ensureThumbnailForVideo(video); });
    {
        std::unique_lock lock(m);
        // Waits until the first request is inside the generator, so the second request truly
        // overlaps a running job.
        cv.wait(lock, [&] { return started; });
    }
    std::thread second([&] { rb = b.ensureThumbnailForVideo(video); });
    {
        // Were the second request to start a job of its own, calls would
        // reach 2 here; shared, it waits on the first job until released.
        std::unique_lock lock(m);
        // Waits up to 100 ms for a second call, then sets release either way. If requests were not
        // shared, the test would fail on a count of 2 instead of hanging.
        cv.wait_for(lock, std::chrono::milliseconds(100), [&] { return calls.load() > 1; });
        release = true;
    }
    cv.notify_all();
    first.join();
    second.join();
    // One call for both requests, and both threads receive the same path from that single job.
    EXPECT_EQ(calls.load(), 1);
    ASSERT_TRUE(ra.has_value());
    EXPECT_EQ(ra, rb);
}

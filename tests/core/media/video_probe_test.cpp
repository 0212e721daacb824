/*
 * Tests the media metadata probe, its timeout wrapper and the first-frame reader against the
 * committed fixtures. The probe must report a size only for video but a duration for audio too,
 * and nothing at all for unreadable files. probeWithTimeout must give nothing when the wrapped
 * probe runs past its limit. readFirstVideoFrame fits the first frame inside a box and returns a
 * null image when there is no frame.
 */
#include "core/media/media_import.h"
#include "core/media/video_probe.h"
#include "media_fixtures.h"
#include "support/temp_data_dir.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <mutex>

using namespace tavix;
using namespace tavix::core;

TEST(VideoProbe, ReadsSizeAndDuration)
{
    const struct {
        const char *file;
        std::optional<std::int64_t> width;
        std::optional<std::int64_t> height;
    } cases[] = {
        {"pattern.mp4", 160, 90},
        {"pattern.mov", 160, 90},
        {"pattern.mkv", 160, 90},
        {"pattern.webm", 160, 90},
        {"tone.wav", std::nullopt, std::nullopt},
        {"tone.mp3", std::nullopt, std::nullopt},
        {"tone.flac", std::nullopt, std::nullopt},
        {"tone.ogg", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const auto meta = probeVideoMetadata(test::mediaFixture(c.file), 20000); // generous: not a timing check
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->widthPx, c.width);
        EXPECT_EQ(meta->heightPx, c.height);
        ASSERT_TRUE(meta->durationMs.has_value());
        // Each fixture lasts about a second, so the duration must fall between 880 and 1120 ms.
        EXPECT_NEAR(double(*meta->durationMs), 1000.0, 120.0);
    }
}

TEST(VideoProbe, UnreadableFilesGiveNothing)
{
    test::TempDataDir tmp;
    // A zero-byte file with a video extension.
    const QString empty = tmp.write("empty.mp4", {});
    for (const QString &path : {test::mediaFixture("corrupt.mp4"), empty, tmp.filePath("missing.mp4")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(probeVideoMetadata(path, 3000).has_value());
    }
}

TEST(VideoProbe, HangingProbeIsAbandonedAtItsLimit)
{
    // The probe blocks until the test lets it go, long after the limit.
    auto gate = std::make_shared<std::timed_mutex>();
    gate->lock();
    VideoMetadataProbe hanging = [gate](const QString &) -> std::optional<VideoMetadataSnapshot> {
        // Blocks until the test unlocks the gate.
        std::lock_guard lock(*gate);
        return VideoMetadataSnapshot{1, 1, 1};
    };
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(probeWithTimeout(hanging, "x", 50).has_value());
    // Returning well within 2 s shows the caller was not held back for the whole probe.
    EXPECT_LT(timer.elapsed(), 2000);
    gate->unlock();
    // Once the gate is open, a probe that finishes within its limit gives back its result
    // unchanged.
    EXPECT_EQ(probeWithTimeout(hanging, "x", 5000), (VideoMetadataSnapshot{1, 1, 1}));
}

TEST(VideoFrameReader, FitsTheFirstFrameInsideTheBox)
{
    // Expected size of each fixture's first frame; the portrait clip keeps its orientation, 90
    // wide and 160 high.
    const struct {
        const char *file;
        QSize size;
    } cases[] = {
        {"full_hd.mp4", {640, 360}},
        {"qvga.mp4", {320, 240}},
        {"pattern.mkv", {160, 90}},
        {"portrait.mp4", {90, 160}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QImage frame = readFirstVideoFrame(test::mediaFixture(c.file));
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame.size(), c.size);
    }
    // The full-HD clip is solid blue.
    const QColor centre = readFirstVideoFrame(test::mediaFixture("full_hd.mp4")).pixelColor(320, 180);
    EXPECT_GT(centre.blue(), 200);
    EXPECT_LT(centre.red(), 40);
    EXPECT_TRUE(readFirstVideoFrame(test::mediaFixture("corrupt.mp4")).isNull());
    // An audio file has no video frame, so the reader returns a null image.
    EXPECT_TRUE(readFirstVideoFrame(test::mediaFixture("tone.wav")).isNull());
}

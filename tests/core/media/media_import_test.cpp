/*
 * Checks the media import service end to end against a real temporary database and storage folder.
 * Each test copies a committed fixture into an incoming folder, imports it, and compares the
 * returned record with the file on disk and with the stored row. ImportFixture opens the database
 * in SetUp. Its service() helper wires the shared storage, a fake clock and an in-process
 * thumbnail maker that counts its calls, so tests can assert how often a thumbnail was rendered.
 * Tests also cover reuse of an earlier import of the same source, per-file failures and progress
 * in batches, cancellation, and a probe that is cut off at its time limit.
 */
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "core/media/media_import.h"
#include "core/media/video_thumbnails.h"
#include "media_fixtures.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

namespace {

// Members are built in declaration order, so tmp exists before storage takes its support path. db
// stays null until SetUp opens it under the same temporary folder with the fake clock.
struct ImportFixture : ::testing::Test {
    test::TempDataDir tmp;
    test::FakeClock clock;
    std::unique_ptr<TavixDatabase> db;
    MediaStorageService storage{tmp.filePath("support")};
    // Incremented by the thumbnail callback each time it runs, so a test can compare it before and
    // after an import and show a thumbnail was made at most once.
    int thumbnailCalls = 0;

    void SetUp() override { db = TavixDatabase::openAtPath(tmp.filePath("tavix.db"), {}, &clock); }

    // Thumbnails made in-process from the real first frame.
    VideoThumbnailService thumbnails()
    {
        // A fresh service is built on each call, but the lambda captures this. Every instance
        // therefore writes into the same storage and counts into the same thumbnailCalls.
        return VideoThumbnailService(storage,
                                     [this](const QString &video, const QString &out) -> std::optional<QString> {
                                         ++thumbnailCalls;
                                         const QImage frame = readFirstVideoFrame(video);
                                         // A null frame, or a PNG that cannot be written, returns
                                         // nullopt to report that no thumbnail was made.
                                         if (frame.isNull() || !frame.save(out, "PNG"))
                                             return std::nullopt;
                                         return out;
                                     });
    }

    // With the default, empty probe, the first test still expects widths, heights and durations
    // for the imported media.
    MediaImportService service(const QString &workspace = QStringLiteral("ws1"), VideoMetadataProbe probe = {})
    {
        // A generous probe limit: a loaded test machine must not turn these
        // metadata checks into timing checks (the limit has its own test).
        return MediaImportService(db.get(), workspace, storage, std::move(probe), thumbnails().asFunction(), clock,
                                  30000);
    }

    // A copy of a fixture outside the media tree.
    QString source(const QString &fixture, const QString &as = {})
    {
        // An empty 'as' keeps the fixture's own name. A non-empty one renames the copy, which lets
        // a test hide the real extension, for example pattern.mp4 copied as x.bin.
        const QString target = tmp.filePath("incoming/" + (as.isEmpty() ? fixture : as));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(test::mediaFixture(fixture), target);
        return target;
    }

    // Counts every row of media_items whatever its workspace, so imports into ws2 are counted too.
    qint64 rowCount()
    {
        return fromSql<qint64>(
            db->run([](SqlConnection &c) { return c.selectValue("SELECT COUNT(*) FROM media_items"); }).result());
    }
};

} // namespace

// One service imports twelve fixtures in turn. Each case gives the expected type, MIME type and
// pixel size, and whether a duration should be present.
TEST_F(ImportFixture, ImportsEveryKindWithItsMetadata)
{
    const struct {
        const char *file;
        MediaItemType type;
        const char *mime;
        std::optional<int> width;
        std::optional<int> height;
        // True for audio and video. Their fixtures last about a second, so a duration counts as
        // right if it lies between 880 and 1120 ms.
        bool timed;
    } cases[] = {
        {"pattern.mp4", MediaItemType::video, "video/mp4", 160, 90, true},
        {"pattern.mov", MediaItemType::video, "video/quicktime", 160, 90, true},
        {"pattern.mkv", MediaItemType::video, "video/x-matroska", 160, 90, true},
        {"pattern.webm", MediaItemType::video, "video/webm", 160, 90, true},
        {"tone.wav", MediaItemType::audio, "audio/wav", std::nullopt, std::nullopt, true},
        {"tone.mp3", MediaItemType::audio, "audio/mpeg", std::nullopt, std::nullopt, true},
        {"tone.flac", MediaItemType::audio, "audio/flac", std::nullopt, std::nullopt, true},
        {"tone.ogg", MediaItemType::audio, "audio/ogg", std::nullopt, std::nullopt, true},
        {"still.png", MediaItemType::image, "image/png", 64, 48, false},
        {"still.jpg", MediaItemType::image, "image/jpeg", 64, 48, false},
        {"still.webp", MediaItemType::image, "image/webp", 64, 48, false},
        {"still.gif", MediaItemType::image, "image/gif", 64, 48, false},
    };
    const MediaImportService import = service();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString src = source(c.file);
        const MediaItemRecord item = import.importFile(src);
        EXPECT_EQ(item.type, c.type);
        EXPECT_EQ(item.mimeType, QString(c.mime));
        EXPECT_EQ(item.sizeBytes, QFileInfo(src).size());
        // Widens the case's int into the record's int64 optional so the two optionals compare
        // directly. A nullopt case expects no width at all.
        EXPECT_EQ(item.widthPx, c.width ? std::optional<std::int64_t>(*c.width) : std::nullopt);
        EXPECT_EQ(item.heightPx, c.height ? std::optional<std::int64_t>(*c.height) : std::nullopt);
        if (c.timed) {
            ASSERT_TRUE(item.durationMs.has_value());
            EXPECT_NEAR(double(*item.durationMs), 1000.0, 120.0);
        } else {
            EXPECT_FALSE(item.durationMs.has_value());
        }
        EXPECT_EQ(item.displayName, c.file);
        EXPECT_EQ(item.sourcePath, src);
        // The stored file must lie inside the managed folder for its type, not at the source path.
        EXPECT_TRUE(item.filePath.startsWith(storage.managedDirectoryForType(c.type) + "/"));
        EXPECT_TRUE(QFileInfo(item.filePath).isFile());
        // A key starts with the type's stored name and an underscore, for example video_ for
        // pattern.mp4.
        EXPECT_TRUE(item.mediaKey.startsWith(mediaItemTypeName(c.type) + "_"));
        // Only videos are expected to carry a thumbnail path; images and audio have none.
        EXPECT_EQ(item.thumbnailPath.has_value(), c.type == MediaItemType::video);

        // What was returned is what was stored.
        const auto stored = db->mediaItems().selectOne("WHERE id = ?1", {qint64(item.id)}).result();
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(mediaItemRecordFromRow(*stored), item);
        // The row also carries the workspace the service was built for.
        EXPECT_EQ(stored->workspaceId, QString("ws1"));
    }
}

// The thumbnail file name is derived from the managed copy's path. A second service asked for the
// same video returns that path without running the callback again, so thumbnailCalls stays at 1.
TEST_F(ImportFixture, VideoThumbnailIsNamedByPathAndMadeOnce)
{
    const MediaImportService import = service();
    const MediaItemRecord item = import.importFile(source("pattern.mp4"));
    ASSERT_TRUE(item.thumbnailPath.has_value());
    EXPECT_EQ(*item.thumbnailPath, storage.thumbnailDirectory() + "/" + videoThumbnailFileName(item.filePath));
    // The 160x90 fixture keeps its size in the thumbnail.
    EXPECT_EQ(QImage(*item.thumbnailPath).size(), QSize(160, 90));
    EXPECT_EQ(thumbnailCalls, 1);
    EXPECT_EQ(thumbnails().ensureThumbnailForVideo(item.filePath), item.thumbnailPath);
    EXPECT_EQ(thumbnailCalls, 1);
}

// Importing one source twice in one workspace returns the identical record and leaves a single
// file in the images folder.
TEST_F(ImportFixture, SecondImportOfOneSourceIsReused)
{
    const QString src = source("still.png");
    const MediaItemRecord first = service().importFile(src);
    const MediaItemRecord again = service().importFile(src);
    EXPECT_EQ(again, first);
    EXPECT_EQ(QDir(storage.managedDirectoryForType(MediaItemType::image)).entryList(QDir::Files).size(), 1);

    // Another library gets its own item; without reuse, always a new copy
    // and no recorded source.
    const MediaItemRecord other = service("ws2").importFile(src);
    // Reuse does not cross workspaces: ws2 gets a new key for the same source.
    EXPECT_NE(other.mediaKey, first.mediaKey);
    MediaImportOptions noReuse;
    noReuse.reuseExistingBySourcePath = false;
    const MediaItemRecord fresh = service().importFile(src, noReuse);
    EXPECT_NE(fresh.mediaKey, first.mediaKey);
    // With reuse off and no recordSourcePath, the new row stores no source path.
    EXPECT_FALSE(fresh.sourcePath.has_value());
    // The recorded source is trimmed, so the blanks at both ends are dropped.
    noReuse.recordSourcePath = QStringLiteral("  /elsewhere/original.png ");
    EXPECT_EQ(service().importFile(src, noReuse).sourcePath, QString("/elsewhere/original.png"));
    // Four rows: the first import, the ws2 import, the fresh one and the last one. The repeated
    // import added none.
    EXPECT_EQ(rowCount(), 4);
}

TEST_F(ImportFixture, VanishedCopyIsCopiedAgain)
{
    const QString src = source("still.png");
    const MediaItemRecord first = service().importFile(src);
    // Removing the managed copy leaves its row in place. The next import must notice that the file
    // is gone and copy again under a new key instead of reusing the row.
    QFile::remove(first.filePath);
    clock.advance(10);
    const MediaItemRecord second = service().importFile(src);
    EXPECT_NE(second.mediaKey, first.mediaKey);
    EXPECT_TRUE(QFileInfo(second.filePath).isFile());
    // The newest row is the one found from now on.
    EXPECT_EQ(service().findExistingImport(src, MediaItemType::image)->mediaKey, second.mediaKey);
}

// A service with neither a probe nor a thumbnail maker leaves the video without a thumbnail. A
// later import of the same source through a full service reuses that row and fills in the
// thumbnail. The stored row is updated as well, not only the returned record.
TEST_F(ImportFixture, EarlierVideoWithoutThumbnailGetsOne)
{
    const QString src = source("pattern.mp4");
    const MediaImportService noThumbs(db.get(), "ws1", storage, {}, {}, clock);
    const MediaItemRecord first = noThumbs.importFile(src);
    EXPECT_FALSE(first.thumbnailPath.has_value());
    const MediaItemRecord again = service().importFile(src);
    EXPECT_EQ(again.mediaKey, first.mediaKey);
    ASSERT_TRUE(again.thumbnailPath.has_value());
    EXPECT_EQ(db->mediaItems().selectOne("WHERE id = ?1", {qint64(first.id)}).result()->thumbnailPath,
              again.thumbnailPath);
}

TEST_F(ImportFixture, NamesAndTypesFromOptions)
{
    MediaImportOptions options;
    options.preferredName = QStringLiteral(" Opening Loop.MP4 ");
    options.displayNameOverride = QStringLiteral("  ");
    // The copy is named x.bin, so the detected type falls back to image even though the bytes are
    // a video.
    const MediaItemRecord item = service().importFile(source("pattern.mp4", "x.bin"), options);
    EXPECT_EQ(item.type, MediaItemType::image) << "the type comes from the source's name";
    // The blank override is ignored, and the trimmed preferred name becomes the display name.
    EXPECT_EQ(item.displayName, "Opening Loop.MP4");
    // The managed file name is sanitized: the space becomes an underscore and the extension is
    // lowercased, giving Opening_Loop.mp4.
    EXPECT_EQ(QFileInfo(item.filePath).fileName(), "Opening_Loop.mp4");
    // The MIME type is the image wildcard, because mp4 is not in the image table.
    EXPECT_EQ(item.mimeType, QString("image/*"));

    options.preferredType = MediaItemType::video;
    options.displayNameOverride = QStringLiteral("Loop");
    const MediaItemRecord video = service().importFile(source("pattern.mp4", "y.bin"), options);
    EXPECT_EQ(video.type, MediaItemType::video);
    EXPECT_EQ(video.displayName, "Loop");
    // video/mp4 rather than the wildcard: with the type forced to video, the MIME type is expected
    // to follow the .mp4 of the preferred name, not the .bin of the source.
    EXPECT_EQ(video.mimeType, QString("video/mp4"));
}

TEST_F(ImportFixture, MissingSourceIsAStateError)
{
    try {
        service().importFile(tmp.filePath("nothing.png"));
        FAIL() << "no error";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "Selected media file no longer exists.");
    }
    // The failed import must leave no row behind.
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(ImportFixture, BatchReportsProgressAndFailuresPerFile)
{
    // A zero-byte file with a video extension.
    const QString zero = tmp.write("incoming/zero.mp4", {});
    const QStringList paths{source("still.png"), tmp.filePath("incoming/missing.png"), source("corrupt.mp4"), zero,
                            source("tone.wav")};
    QList<MediaImportProgress> progress;
    const MediaImportBatch batch =
        service().importBatch(paths, [&](const MediaImportProgress &p) { progress.append(p); });

    EXPECT_FALSE(batch.cancelled);
    // Unreadable media are still imported, without size or duration.
    ASSERT_EQ(batch.imported.size(), 4);
    EXPECT_FALSE(batch.imported[1].durationMs.has_value());
    EXPECT_FALSE(batch.imported[2].durationMs.has_value());
    EXPECT_EQ(batch.imported[2].sizeBytes, 0);
    ASSERT_EQ(batch.failures.size(), 1);
    EXPECT_EQ(batch.failures[0],
              (MediaImportFailure{paths[1], "missing.png", "Selected media file no longer exists."}));

    // One report comes before each file, giving its index, the total and its name, and a failed
    // file still gets its report. A final report of 5 of 5 with an empty name follows once all are
    // done.
    const QList<MediaImportProgress> expected{
        {0, 5, "still.png"}, {1, 5, "missing.png"}, {2, 5, "corrupt.mp4"},
        {3, 5, "zero.mp4"},  {4, 5, "tone.wav"},    {5, 5, ""},
    };
    EXPECT_EQ(progress, expected);
}

TEST_F(ImportFixture, BatchCancelKeepsWhatWasImported)
{
    int asked = 0;
    // The cancel check returns false on its first call and true on its second. The first file is
    // imported and the batch stops before the second.
    const MediaImportBatch batch =
        service().importBatch({source("still.png"), source("still.jpg")}, {}, [&] { return ++asked > 1; });
    EXPECT_TRUE(batch.cancelled);
    EXPECT_EQ(batch.imported.size(), 1);
    EXPECT_EQ(rowCount(), 1);

    QList<MediaImportProgress> progress;
    // An empty batch still sends one report, 0 of 0 with an empty name.
    const MediaImportBatch empty = service().importBatch({}, [&](const MediaImportProgress &p) { progress.append(p); });
    EXPECT_TRUE(empty.imported.isEmpty());
    EXPECT_EQ(progress, (QList<MediaImportProgress>{{0, 0, ""}}));
}

TEST_F(ImportFixture, SlowProbeIsCutAtTheLimit)
{
    // The gate is locked before the probe runs, so the probe blocks in lock_guard until the test
    // unlocks it. The 50 ms limit passes first, and the import goes on without a duration.
    auto gate = std::make_shared<std::timed_mutex>();
    gate->lock();
    VideoMetadataProbe stuck = [gate](const QString &) -> std::optional<VideoMetadataSnapshot> {
        std::lock_guard lock(*gate);
        return VideoMetadataSnapshot{1, 1, 1};
    };
    const MediaImportService import(db.get(), "ws1", storage, stuck, {}, clock, 50);
    const MediaItemRecord item = import.importFile(source("tone.wav"));
    EXPECT_FALSE(item.durationMs.has_value());
    // Unlocking lets the abandoned probe return. The lambda holds its own copy of the shared
    // pointer, so the mutex outlives this test's handle.
    gate->unlock();
}

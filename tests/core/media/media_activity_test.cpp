/*
 * Tests the media activity code. It covers section filtering and counting over media records, the
 * activity controller's selection and focus, the import status controller around a batch importer,
 * and media deletion. Deletion must refuse items that slides still use and keep files another
 * library names. ActivityFixture opens a real database with a fake clock and copies fixtures into
 * a temporary input folder. It builds import services for a workspace and inserts a deck whose
 * slides use media by key or by file path.
 */
#include "core/database/tavix_database.h"
#include "core/media/media_activity.h"
#include "media_fixtures.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <mutex>

using namespace tavix;
using namespace tavix::core;
using tavix::test::await;

namespace {

// Sets only the key, type, display name and creation time; all other fields keep their defaults.
MediaItemRecord item(const QString &key, MediaItemType type, const QString &name, qint64 created)
{
    MediaItemRecord r;
    r.mediaKey = key;
    r.type = type;
    r.displayName = name;
    r.createdAt = created;
    return r;
}

struct ActivityFixture : ::testing::Test {
    test::TempDataDir tmp;
    test::FakeClock clock;
    std::unique_ptr<TavixDatabase> db;
    MediaStorageService storage{tmp.filePath("support")};

    void SetUp() override { db = TavixDatabase::openAtPath(tmp.filePath("tavix.db"), {}, &clock); }

    MediaImportService importer(const QString &ws = "ws1")
    {
        return MediaImportService(db.get(), ws, storage, {}, {}, clock);
    }
    MediaImportStatusController::Importer batchImporter(const QString &ws = "ws1")
    {
        // The service is captured by value, so the returned importer still has it after this
        // function returns.
        const MediaImportService service = importer(ws);
        return [service](const QStringList &paths, const auto &onProgress, const auto &isCancelled) {
            return service.importBatch(paths, onProgress, isCancelled);
        };
    }
    QString source(const QString &fixture)
    {
        // Tests import from copies in tmp/in rather than from the fixture files themselves.
        const QString target = tmp.filePath("in/" + fixture);
        QDir().mkpath(tmp.filePath("in"));
        QFile::copy(test::mediaFixture(fixture), target);
        return target;
    }
    // A deck of the library with one slide using the item as background
    // (by key) and one using its file in an image element.
    void useInSlides(const QString &ws, const QString &backgroundKey, const QString &elementPath)
    {
        // InsertOrIgnore lets the deck insert repeat for the same workspace without failing on its
        // id. An empty key or path skips that slide, and the call blocks until the write finishes.
        db->run([=](SqlConnection &c) {
              c.insert(SlideDeckValues::insert("deck_" + ws, "Deck", 1, OptText(ws)), InsertMode::InsertOrIgnore);
              if (!backgroundKey.isEmpty())
                  c.insert(SlideValues::insert("s_bg_" + backgroundKey, "deck_" + ws, 0, "A", 1.77, 0, "[]", 1,
                                               OptText(QString(R"({"imageMediaKey":"%1"})").arg(backgroundKey))));
              if (!elementPath.isEmpty())
                  c.insert(SlideValues::insert("s_el_" + QFileInfo(elementPath).fileName(), "deck_" + ws, 1, "B", 1.77,
                                               0, QString(R"([{"type":"image","filePath":"%1"}])").arg(elementPath),
                                               1));
          }).waitForFinished();
    }
};

} // namespace

// The audio item c is left out of both the all and the recent sections. all orders by display name
// (Alpha, beta, gamma), images keeps a and d, and recent orders newest first by creation time (3,
// 2, 1). The counts come to {3, 2, 1, 3}.
TEST(MediaSections, FilterSortAndCount)
{
    QList<MediaItemRecord> items{item("a", MediaItemType::image, "beta", 3),
                                 item("b", MediaItemType::video, "Alpha", 1), item("c", MediaItemType::audio, "aaa", 9),
                                 item("d", MediaItemType::image, "gamma", 2)};
    auto keys = [](const QList<MediaItemRecord> &list) {
        QStringList out;
        for (const auto &r : list)
            out << r.mediaKey;
        return out;
    };
    EXPECT_EQ(keys(mediaItemsForSection(items, MediaActivitySection::all)), QStringList({"b", "a", "d"}));
    EXPECT_EQ(keys(mediaItemsForSection(items, MediaActivitySection::images)), QStringList({"a", "d"}));
    EXPECT_EQ(keys(mediaItemsForSection(items, MediaActivitySection::recent)), QStringList({"a", "d", "b"}));
    EXPECT_EQ(mediaSectionCounts(items), (MediaActivitySectionCounts{3, 2, 1, 3}));

    // The recent section is capped at 80 items, newest first (key 99), and its count uses the same
    // cap.
    QList<MediaItemRecord> many;
    for (int i = 0; i < 100; ++i)
        many << item(QString::number(i), MediaItemType::image, "n", i);
    const auto recent = mediaItemsForSection(many, MediaActivitySection::recent);
    ASSERT_EQ(recent.size(), 80);
    EXPECT_EQ(recent.first().mediaKey, "99");
    EXPECT_EQ(mediaSectionCounts(many).recent, 80);
}

// Toggling adds or removes a key. Removing the focused key moves the focus to the first key left,
// and emptying or clearing the selection removes the focus.
TEST_F(ActivityFixture, SelectionFollowsTheFocus)
{
    MediaActivityController activity(db.get(), "ws1", storage, nullptr);
    activity.selectOnly("a");
    activity.toggleSelection("b");
    EXPECT_EQ(activity.state().focusedKey, QString("a")) << "adding keeps the focus";
    activity.toggleSelection("a");
    EXPECT_EQ(activity.state().focusedKey, QString("b")) << "the focus moves to the first left";
    activity.toggleSelection("b");
    EXPECT_FALSE(activity.state().focusedKey.has_value());
    EXPECT_TRUE(activity.state().selectedKeys.isEmpty());
    activity.toggleSelection("c");
    activity.clearSelection();
    EXPECT_FALSE(activity.state().focusedKey.has_value());
}

TEST_F(ActivityFixture, ImportStatusRunsCancelsAndRefusesASecondRun)
{
    // The importer waits on a gate so the test can look at a running import.
    auto gate = std::make_shared<std::timed_mutex>();
    // Locking the gate first holds the importer thread right after it reports progress. The test
    // can then see a run in progress, try a second run and cancel it before any file is imported.
    gate->lock();
    const auto inner = batchImporter();
    MediaImportStatusController status(
        [gate, inner](const QStringList &paths, const auto &onProgress, const auto &isCancelled) {
            onProgress(MediaImportProgress{0, int(paths.size()), "x"});
            std::lock_guard lock(*gate);
            return inner(paths, onProgress, isCancelled);
        });
    auto run = status.run({source("still.png"), tmp.filePath("in/missing.png"), source("still.jpg")});
    ASSERT_TRUE(status.state().progress.has_value());
    // A second run while one is running must return at once with alreadyRunning set.
    EXPECT_TRUE(await(status.run({source("still.gif")})).alreadyRunning);

    status.cancel();
    EXPECT_TRUE(status.state().cancelRequested);
    gate->unlock();
    // When the gate opens, the cancelled run must import nothing and reset both the progress and
    // the cancel flag.
    const MediaImportBatch batch = await(run);
    EXPECT_TRUE(batch.cancelled);
    EXPECT_TRUE(batch.imported.isEmpty());
    EXPECT_FALSE(status.state().progress.has_value());
    EXPECT_FALSE(status.state().cancelRequested);

    // Failures gather over runs until dismissed.
    const MediaImportBatch second = await(status.run({source("still.png"), tmp.filePath("in/missing.png")}));
    EXPECT_EQ(second.imported.size(), 1);
    ASSERT_EQ(status.state().failures.size(), 1);
    status.dismiss(0);
    EXPECT_TRUE(status.state().failures.isEmpty());
}

TEST_F(ActivityFixture, ImporterErrorsClearTheProgressAndReachTheCaller)
{
    // An exception from the importer must reach the returned future and still clear the progress.
    MediaImportStatusController status([](const QStringList &, const auto &, const auto &) -> MediaImportBatch {
        throw std::runtime_error("disk on fire");
    });
    auto run = status.run({"a"});
    // Events are processed until the future finishes, so state updates queued to this thread
    // arrive before the checks.
    while (!run.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_THROW(run.waitForFinished(), std::runtime_error);
    EXPECT_FALSE(status.state().progress.has_value());
}

// Three files are imported into ws1 and one into other, which must not appear. The counts are {2,
// 1, 1, 2}. The list holds two items with pattern.mp4 first, and the audio file is not among them.
TEST_F(ActivityFixture, ItemsAndCountsOfTheLibrary)
{
    const MediaImportService service = importer();
    service.importFile(source("still.png"));
    clock.advance(5);
    service.importFile(source("pattern.mp4"));
    service.importFile(source("tone.wav"));
    importer("other").importFile(source("still.jpg"));

    MediaActivityController activity(db.get(), "ws1", storage, nullptr);
    await(activity.reload());
    EXPECT_EQ(activity.state().counts, (MediaActivitySectionCounts{2, 1, 1, 2}));
    ASSERT_EQ(activity.state().items.size(), 2);
    EXPECT_EQ(activity.state().items[0].displayName, "pattern.mp4");

    // The query narrows the list to items matching still, leaving still.png.
    activity.setQuery("still");
    await(activity.reload());
    ASSERT_EQ(activity.state().items.size(), 1);
    EXPECT_EQ(activity.state().items[0].displayName, "still.png");
}

// An item used as a slide background by key and one used by file path in an image element must
// both be blocked. For each, deleteMedia removes nothing and the file stays. The unused item
// deletes and loses its file, and an empty plan deletes nothing.
TEST_F(ActivityFixture, DeleteIsRefusedWhileAnySlideUsesTheItem)
{
    const MediaImportService service = importer();
    const MediaItemRecord byBackground = service.importFile(source("still.png"));
    const MediaItemRecord byElement = service.importFile(source("still.jpg"));
    const MediaItemRecord unused = service.importFile(source("still.gif"));
    useInSlides("ws1", byBackground.mediaKey, byElement.filePath);

    MediaActivityController activity(db.get(), "ws1", storage, nullptr);
    for (const MediaItemRecord &used : {byBackground, byElement}) {
        SCOPED_TRACE(used.displayName.toStdString());
        const ExplorerMediaDeletePlan plan = await(activity.buildDeletePlan(used));
        EXPECT_TRUE(plan.hasBlockedItems());
        EXPECT_EQ(await(activity.deleteMedia(plan)), 0);
        EXPECT_TRUE(QFileInfo(used.filePath).isFile());
    }
    const ExplorerMediaDeletePlan free = await(activity.buildDeletePlan(unused));
    EXPECT_FALSE(free.hasBlockedItems());
    EXPECT_EQ(await(activity.deleteMedia(free)), 1);
    EXPECT_FALSE(QFileInfo(unused.filePath).exists());
    EXPECT_EQ(await(activity.deleteMedia({})), 0);
}

TEST_F(ActivityFixture, DeleteKeepsFilesAnotherLibraryStillUses)
{
    // The ws2 row names the same managed file as the ws1 item being deleted.
    const MediaItemRecord mine = importer().importFile(source("pattern.mp4"));
    // The other library's row names the same managed file (as a restore or
    // library copy would leave it).
    db->run([mine](SqlConnection &c) {
          auto row = MediaItemValues::insert("video_other", mine.filePath, "shared", 1, 1);
          row.workspaceId = OptText("ws2");
          c.insert(row);
      }).waitForFinished();
    MediaStorageService(storage).deleteManagedAsset({}); // no-op, keeps the tree

    // Deleting the ws1 item counts as one deletion, but the file stays because ws2 still names it.
    // The deleted key also leaves the selection and the focus.
    MediaActivityController activity(db.get(), "ws1", storage, nullptr);
    activity.selectOnly(mine.mediaKey);
    await(activity.reload());
    const ExplorerMediaDeletePlan plan = await(activity.buildDeletePlanForSelection());
    ASSERT_EQ(plan.items.size(), 1);
    EXPECT_EQ(await(activity.deleteMedia(plan)), 1);
    EXPECT_TRUE(QFileInfo(mine.filePath).isFile());
    EXPECT_FALSE(activity.state().focusedKey.has_value());
    EXPECT_TRUE(activity.state().selectedKeys.isEmpty());
}

// Card pictures made off the UI thread: where they are made, what is kept,
// which waiting request goes first, and what a failed render leaves.
#include "slides/slide_thumbnail_preview.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace tavix::slides {
namespace {

// A 4×4 image of one colour; tests check only the pixel at (0, 0).
QImage filled(QColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(SlideThumbnailPictures, RendersOnAWorkerAndKeepsThePictureOnce)
{
    SlideThumbnailPictures pictures(1024, 2);
    QObject requester;
    std::atomic<int> renders = 0;
    std::atomic<bool> onUiThread = false;
    QThread *ui = QThread::currentThread();
    // Counts each run and records whether it ran on the thread that made the request.
    const auto render = [&] {
        ++renders;
        onUiThread = QThread::currentThread() == ui;
        return filled(Qt::red);
    };
    QList<QByteArray> ready;
    QObject::connect(&pictures, &SlideThumbnailPictures::ready, [&](const QByteArray &key) { ready.append(key); });

    pictures.request("a", render, SlideThumbnailPictures::Urgency::shown, &requester);
    pictures.request("a", render, SlideThumbnailPictures::Urgency::shown, &requester); // running: not again
    // Nothing is kept until the worker finishes, so find returns a null image right after the
    // request.
    EXPECT_TRUE(pictures.find("a").isNull());
    // Waits up to five seconds while processing events, so the ready signal from the worker can be
    // delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty(); }, 5000));
    EXPECT_FALSE(onUiThread);
    EXPECT_EQ(pictures.find("a").pixelColor(0, 0), QColor(Qt::red));
    pictures.request("a", render, SlideThumbnailPictures::Urgency::ahead, &requester); // kept: not again
    QTest::qWait(50);
    // Three requests for "a" led to one render and one ready signal.
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(ready, QList<QByteArray>{"a"});

    // clear drops kept pictures, so find gives a null image again.
    pictures.clear();
    EXPECT_TRUE(pictures.find("a").isNull());
}

TEST(SlideThumbnailPictures, ShownNewestFirstThenAheadOldestFirst)
{
    // With a single worker, the blocked first render holds every later request in the queue.
    SlideThumbnailPictures pictures(1024, 1);
    QObject requester;
    QSemaphore gate;
    std::mutex mutex;
    QList<QByteArray> order;
    const auto render = [&](const QByteArray &key, bool blocks) {
        // Each render records its key under the mutex because renders run on worker threads.
        return SlideThumbnailPictures::Render([&, key, blocks] {
            if (blocks)
                gate.acquire();
            std::lock_guard lock(mutex);
            order.append(key);
            return filled(Qt::blue);
        });
    };
    using U = SlideThumbnailPictures::Urgency;
    // "first" waits on the gate until released, so every request after it stays waiting.
    pictures.request("first", render("first", true), U::shown, &requester);
    pictures.request("ahead-1", render("ahead-1", false), U::ahead, &requester);
    pictures.request("ahead-2", render("ahead-2", false), U::ahead, &requester);
    pictures.request("shown-1", render("shown-1", false), U::shown, &requester);
    pictures.request("shown-2", render("shown-2", false), U::shown, &requester);
    // Wanted ahead, then scrolled into view: it moves to the shown queue.
    pictures.request("ahead-2", render("ahead-2", false), U::shown, &requester);
    // Five requests follow "first", but "ahead-2" was asked twice, which leaves four distinct
    // waiting keys.
    EXPECT_EQ(pictures.waitingCount(), 4);
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.waitingCount() == 0 && pictures.runningCount() == 0; }, 5000));
    std::lock_guard lock(mutex);
    // After "first", the shown queue runs newest first: ahead-2 (moved last), shown-2, shown-1;
    // the ahead queue then runs oldest first, and only ahead-1 remains in it.
    EXPECT_EQ(order, (QList<QByteArray>{"first", "ahead-2", "shown-2", "shown-1", "ahead-1"}));
}

TEST(SlideThumbnailPictures, GoneRequestersAndFailedRendersCostNothingMore)
{
    // One worker, so "blocker" keeps every other request waiting until the gate opens.
    SlideThumbnailPictures pictures(1024, 1);
    QSemaphore gate;
    auto keeper = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    std::atomic<int> renders = 0;
    using U = SlideThumbnailPictures::Urgency;
    pictures.request(
        "blocker",
        [&] {
            gate.acquire();
            return filled(Qt::green);
        },
        U::shown, keeper.get());
    pictures.request(
        "scrolled-away",
        [&] {
            ++renders;
            return filled(Qt::green);
        },
        U::shown, gone.get());
    gone.reset(); // its card went before a worker was free
    int readyCount = 0;
    // Connected after the first two requests, so any signal for "scrolled-away" would also be
    // counted.
    QObject::connect(&pictures, &SlideThumbnailPictures::ready, [&] { ++readyCount; });
    pictures.request(
        "throws", [&]() -> QImage { throw std::runtime_error("undecodable"); }, U::shown, keeper.get());
    pictures.request(
        "null", [&] { return QImage(); }, U::shown, keeper.get());
    gate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.waitingCount() == 0 && pictures.runningCount() == 0; }, 5000));
    // The render for the requester that was destroyed never ran.
    EXPECT_EQ(renders, 0);
    // Failed renders still emit ready, so three signals arrive, and none for the gone requester.
    EXPECT_EQ(readyCount, 3) << "blocker, throws and null";
    EXPECT_FALSE(pictures.find("blocker").isNull());
    for (const char *key : {"throws", "null"}) {
        SCOPED_TRACE(key);
        // A thrown exception and a null image both mark the key as failed and keep no picture.
        EXPECT_TRUE(pictures.hasFailed(key));
        EXPECT_TRUE(pictures.find(key).isNull());
    }
    // A failure is not asked again, so a card repainting cannot loop on it.
    pictures.request(
        "throws",
        [&] {
            ++renders;
            return filled(Qt::green);
        },
        U::shown, keeper.get());
    QTest::qWait(50);
    // The re-request of a failed key did not render, since the count is still zero.
    EXPECT_EQ(renders, 0);
}

} // namespace
} // namespace tavix::slides

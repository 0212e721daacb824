/*
 * Tests MediaPresence, which answers whether media files are on disk, tracks paths marked pending,
 * and tells listeners when a path changes state. FakeDisk stands in for the file system through
 * the exists-test callback and counts how often it is asked. FakeClock drives the polling, so each
 * clock.advance can trigger a check. MediaArrivalWatch is tested on top of it and needs the Qt
 * event loop to deliver its callback.
 */
#include "core/media/media_presence.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QSet>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

namespace {

// A disk whose files the test adds and removes.
struct FakeDisk {
    QSet<QString> files;
    // Counts calls of the exists test, so a test can prove that polling has stopped.
    int tests = 0;
    MediaPresence::ExistsTest test()
    {
        // Captures this, so the test is valid only while the FakeDisk lives. The fixture declares
        // disk before presence, so disk is built first and destroyed last.
        return [this](const QString &p) {
            ++tests;
            return files.contains(p);
        };
    }
};

struct PresenceFixture : ::testing::Test {
    test::FakeClock clock;
    FakeDisk disk;
    MediaPresence presence{clock, disk.test()};
};

} // namespace

TEST_F(PresenceFixture, AnswersFromCacheAndPending)
{
    // An empty path counts as present without touching the disk set.
    EXPECT_TRUE(presence.isHere(""));
    disk.files = {"/a.png"};
    EXPECT_TRUE(presence.isHere("/a.png"));
    disk.files.clear();
    EXPECT_TRUE(presence.isHere("/a.png")) << "a present state stays cached";

    // Absent without listeners is not cached: the next ask tests again.
    EXPECT_FALSE(presence.isHere("/b.png"));
    disk.files = {"/b.png"};
    EXPECT_TRUE(presence.isHere("/b.png"));

    presence.markPending({"/b.png", ""});
    EXPECT_TRUE(presence.isPending("/b.png"));
    EXPECT_FALSE(presence.isHere("/b.png")) << "a partial download is not here";
}

TEST_F(PresenceFixture, PendingThenArrivedTellsListeners)
{
    int calls = 0;
    const auto id = presence.addListener("/v.mp4", [&] { ++calls; });
    // Marking a path pending calls its listeners once. Marking it again while it is still pending
    // does not.
    presence.markPending({"/v.mp4"});
    EXPECT_EQ(calls, 1);
    presence.markPending({"/v.mp4"});
    EXPECT_EQ(calls, 1) << "already pending";

    // The file shows up half-written: the poll does not announce it.
    disk.files = {"/v.mp4"};
    // A 1000 ms tick finds the file on disk but stays silent while the path is pending. Only
    // markArrived announces it.
    clock.advance(1000);
    EXPECT_EQ(calls, 1);

    presence.markArrived("/v.mp4");
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(presence.isHere("/v.mp4"));
    presence.removeListener("/v.mp4", id);
}

TEST_F(PresenceFixture, PollsOnlyWhileSomeoneWaitsForAMissingFile)
{
    int calls = 0;
    const auto id = presence.addListener("/late.png", [&] { ++calls; });
    EXPECT_TRUE(presence.isPolling());
    clock.advance(1000);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(presence.isPolling());

    // Copied by hand, no markArrived: found by the next tick.
    disk.files = {"/late.png"};
    // Ticks come every 1000 ms from when the listener was added. The tick at 1000 ms missed the
    // file, nothing runs at 1999 ms, and the tick at 2000 ms finds it.
    clock.advance(999);
    EXPECT_EQ(calls, 0);
    clock.advance(1);
    EXPECT_EQ(calls, 1);
    // With its only missing path found, the presence stops polling.
    EXPECT_FALSE(presence.isPolling());
    presence.removeListener("/late.png", id);

    // Removing the last listener of a missing path stops the check.
    const auto other = presence.addListener("/gone.png", [] {});
    EXPECT_TRUE(presence.isPolling());
    presence.removeListener("/gone.png", other);
    EXPECT_FALSE(presence.isPolling());
    // No exists test runs after polling stops, even across five periods.
    const int testsBefore = disk.tests;
    clock.advance(5000);
    EXPECT_EQ(disk.tests, testsBefore);
}

TEST_F(PresenceFixture, ArrivedButMissingIsWatched)
{
    int calls = 0;
    const auto id = presence.addListener("/x.png", [&] { ++calls; });
    presence.markPending({"/x.png"});
    presence.markArrived("/x.png"); // the download failed to leave a file
    // markArrived calls listeners even though no file exists. The path then falls back to polling,
    // and the tick that finds the file makes the third call.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(presence.isPolling());
    disk.files = {"/x.png"};
    clock.advance(1000);
    EXPECT_EQ(calls, 3);
    presence.removeListener("/x.png", id);
}

// The first listener removes itself while markPending calls it, and the second still runs. On
// arrival only the second is left, so the count goes from 2 to 3.
TEST_F(PresenceFixture, ListenersMayRemoveThemselvesWhileCalled)
{
    int calls = 0;
    MediaPresence::ListenerId id = 0;
    id = presence.addListener("/p.png", [&] {
        ++calls;
        presence.removeListener("/p.png", id);
    });
    presence.addListener("/p.png", [&] { ++calls; });
    presence.markPending({"/p.png"});
    EXPECT_EQ(calls, 2);
    presence.markArrived("/p.png");
    EXPECT_EQ(calls, 3);
}

TEST_F(PresenceFixture, ArrivalWatchCallsOnce)
{
    disk.files = {"/here.png"};
    int arrivals = 0;
    // One path is already present, so the watch fires on the next event-loop turn and then cancels
    // itself. The later arrival of /missing.png does not call it again, and the duplicate path
    // changes nothing.
    MediaArrivalWatch watch(presence, {"/missing.png", "/here.png", "/here.png"}, [&] { ++arrivals; });
    EXPECT_EQ(arrivals, 0) << "called back on the next turn, not inside the constructor";
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals, 1);
    disk.files << "/missing.png";
    clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(watch.isCancelled());

    int later = 0;
    {
        MediaArrivalWatch gone(presence, {"/here.png"}, [&] { ++later; });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(later, 0) << "a watch destroyed before its turn stays silent";

    // No path is present yet, so the call comes from the poll tick itself, with no event-loop turn
    // needed.
    MediaArrivalWatch waiting(presence, {"/slow.png"}, [&] { ++later; });
    disk.files << "/slow.png";
    clock.advance(1000);
    EXPECT_EQ(later, 1);
}

// Per-role sync of output windows on the fake clock.
#include "live/output_window_sync.h"

#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QFuture>

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;

namespace {

// Wires the sync service to a fake clock; trySync records each assessment handed over and answers
// with nextResult, so tests can count sends and simulate a delivery that failed.
struct SyncFixture : ::testing::Test {
    test::FakeClock clock;
    OutputWindowSyncService service{clock};
    QList<OutputWindowSyncAssessment> sent;
    // Read when the send runs, not when trySync is built, so changing it between requests affects
    // the next send.
    bool nextResult = true;

    OutputWindowSyncService::TrySync trySync()
    {
        // The sync options are ignored, and the future is already finished, so the service learns
        // the result without any clock advance.
        return [this](const OutputWindowSyncAssessment &a, OutputSyncOptions) {
            sent.append(a);
            return QtFuture::makeReadyFuture(nextResult);
        };
    }

    // Every state shares display id d1 and height 1080; varying title changes only the content,
    // varying width changes only the display.
    ManagedOutputWindowState state(const QString &title, double width = 1920)
    {
        OutputDisplayInfo d;
        d.id = QStringLiteral("d1");
        d.width = width;
        d.height = 1080;
        ManagedOutputScene s;
        s.title = title;
        return {ManagedOutputRole::audience, d, s};
    }

    // The last callback answers true for every role; the inactive-role test passes false there
    // instead and expects nothing sent. processEvents runs any queued work the request posted.
    void request(const ManagedOutputWindowState &st, bool force = false)
    {
        service.requestSync(
            service.assess(st, force), trySync(), [] { return false; }, [](ManagedOutputRole) { return true; });
        QCoreApplication::processEvents();
    }

    // advance(0) fires timers already due without moving time, then queued events are delivered.
    void settle()
    {
        clock.advance(0);
        QCoreApplication::processEvents();
    }
};

} // namespace

// The forced first request goes out immediately; the next three are held and merged, giving 3
// debounced and 2 coalesced requests, one flush, and two successful syncs in total.
TEST_F(SyncFixture, BurstOfContentChangesGivesOneSend)
{
    request(state(QStringLiteral("a")), true); // first configure of a new window
    ASSERT_EQ(sent.size(), 1);
    for (const char *title : {"b", "c", "d"}) {
        request(state(QString::fromLatin1(title)));
        clock.advance(10);
        QCoreApplication::processEvents();
    }
    // Only 10 ms have passed since "d", and still only the forced send has gone.
    EXPECT_EQ(sent.size(), 1);
    clock.advance(30); // 40 ms after the last request
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 2);
    // The flushed send carries the newest title, so merged requests keep only the latest state.
    EXPECT_EQ(sent.last().state.scene->title, QStringLiteral("d"));
    const auto diag = service.diagnostics(ManagedOutputRole::audience);
    EXPECT_EQ(diag.debouncedRequests, 3);
    EXPECT_EQ(diag.coalescedRequests, 2);
    EXPECT_EQ(diag.flushes, 1);
    EXPECT_EQ(diag.successfulSyncs, 2);

    request(state(QStringLiteral("d"))); // nothing changed
    settle();
    EXPECT_EQ(sent.size(), 2);
    // Content matching what was last sent successfully is counted as skipped instead of sent.
    EXPECT_EQ(service.diagnostics(ManagedOutputRole::audience).skippedIdenticalSyncs, 1);
}

// A width change (1920 to 1280) is sent without waiting and is not marked forced; the "b" content
// request still pending is dropped, since nothing more goes out after 100 ms.
TEST_F(SyncFixture, DisplayChangeGoesAtOnceAndDropsPending)
{
    request(state(QStringLiteral("a")), true);
    request(state(QStringLiteral("b")));
    request(state(QStringLiteral("b"), 1280));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_FALSE(sent.last().force);
    clock.advance(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.size(), 2);
}

// The flushed send of "b" fails, so a later identical "b" request is not treated as already
// delivered and is sent again.
TEST_F(SyncFixture, FailedSendIsRetried)
{
    request(state(QStringLiteral("a")), true);
    nextResult = false;
    request(state(QStringLiteral("b")));
    clock.advance(40);
    QCoreApplication::processEvents();
    ASSERT_EQ(sent.size(), 2);
    nextResult = true;
    request(state(QStringLiteral("b"))); // same content, but it never arrived
    clock.advance(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.size(), 3);
}

// The first call reports the role inactive; the second has no display. Neither may send, even
// after the debounce window has passed.
TEST_F(SyncFixture, InactiveOrDisplaylessRolesAreNotSent)
{
    service.requestSync(
        service.assess(state(QStringLiteral("a")), false), trySync(), [] { return false; },
        [](ManagedOutputRole) { return false; });
    auto st = state(QStringLiteral("a"));
    st.display.reset();
    request(st);
    settle();
    clock.advance(100);
    EXPECT_TRUE(sent.isEmpty());
}

// After dispose the pending "b" is never flushed; only the forced first send remains.
TEST_F(SyncFixture, DisposedServiceDoesNotFlush)
{
    request(state(QStringLiteral("a")), true);
    request(state(QStringLiteral("b")));
    service.dispose();
    clock.advance(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent.size(), 1);
}

// The scene signature joins fields with U+0001; a slide gives 65 separators, and no scene gives an
// empty string. updatedAt is compared, element contents are not.
TEST(OutputSignatures, WhatCountsAsAChange)
{
    ManagedOutputScene base;
    base.slide =
        OJson::parse(R"({"id":"s1","updatedAt":5,"name":"A","elements":[{},{}],"background":{"colorValue":1}})");
    const QString sig = managedOutputSceneContentSignature(base);
    EXPECT_EQ(sig.count(QChar(0x0001)), 65);
    EXPECT_EQ(managedOutputSceneContentSignature(std::nullopt), QString());

    ManagedOutputScene touched = base;
    (*touched.slide)["updatedAt"] = 6;
    EXPECT_NE(managedOutputSceneContentSignature(touched), sig);
    ManagedOutputScene detail = base;
    (*detail.slide)["elements"][0]["text"] = "x"; // element details alone are not compared
    EXPECT_EQ(managedOutputSceneContentSignature(detail), sig);

    OutputDisplayInfo d;
    d.id = QStringLiteral("d");
    d.width = 1920;
    d.scaleFactor = 1.5;
    // The display signature joins its fields with |, printing numbers with one decimal, so the
    // unset ones appear as 0.0.
    EXPECT_EQ(outputDisplaySignature(d), QStringLiteral("d|0.0|0.0|1920.0|0.0|1.5"));
    EXPECT_EQ(outputDisplaySignature(std::nullopt), QString());
}

// Both the live slide and the preload slides are checked. A non-blank background videoPath or an
// element whose type trims to "video" counts; a blank path, autoplay set to false, or wrongly
// typed fields do not, and none of them throws.
TEST(OutputSignatures, DynamicVideo)
{
    struct Case {
        const char *slide;
        bool video;
    } cases[] = {
        {R"({"background":{"videoPath":"/v.mp4"}})", true},
        {R"({"background":{"videoPath":"  ","videoMediaKey":"k","videoAutoplay":false}})", false},
        {R"({"elements":[{"type":" video ","filePath":"/a.mp4"}]})", true},
        {R"({"elements":[{"type":"video","filePath":"/a.mp4","autoplay":false}]})", false},
        {R"({"elements":"bad","background":7})", false},
    };
    for (const auto &c : cases) {
        ManagedOutputScene s;
        s.slide = OJson::parse(c.slide);
        EXPECT_EQ(managedOutputSceneHasDynamicVideo(s), c.video) << c.slide;
        ManagedOutputScene pre;
        pre.preloadSlides = {OJson::parse(c.slide)};
        EXPECT_EQ(managedOutputSceneHasDynamicVideo(pre), c.video) << c.slide;
    }
    EXPECT_FALSE(managedOutputSceneHasDynamicVideo(std::nullopt));
}

/*
 * These tests drive a PpImportController through its state variant: scan to preview, start through
 * importing text and copying media to done, and also cancel, failure and reset. The fixture builds
 * the controller from a Services bundle of callbacks. The database getter can return null, and the
 * in-use set is always empty. The scanner is either the real background scan or a QPromise that
 * the test resolves itself, and two callbacks record what the controller announces. Scan and
 * import results arrive through futures, so the tests pump the event loop with waitFor or block
 * with test::await before reading the state through is<>.
 */
#include "pp_import_fixture.h"

#include <QPromise>

using namespace tavix;
using namespace tavix::ppimport;
using pptest::sharedData;

namespace {

class PpController : public pptest::PpImportFixture {
protected:
    // Replaced by each fake scan; the test ends it with addResult or setException followed by
    // finish, so it decides when and how the scan completes.
    std::optional<QPromise<pp7::PpScan>> pendingScan;
    QStringList presetsChangedFor;
    int mediaChanged = 0;
    // Read each time the database callback runs, so turning it off mid-test affects the very next
    // start.
    bool withDatabase = true;

    std::unique_ptr<PpImportController> make(bool realScanner = true)
    {
        PpImportController::Services s;
        // A no-op deleter lets the shared_ptr hand out the fixture's database without destroying
        // it.
        s.database = [this] {
            // Not owned: the fixture closes it.
            return withDatabase ? std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {})
                                : nullptr;
        };
        s.inUseIds = [] { return QSet<QString>(); };
        if (!realScanner) {
            // The fake scanner ignores the path; emplace discards any earlier promise, so only the
            // latest scan can be completed by the test.
            s.scanner = [this](const QString &) {
                pendingScan.emplace();
                pendingScan->start();
                return pendingScan->future();
            };
        } else {
            // Passes the fixture's temporary folder as the second argument to the real scan.
            s.scanner = [this](const QString &path) { return pp7::scanSource(path, dir.path()); };
        }
        s.presetsChanged = [this](const QString &w) { presetsChangedFor << w; };
        s.mediaChanged = [this] { ++mediaChanged; };
        return std::make_unique<PpImportController>(s);
    }

    // Polls done while processing events in 5 ms slices and gives up after 60 seconds; it returns
    // the final check, so a timeout becomes a failed assertion rather than a hang.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
};

// True when the controller's state variant currently holds alternative S.
template <class S> bool is(const PpImportController &c)
{
    return std::holds_alternative<S>(c.state());
}

} // namespace

TEST_F(PpController, ScanPreviewImportAndReport)
{
    auto c = make();
    QList<int> kinds;
    // Records the variant index at every changed signal, so the whole sequence of states can be
    // checked once the import ends.
    QObject::connect(c.get(), &PpImportController::changed, [&] { kinds << int(c->state().index()); });
    c->scan(sharedData("TestBild.probundle"));
    EXPECT_TRUE(is<PpImportScanning>(*c));
    ASSERT_TRUE(waitFor([&] { return is<PpImportPreview>(*c); }));
    // In preview the controller counts as busy although no import is running yet.
    EXPECT_TRUE(c->isBusy());
    EXPECT_FALSE(c->isRunning());

    // A second scan while the preview shows changes nothing.
    c->scan(sharedData("Test.pro"));
    ASSERT_TRUE(is<PpImportPreview>(*c));
    const pp7::PpScan scan = std::get<PpImportPreview>(c->state()).scan;
    EXPECT_EQ(scan.presentations.size(), 1);

    // start returns a future; awaiting it blocks until the import reaches its final state.
    test::await(c->start(planFor(scan, ws)));
    ASSERT_TRUE(is<PpImportDone>(*c));
    const PpImportReport report = std::get<PpImportDone>(c->state()).report;
    EXPECT_EQ(ppReportSummary(report), "1 presentation (0 songs), 0 playlists, 1 media file");
    EXPECT_EQ(mediaChanged, 1);
    // Scanning, preview, importing text, copying media (at least once), done.
    EXPECT_EQ(kinds.mid(0, 3), (QList<int>{1, 2, 3}));
    // The media step may announce progress several times, so only its presence is checked, and the
    // final announcement must be done.
    EXPECT_TRUE(kinds.contains(4));
    EXPECT_EQ(kinds.last(), 5);
    c->reset();
    EXPECT_TRUE(is<PpImportIdle>(*c));
}

TEST_F(PpController, CancellingAScanReturnsToIdleAndItsLateResultIsDropped)
{
    auto c = make(false);
    c->scan("/somewhere");
    ASSERT_TRUE(is<PpImportScanning>(*c));
    // Cancel moves to idle at once, while the pending scan is still open.
    c->cancel();
    EXPECT_TRUE(is<PpImportIdle>(*c));
    // Finishing the promise after cancel delivers a result the controller must drop; the two event
    // passes give any queued continuation its chance to run.
    pendingScan->addResult(pp7::PpScan{});
    pendingScan->finish();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(is<PpImportIdle>(*c));
}

TEST_F(PpController, FailuresBecomeTheFailedState)
{
    auto c = make(false);
    c->scan("/somewhere");
    // An exception set on the promise becomes the failed state carrying that exception's message.
    pendingScan->setException(std::make_exception_ptr(pp7::PpFormatException("The folder cannot be read.")));
    pendingScan->finish();
    ASSERT_TRUE(waitFor([&] { return is<PpImportFailed>(*c); }));
    EXPECT_EQ(std::get<PpImportFailed>(c->state()).message, "The folder cannot be read.");
    EXPECT_FALSE(c->isBusy()); // a new scan may start at once

    // From here the database getter returns null, so start goes straight to the failed state
    // without any plan content.
    withDatabase = false;
    test::await(c->start(PpImportPlan{}));
    ASSERT_TRUE(is<PpImportFailed>(*c));
    EXPECT_EQ(std::get<PpImportFailed>(c->state()).message, "Bad state: No database");
}

TEST_F(PpController, NewPresetsAreStoredAndAnnounced)
{
    auto c = make();
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("all-songs"), dir.path());
    // start accepts a plan without a prior scan, since the scan is made synchronously here.
    QFuture<void> running = c->start(planFor(scan, ws));
    // A second import started during the first is ignored.
    EXPECT_TRUE(c->start(planFor(scan, ws)).isFinished());
    test::await(running);
    ASSERT_TRUE(is<PpImportDone>(*c));
    // The library starts empty, so its presentation rows must equal the count the report gives.
    EXPECT_EQ(count("SELECT COUNT(*) FROM presentations"), std::get<PpImportDone>(c->state()).report.presentations);
    // Exactly one announcement, naming the workspace the plan imported into.
    EXPECT_EQ(presetsChangedFor, QStringList{ws});
    EXPECT_EQ(mediaChanged, 0); // no media step without media
    // More section presets than the defaults means the import stored new ones.
    EXPECT_GT(ppReadSectionPresets(db.get(), ws).size(), songs::defaultSongSectionPresets().size());
}

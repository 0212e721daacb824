// The import's widgets: the preview's choices and the plan it answers, the
// drop target, the progress card, the report and the Setup section, with
// light and dark grabs when TAVIX_SHOTS_DIR names a folder.
#include "pp_import_fixture.h"

#include "core/fonts/shipped_fonts.h"
#include "core/media/media_import.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/environment.h"
#include "ds4/popover.h"
#include "ds4/rows.h"
#include "ds4/settings_form.h"
#include "pp7/pp_local_install.h"
#include "ppimport/pp_import_texts.h"
#include "ppimport/view/pp_import_host.h"
#include "ppimport/view/pp_import_progress.h"
#include "ppimport/view/pp_import_section.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPromise>
#include <QSemaphore>
#include <QTest>
#include <QUrl>

using namespace tavix;
using namespace tavix::ppimport;
using pptest::sharedData;

namespace {

// Adds a shown 1280 by 800 window that hosts the import's dialogs and widgets, and builds
// controllers whose scanner is either real or a promise held by the test.
class PpImportViews : public pptest::PpImportFixture {
protected:
    QWidget window;
    std::optional<QPromise<pp7::PpScan>> pendingScan;
    // Read at every scan call, so a test sets it before triggering a scan.
    bool realScanner = true;

    void SetUp() override
    {
        PpImportFixture::SetUp();
        core::registerShippedFonts();
        // Forces reduced motion for the run; TearDown clears the override again with nullopt.
        ds4::Ds4Environment::instance().setReducedMotionOverride(true);
        // The theme follows shotTheme, so grabs come out in the appearance they are named after.
        ds4::Ds4Environment::instance().setTheme(
            ds4::Ds4Theme::forAppearance(shotTheme() == "dark" ? ds4::Ds4Appearance::dark : ds4::Ds4Appearance::light));
        window.resize(1280, 800);
        window.show();
        // Makes the window active so that the simulated clicks reach it as they would in use.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override
    {
        // Deletes any overlay routes still open on the window before restoring the theme and the
        // motion setting and closing the database.
        for (auto *r : ds4::Ds4OverlayRoute::routesOf(&window))
            delete r;
        ds4::Ds4Environment::instance().setTheme(ds4::Ds4Theme::forAppearance(ds4::Ds4Appearance::light));
        ds4::Ds4Environment::instance().setReducedMotionOverride(std::nullopt);
        PpImportFixture::TearDown();
    }

    std::unique_ptr<PpImportController> controller(PpMediaImporterFactory media = {})
    {
        PpImportController::Services s;
        // The no-op deleter shares the fixture's database without taking ownership of it.
        s.database = [this] { return std::shared_ptr<core::TavixDatabase>(db.get(), [](core::TavixDatabase *) {}); };
        // Both branches return the same future type, so the lambda has one return type.
        s.scanner = [this](const QString &path) {
            if (realScanner)
                return pp7::scanSource(path, dir.path());
            pendingScan.emplace();
            pendingScan->start();
            return pendingScan->future();
        };
        s.mediaImporter = std::move(media);
        return std::make_unique<PpImportController>(s);
    }

    // Searches the overlay routes first, because previews and reports open in them rather than as
    // plain children, then the window itself; returns null when neither holds the name.
    template <class T = QWidget> T *find(const QString &name)
    {
        for (auto *r : ds4::Ds4OverlayRoute::routesOf(&window)) {
            if (auto *w = r->findChild<T *>(name))
                return w;
        }
        return window.findChild<T *>(name);
    }

    // Runs the event loop for a fixed time and also flushes deferred deletes, so widgets closed
    // with deleteLater are gone before the next find.
    static void spin(int ms = 50)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }
    // An ASSERT inside a helper returns only from the helper, so the calling test goes on after
    // recording the failure.
    static void tap(QWidget *w)
    {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // A grab of the window with whatever it shows, in the appearance that
    // TAVIX_SHOTS_THEME names (light unless "dark").
    void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("TAVIX_SHOTS_DIR");
        // Without a shots folder nothing is grabbed, so the tests also run without producing
        // images.
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Fills the background with the theme's canvas colour so the grab doesn't show the default
        // palette.
        window.setPalette(QPalette(QColor(ds4::ds4ColorsOf(&window).canvas)));
        window.setAutoFillBackground(true);
        spin(100);
        // Saved as name-theme.png, for example preview-dark.png.
        window.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name, shotTheme())));
    }
    // Any value other than "dark", including an unset variable, gives light.
    static QString shotTheme() { return qEnvironmentVariable("TAVIX_SHOTS_THEME") == "dark" ? "dark" : "light"; }
};

} // namespace

TEST_F(PpImportViews, PreviewOffersWhatTheScanFoundAndAnswersWithThePlan)
{
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("TestPlaylist.proplaylist"), dir.path());
    ASSERT_EQ(scan.playlists.size(), 1);
    // Left unfinished so the "already imported" check for the current target stays pending until
    // the test answers it.
    QPromise<bool> before;
    before.start();
    QStringList asked;
    std::optional<std::optional<PpImportPlan>> answer;
    // Arguments: the parent, the current target, a per-target check of whether this source was
    // imported before, the list of targets, the scan and the callback that receives the plan.
    showPpImportPreview(
        &window, "org.default",
        [&](const QString &ws) {
            asked << ws;
            // Only the current target gets the held future; any other target answers false at
            // once.
            return ws == "org.default" ? before.future() : QtFuture::makeReadyFuture(false);
        },
        {{"church.x", "Church"}, {"org.default", "This computer"}}, scan,
        [&](std::optional<PpImportPlan> plan) { answer = plan; });
    spin();

    const QString library = scan.presentations.first().library;
    auto *libraryToggle = find<ds4::Ds4ToggleRow>("pp-library-" + library);
    auto *playlistToggle = find<ds4::Ds4ToggleRow>("pp-playlist-" + scan.playlists.first().id);
    auto *import = find<ds4::Ds4Button>("pp-import-confirm");
    ASSERT_TRUE(libraryToggle && playlistToggle && import);
    EXPECT_TRUE(libraryToggle->value());
    EXPECT_TRUE(find("pp-import-into"));
    // Only the current target has been asked so far; no other target is checked before it is
    // chosen.
    EXPECT_EQ(asked, QStringList{"org.default"});

    // "Already imported" only once the check for this target said yes.
    auto *duplicates = find("pp-duplicates");
    ASSERT_TRUE(duplicates);
    EXPECT_FALSE(duplicates->isVisible());
    before.addResult(true);
    before.finish();
    spin();
    EXPECT_TRUE(duplicates->isVisible());
    shoot("preview");

    // Nothing chosen: Import does nothing; one choice back: it imports.
    tap(libraryToggle);
    tap(playlistToggle);
    EXPECT_FALSE(import->isInteractive());
    tap(playlistToggle);
    EXPECT_TRUE(import->isInteractive());
    auto *policy = duplicates->findChild<ds4::Ds4SegmentedControl *>();
    ASSERT_TRUE(policy);
    // By the final expectation, segment 2 selects keepBoth.
    tap(policy->segmentWidget(2));
    tap(import);
    // The longer spin lets the dialog finish closing and deliver its answer.
    spin(400);
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    const PpImportPlan &plan = **answer;
    EXPECT_TRUE(plan.selectedLibraries.isEmpty());
    EXPECT_EQ(plan.selectedPlaylistIds, QSet<QString>{scan.playlists.first().id});
    EXPECT_EQ(plan.workspaceId, "org.default");
    EXPECT_EQ(plan.policy, PpDuplicatePolicy::keepBoth);
}

TEST_F(PpImportViews, WithOneLibraryThereIsNoTargetPickerAndCancelAnswersNothing)
{
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("Test.pro"), dir.path());
    std::optional<std::optional<PpImportPlan>> answer;
    showPpImportPreview(
        &window, "org.default", [](const QString &) { return QtFuture::makeReadyFuture(false); },
        {{"org.default", "This computer"}}, scan, [&](std::optional<PpImportPlan> plan) { answer = plan; });
    spin();
    EXPECT_FALSE(find("pp-import-into"));
    // No toggle carries the playlist prefix with an empty id.
    EXPECT_FALSE(find("pp-playlist-"));
    tap(find("pp-import-cancel"));
    spin(400);
    ASSERT_TRUE(answer.has_value());
    // Cancel calls back with an empty plan rather than not calling back at all.
    EXPECT_FALSE(answer->has_value());
}

TEST_F(PpImportViews, DropImportsTheFirstSourceOnlyWhileIdle)
{
    realScanner = false;
    auto c = controller();
    // The host takes a getter for the current target; its other two parts stay empty.
    PpImportHost host(&window, *c, {[] { return QString("org.default"); }, {}, {}});
    // Sends a drag enter and then a drop carrying the paths as local file URLs, as a real drag
    // would.
    const auto drop = [&](const QStringList &paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&window, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&window, &event);
    };
    // A text file is not an importable source, so the controller stays idle.
    drop({dir.write("notes.txt", "words")});
    EXPECT_TRUE(std::holds_alternative<PpImportIdle>(c->state()));
    drop({sharedData("all-songs"), sharedData("Test.pro"), sharedData("TestBild.probundle")});
    ASSERT_TRUE(std::holds_alternative<PpImportScanning>(c->state()));
    // The fake scanner ignores the path, so the test supplies the all-songs result itself.
    pendingScan->addResult(pp7::scanSourceNow(sharedData("all-songs"), dir.path()));
    pendingScan->finish();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<PpImportPreview>(c->state()); }));
    spin();
    EXPECT_TRUE(find("pp-import-preview"));
    // A drop while the preview is open does nothing.
    drop({sharedData("Test.pro")});
    // The preview still holds the first scan's presentation count, so the second drop replaced
    // nothing.
    EXPECT_EQ(std::get<PpImportPreview>(c->state()).scan.presentations.size(),
              pp7::scanSourceNow(sharedData("all-songs"), dir.path()).presentations.size());
}

TEST_F(PpImportViews, ProgressCardFollowsTheImportAndTheReportEndsIt)
{
    // Copying state {2, 5} reads "3 of 5": the title names the file in progress, one past the
    // finished count.
    EXPECT_EQ(ppProgressTitle(PpImportCopyingMedia{2, 5, "c.png"}), "Copying media 3 of 5");
    EXPECT_EQ(ppProgressTitle(PpImportImportingText{}), "Importing words…");
    EXPECT_EQ(ppProgressTitle(PpImportIdle{}), "");

    // The copy waits until the test has looked at the card.
    QSemaphore copying, go;
    auto c = controller([&](core::TavixDatabase *d, const QString &ws) -> PpMediaImporter {
        const PpMediaImporter real = defaultPpMediaImporter(d, ws);
        return [&, real](const QString &path, const core::MediaImportOptions &o) {
            copying.release();
            go.acquire();
            return real(path, o);
        };
    });
    PpImportHost host(&window, *c, {[] { return QString("lib-a"); }, {}, {}});
    Ds4PpImportProgress *card = host.progress();
    EXPECT_FALSE(card->isVisible());
    const pp7::PpScan scan = pp7::scanSourceNow(sharedData("TestBild.probundle"), dir.path());
    QFuture<void> done = c->start(planFor(scan, ws));
    // Continues only once a copy has started and is blocked.
    ASSERT_TRUE(waitFor([&] { return copying.available() > 0; }));
    ASSERT_TRUE(waitFor([&] { return card->title() == "Copying media 1 of 1"; }));
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->detail(), "test-background.png");
    // Nothing is finished yet, so the fraction for the single file is 0.
    EXPECT_EQ(card->fraction(), 0.0);
    const QRect box = card->geometry();
    // The card sits 16 units, after pixel rounding, from the right and bottom edges; right() and
    // bottom() are inclusive, hence the minus 1.
    EXPECT_EQ(window.width() - box.right() - 1, ds4::ds4PxRound(16));
    EXPECT_EQ(window.height() - box.bottom() - 1, ds4::ds4PxRound(16));
    shoot("progress");
    // Releasing go lets the held copy finish and the import end.
    go.release();
    test::await(done);
    spin();
    EXPECT_FALSE(card->isVisible());

    // The report shows the summary; Done returns the controller to idle.
    ASSERT_TRUE(find("pp-import-report"));
    QStringList texts;
    for (auto *label : find("pp-import-report")->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("1 presentation (0 songs), 0 playlists, 1 media file"));
    shoot("report");
    // Done on the report returns the controller to idle.
    tap(find("pp-report-done"));
    spin(400);
    EXPECT_TRUE(std::holds_alternative<PpImportIdle>(c->state()));
}

TEST_F(PpImportViews, SetupSectionFollowsTheController)
{
    realScanner = false;
    auto c = controller();
    // One install folder, 12 presentations, no playlist count, and 1610612736 bytes, which is 1.5
    // times 1024 cubed and is shown as 1.5 GB.
    pp7::PpLocalInstall install{{dir.path()}, pp7::PpInstallSummary{12, std::nullopt, 1610612736}};
    QStringList chosen;
    // The picker records whether a folder or a file was asked for and always returns Test.pro.
    auto *section = new Ds4PpImportSection(
        *c, QtFuture::makeReadyFuture(std::optional(install)),
        [&](QWidget *, bool folder) -> std::optional<QString> {
            chosen << (folder ? "folder" : "file");
            return sharedData("Test.pro");
        },
        &window);
    section->setGeometry(20, 20, 720, 400);
    section->show();
    spin();
    const auto value = [&] { return section->findChild<QLabel *>("pp-install-text"); };
    ASSERT_TRUE(value());
    EXPECT_EQ(value()->text(), "ProPresenter found on this computer: 12 presentations, 1.5 GB of media.");
    auto button = [&](const QString &key) { return section->findChild<ds4::Ds4Button *>(key); };
    EXPECT_EQ(button("pp-import-local")->label(), "Import…");
    EXPECT_TRUE(button("pp-import-file")->isInteractive());
    shoot("section");

    // The local import starts a scan held by the promise; while it runs, the button reads
    // "Reading…" and the folder button is disabled too.
    tap(button("pp-import-local"));
    spin();
    EXPECT_EQ(button("pp-import-local")->label(), "Reading…");
    EXPECT_FALSE(button("pp-import-local")->isInteractive());
    EXPECT_FALSE(button("pp-import-folder")->isInteractive());

    // Failing the scan must re-enable the buttons as soon as the state changes.
    pendingScan->setException(std::make_exception_ptr(pp7::PpFormatException("The folder cannot be read.")));
    pendingScan->finish();
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<PpImportFailed>(c->state()); }));
    spin();
    EXPECT_TRUE(button("pp-import-folder")->isInteractive()); // enabled again at once
    // The folder button asks the picker for a folder and scans the returned path straight away.
    tap(button("pp-import-folder"));
    EXPECT_EQ(chosen, QStringList{"folder"});
    EXPECT_TRUE(std::holds_alternative<PpImportScanning>(c->state()));

    // Without an install only the "From files" row is shown.
    Ds4PpImportSection bare(*c, QtFuture::makeReadyFuture(std::optional<pp7::PpLocalInstall>()), {}, &window);
    spin();
    EXPECT_FALSE(bare.findChild<ds4::Ds4Button *>("pp-import-local"));
    EXPECT_TRUE(bare.findChild<ds4::Ds4Button *>("pp-import-file"));
}

TEST(PpImportTexts, SizesCountsAndDrops)
{
    // 1073741824 is 1024 cubed and shows as "1.0 GB" with one decimal; 1572864 is 1.5 times 1024
    // squared and rounds to "2 MB".
    EXPECT_EQ(formatPpBytes(1073741824), "1.0 GB");
    EXPECT_EQ(formatPpBytes(1572864), "2 MB");
    // 1000 bytes and 1 byte both show "1 KB", so any non-zero amount under 1 KB rounds up, while 0
    // stays "0 KB".
    EXPECT_EQ(formatPpBytes(1000), "1 KB");
    EXPECT_EQ(formatPpBytes(0), "0 KB");
    EXPECT_EQ(formatPpBytes(1), "1 KB");
    EXPECT_EQ(ppInstallText(std::nullopt), "ProPresenter found on this computer (Tavix couldn't count what's in it).");
    EXPECT_EQ(ppInstallText(pp7::PpInstallSummary{3, 2, 0}),
              "ProPresenter found on this computer: 3 presentations, 2 playlists, 0 KB of media.");
    // Only the first path is considered: if it is not importable the answer is nullopt even when a
    // later path would be.
    EXPECT_EQ(ppImportablePath({}), std::nullopt);
    EXPECT_EQ(ppImportablePath({"/etc/hostname", pptest::sharedData("Test.pro")}), std::nullopt);
    EXPECT_EQ(ppImportablePath({pptest::sharedData("Test.pro"), "/etc/hostname"}), pptest::sharedData("Test.pro"));

    pp7::PpScan scan;
    scan.presentations.resize(3);
    scan.presentations[0].presentation.kind = pp7::PpKind::song;
    scan.presentations[1].presentation.kind = pp7::PpKind::song;
    scan.playlists.resize(2);
    // 340 times 1048576 bytes shows as "340 MB"; the third presentation keeps its default kind and
    // counts as "other".
    scan.mediaBytes = 340 * 1048576LL;
    EXPECT_EQ(ppScanCounts(scan), "2 songs, 1 other presentation, 2 playlists, 340 MB of media");
}

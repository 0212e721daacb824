/*
 * Tests the boot card's geometry and status text, the boot gate's error card and hand-over, and
 * whole Boot runs against a temporary data folder. The Boot runs cover the step order, removal of
 * a session setting kept in the clear, refusal of a newer library without changing its bytes, the
 * uncreatable-folder message, and a second copy on the same folder. bootFailureInWords is tested
 * for how errors map to user sentences. FixedResolver pins install paths to the test root, and
 * BootFixture builds Boot with no seed bundle and no Bible asset, recording each step from the
 * progress signal.
 */
#include "app/boot.h"
#include "app/boot_screen.h"
#include "core/database/sql_connection.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "support/temp_data_dir.h"

#include <QException>

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tavix;
using namespace tavix::app;

namespace {

class FixedResolver : public core::AppInstallPathsResolver {
public:
    // Every resolved install path sits under this one root, so boot touches only the temporary
    // folder.
    explicit FixedResolver(QString root) : m_root(std::move(root)) {}
    core::AppInstallPaths resolve() const override { return core::AppInstallPaths::forRoot(m_root); }

private:
    QString m_root;
};

TEST(BootScreen, CardFillsOnlyAWindowOfItsOwnSize)
{
    // A window at 562×338 counts as filled by the card, one at 565×340 does not.
    EXPECT_TRUE(bootCardFillsWindow({562, 338}));
    EXPECT_FALSE(bootCardFillsWindow({565, 340}));

    BootProgress progress;
    MigratingFlag migrating;
    BootScreen screen(&progress, &migrating, false);
    // At 1280×800 the 560×340 card is centred at full size: (1280−560)/2 = 360 and (800−340)/2 =
    // 230. At 280×340 it is halved to 280×170 and centred vertically at (340−170)/2 = 85.
    const struct {
        QSize window;
        QRectF card;
    } cases[] = {
        {{560, 340}, {0, 0, 560, 340}},
        {{1280, 800}, {360, 230, 560, 340}}, // never scaled up
        {{280, 340}, {0, 85, 280, 170}},     // scaled down to fit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.width());
        screen.resize(c.window);
        EXPECT_EQ(screen.cardRect(), c.card);
    }
}

TEST(BootScreen, StatusFollowsStepAndMigration)
{
    BootProgress progress;
    MigratingFlag migrating;
    BootScreen screen(&progress, &migrating, true);
    EXPECT_EQ(screen.statusText(), "Preparing Tavix…");
    progress.advance(BootStep::loadingBibles);
    EXPECT_EQ(screen.statusText(), "Loading Bibles…");
    // loadingBibles maps to a progress value of 0.6, read at once because nothing animates.
    EXPECT_DOUBLE_EQ(screen.progressValue(), 0.6); // reduced motion in tests: no animation
    migrating.set(true);
    // Once the migrating flag is set, it takes over the status text whatever the step.
    EXPECT_EQ(screen.statusText(), "Updating your library…");
}

TEST(BootGate, ErrorCardQuitsAndHandOverShowsTheApp)
{
    BootProgress progress;
    MigratingFlag migrating;
    BootGate gate(&progress, &migrating, false);
    gate.resize(560, 340);
    int quits = 0;
    gate.bootFailed("This library was saved by a newer version of Tavix.", [&] { ++quits; });
    // The quit button is found by its object name, and clicking it must call the callback passed
    // to bootFailed exactly once.
    auto *quit = gate.findChild<QWidget *>("boot-quit");
    ASSERT_NE(quit, nullptr);
    QTest::mouseClick(quit, Qt::LeftButton);
    EXPECT_EQ(quits, 1);

    BootGate ok(&progress, &migrating, false);
    ok.resize(560, 340);
    std::function<void()> finishHandOver;
    ok.bootSucceeded([](QWidget *parent) { return new QWidget(parent); },
                     [&](auto, std::function<void()> done) { finishHandOver = done; });
    ASSERT_NE(ok.app(), nullptr);
    // Until shown: laid out at the hand-over size, deaf to the pointer, card on top.
    EXPECT_EQ(ok.app()->size(), QSize(1280, 800));
    EXPECT_TRUE(ok.app()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_NE(ok.bootScreen(), nullptr);
    // The hand-over starts asynchronously; the test waits up to a second for it to be requested.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(finishHandOver); }, 1000));
    finishHandOver();
    EXPECT_TRUE(ok.isAppShown());
    EXPECT_EQ(ok.bootScreen(), nullptr);
    // After the hand-over the app takes the gate's own size, receives the pointer again, and the
    // boot card is gone.
    EXPECT_EQ(ok.app()->size(), QSize(560, 340));
    EXPECT_FALSE(ok.app()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

struct BootFixture : ::testing::Test {
    test::TempDataDir tmp;
    QString root = tmp.filePath("Tavix");
    BootProgress progress;
    MigratingFlag migrating;
    QList<BootStep> steps;

    std::unique_ptr<Boot> makeBoot()
    {
        // Each progress change appends the current step, so steps ends up as the full sequence the
        // boot went through.
        QObject::connect(&progress, &BootProgress::changed, [this] { steps << progress.step(); });
        Boot::Dependencies deps;
        deps.resolver = std::make_shared<FixedResolver>(root);
        // The seed locator points at a folder that does not exist and the Bible path at a missing
        // file, so boot runs without seed content.
        deps.locator = std::make_shared<core::PackagedSeedBundleLocator>(QStringList{tmp.filePath("no-bundle")});
        deps.bibleAssetPath = tmp.filePath("no-bibles.json");
        return std::make_unique<Boot>(&progress, &migrating, deps);
    }
};

TEST_F(BootFixture, RunsEveryStepInOrderAndHandsOverAContext)
{
    auto boot = makeBoot();
    QSignalSpy ok(boot.get(), &Boot::succeeded);
    QSignalSpy failed(boot.get(), &Boot::failed);
    boot->start();
    // On a timeout, the message shows the failure text if boot reported one.
    ASSERT_TRUE(ok.wait(20000)) << (failed.isEmpty() ? "" : failed[0][0].toString().toStdString());
    EXPECT_EQ(steps, (QList<BootStep>{BootStep::openingLibrary, BootStep::loadingLibraries, BootStep::loadingBibles,
                                      BootStep::starting}));
    ASSERT_TRUE(boot->result().context);
    // The root starts empty, so the check-in must report that no library existed before.
    EXPECT_FALSE(boot->result().context->usageCheckinLibraryExisted());
    EXPECT_TRUE(boot->result().context->appLayout().isFirstLoadDone());
    EXPECT_FALSE(migrating.value());
    EXPECT_TRUE(QFile::exists(root + "/tavix.db"));
    boot->closeDatabase();
}

TEST_F(BootFixture, AnAccountSessionKeptInTheClearIsGoneAfterTheStart)
{
    {
        ASSERT_TRUE(QDir().mkpath(root));
        // A session is written as a raw setting before boot runs; after boot starts, the setting
        // must be absent.
        auto old = core::TavixDatabase::openAtPath(root + "/tavix.db", nullptr);
        old->setRawAppSetting("auth.session_fallback", "{\"token\":\"t\"}").waitForFinished();
        old->close();
    }
    auto boot = makeBoot();
    QSignalSpy ok(boot.get(), &Boot::succeeded);
    boot->start();
    ASSERT_TRUE(ok.wait(20000));
    EXPECT_EQ(boot->result().context->database()->getRawAppSetting("auth.session_fallback").result(), std::nullopt);
    boot->closeDatabase();
}

TEST_F(BootFixture, ALibraryFromANewerVersionStopsTheBootUntouched)
{
    QDir().mkpath(root);
    const QString dbPath = root + "/tavix.db";
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &db), SQLITE_OK);
    // The table and the user_version mark the file as written by a newer version, which the
    // expected message confirms.
    sqlite3_exec(db, "CREATE TABLE t(x); PRAGMA user_version = 13;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The bytes are captured before boot and compared after closeDatabase, showing that the
    // refused boot wrote nothing.
    const QByteArray before = test::TempDataDir::read(dbPath);

    auto boot = makeBoot();
    QSignalSpy failed(boot.get(), &Boot::failed);
    boot->start();
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed[0][0].toString(), "This library was saved by a newer version of Tavix.");
    boot->closeDatabase();
    EXPECT_EQ(test::TempDataDir::read(dbPath), before);
}

TEST_F(BootFixture, AnUncreatableDataFolderSaysWhy)
{
    // A plain file named blocker sits where the data folder's parent must be, so creating the
    // folder fails and the message names that file.
    tmp.write("blocker", "a file where the data folder must go");
    root = tmp.filePath("blocker/Tavix");
    auto boot = makeBoot();
    QSignalSpy failed(boot.get(), &Boot::failed);
    boot->start();
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed[0][0].toString(),
              "The library folder can't be created: " + tmp.filePath("blocker") + " is a file, not a folder.");
    // This failure must not be reported as the already-running kind.
    EXPECT_FALSE(boot->failedAsAlreadyRunning());
}

TEST_F(BootFixture, ASecondCopyOnTheSameDataFolderSaysTavixIsRunning)
{
    // The first boot keeps the library open and holds the folder until closeDatabase at the end.
    auto first = makeBoot();
    QSignalSpy ok(first.get(), &Boot::succeeded);
    first->start();
    ASSERT_TRUE(ok.wait(20000));

    // The second boot gets its own progress so its step can be checked on its own; the migrating
    // flag is shared.
    BootProgress progress2;
    Boot::Dependencies deps;
    deps.resolver = std::make_shared<FixedResolver>(root);
    deps.locator = std::make_shared<core::PackagedSeedBundleLocator>(QStringList{tmp.filePath("no-bundle")});
    deps.bibleAssetPath = tmp.filePath("no-bibles.json");
    Boot second(&progress2, &migrating, deps);
    QSignalSpy failed(&second, &Boot::failed);
    second.start();
    ASSERT_TRUE(failed.wait(20000));
    EXPECT_EQ(failed[0][0].toString(), "Tavix is already running. Only one copy can use this library at a time.");
    EXPECT_TRUE(second.failedAsAlreadyRunning());
    // The step stays at preparing, which shows the second copy failed before opening the library.
    EXPECT_EQ(progress2.step(), BootStep::preparing) << "the second copy opened nothing";
    first->closeDatabase();
}

TEST(BootFailureInWords, SentencesOnTheCardAndTheTechnicalTextInTheLog)
{
    // Each error is wrapped in an exception_ptr, as a failed boot would hand it over.
    const auto words = [](auto error) { return bootFailureInWords(std::make_exception_ptr(error)); };
    // The SQLite code chooses the sentence: BUSY means in use, FULL means the disk is full,
    // READONLY means it can't be written, and any other code gives the generic sentence that
    // points to the log.
    EXPECT_EQ(words(core::DatabaseError("database is locked (in: PRAGMA user_version)", SQLITE_BUSY)),
              "The library is in use by another program. Close it and start Tavix again.");
    EXPECT_EQ(words(core::DatabaseError("database or disk is full", SQLITE_FULL)),
              "The disk is full. Free some space and start Tavix again.");
    EXPECT_EQ(words(core::DatabaseError("attempt to write a readonly database", SQLITE_READONLY)),
              "The library file can't be written.");
    EXPECT_EQ(words(core::DatabaseError("no such table: x", SQLITE_ERROR)),
              "The library couldn't be opened. The log has the details.");
    // A FileSystemError's own sentence is shown as it is, while the path and system text stay out
    // of it.
    EXPECT_EQ(words(core::FileSystemError("The library folder can't be written.", "/srv/Tavix", "Permission denied")),
              "The library folder can't be written.");
    // Work run through QtConcurrent fails wrapped; the sentence inside counts.
    EXPECT_EQ(words(QUnhandledException(std::make_exception_ptr(
                  core::FileSystemError("The disk is full. Free some space and start Tavix again.", "/x", "ENOSPC")))),
              "The disk is full. Free some space and start Tavix again.");
    EXPECT_EQ(words(core::AlreadyRunningError(core::alreadyRunningMessage())), core::alreadyRunningMessage());
}

} // namespace

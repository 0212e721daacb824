// GeneralSettingsController: loading, changes, persistence.
#include "core/database/db_test_util.h"
#include "core/errors.h"
#include "core/settings/settings_keys.h"
#include "settings/general_settings_controller.h"

#include <QSignalSpy>

using namespace tavix::core;
using namespace tavix::settings;
using namespace tavix::test;

namespace {

// Uses db, dir, dbPath, open and settle from DatabaseFixture.
class GeneralSettingsControllerTest : public DatabaseFixture {
protected:
    // Reads the persisted document directly, so tests compare storage rather than the controller's
    // memory.
    GeneralSettings stored() { return await(getGeneralSettings(*db)); }
    // Waits for a future whose continuation runs on this thread.
    template <class T> void finish(QFuture<T> f)
    {
        // settle is pumped until the future completes, because its continuation needs this thread;
        // waitForFinished then rethrows any stored exception.
        while (!f.isFinished())
            settle(*db, 1);
        f.waitForFinished();
    }
};

TEST_F(GeneralSettingsControllerTest, LoadsTheStoredDocument)
{
    open();
    await(
        db->setRawAppSetting(settings_keys::generalSettings, R"({"showTooltips":false,"appearance":{"booth":true}})"));
    GeneralSettingsController controller(db.get());
    // Until the load completes, the controller reports the default values.
    EXPECT_TRUE(controller.settings().showTooltips) << "defaults while loading";
    finish(controller.loaded());
    EXPECT_FALSE(controller.settings().showTooltips);
    EXPECT_TRUE(controller.settings().appearance.booth);
}

TEST_F(GeneralSettingsControllerTest, ChangesReplaceTheStateAndWriteTheWholeDocument)
{
    open();
    GeneralSettingsController controller(db.get());
    QSignalSpy changed(&controller, &GeneralSettingsController::changed);
    // Issued before the load ended: applied on top of the loaded document.
    auto first = controller.setShowTooltips(false);
    finish(first);
    finish(controller.setAppearanceTheme(AppearanceTheme::light));
    finish(controller.setPerformanceProfile(PerformanceProfile::quality));
    // The NDI sender name is stored with its spaces, untrimmed.
    finish(controller.setNdiSenderName(" Hall "));
    finish(controller.setNdiResolutionPreset(NdiResolutionPreset::qhd540));
    finish(controller.setAudioDeviceId(QString("hw:2")));
    finish(controller.setAudioVolume(0.25));
    const GeneralSettings s = stored();
    EXPECT_FALSE(s.showTooltips);
    EXPECT_EQ(s.appearance.theme, AppearanceTheme::light);
    EXPECT_EQ(s.performanceProfile, PerformanceProfile::quality);
    EXPECT_EQ(s.ndiOutput.senderName, " Hall ");
    EXPECT_EQ(s.ndiOutput.resolutionPreset, NdiResolutionPreset::qhd540);
    EXPECT_EQ(s.audio.deviceId, "hw:2");
    EXPECT_EQ(s.audio.volume, 0.25);
    EXPECT_EQ(s, controller.settings());
    // At least one change signal per setter (seven); the load may add more.
    EXPECT_GE(changed.count(), 7);

    // Passing nullopt clears the stored audio device id.
    finish(controller.setAudioDeviceId(std::nullopt));
    EXPECT_EQ(stored().audio.deviceId, std::nullopt);
}

TEST_F(GeneralSettingsControllerTest, ToggleBoothTwiceWritesTwiceAndReturns)
{
    open();
    GeneralSettingsController controller(db.get());
    finish(controller.loaded());
    // Earlier activity is settled first so that only the toggles are counted.
    settle(*db);
    int writes = 0;
    QObject ctx;
    db->watchTables({"app_settings"}, &ctx, [&](const TableSet &) { ++writes; });
    finish(controller.toggleBoothMode());
    EXPECT_TRUE(stored().appearance.booth);
    finish(controller.toggleBoothMode());
    settle(*db);
    EXPECT_FALSE(stored().appearance.booth);
    // The second toggle is written even though it restores the original value: two toggles, two
    // writes.
    EXPECT_EQ(writes, 2);
}

TEST_F(GeneralSettingsControllerTest, PlacementIsWrittenOnlyWhenItChanges)
{
    open();
    GeneralSettingsController controller(db.get());
    finish(controller.setMainWindowPlacement(QString("0 0 1280 800|z0")));
    EXPECT_EQ(stored().mainWindowPlacement, "0 0 1280 800|z0");
    settle(*db);
    int writes = 0;
    QObject ctx;
    db->watchTables({"app_settings"}, &ctx, [&](const TableSet &) { ++writes; });
    // Re-setting the same placement writes nothing, and nullopt is ignored rather than clearing
    // the stored placement.
    finish(controller.setMainWindowPlacement(QString("0 0 1280 800|z0")));
    finish(controller.setMainWindowPlacement(std::nullopt));
    settle(*db);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(stored().mainWindowPlacement, "0 0 1280 800|z0");
}

TEST_F(GeneralSettingsControllerTest, WithoutADatabaseChangesStayInMemory)
{
    GeneralSettingsController controller(nullptr);
    EXPECT_TRUE(controller.isLoaded());
    auto f = controller.setBoothMode(true);
    // Without a database the returned future has already finished and the change is applied in
    // memory.
    EXPECT_TRUE(f.isFinished());
    EXPECT_TRUE(controller.settings().appearance.booth);
}

TEST_F(GeneralSettingsControllerTest, AFailedLoadFailsLaterChanges)
{
    QDir().mkpath(dir.filePath("data"));
    {
        QFile f(dbPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 2100 bytes of text (21 × 100) at the database path, so opening or loading it fails.
        f.write(QByteArray("not a database at all").repeated(100));
    }
    open();
    GeneralSettingsController controller(db.get());
    auto change = controller.setShowTooltips(false);
    while (!change.isFinished())
        QCoreApplication::processEvents();
    // The failed load makes a later change fail with UserFacingError, and the in-memory state
    // keeps its default.
    EXPECT_THROW(change.waitForFinished(), UserFacingError);
    EXPECT_TRUE(controller.settings().showTooltips);
}

} // namespace

// The live module's rows of the settings store, over a real SQLite file.
#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"
#include "live/live_settings.h"
#include "support/await.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using tavix::test::await;
namespace keys = core::settings_keys;

class LiveSettingsTest : public ::testing::Test {
protected:
    // Both helpers block on the database future, so each check sees the row as written.
    std::optional<QString> raw(const QString &key) { return await(db->getRawAppSetting(key)); }
    void store(const QString &key, const QString &text) { await(db->setRawAppSetting(key, text)); }

    tavix::test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db =
        core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {});
};

TEST_F(LiveSettingsTest, LiveOnSelectReadsOnlyTrue)
{
    // With no row stored the flag reads false.
    EXPECT_FALSE(await(readLiveOnSelect(*db)));
    // Only "true" counts, after trimming and in any case; "yes", "1", a JSON-quoted "true" and
    // empty text all read false.
    const std::pair<QString, bool> cases[] = {{"  True ", true}, {"TRUE", true},      {"true", true}, {"yes", false},
                                              {"1", false},      {"\"true\"", false}, {"", false}};
    for (const auto &[text, on] : cases) {
        SCOPED_TRACE(text.toStdString());
        store(keys::liveOnSelect, text);
        EXPECT_EQ(await(readLiveOnSelect(*db)), on);
    }
    // The writer stores lowercase "true" and "false" as plain text.
    await(writeLiveOnSelect(*db, true));
    EXPECT_EQ(raw(keys::liveOnSelect), "true");
    await(writeLiveOnSelect(*db, false));
    EXPECT_EQ(raw(keys::liveOnSelect), "false");
}

TEST_F(LiveSettingsTest, StageCameraIsKeptOutOfLibraryDocuments)
{
    const std::pair<QString, std::optional<QString>> stored[] = {
        {"\"cam-1\"", QString("cam-1")}, {"\"\"", std::nullopt}, {"42", std::nullopt}, {"cam", std::nullopt}};
    for (const auto &[text, id] : stored) {
        SCOPED_TRACE(text.toStdString());
        store(keys::stageVideoDevice, text);
        EXPECT_EQ(await(readStageVideoDeviceId(*db)), id);
    }
    // Writing an empty id removes the row rather than storing an empty string.
    await(writeStageVideoDeviceId(*db, QString("")));
    EXPECT_EQ(raw(keys::stageVideoDevice), std::nullopt);

    await(writeStageVideoDeviceId(*db, QString("usb \"cam\"")));
    // The id is written JSON-escaped, so inner quotes come back as \".
    EXPECT_EQ(raw(keys::stageVideoDevice), "\"usb \\\"cam\\\"\"");
    const OJson settings = OJson::parse(
        R"({"layout":"a","videoDeviceId":"old","otherLayouts":[{"videoDeviceId":"x","n":1},"keep",{"n":2}]})");
    // Writing a library's stage document strips videoDeviceId from the top level and from each
    // object in otherLayouts before storing.
    await(writeStageDisplayJson(*db, settings, QString("w1")));
    const auto stored1 = raw("workspace.w1.outputs.stage_display_settings");
    ASSERT_TRUE(stored1);
    EXPECT_FALSE(stored1->contains("videoDeviceId")) << stored1->toStdString();
    const auto read = await(readStageDisplayJson(*db, QString("w1")));
    ASSERT_TRUE(read);
    // Reading puts the global camera into the top level and into each object in otherLayouts; the
    // plain string "keep" is left alone, and the dump lists keys in sorted order.
    EXPECT_EQ(read->dump(), R"({"layout":"a","otherLayouts":[{"n":1,"videoDeviceId":"usb \"cam\""},"keep",)"
                            R"({"n":2,"videoDeviceId":"usb \"cam\""}],"videoDeviceId":"usb \"cam\""})");

    const auto fresh = await(readStageDisplayJson(*db, QString("w2")));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->dump(), R"({"videoDeviceId":"usb \"cam\""})")
        << "a library without a document still gets the camera";
    // Without a library id there is nothing to read, even though a camera is stored.
    EXPECT_FALSE(await(readStageDisplayJson(*db, std::nullopt)).has_value());
}

TEST_F(LiveSettingsTest, TypedStageSettingsCarryTheCameraAndFallBackToDefaults)
{
    await(writeStageVideoDeviceId(*db, QString("cam-2")));
    StageDisplaySettings settings;
    settings.showNotes = true;
    settings.videoDeviceId = QString("other");
    // The videoDeviceId passed in the settings is not what comes back; the stored global camera
    // replaces it on read.
    await(writeStageDisplaySettings(*db, settings, QString("w1")));
    const StageDisplaySettings read = await(readStageDisplaySettings(*db, QString("w1")));
    EXPECT_TRUE(read.showNotes);
    EXPECT_EQ(read.videoDeviceId, QString("cam-2"));

    // A document that is not a JSON object reads as the default settings, still carrying the
    // global camera.
    store("workspace.w1.outputs.stage_display_settings", "[not an object]");
    StageDisplaySettings defaults;
    defaults.videoDeviceId = QString("cam-2");
    EXPECT_EQ(await(readStageDisplaySettings(*db, QString("w1"))), defaults);
}

} // namespace
} // namespace tavix::live

// The settings store: keys, raw rows, typed documents and their fallbacks.
#include "core/settings/general_settings.h"
#include "core/settings/remote_control_settings.h"
#include "core/settings/settings_keys.h"
#include "database/db_test_util.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

using SettingsStoreTest = DatabaseFixture;

TEST(WorkspaceSettingKey, PrefixesTrimmedIdsOnly)
{
    EXPECT_EQ(TavixDatabase::workspaceSettingKey("macro.store", QString("  org.default ")),
              "workspace.org.default.macro.store");
    EXPECT_EQ(TavixDatabase::workspaceSettingKey("macro.store", QString("")), "macro.store");
    EXPECT_EQ(TavixDatabase::workspaceSettingKey("macro.store", QString(" \t")), "macro.store");
    EXPECT_EQ(TavixDatabase::workspaceSettingKey("macro.store", std::nullopt), "macro.store");
    EXPECT_EQ(TavixDatabase::workspaceSettingKey(" raw ", QString("w")), "workspace.w. raw ");
}

TEST_F(SettingsStoreTest, RawOperationsTrimKeysAndIgnoreBlankOnes)
{
    open();
    await(db->setRawAppSetting("  libraries.active  ", "org.default"));
    EXPECT_EQ(await(db->getRawAppSetting("libraries.active")), "org.default");
    const auto row = await(db->appSettings().selectOne("WHERE key = 'libraries.active'"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->updatedAt, clock.nowMs());
    EXPECT_EQ(await(db->getRawAppSetting("   ")), std::nullopt);
    await(db->setRawAppSetting(" ", "x"));
    EXPECT_TRUE(await(db->appSettings().select("WHERE key = '' OR key = ' '")).isEmpty());
    EXPECT_NO_THROW(await(db->deleteAppSetting("never.written")));
    await(db->deleteAppSetting(" libraries.active"));
    EXPECT_EQ(await(db->getRawAppSetting("libraries.active")), std::nullopt);
}

TEST_F(SettingsStoreTest, UnreadableDocumentsGiveTheFallbackAndStayStored)
{
    open();
    const QString stored[] = {"[1,2]",
                              "null",
                              "not json",
                              "\"text\"",
                              "{\"showTooltips\":\"no\"}",
                              "{\"performanceProfile\":7}",
                              "{\"ndiOutput\":{\"audienceEnabled\":\"yes\"}}",
                              ""};
    for (const QString &text : stored) {
        SCOPED_TRACE(text.toStdString());
        await(db->setRawAppSetting(settings_keys::generalSettings, text));
        EXPECT_EQ(await(getGeneralSettings(*db)), GeneralSettings{});
        EXPECT_EQ(await(db->getRawAppSetting(settings_keys::generalSettings)), text);
    }
    await(db->setRawAppSetting(settings_keys::remoteControlSettings, "{\"enabled\":true,\"accessToken\":5}"));
    EXPECT_EQ(await(getRemoteControlSettings(*db)), RemoteControlSettings{});
    await(db->setRawAppSetting(settings_keys::remoteControlSettings, "{\"enabled\":true,\"accessToken\":\" t0k \"}"));
    EXPECT_EQ(await(getRemoteControlSettings(*db)), (RemoteControlSettings{true, "t0k", ""}));
}

TEST_F(SettingsStoreTest, PerLibraryDocumentsUseTheirOwnKeys)
{
    open();
    RemoteControlSettings doc{true, "abc", "Desk"};
    await(db->writeSettingsDocument("presentation.settings", doc, QString("w1")));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.w1.presentation.settings")),
              "{\"enabled\":true,\"accessToken\":\"abc\",\"hostLabel\":\"Desk\"}");
    EXPECT_EQ(await(db->readSettingsDocument<RemoteControlSettings>("presentation.settings", QString("w1"))), doc);
    EXPECT_EQ(await(db->readSettingsDocument<RemoteControlSettings>("presentation.settings")), RemoteControlSettings{})
        << "without a workspace the plain (legacy) key is read";
}

TEST_F(SettingsStoreTest, LiveOnSelectReadsOnlyTrue)
{
    open();
    EXPECT_FALSE(await(db->getLiveOnSelectEnabled()));
    const std::pair<QString, bool> cases[] = {{"  True ", true}, {"TRUE", true},      {"true", true}, {"yes", false},
                                              {"1", false},      {"\"true\"", false}, {"", false}};
    for (const auto &[text, on] : cases) {
        SCOPED_TRACE(text.toStdString());
        await(db->setRawAppSetting(settings_keys::liveOnSelect, text));
        EXPECT_EQ(await(db->getLiveOnSelectEnabled()), on);
    }
    await(db->setLiveOnSelectEnabled(true));
    EXPECT_EQ(await(db->getRawAppSetting(settings_keys::liveOnSelect)), "true");
}

TEST_F(SettingsStoreTest, StageCameraIsKeptOutOfLibraryDocuments)
{
    open();
    const std::pair<QString, std::optional<QString>> stored[] = {
        {"\"cam-1\"", QString("cam-1")}, {"\"\"", std::nullopt}, {"42", std::nullopt}, {"cam", std::nullopt}};
    for (const auto &[text, id] : stored) {
        SCOPED_TRACE(text.toStdString());
        await(db->setRawAppSetting(settings_keys::stageVideoDevice, text));
        EXPECT_EQ(await(db->getStageVideoDeviceId()), id);
    }
    await(db->setStageVideoDeviceId(QString("")));
    EXPECT_EQ(await(db->getRawAppSetting(settings_keys::stageVideoDevice)), std::nullopt);

    await(db->setStageVideoDeviceId(QString("usb \"cam\"")));
    EXPECT_EQ(await(db->getRawAppSetting(settings_keys::stageVideoDevice)), "\"usb \\\"cam\\\"\"");
    const OJson settings = OJson::parse(
        R"({"layout":"a","videoDeviceId":"old","otherLayouts":[{"videoDeviceId":"x","n":1},"keep",{"n":2}]})");
    await(db->setStageDisplaySettingsJson(settings, QString("w1")));
    const auto raw = await(db->getRawAppSetting("workspace.w1.outputs.stage_display_settings"));
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->contains("videoDeviceId")) << raw->toStdString();
    const auto read = await(db->getStageDisplaySettingsJson(QString("w1")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dump(), R"({"layout":"a","otherLayouts":[{"n":1,"videoDeviceId":"usb \"cam\""},"keep",)"
                            R"({"n":2,"videoDeviceId":"usb \"cam\""}],"videoDeviceId":"usb \"cam\""})");

    const auto fresh = await(db->getStageDisplaySettingsJson(QString("w2")));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->dump(), R"({"videoDeviceId":"usb \"cam\""})")
        << "a library without a document still gets the camera";
    EXPECT_FALSE(await(db->getStageDisplaySettingsJson(std::nullopt)).has_value());
}

TEST_F(SettingsStoreTest, RecentPresentationIdsKeepNonEmptyStrings)
{
    open();
    await(db->setRawAppSetting("workspace.w1.library.recentPresentations", R"(["p1","",3,null,"p1"])"));
    EXPECT_EQ(await(db->getRecentPresentationIds(QString("w1"))), (QStringList{"p1", "p1"}));
    await(db->setRawAppSetting("workspace.w1.library.recentPresentations", "{}"));
    EXPECT_TRUE(await(db->getRecentPresentationIds(QString("w1"))).isEmpty());
    await(db->setRecentPresentationIds({"a", "b"}, QString("w1")));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.w1.library.recentPresentations")), "[\"a\",\"b\"]");
}

TEST_F(SettingsStoreTest, LegacyRowsAreCopiedOnceAndTheAuthFallbackIsDeleted)
{
    open();
    await(db->setRawAppSetting("macro.store", "global"));
    await(db->copyLegacySettingToWorkspace("macro.store", "w1"));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.w1.macro.store")), "global");
    await(db->setRawAppSetting("macro.store", "changed"));
    await(db->copyLegacySettingToWorkspace("macro.store", "w1"));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.w1.macro.store")), "global");
    EXPECT_EQ(await(db->getRawAppSetting("macro.store")), "changed");

    await(db->setRawAppSetting("auth.session_fallback", "{}"));
    await(db->deleteLegacyAuthSessionFallback());
    EXPECT_EQ(await(db->getRawAppSetting("auth.session_fallback")), std::nullopt);
    EXPECT_NO_THROW(await(db->deleteLegacyAuthSessionFallback()));
}

} // namespace

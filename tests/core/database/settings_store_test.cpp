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
    // The workspace id is trimmed and prefixed as workspace.<id>. A blank or absent id returns the
    // key unchanged, and the key itself is never trimmed, as " raw " shows.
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
    // The key is trimmed before it is stored, so the row is found under the bare key.
    await(db->setRawAppSetting("  libraries.active  ", "org.default"));
    EXPECT_EQ(await(db->getRawAppSetting("libraries.active")), "org.default");
    const auto row = await(db->appSettings().selectOne("WHERE key = 'libraries.active'"));
    ASSERT_TRUE(row);
    // updatedAt comes from the fixture's fake clock.
    EXPECT_EQ(row->updatedAt, clock.nowMs());
    // A blank key reads as absent, and a write to a blank key stores no row.
    EXPECT_EQ(await(db->getRawAppSetting("   ")), std::nullopt);
    await(db->setRawAppSetting(" ", "x"));
    EXPECT_TRUE(await(db->appSettings().select("WHERE key = '' OR key = ' '")).isEmpty());
    // Deleting a key that was never written does not throw. The delete below also trims its key.
    EXPECT_NO_THROW(await(db->deleteAppSetting("never.written")));
    await(db->deleteAppSetting(" libraries.active"));
    EXPECT_EQ(await(db->getRawAppSetting("libraries.active")), std::nullopt);
}

TEST_F(SettingsStoreTest, UnreadableDocumentsGiveTheFallbackAndStayStored)
{
    open();
    // Each text is either not a JSON object or holds a field of the wrong type.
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
        // One bad field makes the whole document fall back to defaults, and reading never rewrites
        // the stored text.
        EXPECT_EQ(await(getGeneralSettings(*db)), GeneralSettings{});
        EXPECT_EQ(await(db->getRawAppSetting(settings_keys::generalSettings)), text);
    }
    // A numeric accessToken sends the whole document to its fallback. A string token is trimmed,
    // so " t0k " reads as "t0k".
    await(db->setRawAppSetting(settings_keys::remoteControlSettings, "{\"enabled\":true,\"accessToken\":5}"));
    EXPECT_EQ(await(getRemoteControlSettings(*db)), RemoteControlSettings{});
    await(db->setRawAppSetting(settings_keys::remoteControlSettings, "{\"enabled\":true,\"accessToken\":\" t0k \"}"));
    EXPECT_EQ(await(getRemoteControlSettings(*db)), (RemoteControlSettings{true, "t0k", ""}));
}

TEST_F(SettingsStoreTest, PerLibraryDocumentsUseTheirOwnKeys)
{
    open();
    RemoteControlSettings doc{true, "abc", "Desk"};
    // Writes the document under the workspace-prefixed key; the JSON fields come out in the order
    // enabled, accessToken, hostLabel.
    await(db->writeSettingsDocument("presentation.settings", doc, QString("w1")));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.w1.presentation.settings")),
              "{\"enabled\":true,\"accessToken\":\"abc\",\"hostLabel\":\"Desk\"}");
    EXPECT_EQ(await(db->readSettingsDocument<RemoteControlSettings>("presentation.settings", QString("w1"))), doc);
    // The plain key was never written here, so the read gives the default document.
    EXPECT_EQ(await(db->readSettingsDocument<RemoteControlSettings>("presentation.settings")), RemoteControlSettings{})
        << "without a workspace the plain (legacy) key is read";
}

} // namespace

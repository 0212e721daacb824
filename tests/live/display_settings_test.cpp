/*
 * Tests for the display-assignment settings. They cover lenient reading and ordered writing of the
 * preferences JSON, and matching a saved display to the connected ones by id, then by name and
 * resolution. They also drive DisplaySettingsController over a real SQLite settings file, a real
 * OutputManagementController and a fake screen source. Loading the preferences and listing
 * displays happen asynchronously, so each controller test waits on the isLoadingPreferences or
 * isRefreshingDisplays flag before checking. The order is create, start, settle a refresh, then
 * assign.
 */
#include "core/database/tavix_database.h"
#include "core/settings/settings_keys.h"
#include "live/display_settings.h"
#include "live/service_transport.h"
#include "live_test_util.h"
#include "mocks/fake_screen_source.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using Role = ManagedOutputRole;
using live::test::await;
using live::test::FakeScreenSource;
using live::test::screen;

// The default resolution label is shared by most fake displays, so matching by name and resolution
// hinges on the name unless a case passes another label.
OutputDisplayInfo display(const QString &id, const QString &name, const QString &resolution = "1920 x 1080")
{
    OutputDisplayInfo d;
    d.id = id;
    d.name = name;
    d.resolutionLabel = resolution;
    return d;
}

// Each field falls back to its default on a wrong type: restore stays true and the overlay stays
// false for null, string or number values. Only a JSON object counts as a saved display, so an
// array or string leaves it unset. A non-object root gives all defaults.
TEST(DisplayPreferencesJsonTest, ReadsEachFieldLeniently)
{
    const struct {
        const char *json;
        bool restore;
        bool overlay;
        bool hasAudience;
        bool hasStage;
    } cases[] = {
        {R"({})", true, false, false, false},
        {R"({"restoreOnLaunch": null, "showProjectorDiagnosticsOverlay": "true"})", true, false, false, false},
        {R"({"restoreOnLaunch": "no", "showProjectorDiagnosticsOverlay": 1})", true, false, false, false},
        {R"({"restoreOnLaunch": false, "showProjectorDiagnosticsOverlay": true})", false, true, false, false},
        {R"({"audienceDisplay": [1], "stageDisplay": "HDMI"})", true, false, false, false},
        {R"({"audienceDisplay": {}, "stageDisplay": {"id": 5, "isPrimary": "yes"}})", true, false, true, true},
        {R"([1, 2])", true, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto p = DisplayAssignmentPreferences::fromJson(OJson::parse(c.json));
        EXPECT_EQ(p.restoreOnLaunch, c.restore);
        EXPECT_EQ(p.showProjectorDiagnosticsOverlay, c.overlay);
        EXPECT_EQ(p.audienceDisplay.has_value(), c.hasAudience);
        EXPECT_EQ(p.stageDisplay.has_value(), c.hasStage);
        if (p.stageDisplay) {
            // Inside a present object, an id given as a number and isPrimary given as a string
            // both fall back, leaving a default-constructed preference.
            EXPECT_EQ(*p.stageDisplay, SavedDisplayPreference{}) << "wrong types give the field defaults";
        }
    }
}

TEST(DisplayPreferencesJsonTest, WritesKeysInOrder)
{
    DisplayAssignmentPreferences p;
    p.audienceDisplay = SavedDisplayPreference{"id-1", "Display 2 (Primary)", "3840 x 2160", true};
    const std::string expected =
        R"j({"audienceDisplay":{"id":"id-1","name":"Display 2 (Primary)","resolutionLabel":"3840 x 2160",)j"
        R"j("isPrimary":true},"stageDisplay":null,"restoreOnLaunch":true,"showProjectorDiagnosticsOverlay":false})j";
    EXPECT_EQ(p.toJson().dump(), expected);
    EXPECT_EQ(DisplayAssignmentPreferences::fromJson(p.toJson()), p);
}

TEST(DisplayPreferencesMatchTest, MatchesByIdThenNameAndResolution)
{
    // "Twin" appears twice with the same resolution to test the tie, and "Wall" has a different
    // resolution to test the name-only case.
    const QList<OutputDisplayInfo> connected = {display("new-id", "Projector"), display("x", "Twin"),
                                                display("y", "Twin"), display("z", "Wall", "1280 x 720")};
    const struct {
        const char *name;
        SavedDisplayPreference saved;
        std::optional<QString> expected;
    } cases[] = {
        {"same id", {"z", "Other", "1 x 1", false}, QStringLiteral("z")},
        {"id changed, name and resolution same",
         {"old-id", "Projector", "1920 x 1080", false},
         QStringLiteral("new-id")},
        {"two alike: first listed wins", {"gone", "Twin", "1920 x 1080", false}, QStringLiteral("x")},
        {"name alone is not enough", {"gone", "Wall", "1920 x 1080", false}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto match = DisplayAssignmentPreferencesService::matchSavedDisplay(connected, c.saved);
        EXPECT_EQ(match ? std::optional<QString>(match->id) : std::nullopt, c.expected);
    }

    DisplayAssignmentPreferences prefs;
    prefs.audienceDisplay = SavedDisplayPreference{"gone-a", "A", "1 x 1", false};
    prefs.stageDisplay = SavedDisplayPreference{"gone-s", "S", "1 x 1", false};
    // Neither saved id, name nor resolution matches anything connected, so both roles are listed
    // as missing, audience first.
    const auto summary = DisplayAssignmentPreferencesService::summarize(connected, prefs);
    ASSERT_EQ(summary.missing.size(), 2);
    EXPECT_EQ(summary.missing[0].role, Role::audience);
    EXPECT_EQ(summary.missing[1].role, Role::stage);
}

// The controller over a real settings store in a temporary SQLite file.
class DisplaySettingsTest : public ::testing::Test {
protected:
    DisplaySettingsTest()
    {
        // Each test gets a fresh database file in its own temporary directory, and three screens
        // A, B and C are plugged in.
        db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {});
        plug({"A", "B", "C"});
    }

    // Replaces the whole list, so leaving an id out simulates unplugging it; A is always the
    // primary.
    void plug(const QStringList &ids)
    {
        source.displays.clear();
        for (const auto &id : ids)
            source.displays.append(screen(id, QStringLiteral("Screen ") + id));
        source.primary = QStringLiteral("A");
    }
    // Blocks up to 10 s until the stored preferences have loaded, so later assignments are not
    // overwritten by the load.
    std::unique_ptr<DisplaySettingsController> makeController()
    {
        auto c = std::make_unique<DisplaySettingsController>(db.get(), outputs, source, clock);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c->state().isLoadingPreferences; }, 10000));
        return c;
    }
    void settleRefresh(DisplaySettingsController &c)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.state().isRefreshingDisplays; }, 10000));
    }
    // Reads the preferences object straight from the database, bypassing the controller, to prove
    // a value was written.
    std::optional<OJson> stored()
    {
        auto f = db->readSettingsObject(core::settings_keys::displayPreferences);
        await(f);
        return f.result();
    }
    // Looks the display up in the output manager's discovered list, so a refresh must have settled
    // first; a missing id records a failure and returns empty info.
    OutputDisplayInfo connected(const QString &id) const
    {
        for (const auto &d : outputs.state().discoveredDisplays)
            if (d.id == id)
                return d;
        ADD_FAILURE() << "not connected: " << id.toStdString();
        return {};
    }

    ::tavix::test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db;
    ::tavix::test::FakeClock clock;
    FakeScreenSource source;
    OutputManagementController outputs;
};

TEST_F(DisplaySettingsTest, ChoicesAreSavedAndRestoredAfterRestart)
{
    {
        auto settings = makeController();
        settings->start();
        settleRefresh(*settings);
        settings->assignDisplay(Role::audience, connected("C"));
        settings->assignDisplay(Role::stage, connected("B"));
        EXPECT_EQ(outputs.state().audienceOutput().displayId, QStringLiteral("C"));
        // Waiting for the stored stage object ensures the write landed before the controller is
        // destroyed at the end of this scope.
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored() && (*stored())["stageDisplay"].is_object(); }, 10000));
    }
    // A new output manager on the same database stands for a relaunch, so the only way C and B
    // come back is through the stored preferences.
    OutputManagementController fresh;
    DisplaySettingsController settings(db.get(), fresh, source, clock);
    settings.start(); // waits for the preferences, then refreshes and restores
    ASSERT_TRUE(QTest::qWaitFor([&] { return fresh.state().stageOutput().enabled; }, 10000));
    EXPECT_EQ(fresh.state().audienceOutput().displayId, QStringLiteral("C"));
    EXPECT_TRUE(fresh.state().audienceOutput().enabled) << "a matched role is switched on";
    EXPECT_EQ(fresh.state().stageOutput().displayId, QStringLiteral("B"));
}

TEST_F(DisplaySettingsTest, UnpluggedDisplayLosesItsRoleAndRegainsItOnReturn)
{
    auto settings = makeController();
    settings->start();
    settleRefresh(*settings);
    settings->assignDisplay(Role::stage, connected("C"));
    settings->refreshDisplays();
    settleRefresh(*settings);
    ASSERT_TRUE(outputs.state().stageOutput().enabled);

    // Dropping C and emitting the change makes the controller list displays again.
    plug({"A", "B"});
    source.emitChanged();
    settleRefresh(*settings);
    EXPECT_FALSE(outputs.state().stageOutput().displayId);
    EXPECT_FALSE(outputs.state().stageOutput().enabled);
    ASSERT_EQ(settings->restoreSummary().missing.size(), 1);
    EXPECT_EQ(settings->restoreSummary().missing[0].saved.id, QStringLiteral("C"));
    EXPECT_TRUE(settings->state().preferences.stageDisplay) << "the saved choice stays stored";

    plug({"A", "B", "C"});
    source.emitChanged();
    settleRefresh(*settings);
    EXPECT_EQ(outputs.state().stageOutput().displayId, QStringLiteral("C"));
    EXPECT_TRUE(outputs.state().stageOutput().enabled);
}

TEST_F(DisplaySettingsTest, AssigningTheOtherRolesDisplayForgetsItThere)
{
    auto settings = makeController();
    settings->start();
    settleRefresh(*settings);
    settings->assignDisplay(Role::audience, connected("B"));
    settings->assignDisplay(Role::stage, connected("B"));
    // Giving B to the stage role drops it from the audience role, both in the stored preference
    // and in the output's display id.
    EXPECT_FALSE(settings->state().preferences.audienceDisplay);
    EXPECT_EQ(settings->state().preferences.stageDisplay->id, QStringLiteral("B"));
    EXPECT_FALSE(outputs.state().audienceOutput().displayId);

    // Clearing a role removes both the saved preference and the live assignment.
    settings->clearAssignment(Role::stage);
    EXPECT_FALSE(settings->state().preferences.stageDisplay);
    EXPECT_FALSE(outputs.state().stageOutput().displayId);
}

TEST_F(DisplaySettingsTest, RestoreOffChangesNoAssignment)
{
    auto settings = makeController();
    settings->start();
    settleRefresh(*settings);
    settings->assignDisplay(Role::stage, connected("C"));
    settings->setRestoreOnLaunch(false);
    // The stage output is cleared directly on the output manager, so a working restore would have
    // put C back.
    outputs.assignStageDisplay(QString());
    const auto before = outputs.state();
    settings->restoreSavedAssignments(outputs.state().discoveredDisplays);
    EXPECT_EQ(outputs.state(), before);
}

TEST_F(DisplaySettingsTest, DiagnosticsFlagTogglesAndIsStored)
{
    auto settings = makeController();
    // The flag starts false, so one toggle turns it on; the wait then confirms it reached the
    // store.
    settings->toggleProjectorDiagnosticsOverlay();
    EXPECT_TRUE(settings->state().preferences.showProjectorDiagnosticsOverlay);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return stored() && (*stored())["showProjectorDiagnosticsOverlay"] == true; }, 10000));
    settings->setProjectorDiagnosticsOverlay(false);
    EXPECT_FALSE(settings->state().preferences.showProjectorDiagnosticsOverlay);
}

TEST_F(DisplaySettingsTest, RefreshErrorsAreKeptForThePage)
{
    auto settings = makeController();
    // In fail mode the listing errors, the page keeps a fixed message and no displays are
    // recorded.
    source.listMode = FakeScreenSource::Mode::fail;
    settings->refreshDisplays();
    settleRefresh(*settings);
    EXPECT_EQ(settings->state().refreshError, QStringLiteral("Could not read connected displays."));
    EXPECT_TRUE(outputs.state().discoveredDisplays.isEmpty());

    // In hold mode the listing never answers, so the refresh stays in progress.
    source.listMode = FakeScreenSource::Mode::hold;
    settings->refreshDisplays();
    EXPECT_TRUE(settings->state().isRefreshingDisplays);
    EXPECT_FALSE(settings->state().refreshError) << "a new refresh clears the old error";
    source.listMode = FakeScreenSource::Mode::answer;
    settings->refreshDisplays(); // folded into one more run after this one
    // Moving the fake clock lets steps timed by it run while settleRefresh waits.
    clock.advance(2000);
    settleRefresh(*settings);
    EXPECT_FALSE(settings->state().refreshError) << "the queued run read the displays";
    EXPECT_EQ(outputs.state().discoveredDisplays.size(), 3);
}

TEST_F(DisplaySettingsTest, WithoutAStoreDefaultsStayInMemory)
{
    // With no database the controller never enters the loading state and keeps its defaults in
    // memory, where setters still apply.
    DisplaySettingsController settings(nullptr, outputs, source, clock);
    EXPECT_FALSE(settings.state().isLoadingPreferences);
    EXPECT_TRUE(settings.state().preferences.restoreOnLaunch);
    settings.setRestoreOnLaunch(false);
    EXPECT_FALSE(settings.state().preferences.restoreOnLaunch);
}

TEST_F(DisplaySettingsTest, LiveOnSelectIsStoredInTheSettingsFile)
{
    {
        // The first controller is destroyed at the end of this block after its write is awaited,
        // so the raw read below sees the stored text.
        LiveOnSelectController flag(db.get());
        await(flag.loaded());
        EXPECT_FALSE(flag.enabled());
        await(flag.setEnabled(true));
    }
    auto raw = db->getRawAppSetting(QStringLiteral("transport.live_on_select"));
    await(raw);
    EXPECT_EQ(raw.result(), QStringLiteral("true"));

    LiveOnSelectController reread(db.get());
    await(reread.loaded());
    EXPECT_TRUE(reread.enabled());

    // A choice made while loading wins over the stored value.
    LiveOnSelectController racing(db.get());
    // setEnabled is called before loading finishes; after both futures complete, the false choice
    // must survive the stored true.
    auto write = racing.setEnabled(false);
    await(racing.loaded());
    await(write);
    EXPECT_FALSE(racing.enabled());
}

} // namespace
} // namespace tavix::live

/*
 * Tests the display side of output management: how displays are named, labelled and given stable
 * ids, how OutputManagementController gives the audience and stage roles to discovered displays,
 * and how a refresh of the screen source turns answers, failures and time-outs into one result.
 * The controller tests go through OutputDisplayRefreshService::refresh with a fake source that
 * answers at once and pass its result to setDiscoveredDisplays. A fake clock drives the refresh
 * time-outs.
 */
#include "live/output_management.h"
#include "live/qt_screen_source.h"
#include "mocks/fake_screen_source.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using Role = ManagedOutputRole;
using test::FakeScreenSource;
using test::screen;

TEST(DisplayNamingTest, NamesFollowTheFacilityNameOrIdOrIndex)
{
    // A trailing "display" plus number, in any case, in the name or else the id becomes "Display
    // N"; another name is kept, trimmed, and a blank name with no such id falls back to the index
    // plus one, so index 1 gives "Display 2". "DISPLAY2 left" is kept because its number is not at
    // the end.
    const struct {
        ScreenDescriptor display;
        int index;
        QString expected;
    } cases[] = {
        {screen(QStringLiteral("id-1"), QStringLiteral("DELL DISPLAY2")), 0, QStringLiteral("Display 2")},
        {screen(QStringLiteral("id-1"), QStringLiteral("built-in display12")), 0, QStringLiteral("Display 12")},
        {screen(QStringLiteral("DISPLAY3")), 5, QStringLiteral("Display 3")},
        {screen(QStringLiteral("x"), QStringLiteral("  ")), 0, QStringLiteral("Display 1")},
        {screen(QStringLiteral("HDMI-1|||")), 1, QStringLiteral("Display 2")},
        {screen(QStringLiteral("id"), QStringLiteral("  Studio Wall ")), 0, QStringLiteral("Studio Wall")},
        {screen(QStringLiteral("id"), QStringLiteral("DISPLAY2 left")), 0, QStringLiteral("DISPLAY2 left")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(OutputDisplayRefreshService::displayName(c.display, c.index), c.expected);
    }
}

TEST(DisplayNamingTest, ResolutionLabelScalesAndRoundsHalvesAway)
{
    // The label multiplies width and height by the scale factor, a missing scale counting as 1,
    // and rounds halves away from zero: 5 × 2.5 = 12.5 gives 13 and 3 × 2.5 = 7.5 gives 8.
    const struct {
        ScreenDescriptor display;
        QString expected;
    } cases[] = {
        {screen(QStringLiteral("a"), {}, 1920, 1080, 2.0), QStringLiteral("3840 x 2160")},
        {screen(QStringLiteral("a"), {}, 1920, 1080, std::nullopt), QStringLiteral("1920 x 1080")},
        {screen(QStringLiteral("a"), {}, 1280, 720, 1.25), QStringLiteral("1600 x 900")},
        {screen(QStringLiteral("a"), {}, 5, 3, 2.5), QStringLiteral("13 x 8")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(OutputDisplayRefreshService::resolutionLabel(c.display), c.expected);
    }
}

TEST(DisplayNamingTest, RecordsCarryPositionScaleAndThePrimaryMark)
{
    // The primary id "a" marks the first record and adds " (Primary)" to its name; its width stays
    // the logical 1440 while the label shows the scaled 2880 × 1800. The nameless second record is
    // named from its index.
    const auto records = OutputDisplayRefreshService::buildProjectorDisplays(
        {screen(QStringLiteral("a"), QStringLiteral("Main"), 1440, 900, 2.0, QPointF(0, 0)),
         screen(QStringLiteral("b"), std::nullopt, 1920, 1080, std::nullopt, QPointF(1440, -20)),
         screen(QStringLiteral("c"))},
        QStringLiteral("a"));
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].name, QStringLiteral("Main (Primary)"));
    EXPECT_TRUE(records[0].isPrimary);
    EXPECT_EQ(records[0].resolutionLabel, QStringLiteral("2880 x 1800"));
    EXPECT_EQ(records[0].width, 1440);
    EXPECT_EQ(records[0].scaleFactor, 2.0);
    EXPECT_EQ(records[1].name, QStringLiteral("Display 2"));
    EXPECT_FALSE(records[1].isPrimary);
    EXPECT_EQ(records[1].x, 1440);
    EXPECT_EQ(records[1].y, -20);
    EXPECT_EQ(records[1].scaleFactor, std::nullopt);
    EXPECT_EQ(records[2].x, 0) << "no visible position reads as the origin";
}

TEST(DisplayIdTest, IdsAreBuiltFromIdentityAndMadeUnique)
{
    // The id trims the four identity fields and joins them with "|", empty fields leaving empty
    // slots; identical identities get "#2", "#3" after the first. The operator name is "Dell
    // U2720Q" from the second and third fields, and falls back to the first field "DP-2" when
    // those are empty.
    EXPECT_EQ(stableDisplayId(
                  {QStringLiteral(" HDMI-1 "), QStringLiteral("DEL"), QStringLiteral("U2720Q"), QStringLiteral("ABC")}),
              QStringLiteral("HDMI-1|DEL|U2720Q|ABC"));
    const ScreenIdentity same{QStringLiteral("Screen"), {}, {}, {}};
    EXPECT_EQ(uniqueDisplayIds({same, same, same}),
              (QStringList{QStringLiteral("Screen|||"), QStringLiteral("Screen|||#2"), QStringLiteral("Screen|||#3")}));
    EXPECT_EQ(screenOperatorName({QStringLiteral("DP-2"), QStringLiteral("Dell"), QStringLiteral("U2720Q"), {}}),
              QStringLiteral("Dell U2720Q"));
    EXPECT_EQ(screenOperatorName({QStringLiteral("DP-2"), {}, {}, {}}), QStringLiteral("DP-2"));
}

// The controller fed by refreshes of a fake screen source.
class OutputManagementTest : public ::testing::Test {
protected:
    OutputManagementTest()
    {
        // changes counts every changed signal, so tests can tell when an operation left the state
        // alone.
        QObject::connect(&outputs, &OutputManagementController::changed, [this] { ++changes; });
    }

    // The fake source answers at once, so refresh calls back before returning; answered proves it
    // did, and a refresh error fails the test. Each display is named "Screen " plus its id.
    void connectScreens(const QStringList &ids, const std::optional<QString> &primary,
                        const std::optional<QString> &host = std::nullopt)
    {
        source.displays.clear();
        for (const auto &id : ids)
            source.displays.append(screen(id, QStringLiteral("Screen ") + id));
        source.primary = primary;
        source.host = host;
        bool answered = false;
        OutputDisplayRefreshService::refresh(source, clock, [&](const OutputDisplayRefreshResult &r) {
            answered = true;
            ASSERT_FALSE(r.error);
            outputs.setDiscoveredDisplays(r.displays, r.primaryDisplayId, r.hostDisplayId);
        });
        ASSERT_TRUE(answered);
    }
    ManagedOutputAssignment audience() const { return outputs.state().audienceOutput(); }
    ManagedOutputAssignment stage() const { return outputs.state().stageOutput(); }

    core::Clock &clockRef() { return clock; }
    ::tavix::test::FakeClock clock;
    FakeScreenSource source;
    OutputManagementController outputs;
    int changes = 0;
};

TEST_F(OutputManagementTest, InitialStateHasBothRolesUnassignedAndOff)
{
    // Both roles have fixed ids and sources from the start, with no display and switched off.
    EXPECT_EQ(audience().id, QStringLiteral("output_audience"));
    EXPECT_EQ(audience().source, OutputSceneSource::liveAudience);
    EXPECT_EQ(stage().id, QStringLiteral("output_stage"));
    EXPECT_EQ(stage().source, OutputSceneSource::stageConfidence);
    EXPECT_FALSE(audience().displayId);
    EXPECT_FALSE(stage().enabled);
}

TEST_F(OutputManagementTest, AudienceDefaultSkipsPrimaryAndTheOperatorsScreen)
{
    // The audience default is the first listed display that is neither the primary nor the one the
    // operator's window is on; with no primary every display qualifies, and if none remains the
    // audience gets no display. The stage never gets a default.
    const struct {
        const char *name;
        QStringList ids;
        std::optional<QString> primary;
        std::optional<QString> host;
        std::optional<QString> expected;
    } cases[] = {
        {"primary and one more", {"A", "B"}, QStringLiteral("A"), std::nullopt, QStringLiteral("B")},
        {"only the primary", {"A"}, QStringLiteral("A"), std::nullopt, std::nullopt},
        {"no primary reported", {"A", "B"}, std::nullopt, std::nullopt, QStringLiteral("A")},
        {"main window on the second", {"A", "B", "C"}, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
        {"main window on the only other", {"A", "B"}, QStringLiteral("A"), QStringLiteral("B"), std::nullopt},
        {"no screens at all", {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh controller per case, so each default is chosen with nothing assigned yet.
        OutputManagementController fresh;
        source.displays.clear();
        for (const auto &id : c.ids)
            source.displays.append(screen(id));
        source.primary = c.primary;
        source.host = c.host;
        OutputDisplayRefreshService::refresh(source, clock, [&](const OutputDisplayRefreshResult &r) {
            fresh.setDiscoveredDisplays(r.displays, r.primaryDisplayId, r.hostDisplayId);
        });
        EXPECT_EQ(fresh.state().audienceOutput().displayId, c.expected);
        EXPECT_FALSE(fresh.state().audienceOutput().enabled) << "a new list never switches a role on";
        EXPECT_FALSE(fresh.state().stageOutput().displayId);
    }
}

TEST_F(OutputManagementTest, ARoleIsOnOnlyWithAConnectedDisplay)
{
    connectScreens({"A", "B"}, QStringLiteral("A"));
    const int before = changes;
    outputs.setOutputEnabled(Role::stage, true);
    EXPECT_FALSE(stage().enabled);
    EXPECT_EQ(changes, before) << "nothing to switch on: no change";

    outputs.setOutputEnabled(Role::audience, true);
    EXPECT_TRUE(audience().enabled);
    // Switching the audience on a second time changes nothing, so only one change is counted.
    outputs.setOutputEnabled(Role::audience, true);
    EXPECT_EQ(changes, before + 1);
    outputs.setOutputEnabled(Role::audience, false);
    EXPECT_FALSE(audience().enabled);
}

TEST_F(OutputManagementTest, ADisplayServesOneRole)
{
    connectScreens({"A", "B", "C"}, QStringLiteral("A"));
    outputs.assignStageDisplay(QStringLiteral("C"));
    outputs.setOutputEnabled(Role::stage, true);
    outputs.setOutputEnabled(Role::audience, true);
    ASSERT_EQ(audience().displayId, QStringLiteral("B"));

    // Giving the audience C, which the stage holds, moves C over: the stage loses its display and
    // is switched off.
    outputs.assignDisplay(Role::audience, QStringLiteral("C"));
    EXPECT_EQ(audience().displayId, QStringLiteral("C"));
    EXPECT_TRUE(audience().enabled) << "the receiving role keeps its on/off flag";
    EXPECT_FALSE(stage().displayId);
    EXPECT_FALSE(stage().enabled);
    EXPECT_EQ(stage().id, QStringLiteral("output_stage"));
}

TEST_F(OutputManagementTest, AssignmentsThatChangeNothingLeaveTheStateAlone)
{
    connectScreens({"A", "B"}, QStringLiteral("A"));
    outputs.assignStageDisplay(QStringLiteral("A"));
    const auto before = outputs.state();
    const int changesBefore = changes;

    // Of these five calls only the blank stage assignment changes anything: a display that is not
    // connected, the role's own display and an id with a leading space are ignored, and clearing
    // an already clear stage sends no change.
    outputs.assignDisplay(Role::audience, QStringLiteral("Z")); // not connected
    outputs.assignDisplay(Role::stage, QStringLiteral("A"));    // its own display
    outputs.assignDisplay(Role::stage, QStringLiteral(" A"));   // not an id we know
    outputs.assignStageDisplay(QStringLiteral("   "));          // blank: clears
    EXPECT_EQ(changes, changesBefore + 1);
    EXPECT_FALSE(stage().displayId);
    outputs.assignStageDisplay(std::nullopt); // already clear
    EXPECT_EQ(changes, changesBefore + 1);
    EXPECT_EQ(outputs.state().audienceOutput(), before.audienceOutput());
}

TEST_F(OutputManagementTest, BlankAssignmentSwitchesTheRoleOff)
{
    connectScreens({"A", "B"}, QStringLiteral("A"));
    // An empty display id both clears the audience's display and switches it off.
    outputs.setOutputEnabled(Role::audience, true);
    outputs.assignDisplay(Role::audience, QString());
    EXPECT_FALSE(audience().displayId);
    EXPECT_FALSE(audience().enabled);
}

TEST_F(OutputManagementTest, UnpluggingTheAudienceDisplay)
{
    // Only the first unplug finds the audience on; after that it stays off, so each later list
    // picks a default for it.
    connectScreens({"A", "B", "C"}, QStringLiteral("A"));
    outputs.setOutputEnabled(Role::audience, true);
    ASSERT_EQ(audience().displayId, QStringLiteral("B"));

    connectScreens({"A", "C"}, QStringLiteral("A"));
    EXPECT_FALSE(audience().displayId) << "a live audience output is not moved to another screen";
    EXPECT_FALSE(audience().enabled);

    connectScreens({"A", "B", "C"}, QStringLiteral("A"));
    EXPECT_EQ(audience().displayId, QStringLiteral("B")) << "an idle audience takes the default again";
    EXPECT_FALSE(audience().enabled);

    connectScreens({"A", "C"}, QStringLiteral("A"));
    EXPECT_EQ(audience().displayId, QStringLiteral("C")) << "off: it falls back to the next free display";
}

TEST_F(OutputManagementTest, UnpluggingTheStageDisplayAndDefaultsAvoidTheStage)
{
    connectScreens({"A", "B", "C"}, QStringLiteral("A"));
    outputs.assignStageDisplay(QStringLiteral("B")); // taken from the audience
    outputs.setOutputEnabled(Role::stage, true);
    ASSERT_FALSE(audience().displayId);

    connectScreens({"A", "B", "C", "D"}, QStringLiteral("A"));
    EXPECT_EQ(audience().displayId, QStringLiteral("C")) << "the stage's display is not a free default";
    EXPECT_EQ(stage().displayId, QStringLiteral("B"));

    // Losing its display clears the stage and switches it off, as for the audience.
    connectScreens({"A", "C"}, QStringLiteral("A"));
    EXPECT_FALSE(stage().displayId);
    EXPECT_FALSE(stage().enabled);
}

TEST_F(OutputManagementTest, TheSameListDoesNotNotify)
{
    connectScreens({"A", "B"}, QStringLiteral("A"));
    const int before = changes;
    // Refreshing with identical displays and primary sends no change; moving the primary to B
    // changes the records and sends exactly one.
    connectScreens({"A", "B"}, QStringLiteral("A"));
    EXPECT_EQ(changes, before);
    connectScreens({"A", "B"}, QStringLiteral("B"));
    EXPECT_EQ(changes, before + 1) << "the primary mark changed the records";
}

TEST(OutputDisplayRefreshTest, FailuresAndSlowAnswersBecomeMessages)
{
    // The list query times out after 2000 ms and the primary query after 1000 ms, while a failure
    // answers at once. Every outcome is a single result with no displays, no primary and an error
    // text.
    const struct {
        const char *name;
        FakeScreenSource::Mode list;
        FakeScreenSource::Mode primary;
        std::int64_t waitMs;
        std::optional<QString> error;
    } cases[] = {
        {"list never answers", FakeScreenSource::Mode::hold, FakeScreenSource::Mode::answer, 2000,
         QStringLiteral("Display detection timed out.")},
        {"primary never answers", FakeScreenSource::Mode::answer, FakeScreenSource::Mode::hold, 1000,
         QStringLiteral("Display detection timed out.")},
        {"list fails", FakeScreenSource::Mode::fail, FakeScreenSource::Mode::answer, 0,
         QStringLiteral("Could not read connected displays.")},
        {"primary fails", FakeScreenSource::Mode::answer, FakeScreenSource::Mode::fail, 0,
         QStringLiteral("Could not read connected displays.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::tavix::test::FakeClock clock;
        FakeScreenSource source;
        source.displays = {screen(QStringLiteral("A"))};
        source.primary = QStringLiteral("A");
        source.listMode = c.list;
        source.primaryMode = c.primary;
        std::vector<OutputDisplayRefreshResult> results;
        OutputDisplayRefreshService::refresh(source, clock,
                                             [&](const OutputDisplayRefreshResult &r) { results.push_back(r); });
        // One millisecond before the time-out nothing may have arrived, and the last millisecond
        // must bring exactly one result; for a failure the wait is 0 and the result is already
        // there.
        clock.advance(c.waitMs - 1);
        if (c.waitMs > 0) {
            EXPECT_TRUE(results.empty()) << "not before the time-out";
        }
        clock.advance(1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].displays.isEmpty());
        EXPECT_FALSE(results[0].primaryDisplayId);
        EXPECT_EQ(results[0].error, c.error);

        // A late answer after the time-out is ignored.
        if (source.heldList)
            source.heldList(true, source.displays);
        if (source.heldPrimary)
            source.heldPrimary(true, source.primary);
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST(OutputDisplayRefreshTest, LateButInTimeAnswersAreUsed)
{
    ::tavix::test::FakeClock clock;
    FakeScreenSource source;
    source.displays = {screen(QStringLiteral("A")), screen(QStringLiteral("B"))};
    source.primary = QStringLiteral("zzz"); // not listed
    source.host = QStringLiteral("B");
    source.listMode = FakeScreenSource::Mode::hold;
    std::optional<OutputDisplayRefreshResult> result;
    // The list is held while the primary answers at once.
    OutputDisplayRefreshService::refresh(source, clock, [&](const OutputDisplayRefreshResult &r) { result = r; });
    clock.advance(1999);
    // The list arrives at 1999 ms, just inside its 2000 ms time-out, so the result carries both
    // displays and no error.
    source.heldList(true, source.displays);
    clock.advance(2000); // the list's time-out is over; the primary has its own
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->error);
    EXPECT_EQ(result->displays.size(), 2);
    EXPECT_FALSE(result->primaryDisplayId) << "a primary that is not listed is dropped";
    EXPECT_EQ(result->hostDisplayId, QStringLiteral("B"));
    // No time-out timer is left pending once the result is in.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(OutputScreenChangeListenerTest, CallsBackForEveryEventUntilDestroyed)
{
    FakeScreenSource source;
    int calls = 0;
    {
        // The listener calls back on every screensChanged while it lives; once it is destroyed the
        // third event reaches no one, so the count stays 2.
        OutputScreenChangeListener listener(source, [&] { ++calls; });
        source.emitChanged();
        source.emitChanged();
    }
    source.emitChanged();
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace tavix::live

// The small rules of the operator window: rail widths, which panes show, the
// toolbar's texts and search layout, the status bar's formats and zoom steps,
// and what counts as on air.
#include "live/live_test_util.h"
#include "shell/on_air_state.h"
#include "shell/shell_layout.h"
#include "shell/status_bar_model.h"
#include "shell/toolbar_model.h"
#include "support/fake_clock.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

TEST(RailWidths, KeepTheCentreAndTheRailMinimums)
{
    // Each case gives the body width, the stored left and right widths, and which rails show; the
    // four expected numbers are compared as a whole. Stored widths of 100 are lifted to 220 and
    // 280, the same minimums the divider test uses, and bodies too narrow for both rails fall back
    // to those minimums as well.
    const struct {
        const char *name;
        double body, left, right;
        bool showLeft, showRight;
        ResolvedRailWidths result;
    } cases[] = {
        {"1280 with both rails", 1280, 240, 360, true, true, {240, 360, 460, 520}},
        {"960 with both rails", 960, 240, 360, true, true, {220, 280, 220, 280}},
        {"1280, right rail hidden", 1280, 600, 360, true, false, {460, 360, 460, 520}},
        {"1100, right rail hidden raises maxLeft", 1100, 600, 360, true, false, {460, 360, 460, 360}},
        {"1100 with both rails", 1100, 600, 600, true, true, {300, 360, 300, 360}},
        {"too narrow for both", 600, 300, 300, true, true, {220, 280, 220, 280}},
        {"stored below the minimum", 1600, 100, 100, true, true, {220, 280, 460, 520}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveRailWidths(c.body, c.left, c.right, c.showLeft, c.showRight), c.result);
    }
}

TEST(RailWidths, DividerDragsWithinTheLimits)
{
    // start is the rail width at the start of the drag, from and to are pointer positions, and
    // reversed means the width grows as the pointer moves left.
    const struct {
        const char *name;
        double start, from, to;
        bool reversed;
        double result;
    } cases[] = {
        {"left rail widens to the right", 240, 100, 150, false, 290},
        {"right rail widens to the left", 360, 800, 700, true, 460},
        {"right rail stops at its maximum", 360, 800, 200, true, 520},
        {"left rail stops at its minimum", 240, 100, 0, false, 220},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool left = !c.reversed;
        // The limits are 220 to 460 for the left rail and 280 to 520 for the right. Left: 240 plus
        // the 50 moved from 100 to 150 gives 290. Right, reversed: 360 plus 100 (800 to 700) gives
        // 460. Moving to 200 would give 960, which is clamped to 520.
        EXPECT_EQ(dividerDragWidth(c.start, c.from, c.to, c.reversed, left ? 220 : 280, left ? 460 : 520), c.result);
    }
}

TEST(ShellPanesTest, EditorAndActivityDecideWhichRailsShow)
{
    using A = core::ActivityId;
    // The editor flag matters only in the tavix activity, where it sets the first pane flag and
    // clears the other two. The third flag is set only for tavix or scripture while the right bar
    // is visible.
    const struct {
        const char *name;
        A activity;
        bool slideEditor;
        bool rightBarVisible;
        ShellPanes panes;
    } cases[] = {
        {"show", A::tavix, false, true, {false, true, true}},
        {"show with editor", A::tavix, true, true, {true, false, false}},
        {"media never has a right rail", A::media, false, true, {false, true, false}},
        {"editor outside the show does not count", A::media, true, true, {false, true, false}},
        {"scripture has a right rail", A::scripture, false, true, {false, true, true}},
        {"right rail hidden", A::tavix, false, false, {false, true, false}},
        {"setup", A::settings, false, true, {false, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        core::AppLayoutState layout;
        layout.selectedActivity = c.activity;
        layout.isRightBarVisible = c.rightBarVisible;
        EXPECT_EQ(shellPanes(layout, c.slideEditor, false), c.panes);
    }
}

TEST(Toolbar, EndShowHintsByRowWidth)
{
    const struct {
        std::optional<QString> key;
        double width;
        EndShowHints hints;
    } cases[] = {
        {QStringLiteral("Esc"), 800, {QStringLiteral("Hold 1 s · Esc ×2"), QStringLiteral("Press Esc again")}},
        {std::nullopt, 760, {QStringLiteral("Hold 1 s"), QStringLiteral("Press again")}},
        {QStringLiteral("Esc"), 700, {QStringLiteral("Hold 1 s"), QStringLiteral("Press again")}},
        {QStringLiteral("Esc"), 679, {}},
    };
    // At 800 with a key, both hints name the key. At 760 without a key, and at 700 with one, only
    // the short texts remain. At 679 both hints are empty.
    for (const auto &c : cases)
        EXPECT_EQ(endShowHints(c.key, c.width), c.hints);
    // The tooltip adds the shortcut in brackets only when there is one.
    EXPECT_EQ(goLiveTooltip(QStringLiteral("Ctrl+Enter")), "Go Live (Ctrl+Enter)");
    EXPECT_EQ(goLiveTooltip(std::nullopt), "Go Live");
}

TEST(Toolbar, AccountInitialsAndTooltip)
{
    const struct {
        const char *name;
        const char *email;
        const char *initials;
    } cases[] = {
        {"ada  byron lovelace", "ada@example.org", "AB"},
        {"  ", "zed@example.org", "Z"},
        {"", "", ""},
        {"émile", "", "É"},
    };
    // Initials come from the first two words of the name, so runs of spaces are skipped, and
    // letters are upper-cased, including accented ones. A blank name falls back to the email's
    // first letter, and with neither the result is empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accountInitials(QString::fromUtf8(c.name), QString::fromUtf8(c.email)),
                  QString::fromUtf8(c.initials));
    }
    // The tooltip prefers the trimmed name, then the trimmed email, and becomes a bare "Account"
    // when both are blank.
    EXPECT_EQ(accountTooltip(std::nullopt), "Account: not signed in");
    EXPECT_EQ(accountTooltip(core::AccountSession{std::nullopt, " Ada ", "a@x"}), "Account: Ada");
    EXPECT_EQ(accountTooltip(core::AccountSession{std::nullopt, "", " a@x "}), "Account: a@x");
    EXPECT_EQ(accountTooltip(core::AccountSession{std::nullopt, "", ""}), "Account");
}

TEST(Toolbar, TabsSelectOnlyTheirFourPages)
{
    using A = core::ActivityId;
    // Each of the four page activities selects its own tab; other activities such as audio and
    // account select none.
    EXPECT_EQ(selectedToolbarTab(A::tavix), A::tavix);
    EXPECT_EQ(selectedToolbarTab(A::settings), A::settings);
    EXPECT_FALSE(selectedToolbarTab(A::audio));
    EXPECT_FALSE(selectedToolbarTab(A::account));
    // Pins the tab order and each label's command id.
    QStringList labels;
    for (const auto &tab : toolbarPageTabs())
        labels.append(tab.label + u'=' + tab.commandId);
    EXPECT_EQ(labels, (QStringList{"Show=activity.switchTavix", "Scripture=activity.switchScripture",
                                   "Media=activity.switchMedia", "Setup=activity.switchSettings"}));
}

TEST(Toolbar, SearchShrinksToAnIconThenDisappears)
{
    // The search stays a capsule down to 120, becomes an icon from 119 to 32, and is gone below
    // 32.
    const std::pair<double, ToolbarSearchForm> forms[] = {
        {280, ToolbarSearchForm::capsule}, {120, ToolbarSearchForm::capsule}, {119, ToolbarSearchForm::icon},
        {32, ToolbarSearchForm::icon},     {31, ToolbarSearchForm::none},
    };
    for (const auto &[width, form] : forms)
        EXPECT_EQ(toolbarSearchForm(width), form) << width;

    // The expected numbers fit this rule: search starts at the tabs' 300 plus 8, i.e. 308, and its
    // width is the smaller of the preferred width, 280 and what is left of the area after another
    // 8, never below 0. It is then centred in that space. For 800: 800 - 308 - 8 = 484, width 280,
    // offset (484 - 280) / 2. For 400 only 84 is left, and for 300 nothing is.
    const struct {
        double area, tabs, preferred;
        TabsThenSearch result;
    } cases[] = {
        {800, 300, 1000, {308 + (484 - 280) / 2.0, 280}},
        {400, 300, 1000, {308, 84}},
        {300, 300, 1000, {308, 0}},
        {800, 300, 200, {308 + (484 - 200) / 2.0, 200}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(layoutTabsThenSearch(c.area, c.tabs, c.preferred), c.result);
    EXPECT_EQ(toolPopoverBoundsWidth(1280, true, 100), 1000);
    EXPECT_EQ(toolPopoverBoundsWidth(1280, false, 360), 1280);
}

TEST(StatusBar, MemoryAndClockFormats)
{
    // Empty, zero and negative readings show "--". Below a gibibyte the value is in whole MB;
    // 1048575 bytes still shows "1 MB", so the value is rounded rather than truncated. From 1 <<
    // 30 it is GB with one decimal, so 3 << 29 gives 1.5 GB.
    const std::pair<std::optional<std::int64_t>, const char *> memory[] = {
        {std::nullopt, "--"},
        {0, "--"},
        {-5, "--"},
        {1048575, "1 MB"},
        {700LL * 1048576, "700 MB"},
        {1LL << 30, "1.0 GB"},
        {3LL << 29, "1.5 GB"},
    };
    for (const auto &[bytes, text] : memory)
        EXPECT_EQ(formatPerfMemory(bytes), QString::fromUtf8(text));

    // Times are built in the system time zone, so the label is expected in local time, on a
    // 12-hour clock with seconds. Both midnight and noon show as 12.
    const auto at = [](int h, int m, int s) {
        return QDateTime(QDate(2024, 3, 1), QTime(h, m, s), QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
    };
    EXPECT_EQ(formatStatusClockLabel(at(9, 5, 7)), "09:05:07 AM");
    EXPECT_EQ(formatStatusClockLabel(at(0, 30, 0)), "12:30:00 AM");
    EXPECT_EQ(formatStatusClockLabel(at(12, 0, 1)), "12:00:01 PM");
    EXPECT_EQ(formatStatusClockLabel(at(23, 59, 59)), "11:59:59 PM");
    // The first text is trimmed and used when not blank; otherwise the trimmed fallback is used.
    EXPECT_EQ(statusContextLabel(QString(" Sunday "), "This computer"), "Sunday");
    EXPECT_EQ(statusContextLabel(QString("  "), " This computer "), "This computer");
}

TEST(StatusBar, ZoomStepsAndLimits)
{
    // Zoom moves on a 0.1 grid clamped to 0 to 1. 0.35 snaps up to 0.4 rather than jumping to
    // 0.45, 0.999 up gives 1.0, and 0.05 down gives 0.0. At either end the value stays put.
    const struct {
        double current;
        bool larger;
        double result;
    } steps[] = {
        {0.35, true, 0.4}, {0.4, true, 0.5},  {0.4, false, 0.3},  {0.999, true, 1.0},
        {1.0, true, 1.0},  {0.0, false, 0.0}, {0.05, false, 0.0},
    };
    for (const auto &s : steps)
        EXPECT_NEAR(stepThumbnailZoom(s.current, s.larger), s.result, 1e-9) << s.current << ' ' << s.larger;
    // The first flag is cleared at the lower limit and the second at the upper limit. Thumbnail
    // zoom runs from 0 to 1, and interface zoom from 0.7 to 1.4.
    EXPECT_EQ(thumbnailZoomButtons(0.0), (ZoomButtons{false, true}));
    EXPECT_EQ(thumbnailZoomButtons(1.0), (ZoomButtons{true, false}));
    EXPECT_EQ(thumbnailZoomButtons(0.999), (ZoomButtons{true, true}));
    EXPECT_EQ(interfaceZoomButtons(0.7), (ZoomButtons{false, true}));
    EXPECT_EQ(interfaceZoomButtons(1.4), (ZoomButtons{true, false}));
    EXPECT_EQ(interfaceZoomButtons(1.0), (ZoomButtons{true, true}));
    EXPECT_EQ(zoomPercentLabel(0.18), "18%");
}

TEST(StatusBar, SamplerReadsOnceASecondUntilStoppedOrFailing)
{
    tavix::test::FakeClock clock;
    std::optional<std::int64_t> next = 100;
    // The reader lambda returns whatever next holds at call time, so the test can change or empty
    // the reading between ticks.
    RuntimePerformanceSampler sampler(clock, [&] { return next; });
    QList<std::int64_t> seen;
    int failures = 0;
    QObject::connect(&sampler, &RuntimePerformanceSampler::sampled, [&](const RuntimePerformanceSample &s) {
        seen.append(*s.memoryBytes);
        EXPECT_FALSE(s.cpuLoad);
    });
    QObject::connect(&sampler, &RuntimePerformanceSampler::failed, [&] { ++failures; });
    // start reads once at once, and each 1000 ms of fake time gives one more read.
    sampler.start();
    EXPECT_EQ(seen, QList<std::int64_t>{100});
    next = 200;
    clock.advance(1000);
    // After stop, another 5000 ms add no samples.
    sampler.stop();
    clock.advance(5000);
    EXPECT_EQ(seen, (QList<std::int64_t>{100, 200}));
    sampler.start();
    // An empty reading on the next tick reports failed once and leaves the sampler stopped.
    next.reset();
    clock.advance(1000);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(sampler.isRunning());
    // Reads the real process, so only a positive value is required.
    EXPECT_TRUE(RuntimePerformanceSampler::readProcessResidentBytes().value_or(0) > 0);
}

TEST(OnAir, CountsLiveScenesAndVisibleLayersButNotAnnouncements)
{
    tavix::test::FakeClock clock;
    // A live slide, any active output scene or any visible layer counts as on air. A message
    // counts only while visible, and an announcement alone never counts.
    const struct {
        const char *name;
        std::function<void(live::PresentationRuntimeState &, live::AudienceLayerState &)> setUp;
        bool onAir;
    } cases[] = {
        {"nothing", [](auto &, auto &) {}, false},
        {"live slide", [](auto &r, auto &) { r.liveSlideId = QStringLiteral("s"); }, true},
        {"active stage scene",
         [](auto &r, auto &) { r.activeOutputSceneByChannel[live::PresentationOutputChannel::stage] = {}; }, true},
        {"visible message",
         [&](auto &, auto &l) {
             l.message = live::AudienceMessageLayerContent{QStringLiteral("Hi")};
             l.messageVisible = true;
         },
         true},
        {"hidden message",
         [&](auto &, auto &l) {
             l.message = live::AudienceMessageLayerContent{QStringLiteral("Hi")};
             l.messageVisible = false;
         },
         false},
        {"prop", [](auto &, auto &l) { l.props = live::AudiencePropsLayerContent{}; }, true},
        {"media", [](auto &, auto &l) { l.media = live::AudienceMediaLayerContent{}; }, true},
        {"announcement only", [](auto &, auto &l) { l.announcement = live::AudienceAnnouncementLayerContent{}; },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        live::PresentationRuntimeState runtime;
        live::AudienceLayerState layers;
        c.setUp(runtime, layers);
        EXPECT_EQ(isAnythingOnAir(runtime, layers), c.onAir);
    }

    live::PresentationRuntimeController runtime(clock);
    live::AudienceLayerController layers(clock);
    RuntimeOnAirMonitor monitor(runtime, layers);
    QList<bool> changes;
    // The monitor emits only on changes of the overall answer: showing the message turns it on,
    // hiding it turns it off, showing it again turns it on, and clearing it ends off.
    QObject::connect(&monitor, &core::OnAirMonitor::anythingOnAirChanged, [&](bool on) { changes.append(on); });
    layers.showMessage(QStringLiteral("Doors"), live::AudienceMessageStylePreset::standard);
    layers.setMessageVisible(false);
    layers.setMessageVisible(true);
    layers.clearMessage();
    EXPECT_EQ(changes, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(monitor.isAnythingOnAir());
}

} // namespace
} // namespace tavix::shell

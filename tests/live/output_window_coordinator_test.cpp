// The output window coordinator on an in-memory window facility and the fake
// clock: opening, readiness, keeping windows in step, recovery, close
// requests and the exit bound.
#include "live/output_window_coordinator.h"

#include "live_test_util.h"
#include "mocks/fake_screen_source.h"
#include "support/fake_clock.h"
#include "support/fake_multi_window.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace tavix::live {
namespace {

using tavix::test::FakeMultiWindowFacility;
using tavix::test::FakeWindow;
using test::FakeScreenSource;
using R = ManagedOutputRole;
using core::WindowMethodResult;

// Method names the coordinator calls on windows; FakeWindow::count and lastArguments are keyed by
// them.
const QString kReady = QStringLiteral("projector.ready");
const QString kConfigure = QStringLiteral("projector.configure");
const QString kClose = QStringLiteral("projector.close");

// Scene feed held in a map per role. sceneFor gives nullopt for roles never set, and set emits
// changed so the coordinator picks up the new scene.
class FakeSceneFeed final : public OutputSceneFeed {
public:
    std::optional<ManagedOutputScene> sceneFor(ManagedOutputRole role) const override
    {
        const auto it = scenes.find(role);
        return it == scenes.end() ? std::nullopt : it->second;
    }
    void set(ManagedOutputRole role, const QString &title)
    {
        ManagedOutputScene s;
        s.role = role;
        s.title = title;
        scenes[role] = s;
        emit changed();
    }
    std::map<ManagedOutputRole, std::optional<ManagedOutputScene>> scenes;
};

// Answers every readiness poll with ready=false and every other call with success, so a window
// stays reachable but never becomes ready.
FakeWindow::Responder notReady()
{
    return [](const QString &method, const OJson &) -> std::optional<WindowMethodResult> {
        if (method == QLatin1String("projector.ready"))
            return WindowMethodResult::success(OJson{{"ready", false}});
        return WindowMethodResult::success();
    };
}

// Fixture that wires the coordinator to a fake window facility, a fake clock and four fake
// screens. It opens no window; tests open them through open().
struct CoordinatorTest : ::testing::Test {
    tavix::test::FakeClock clock;
    FakeScreenSource screens;
    FakeMultiWindowFacility facility;
    OutputManagementController outputs;
    DisplaySettingsController displaySettings{nullptr, outputs, screens, clock};
    PresentationRuntimeController runtime{clock};
    ServiceWorkflowController workflow;
    FakeSceneFeed scenes;
    std::unique_ptr<OutputWindowCoordinator> coordinator;

    void SetUp() override
    {
        // A is the operator's primary screen, B becomes the audience default.
        screens.displays = {test::screen("A", QStringLiteral("DISPLAY1")),
                            test::screen("B", QStringLiteral("DISPLAY2"), 1920, 1080, 1.0, QPointF(1920, 0)),
                            test::screen("C", QStringLiteral("DISPLAY3"), 1280, 720, 1.0, QPointF(3840, 0)),
                            test::screen("D", QStringLiteral("DISPLAY4"), 1920, 1080, 1.0, QPointF(5120, 0))};
        screens.primary = QStringLiteral("A");
        coordinator = std::make_unique<OutputWindowCoordinator>(OutputWindowCoordinator::Dependencies{
            facility, clock, screens, outputs, displaySettings, runtime, workflow, scenes, {}, [] {
                return QStringLiteral("Ctrl+Shift+D");
            }});
        coordinator->init();
        settle();
        // The stage has no default display of its own in these tests, so C is assigned explicitly.
        outputs.assignDisplay(R::stage, QStringLiteral("C"));
        // Scenes are set after init; with no window open, this only changes what a later open
        // sends.
        scenes.set(R::audience, QStringLiteral("welcome"));
        scenes.set(R::stage, QStringLiteral("stage"));
    }

    // Flushes the fake clock and then runs queued Qt events, so work posted by either one runs
    // before the next assertion.
    void settle()
    {
        clock.flush();
        QCoreApplication::processEvents();
    }

    // QList::value returns a null pointer for an index out of range, so a missing window fails the
    // following ASSERT instead of crashing.
    std::shared_ptr<FakeWindow> window(int index) const { return facility.created.value(index); }

    // Opens the role's window and checks it came up.
    std::shared_ptr<FakeWindow> open(R role)
    {
        coordinator->toggleOutputWindow(role);
        settle();
        EXPECT_TRUE(coordinator->isOutputActive(role));
        // Returns the most recently created window, which after a reuse is the same window as
        // before.
        return facility.created.isEmpty() ? nullptr : facility.created.last();
    }
};

// A successful open makes one readiness poll and one configure. The configure applies display B's
// position and carries the role, host id, scene title and shortcut, and the role is switched on.
TEST_F(CoordinatorTest, OpeningConfiguresTheWindowAndSwitchesTheRoleOn)
{
    auto w = open(R::audience);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->count(kReady), 1);
    ASSERT_EQ(w->count(kConfigure), 1);
    const OJson configure = w->lastArguments(kConfigure);
    EXPECT_EQ(configure["applyDisplay"], true);
    EXPECT_EQ(configure["x"], 1920.0);
    EXPECT_EQ(configure["role"], "audience");
    EXPECT_EQ(configure["hostWindowId"], "0");
    EXPECT_EQ(configure["title"], "welcome");
    EXPECT_EQ(configure["diagnosticsShortcut"], "Ctrl+Shift+D");
    EXPECT_TRUE(outputs.state().audienceOutput().enabled);
    EXPECT_FALSE(coordinator->outputErrorFor(R::audience));

    // Toggling again closes it and switches the role off.
    coordinator->toggleOutputWindow(R::audience);
    settle();
    EXPECT_EQ(w->count(kClose), 1);
    EXPECT_FALSE(coordinator->isOutputActive(R::audience));
    EXPECT_FALSE(coordinator->windowIdFor(R::audience));
    EXPECT_FALSE(outputs.state().audienceOutput().enabled);
}

// Polls run every kReadyPollMs starting at once, at 0, P, …, 11P. By 11P-1 eleven have run, and
// the twelfth at 11P is the last; its failure reports the error but keeps the window registered.
TEST_F(CoordinatorTest, WindowThatNeverBecomesReadyFailsAfterTwelvePollsAndIsReused)
{
    facility.nextResponder = notReady();
    coordinator->toggleOutputWindow(R::audience);
    settle();
    auto w = window(0);
    ASSERT_TRUE(w);
    clock.advance(11 * OutputWindowCoordinator::kReadyPollMs - 1);
    EXPECT_EQ(w->count(kReady), 11);
    EXPECT_FALSE(coordinator->outputErrorFor(R::audience)) << "still polling";

    clock.advance(1);
    settle();
    EXPECT_EQ(w->count(kReady), 12);
    EXPECT_EQ(w->count(kConfigure), 0);
    EXPECT_EQ(coordinator->outputErrorFor(R::audience), kFailedToOpenOutputWindow);
    EXPECT_FALSE(coordinator->isOutputActive(R::audience));
    EXPECT_FALSE(outputs.state().audienceOutput().enabled);
    EXPECT_EQ(coordinator->windowIdFor(R::audience), w->windowId()) << "the handle stays registered";
    clock.advance(1000);
    EXPECT_EQ(w->count(kReady), 12) << "no poll after the last attempt";

    // The next toggle reuses the same window, which has come up meanwhile.
    w->responder = nullptr;
    coordinator->toggleOutputWindow(R::audience);
    settle();
    EXPECT_EQ(facility.created.size(), 1);
    EXPECT_TRUE(coordinator->isOutputActive(R::audience));
    EXPECT_FALSE(coordinator->outputErrorFor(R::audience));
}

// When the first readiness call never gets a reply, the open fails exactly at
// kFirstReadyReplyTimeoutMs, independent of the poll count.
TEST_F(CoordinatorTest, WindowThatNeverConnectsFailsWithinItsBound)
{
    facility.nextResponder = [](const QString &, const OJson &) -> std::optional<WindowMethodResult> {
        return std::nullopt; // the call waits for a connection that never comes
    };
    coordinator->toggleOutputWindow(R::audience);
    settle();
    clock.advance(OutputWindowCoordinator::kFirstReadyReplyTimeoutMs - 1);
    EXPECT_FALSE(coordinator->outputErrorFor(R::audience));
    clock.advance(1);
    EXPECT_EQ(coordinator->outputErrorFor(R::audience), kFailedToOpenOutputWindow);

    // A late answer changes nothing.
    ASSERT_EQ(window(0)->held.size(), 1);
    // Delivers the held reply only after the timeout; the coordinator must ignore it.
    window(0)->held.first()(WindowMethodResult::success(OJson{{"ready", true}}));
    settle();
    EXPECT_FALSE(coordinator->isOutputActive(R::audience));
    EXPECT_EQ(window(0)->count(kConfigure), 0);
}

// After a failed open, a registered window whose process has ended is replaced by a new one
// instead of being reused.
TEST_F(CoordinatorTest, FailedOpeningOfAWindowThatHasGoneMakesANewOne)
{
    facility.nextResponder = notReady();
    coordinator->toggleOutputWindow(R::stage);
    // Twelve poll intervals let every readiness poll run and fail.
    clock.advance(12 * OutputWindowCoordinator::kReadyPollMs);
    settle();
    ASSERT_EQ(coordinator->outputErrorFor(R::stage), kFailedToOpenOutputWindow);
    window(0)->closed = true; // its process ended

    facility.nextResponder = nullptr;
    open(R::stage);
    EXPECT_EQ(facility.created.size(), 2);
    EXPECT_EQ(coordinator->windowIdFor(R::stage), window(1)->windowId());
}

// Opening the audience window while nothing is live takes the staged preview live and records the
// transition source. Opening the stage window does not touch the runtime.
TEST_F(CoordinatorTest, ToggleTakesThePreviewLiveFirstWhenNothingIsLive)
{
    PresentationFrame frame;
    frame.slideId = QStringLiteral("s1");
    frame.slideName = QStringLiteral("Verse 1");
    runtime.stagePreview(frame, QStringLiteral("s1"), std::nullopt);
    ASSERT_FALSE(runtime.state().liveContent);

    open(R::audience);
    ASSERT_TRUE(runtime.state().liveContent);
    EXPECT_EQ(runtime.state().liveContent->slideId, "s1");
    ASSERT_TRUE(runtime.state().pendingTransition);
    EXPECT_EQ(runtime.state().pendingTransition->source, "output_window_activate");

    // The stage toggle leaves the runtime alone.
    PresentationFrame other = frame;
    other.slideId = QStringLiteral("s2");
    runtime.clearLive(PresentationOutputChannel::audience);
    runtime.stagePreview(other, QStringLiteral("s2"), std::nullopt);
    open(R::stage);
    EXPECT_FALSE(runtime.state().liveContent);
}

// Only toggleOutputWindow creates windows; switching a role on or changing its scene creates none,
// even after time passes.
TEST_F(CoordinatorTest, SwitchingARoleOnOrChangingItsSceneOpensNoWindow)
{
    outputs.setOutputEnabled(R::audience, true); // what going live does
    scenes.set(R::audience, QStringLiteral("live slide"));
    outputs.setOutputEnabled(R::stage, true);
    settle();
    clock.advance(1000);
    EXPECT_TRUE(facility.created.isEmpty());
    EXPECT_FALSE(coordinator->isOutputActive(R::audience));
}

// Two scene changes inside one debounce window coalesce into a single configure with the latest
// title. That configure does not reapply the display.
TEST_F(CoordinatorTest, SceneChangesOfAnOpenWindowAreSent)
{
    auto w = open(R::audience);
    scenes.set(R::audience, QStringLiteral("verse 2"));
    scenes.set(R::audience, QStringLiteral("verse 3"));
    settle();
    clock.advance(OutputWindowSyncService::kDebounceMs);
    settle();
    ASSERT_EQ(w->count(kConfigure), 2) << "one forced configure, one coalesced change";
    EXPECT_EQ(w->lastArguments(kConfigure)["title"], "verse 3");
    EXPECT_EQ(w->lastArguments(kConfigure)["applyDisplay"], false);
}

// A display reassignment is sent before any clock advance and reapplies the display, here at D's x
// 5120.
TEST_F(CoordinatorTest, ReassigningTheDisplayOfAnOpenWindowMovesIt)
{
    auto w = open(R::audience);
    outputs.assignDisplay(R::audience, QStringLiteral("D"));
    settle();
    ASSERT_EQ(w->count(kConfigure), 2) << "sent at once, no debounce";
    const OJson configure = w->lastArguments(kConfigure);
    EXPECT_EQ(configure["x"], 5120.0);
    EXPECT_EQ(configure["applyDisplay"], true);
}

// A configure that fails closes the window and opens a replacement. The loop runs once with a
// replacement that comes up and once with one that never becomes ready.
TEST_F(CoordinatorTest, FailedConfigureRebindsTheWindow)
{
    const struct {
        const char *name;
        bool reopenWorks;
    } cases[] = {{"reopened", true}, {"reopening fails", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the created list makes window(1) refer to this case's replacement.
        facility.created.clear();
        facility.nextResponder = nullptr;
        auto first = open(R::audience);
        ASSERT_TRUE(first);
        first->responder = [](const QString &method, const OJson &) -> std::optional<WindowMethodResult> {
            if (method == QLatin1String("projector.configure"))
                return WindowMethodResult::failure(QStringLiteral("timeout"), QStringLiteral("no answer"));
            return WindowMethodResult::success();
        };
        // An empty responder gives the fake's default answers, while notReady makes the
        // replacement poll until it fails.
        facility.nextResponder = c.reopenWorks ? FakeWindow::Responder() : notReady();
        std::optional<QString> errorWhenRebinding;
        // The rebinding error shows only while recovery is under way and is replaced by the
        // outcome before the assertions, so it is caught at each changed emission.
        auto seen = QObject::connect(coordinator.get(), &OutputWindowCoordinator::changed, coordinator.get(), [&] {
            if (coordinator->outputErrorFor(R::audience) == kRebindingOutputWindow)
                errorWhenRebinding = kRebindingOutputWindow;
        });
        scenes.set(R::audience, QString::fromLatin1(c.name));
        clock.advance(OutputWindowSyncService::kDebounceMs);
        settle();
        EXPECT_EQ(errorWhenRebinding, kRebindingOutputWindow);
        EXPECT_EQ(first->count(kClose), 1) << "the failing window is closed";
        ASSERT_EQ(facility.created.size(), 2) << "and a new one opened";
        // Long enough for all twelve readiness polls of the replacement.
        clock.advance(12 * OutputWindowCoordinator::kReadyPollMs);
        settle();
        QObject::disconnect(seen);

        if (c.reopenWorks) {
            EXPECT_TRUE(coordinator->isOutputActive(R::audience));
            EXPECT_FALSE(coordinator->outputErrorFor(R::audience));
            EXPECT_EQ(coordinator->windowIdFor(R::audience), window(1)->windowId());
            // The replacement's configure carries the scene set just before the failure.
            EXPECT_EQ(window(1)->lastArguments(kConfigure)["title"], c.name);
            EXPECT_TRUE(outputs.state().audienceOutput().enabled);
            coordinator->toggleOutputWindow(R::audience); // back to closed for the next case
            settle();
        } else {
            EXPECT_FALSE(coordinator->isOutputActive(R::audience));
            EXPECT_EQ(coordinator->outputErrorFor(R::audience), kFailedToRecoverOutputWindow);
            EXPECT_FALSE(outputs.state().audienceOutput().enabled);
        }
    }
}

// Reporting the role's window as gone opens a replacement configured with the current scene. A
// second report with the old id matches no role and does nothing.
TEST_F(CoordinatorTest, WindowWhoseProcessEndsIsBroughtBack)
{
    auto w = open(R::audience);
    w->closed = true;
    coordinator->onWindowGone(w->windowId());
    settle();
    ASSERT_EQ(facility.created.size(), 2);
    EXPECT_TRUE(coordinator->isOutputActive(R::audience));
    EXPECT_EQ(window(1)->lastArguments(kConfigure)["title"], "welcome");

    // A window that is no longer the role's is ignored.
    coordinator->onWindowGone(w->windowId());
    settle();
    EXPECT_EQ(facility.created.size(), 2);
}

// Removing C leaves the stage without its display. Screen changes are debounced from the first
// event, so nothing happens before kScreenDebounceMs, and then the window closes and the role
// loses its display and its on flag.
TEST_F(CoordinatorTest, UnpluggingTheStageDisplayClosesItsWindowAfterTheDebounce)
{
    auto w = open(R::stage);
    ASSERT_TRUE(outputs.state().stageOutput().enabled);
    screens.displays.removeLast(); // D
    screens.displays.removeLast(); // C
    screens.emitChanged();
    screens.emitChanged(); // a burst of events gives one refresh
    clock.advance(OutputWindowCoordinator::kScreenDebounceMs - 1);
    settle();
    EXPECT_TRUE(coordinator->isOutputActive(R::stage));
    EXPECT_EQ(w->count(kClose), 0);

    clock.advance(1);
    settle();
    EXPECT_FALSE(coordinator->isOutputActive(R::stage));
    EXPECT_EQ(w->count(kClose), 1);
    EXPECT_FALSE(outputs.state().stageOutput().displayId);
    EXPECT_FALSE(outputs.state().stageOutput().enabled);
    EXPECT_FALSE(coordinator->windowIdFor(R::stage));
}

// Close requests reach the main window's handler together with the caller the facility
// authenticated. Only a request whose role is open, whose windowId matches, and whose caller is
// that same window closes anything.
TEST_F(CoordinatorTest, CloseRequestIsHonouredOnlyFromTheRegisteredWindow)
{
    auto w = open(R::audience);
    const QString id = w->windowId();
    const std::string sid = id.toStdString();
    const struct {
        const char *name;
        QString method;
        OJson arguments;
        QString caller; // the window the facility authenticated
        OJson reply;
    } refused[] = {
        {"other window", "output.requestClose", OJson{{"role", "audience"}, {"windowId", "99"}}, "99",
         OJson{{"closed", false}}},
        {"names the audience window from another", "output.requestClose",
         OJson{{"role", "audience"}, {"windowId", sid}}, "99", OJson{{"closed", false}}},
        {"caller unknown", "output.requestClose", OJson{{"role", "audience"}, {"windowId", sid}}, "",
         OJson{{"closed", false}}},
        {"no window id", "output.requestClose", OJson{{"role", "audience"}}, id, OJson{{"closed", false}}},
        {"role not open", "output.requestClose", OJson{{"role", "stage"}, {"windowId", sid}}, id,
         OJson{{"closed", false}}},
        {"capitalised role", "output.requestClose", OJson{{"role", "Audience"}, {"windowId", sid}}, id, OJson(nullptr)},
        {"other method", "projector.close", OJson{{"role", "audience"}, {"windowId", sid}}, id, OJson(nullptr)},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const auto answer = facility.main->callHandler(c.method, c.arguments, c.caller);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->ok);
        EXPECT_EQ(answer->value, c.reply);
        EXPECT_TRUE(coordinator->isOutputActive(R::audience));
    }

    const auto answer =
        facility.main->callHandler("output.requestClose", OJson{{"role", "audience"}, {"windowId", sid}}, id);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->value, (OJson{{"closed", true}}));
    EXPECT_FALSE(coordinator->isOutputActive(R::audience));
    EXPECT_FALSE(outputs.state().audienceOutput().enabled);
    EXPECT_EQ(w->count(kClose), 1);
}

// Before exit, projector.close goes to every window. The callback runs at once when the windows
// answer, or exactly at kExitStopMs + kExitPollLimitMs when they never answer or disappear, and
// runs only once.
TEST_F(CoordinatorTest, ExitWaitsForTheWindowsWithinItsBound)
{
    const struct {
        const char *name;
        bool windowsAnswer;
        std::int64_t allowedAfterMs;
    } cases[] = {
        {"windows close at once", true, 0},
        {"windows never close nor disappear", false,
         OutputWindowCoordinator::kExitStopMs + OutputWindowCoordinator::kExitPollLimitMs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        facility.created.clear();
        facility.nextResponder = nullptr;
        open(R::audience);
        open(R::stage);
        for (const auto &w : facility.created) {
            // linger keeps the fake window present after it is told to close, and the responder
            // holds the close reply back.
            w->linger = !c.windowsAnswer;
            if (!c.windowsAnswer)
                w->responder = [](const QString &method, const OJson &) -> std::optional<WindowMethodResult> {
                    if (method == QLatin1String("projector.close"))
                        return std::nullopt;
                    return WindowMethodResult::success();
                };
        }
        int allowed = 0;
        const std::int64_t start = clock.nowMs();
        coordinator->closeOutputWindowsBeforeExit([&] { ++allowed; });
        settle();
        if (c.allowedAfterMs > 0) {
            clock.advance(c.allowedAfterMs - 1);
            EXPECT_EQ(allowed, 0);
            clock.advance(1);
        }
        EXPECT_EQ(allowed, 1);
        // The clock moves only through the advances above, so the elapsed time equals the bound
        // exactly.
        EXPECT_EQ(clock.nowMs() - start, c.allowedAfterMs);
        for (const auto &w : facility.created)
            EXPECT_EQ(w->count(kClose), 1);
        // Closing for exit leaves the roles' on flags set.
        EXPECT_TRUE(outputs.state().audienceOutput().enabled) << "the on/off flags stay for the next launch";
        EXPECT_TRUE(outputs.state().stageOutput().enabled);
        clock.advance(5000);
        EXPECT_EQ(allowed, 1);
    }
}

// With no windows open, the callback runs inside the call itself, before any settle.
TEST_F(CoordinatorTest, ExitWithoutWindowsIsAllowedAtOnce)
{
    bool allowed = false;
    coordinator->closeOutputWindowsBeforeExit([&] { allowed = true; });
    EXPECT_TRUE(allowed);
}

// The diagnostics overlay preference is sent only to the audience window, with the display
// reapplied; the stage window gets no further configure.
TEST_F(CoordinatorTest, DiagnosticsPreferenceResendsOnlyTheAudienceWindow)
{
    auto stage = open(R::stage);
    displaySettings.setProjectorDiagnosticsOverlay(true);
    settle();
    EXPECT_EQ(stage->count(kConfigure), 1) << "only the first configure";

    auto audience = open(R::audience);
    EXPECT_EQ(audience->lastArguments(kConfigure)["projectorDiagnosticsOverlayEnabled"], true);
    displaySettings.setProjectorDiagnosticsOverlay(false);
    settle();
    ASSERT_EQ(audience->count(kConfigure), 2);
    EXPECT_EQ(audience->lastArguments(kConfigure)["projectorDiagnosticsOverlayEnabled"], false);
    EXPECT_EQ(audience->lastArguments(kConfigure)["applyDisplay"], true);
    EXPECT_EQ(stage->count(kConfigure), 1);
}

// With no display assigned, the open creates no window and reports an open failure, not a display
// detection error.
TEST_F(CoordinatorTest, OpeningWithoutADisplayAsksForOne)
{
    outputs.assignDisplay(R::stage, std::nullopt);
    coordinator->toggleOutputWindow(R::stage);
    settle();
    EXPECT_TRUE(facility.created.isEmpty());
    EXPECT_EQ(coordinator->outputErrorFor(R::stage), kFailedToOpenOutputWindow);
    EXPECT_FALSE(coordinator->displayDetectionError()) << "not a detection error";
}

// After dispose, scene changes send nothing and open windows are not closed.
TEST_F(CoordinatorTest, DisposedCoordinatorSendsNothingMore)
{
    auto w = open(R::audience);
    coordinator->dispose();
    scenes.set(R::audience, QStringLiteral("after"));
    clock.advance(1000);
    settle();
    EXPECT_EQ(w->count(kConfigure), 1);
    EXPECT_EQ(w->count(kClose), 0) << "open windows stay open";
}

} // namespace
} // namespace tavix::live

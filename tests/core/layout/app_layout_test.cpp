/*
 * Tests the layout settings document, the rules that turn stored settings into a layout state, the
 * controller that loads, debounces and saves that state, and the navigation helpers that drive it.
 * Controller tests build an AppLayoutController over FakeLayoutStorage and a FakeClock. The test
 * therefore decides when the load finishes and moves time by hand to fire the save delay. Each
 * save lands in the fixture's saves list, so assertions read exactly what would be written.
 * Navigation tests pass lambdas that return the current controllers, and they check the order of
 * calls recorded by FakeWorkflow and FakeRuntime.
 */
#include "core/layout/app_layout_controller.h"
#include "core/layout/app_navigation.h"

#include "library/library_test_support.h"
#include "support/fake_clock.h"

#include <QPromise>
#include <gtest/gtest.h>

using namespace tavix::core;
using tavix::test::await;

namespace {

// Storage whose load finishes when the test says so, and which records saves.
class FakeLayoutStorage final : public AppLayoutStorage {
public:
    // The promise is started at once, so load() hands out a running future that the controller
    // sees finish only when finishLoad or failLoad is called. m_saves is borrowed and must outlive
    // this object.
    explicit FakeLayoutStorage(QList<AppLayoutSettings> *saves) : m_saves(saves) { m_load.start(); }
    QFuture<Loaded> load() override { return m_load.future(); }
    // Records the settings synchronously and returns an already finished future, so a save
    // completes inside the same call that requested it.
    QFuture<void> save(const AppLayoutSettings &settings) override
    {
        m_saves->append(settings);
        return QtFuture::makeReadyFuture();
    }
    // Finishes the promise, so only one of finishLoad or failLoad may be called per instance.
    void finishLoad(const Loaded &loaded)
    {
        m_load.addResult(loaded);
        m_load.finish();
    }
    void failLoad()
    {
        // The exception is set before finish(), so the controller's first load ends in failure
        // rather than with an empty result.
        m_load.setException(std::make_exception_ptr(std::runtime_error("disk gone")));
        m_load.finish();
    }

private:
    QPromise<Loaded> m_load;
    QList<AppLayoutSettings> *m_saves;
};

// The test expects wrong-typed values to fall back to their defaults. The string "tall" gives the
// default panelHeight 220, the integer 1 for isPanelVisible gives false, and a blank panelTab
// gives "explorer". A JSON array instead of an object yields all-default settings.
TEST(AppLayoutSettingsDocument, ReadsNumbersOfEitherKindAndDefaultsTheRest)
{
    const AppLayoutSettings s = AppLayoutSettings::fromJson(OJson::parse(
        R"({"sideBarWidth":300,"panelHeight":"tall","zoomLevel":1.25,"isPanelVisible":1,"panelTab":"  ","selectedActivity":" media "})"));
    EXPECT_EQ(s.sideBarWidth, 300.0);
    EXPECT_EQ(s.panelHeight, 220.0);
    EXPECT_EQ(s.zoomLevel, 1.25);
    EXPECT_FALSE(s.isPanelVisible);
    EXPECT_EQ(s.panelTab, "explorer");
    EXPECT_EQ(AppLayoutSettings::fromJson(OJson::array()), AppLayoutSettings{});

    // The written form is compared byte for byte, which pins the key order and the doubles written
    // with a decimal point, such as 240.0.
    const std::string written = AppLayoutSettings{}.toJson().dump();
    EXPECT_EQ(written,
              R"({"sideBarWidth":240.0,"panelHeight":220.0,"rightBarWidth":360.0,"mediaBinHeight":150.0,)"
              R"("isSideBarVisible":true,"isPanelVisible":false,"isRightBarVisible":true,"isMediaBinVisible":true,)"
              R"("isAudioSectionOpen":false,"panelTab":"explorer","selectedActivity":"tavix","zoomLevel":1.0,)"
              R"("thumbnailZoom":0.18,"editorInspectorWidth":300.0,"editorInspectorHeight":320.0})");
}

TEST(AppLayoutSettingsDocument, RestoringClampsAndHonoursTheGeneralSettings)
{
    AppLayoutSettings stored;
    stored.zoomLevel = 2.0;
    stored.mediaBinHeight = 50;
    stored.thumbnailZoom = -1;
    stored.editorInspectorWidth = 900;
    stored.sideBarWidth = 5; // not clamped
    stored.panelTab = "bin";
    stored.selectedActivity = " media ";
    const AppLayoutState all = restoreLayoutState({}, stored, true, true);
    EXPECT_EQ(all.zoomLevel, 1.4);
    EXPECT_EQ(all.mediaBinHeight, 96);
    EXPECT_EQ(all.thumbnailZoom, 0);
    EXPECT_EQ(all.editorInspectorWidth, 520);
    EXPECT_EQ(all.sideBarWidth, 5);
    EXPECT_EQ(all.panelTab, PanelTab::bin);
    EXPECT_EQ(all.selectedActivity, ActivityId::media);

    // With the third argument false, only the activity is restored, and with both flags false the
    // result is the default state. An unknown activity name falls back to tavix.
    const AppLayoutState activityOnly = restoreLayoutState({}, stored, false, true);
    AppLayoutState expected;
    expected.selectedActivity = ActivityId::media;
    EXPECT_EQ(activityOnly, expected);
    EXPECT_EQ(restoreLayoutState({}, stored, false, false), AppLayoutState{});
    stored.selectedActivity = "unknown";
    EXPECT_EQ(restoreLayoutState({}, stored, false, true).selectedActivity, ActivityId::tavix);
}

class AppLayoutControllerTest : public ::testing::Test {
protected:
    // The raw storage pointer is taken before ownership moves into the controller, so it is valid
    // only while the controller lives. Each log line the controller emits is appended to logged.
    void makeController()
    {
        auto storage = std::make_unique<FakeLayoutStorage>(&saves);
        this->storage = storage.get();
        controller = std::make_unique<AppLayoutController>(std::move(storage), clock, nullptr,
                                                           [this](const QString &l) { logged.append(l); });
    }
    void loadWith(const AppLayoutSettings &settings)
    {
        // Finishes the load with both flags true, then spins the event loop until firstLoad
        // completes, so later calls act on a loaded controller.
        storage->finishLoad({true, true, settings});
        tavix::test::spinUntilFinished(controller->firstLoad());
    }

    tavix::test::FakeClock clock;
    QList<AppLayoutSettings> saves;
    QStringList logged;
    FakeLayoutStorage *storage = nullptr;
    std::unique_ptr<AppLayoutController> controller;
};

// Each change restarts the save delay. The last change is at t=80, so nothing is written at t=259
// (80+179) and exactly one save happens at t=260. That save merges all three changes, with height
// 1000 clamped to 320 and zoom raised from 1.0 to 1.1.
TEST_F(AppLayoutControllerTest, ChangesInABurstAreSavedOnce180msAfterTheLast)
{
    makeController();
    loadWith({});
    controller->toggleMediaBin();
    clock.advance(40);
    controller->setMediaBinHeight(1000);
    clock.advance(40);
    controller->zoomIn();
    clock.advance(179);
    EXPECT_TRUE(saves.isEmpty());
    clock.advance(1);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_FALSE(saves[0].isMediaBinVisible);
    EXPECT_EQ(saves[0].mediaBinHeight, 320);
    EXPECT_DOUBLE_EQ(saves[0].zoomLevel, 1.1);
}

// The overlays, their queries and the maximized flag live in the state, but none of them schedules
// a save even after 1000 ms. Showing quick open again clears its previous query.
TEST_F(AppLayoutControllerTest, RunningStateIsNeverSaved)
{
    makeController();
    loadWith({});
    controller->showCommandPalette();
    controller->setCommandQuery("zoom");
    controller->showQuickOpen();
    controller->setQuickOpenQuery("amaz");
    controller->setWindowMaximized(true);
    controller->hideOverlay();
    clock.advance(1000);
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_TRUE(controller->state().windowMaximized);
    EXPECT_EQ(controller->state().quickOpenQuery, "amaz");
    controller->showQuickOpen();
    EXPECT_EQ(controller->state().quickOpenQuery, "");
}

// From 1.35, zoomIn stops at the 1.4 ceiling. Five zoomOut steps of 0.1 from the reset value of
// 1.0 would reach 0.5, so 0.7 is the floor. The setters clamp thumbnailZoom 3 to 1, width 10 to
// 260 and height 900 to 520, but leave sideBarWidth unclamped. Selecting an activity makes the
// side bar visible again after the toggle hid it.
TEST_F(AppLayoutControllerTest, ZoomAndClampedSetters)
{
    makeController();
    AppLayoutSettings stored;
    stored.zoomLevel = 1.35;
    loadWith(stored);
    controller->zoomIn();
    EXPECT_DOUBLE_EQ(controller->state().zoomLevel, 1.4);
    controller->resetZoom();
    for (int i = 0; i < 5; ++i)
        controller->zoomOut();
    EXPECT_DOUBLE_EQ(controller->state().zoomLevel, 0.7);
    controller->setThumbnailZoom(3);
    controller->setEditorInspectorWidth(10);
    controller->setEditorInspectorHeight(900);
    controller->setSideBarWidth(9999);
    EXPECT_EQ(controller->state().thumbnailZoom, 1);
    EXPECT_EQ(controller->state().editorInspectorWidth, 260);
    EXPECT_EQ(controller->state().editorInspectorHeight, 520);
    EXPECT_EQ(controller->state().sideBarWidth, 9999);
    controller->toggleSideBar();
    controller->selectActivity(ActivityId::audio);
    EXPECT_TRUE(controller->state().isSideBarVisible);
}

// A change made before the load finishes is held back even after 500 ms. Once the load ends, the
// single save lays the change over the stored document, so the stored rightBarWidth of 400
// survives.
TEST_F(AppLayoutControllerTest, AChangeDuringTheLoadIsWrittenOnlyAfterIt)
{
    makeController();
    controller->togglePanel();
    clock.advance(500);
    EXPECT_TRUE(saves.isEmpty());
    AppLayoutSettings stored;
    stored.rightBarWidth = 400;
    loadWith(stored);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].rightBarWidth, 400); // the stored document was read first
}

// After a failed load, firstLoad still completes, the state stays at its defaults and one line is
// logged. Later changes are never written.
TEST_F(AppLayoutControllerTest, AfterAFailedLoadNothingIsWritten)
{
    makeController();
    storage->failLoad();
    tavix::test::spinUntilFinished(controller->firstLoad());
    EXPECT_TRUE(controller->isFirstLoadDone());
    EXPECT_EQ(controller->state(), AppLayoutState{});
    EXPECT_EQ(logged.size(), 1);
    controller->toggleRightBar();
    clock.advance(500);
    EXPECT_TRUE(saves.isEmpty());
}

// Flushing 50 ms into the 180 ms delay writes the pending change at once and cancels the timer.
TEST_F(AppLayoutControllerTest, APendingChangeIsFlushedAtExit)
{
    makeController();
    loadWith({});
    controller->setRightBarWidth(420);
    clock.advance(50);
    await(controller->flushPendingSave());
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].rightBarWidth, 420);
    clock.advance(500); // the cancelled timer does not write again
    EXPECT_EQ(saves.size(), 1);
}

// Destroying the controller while the load and a change are both pending must leave no save
// behind, even after the event queue runs and the clock moves past the delay.
TEST_F(AppLayoutControllerTest, ClosingBeforeTheLoadEndsIsSafe)
{
    makeController();
    controller->toggleSideBar();
    controller.reset(); // the pending load is dropped with its storage
    QCoreApplication::processEvents();
    clock.advance(500);
    EXPECT_TRUE(saves.isEmpty());
}

class AppLayoutDatabaseTest : public tavix::test::DatabaseTest {};

// Here restoreWorkspaceLayout is false and reopenLastActivity is true, so the stored activity is
// restored while the stored sideBarWidth of 111 gives way to the default 240. A save after
// kPersistDelayMs keeps the restored activity alongside the new width.
TEST_F(AppLayoutDatabaseTest, RestoresFromAndSavesToTheSettingsStore)
{
    await(db->setRawAppSetting("general.settings", R"({"restoreWorkspaceLayout":false,"reopenLastActivity":true})"));
    await(db->setRawAppSetting("shell.layout_settings", R"({"selectedActivity":"scripture","sideBarWidth":111})"));
    AppLayoutController controller(std::make_unique<DatabaseAppLayoutStorage>(db.get()), clock);
    tavix::test::spinUntilFinished(controller.firstLoad());
    EXPECT_EQ(controller.state().selectedActivity, ActivityId::scripture);
    EXPECT_EQ(controller.state().sideBarWidth, 240);

    controller.setSideBarWidth(250);
    clock.advance(AppLayoutController::kPersistDelayMs);
    tavix::test::drain(*db);
    const auto stored = await(db->readSettingsObject("shell.layout_settings"));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["sideBarWidth"], 250.0);
    EXPECT_EQ((*stored)["selectedActivity"], "scripture");
}

// ---- navigation ----------------------------------------------------------------

struct FakeWorkflow {
    // Borrowed list that both fakes append to, so the test can compare the interleaved order of
    // their calls.
    QStringList *calls;
    void openPresentation(const std::optional<QString> &collection, const std::optional<QString> &entry,
                          const QString &ref)
    {
        // Absent optionals print as "-", so each argument's position stays visible in the recorded
        // line.
        calls->append("open " + collection.value_or("-") + " " + entry.value_or("-") + " " + ref);
    }
    void openCollection(const QString &collection) { calls->append("collection " + collection); }
    void closePresentation() { calls->append("close"); }
};

struct FakeRuntime {
    QStringList *calls;
    void resetSelectionAndPreview() { calls->append("reset"); }
};

// openSettings selects the settings activity and calls the section callback only when a section is
// passed. The opening helpers reach the workflow and runtime through the current-instance lambdas.
// The recorded "open lib e1 p1" shows that the helper's third argument becomes the entry and its
// second becomes the ref. Opening a presentation leaves the activity at media, while opening a
// collection switches to tavix and shows the side bar again. Only openPresentation and
// closePresentation are followed by a runtime reset.
TEST(AppNavigation, StepsRunInOrderOnTheCurrentControllers)
{
    tavix::test::FakeClock clock;
    AppLayoutController layout(nullptr, clock);
    layout.selectActivity(ActivityId::media);
    layout.toggleSideBar();
    QList<QVariant> sections;
    AppNavigationActions nav([&] { return &layout; }, [&](const QVariant &s) { sections.append(s); });

    nav.openSettings();
    EXPECT_EQ(layout.state().selectedActivity, ActivityId::settings);
    EXPECT_TRUE(sections.isEmpty());
    nav.openSettings(QVariant(3));
    EXPECT_EQ(sections, QList<QVariant>{QVariant(3)});

    QStringList calls;
    FakeWorkflow workflow{&calls};
    FakeRuntime runtime{&calls};
    AppWorkflowOpeningActions<FakeWorkflow, FakeRuntime> opening([&] { return &nav; }, [&] { return &workflow; },
                                                                 [&] { return &runtime; });
    nav.openMedia();
    opening.openPresentation(std::optional<QString>("lib"), QString("p1"), QString("e1"), false);
    EXPECT_EQ(layout.state().selectedActivity, ActivityId::media);
    layout.toggleSideBar();
    opening.openCollection(QString("recent"));
    EXPECT_EQ(layout.state().selectedActivity, ActivityId::tavix);
    EXPECT_TRUE(layout.state().isSideBarVisible);
    opening.closePresentation();
    EXPECT_EQ(calls, (QStringList{"open lib e1 p1", "reset", "collection recent", "close", "reset"}));
}

} // namespace

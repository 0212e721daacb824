// Stage layouts: the layout operations, the layout library, the repositories
// and the settings controller with its draft, history and saving.
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "live/live_settings.h"
#include "live/stage_display_settings_controller.h"
#include "live/stage_layout_library.h"
#include "live/stage_settings_repository.h"
#include "live_test_util.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>

namespace tavix::live {
namespace {

using tavix::test::await;
using tavix::test::FakeClock;
using R = StageCanvasRegion;

// Runs five passes of QCoreApplication::processEvents so that queued calls and future
// continuations started by the code under test are delivered before the next check.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// ---- layout operations ----

TEST(StageLayoutOperations, GeometryIsClampedWhateverTheInput)
{
    // std::nan("") gives a quiet NaN, which stands for input that is not a number.
    const double nan = std::nan("");
    struct Case {
        const char *name;
        StageRegionGeometry in, out;
    } cases[] = {
        {"inside stays", {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
        {"too small and off the edge", {0.98, -1, 0.01, 2}, {0.95, 0, 0.05, 1}},
        {"not numbers", {nan, nan, nan, nan}, {0, 0, 0.05, 0.04}},
        {"enormous", {1e300, -1e300, 1e300, 1e300}, {0, 0, 1, 1}},
    };
    // Traced from the cases: width is raised to at least 0.05, and x is then held so that x+w
    // stays within 1, so 0.98 becomes 0.95. y is held at 0 or above and h at 1 or below. NaN gives
    // 0, 0, 0.05, 0.04, and huge values give the full box.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StageRegionGeometry g = c.in.clamp();
        EXPECT_NEAR(g.x, c.out.x, 1e-12);
        EXPECT_NEAR(g.y, c.out.y, 1e-12);
        EXPECT_NEAR(g.w, c.out.w, 1e-12);
        EXPECT_NEAR(g.h, c.out.h, 1e-12);
    }
}

TEST(StageLayoutOperations, ObjectOrderDropsUnknownAndRepeatedIds)
{
    StageDisplaySettings s;
    // An unknown box id and a repeated message id, to show both are dropped.
    s.objectOrder = {QStringLiteral("box:gone"), stageRegionObjectId(R::message), stageRegionObjectId(R::message)};
    const QList<QString> order = s.resolvedObjectOrder();
    // The 11 resolved ids are the known message id once, then every other region in default order,
    // with title and status right after it and notes last.
    ASSERT_EQ(order.size(), 11);
    EXPECT_EQ(order.first(), stageRegionObjectId(R::message));
    EXPECT_EQ(order[1], stageRegionObjectId(R::title));
    EXPECT_EQ(order[2], stageRegionObjectId(R::status));
    EXPECT_EQ(order.last(), stageRegionObjectId(R::notes));

    // A new box goes behind everything; removing it takes it out of the order.
    StageOverlayBox box;
    box.id = QStringLiteral("b1");
    // addOverlayBox returns a new settings value; s itself keeps no box.
    const StageDisplaySettings withBox = s.addOverlayBox(box);
    EXPECT_EQ(withBox.resolvedObjectOrder().last(), QStringLiteral("box:b1"));
    // Removing the box must also take "box:b1" out of the stored objectOrder.
    EXPECT_FALSE(withBox.removeOverlayBox(QStringLiteral("b1")).objectOrder.contains(QStringLiteral("box:b1")));
}

TEST(StageLayoutOperations, TextIssuesFollowWhatIsShown)
{
    StageDisplaySettings s;
    // The default settings raise no text issues.
    EXPECT_TRUE(stageTextIssues(s).isEmpty());
    s = s.withRegionText(R::current, {27.6, 28, StageFont::sansBold});
    s = s.withRegionText(R::clock, {120, 20, StageFont::monoSemibold});
    // Two issues are expected in this order: the current region's text (not a label), then the
    // clock's label.
    auto issues = stageTextIssues(s);
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].region, R::current);
    EXPECT_FALSE(issues[0].isLabel);
    EXPECT_EQ(issues[0].message(s), QStringLiteral("Current text is 28 px."));
    EXPECT_TRUE(issues[1].isLabel);
    // Labels off: the clock's label no longer counts; hidden regions never do.
    s.showLabels = false;
    s.showCurrentSlideText = false;
    EXPECT_TRUE(stageTextIssues(s).isEmpty());
    // The next region of a lyrics layout is never shown.
    StageDisplaySettings lyrics = builtInStageLayout(StageLayoutPreset::currentOnly);
    // The next region gets a style that would otherwise raise an issue, but this layout never
    // shows next.
    lyrics = lyrics.withRegionText(R::next, {20, 28, StageFont::sansSemibold});
    EXPECT_TRUE(stageTextIssues(lyrics).isEmpty());
}

TEST(StageLayoutOperations, RenamesIgnoreBlankNames)
{
    StageDisplaySettings s;
    // A blank name is ignored, so regionNames stays empty.
    EXPECT_EQ(s.renameRegion(R::current, QStringLiteral("   ")).regionNames.size(), 0u);
    // A name is stored trimmed, and an unnamed region falls back to its default name.
    EXPECT_EQ(s.renameRegion(R::current, QStringLiteral(" Lyrics ")).objectNameForRegion(R::current),
              QStringLiteral("Lyrics"));
    EXPECT_EQ(s.objectNameForRegion(R::groupName), QStringLiteral("Group name"));
}

TEST(StageLayoutOperations, BadStoredDocumentsReadAsUsableSettings)
{
    // Arrays where objects belong, text where numbers belong.
    const OJson doc = OJson::parse(R"({"regionText":[1,2],"currentGeometry":[0.1],"overlayBoxes":{"a":1},
        "nextGeometry":{"x":"left","y":1e308,"w":-5,"h":1e308},"otherLayouts":[[],"x",{"layoutId":"b"}],
        "layoutRevision":2,"layoutPreset":["currentOnly"]})");
    // Wrong types are skipped field by field, not failing the whole read. The arrays for
    // regionText and currentGeometry give nothing, and the overlayBoxes object gives no boxes. The
    // array preset falls back to presenter, and otherLayouts keeps only its one object with a
    // layoutId.
    const StageDisplaySettings s = StageDisplaySettings::fromJson(doc);
    EXPECT_TRUE(s.regionText.empty());
    EXPECT_FALSE(s.geometry(R::current));
    ASSERT_TRUE(s.geometry(R::next));
    // The next geometry is still read, then clamped: the negative width rises to 0.05, and the
    // 1e308 height falls to 1.0.
    EXPECT_DOUBLE_EQ(s.geometry(R::next)->w, 0.05);
    EXPECT_DOUBLE_EQ(s.geometry(R::next)->h, 1.0);
    EXPECT_TRUE(s.overlayBoxes.isEmpty());
    EXPECT_EQ(s.layoutPreset, StageLayoutPreset::presenter);
    ASSERT_EQ(s.otherLayouts.size(), 1);
    EXPECT_EQ(s.otherLayouts.first().layoutId, QStringLiteral("b"));
}

// ---- layout library ----

TEST(StageLayoutLibrary, ASingleLayoutGetsTheBuiltInsAroundIt)
{
    StageDisplaySettings root = builtInStageLayout(StageLayoutPreset::currentNext);
    root.layoutName.reset();
    // This id is the one the built-in speaker layout would get, so the two clash.
    root.layoutId = QStringLiteral("layout-presenter");
    const StageLayoutLibrary lib = StageLayoutLibrary::fromSettings(root);
    ASSERT_EQ(lib.layouts().size(), 3);
    EXPECT_EQ(lib.layouts()[0].displayName(), QStringLiteral("Speaker"));
    // The built-in speaker layout is kept under "layout-presenter-2", so both layouts survive the
    // clash.
    EXPECT_EQ(lib.layouts()[0].layoutId, QStringLiteral("layout-presenter-2"));
    EXPECT_EQ(lib.layouts()[1].layoutName, QStringLiteral("Band"));
    EXPECT_EQ(lib.layouts()[2].layoutId, QStringLiteral("layout-currentOnly"));
    // The root stays the assigned layout.
    EXPECT_EQ(lib.assigned().layoutId, QStringLiteral("layout-presenter"));

    const StageDisplaySettings stored = lib.toSettings();
    // Stored form: the root holds the two other layouts in otherLayouts and all three ids in
    // layoutOrder.
    EXPECT_EQ(stored.otherLayouts.size(), 2);
    EXPECT_EQ(stored.layoutOrder.size(), 3);
    // Round trip keeps order and assignment.
    const StageLayoutLibrary again = StageLayoutLibrary::fromSettings(stored);
    EXPECT_EQ(again.layouts().size(), 3);
    EXPECT_EQ(again.layouts()[0].layoutId, lib.layouts()[0].layoutId);
    EXPECT_EQ(again.assignedId(), lib.assignedId());
}

TEST(StageLayoutLibrary, LayoutOrderWinsAndTheAssignedLayoutStays)
{
    StageDisplaySettings root = builtInStageLayout(StageLayoutPreset::presenter);
    StageDisplaySettings a = builtInStageLayout(StageLayoutPreset::currentNext);
    a.layoutId = QStringLiteral("a");
    StageDisplaySettings b = builtInStageLayout(StageLayoutPreset::currentOnly);
    b.layoutId = QStringLiteral("b");
    root.otherLayouts = {a, b};
    // "gone" is unknown and the second "b" is a repeat, so both are dropped; "a", which is not
    // listed, goes last, giving b, root, a.
    root.layoutOrder = {QStringLiteral("b"), QStringLiteral("gone"), root.layoutId, QStringLiteral("b")};
    const StageLayoutLibrary lib = StageLayoutLibrary::fromSettings(root);
    ASSERT_EQ(lib.layouts().size(), 3);
    EXPECT_EQ(lib.layouts()[0].layoutId, QStringLiteral("b"));
    EXPECT_EQ(lib.layouts()[1].layoutId, root.layoutId);
    EXPECT_EQ(lib.layouts()[2].layoutId, QStringLiteral("a"));
    // Removing the assigned layout is refused, so all three remain.
    EXPECT_EQ(lib.remove(root.layoutId).layouts().size(), 3);
    // Assigning an unknown id keeps the current assignment.
    EXPECT_EQ(lib.assign(QStringLiteral("nope")).assignedId(), root.layoutId);
    // Once "a" is assigned, toSettings is expected to put "a" at the root.
    EXPECT_EQ(lib.assign(QStringLiteral("a")).toSettings().layoutId, QStringLiteral("a"));
}

// ---- controller ----

// A repository that records saves and can be told to fail.
class RecordingRepository final : public StageDisplaySettingsRepository {
public:
    // Hands back whatever the test put in initial, already finished.
    QFuture<StageDisplaySettings> load() override { return QtFuture::makeReadyFuture(initial); }
    QFuture<void> saveSettings(const StageDisplaySettings &settings) override
    {
        // When failWith is set, the save records nothing, emits nothing and returns a future
        // failed with a UserFacingError carrying that text.
        if (failWith)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(core::UserFacingError(*failWith)));
        saves.append(settings);
        // A save that succeeds is recorded and then announced, as a real repository does.
        announceSaved(settings);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> saveVideoDevice(const std::optional<QString> &id) override
    {
        // Each device choice is recorded, including an empty optional.
        devices.append(id);
        return QtFuture::makeReadyFuture();
    }
    StageDisplaySettings initial;
    QList<StageDisplaySettings> saves;
    QList<std::optional<QString>> devices;
    std::optional<QString> failWith;
};

class StageControllerTest : public ::testing::Test {
protected:
    // The fake clock starts at a fixed time, and settle lets the controller's first load finish
    // before any test runs.
    StageControllerTest()
    {
        clock.setNowMs(1'700'000'000'000);
        settle();
    }
    const StageDisplaySettingsState &state() { return controller.state(); }
    // The ASSERT here leaves only this helper, not the calling test.
    void editing()
    {
        await(controller.beginEditing());
        ASSERT_TRUE(state().draft);
    }

    FakeClock clock;
    RecordingRepository repo;
    // Built after repo and clock, which are declared earlier and so constructed first.
    StageDisplaySettingsController controller{repo, clock};
};

TEST_F(StageControllerTest, OutsideTheEditorChangesAreSavedAtOnce)
{
    EXPECT_FALSE(state().isLoading);
    // Outside the editor a single change is written at once.
    await(controller.setShowClock(false));
    ASSERT_EQ(repo.saves.size(), 1);
    EXPECT_FALSE(state().stageSettings().showClock);
    // The root carries every layout of the library.
    EXPECT_EQ(repo.saves.last().layoutOrder.size(), 3);

    // Geometry bursts are written once, 120 ms after the last change.
    for (int i = 0; i < 10; ++i) {
        controller.setRegionGeometry(R::clock, {0.1 + i * 0.01, 0.1, 0.2, 0.2});
        clock.advance(50);
    }
    EXPECT_EQ(repo.saves.size(), 1);
    EXPECT_NEAR(state().stageSettings().geometryFor(R::clock).x, 0.19, 1e-12);
    // Together with the final 50 ms step of the loop, 170 ms have passed since the last move, more
    // than the 120 ms wait, so it is written once.
    clock.advance(120);
    ASSERT_EQ(repo.saves.size(), 2);
    EXPECT_NEAR(repo.saves.last().geometryFor(R::clock).x, 0.19, 1e-12);
}

TEST_F(StageControllerTest, DisposingDuringAGeometryWaitWritesAtOnce)
{
    controller.setRegionGeometry(R::clock, {0.3, 0.1, 0.2, 0.2});
    EXPECT_TRUE(repo.saves.isEmpty());
    // Disposing flushes the pending geometry write at once.
    controller.dispose();
    ASSERT_EQ(repo.saves.size(), 1);
    // The cancelled wait must not write a second time.
    clock.advance(500);
    EXPECT_EQ(repo.saves.size(), 1);
    // Nothing after disposal touches state or store.
    await(controller.setShowClock(false));
    EXPECT_EQ(repo.saves.size(), 1);
}

TEST_F(StageControllerTest, TheDraftReachesTheStageOnlyOnCommitOrWhileTested)
{
    editing();
    // Inside the editor, changes go to the draft only: nothing is saved, and the stage still shows
    // next text.
    await(controller.setShowNextSlideText(false));
    EXPECT_TRUE(repo.saves.isEmpty());
    EXPECT_TRUE(state().stageSettings().showNextSlideText);
    EXPECT_TRUE(state().hasChanges());
    // Testing on stage shows the draft on the stage before it is committed.
    controller.setTestOnStage(true);
    EXPECT_FALSE(state().stageSettings().showNextSlideText);
    await(controller.commitEditing());
    ASSERT_EQ(repo.saves.size(), 1);
    EXPECT_FALSE(repo.saves.last().showNextSlideText);
    // Committing writes the draft once and closes it.
    EXPECT_FALSE(state().draft);
    // A second commit has nothing to write.
    await(controller.commitEditing());
    EXPECT_EQ(repo.saves.size(), 1);
}

TEST_F(StageControllerTest, HistoryKeepsAHundredStepsAndCoalescesDrags)
{
    editing();
    // At 600 ms apart each edit is its own step. Of 101 steps the stack keeps 100 and drops the
    // oldest, the change to "0".
    for (int i = 0; i < 101; ++i) {
        await(controller.setNotesText(QString::number(i)));
        clock.advance(600);
    }
    EXPECT_EQ(state().undoStack.size(), 100);
    while (state().canUndo())
        controller.undo();
    // Undoing all 100 kept steps returns to the state after the first edit, "0", not to the
    // defaults.
    EXPECT_EQ(state().working().notesText, QStringLiteral("0"));
    // Undo past the first step does nothing.
    controller.undo();
    EXPECT_EQ(state().working().notesText, QStringLiteral("0"));
    EXPECT_EQ(state().redoStack.size(), 100);

    // Any edit after an undo empties the redo stack.
    await(controller.setShowClock(false));
    EXPECT_TRUE(state().redoStack.isEmpty());
    const qsizetype before = state().undoStack.size();
    // A drag of 50 moves 100 ms apart is one step; a plain edit right after
    // starts a new one.
    for (int i = 0; i < 50; ++i) {
        // Fifty moves 100 ms apart are expected to merge into a single undo step.
        controller.setRegionGeometry(R::timer, {0.01 * i, 0.1, 0.2, 0.2});
        clock.advance(100);
    }
    EXPECT_EQ(state().undoStack.size(), before + 1);
    await(controller.setShowClock(true));
    EXPECT_EQ(state().undoStack.size(), before + 2);
    // setShowClock just added a step and cleared the redo stack, so redo changes nothing.
    controller.redo(); // nothing to redo
    EXPECT_EQ(state().undoStack.size(), before + 2);
}

TEST_F(StageControllerTest, LayoutsAreAddedNamedAndProtected)
{
    editing();
    await(controller.addLayout());
    await(controller.addLayout());
    StageLayoutLibrary lib = state().layouts();
    // The three built-in layouts plus the two added ones.
    ASSERT_EQ(lib.layouts().size(), 5);
    EXPECT_EQ(lib.layouts()[3].displayName(), QStringLiteral("New layout"));
    EXPECT_EQ(lib.layouts()[4].displayName(), QStringLiteral("New layout 2"));
    // The layout added last becomes the one being edited.
    EXPECT_EQ(state().working().layoutId, lib.layouts()[4].layoutId);

    const QString band = QStringLiteral("layout-currentNext");
    await(controller.duplicateLayout(band));
    await(controller.duplicateLayout(band));
    lib = state().layouts();
    EXPECT_EQ(lib.layouts()[5].displayName(), QStringLiteral("Band copy"));
    EXPECT_EQ(lib.layouts()[6].displayName(), QStringLiteral("Band copy 2"));

    const qsizetype steps = state().undoStack.size();
    // Renaming to a blank name and to the name the layout already has both add no undo step.
    await(controller.renameLayout(band, QStringLiteral("  ")));
    await(controller.renameLayout(band, QStringLiteral("Band")));
    EXPECT_EQ(state().undoStack.size(), steps);

    // The assigned layout cannot go; the one being edited goes back to it.
    await(controller.deleteLayout(lib.assignedId()));
    EXPECT_EQ(state().layouts().layouts().size(), 7);
    const QString editingId = state().working().layoutId;
    // Deleting the layout being edited moves editing back to the assigned layout.
    await(controller.deleteLayout(editingId));
    EXPECT_EQ(state().working().layoutId, state().layouts().assignedId());

    await(controller.assignLayout(band));
    await(controller.commitEditing());
    EXPECT_EQ(repo.saves.last().layoutId, band);
}

TEST_F(StageControllerTest, ShowMessageNowReachesRootDraftAndTestedLayout)
{
    // Turned off at the root and saved before editing begins.
    await(controller.setShowMessage(false));
    editing();
    controller.selectLayout(QStringLiteral("layout-currentNext"));
    controller.setTestOnStage(true);
    const qsizetype steps = state().undoStack.size();
    // Turns the message on at once in the root, in the tested stage settings and in the store,
    // without adding an undo step.
    await(controller.setShowMessageNow());
    EXPECT_TRUE(state().settings.showMessage);
    EXPECT_TRUE(state().stageSettings().showMessage);
    EXPECT_EQ(state().undoStack.size(), steps);
    EXPECT_TRUE(repo.saves.last().showMessage);
}

TEST_F(StageControllerTest, TextSizesAreHeldToTheirRange)
{
    // The NaN size is expected to come back as 84, and a label size of 1e9 is held at 400.
    await(controller.setRegionText(R::current, {std::nan(""), 1e9, StageFont::sansRegular}));
    const StageTextStyle s = state().stageSettings().textStyleFor(R::current);
    EXPECT_EQ(s.size, 84);
    EXPECT_EQ(s.labelSize, 400);
    EXPECT_EQ(s.font, StageFont::sansRegular);
}

TEST_F(StageControllerTest, AFailedSaveIsReportedNotSwallowed)
{
    repo.failWith = QStringLiteral("disk full");
    QString reported;
    // The failure text must reach saveFailed as well as the caller, who gets the exception.
    QObject::connect(&controller, &StageDisplaySettingsController::saveFailed, [&](const QString &m) { reported = m; });
    EXPECT_THROW(await(controller.setShowClock(false)), core::UserFacingError);
    EXPECT_EQ(reported, QStringLiteral("disk full"));
}

TEST_F(StageControllerTest, CameraChoiceIsStoredBeforeTheLayout)
{
    // The device choice goes through saveVideoDevice, one call, and shows up in the stage
    // settings.
    await(controller.setVideoDevice(QStringLiteral("cam-1")));
    settle();
    ASSERT_EQ(repo.devices.size(), 1);
    EXPECT_EQ(state().stageSettings().videoDeviceId, QStringLiteral("cam-1"));
}

// ---- repositories and library switches ----

class StageRepositoryTest : public ::testing::Test {
protected:
    tavix::test::TempDataDir dir;
    // The database is a file in a temporary directory and is opened after dir, which is declared
    // first.
    std::unique_ptr<core::TavixDatabase> db =
        core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {});
    FakeClock clock;
};

TEST_F(StageRepositoryTest, SavingWithoutALibraryFailsVisibly)
{
    // With no library id there is nowhere to store settings.
    DatabaseStageDisplaySettingsRepository repo(*db, std::nullopt);
    int saved = 0;
    QObject::connect(&repo, &StageDisplaySettingsRepository::saved, [&] { ++saved; });
    StageDisplaySettings s;
    s.showClock = false;
    EXPECT_THROW(await(repo.saveSettings(s)), core::UserFacingError);
    EXPECT_EQ(saved, 0);
    // The failed save left nothing stored for the missing library.
    EXPECT_FALSE(await(readStageDisplayJson(*db, std::nullopt)));

    DatabaseStageDisplaySettingsRepository library(*db, QStringLiteral("w1"));
    await(library.saveSettings(s));
    // The counter is connected to the first repository only, so a save on this one does not change
    // it.
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(await(library.load()).showClock);
}

TEST_F(StageRepositoryTest, StoredTextThatIsNotAnObjectReadsAsDefaults)
{
    // Each text is written raw under the w1 key. Only the valid object, which holds false, turns
    // the clock off; broken JSON, an array and a string all read as defaults with the clock on.
    const QString key = core::TavixDatabase::workspaceSettingKey(QStringLiteral("outputs.stage_display_settings"),
                                                                 QStringLiteral("w1"));
    for (const char *text : {"not json", "[1,2,3]", "\"text\"", "{\"showClock\": false}"}) {
        SCOPED_TRACE(text);
        await(db->setRawAppSetting(key, QString::fromLatin1(text)));
        DatabaseStageDisplaySettingsRepository repo(*db, QStringLiteral("w1"));
        EXPECT_EQ(await(repo.load()).showClock, QByteArray(text).contains("false") ? false : true);
    }
}

TEST_F(StageRepositoryTest, ALibrarySwitchCommitsTheOpenDraftToItsOwnLibrary)
{
    StageDisplaySettingsHost host(clock);
    // The host builds a controller for each repository it is given.
    host.switchRepository(std::make_unique<DatabaseStageDisplaySettingsRepository>(*db, QStringLiteral("w1")));
    settle();
    StageDisplaySettingsController *first = &host.controller();
    await(first->beginEditing());
    await(first->setShowClock(false));
    // Switching while the draft is open commits that draft to w1 before w2 is loaded.
    host.switchRepository(std::make_unique<DatabaseStageDisplaySettingsRepository>(*db, QStringLiteral("w2")));
    settle();
    // The draft went to w1; w2 starts from its own (default) settings.
    EXPECT_FALSE(await(readStageDisplaySettings(*db, QStringLiteral("w1"))).showClock);
    EXPECT_TRUE(await(readStageDisplaySettings(*db, QStringLiteral("w2"))).showClock);
    // The new controller starts from w2's defaults, with no draft.
    EXPECT_TRUE(host.controller().state().stageSettings().showClock);
    EXPECT_FALSE(host.controller().state().draft);
}

TEST(InMemoryStageRepository, NewWatchersStartFromTheLastSave)
{
    InMemoryStageDisplaySettingsRepository repo;
    StageDisplaySettings s;
    s.notesText = QStringLiteral("hello");
    // The in-memory repository keeps the last save, and a later load returns it.
    await(repo.saveSettings(s));
    EXPECT_EQ(await(repo.load()).notesText, QStringLiteral("hello"));
}

} // namespace
} // namespace tavix::live

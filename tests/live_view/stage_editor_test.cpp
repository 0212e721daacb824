// The stage layout editor as the operator uses it, off screen: pointer drags
// and resizes on the canvas with the 16 px snap, the editor's keys, and the
// Done gate; and the Setup section's switches.
#include "live/stage_display_settings_controller.h"
#include "live/stage_settings_repository.h"
#include "live/view/stage_display_section.h"
#include "live/view/stage_editor_canvas.h"
#include "live/view/stage_editor_screen.h"
#include "support/fake_clock.h"

#include "ds4/settings_form.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace tavix::live {
namespace {

using R = StageCanvasRegion;
using tavix::test::FakeClock;

// Five passes through the event loop let posted events, and any events those post in turn, be
// handled before a test reads widgets or state.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class StageEditorTest : public ::testing::Test {
protected:
    // The screen is built over the shared controller and the fake clock, then shown at 1600x900
    // and waited on until exposed. The canvas's frame rects and scale are only meaningful once it
    // is on screen.
    StageEditorTest()
    {
        settle();
        StageEditorSession session;
        session.title = QStringLiteral("Amazing Grace");
        screen = std::make_unique<StageEditorScreen>(StageEditorScreen::Dependencies{controller, clock, session});
        screen->resize(1600, 900);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        settle();
        // Opening the editor leaves the controller holding a draft. The Done test later checks
        // that the draft is gone once the screen is destroyed.
        EXPECT_TRUE(controller.state().draft);
        ManagedOutputScene live;
        live.body = QStringLiteral("Amazing grace");
        live.clockLabel = QStringLiteral("09:41");
        live.timerLabel = QStringLiteral("04:32");
        live.stageLook.slideIndex = 1;
        live.stageLook.slideCount = 4;
        // The live scene gives the canvas sample body, clock, timer and slide position (slide 1 of
        // 4) to draw its regions with.
        canvas().setLiveScene(live);
        screen->setFocus();
    }
    StageLayoutEditorModel &model() { return screen->model(); }
    StageEditorCanvas &canvas() { return *screen->canvas(); }
    // Values are fractions of the 1920x1080 design canvas. The tests turn x into pixels by
    // multiplying by 1920 and y by multiplying by 1080. Defaults are filled in, so regions that
    // were never edited still have a geometry.
    StageRegionGeometry geometry(R r) { return controller.state().working().withDs4Defaults().geometryFor(r); }
    // The centre is in canvas widget coordinates, which is what drag() and QTest expect.
    QPoint centreOf(const QString &id) { return canvas().frameRect(id).center().toPoint(); }
    // Drags with the left button through a few steps, as a hand would.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i) {
            // Each step covers a quarter of the way, and the last one lands exactly on the target.
            // For example, a drag from (0,0) to (100,40) visits (25,10), (50,20), (75,30) and
            // (100,40).
            const QPoint at = from + (to - from) * i / 4;
            // A move event built by hand carries the held left button in its buttons state, as it
            // would during a real drag.
            QMouseEvent move(QEvent::MouseMove, at, canvas().mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(&canvas(), &move);
            // The fake clock advances 20 ms per step, so the drag takes 80 ms of fake time.
            clock.advance(20);
        }
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to);
    }
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(screen.get(), Qt::Key(k), mods); }

    // Members are built in declaration order, so the clock and repository exist before the
    // controller that takes them by reference. The screen is declared last and is therefore
    // destroyed first.
    FakeClock clock;
    InMemoryStageDisplaySettingsRepository repo;
    StageDisplaySettingsController controller{repo, clock};
    std::unique_ptr<StageEditorScreen> screen;
};

TEST_F(StageEditorTest, DraggingMovesAndSnapsToTheGrid)
{
    const QString clockId = stageRegionObjectId(R::clock);
    const StageRegionGeometry before = geometry(R::clock);
    const double scale = canvas().canvasScale();
    // About 100 design pixels left and 50 down, not on the grid.
    drag(centreOf(clockId), centreOf(clockId) + QPoint(int(-101 * scale), int(53 * scale)));
    EXPECT_EQ(model().selection(), StageEditorSelection::ofRegion(R::clock));
    const StageRegionGeometry after = geometry(R::clock);
    EXPECT_LT(after.x, before.x);
    EXPECT_GT(after.y, before.y);
    // A value is on the grid when the pixel position divided by 16 is whole. For example, x = 0.5
    // gives 960 px, which is exactly 60 cells.
    const auto onGrid = [](double v, double extent) {
        const double px = v * extent / 16.0;
        return std::abs(px - std::round(px)) < 1e-6;
    };
    EXPECT_TRUE(onGrid(after.x, 1920));
    EXPECT_TRUE(onGrid(after.y, 1080));
    EXPECT_DOUBLE_EQ(after.w, before.w);
    // The whole drag is one undo step.
    EXPECT_EQ(controller.state().undoStack.size(), 1);
    EXPECT_FALSE(repo.current().geometry(R::clock)); // nothing written before Done
}

TEST_F(StageEditorTest, ResizingFromAHandleSnapsTheSize)
{
    const QString timerId = stageRegionObjectId(R::timer);
    model().select(StageEditorSelection::ofRegion(R::timer));
    const StageRegionGeometry before = geometry(R::timer);
    const QPoint handle = canvas().handleRect(timerId, StageResizeHandle::bottomRight).center().toPoint();
    const double scale = canvas().canvasScale();
    // Dragging the bottom-right handle by about -70 and -45 design pixels should shrink the timer
    // from that corner only, so x stays the same.
    drag(handle, handle + QPoint(int(-70 * scale), int(-45 * scale)));
    const StageRegionGeometry after = geometry(R::timer);
    EXPECT_DOUBLE_EQ(after.x, before.x);
    EXPECT_LT(after.w, before.w);
    EXPECT_LT(after.h, before.h);
    // The rounded pixel width and height must both be multiples of 16.
    EXPECT_NEAR(std::fmod(std::round(after.w * 1920), 16.0), 0.0, 1e-9);
    EXPECT_NEAR(std::fmod(std::round(after.h * 1080), 16.0), 0.0, 1e-9);
    EXPECT_TRUE(canvas().sizeTag().startsWith(QStringLiteral("Timer · ")));

    // With snap off the size stays where the pointer left it.
    model().setSnapToGrid(false);
    const QPoint again = canvas().handleRect(timerId, StageResizeHandle::right).center().toPoint();
    // With the snap off, a 13 px widening on the right handle leaves a width that is not a
    // multiple of 16.
    drag(again, again + QPoint(int(13 * scale), 0));
    EXPECT_NE(std::fmod(std::round(geometry(R::timer).w * 1920), 16.0), 0.0);
}

TEST_F(StageEditorTest, KeysUndoRedoNudgeDuplicateAndDelete)
{
    // Arrows with nothing selected do nothing.
    const StageRegionGeometry start = geometry(R::clock);
    // An arrow key with nothing selected adds no undo entry.
    key(Qt::Key_Right);
    EXPECT_EQ(controller.state().undoStack.size(), 0);

    model().select(StageEditorSelection::ofRegion(R::clock));
    key(Qt::Key_Right);
    // A plain arrow moves the region by 1 design pixel. A Shift+arrow moves it by 16.
    EXPECT_NEAR((geometry(R::clock).x - start.x) * 1920, 1, 1e-6);
    // Advancing 600 ms between keys keeps the nudges apart: the single Ctrl+Z below restores only
    // y, and more undos are needed to bring x back.
    clock.advance(600);
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_NEAR((geometry(R::clock).y - start.y) * 1080, 16, 1e-6);
    clock.advance(600);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(geometry(R::clock).y, start.y, 1e-9);
    // Ctrl+Shift+Z redoes the Shift+Down nudge.
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR((geometry(R::clock).y - start.y) * 1080, 16, 1e-6);
    // Undo past the first step stops there.
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(geometry(R::clock).x, start.x, 1e-9);

    // Ctrl+D copies a box 16 px right and down, kept inside the canvas.
    StageOverlayBox box;
    box.id = QStringLiteral("b1");
    // The box already reaches the right and bottom edges, so a copy 16 px to the right would
    // overflow. The copy's right edge landing at exactly 1.0 shows it was pulled back inside.
    box.geometry = {0.9, 0.9, 0.1, 0.1};
    controller.addOverlayBox(box);
    settle();
    model().select(StageEditorSelection::ofBox(QStringLiteral("b1")));
    clock.advance(1);
    key(Qt::Key_D, Qt::ControlModifier);
    const auto boxes = controller.state().working().overlayBoxes;
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_NE(boxes[1].id, QStringLiteral("b1"));
    EXPECT_DOUBLE_EQ(boxes[1].geometry.x + boxes[1].geometry.w, 1.0);
    // The new copy gets a new id and takes the selection.
    EXPECT_EQ(model().selection(), StageEditorSelection::ofBox(boxes[1].id));

    // Delete removes the box; on a region it only hides it.
    key(Qt::Key_Delete);
    EXPECT_EQ(controller.state().working().overlayBoxes.size(), 1);
    model().select(StageEditorSelection::ofRegion(R::timer));
    // Backspace on a region hides it through its show flag rather than removing it, and the
    // selection falls back to the background.
    key(Qt::Key_Backspace);
    EXPECT_FALSE(controller.state().working().showTimer);
    EXPECT_TRUE(model().selection().isBackground());
}

// While the object-name field has focus, editing and arrow keys stay in the field. The clock stays
// shown and does not move.
TEST_F(StageEditorTest, KeysInATextFieldStayInTheField)
{
    model().select(StageEditorSelection::ofRegion(R::clock));
    settle();
    auto *name = screen->findChild<QWidget *>(QStringLiteral("stage-editor-object-name"));
    ASSERT_TRUE(name);
    QLineEdit *field = name->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    field->setFocus();
    const StageRegionGeometry start = geometry(R::clock);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Left);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_TRUE(controller.state().working().showClock);
    EXPECT_NEAR(geometry(R::clock).x, start.x, 1e-12);
}

TEST_F(StageEditorTest, DoneWaitsUntilEveryTextIsLegible)
{
    QSignalSpy closed(screen.get(), &StageEditorScreen::closeRequested);
    // A size of 20 makes the "next" text illegible, which raises exactly one issue in the banner.
    controller.setRegionText(R::next, {20, 28, StageFont::sansSemibold});
    settle();
    EXPECT_TRUE(screen->issueBannerText().startsWith(QStringLiteral("1 issue blocks Done")));
    // Neither Ctrl+Return nor pressDone closes the editor while an issue remains.
    key(Qt::Key_Return, Qt::ControlModifier);
    screen->pressDone();
    EXPECT_EQ(closed.count(), 0);

    // "Set to 28 px" fixes it; then Done closes, and the draft is kept.
    auto *fix = screen->findChild<QWidget *>(QStringLiteral("stage-editor-issue-banner"));
    ASSERT_TRUE(fix);
    controller.setRegionText(R::next, {28, 28, StageFont::sansSemibold});
    settle();
    EXPECT_TRUE(screen->issueBannerText().isEmpty());
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(closed.count(), 1);
    // Destroying the screen ends the draft, and after that the repository holds size 28.
    screen.reset();
    settle();
    EXPECT_FALSE(controller.state().draft);
    EXPECT_EQ(repo.current().textStyleFor(R::next).size, 28);
}

TEST_F(StageEditorTest, DroppingARegionKeepsItOnTheCanvas)
{
    model().setRegionShown(R::notes, false);
    settle();
    // A drop at x = 0.99 would push the clock past the edge, so it is placed flush against the
    // right edge instead.
    model().dropRegion(R::clock, QPointF(0.99, 0.5));
    const StageRegionGeometry g = geometry(R::clock);
    EXPECT_DOUBLE_EQ(g.x + g.w, 1.0);
    // Dropping the hidden notes region shows it again and selects it.
    model().dropRegion(R::notes, QPointF(0.5, 0.5));
    EXPECT_TRUE(controller.state().working().showNotes);
    EXPECT_EQ(model().selection(), StageEditorSelection::ofRegion(R::notes));
}

TEST(StageDisplaySection, SwitchesSaveAtOnceAndRedrawThePreview)
{
    FakeClock clock;
    StageDisplaySettingsHost host(clock);
    settle();
    Ds4StageDisplaySection section(host);
    section.resize(720, 900);
    section.show();
    settle();
    ASSERT_TRUE(section.preview()->scene().stageSettings.showLabels);
    auto *labels = section.findChild<ds4::Ds4FormToggle *>(QStringLiteral("ds4-stage-display-labels"));
    ASSERT_TRUE(labels);
    // The toggle's handler is called directly instead of clicking. The new value must reach both
    // the host controller's settings and the preview at once.
    labels->onChanged(false);
    settle();
    EXPECT_FALSE(host.controller().state().settings.showLabels);
    EXPECT_FALSE(section.preview()->scene().stageSettings.showLabels);

    auto *preset = section.findChild<ds4::Ds4FormPicker *>(QStringLiteral("ds4-stage-display-preset"));
    ASSERT_TRUE(preset);
    // The picker takes the preset's integer value. Choosing currentOnly hides the "next" region in
    // the preview.
    preset->onChanged(int(StageLayoutPreset::currentOnly));
    settle();
    EXPECT_EQ(section.preview()->scene().stageSettings.layoutPreset, StageLayoutPreset::currentOnly);
    EXPECT_FALSE(section.preview()->scene().stageSettings.isRegionShown(R::next));
}

} // namespace
} // namespace tavix::live

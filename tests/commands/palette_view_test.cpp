// The palette sheet under the offscreen platform: open, type, arrow, Enter
// runs; live commands need a second Enter within 3 s; the keys it keeps.
#include "catalogue_commands.h"
#include "commands/command_catalogue.h"
#include "commands/focus_registries.h"
#include "commands/palette_sources.h"
#include "commands/shortcuts_service.h"
#include "commands/view/palette_view.h"
#include "core/layout/app_layout_controller.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;

namespace {

// Stands in for the real actions and records each call as "kind:value", so a test can assert
// exactly what ran and how often.
class RecordingActions : public PaletteActions {
public:
    void runCommand(const QString &id) override { calls << "command:" + id; }
    void openPresentation(const core::ContentLibrary &, const core::ContentPresentation &p) override
    {
        calls << "presentation:" + p.id;
    }
    void openScripture(const QString &reference) override { calls << "scripture:" + reference; }
    void showMedia(const core::MediaItemRecord &item) override { calls << "media:" + item.mediaKey; }
    void openSetup(settings::SettingsSection section) override
    {
        // The section is recorded as its integer value, and the assertions build the same string.
        calls << QStringLiteral("setup:%1").arg(int(section));
    }
    QStringList calls;
};

using tavix::test::catalogueCommands;

class PaletteViewTest : public ::testing::Test {
protected:
    PaletteViewTest()
    {
        // The palette overlay is opened in the layout before the view is built, so the view starts
        // on an open palette.
        layout.showCommandPalette();
        view = std::make_unique<Ds4PaletteView>(
            Ds4PaletteView::Dependencies{layout, sources, actions, clock, &modal, [] { return false; }});
        view->resize(1280, 800);
        view->show();
        // Under the offscreen platform the window is activated explicitly and waited on, so the
        // key clicks on the field are delivered.
        QApplication::setActiveWindow(view.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->field()->setFocus();
    }

    void type(const QString &text) { QTest::keyClicks(view->field(), text); }
    void key(Qt::Key k) { QTest::keyClick(view->field(), k); }
    QString selectedTitle() const { return view->rows().value(view->selectedIndex()).title; }

    // Members are built in declaration order: the clock before the layout that takes it, the
    // keymap before the sources that take it, and the view last. The view is therefore destroyed
    // first.
    test::FakeClock clock;
    core::AppLayoutController layout{nullptr, clock};
    ShortcutKeymap keymap{catalogueCommands()};
    PaletteSources sources{keymap, nullptr, nullptr, {}};
    RecordingActions actions;
    ModalActionController modal;
    std::unique_ptr<Ds4PaletteView> view;
};

TEST_F(PaletteViewTest, TypeArrowAndEnterRunTheSelectedCommand)
{
    EXPECT_EQ(view->field()->placeholderText(), "Search commands, items, scripture and Setup");
    // Before anything is typed, the count text matches the number of rows shown.
    EXPECT_EQ(view->countText(), QStringLiteral("%1 results").arg(view->rows().size()));
    type("toggle");
    EXPECT_EQ(layout.state().commandQuery, "toggle");
    EXPECT_EQ(view->rows().size(), 6); // actions capped once typed
    EXPECT_EQ(view->selectedIndex(), 0);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Down twice then Up then Down must land on the same row, so the selection moves one row per
    // key.
    const QString chosen = selectedTitle();
    key(Qt::Key_Up);
    key(Qt::Key_Down);
    EXPECT_EQ(selectedTitle(), chosen);

    // Arrow keys stop at the ends.
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(view->selectedIndex(), view->rows().size() - 1);
    for (int i = 0; i < 10; ++i)
        key(Qt::Key_Up);
    EXPECT_EQ(view->selectedIndex(), 0);

    // Tab stays in the field.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->field());

    // Drops the "command-" prefix, because runCommand receives the bare command id.
    const QString first = view->rows().first().id.mid(QStringLiteral("command-").size());
    key(Qt::Key_Return);
    EXPECT_EQ(actions.calls, QStringList{"command:" + first});
    // Running a row also closes the overlay.
    EXPECT_EQ(layout.state().overlay, core::OverlayType::none);
}

TEST_F(PaletteViewTest, LiveCommandsNeedASecondEnterWithinThreeSeconds)
{
    type("toggle black");
    ASSERT_EQ(view->rows().value(0).id, "command-presentation.toggleBlack");

    key(Qt::Key_Return);
    // The first Enter on a live command only arms it, and row 0's subtitle becomes the confirm
    // prompt.
    EXPECT_TRUE(actions.calls.isEmpty());
    EXPECT_EQ(view->subtitleShown(0), "Press ↩ again to go to black");
    clock.advance(3000); // the arming runs out
    // Exactly 3000 ms is enough to disarm the command, and the row's own description returns.
    EXPECT_FALSE(view->armedCommandId());
    EXPECT_EQ(view->subtitleShown(0), "Send or clear a black frame on the selected live output channel.");

    key(Qt::Key_Return);
    // The second Enter below comes 2000 ms after this arming, inside the window, so the command
    // runs.
    clock.advance(2000);
    // A held Enter's repeats are swallowed and run nothing.
    QTest::keyPress(view->field(), Qt::Key_Return);
    // The final true marks this Enter as an auto-repeat.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view->field(), &repeat);
    // Only the plain key press ran the command. The repeat added no second call.
    EXPECT_EQ(actions.calls, QStringList{"command:presentation.toggleBlack"});

    // Escape while armed only disarms; the second one closes.
    layout.showCommandPalette();
    type("toggle black");
    key(Qt::Key_Return);
    ASSERT_TRUE(view->armedCommandId());
    key(Qt::Key_Escape);
    EXPECT_FALSE(view->armedCommandId());
    EXPECT_EQ(layout.state().overlay, core::OverlayType::commandPalette);
    key(Qt::Key_Escape);
    EXPECT_EQ(layout.state().overlay, core::OverlayType::none);
    // Still only the one run from earlier, so the armed command did not run on Escape.
    EXPECT_EQ(actions.calls.size(), 1);
}

TEST_F(PaletteViewTest, IdleNoMatchesSetupAndTheModalActions)
{
    type("zzzz nothing");
    EXPECT_EQ(view->countText(), "0 results");
    EXPECT_EQ(view->messageText(), "No matches for “zzzz nothing”");
    // With no rows, runSelected reports false and Enter runs nothing.
    EXPECT_FALSE(view->runSelected());
    key(Qt::Key_Return);
    EXPECT_TRUE(actions.calls.isEmpty());

    layout.showQuickOpen();
    EXPECT_EQ(view->mode(), PaletteMode::quickOpen);
    // Idle quick open shows no count, only a hint message.
    EXPECT_EQ(view->countText(), "");
    EXPECT_EQ(view->messageText(), "Search songs, scripture references and media");
    type("   ");
    EXPECT_TRUE(view->rows().isEmpty());

    // The shortcut layer's modal confirm reaches the sheet.
    layout.showCommandPalette();
    type("setup keyboard");
    ASSERT_EQ(view->rows().value(0).id, "setup-keyboardShortcuts");
    // A confirm for "modal.commandPalette" runs the selected row as Enter would, here opening the
    // Keyboard Shortcuts section.
    EXPECT_TRUE(modal.confirm("modal.commandPalette"));
    EXPECT_EQ(actions.calls,
              QStringList{QStringLiteral("setup:%1").arg(int(settings::SettingsSection::keyboardShortcuts))});
    // close returns false because running the row already closed the overlay.
    EXPECT_FALSE(view->close()); // nothing open any more
    layout.showQuickOpen();
    EXPECT_TRUE(modal.cancel("modal.quickOpen"));
    EXPECT_EQ(layout.state().overlay, core::OverlayType::none);
}

TEST_F(PaletteViewTest, AClickOnTheScrimClosesWithoutRunning)
{
    type("toggle");
    // Clicks 5 px in from the bottom-left corner of the 1280×800 view, a point outside the sheet,
    // which closes the overlay without running the selected row.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, view->height() - 5));
    EXPECT_EQ(layout.state().overlay, core::OverlayType::none);
    EXPECT_TRUE(actions.calls.isEmpty());
}

} // namespace

// The keyboard shortcuts page under the offscreen platform, over the real
// keyboard settings (no database: changes stay in memory) and the keymap
// that follows them.
#include "catalogue_commands.h"
#include "commands/command_catalogue.h"
#include "commands/keyboard_shortcuts_controller.h"
#include "commands/shortcuts_service.h"
#include "commands/view/shortcuts_page.h"
#include "ds4/text_fields.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;

namespace {

using tavix::test::catalogueCommands;

// Each answer callback runs at once with the canned name, yes flag or path. Titles and suggested
// file names are logged in asked and messages in messages, so tests can check what the page
// showed.
class FakeDialogs : public ShortcutsPageDialogs {
public:
    void askName(const QString &title, const QString &, const QString &,
                 std::function<void(std::optional<QString>)> answer) override
    {
        asked << title;
        answer(name);
    }
    void confirm(const QString &title, const QString &, const QString &, std::function<void(bool)> answer) override
    {
        asked << title;
        answer(yes);
    }
    void chooseFileToImport(std::function<void(std::optional<QString>)> answer) override { answer(path); }
    void chooseFileToExport(const QString &suggested, std::function<void(std::optional<QString>)> answer) override
    {
        asked << suggested;
        answer(path);
    }
    void showMessage(const QString &text) override { messages << text; }

    std::optional<QString> name;
    bool yes = true;
    std::optional<QString> path;
    QStringList asked, messages;
};

class ShortcutsPageTest : public ::testing::Test {
protected:
    ShortcutsPageTest()
    {
        // The keymap follows the controller: each changed signal pushes the user overrides and the
        // active preset's defaults and overrides, so labelOf reads what the page saved.
        QObject::connect(&settings, &KeyboardShortcutsController::changed, &keymap, [this] {
            const KeyboardShortcutsState &s = settings.state();
            keymap.setOverrides(s.overrides, s.activePresetDefaults, s.activePresetOverrides);
        });
        // The page gets the keymap, a getter for the controller, a null third dependency and the
        // fake dialogs.
        page = std::make_unique<Ds4ShortcutsPage>(Ds4ShortcutsPage::Dependencies{
            keymap, [this]() -> KeyboardShortcutsController & { return settings; }, nullptr, dialogs});
        page->resize(1000, 900);
        page->show();
        // The window must be active so the recorder can take keyboard focus; the focus-loss step
        // depends on this.
        QApplication::setActiveWindow(page.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // A short event-loop wait for work the page does after the current frame.
    void settle() { QTest::qWait(20); }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Key clicks go straight to the recorder widget, which is where recording reads keys.
        QTest::keyClick(page->recorder(), key, mods);
    }
    // "-" marks a command that has no key.
    QString labelOf(const QString &id) { return keymap.service()->primaryLabelForCommand(id).value_or("-"); }
    QString textOf(const char *name)
    {
        auto *label = page->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    QList<CommandDefinition> commands = catalogueCommands();
    KeyboardShortcutsController settings{nullptr, std::nullopt, commands};
    ShortcutKeymap keymap{commands};
    FakeDialogs dialogs;
    std::unique_ptr<Ds4ShortcutsPage> page;
};

TEST_F(ShortcutsPageTest, GroupsSearchAndCount)
{
    // With no filter and no query, all three groups are listed and every catalogue command is
    // counted.
    EXPECT_EQ(page->visibleGroups(), (QStringList{"Live", "Navigation", "Scripture & Media"}));
    EXPECT_EQ(page->countText(), QStringLiteral("%1 shortcuts").arg(commands.size()));

    // The Live filter lists guarded and live commands of other categories too.
    page->setGroupFilter(Ds4ShortcutGroup::live);
    EXPECT_EQ(page->visibleGroups(), QStringList{"Live"});
    EXPECT_TRUE(page->visibleCommandIds().contains("scripture.goLive"));
    EXPECT_TRUE(page->visibleCommandIds().contains("media.sendSelectedToAudience"));
    EXPECT_FALSE(page->visibleCommandIds().contains("scripture.preview"));

    page->setGroupFilter(std::nullopt);
    // Typing into the search field's line edit filters the rows; no match clears the groups and
    // shows the empty-state widget.
    QTest::keyClicks(page->searchField()->findChild<QLineEdit *>(), "no such command");
    EXPECT_EQ(page->countText(), "0 shortcuts");
    EXPECT_TRUE(page->visibleGroups().isEmpty());
    EXPECT_TRUE(page->findChild<QWidget *>("ds4-shortcut-empty"));
    page->setQuery("toggle black");
    EXPECT_EQ(page->countText(), "1 shortcut");
    // The accessible name joins the title, the primary key label and the command's hold or
    // press-twice guard.
    EXPECT_EQ(page->row("presentation.toggleBlack")->accessibleName(), "Toggle Black, B, hold 1 second");
    page->setQuery("clear all");
    EXPECT_EQ(page->row("presentation.clearAll")->accessibleName(),
              "Clear All Live Layers, F1, hold 1 second or press twice");
}

TEST_F(ShortcutsPageTest, RecordingOutcomes)
{
    page->startRecording("layout.togglePanel");
    // Focus moves after the call returns, so the test waits before pressing keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page->recorder(); }));

    // Shift alone keeps recording; Escape stops without a change.
    press(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(page->recording().commandId(), "layout.togglePanel");
    press(Qt::Key_Escape);
    EXPECT_FALSE(page->recording().isRecording());
    EXPECT_EQ(labelOf("layout.togglePanel"), "Ctrl+J");

    // A bare key on a live command is blocked and recording goes on; the
    // next key replaces the message.
    page->startRecording("presentation.toggleLogo");
    settle(); // the recorder takes focus after the frame
    press(Qt::Key_G);
    ASSERT_TRUE(page->recording().blockedMessage());
    EXPECT_FALSE(textOf("ds4-shortcut-blocked").isEmpty());
    EXPECT_TRUE(page->recording().isRecording());

    // A key another command holds: a pending conflict; focus leaving the row drops it.
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(page->recording().pendingConflict());
    EXPECT_EQ(textOf("ds4-shortcut-conflict"), "<b>Conflict</b> · Ctrl+L is already used by “Go Live”.");
    EXPECT_TRUE(page->findChild<QWidget *>("ds4-shortcut-replace"));
    ASSERT_EQ(QApplication::focusWidget(), page->recorder());
    auto *elsewhere = page->searchField()->findChild<QLineEdit *>();
    elsewhere->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), elsewhere);
    // Focus leaving the recorder ends recording after a delay, and both commands keep their keys.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->recording().isRecording(); }));
    EXPECT_EQ(labelOf("presentation.toggleLogo"), "L");
    EXPECT_EQ(labelOf("presentation.goLive"), "Ctrl+L");

    // Replace takes the key from the other command.
    page->startRecording("presentation.toggleLogo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == page->recorder(); }));
    press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(page->recording().pendingConflict());
    // Replace stores Ctrl+L on toggleLogo and strips it from goLive, whose label becomes "-".
    page->replace();
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelOf("presentation.toggleLogo") == "Ctrl+L"; }));
    EXPECT_EQ(labelOf("presentation.goLive"), "-");
    EXPECT_TRUE(keymap.service()->isCustomized("presentation.toggleLogo"));
}

TEST_F(ShortcutsPageTest, MenusPresetsAndFiles)
{
    // Rename and delete wait for a preset of the user's own.
    const auto enabled = [&](const QString &label) {
        for (const auto &[text, on] : page->presetMenuEntries())
            if (text == label)
                return on;
        return false;
    };
    EXPECT_FALSE(enabled("Rename…"));
    EXPECT_FALSE(enabled("Delete…"));
    dialogs.name = "Sunday";
    // Duplicate asks for a name (answered with dialogs.name), titles the dialog after the source
    // preset, and makes the copy active.
    page->choosePresetMenu("duplicate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.state().activePreset().name == "Sunday"; }));
    EXPECT_EQ(dialogs.asked.last(), "Duplicate “Tavix Default”");
    EXPECT_TRUE(enabled("Rename…"));

    // Row menu: remove a key, then reset the command.
    EXPECT_EQ(page->rowMenuLabels("presentation.nextSlide"),
              (QStringList{"Record shortcut", "Reset to default", "Remove Right", "Remove Page Down"}));
    // remove:N indexes the row's bindings; index 0 removes Right, so Page Down becomes the primary
    // label.
    page->chooseRowMenu("presentation.nextSlide", "remove:0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelOf("presentation.nextSlide") == "Page Down"; }));
    page->chooseRowMenu("presentation.nextSlide", "remove:9"); // out of range: nothing
    page->chooseRowMenu("presentation.nextSlide", "reset");
    ASSERT_TRUE(QTest::qWaitFor([&] { return labelOf("presentation.nextSlide") == "Right"; }));

    // Export, then import the file back as a new preset.
    QTemporaryDir dir;
    dialogs.path = dir.filePath("Sunday.json");
    // The suggested file name is the preset name plus .json.
    page->exportPreset();
    EXPECT_EQ(dialogs.asked.last(), "Sunday.json");
    EXPECT_EQ(dialogs.messages.last(), "Exported “Sunday”.");
    // Importing the exported file adds it as a new preset; the test waits for the second message.
    page->choosePresetMenu("import");
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() == 2; }));
    EXPECT_EQ(dialogs.messages.last(), "Imported “Sunday”.");

    // Files that are not presets, or too large, change nothing.
    const KeyboardShortcutsState before = settings.state();
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } bad[] = {
        {"not JSON", "{presets", "Import failed: Shortcut preset file is not valid JSON."},
        {"too large", QByteArray(2 * 1024 * 1024, ' '),
         "Import failed: The file is larger than 1 MB, too large for a shortcut preset."},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        QFile file(dir.filePath("bad.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(b.bytes);
        file.close();
        dialogs.path = file.fileName();
        const qsizetype n = dialogs.messages.size();
        page->choosePresetMenu("import");
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.messages.size() == n + 1; }));
        EXPECT_EQ(dialogs.messages.last(), b.message);
        EXPECT_EQ(settings.state(), before);
    }

    // Delete asks first; the default becomes active again.
    dialogs.yes = false;
    page->choosePresetMenu("delete");
    settle();
    EXPECT_EQ(settings.state().activePreset(), before.activePreset());
    dialogs.yes = true;
    page->choosePresetMenu("delete");
    // After a confirmed delete, the default preset is active again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return settings.state().activePreset().name == "Tavix Default"; }));
}

} // namespace

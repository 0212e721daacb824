/*
 * Tests KeyboardShortcutsController against a real test database for the library "org.default".
 * The tests cover loading and migrating stored shortcut documents, editing a command's bindings,
 * managing user presets, and exporting and importing preset files. The fixture's helpers pump the
 * database until futures finish, pull out the user-facing sentence of a refusal, and read or write
 * raw workspace settings under the library key. The effective helper rebuilds a ShortcutsService
 * from the controller's state to get a command's Windows bindings. Each refused operation is
 * checked to leave the state exactly as it was.
 */
#include "commands/command_catalogue.h"
#include "commands/keyboard_shortcuts_controller.h"
#include "commands/shortcuts_service.h"
#include "core/database/db_test_util.h"
#include "core/settings/settings_keys.h"

#include <QSignalSpy>

using namespace tavix;
using namespace tavix::commands;
using namespace tavix::test;
using core::ShortcutPlatform;
using core::ShortcutScope;
namespace keys = core::settings_keys;

namespace {

const QString kLibrary = QStringLiteral("org.default");

// Real command ids come from the command palette module's registration, made with an empty
// environment.
QList<CommandDefinition> catalogue()
{
    CommandPaletteModule module{CommandEnvironment{}};
    core::ModuleRegistry registry;
    module.registerCommands(registry);
    return registry.commands();
}

// A binding in global scope with no further condition, for Windows unless another platform is
// given.
ShortcutBinding binding(const char *keys, ShortcutPlatform platform = ShortcutPlatform::windows)
{
    return {platform, keystrokeFromSerialized(QString::fromLatin1(keys)), ShortcutScope::global, std::nullopt};
}

// A missing or unparseable text records a test failure rather than aborting, and yields an empty
// object so the caller can go on.
OJson parseJsonOrDie(const std::optional<QString> &text)
{
    EXPECT_TRUE(text);
    const std::optional<OJson> json = core::parseJson(text.value_or(QString()).toUtf8());
    EXPECT_TRUE(json);
    return json.value_or(OJson::object());
}

class KeyboardShortcutsTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        open();
    }
    // Settles the database one step at a time until the future finishes, then returns its value.
    template <class T> T finish(QFuture<T> f)
    {
        while (!f.isFinished())
            settle(*db, 1);
        return await(f);
    }
    // The error sentence of a future that must fail.
    template <class T> QString failure(QFuture<T> f)
    {
        while (!f.isFinished())
            settle(*db, 1);
        try {
            f.waitForFinished();
        } catch (const core::UserFacingError &e) {
            return e.sentence();
        }
        return QStringLiteral("<no failure>");
    }
    // After loading, the database is settled again so that any work started during loading is done
    // before the test reads rows.
    std::unique_ptr<KeyboardShortcutsController> controller()
    {
        auto c = std::make_unique<KeyboardShortcutsController>(db.get(), kLibrary, catalogue());
        finish(c->loaded());
        settle(*db);
        return c;
    }
    // Yields nullopt when nothing is stored under the key for this library.
    std::optional<QString> raw(const QString &key)
    {
        return await(db->getRawAppSetting(core::TavixDatabase::workspaceSettingKey(key, kLibrary)));
    }
    void store(const QString &key, const QString &text)
    {
        await(db->setRawAppSetting(core::TavixDatabase::workspaceSettingKey(key, kLibrary), text));
    }
    // The bindings the user would get on Windows: the catalogue combined with the state's
    // overrides and the active preset's defaults and overrides.
    QList<ShortcutBinding> effective(const KeyboardShortcutsController &c, const QString &id)
    {
        const auto &s = c.state();
        return ShortcutsService(catalogue(), s.overrides, ShortcutPlatform::windows, s.activePresetDefaults,
                                s.activePresetOverrides)
            .bindingsForCommand(id);
    }
};

// From the old document, F12 on Go Live is kept and read as f12. The gone command is dropped, and
// so are the entry that repeats Clear All's f1 default and the shift-only key of Toggle Panel,
// while its ctrl+f9 stays. The result becomes the default preset's overrides, and both stored
// documents are rewritten in normal form.
TEST_F(KeyboardShortcutsTest, MigratesTheOlderOverridesAndWritesBothDocumentsBack)
{
    // An older build's document: unsorted, a command that is gone, a bad key,
    // an entry that only repeats a default.
    store(keys::keyboardShortcutOverrides, R"({"entries": [
        {"commandId": "presentation.goLive", "platform": "windows",
         "bindings": [{"platform": "windows", "keystroke": {"keyId": "F12"}, "scope": "global"}]},
        {"commandId": "gone.command", "platform": "windows", "bindings": []},
        {"commandId": "presentation.clearAll", "platform": "windows",
         "bindings": [{"platform": "windows", "keystroke": {"keyId": "f1"}, "scope": "global"}]},
        {"commandId": "layout.togglePanel", "platform": "windows",
         "bindings": [{"platform": "windows", "keystroke": {"keyId": "shift"}, "scope": "global"},
                      {"platform": "windows", "keystroke": {"keyId": "f9", "control": true}, "scope": "global"}]}
    ]})");
    auto c = controller();

    // Only two entries survive, and the comparison includes their order.
    const KeyboardShortcutOverrides expected =
        KeyboardShortcutOverrides{}
            .upsert({"presentation.goLive", ShortcutPlatform::windows, {binding("f12")}})
            .upsert({"layout.togglePanel", ShortcutPlatform::windows, {binding("ctrl+f9")}});
    EXPECT_EQ(c->state().activePresetOverrides, expected);
    EXPECT_EQ(c->state().presetStore.activePresetId, kDefaultPresetId);
    EXPECT_EQ(effective(*c, "presentation.goLive"), QList<ShortcutBinding>{binding("f12")});

    // Both documents are now in normal form.
    const auto storeRow = parseJsonOrDie(raw(keys::shortcutPresetStore));
    // The preset store now holds a single override entry, for the default preset, and the old
    // overrides document is rewritten to the same set.
    const ShortcutPresetStore stored = ShortcutPresetStore::fromJson(storeRow);
    ASSERT_EQ(stored.presetOverrides.size(), 1);
    EXPECT_EQ(stored.presetOverrides[0].presetId, kDefaultPresetId);
    EXPECT_EQ(stored.presetOverrides[0].overrides, expected);
    EXPECT_EQ(KeyboardShortcutOverrides::fromJson(parseJsonOrDie(raw(keys::keyboardShortcutOverrides))), expected);

    // A library already in normal form is read and left as it is.
    const QString pretty = QString::fromUtf8(core::prettyJson(stored.toJson()));
    store(keys::shortcutPresetStore, pretty);
    auto again = controller();
    EXPECT_EQ(again->state().activePresetOverrides, expected);
    EXPECT_EQ(raw(keys::shortcutPresetStore), pretty);
}

// One key of the wrong type makes the whole store read as defaults: the active preset is the
// default even though the document names the compact one. The stored text is left byte for byte.
TEST_F(KeyboardShortcutsTest, UnreadableDocumentsReadAsDefaultsAndStayUntouched)
{
    const QString wrongKinds = R"({"activePresetId": "preset.operatorCompact",
        "presetOverrides": [{"presetId": "preset.operatorCompact", "overrides": {"entries": [
            {"commandId": "presentation.goLive", "bindings": [{"keystroke": {"keyId": 5}}]}]}}]})";
    store(keys::shortcutPresetStore, wrongKinds);
    auto c = controller();
    EXPECT_EQ(c->state().presetStore.activePresetId, kDefaultPresetId);
    EXPECT_EQ(raw(keys::shortcutPresetStore), wrongKinds) << "nothing overwritten at load";
}

// Setting bindings emits changed once. Setting a command back to its default removes its entry. An
// empty list is kept as an entry of its own and leaves the command with no keys.
TEST_F(KeyboardShortcutsTest, CommandBindingsAndTheirDefaults)
{
    auto c = controller();
    QSignalSpy changed(c.get(), &KeyboardShortcutsController::changed);

    finish(c->setBindings("presentation.goLive", ShortcutPlatform::windows, {binding("F12")}));
    EXPECT_TRUE(c->state().activePresetOverrides.entryFor("presentation.goLive", ShortcutPlatform::windows));
    EXPECT_EQ(changed.count(), 1);

    // Back to exactly the default: not customised any more.
    finish(c->setBindings("presentation.goLive", ShortcutPlatform::windows, {binding("ctrl+l")}));
    EXPECT_TRUE(c->state().activePresetOverrides.isEmpty());

    // No keys at all is a change of its own.
    finish(c->setBindings("presentation.clearAll", ShortcutPlatform::windows, {}));
    const auto entry = c->state().activePresetOverrides.entryFor("presentation.clearAll", ShortcutPlatform::windows);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->bindings.isEmpty());
    EXPECT_TRUE(effective(*c, "presentation.clearAll").isEmpty());

    // All three operations are started before any of them is checked, and the state is compared
    // with the snapshot after each one.
    const KeyboardShortcutsState before = c->state();
    const struct {
        const char *name;
        QFuture<void> operation;
        const char *message;
    } refused[] = {
        {"unknown command", c->setBindings("gone.command", ShortcutPlatform::windows, {binding("f2")}),
         "Unknown command `gone.command` cannot be updated."},
        {"a modifier alone", c->setBindings("presentation.goLive", ShortcutPlatform::windows, {binding("shift")}),
         "Modifier-only shortcuts are not supported."},
        {"a set with a command that is gone",
         c->replaceOverrides(KeyboardShortcutOverrides{}.upsert({"gone.command", ShortcutPlatform::windows, {}})),
         "The shortcut override references a command that is no longer registered."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(failure(r.operation), r.message);
        EXPECT_EQ(c->state(), before);
    }

    // Resetting removes the empty-list entry, so no override is left.
    finish(c->resetCommand("presentation.clearAll", ShortcutPlatform::windows));
    EXPECT_TRUE(c->state().activePresetOverrides.isEmpty());
}

// Duplicating a preset folds its defaults and the user's changes into the copy's base, so the copy
// starts with no overrides of its own. Ids are "user." plus a slug of the name, with ".2" added
// when the id is taken and "user.preset" when nothing is left to slug.
TEST_F(KeyboardShortcutsTest, UserPresetsGetSlugIdsAndCanBeRenamedAndDeleted)
{
    auto c = controller();
    finish(c->switchActivePreset(kOperatorCompactPresetId));
    finish(c->setBindings("presentation.goLive", ShortcutPlatform::windows, {binding("f12")}));

    // A blank name falls back to the source preset's name plus "Copy", here giving
    // "user.operator-compact-copy".
    EXPECT_EQ(finish(c->duplicateActivePreset("  ")), "user.operator-compact-copy");
    const ShortcutPreset copy = c->state().activePreset();
    EXPECT_EQ(copy.name, "Operator Compact Copy");
    EXPECT_FALSE(copy.isShipped);
    EXPECT_TRUE(c->state().activePresetOverrides.isEmpty());
    // Its base holds the compact keys and the user's change.
    EXPECT_EQ(effective(*c, "presentation.nextSlide"), QList<ShortcutBinding>{binding("k")});
    EXPECT_EQ(effective(*c, "presentation.goLive"), QList<ShortcutBinding>{binding("f12")});

    // Runs of spaces collapse in the slug, so "Sunday   AM" and "Sunday AM" get the same base id.
    EXPECT_EQ(finish(c->duplicateActivePreset("Sunday   AM")), "user.sunday-am");
    EXPECT_EQ(finish(c->duplicateActivePreset("Sunday AM")), "user.sunday-am.2");
    EXPECT_EQ(finish(c->duplicateActivePreset("!!!")), "user.preset");

    const struct {
        const char *name;
        QFuture<void> operation;
        const char *message;
    } refused[] = {
        {"rename a shipped preset", c->renameUserPreset(kDefaultPresetId, "Mine"), "Only user presets can be renamed."},
        {"rename to nothing", c->renameUserPreset("user.sunday-am", " \t "), "Preset name cannot be empty."},
        {"delete a shipped preset", c->deleteUserPreset(kLaptopFriendlyPresetId), "Only user presets can be deleted."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(failure(r.operation), r.message);
    }

    // The new name is trimmed to "Advent". The names come back in name order, not in the order the
    // presets were made, and "!!!" keeps its name although its id is "user.preset".
    finish(c->renameUserPreset("user.sunday-am", "  Advent  "));
    QStringList names;
    for (const auto &p : c->state().presetStore.userPresets)
        names << p.name;
    EXPECT_EQ(names, (QStringList{"!!!", "Advent", "Operator Compact Copy", "Sunday AM"}));

    // Deleting the active user preset makes the default preset active again.
    finish(c->switchActivePreset("user.sunday-am"));
    finish(c->deleteUserPreset("user.sunday-am"));
    EXPECT_EQ(c->state().presetStore.activePresetId, kDefaultPresetId);
    EXPECT_FALSE(c->state().presetStore.userPresetById("user.sunday-am"));

    // An unknown id leaves activePreset() yielding the default preset.
    finish(c->switchActivePreset("no.such.preset"));
    EXPECT_EQ(c->state().activePreset().id, kDefaultPresetId);

    // All of it is stored: a new controller reads the same presets.
    auto reread = controller();
    EXPECT_EQ(reread->state().presetStore, c->state().presetStore);
}

// An export is a typed, versioned file with two-space indents. Importing it makes a new preset
// under a free id and makes that preset active. Each bad file is refused with its own sentence and
// leaves the state as it was.
TEST_F(KeyboardShortcutsTest, PresetFilesExportAndImport)
{
    auto c = controller();
    finish(c->switchActivePreset(kLaptopFriendlyPresetId));
    finish(c->setBindings("presentation.goLive", ShortcutPlatform::windows, {binding("f12")}));
    finish(c->duplicateActivePreset("Sunday AM"));
    const QString exported = c->exportPresetJson();
    const OJson file = OJson::parse(exported.toStdString());
    EXPECT_EQ(file["type"], "tavix.shortcuts.preset");
    EXPECT_EQ(file["version"], 1);
    EXPECT_EQ(file["preset"]["name"], "Sunday AM");
    // sourcePresetId records the id that was active when the file was exported.
    EXPECT_EQ(file["preset"]["sourcePresetId"], "user.sunday-am");
    EXPECT_TRUE(exported.contains("\n  \"preset\"")) << "two-space indent";

    // The same keymap comes back as a new preset (its id taken: a suffix).
    const auto imported = finish(c->importPresetJson(exported));
    EXPECT_EQ(imported.presetId, "user.sunday-am.2");
    EXPECT_EQ(c->state().presetStore.activePresetId, "user.sunday-am.2");
    finish(c->switchActivePreset("user.sunday-am"));
    const OJson original = c->state().overrides.toJson();
    finish(c->switchActivePreset("user.sunday-am.2"));
    // The imported copy resolves to the same overrides as the preset it was exported from.
    EXPECT_EQ(c->state().overrides.toJson(), original);

    // A bare override set, with an entry for a command this build lacks.
    const auto bare = finish(c->importPresetJson(R"({"entries": [
        {"commandId": "gone.command", "platform": "windows", "bindings": []},
        {"commandId": "presentation.clearAll", "platform": "windows",
         "bindings": [{"platform": "windows", "keystroke": {"keyId": "f10"}, "scope": "global"}]}]})"));
    EXPECT_EQ(bare.presetId, "user.imported-preset");
    EXPECT_EQ(c->state().activePreset().name, "Imported Preset");
    EXPECT_EQ(effective(*c, "presentation.clearAll"), QList<ShortcutBinding>{binding("f10")});

    // The type is matched after trimming, since " tavix.shortcuts.preset " gets as far as the
    // version check. A missing version is accepted, since the "no overrides" case reaches the
    // overrides check.
    const KeyboardShortcutsState before = c->state();
    const struct {
        const char *name;
        const char *text;
        const char *message;
    } bad[] = {
        {"not JSON", "{presets", "Shortcut preset file is not valid JSON."},
        {"not an object", "[1, 2]", "Shortcut preset file is not a JSON object."},
        {"no type", R"({"version": 1, "preset": {}})",
         "Unsupported preset file type. Expected `tavix.shortcuts.preset`."},
        {"a newer version", R"({"type": " tavix.shortcuts.preset ", "version": 2, "preset": {}})",
         "Preset format version 2 is not supported by this build."},
        {"no preset", R"({"type": "tavix.shortcuts.preset", "version": 1})",
         "Preset file is missing `preset` payload."},
        {"no overrides", R"({"type": "tavix.shortcuts.preset", "preset": {"name": "X"}})",
         "Preset file is missing `preset.overrides` payload."},
        {"a key of the wrong kind",
         R"({"entries": [{"commandId": "presentation.clearAll", "bindings": [{"keystroke": {"keyId": 5}}]}]})",
         "Shortcut document: \"keyId\" is not text."},
        {"an invalid binding of a known command",
         R"({"entries": [{"commandId": "presentation.clearAll", "platform": "windows",
            "bindings": [{"platform": "windows", "keystroke": {"keyId": "alt"}, "scope": "global"}]}]})",
         "Modifier-only shortcuts are not supported."},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(failure(c->importPresetJson(QString::fromUtf8(b.text))), b.message);
        EXPECT_EQ(c->state(), before);
    }
}

// With no library, loading finishes at once and edits apply only in memory. The store row for the
// library stays absent, and the overrides document stored before the controller was built has no
// effect on the result.
TEST_F(KeyboardShortcutsTest, WithoutALibraryNothingIsReadOrWritten)
{
    store(keys::keyboardShortcutOverrides, R"({"entries": [{"commandId": "presentation.goLive", "bindings": []}]})");
    KeyboardShortcutsController c(db.get(), std::nullopt, catalogue());
    EXPECT_TRUE(c.loaded().isFinished());
    finish(c.setBindings("presentation.goLive", ShortcutPlatform::windows, {binding("f12")}));
    EXPECT_EQ(effective(c, "presentation.goLive"), QList<ShortcutBinding>{binding("f12")});
    EXPECT_EQ(raw(keys::shortcutPresetStore), std::nullopt);
}

} // namespace

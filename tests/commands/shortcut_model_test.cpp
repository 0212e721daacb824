/*
 * Tests the shortcut data model: turning Qt key events into serialized keystrokes, platform
 * display labels, binding identity keys and normalization, lenient JSON reading, and JSON round
 * trips. Reading JSON fills in defaults for missing, null or unknown values, but throws
 * ShortcutFormatError when a present field has the wrong JSON type. KeyboardShortcutOverrides and
 * ShortcutPresetStore are checked as values: each upsert, remove or set call returns a new object,
 * and the tests reassign the result. The three shipped presets are checked for count, contents and
 * round trips.
 */
#include "commands/shortcut_model.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::ShortcutPlatform;
using core::ShortcutScope;

namespace {

ShortcutKeystroke keys(const char *serialized)
{
    return keystrokeFromSerialized(QString::fromLatin1(serialized));
}

ShortcutBinding binding(const char *serialized, ShortcutScope scope = ShortcutScope::global,
                        std::optional<QString> context = std::nullopt,
                        ShortcutPlatform platform = ShortcutPlatform::windows)
{
    // The platform defaults to Windows, so only the macOS cases need to name it.
    return {platform, keys(serialized), scope, std::move(context)};
}

TEST(ShortcutKeystroke, FromKeyEvents)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *expected;
    } cases[] = {
        {Qt::Key_K, Qt::ControlModifier, "ctrl+k"},
        {Qt::Key_Up, Qt::ShiftModifier, "shift+arrowup"},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "ctrl+enter"},
        {Qt::Key_Return, Qt::NoModifier, "enter"},
        // X11 gives Shift+1 and Shift+Tab as keys of their own.
        {Qt::Key_Exclam, Qt::ShiftModifier | Qt::ControlModifier, "ctrl+shift+1"},
        {Qt::Key_Backtab, Qt::ShiftModifier | Qt::ControlModifier, "ctrl+shift+tab"},
        {Qt::Key_Underscore, Qt::ShiftModifier, "shift+-"},
        {Qt::Key_F11, Qt::AltModifier, "alt+f11"},
        {Qt::Key_Backslash, Qt::MetaModifier, "meta+\\"},
        {Qt::Key_QuoteDbl, Qt::ShiftModifier, "shift+'"},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier,
         "ctrl+alt+shift+meta+k"},
        // A modifier key's own press counts as held.
        {Qt::Key_Shift, Qt::NoModifier, "shift+shift"},
        {Qt::Key_Control, Qt::NoModifier, "ctrl+control"},
        {Qt::Key_VolumeUp, Qt::NoModifier, "unknown"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Modifiers serialize in the fixed order ctrl, alt, shift, meta, as the four-modifier case
        // shows. The keypad flag is dropped (Key_Enter with KeypadModifier gives ctrl+enter),
        // shifted symbols map back to their unshifted key, and an unmapped key gives "unknown".
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(serializedKeystroke(keystrokeFromKeyEvent(event)), c.expected);
    }
    // A lone modifier key counts as modifier-only. An "unknown" or empty key id is unsupported,
    // while a plain function key is supported.
    EXPECT_TRUE(isModifierOnlyKeystroke(keys("shift")));
    EXPECT_FALSE(isSupportedKeystroke(keys("unknown")));
    EXPECT_FALSE(isSupportedKeystroke(keys("")));
    EXPECT_TRUE(isSupportedKeystroke(keys("f1")));
}

TEST(ShortcutKeystroke, DisplayLabels)
{
    const struct {
        const char *keys;
        ShortcutPlatform platform;
        const char *label;
    } cases[] = {
        {"shift+meta+k", ShortcutPlatform::macos, "⇧⌘K"},
        {"meta+\\", ShortcutPlatform::macos, "⌘\\"},
        {"ctrl+pagedown", ShortcutPlatform::macos, "⌃Pagedown"},
        {"ctrl+pagedown", ShortcutPlatform::windows, "Ctrl+Page Down"},
        {"ctrl+shift+k", ShortcutPlatform::windows, "Ctrl+Shift+K"},
        {"meta+f11", ShortcutPlatform::windows, "Super+F11"},
        {"shift+arrowup", ShortcutPlatform::windows, "Shift+Up"},
        {"enter", ShortcutPlatform::macos, "↩\uFE0E"},
        {"media_play-pause", ShortcutPlatform::windows, "Media Play Pause"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        // Windows labels join expanded names with "+" (pagedown becomes Page Down, meta becomes
        // Super, arrowup becomes Up, and underscore and hyphen become spaces). macOS labels run
        // symbols together before the title-cased key, and enter ends in U+FE0E so it shows as
        // text rather than emoji.
        EXPECT_EQ(keystrokeDisplayLabel(keys(c.keys), c.platform), QString::fromUtf8(c.label));
    }
}

TEST(ShortcutBinding, IdentityKeysAndScopeLabels)
{
    // The identity key has the form platform:keystroke:scope:context, and a missing context leaves
    // a trailing colon.
    EXPECT_EQ(bindingIdentityKey(binding("ctrl+shift+k")), "windows:ctrl+shift+k:global:");
    // Key id " K " with control held, in modal scope with a padded context. The identity key trims
    // and lower-cases, so it equals the clean binding's key, while == compares the raw fields and
    // differs.
    const ShortcutBinding upper{ShortcutPlatform::windows, {" K ", true}, ShortcutScope::modal, " modal.quickOpen "};
    const ShortcutBinding lower = binding("ctrl+k", ShortcutScope::modal, "modal.quickOpen");
    EXPECT_EQ(bindingIdentityKey(upper), bindingIdentityKey(lower));
    EXPECT_NE(upper, lower);

    // Normalizing trims and lower-cases the key, moves the binding to the target platform and
    // turns a blank context into no context.
    const ShortcutBinding normal = bindingNormalizedForPlatform(
        {ShortcutPlatform::windows, {" K ", true}, ShortcutScope::activeWorkspace, "  "}, ShortcutPlatform::macos);
    EXPECT_EQ(normal, (ShortcutBinding{ShortcutPlatform::macos, {"k", true}, ShortcutScope::activeWorkspace, {}}));

    // The scope name and the context are joined with a middle dot. A known context id shows as a
    // title, and an unknown one as it stands.
    EXPECT_EQ(bindingScopeLabel(binding("escape", ShortcutScope::modal, "modal.commandPalette")),
              QString::fromUtf8("Modal · Command Palette"));
    EXPECT_EQ(bindingScopeLabel(binding("f1")), "Global");
    EXPECT_EQ(bindingScopeLabel(binding("f1", ShortcutScope::focusedPanel, "panel.somewhere")),
              QString::fromUtf8("Focused Panel · panel.somewhere"));
}

TEST(ShortcutJson, ReadsLeniently)
{
    const struct {
        const char *name;
        const char *json;
        ShortcutBinding expected;
    } cases[] = {
        {"trimmed, lower-cased key", R"({"keystroke": {"keyId": " K ", "control": true}})", binding("ctrl+k")},
        {"unknown platform reads as the Ctrl keymap", R"({"platform": "linux", "keystroke": {"keyId": "b"}})",
         binding("b")},
        {"unknown scope reads as global", R"({"platform": "macos", "scope": "panel", "keystroke": {"keyId": "b"}})",
         binding("b", ShortcutScope::global, {}, ShortcutPlatform::macos)},
        {"keystroke of the wrong kind reads as empty", R"({"keystroke": [1, 2]})", binding("")},
        {"context kept as stored", R"({"scope": "modal", "contextId": " modal.quickOpen", "keystroke": {}})",
         binding("", ShortcutScope::modal, QStringLiteral(" modal.quickOpen"))},
        {"null counts as missing", R"({"contextId": null, "keystroke": {"keyId": "f2", "shift": null}})",
         binding("f2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Missing or null fields take defaults: an unknown platform reads as Windows, an unknown
        // scope as global, and a non-object keystroke as empty. The context is kept untrimmed.
        EXPECT_EQ(bindingFromJson(OJson::parse(c.json)), c.expected);
    }

    // A field that is present but of the wrong JSON type throws instead of taking a default.
    const char *wrongKinds[] = {
        R"({"keystroke": {"keyId": "k", "control": "yes"}})",
        R"({"keystroke": {"keyId": 5}})",
        R"({"platform": 1})",
    };
    for (const char *json : wrongKinds) {
        SCOPED_TRACE(json);
        EXPECT_THROW(bindingFromJson(OJson::parse(json)), ShortcutFormatError);
    }

    // Non-object entries and bindings are skipped, a non-array bindings field reads as an empty
    // list, and an object in place of the entries array gives an empty set.
    const auto set = KeyboardShortcutOverrides::fromJson(OJson::parse(
        R"({"entries": [7, {"commandId": "b.cmd", "bindings": "none"}, {"commandId": "a.cmd", "platform": "macos",
            "bindings": [{"keystroke": {"keyId": "j"}}, "x"]}]})"));
    ASSERT_EQ(set.entries.size(), 2); // stored order, the number skipped
    EXPECT_EQ(set.entries[0].commandId, "b.cmd");
    EXPECT_TRUE(set.entries[0].bindings.isEmpty());
    EXPECT_EQ(set.entries[1].bindings.size(), 1);
    EXPECT_TRUE(KeyboardShortcutOverrides::fromJson(OJson::parse(R"({"entries": {}})")).isEmpty());
}

TEST(ShortcutJson, PresetStoreReadsItsDefaults)
{
    const struct {
        const char *json;
        int schemaVersion;
        const char *active;
    } cases[] = {
        {"{}", 1, "preset.tavixDefault"},
        {R"({"activePresetId": "   "})", 1, "preset.tavixDefault"},
        {R"({"schemaVersion": 2.9, "activePresetId": " user.sunday "})", 2, "user.sunday"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        // Defaults are schemaVersion 1 and preset.tavixDefault. A blank active id falls back to
        // the default, 2.9 truncates to 2, and the id is trimmed.
        const auto store = ShortcutPresetStore::fromJson(OJson::parse(c.json));
        EXPECT_EQ(store.schemaVersion, c.schemaVersion);
        EXPECT_EQ(store.activePresetId, c.active);
    }
    // A string schemaVersion is the wrong kind, so it throws rather than defaulting.
    EXPECT_THROW(ShortcutPresetStore::fromJson(OJson::parse(R"({"schemaVersion": "1"})")), ShortcutFormatError);
}

TEST(ShortcutJson, RoundTripsEveryValue)
{
    ShortcutPresetStore store;
    store.schemaVersion = 1;
    store.activePresetId = "user.sunday-am";
    // A user preset with id, name, overrides and isShipped false, holding two bindings of
    // different scopes for one command.
    store = store.upsertUserPreset(
        {"user.sunday-am", "Sunday AM",
         KeyboardShortcutOverrides{}.upsert(
             {"presentation.goLive",
              ShortcutPlatform::windows,
              {binding("ctrl+alt+enter"), binding("f8", ShortcutScope::activeWorkspace, "workspace.tavix")}}),
         false});
    store = store.setPresetOverrides(
        "preset.operatorCompact",
        KeyboardShortcutOverrides{}.upsert(
            {"modal.close",
             ShortcutPlatform::macos,
             {binding("escape", ShortcutScope::modal, "modal.commandPalette", ShortcutPlatform::macos)}}));

    const OJson json = store.toJson();
    // The equality covers every field, including the macOS preset overrides and the
    // workspace-scoped context.
    EXPECT_EQ(ShortcutPresetStore::fromJson(json), store);
    // Keys in their written order; a missing context is written as null.
    EXPECT_EQ(json.begin().key(), "schemaVersion");
    const OJson &b = json["userPresets"][0]["baseOverrides"]["entries"][0]["bindings"][0];
    // All four modifier flags are written, even when false.
    EXPECT_EQ(b.dump(), R"({"platform":"windows","keystroke":{"keyId":"enter","control":true,"alt":true,)"
                        R"("shift":false,"meta":false},"scope":"global","contextId":null})");
    // Each shipped preset must read back equal to itself.
    for (const ShortcutPreset &shipped : shippedShortcutPresets())
        EXPECT_EQ(ShortcutPreset::fromJson(shipped.toJson()), shipped);
}

TEST(ShortcutOverrides, KeepTheirOrderAndOneEntryPerCommandAndPlatform)
{
    // upsert keeps entries sorted by command id, then platform name, with upper case first
    // ("B.cmd" before "a.cmd"). A second upsert for the same pair replaces the first, so b.cmd
    // ends with f2.
    KeyboardShortcutOverrides set;
    set = set.upsert({"b.cmd", ShortcutPlatform::windows, {binding("f1")}});
    set = set.upsert({"a.cmd", ShortcutPlatform::windows, {}});
    set = set.upsert({"a.cmd", ShortcutPlatform::macos, {}});
    set = set.upsert({"B.cmd", ShortcutPlatform::windows, {}});
    set = set.upsert({"b.cmd", ShortcutPlatform::windows, {binding("f2")}});
    QStringList order;
    for (const auto &e : set.entries)
        order << e.commandId + ":" + shortcutPlatformName(e.platform);
    EXPECT_EQ(order, (QStringList{"B.cmd:windows", "a.cmd:macos", "a.cmd:windows", "b.cmd:windows"}));
    EXPECT_EQ(set.entryFor("b.cmd", ShortcutPlatform::windows)->bindings, QList<ShortcutBinding>{binding("f2")});
    // remove drops only the given command-and-platform pair, leaving three of the four entries.
    EXPECT_EQ(set.remove("a.cmd", ShortcutPlatform::macos).entries.size(), 3);
    EXPECT_FALSE(set.entryFor("b.cmd", ShortcutPlatform::macos));
}

TEST(ShortcutPresetStore, EditsAreNewValues)
{
    const ShortcutPresetStore empty;
    const auto changes = KeyboardShortcutOverrides{}.upsert({"x", ShortcutPlatform::windows, {}});
    // The preset id is trimmed before storing, and the empty store is left as it was.
    ShortcutPresetStore store = empty.setPresetOverrides(" preset.operatorCompact ", changes);
    ASSERT_TRUE(store.overridesEntryForPreset("preset.operatorCompact"));
    EXPECT_EQ(store.setPresetOverrides("   ", {}), store); // a blank id changes nothing
    // Setting empty overrides removes the preset's entry instead of storing an empty set.
    EXPECT_FALSE(
        store.setPresetOverrides("preset.operatorCompact", {}).overridesEntryForPreset("preset.operatorCompact"));

    store = store.upsertUserPreset({"user.b", "beta", {}, true});
    store = store.upsertUserPreset({"user.z", "Zulu", {}, false});
    store = store.setPresetOverrides("user.b", changes);
    // After these edits the user preset reads as not shipped, although it was added with true.
    EXPECT_FALSE(store.userPresetById("user.b")->isShipped);
    EXPECT_EQ(store.userPresets[0].name, "Zulu"); // code units: upper case first
    // Removing a user preset also drops its overrides entry.
    store = store.removeUserPreset("user.b");
    EXPECT_FALSE(store.userPresetById("user.b"));
    EXPECT_FALSE(store.overridesEntryForPreset("user.b"));
    EXPECT_EQ(empty.activePresetId, "preset.tavixDefault");
}

TEST(ShippedPresets, ReplaceOnlyTheirOwnCommands)
{
    const QList<ShortcutPreset> &presets = shippedShortcutPresets();
    // The first preset has no overrides, the second maps nextSlide to k on Windows, and the third
    // holds ten entries, including a macOS full-screen key.
    ASSERT_EQ(presets.size(), 3);
    EXPECT_TRUE(presets[0].baseOverrides.isEmpty());
    const auto next = presets[1].baseOverrides.entryFor("presentation.nextSlide", ShortcutPlatform::windows);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->bindings, QList<ShortcutBinding>{binding("k")});
    const auto fullScreen = presets[2].baseOverrides.entryFor("window.toggleFullScreen", ShortcutPlatform::macos);
    EXPECT_EQ(fullScreen->bindings,
              QList<ShortcutBinding>{binding("shift+meta+f", ShortcutScope::global, {}, ShortcutPlatform::macos)});
    EXPECT_EQ(presets[2].baseOverrides.entries.size(), 10);
}

} // namespace

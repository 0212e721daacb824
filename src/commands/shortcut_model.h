#pragma once
// The keyboard shortcut values and their JSON forms: keystrokes, bindings,
// scopes, override sets (a user's replacement bindings per command and
// platform), presets (named override sets, three shipped) and the preset store
// kept per library.
//
// KEY IDS
//   A keystroke names its key by a lower-case id that does not depend on the
//   modifiers: "arrowup", "enter" (main and keypad), "escape", "backspace",
//   "delete", "tab", "space", "pageup", "pagedown", "home", "end", "insert";
//   "shift", "control", "meta", "alt" for the modifier keys; punctuation by its
//   unshifted character ("-", "=", "[", "]", "\", ";", "'", ",", ".", "/",
//   "`"); letters, digits and "f1".."f35" by their label; "unknown" otherwise.
//   NOTE: X11 reports a shifted key as the character it types (Shift+1 is
//   Key_Exclam, Shift+Tab Key_Backtab, Shift+- Key_Underscore); those map back
//   to the unshifted key's id, so Ctrl+Shift+1 matches "ctrl+shift+1".
//
// PLATFORMS
//   Bindings belong to the macOS or the Windows keymap. Linux uses the
//   Ctrl-based Windows keymap (no value of its own, so stored files stay
//   interchangeable); people see it labelled "Linux" and Meta shown as Super.
//
// JSON (keys written in the order below; a missing key reads as its default;
// null counts as missing; a present key of the wrong kind makes the reader
// throw ShortcutFormatError; a list or object of the wrong kind reads as
// empty; list elements that are not objects are skipped):
//   keystroke   {"keyId", "control", "alt", "shift", "meta"}   keyId trimmed, lower-cased
//   binding     {"platform", "keystroke", "scope", "contextId"} unknown platform -> windows,
//               unknown scope -> global, contextId always written (null for none)
//   override entry {"commandId", "platform", "bindings"}
//   override set   {"entries"}                stored order kept, no de-duplication
//   preset      {"id", "name", "baseOverrides", "isShipped"}  id and name trimmed
//   preset overrides entry {"presetId", "overrides"}
//   preset store {"schemaVersion", "activePresetId", "userPresets", "presetOverrides"}
//               schemaVersion truncated to an integer (1 when missing);
//               a blank activePresetId reads as "preset.tavixDefault"
//
// Threads: pure values, any thread.
#include "core/commands/command_types.h"
#include "core/errors.h"
#include "core/json.h"

#include <QList>
#include <QString>
#include <optional>

class QKeyEvent;

namespace tavix::commands {

using core::CommandDefinition;
using core::ShortcutBinding;
using core::ShortcutKeystroke;
using core::ShortcutPlatform;
using core::ShortcutScope;

// A stored shortcut document has a value of the wrong JSON kind.
class ShortcutFormatError : public core::UserFacingError {
public:
    using core::UserFacingError::UserFacingError;
};

// ---- platforms, scopes, contexts --------------------------------------------

QString shortcutPlatformName(ShortcutPlatform platform); // "macos", "windows"
// Any other name gives windows.
ShortcutPlatform shortcutPlatformFromName(const QString &name);
// "macOS"; the Windows keymap is this computer's and reads "Linux".
QString shortcutPlatformLabel(ShortcutPlatform platform);

QString shortcutScopeName(ShortcutScope scope); // "global", "activeWorkspace", "focusedPanel", "modal"
// Any other name gives global.
ShortcutScope shortcutScopeFromName(const QString &name);
QString shortcutScopeLabel(ShortcutScope scope); // "Global", "Workspace", "Focused Panel", "Modal"
// What the context ids of a scope start with: "workspace.", "panel.", "modal."; "" for global.
QString shortcutScopeContextPrefix(ShortcutScope scope);
// global 1, activeWorkspace 2, focusedPanel 3, modal 4: the higher wins.
int shortcutScopePrecedence(ShortcutScope scope);

// "Global" for none; the label of a known context id; any other id as it is.
QString commandContextLabel(const std::optional<QString> &contextId);

// ---- keystrokes -------------------------------------------------------------

// The key id of a Qt key (see KEY IDS); "unknown" for a key without one.
QString keyIdForQtKey(int qtKey);
// The key of the event and the four modifiers held (a modifier key's own press
// counts as held).
ShortcutKeystroke keystrokeFromKeyEvent(const QKeyEvent &event);

ShortcutKeystroke normalizedKeystroke(const ShortcutKeystroke &keystroke); // key id trimmed, lower-cased
// "ctrl", "alt", "shift", "meta" (as held, in that order) and the key id
// joined by "+": "ctrl+shift+k", "f1".
QString serializedKeystroke(const ShortcutKeystroke &keystroke);
// The reverse, for keymaps written in code: the last part is the key id, the
// parts before it name modifiers ("ctrl", "alt", "shift", "meta").
ShortcutKeystroke keystrokeFromSerialized(const QString &text);
bool isSupportedKeystroke(const ShortcutKeystroke &keystroke); // key id neither empty nor "unknown"
bool isModifierKeyId(const QString &keyId);                    // "shift", "shift left", ..., "alt graph"
bool isModifierOnlyKeystroke(const ShortcutKeystroke &keystroke);
bool hasModifier(const ShortcutKeystroke &keystroke); // any of control, alt, shift, meta
// The key alone as people see it ("Page Down", "F11", "K", "↑").
QString keyLabel(const QString &keyId, ShortcutPlatform platform);
// macOS: ⌃⌥⇧⌘ then the key, no separator ("⇧⌘K"); Linux: Ctrl, Alt, Shift,
// Super and the key joined by "+" ("Ctrl+Shift+K").
QString keystrokeDisplayLabel(const ShortcutKeystroke &keystroke, ShortcutPlatform platform);

OJson keystrokeToJson(const ShortcutKeystroke &keystroke);
ShortcutKeystroke keystrokeFromJson(const OJson &json);

// ---- bindings ---------------------------------------------------------------

// platform:serialised normalised keystroke:scope:trimmed context id (empty
// when none): "windows:ctrl+shift+k:global:". What duplicate checks compare.
QString bindingIdentityKey(const ShortcutBinding &binding);
// Platform replaced, keystroke normalised, context trimmed (dropped when empty).
ShortcutBinding bindingNormalizedForPlatform(const ShortcutBinding &binding, ShortcutPlatform platform);
// "Global", or the scope label, " · " and the context label ("Modal · Command Palette").
QString bindingScopeLabel(const ShortcutBinding &binding);

OJson bindingToJson(const ShortcutBinding &binding);
ShortcutBinding bindingFromJson(const OJson &json);

// ---- override sets ----------------------------------------------------------

// The user's bindings of one command on one platform; they replace all of its
// default bindings there (an empty list removes its keys).
struct KeyboardShortcutOverrideEntry {
    QString commandId;
    ShortcutPlatform platform = ShortcutPlatform::windows;
    QList<ShortcutBinding> bindings;

    OJson toJson() const;
    static KeyboardShortcutOverrideEntry fromJson(const OJson &json);
    bool operator==(const KeyboardShortcutOverrideEntry &) const = default;
};

struct KeyboardShortcutOverrides {
    QList<KeyboardShortcutOverrideEntry> entries;

    // The entry of exactly this command and platform, or none.
    std::optional<KeyboardShortcutOverrideEntry> entryFor(const QString &commandId, ShortcutPlatform platform) const;
    // A new set with the entry in place of any of the same command and
    // platform, sorted by command id, then platform (macos first).
    KeyboardShortcutOverrides upsert(const KeyboardShortcutOverrideEntry &entry) const;
    // A new set without that entry; the order is kept.
    KeyboardShortcutOverrides remove(const QString &commandId, ShortcutPlatform platform) const;
    bool isEmpty() const { return entries.isEmpty(); }

    OJson toJson() const;
    static KeyboardShortcutOverrides fromJson(const OJson &json);
    bool operator==(const KeyboardShortcutOverrides &) const = default;
};

// `base` with every entry of `over` upserted in entry order.
KeyboardShortcutOverrides mergeOverrides(const KeyboardShortcutOverrides &base, const KeyboardShortcutOverrides &over);

// ---- presets ----------------------------------------------------------------

inline const QString kDefaultPresetId = QStringLiteral("preset.tavixDefault");
inline const QString kOperatorCompactPresetId = QStringLiteral("preset.operatorCompact");
inline const QString kLaptopFriendlyPresetId = QStringLiteral("preset.laptopFriendly");

struct ShortcutPreset {
    QString id;
    QString name;
    KeyboardShortcutOverrides baseOverrides; // how it differs from the catalogue defaults
    bool isShipped = false;

    OJson toJson() const;
    static ShortcutPreset fromJson(const OJson &json);
    bool operator==(const ShortcutPreset &) const = default;
};

// "Tavix Default", "Operator Compact", "Laptop Friendly", in that order.
const QList<ShortcutPreset> &shippedShortcutPresets();
bool isShippedPresetId(const QString &id);

struct ShortcutPresetOverridesEntry {
    QString presetId;
    KeyboardShortcutOverrides overrides;

    OJson toJson() const;
    static ShortcutPresetOverridesEntry fromJson(const OJson &json);
    bool operator==(const ShortcutPresetOverridesEntry &) const = default;
};

// Everything the keyboard settings keep for one library
// ("keyboard_shortcuts.preset_store").
struct ShortcutPresetStore {
    int schemaVersion = 1;
    QString activePresetId = kDefaultPresetId;
    QList<ShortcutPreset> userPresets;                   // sorted by name
    QList<ShortcutPresetOverridesEntry> presetOverrides; // sorted by preset id

    std::optional<ShortcutPreset> userPresetById(const QString &id) const;
    std::optional<ShortcutPresetOverridesEntry> overridesEntryForPreset(const QString &id) const;
    // The preset (stored as not shipped) in place of the user preset of the
    // same id, or added; user presets sorted by name.
    ShortcutPresetStore upsertUserPreset(const ShortcutPreset &preset) const;
    // Without the user preset and its overrides entry.
    ShortcutPresetStore removeUserPreset(const QString &id) const;
    // The id trimmed; a blank id changes nothing. Replaces the preset's entry;
    // an empty set leaves it out. Entries sorted by preset id.
    ShortcutPresetStore setPresetOverrides(const QString &presetId, const KeyboardShortcutOverrides &overrides) const;

    OJson toJson() const;
    static ShortcutPresetStore fromJson(const OJson &json);
    bool operator==(const ShortcutPresetStore &) const = default;
};

} // namespace tavix::commands

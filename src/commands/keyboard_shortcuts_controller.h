#pragma once
// KeyboardShortcutsController owns the keyboard settings of one library: the
// active preset, the user's own presets and the user's changes on top of each
// preset. It keeps them in normal form (every binding validated, every entry
// that only repeats a default removed), computes the three override sets the
// keymap needs, and saves after every change.
//
// STORED DOCUMENTS (per library, in the settings store)
//   "keyboard_shortcuts.preset_store"  the ShortcutPresetStore
//   "keyboard_shortcuts.overrides"     the active preset's changes, written
//                                      beside the store on every save and read
//                                      back only as the older form of a
//                                      library's shortcuts
// Loading reads both; a library saved by an older build (overrides only)
// has them migrated into the store as changes to "Tavix Default". A loaded
// library whose documents were not in normal form is written back at once.
// A document that cannot be read as a whole reads as the defaults.
//
// PRESET FILES (export and import), UTF-8 JSON with two-space indent:
//   {"type": "tavix.shortcuts.preset", "version": 1,
//    "preset": {"name", "sourcePresetId", "overrides": <override set>}}
// where the overrides are every way the keymap differs from the catalogue.
// Import also takes a bare override set ({"entries": [...]}). Imports add a
// new user preset and never change another.
//
// NEW PRESET IDS: "user." + slug of the name ("Sunday AM" -> "user.sunday-am",
// then "user.sunday-am.2", ...).
//
// FAILURES: operations return futures that fail, never throw: invalid
// bindings with ShortcutBindingValidationException, misuse (renaming a
// shipped preset) with ShortcutPresetArgumentError, unreadable preset files
// with ShortcutFormatError; each carries the sentence to show, and state and
// storage stay as they were.
//
// Every change waits for the initial load, so an edit made while loading
// lands on top of the stored keymap instead of being overwritten by it.
// Without a database or before the library is known (no workspace id)
// nothing is read or written and changes stay in memory.
//
// Threads: UI thread only; database results come back by queued continuation.
#include "commands/shortcut_binding_validator.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::commands {

class ShortcutPresetArgumentError : public core::UserFacingError {
public:
    using core::UserFacingError::UserFacingError;
};

struct KeyboardShortcutsState {
    ShortcutPresetStore presetStore;
    KeyboardShortcutOverrides activePresetDefaults;  // the active preset's base
    KeyboardShortcutOverrides activePresetOverrides; // the user's changes to it
    KeyboardShortcutOverrides overrides;             // the two merged: what the keymap uses

    // The shipped presets, then the user's.
    QList<ShortcutPreset> presets() const;
    // The preset of the active id, else "Tavix Default".
    ShortcutPreset activePreset() const;
    bool operator==(const KeyboardShortcutsState &) const = default;
};

struct ShortcutPresetImportResult {
    QString presetId;
};

// "user." + slug of the name, with ".2", ".3", ... while taken.
QString newUserPresetId(const QString &name, const QList<ShortcutPreset> &presets);
// The store in normal form for these commands.
ShortcutPresetStore normalizeShortcutPresetStore(const ShortcutPresetStore &store,
                                                 const QList<CommandDefinition> &commands);

class KeyboardShortcutsController : public QObject {
    Q_OBJECT
public:
    // Loading starts at once when there is a database and a workspace id.
    KeyboardShortcutsController(core::TavixDatabase *database, std::optional<QString> workspaceId,
                                QList<CommandDefinition> commands, QObject *parent = nullptr);
    ~KeyboardShortcutsController() override;

    const KeyboardShortcutsState &state() const { return m_state; }
    const std::optional<QString> &workspaceId() const { return m_workspaceId; }
    // Ends when the initial load (and its write-back) has ended.
    QFuture<void> loaded() const { return m_loaded; }

    // Each ends after the settings have been written.
    QFuture<void> replaceOverrides(const KeyboardShortcutOverrides &overrides);
    QFuture<void> setBindings(const QString &commandId, ShortcutPlatform platform,
                              const QList<ShortcutBinding> &bindings);
    QFuture<void> resetCommand(const QString &commandId, ShortcutPlatform platform);
    QFuture<void> resetActivePresetToDefaults();
    // An id that names no preset makes "Tavix Default" active.
    QFuture<void> switchActivePreset(const QString &presetId);
    // A new active user preset holding the active keymap; answers its id. A
    // blank name gives the active preset's name + " Copy".
    QFuture<QString> duplicateActivePreset(const QString &name);
    QFuture<void> renameUserPreset(const QString &presetId, const QString &name);
    QFuture<void> deleteUserPreset(const QString &presetId);
    QString exportPresetJson() const;
    QFuture<ShortcutPresetImportResult> importPresetJson(const QString &text);

signals:
    void changed();

private:
    void load();
    void setFromStore(const ShortcutPresetStore &store);
    QFuture<void> save(const ShortcutPresetStore &store);
    // Runs `change` once loading has ended; a throw fails the returned future.
    template <class T> QFuture<T> afterLoad(std::function<QFuture<T>()> change);
    KeyboardShortcutOverrides canonicalChanges(const QString &presetId, const KeyboardShortcutOverrides &changes) const;
    KeyboardShortcutOverrides canonicalBase(const KeyboardShortcutOverrides &base) const;

    QPointer<core::TavixDatabase> m_database;
    std::optional<QString> m_workspaceId;
    QList<CommandDefinition> m_commands;
    KeyboardShortcutsState m_state;
    QFuture<void> m_loaded;
};

} // namespace tavix::commands

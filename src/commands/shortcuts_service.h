#pragma once
// ShortcutsService: an immutable view of the keymap of one platform. For every
// registered command it holds the effective bindings (catalogue defaults, the
// active preset's changes, the user's changes), the conflicts between
// commands, and it resolves a keystroke in a command context.
//
// EFFECTIVE BINDINGS of a command: the bindings of its entry in the effective
// overrides when there is one (possibly none at all); otherwise its catalogue
// defaults of the platform, except those that yield: a default yields when
// another command's override entry of the platform holds the same keystroke,
// so a key moved to another command stops firing its old one. The defaults of
// "layout.toggleSideBar" never yield.
//
// RESOLUTION of a keystroke in a context: the bindings with that keystroke
// whose scope applies (global always; workspace, panel and modal bindings when
// their context is the active one); only those of the highest precedence
// (modal > focused panel > workspace > global); among them the commands that
// the user or a preset assigned win over commands still on their defaults;
// more than one command left is ambiguous and runs nothing.
//
// ShortcutKeymap holds the service of the moment and makes a new one whenever
// the keyboard settings change; a key event uses the instance current then.
//
// Threads: the service is a value (any thread); ShortcutKeymap is UI-thread.
#include "commands/shortcut_model.h"

#include <QHash>
#include <QObject>
#include <memory>

namespace tavix::commands {

// Linux uses the Ctrl-based keymap.
inline constexpr ShortcutPlatform kShortcutPlatform = ShortcutPlatform::windows;

enum class ShortcutConflictKind {
    direct,     // same scope and context: both compete in the same situation
    contextual, // different scopes: precedence decides where both apply
};

struct ShortcutConflict {
    ShortcutConflictKind kind = ShortcutConflictKind::direct;
    QString otherCommandId;
    ShortcutBinding binding;      // this command's
    ShortcutBinding otherBinding; // the other command's
    bool operator==(const ShortcutConflict &) const = default;
};

struct ShortcutConflictDetails {
    ShortcutConflict conflict;
    CommandDefinition otherCommand;
};

struct ShortcutMatch {
    QString commandId;
    ShortcutBinding binding;
    bool operator==(const ShortcutMatch &) const = default;
};

enum class ShortcutResolutionStatus { noMatch, matched, ambiguous };

struct ShortcutResolution {
    ShortcutResolutionStatus status = ShortcutResolutionStatus::noMatch;
    std::optional<ShortcutMatch> match; // for matched only
};

// One row of the shortcuts page.
struct CommandShortcutState {
    CommandDefinition command;
    QList<ShortcutBinding> bindings;
    bool isCustomized = false;
};

class ShortcutsService {
public:
    // `overrides` is the effective set (the active preset's base with the
    // user's changes over it); `activePresetDefaults` the preset's base;
    // `activePresetOverrides` the user's changes alone.
    ShortcutsService(QList<CommandDefinition> commands, KeyboardShortcutOverrides overrides, ShortcutPlatform platform,
                     KeyboardShortcutOverrides activePresetDefaults = {},
                     KeyboardShortcutOverrides activePresetOverrides = {}, bool yieldMovedDefaults = true);

    ShortcutPlatform platform() const { return m_platform; }
    const QList<CommandDefinition> &commands() const { return m_commands; }
    const KeyboardShortcutOverrides &overrides() const { return m_overrides; }

    ShortcutResolution resolve(const ShortcutKeystroke &keystroke, const core::CommandContextSnapshot &context) const;

    // Empty for an id without bindings or not registered.
    QList<ShortcutBinding> bindingsForCommand(const QString &commandId) const;
    // The command's bindings in the active preset before the user's changes.
    QList<ShortcutBinding> defaultBindingsForCommand(const QString &commandId) const;
    // The user changed the command's keys in the active preset.
    bool isCustomized(const QString &commandId) const;
    // The command still uses its catalogue defaults.
    bool isDefaultBinding(const QString &commandId) const;
    // For a registered command only.
    CommandShortcutState commandState(const QString &commandId) const;
    QList<ShortcutConflict> conflictsForCommand(const QString &commandId) const;
    // Direct before contextual, then by the other command's title, then by
    // the precedence of the other binding's scope (lowest first).
    QList<ShortcutConflictDetails> conflictDetailsForCommand(const QString &commandId) const;
    // The display label of the first effective binding, or none.
    std::optional<QString> primaryLabelForCommand(const QString &commandId) const;

private:
    QList<CommandDefinition> m_commands;
    KeyboardShortcutOverrides m_overrides;
    ShortcutPlatform m_platform;
    KeyboardShortcutOverrides m_presetDefaults;
    KeyboardShortcutOverrides m_presetOverrides;
    QStringList m_order; // command ids in registry order, each once
    QHash<QString, CommandDefinition> m_byId;
    QHash<QString, QList<ShortcutBinding>> m_effective;
    QHash<QString, QList<ShortcutConflict>> m_conflicts;
};

class ShortcutKeymap : public QObject {
    Q_OBJECT
public:
    ShortcutKeymap(QList<CommandDefinition> commands, ShortcutPlatform platform = kShortcutPlatform,
                   QObject *parent = nullptr);

    std::shared_ptr<const ShortcutsService> service() const { return m_service; }
    // The keyboard settings changed: a new service over the three sets.
    void setOverrides(const KeyboardShortcutOverrides &effective, const KeyboardShortcutOverrides &presetDefaults,
                      const KeyboardShortcutOverrides &presetOverrides);

signals:
    void changed();

private:
    QList<CommandDefinition> m_commands;
    ShortcutPlatform m_platform;
    std::shared_ptr<const ShortcutsService> m_service;
};

} // namespace tavix::commands

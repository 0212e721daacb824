#pragma once
// Commands: every action an operator can run has a stable dotted id, a title,
// a category, the scopes and contexts its keys apply in, default key bindings,
// whether a macro may use it, how much it can change what the audience sees,
// and a handler. Menus, keys, the palette, macros and the remote control all
// run commands by id through the same handlers.
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tavix::core {

enum class ShortcutPlatform { macos, windows };
// Lowest to highest precedence.
enum class ShortcutScope { global, activeWorkspace, focusedPanel, modal };

struct ShortcutKeystroke {
    QString keyId; // lower-case key id: "k", "enter", "arrowup", "f1", ...
    bool control = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    bool operator==(const ShortcutKeystroke &) const = default;
};

struct ShortcutBinding {
    ShortcutPlatform platform = ShortcutPlatform::windows;
    ShortcutKeystroke keystroke;
    ShortcutScope scope = ShortcutScope::global;
    std::optional<QString> contextId;
    bool operator==(const ShortcutBinding &) const = default;
};

enum class CommandSafetyLevel { safe, guarded, liveImpact };
enum class CommandExecutionStatus { executed, blocked, notFound, failed };
enum class CommandSource { keyboard, ui, commandPalette, remoteControl };

// Where the request came from: the active workspace context ("workspace.media"),
// the focused panel ("panel.shell.centerWorkspace") and the open modal
// ("modal.commandPalette") at that moment.
struct CommandContextSnapshot {
    std::optional<QString> workspaceContextId;
    std::optional<QString> focusedPanelId;
    std::optional<QString> modalContextId;
    bool operator==(const CommandContextSnapshot &) const = default;
};

struct CommandInvocation {
    CommandSource source = CommandSource::ui;
    CommandContextSnapshot context;
    QVariantMap arguments;
};

struct CommandExecutionResult {
    CommandExecutionStatus status = CommandExecutionStatus::executed;
    std::optional<QString> message;

    static CommandExecutionResult executed(std::optional<QString> message = std::nullopt)
    {
        return {CommandExecutionStatus::executed, std::move(message)};
    }
    static CommandExecutionResult blocked(QString message)
    {
        return {CommandExecutionStatus::blocked, std::move(message)};
    }
    static CommandExecutionResult failed(QString message)
    {
        return {CommandExecutionStatus::failed, std::move(message)};
    }
    static CommandExecutionResult notFound() { return {CommandExecutionStatus::notFound, std::nullopt}; }
    bool operator==(const CommandExecutionResult &) const = default;
};

using CommandHandler = std::function<QFuture<CommandExecutionResult>(const CommandInvocation &)>;

struct CommandDefinition {
    QString id;
    QString title;
    QString description;
    QString category;
    QSet<ShortcutScope> scopes; // where a user binding of the command is accepted
    QSet<QString> contextIds;   // contexts accepted for non-global bindings
    QList<ShortcutBinding> defaultBindings;
    bool macroEligible = true;
    CommandSafetyLevel safetyLevel = CommandSafetyLevel::safe;
    CommandHandler handler;
};

inline size_t qHash(ShortcutScope scope, size_t seed = 0) noexcept
{
    return ::qHash(int(scope), seed);
}

} // namespace tavix::core

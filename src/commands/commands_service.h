#pragma once
// CommandsService: the one way to run a command by id. The key listener runs
// commands with source keyboard, the palette with commandPalette, toolbar and
// panel buttons with ui, macro steps with the source of their run.
//
//   commands.execute("presentation.goLive", {core::CommandSource::ui, context, {}})
//       -> future of CommandExecutionResult
//
// execute never throws and its future never fails: an id that no module
// registered answers notFound at once (observers are not told); a handler
// that throws, synchronously or through its future, answers failed with the
// error's text; a handler future that ends cancelled answers failed too.
// Observers hear of every executed, blocked and failed run after the
// handler's result is in. Runs are not queued: while one handler waits,
// another command may start and end.
//
// Threads: UI thread. The returned future finishes where the handler's does
// (the UI thread for every handler of the catalogue); observers are told there.
#include "core/commands/command_types.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <memory>
#include <optional>

namespace tavix::commands {

using core::CommandDefinition;
using core::CommandExecutionResult;
using core::CommandInvocation;

class CommandExecutionObserver {
public:
    virtual ~CommandExecutionObserver() = default;
    virtual void commandExecuted(const QString &commandId, const CommandInvocation &invocation,
                                 const CommandExecutionResult &result) = 0;
};

class CommandsService {
public:
    // The registry's commands in registry order; a later definition with the
    // same id as an earlier one is the one found.
    explicit CommandsService(QList<CommandDefinition> commands,
                             QList<std::shared_ptr<CommandExecutionObserver>> observers = {});

    const QList<CommandDefinition> &commands() const { return m_commands; }
    std::optional<CommandDefinition> command(const QString &id) const;

    QFuture<CommandExecutionResult> execute(const QString &commandId, const CommandInvocation &invocation) const;

private:
    QList<CommandDefinition> m_commands;
    QHash<QString, qsizetype> m_byId;
    QList<std::shared_ptr<CommandExecutionObserver>> m_observers;
};

} // namespace tavix::commands

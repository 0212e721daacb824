/*
 * Looks commands up by id and runs their handlers, turning every outcome into a
 * CommandExecutionResult future. execute wraps the handler's future in its own promise, notifying
 * each observer with the final result before adding it. A missing handler, a throwing handler, a
 * failed, empty or cancelled handler future all end as failed results instead of exceptions.
 */
#include "commands/commands_service.h"

#include "core/errors.h"
#include "core/log.h"

#include <QPromise>

namespace tavix::commands {

namespace {

// Rethrowing is how the exception's type is recovered from an exception_ptr.
QString textOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const core::UserFacingError &e) {
        return e.sentence();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace

CommandsService::CommandsService(QList<CommandDefinition> commands,
                                 QList<std::shared_ptr<CommandExecutionObserver>> observers)
    : m_commands(std::move(commands)), m_observers(std::move(observers))
{
    // With duplicate ids, a later definition's index replaces the earlier one.
    for (qsizetype i = 0; i < m_commands.size(); ++i)
        m_byId.insert(m_commands[i].id, i);
}

std::optional<CommandDefinition> CommandsService::command(const QString &id) const
{
    const auto it = m_byId.constFind(id);
    if (it == m_byId.constEnd())
        return std::nullopt;
    return m_commands[*it];
}

QFuture<CommandExecutionResult> CommandsService::execute(const QString &commandId,
                                                         const CommandInvocation &invocation) const
{
    const auto it = m_byId.constFind(commandId);
    // Unknown ids never reach the observers.
    if (it == m_byId.constEnd())
        return QtFuture::makeReadyFuture(CommandExecutionResult::notFound());

    auto promise = std::make_shared<QPromise<CommandExecutionResult>>();
    promise->start();
    QFuture<CommandExecutionResult> out = promise->future();
    // Captures copies and the shared promise so it can run after execute returns. A throwing
    // observer is logged and the rest still run.
    auto settle = [promise, commandId, invocation, observers = m_observers](const CommandExecutionResult &result) {
        for (const auto &observer : observers) {
            try {
                observer->commandExecuted(commandId, invocation, result);
            } catch (...) {
                core::devLog(QStringLiteral("An observer of %1 threw").arg(commandId));
            }
        }
        promise->addResult(result);
        promise->finish();
    };

    const core::CommandHandler &handler = m_commands[*it].handler;
    QFuture<CommandExecutionResult> running;
    try {
        // Thrown so a null handler takes the same failed path as one that throws synchronously.
        if (!handler)
            throw core::UserFacingError(QStringLiteral("The command has no handler."));
        running = handler(invocation);
    } catch (...) {
        settle(CommandExecutionResult::failed(textOf(std::current_exception())));
        return out;
    }
    running
        .then([settle](QFuture<CommandExecutionResult> done) {
            CommandExecutionResult result;
            try {
                done.waitForFinished(); // rethrows the handler's failure
                // A future that finished with no value counts as not finished.
                result = done.resultCount() > 0
                             ? done.result()
                             : CommandExecutionResult::failed(QStringLiteral("The command did not finish."));
            } catch (...) {
                result = CommandExecutionResult::failed(textOf(std::current_exception()));
            }
            settle(result);
        })
        .onCanceled(
            [settle] { settle(CommandExecutionResult::failed(QStringLiteral("The command did not finish."))); });
    return out;
}

} // namespace tavix::commands

/*
 * Turns each module's commands into a single registry and defines the audio module's two commands.
 * build walks the modules in order, and each one appends its definitions through
 * ModuleRegistry::add. The audio handlers check the shared channel, act on it at once and return
 * an already-finished future, so callers that wait on the future get the result immediately.
 */
#include "core/commands/module_registry.h"

#include <QPromise>

namespace tavix::core {

namespace {

// The promise is started, filled and finished before it is returned, so the future is already
// finished when the caller receives it.
QFuture<CommandExecutionResult> ready(CommandExecutionResult result)
{
    QPromise<CommandExecutionResult> promise;
    promise.start();
    promise.addResult(std::move(result));
    promise.finish();
    return promise.future();
}

// Audio commands apply only in the global scope, have no context ids or default bindings, and are
// safe and macro-eligible.
CommandDefinition audioCommand(QString id, QString title, QString description, CommandHandler handler)
{
    CommandDefinition c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.description = std::move(description);
    c.category = QStringLiteral("Audio");
    c.scopes = {ShortcutScope::global};
    c.macroEligible = true;
    c.safetyLevel = CommandSafetyLevel::safe;
    c.handler = std::move(handler);
    return c;
}

} // namespace

std::shared_ptr<const ModuleRegistry> ModuleRegistry::build(const QList<TavixModule *> &modules)
{
    // The registry is mutable only inside this function. The caller receives it as const, so no
    // module can add commands after build returns.
    auto registry = std::make_shared<ModuleRegistry>();
    for (TavixModule *module : modules)
        module->registerCommands(*registry);
    return registry;
}

void AudioModule::registerCommands(ModuleRegistry &registry)
{
    // The lambdas capture a copy of the shared pointer, so the channel outlives the module for as
    // long as the registry holds the handlers.
    auto channel = m_channel;
    // A module built without a channel has a null pointer here, so both commands report "No audio
    // is loaded." instead of dereferencing it.
    auto loaded = [channel] { return channel && channel->state() != AudioChannel::State::empty; };
    const QString nothing = QStringLiteral("No audio is loaded.");

    registry.add(audioCommand(QStringLiteral("audio.stop"), QStringLiteral("Stop Audio"),
                              QStringLiteral("Stop the audio channel (a walk-in track or bed)."),
                              [channel, loaded, nothing](const CommandInvocation &) {
                                  if (!loaded())
                                      return ready(CommandExecutionResult::blocked(nothing));
                                  channel->stop();
                                  return ready(CommandExecutionResult::executed());
                              }));
    registry.add(
        audioCommand(QStringLiteral("audio.playPause"), QStringLiteral("Play/Pause Audio"),
                     QStringLiteral("Pause a playing audio track, or resume/restart it when paused or stopped."),
                     [channel, loaded, nothing](const CommandInvocation &) {
                         if (!loaded())
                             return ready(CommandExecutionResult::blocked(nothing));
                         // Maps the channel's state to one action: a playing track is paused, a
                         // stopped one restarts from the beginning, and a paused one resumes.
                         switch (channel->state()) {
                         case AudioChannel::State::playing:
                             channel->pause();
                             break;
                         case AudioChannel::State::stopped:
                             channel->playFromStart();
                             break;
                         case AudioChannel::State::paused:
                         case AudioChannel::State::empty:
                             channel->resume();
                             break;
                         }
                         return ready(CommandExecutionResult::executed());
                     }));
}

} // namespace tavix::core

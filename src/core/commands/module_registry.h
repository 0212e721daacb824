#pragma once
// The module registry: the commands the program's modules contribute, in the
// order the modules registered them. Filled once when the application context
// first needs it and never changed afterwards.
#include "core/commands/command_types.h"

#include <memory>

namespace tavix::core {

class ModuleRegistry;

class TavixModule {
public:
    virtual ~TavixModule() = default;
    virtual void registerCommands(ModuleRegistry &registry) = 0;
};

class ModuleRegistry {
public:
    void add(CommandDefinition command) { m_commands.append(std::move(command)); }
    // A copy taken now: later registrations do not show in it, and it cannot
    // change the registry.
    QList<CommandDefinition> commands() const { return m_commands; }

    // A registry filled by each module in order.
    static std::shared_ptr<const ModuleRegistry> build(const QList<TavixModule *> &modules);

private:
    QList<CommandDefinition> m_commands;
};

// The audio channel as the audio commands see it.
class AudioChannel {
public:
    virtual ~AudioChannel() = default;
    enum class State { empty, playing, paused, stopped };
    virtual State state() const = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void playFromStart() = 0;
};

// "audio.stop" and "audio.playPause". Without an audio channel nothing is ever
// loaded, and both commands say so.
class AudioModule : public TavixModule {
public:
    explicit AudioModule(std::shared_ptr<AudioChannel> channel = {}) : m_channel(std::move(channel)) {}
    void registerCommands(ModuleRegistry &registry) override;

private:
    std::shared_ptr<AudioChannel> m_channel;
};

} // namespace tavix::core

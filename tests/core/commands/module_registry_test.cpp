/*
 * Tests ModuleRegistry, which gathers command definitions from modules in the order they are
 * given, and AudioModule, whose stop and play/pause commands drive an AudioChannel according to
 * its state. Commands are run by id through their handlers, and the fake channel records each
 * control call.
 */
#include "core/commands/module_registry.h"

#include <gtest/gtest.h>

using namespace tavix::core;

namespace {

// The test sets the reported state directly. Every control call appends its own name, so a test
// can check exactly which call ran and that no other did.
class FakeAudio : public AudioChannel {
public:
    State current = State::empty;
    QStringList calls;
    State state() const override { return current; }
    void stop() override { calls << "stop"; }
    void pause() override { calls << "pause"; }
    void resume() override { calls << "resume"; }
    void playFromStart() override { calls << "playFromStart"; }
};

// Registers one command with only its id set.
class OneCommand : public TavixModule {
public:
    void registerCommands(ModuleRegistry &r) override { r.add(CommandDefinition{.id = "layout.toggleSideBar"}); }
};

// Runs the first command with a matching id through its handler with an empty invocation and takes
// the handler's result. An unknown id gives notFound.
CommandExecutionResult run(const QList<CommandDefinition> &commands, const QString &id)
{
    for (const auto &c : commands)
        if (c.id == id)
            return c.handler(CommandInvocation{}).result();
    return CommandExecutionResult::notFound();
}

TEST(ModuleRegistry, KeepsRegistrationOrderAndHandsOutCopies)
{
    OneCommand first;
    AudioModule audio;
    // Modules register in list order, so OneCommand's command comes first, followed by the audio
    // module's stop and then play/pause.
    auto registry = ModuleRegistry::build({&first, &audio});
    const auto a = registry->commands();
    auto b = registry->commands();
    ASSERT_EQ(a.size(), 3);
    EXPECT_EQ(a[0].id, "layout.toggleSideBar");
    EXPECT_EQ(a[1].id, "audio.stop");
    EXPECT_EQ(a[2].id, "audio.playPause");
    // Clearing this copy leaves the registry's list at three, so commands() hands out a separate
    // list each call.
    b.clear();
    EXPECT_EQ(registry->commands().size(), 3);
    EXPECT_EQ(a[2].title, "Play/Pause Audio");
    EXPECT_EQ(a[1].scopes, QSet<ShortcutScope>{ShortcutScope::global});
    EXPECT_TRUE(a[1].macroEligible);
}

TEST(AudioModule, PlayPauseFollowsTheChannelState)
{
    auto channel = std::make_shared<FakeAudio>();
    AudioModule module(channel);
    ModuleRegistry registry;
    module.registerCommands(registry);
    const auto commands = registry.commands();

    // With the channel empty, both commands are blocked with the same message and the channel
    // receives no call.
    const auto blocked = CommandExecutionResult::blocked("No audio is loaded.");
    EXPECT_EQ(run(commands, "audio.stop"), blocked);
    EXPECT_EQ(run(commands, "audio.playPause"), blocked);
    EXPECT_TRUE(channel->calls.isEmpty());

    const struct {
        AudioChannel::State state;
        const char *call;
    } cases[] = {{AudioChannel::State::playing, "pause"},
                 {AudioChannel::State::paused, "resume"},
                 {AudioChannel::State::stopped, "playFromStart"}};
    // Play/pause picks one call from the state: playing pauses, paused resumes, stopped restarts
    // from the beginning.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        channel->calls.clear();
        channel->current = c.state;
        EXPECT_EQ(run(commands, "audio.playPause"), CommandExecutionResult::executed());
        EXPECT_EQ(channel->calls, QStringList{c.call});
    }
    channel->calls.clear();
    EXPECT_EQ(run(commands, "audio.stop"), CommandExecutionResult::executed());
    EXPECT_EQ(channel->calls, QStringList{"stop"});

    // A module built without a channel blocks with the same message as an empty channel.
    AudioModule silent; // no audio engine at all
    ModuleRegistry r2;
    silent.registerCommands(r2);
    EXPECT_EQ(run(r2.commands(), "audio.stop"), blocked);
}

} // namespace

#pragma once
// The shipped command definitions (the palette's and the audio module's), as
// the running program registers them, for tests that need the real keymap.
#include "commands/command_catalogue.h"

namespace tavix::test {

inline QList<core::CommandDefinition> catalogueCommands()
{
    commands::CommandPaletteModule module{commands::CommandEnvironment{}};
    core::AudioModule audio;
    return core::ModuleRegistry::build({&module, &audio})->commands();
}

} // namespace tavix::test

#pragma once
// The command catalogue: the program's core commands (shell layout,
// workspaces, palette and Quick Open, modals, show cues, presentation and
// live output, scripture, media, import, settings pages, window), each with
// its texts, the scopes and contexts its keys may use, its default keys for
// the Linux (Ctrl) and macOS keymaps, whether a macro may use it, its safety
// level and its handler.
//
// CommandPaletteModule registers them, in catalogue order, as the first
// module of the registry; the audio module follows. That order is the order
// every consumer lists commands in (conflicts, the palette, the shortcuts
// page). Handlers keep no state between runs; what they change lives in the
// controllers of the CommandEnvironment, read when they run.
//
// Results: executed (sometimes with a message for the operator), or blocked
// with a sentence telling the operator what to do when a precondition is not
// met. A blocked run has changed nothing, except "import.propresenter", which
// opens the Setup data page before it finds the import busy.
//
// Threads: UI thread only.
#include "commands/command_environment.h"
#include "core/commands/module_registry.h"
#include "core/layout/app_layout_state.h"

#include <memory>

namespace tavix::live {
struct AudienceLayerState;
}

namespace tavix::commands {

class CommandPaletteModule : public core::TavixModule {
public:
    explicit CommandPaletteModule(CommandEnvironment environment);
    void registerCommands(core::ModuleRegistry &registry) override;

private:
    std::shared_ptr<const CommandEnvironment> m_env;
};

// tavix, scripture, media, settings: what "workspace.next" and
// "workspace.previous" cycle through (account and audio count as tavix).
const QList<core::ActivityId> &workspaceCycleOrder();

// The logo is the first picture of the media list; none without one.
std::optional<core::MediaItemRecord> logoMediaItem(const QList<core::MediaItemRecord> &media);
// True when the audience media layer shows content made from the logo item.
bool isLogoShowing(const live::AudienceLayerState &layers, const QList<core::MediaItemRecord> &media);

} // namespace tavix::commands

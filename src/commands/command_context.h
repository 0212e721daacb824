#pragma once
// The command context: which workspace, panel and modal are active when a key
// is pressed or a command runs. Bindings of the workspace, focused-panel and
// modal scopes apply only in their context.
//
//   workspace  by the shell's activity: tavix "workspace.tavix", scripture
//              "workspace.scripture", media and audio "workspace.media",
//              settings and account "workspace.settings";
//   modal      the open overlay: "modal.commandPalette", "modal.quickOpen";
//   panel      the shell panel that last took keyboard focus; with none, the
//              keyboard shortcuts page ("panel.settings.keyboardShortcuts")
//              while Setup shows it.
//
// Threads: UI thread only.
#include "core/commands/command_types.h"
#include "core/layout/app_layout_state.h"
#include "settings/setup_pages.h"

#include <QObject>
#include <optional>

namespace tavix::commands {

struct ShortcutContextState {
    std::optional<QString> focusedPanelId;
    bool operator==(const ShortcutContextState &) const = default;
};

// Which shell panel has keyboard focus, as the panels report it.
class ShortcutContextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const ShortcutContextState &state() const { return m_state; }

    void focusPanel(const QString &panelId);
    // Only when `panelId` is the focused panel: a panel losing focus after
    // another took it changes nothing.
    void clearPanel(const QString &panelId);

signals:
    void changed();

private:
    ShortcutContextState m_state;
};

QString workspaceContextIdFor(core::ActivityId activity);

// The context now, in the shell's layout with Setup showing `settingsSection`.
core::CommandContextSnapshot activeCommandContext(const core::AppLayoutState &layout,
                                                  settings::SettingsSection settingsSection,
                                                  const ShortcutContextState &shortcutContext);

} // namespace tavix::commands

/*
 * Tracks which shell panel holds keyboard focus and builds the command context from the shell
 * layout, the Setup section and that focus. focusPanel and clearPanel emit changed only when the
 * stored panel really changes, and activeCommandContext just reads the state handed to it.
 */
#include "commands/command_context.h"

namespace tavix::commands {

void ShortcutContextController::focusPanel(const QString &panelId)
{
    // Refocusing the same panel emits nothing, so listeners hear changed only on a real switch.
    if (m_state.focusedPanelId == panelId)
        return;
    m_state = {panelId};
    Q_EMIT changed();
}

void ShortcutContextController::clearPanel(const QString &panelId)
{
    if (m_state.focusedPanelId != panelId)
        return;
    m_state = {};
    Q_EMIT changed();
}

QString workspaceContextIdFor(core::ActivityId activity)
{
    switch (activity) {
    case core::ActivityId::tavix:
        return QStringLiteral("workspace.tavix");
    case core::ActivityId::scripture:
        return QStringLiteral("workspace.scripture");
    case core::ActivityId::media:
    case core::ActivityId::audio:
        return QStringLiteral("workspace.media");
    case core::ActivityId::settings:
    case core::ActivityId::account:
        return QStringLiteral("workspace.settings");
    }
    // Reached only for a value outside the listed enumerators, which falls back to the tavix
    // context.
    return QStringLiteral("workspace.tavix");
}

core::CommandContextSnapshot activeCommandContext(const core::AppLayoutState &layout,
                                                  settings::SettingsSection settingsSection,
                                                  const ShortcutContextState &shortcutContext)
{
    core::CommandContextSnapshot snapshot;
    snapshot.workspaceContextId = workspaceContextIdFor(layout.selectedActivity);
    switch (layout.overlay) {
    case core::OverlayType::none:
        break;
    case core::OverlayType::commandPalette:
        snapshot.modalContextId = QStringLiteral("modal.commandPalette");
        break;
    case core::OverlayType::quickOpen:
        snapshot.modalContextId = QStringLiteral("modal.quickOpen");
        break;
    }
    snapshot.focusedPanelId = shortcutContext.focusedPanelId;
    // A focus reported by a panel wins; only with none does the shortcuts page stand in. With the
    // account activity, the shortcuts section gives no panel, since account is not settings.
    if (!snapshot.focusedPanelId && layout.selectedActivity == core::ActivityId::settings &&
        settingsSection == settings::SettingsSection::keyboardShortcuts)
        snapshot.focusedPanelId = QStringLiteral("panel.settings.keyboardShortcuts");
    return snapshot;
}

} // namespace tavix::commands

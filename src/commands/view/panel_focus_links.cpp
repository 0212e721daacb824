/*
 * Adapts the design system's panel focus interfaces to the command layer. Each override passes its
 * arguments unchanged to the held PanelFocusController or ShortcutContextController reference and
 * adds no state or checks of its own.
 */
#include "commands/view/panel_focus_links.h"

#include "commands/command_context.h"
#include "commands/focus_registries.h"

namespace tavix::commands {

void PanelFocusRegistryLink::registerPanel(const QString &panelId, const ds4::PanelFocusRequest &request)
{
    m_panels.registerCallback(panelId, request);
}

void PanelFocusRegistryLink::unregisterPanel(const QString &panelId, const ds4::PanelFocusRequest &request)
{
    m_panels.unregisterCallback(panelId, request);
}

void ShortcutContextLink::focusPanel(const QString &panelId)
{
    m_context.focusPanel(panelId);
}

void ShortcutContextLink::clearPanel(const QString &panelId)
{
    m_context.clearPanel(panelId);
}

} // namespace tavix::commands

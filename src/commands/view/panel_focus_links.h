#pragma once
// The design system's panel focus regions (ds4::ShortcutPanelFocusRegion)
// talk to the shortcut system through two small interfaces; these links
// implement them over the panel-focus registry and the shortcut context.
// A region holds them weakly, so whoever makes them (the application
// context) keeps them alive as long as the registry and the context.
//
// Threads: UI thread only.
#include "ds4/focus_region.h"

namespace tavix::commands {

class PanelFocusController;
class ShortcutContextController;

class PanelFocusRegistryLink final : public ds4::PanelFocusRegistry {
public:
    explicit PanelFocusRegistryLink(PanelFocusController &panels) : m_panels(panels) {}
    void registerPanel(const QString &panelId, const ds4::PanelFocusRequest &request) override;
    void unregisterPanel(const QString &panelId, const ds4::PanelFocusRequest &request) override;

private:
    PanelFocusController &m_panels;
};

class ShortcutContextLink final : public ds4::PanelFocusSink {
public:
    explicit ShortcutContextLink(ShortcutContextController &context) : m_context(context) {}
    void focusPanel(const QString &panelId) override;
    void clearPanel(const QString &panelId) override;

private:
    ShortcutContextController &m_context;
};

} // namespace tavix::commands

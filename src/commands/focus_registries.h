#pragma once
// Three small registries through which commands reach widgets that come and
// go: the shell panels that can take keyboard focus, the open modal overlay,
// and the search field of the workspace in front.
//
// A widget registers a callback under its key while it is shown and removes
// it when it goes; a command handler looks the key up and learns from the
// answer whether anything was there. Registrations are compared by identity
// (the shared pointer), so a widget that is being replaced cannot remove its
// successor's registration.
//
// | registry          | key                        | callback                               |
// |-------------------|----------------------------|----------------------------------------|
// | panel focus       | "panel.shell.leftSidebar", | moves keyboard focus into the panel    |
// |                   | ".centerWorkspace", ...    |                                        |
// | modal actions     | "modal.commandPalette",    | confirm / cancel, each answering       |
// |                   | "modal.quickOpen"          | whether it acted                       |
// | workspace search  | ActivityId (media,         | focuses the search field; true when it |
// |                   | scripture)                 | took the focus                         |
//
// Threads: UI thread only. Registrations live in memory only.
#include "core/layout/app_layout_state.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace tavix::core {
inline size_t qHash(ActivityId activity, size_t seed = 0) noexcept
{
    return ::qHash(int(activity), seed);
}
} // namespace tavix::core

namespace tavix::commands {

template <class Key, class Callback> class CallbackRegistry {
public:
    using Handle = std::shared_ptr<const Callback>;

    // Replaces an earlier registration under the key.
    void registerCallback(const Key &key, Handle callback)
    {
        if (callback)
            m_map.insert(key, std::move(callback));
    }
    // Only while the key still holds this very registration.
    void unregisterCallback(const Key &key, const Handle &callback)
    {
        const auto it = m_map.constFind(key);
        if (it != m_map.constEnd() && *it == callback)
            m_map.remove(key);
    }
    Handle find(const Key &key) const { return m_map.value(key); }
    int size() const { return int(m_map.size()); }

private:
    QHash<Key, Handle> m_map;
};

using PanelFocusAction = std::function<void()>;

struct ModalActionBinding {
    std::function<bool()> onConfirm; // may be empty
    std::function<bool()> onCancel;  // may be empty
};

using WorkspaceSearchFocus = std::function<bool()>;

class PanelFocusController : public CallbackRegistry<QString, PanelFocusAction> {
public:
    // Runs the panel's action and answers true; false when none is registered.
    bool requestFocus(const QString &panelId) const;
};

class ModalActionController : public CallbackRegistry<QString, ModalActionBinding> {
public:
    // The binding's answer; false without a binding or without that action.
    bool confirm(const QString &modalId) const;
    bool cancel(const QString &modalId) const;
};

class WorkspaceSearchController : public CallbackRegistry<core::ActivityId, WorkspaceSearchFocus> {
public:
    // The registered function's answer; false when the activity has none.
    bool focusSearch(core::ActivityId activity) const;
};

} // namespace tavix::commands

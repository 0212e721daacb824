/*
 * Each controller copies the shared callback out of its registry and calls it, answering false
 * when nothing is registered or the function is empty.
 */
#include "commands/focus_registries.h"

namespace tavix::commands {

bool PanelFocusController::requestFocus(const QString &panelId) const
{
    // The local handle keeps the callback alive while it runs, even if it unregisters itself.
    const Handle action = find(panelId);
    if (!action || !*action)
        return false;
    (*action)();
    return true;
}

bool ModalActionController::confirm(const QString &modalId) const
{
    const Handle binding = find(modalId);
    return binding && binding->onConfirm && binding->onConfirm();
}

bool ModalActionController::cancel(const QString &modalId) const
{
    const Handle binding = find(modalId);
    return binding && binding->onCancel && binding->onCancel();
}

bool WorkspaceSearchController::focusSearch(core::ActivityId activity) const
{
    const Handle focus = find(activity);
    return focus && *focus && (*focus)();
}

} // namespace tavix::commands

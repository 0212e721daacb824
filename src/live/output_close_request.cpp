/*
 * Parses and checks the close request passed between an output window and the operator window. The
 * operator side turns the call arguments into a role and optional window id and matches them
 * against its registered window. The output side reads the reply to decide whether to close
 * itself.
 */
#include "live/output_close_request.h"

#include "live/output_window_messages.h"

namespace tavix::live {

bool outputMustCloseItself(const OJson &reply)
{
    if (!reply.is_object())
        return true;
    const auto it = reply.find("closed");
    return it == reply.end() || !it->is_boolean() || !it->get<bool>();
}

std::optional<OutputCloseRequest> outputCloseRequest(const QString &method, const OJson &arguments)
{
    if (method != QLatin1String(kOutputRequestCloseMethod) || !arguments.is_object())
        return std::nullopt;
    const auto roleIt = arguments.find("role");
    if (roleIt == arguments.end() || !roleIt->is_string())
        return std::nullopt;
    const QString roleName = QString::fromStdString(roleIt->get<std::string>());
    std::optional<ManagedOutputRole> role;
    // Names must match managedOutputRoleName exactly, so "Stage" or " stage" matches no role.
    for (const auto candidate : kManagedOutputRoles) {
        if (managedOutputRoleName(candidate) == roleName)
            role = candidate;
    }
    if (!role)
        return std::nullopt;
    OutputCloseRequest request{*role, std::nullopt};
    const auto idIt = arguments.find("windowId");
    // A windowId of another type is dropped rather than failing the whole request.
    if (idIt != arguments.end() && idIt->is_string())
        request.windowId = QString::fromStdString(idIt->get<std::string>());
    return request;
}

bool outputCloseRequestIsFor(const std::optional<QString> &registeredWindowId,
                             const std::optional<QString> &requestingWindowId)
{
    // Two absent ids do not match, so a request never applies while no window is registered.
    return registeredWindowId.has_value() && requestingWindowId.has_value() &&
           *registeredWindowId == *requestingWindowId;
}

} // namespace tavix::live

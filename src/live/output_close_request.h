#pragma once
// The close request an output window sends to the operator window when its
// hover close button is pressed, and the checks on both ends. The operator
// window answers {"closed": true} when it closed the output itself (so its
// role state follows); anything else makes the output window close itself.
#include "core/json.h"
#include "live/output_management.h"

#include <QString>

#include <optional>
#include <utility>

namespace tavix::live {

// True unless `reply` is a map whose "closed" is the boolean true ("true" as
// text does not count).
bool outputMustCloseItself(const OJson &reply);

struct OutputCloseRequest {
    ManagedOutputRole role = ManagedOutputRole::audience;
    std::optional<QString> windowId; // none when "windowId" is absent or not text

    bool operator==(const OutputCloseRequest &) const = default;
};

// The request carried by an "output.requestClose" call; none for another
// method, arguments that are not a map, or a role name that matches no role
// exactly ("Stage" is none).
std::optional<OutputCloseRequest> outputCloseRequest(const QString &method, const OJson &arguments);

// True only when a window is registered and its id is the requesting one.
bool outputCloseRequestIsFor(const std::optional<QString> &registeredWindowId,
                             const std::optional<QString> &requestingWindowId);

// This build never runs in a capture mode; the hook stays so that the
// providers that read it (update and check-in endpoints) have one answer.
struct CaptureMode {
    bool operator==(const CaptureMode &) const = default;
};
inline std::optional<CaptureMode> captureMode()
{
    return std::nullopt;
}

} // namespace tavix::live

/*
 * Reads the loosely typed arguments of presentation calls, falling back to none or 0 rather than
 * failing.
 */
#include "core/windows/presentation_channel.h"

namespace tavix::core::PresentationArguments {

std::optional<qint64> windowId(const OJson &arguments)
{
    if (!arguments.is_object())
        return std::nullopt;
    const auto it = arguments.find("windowId");
    // Only a JSON integer counts: 3.0 or "3" answers none.
    if (it == arguments.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

QRectF rect(const OJson &arguments)
{
    auto number = [&](const char *key) {
        if (!arguments.is_object())
            return 0.0;
        const auto it = arguments.find(key);
        // Integers and doubles are both read as doubles.
        return it != arguments.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    return {number("x"), number("y"), number("width"), number("height")};
}

} // namespace tavix::core::PresentationArguments

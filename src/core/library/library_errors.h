#pragma once
// How the library operations put a failure into words for their logs.
#include "core/errors.h"

#include <QString>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tavix::core {

// The message of any exception, for logs ("unknown error" when it has none).
inline QString exceptionText(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

// One log line of the form {"error":"<message>"}.
inline QString errorLogLine(std::exception_ptr error)
{
    return QString::fromStdString(nlohmann::ordered_json{{"error", exceptionText(error).toStdString()}}.dump());
}

} // namespace tavix::core

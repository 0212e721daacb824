#pragma once
// Failures of the library operations that callers tell apart.
#include "core/errors.h"

#include <QString>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tavix::core {

// An argument that the operation refuses: which one, the value given, and
// a sentence for the operator.
class ArgumentError : public UserFacingError {
public:
    ArgumentError(const QString &name, const QString &invalidValue, const QString &message)
        : UserFacingError(message), m_name(name), m_invalidValue(invalidValue)
    {}
    const QString &name() const { return m_name; }
    const QString &invalidValue() const { return m_invalidValue; }

private:
    QString m_name;
    QString m_invalidValue;
};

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

#pragma once
// Failures of the library operations that callers tell apart.
#include "core/errors.h"

#include <QString>
#include <stdexcept>

namespace tavix::core {

// An argument that the operation refuses: which one, the value given, and
// a sentence for the operator.
class ArgumentError : public UserFacingError {
public:
    ArgumentError(const QString &name, const QString &invalidValue, const QString &message)
        : UserFacingError(message), m_name(name), m_invalidValue(invalidValue) {}
    const QString &name() const { return m_name; }
    const QString &invalidValue() const { return m_invalidValue; }

private:
    QString m_name;
    QString m_invalidValue;
};

} // namespace tavix::core

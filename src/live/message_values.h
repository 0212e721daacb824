#pragma once
// Tolerant readers for values that arrive in window messages and stored JSON:
// each gives a fallback instead of throwing on a missing or mistyped value.
#include "core/json.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tavix::live {

// The value turned into text: strings as they are, numbers and booleans in
// their usual form, null and absent as "".
QString jsonText(const OJson *value);
// The text, or none for null and absent.
std::optional<QString> jsonOptionalText(const OJson *value);
// A number as a double; none for anything else.
std::optional<double> jsonNumber(const OJson *value);
// A number truncated to a whole number; none for anything else (and for
// values out of range).
std::optional<std::int64_t> jsonInteger(const OJson *value);
// Key lookup that tolerates a non-object.
const OJson *jsonField(const OJson &map, const char *key);

} // namespace tavix::live

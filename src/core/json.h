#pragma once
// JSON glue. Stored formats use nlohmann::ordered_json so keys are written in
// the order a format defines; integers and doubles stay distinct, as readers
// of our files expect ("1" and "1.0" are different values).
//
// READING FIELDS
//   Every document we read (settings, stored columns, window messages, slide
//   JSON, manifests) may be of another version or hand-edited, so fields are
//   read only through the readers below, and each call site picks its rule:
//   - lenient (jsonString, jsonNumber, ...): absent, null and a value of
//     another type all read as absent, so the caller's default applies;
//   - strict (StrictJsonReader): absent and null read as absent, a value of
//     another type is a format error that fails the whole read;
//   - booleans: jsonIsTrue (only true counts) or jsonNotFalse (only false
//     counts), the two ways a flag with a default is read.
//   A document that is not an object reads as one without fields.
#include <QString>
#include <QStringList>
#include <concepts>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

using OJson = nlohmann::ordered_json;

// QString <-> JSON string, found by argument-dependent lookup.
inline void to_json(nlohmann::ordered_json &j, const QString &s)
{
    j = s.toStdString();
}
inline void from_json(const nlohmann::ordered_json &j, QString &s)
{
    s = QString::fromStdString(j.get<std::string>());
}
inline void to_json(nlohmann::json &j, const QString &s)
{
    j = s.toStdString();
}
inline void from_json(const nlohmann::json &j, QString &s)
{
    s = QString::fromStdString(j.get<std::string>());
}

namespace tavix::core {

inline QString qs(const OJson &j)
{
    return QString::fromStdString(j.get<std::string>());
}

// Parses text as JSON; nullopt when it is not JSON at all.
inline std::optional<OJson> parseJson(const QByteArray &bytes)
{
    auto j = OJson::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

// Two-space indented text, as every file we write for people to read.
inline QByteArray prettyJson(const OJson &j)
{
    return QByteArray::fromStdString(j.dump(2));
}

// ---- Reading fields (see the top of this file) ------------------------------
// For both JSON types we use: OJson and nlohmann::json (large bundles parse
// faster without key order).

template <class J>
concept JsonDocument = std::same_as<J, OJson> || std::same_as<J, nlohmann::json>;

// The value under key, a JSON null included; null when absent.
template <JsonDocument J> const J *jsonField(const J &obj, std::string_view key);
// The same inside an object that may itself be absent (null).
template <JsonDocument J> const J *jsonField(const J *obj, std::string_view key)
{
    return obj ? jsonField(*obj, key) : nullptr;
}
// The value under key; null when absent or a JSON null.
template <JsonDocument J> const J *jsonPresent(const J &obj, std::string_view key);

// Lenient readers of one value (a null pointer is an absent value).
// The value as text: strings as they are, booleans "true"/"false", integers in
// decimal, doubles in their shortest exact form with a fraction for whole
// numbers ("1920.0"), arrays and objects as compact JSON; "" for absent/null.
template <JsonDocument J> QString jsonText(const J *value);
// The same, but none for absent and null.
template <JsonDocument J> std::optional<QString> jsonOptionalText(const J *value);
// A JSON string only.
template <JsonDocument J> std::optional<QString> jsonString(const J *value);
// Any JSON number, as a double.
template <JsonDocument J> std::optional<double> jsonNumber(const J *value);
// Any JSON number truncated towards zero; none beyond about ±9e18.
template <JsonDocument J> std::optional<std::int64_t> jsonInteger(const J *value);
template <JsonDocument J> std::optional<bool> jsonBool(const J *value);
// Only true counts / only false counts.
template <JsonDocument J> bool jsonIsTrue(const J *value)
{
    return jsonBool(value).value_or(false);
}
template <JsonDocument J> bool jsonNotFalse(const J *value)
{
    return jsonBool(value).value_or(true);
}
// The string elements of an array, in order; other elements are skipped.
template <JsonDocument J> QStringList jsonStrings(const J *value);

// The same readers by key.
template <JsonDocument J> QString jsonText(const J &obj, std::string_view key)
{
    return jsonText(jsonField(obj, key));
}
template <JsonDocument J> std::optional<QString> jsonString(const J &obj, std::string_view key)
{
    return jsonString(jsonField(obj, key));
}
template <JsonDocument J> std::optional<double> jsonNumber(const J &obj, std::string_view key)
{
    return jsonNumber(jsonField(obj, key));
}
template <JsonDocument J> std::optional<bool> jsonBool(const J &obj, std::string_view key)
{
    return jsonBool(jsonField(obj, key));
}
template <JsonDocument J> bool jsonIsTrue(const J &obj, std::string_view key)
{
    return jsonIsTrue(jsonField(obj, key));
}
template <JsonDocument J> bool jsonNotFalse(const J &obj, std::string_view key)
{
    return jsonNotFalse(jsonField(obj, key));
}
template <JsonDocument J> QStringList jsonStrings(const J &obj, std::string_view key)
{
    return jsonStrings(jsonField(obj, key));
}

// The strict rule of one format: a value of the wrong type calls `fail` with
// the key and what was expected ("text", "a number", "a boolean"); fail
// throws the format's own error.
class StrictJsonReader {
public:
    using Failure = void (*)(std::string_view key, const char *expected);
    explicit constexpr StrictJsonReader(Failure fail) : m_fail(fail) {}

    template <JsonDocument J> std::optional<QString> text(const J &obj, std::string_view key) const;
    template <JsonDocument J> QString text(const J &obj, std::string_view key, const QString &fallback) const
    {
        return text(obj, key).value_or(fallback);
    }
    template <JsonDocument J> std::optional<double> number(const J &obj, std::string_view key) const;
    template <JsonDocument J> double number(const J &obj, std::string_view key, double fallback) const
    {
        return number(obj, key).value_or(fallback);
    }
    // Integers as they are, fractions truncated towards zero; beyond the
    // range of a 64-bit integer the nearest limit.
    template <JsonDocument J> std::optional<std::int64_t> integer(const J &obj, std::string_view key) const;
    template <JsonDocument J> std::int64_t integer(const J &obj, std::string_view key, std::int64_t fallback) const
    {
        return integer(obj, key).value_or(fallback);
    }
    // The integer clamped to the range of an int.
    template <JsonDocument J> int smallInteger(const J &obj, std::string_view key, int fallback) const;
    template <JsonDocument J> std::optional<bool> boolean(const J &obj, std::string_view key) const;
    template <JsonDocument J> bool boolean(const J &obj, std::string_view key, bool fallback) const
    {
        return boolean(obj, key).value_or(fallback);
    }

private:
    [[noreturn]] void wrongType(std::string_view key, const char *expected) const;
    Failure m_fail;
};

// The failure of documents without a format error of their own:
// std::runtime_error "\"<key>\" is not a text" (or "a number", "a boolean").
[[noreturn]] void throwJsonWrongType(std::string_view key, const char *expected);
inline constexpr StrictJsonReader kStrictJson{&throwJsonWrongType};

} // namespace tavix::core

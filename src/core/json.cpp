/*
 * Implements the header's field readers for both document types. The end of the file explicitly
 * instantiates each reader for OJson and nlohmann::json, because the templates are defined only
 * here. The lenient readers turn absent, null and wrongly typed values into empty results.
 * StrictJsonReader methods first take the value through jsonPresent, then pass a wrongly typed one
 * to the format's failure function through wrongType. jsonField is the one place that tolerates a
 * document that is not an object, so every reader by key inherits that rule.
 */
#include "core/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tavix::core {

namespace {

// Truncated towards zero; beyond the 64-bit range the nearest limit, NaN 0.
std::int64_t saturatedInteger(double d)
{
    // Truncating first makes 2.9 give 2 and -2.9 give -2. The bounds of ±9.2e18 sit just inside
    // the 64-bit range, so the final cast only ever sees a value it can hold, and anything from
    // 9.2e18 upward reads as the maximum.
    d = std::trunc(d);
    // Every comparison with NaN is false, so NaN must be caught before the bounds or it would
    // reach the cast.
    if (std::isnan(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(d);
}

} // namespace

template <JsonDocument J> const J *jsonField(const J &obj, std::string_view key)
{
    // find is never asked of a document that is not an object, so a string or array document reads
    // as one with every key absent.
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

template <JsonDocument J> const J *jsonPresent(const J &obj, std::string_view key)
{
    const J *v = jsonField(obj, key);
    // A present JSON null is filtered out here, which is how the strict readers treat null as
    // absent rather than as a wrong type.
    return v && !v->is_null() ? v : nullptr;
}

template <JsonDocument J> QString jsonText(const J *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->template get<std::string>());
    if (value->is_boolean())
        return value->template get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // Unsigned values are read as uint64, so integers above the int64 range print in full.
    if (value->is_number_integer())
        return value->is_number_unsigned() ? QString::number(value->template get<std::uint64_t>())
                                           : QString::number(value->template get<std::int64_t>());
    if (value->is_number_float()) {
        const double d = value->template get<double>();
        char buf[64];
        // Without a format argument, to_chars gives the shortest text that reads back to the same
        // double, e.g. 0.1 gives "0.1" and 1920.0 gives "1920".
        const auto res = std::to_chars(buf, buf + sizeof buf, d);
        QString s = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
        // Only finite whole numbers in plain notation get ".0": "1920" becomes "1920.0", while
        // "1e+21", "inf" and "nan" stay as they are.
        if (std::isfinite(d) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
            s += QStringLiteral(".0");
        return s;
    }
    return QString::fromStdString(value->dump());
}

template <JsonDocument J> std::optional<QString> jsonOptionalText(const J *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    return jsonText(value);
}

template <JsonDocument J> std::optional<QString> jsonString(const J *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->template get<std::string>());
}

template <JsonDocument J> std::optional<double> jsonNumber(const J *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->template get<double>();
}

template <JsonDocument J> std::optional<std::int64_t> jsonInteger(const J *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->is_number_unsigned() ? static_cast<std::int64_t>(value->template get<std::uint64_t>())
                                           : value->template get<std::int64_t>();
    const double d = value->template get<double>();
    // Unlike the strict integer reader, this one reads non-finite values and values beyond ±9e18
    // as absent instead of clamping them.
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(d));
}

template <JsonDocument J> std::optional<bool> jsonBool(const J *value)
{
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->template get<bool>();
}

template <JsonDocument J> QStringList jsonStrings(const J *value)
{
    QStringList out;
    if (!value || !value->is_array())
        return out;
    for (const J &e : *value)
        if (e.is_string())
            out.append(QString::fromStdString(e.template get<std::string>()));
    return out;
}

void throwJsonWrongType(std::string_view key, const char *expected)
{
    // Only "text" needs an article added, since "a number" and "a boolean" arrive with theirs.
    // Example: key width with "text" throws "width" is not a text, the key in quotes.
    const std::string what = std::string_view(expected) == "text" ? "a text" : expected;
    throw std::runtime_error("\"" + std::string(key) + "\" is not " + what);
}

void StrictJsonReader::wrongType(std::string_view key, const char *expected) const
{
    m_fail(key, expected);
    // A failure that returns would let a wrong value through.
    throw std::logic_error("StrictJsonReader: the failure returned");
}

template <JsonDocument J> std::optional<QString> StrictJsonReader::text(const J &obj, std::string_view key) const
{
    const J *v = jsonPresent(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "text");
    return QString::fromStdString(v->template get<std::string>());
}

template <JsonDocument J> std::optional<double> StrictJsonReader::number(const J &obj, std::string_view key) const
{
    const J *v = jsonPresent(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongType(key, "a number");
    return v->template get<double>();
}

template <JsonDocument J>
std::optional<std::int64_t> StrictJsonReader::integer(const J &obj, std::string_view key) const
{
    const J *v = jsonPresent(obj, key);
    if (!v)
        return std::nullopt;
    // Unsigned is tested first because is_number_integer is also true for unsigned values. An
    // unsigned value above the int64 maximum, such as 18446744073709551615, saturates to that
    // maximum.
    if (v->is_number_unsigned()) {
        const auto u = v->template get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                           : std::int64_t(u);
    }
    if (v->is_number_integer())
        return v->template get<std::int64_t>();
    if (v->is_number_float())
        return saturatedInteger(v->template get<double>());
    // Strings, booleans, arrays and objects end up here; wrongType does not return, so no value is
    // produced.
    wrongType(key, "a number");
}

template <JsonDocument J> int StrictJsonReader::smallInteger(const J &obj, std::string_view key, int fallback) const
{
    // Absent or null gives the fallback. The 64-bit value is then clamped, so 5000000000 reads as
    // 2147483647. A wrong type still fails inside integer.
    return int(std::clamp<std::int64_t>(integer(obj, key, fallback), std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

template <JsonDocument J> std::optional<bool> StrictJsonReader::boolean(const J &obj, std::string_view key) const
{
    const J *v = jsonPresent(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        wrongType(key, "a boolean");
    return v->template get<bool>();
}

// Explicit instantiations of every out-of-line template for one document type. A reader defined
// above without a line here cannot be linked when it is called from another file.
#define TAVIX_JSON_READERS(J)                                                                                          \
    template const J *jsonField(const J &, std::string_view);                                                          \
    template const J *jsonPresent(const J &, std::string_view);                                                        \
    template QString jsonText(const J *);                                                                              \
    template std::optional<QString> jsonOptionalText(const J *);                                                       \
    template std::optional<QString> jsonString(const J *);                                                             \
    template std::optional<double> jsonNumber(const J *);                                                              \
    template std::optional<std::int64_t> jsonInteger(const J *);                                                       \
    template std::optional<bool> jsonBool(const J *);                                                                  \
    template QStringList jsonStrings(const J *);                                                                       \
    template std::optional<QString> StrictJsonReader::text(const J &, std::string_view) const;                         \
    template std::optional<double> StrictJsonReader::number(const J &, std::string_view) const;                        \
    template std::optional<std::int64_t> StrictJsonReader::integer(const J &, std::string_view) const;                 \
    template int StrictJsonReader::smallInteger(const J &, std::string_view, int) const;                               \
    template std::optional<bool> StrictJsonReader::boolean(const J &, std::string_view) const;

TAVIX_JSON_READERS(OJson)
TAVIX_JSON_READERS(nlohmann::json)

#undef TAVIX_JSON_READERS

} // namespace tavix::core

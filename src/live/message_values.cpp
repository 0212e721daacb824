/*
 * Reads JSON values through a pointer that may be null, so a missing field and a JSON null both
 * give the same fallback. jsonField supplies such pointers from a map, and the other readers
 * convert them without throwing on a mismatched type.
 */
#include "live/message_values.h"

#include <charconv>
#include <cmath>

namespace tavix::live {

QString jsonText(const OJson *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_boolean())
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value->is_number_integer())
        return value->is_number_unsigned() ? QString::number(value->get<std::uint64_t>())
                                           : QString::number(value->get<std::int64_t>());
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // Shortest form that reads back as the same double, with a fraction
        // for whole numbers (1920.0).
        char buf[64];
        // to_chars without a format gives the shortest round-trip text: 1920.0 prints "1920" and
        // gets ".0", 0.5 stays "0.5", and 1e+20 keeps its exponent. Infinities and NaN stay as
        // printed.
        const auto res = std::to_chars(buf, buf + sizeof buf, d);
        QString s = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
        if (std::isfinite(d) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
            s += QStringLiteral(".0");
        return s;
    }
    // Arrays and objects come back as their compact JSON text.
    return QString::fromStdString(value->dump());
}

std::optional<QString> jsonOptionalText(const OJson *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    return jsonText(value);
}

std::optional<double> jsonNumber(const OJson *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<std::int64_t> jsonInteger(const OJson *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->is_number_unsigned() ? static_cast<std::int64_t>(value->get<std::uint64_t>())
                                           : value->get<std::int64_t>();
    // Non-finite floats, and floats beyond ±9e18, give none so the cast stays inside int64; the
    // rest truncate toward zero, e.g. -2.7 gives -2.
    const double d = value->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(d));
}

const OJson *jsonField(const OJson &map, const char *key)
{
    // Arrays, null and scalars give null instead of throwing; the returned pointer lives only as
    // long as the map.
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

} // namespace tavix::live

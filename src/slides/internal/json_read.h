#pragma once
// Readers for the slide JSON. The slide formats distinguish three cases per
// key: absent or null (the model's default applies), the expected JSON type
// (read), and any other type (a format error that fails the whole read).
// Booleans never fail: callers pick the exactly-true or not-false rule.
#include "core/json.h"
#include "slides/slide_format_error.h"

#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tavix::slides::internal {

inline const OJson *field(const OJson &obj, std::string_view key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] inline void wrongType(std::string_view key, const char *expected)
{
    throw SlideFormatError(QStringLiteral("\"%1\" must be %2.")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(expected)));
}

inline std::optional<QString> optText(const OJson &obj, std::string_view key)
{
    const OJson *v = field(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "text");
    return QString::fromStdString(v->get<std::string>());
}

inline QString text(const OJson &obj, std::string_view key, const QString &fallback)
{
    return optText(obj, key).value_or(fallback);
}

inline std::optional<double> optNumber(const OJson &obj, std::string_view key)
{
    const OJson *v = field(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongType(key, "a number");
    return v->get<double>();
}

inline double number(const OJson &obj, std::string_view key, double fallback)
{
    return optNumber(obj, key).value_or(fallback);
}

// Integers are taken as they are; decimals are truncated towards zero.
inline std::int64_t integer(const OJson &obj, std::string_view key, std::int64_t fallback)
{
    const OJson *v = field(obj, key);
    if (!v)
        return fallback;
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::max()
                                                                           : std::int64_t(u);
    }
    if (v->is_number_integer())
        return v->get<std::int64_t>();
    if (v->is_number_float()) {
        const double d = std::trunc(v->get<double>());
        constexpr double lim = 9.2e18;
        return std::int64_t(std::clamp(d, -lim, lim));
    }
    wrongType(key, "a number");
}

inline int smallInteger(const OJson &obj, std::string_view key, int fallback)
{
    return int(std::clamp<std::int64_t>(integer(obj, key, fallback), std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

inline bool exactlyTrue(const OJson &obj, std::string_view key)
{
    if (!obj.is_object())
        return false;
    auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

inline bool notFalse(const OJson &obj, std::string_view key)
{
    if (!obj.is_object())
        return true;
    auto it = obj.find(key);
    return !(it != obj.end() && it->is_boolean() && !it->get<bool>());
}

inline OJson nullableText(const std::optional<QString> &s)
{
    return s ? OJson(s->toStdString()) : OJson(nullptr);
}

} // namespace tavix::slides::internal

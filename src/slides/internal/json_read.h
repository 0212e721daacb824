#pragma once
// Slide JSON is read by the strict rule of core/json.h: an absent or null key
// gives the model's default, a value of another type is a SlideFormatError
// that fails the whole read. Booleans never fail: callers pick
// core::jsonIsTrue or core::jsonNotFalse.
#include "core/json.h"
#include "slides/slide_format_error.h"

#include <QString>
#include <optional>
#include <string_view>

namespace tavix::slides::internal {

[[noreturn]] inline void slideFormatError(std::string_view key, const char *expected)
{
    throw SlideFormatError(QStringLiteral("\"%1\" must be %2.")
                               .arg(QString::fromUtf8(key.data(), qsizetype(key.size())), QLatin1String(expected)));
}

inline constexpr core::StrictJsonReader kSlideJson{&slideFormatError};

inline OJson nullableText(const std::optional<QString> &s)
{
    return s ? OJson(s->toStdString()) : OJson(nullptr);
}

} // namespace tavix::slides::internal

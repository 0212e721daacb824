#pragma once
// JSON glue. Stored formats use nlohmann::ordered_json so keys are written in
// the order a format defines; integers and doubles stay distinct, as readers
// of our files expect ("1" and "1.0" are different values).
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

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

} // namespace tavix::core

/*
 * Writes developer log lines at info level to the "tavix" category, unquoted: plain text, or an
 * event name followed by its fields as compact JSON.
 */
#include "core/log.h"

namespace tavix::core {

Q_LOGGING_CATEGORY(lcTavix, "tavix")

void devLog(const QString &line)
{
    qCInfo(lcTavix).noquote() << line;
}

void devLogFields(const QString &event, const nlohmann::ordered_json &fields)
{
    qCInfo(lcTavix).noquote() << event << QString::fromStdString(fields.dump());
}

Logger defaultLogger()
{
    return [](const QString &line) { devLog(line); };
}

} // namespace tavix::core

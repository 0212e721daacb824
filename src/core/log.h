#pragma once
// The developer log. Start-up steps write plain lines; components that log
// structured fields pass a JSON object, written compactly on one line.
#include <QLoggingCategory>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

namespace tavix::core {

Q_DECLARE_LOGGING_CATEGORY(lcTavix)

// One line of text in, nothing out. Services take one of these so tests can
// capture what they log.
using Logger = std::function<void(const QString &)>;

void devLog(const QString &line);
void devLogFields(const QString &event, const nlohmann::ordered_json &fields);

// The default logger: devLog.
Logger defaultLogger();

} // namespace tavix::core

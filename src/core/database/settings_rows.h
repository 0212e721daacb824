#pragma once
// Worker-side reads and writes of app_settings rows, for code that already
// runs inside a TavixDatabase job. Keys are used exactly as given.
#include "core/database/sql_connection.h"

#include <optional>

namespace tavix::core::settings_rows {

// The stored text of the row, nullopt when there is none.
std::optional<QString> read(SqlConnection &c, const QString &key);
// Insert, or update the existing row on a key conflict.
void write(SqlConnection &c, const QString &key, const QString &value, qint64 updatedAt);
void remove(SqlConnection &c, const QString &key);

} // namespace tavix::core::settings_rows

// The settings store: the members of TavixDatabase that read and write
// app_settings. One row per key; the value is, as a rule, a compact JSON
// document owned by another part of the program. Readers fall back to the
// document's default whenever the stored text cannot be used (missing, not
// JSON, not an object, rejected by the owner's fromJson) and leave the row
// alone; only errors of the database itself reach the caller. Every write
// replaces the whole document in one upsert, so a row is never half-written.
#include "core/database/settings_rows.h"
#include "core/database/tavix_database.h"

namespace tavix::core {

namespace settings_rows {

std::optional<QString> read(SqlConnection &c, const QString &key)
{
    const auto row = c.selectOne(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"), {key});
    if (!row)
        return std::nullopt;
    return row->get<OptText>(0);
}

void write(SqlConnection &c, const QString &key, const QString &value, qint64 updatedAt)
{
    c.execute(QStringLiteral("INSERT INTO app_settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at"),
              {key, value, updatedAt}, {QStringLiteral("app_settings")});
}

void remove(SqlConnection &c, const QString &key)
{
    c.execute(QStringLiteral("DELETE FROM app_settings WHERE key = ?1"), {key}, {QStringLiteral("app_settings")});
}

} // namespace settings_rows

namespace settings_detail {

std::optional<OJson> decodeObject(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto json = parseJson(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

} // namespace settings_detail

namespace {

template <class T> QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

QFuture<void> readyVoid()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

bool isBlank(const std::optional<QString> &workspaceId)
{
    return !workspaceId || workspaceId->trimmed().isEmpty();
}

} // namespace

QString TavixDatabase::workspaceSettingKey(const QString &key, const std::optional<QString> &workspaceId)
{
    if (isBlank(workspaceId))
        return key;
    return QStringLiteral("workspace.") + workspaceId->trimmed() + QLatin1Char('.') + key;
}

QFuture<std::optional<QString>> TavixDatabase::getRawAppSetting(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return ready<std::optional<QString>>(std::nullopt);
    return run([trimmed](SqlConnection &c) { return settings_rows::read(c, trimmed); });
}

QFuture<void> TavixDatabase::setRawAppSetting(const QString &key, const QString &value)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return readyVoid();
    return run([this, trimmed, value](SqlConnection &c) { settings_rows::write(c, trimmed, value, nowMs()); });
}

QFuture<void> TavixDatabase::deleteAppSetting(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return readyVoid();
    return run([trimmed](SqlConnection &c) { settings_rows::remove(c, trimmed); });
}

QFuture<std::optional<OJson>> TavixDatabase::readSettingsObject(const QString &name,
                                                                const std::optional<QString> &workspaceId)
{
    const QString key = workspaceSettingKey(name, workspaceId);
    return run([key](SqlConnection &c) { return settings_detail::decodeObject(settings_rows::read(c, key)); });
}

QFuture<void> TavixDatabase::writeSettingsJson(const QString &name, const OJson &json,
                                               const std::optional<QString> &workspaceId)
{
    const QString key = workspaceSettingKey(name, workspaceId);
    const QString text = QString::fromStdString(json.dump());
    return run([this, key, text](SqlConnection &c) { settings_rows::write(c, key, text, nowMs()); });
}

} // namespace tavix::core

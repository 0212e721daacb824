#include "core/database/bible_installs.h"

#include "core/settings/settings_rows.h"

#include <cmath>

namespace tavix::core {
namespace {

QString textForm(const OJson &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Whole doubles keep their ".0", as they print in the program's JSON.
        if (std::isfinite(d) && d == std::trunc(d))
            return QString::number(d, 'f', 1);
        return QString::number(d, 'g', 17);
    }
    return QString::fromStdString(it->dump());
}

bool isTrue(const OJson &json, const char *key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

qint64 truncatedNumber(const OJson &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return 0;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float())
        return qint64(std::trunc(it->get<double>()));
    throw std::runtime_error(std::string("\"") + key + "\" is not a number");
}

} // namespace

BibleTranslationInstall BibleTranslationInstall::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("a Bible install record must be an object");
    BibleTranslationInstall install;
    install.version = textForm(json, "version");
    install.displayName = textForm(json, "display_name");
    install.source = textForm(json, "source");
    install.isBundled = isTrue(json, "is_bundled");
    install.isPublicDomain = isTrue(json, "is_public_domain");
    install.rowCount = truncatedNumber(json, "row_count");
    install.importedAt = truncatedNumber(json, "imported_at");
    return install;
}

OJson BibleTranslationInstall::toJson() const
{
    OJson json = OJson::object();
    json["version"] = version;
    json["display_name"] = displayName;
    json["source"] = source;
    json["is_bundled"] = isBundled;
    json["is_public_domain"] = isPublicDomain;
    json["row_count"] = rowCount;
    json["imported_at"] = importedAt;
    return json;
}

namespace bible {

QString settingKey(const QString &version)
{
    return QStringLiteral("bible.translation.") + version.toLower();
}

QList<BibleTranslationInstall> installs(SqlConnection &c)
{
    QList<BibleTranslationInstall> list;
    for (const SqlRecord &r :
         c.select(QStringLiteral("SELECT value FROM app_settings WHERE key LIKE 'bible.translation.%'"))) {
        const auto json = parseJson(r.get<QString>(0).toUtf8());
        if (!json || !json->is_object())
            continue;
        try {
            list.append(BibleTranslationInstall::fromJson(*json));
        } catch (const std::exception &) {
            // An unreadable record must not hide the others.
        }
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a.displayName.toLower() < b.displayName.toLower(); });
    return list;
}

QList<BibleTranslationInstall> visibleInstalls(SqlConnection &c)
{
    const auto all = installs(c);
    QList<BibleTranslationInstall> visible;
    for (const auto &install : all)
        if (install.version != QLatin1String("Tavix Sample"))
            visible.append(install);
    return visible.isEmpty() ? all : visible;
}

void upsertInstall(SqlConnection &c, const BibleTranslationInstall &install)
{
    settings_rows::write(c, settingKey(install.version), QString::fromStdString(install.toJson().dump()),
                         install.importedAt);
}

qint64 countVersesForVersion(SqlConnection &c, const QString &version)
{
    return fromSql<qint64>(c.selectValue(QStringLiteral("SELECT COUNT(*) AS row_count\n"
                                                        "FROM bible_verses\n"
                                                        "WHERE version = ?1"),
                                         {version}));
}

} // namespace bible
} // namespace tavix::core

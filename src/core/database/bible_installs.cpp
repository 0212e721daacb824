/*
 * Keeps Bible translation install records as JSON text in app_settings rows keyed
 * "bible.translation." plus the lowercased version. fromJson and toJson convert a record to and
 * from that JSON, and upsertInstall writes it through settings_rows, passing importedAt. installs
 * reads every such row and skips unreadable ones; visibleInstalls then filters that list.
 */
#include "core/database/bible_installs.h"

#include "core/database/settings_rows.h"

namespace tavix::core {
BibleTranslationInstall BibleTranslationInstall::fromJson(const OJson &json)
{
    if (!json.is_object())
        throw std::runtime_error("a Bible install record must be an object");
    BibleTranslationInstall install;
    // Text fields take any value's text form; counts and times fail on
    // anything but a number.
    install.version = jsonText(json, "version");
    install.displayName = jsonText(json, "display_name");
    install.source = jsonText(json, "source");
    install.isBundled = jsonIsTrue(json, "is_bundled");
    install.isPublicDomain = jsonIsTrue(json, "is_public_domain");
    install.rowCount = kStrictJson.integer(json, "row_count", 0);
    install.importedAt = kStrictJson.integer(json, "imported_at", 0);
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

// Lowercasing gives "KJV" and "kjv" the same key, "bible.translation.kjv", so both versions write
// to one row.
QString settingKey(const QString &version)
{
    return QStringLiteral("bible.translation.") + version.toLower();
}

QList<BibleTranslationInstall> installs(SqlConnection &c)
{
    QList<BibleTranslationInstall> list;
    for (const SqlRecord &r :
         c.select(QStringLiteral("SELECT value FROM app_settings WHERE key LIKE 'bible.translation.%'"))) {
        // A row that is not valid JSON, or not a JSON object, is skipped instead of failing the
        // whole list.
        const auto json = parseJson(r.get<QString>(0).toUtf8());
        if (!json || !json->is_object())
            continue;
        try {
            list.append(BibleTranslationInstall::fromJson(*json));
        } catch (const std::exception &) {
            // An unreadable record must not hide the others.
        }
    }
    // The comparison ignores case, and a stable sort keeps records with equal lowercased names in
    // the order the rows arrived.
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
    // If "Tavix Sample" is the only install, the filtered list is empty, so the full list is
    // returned and the sample still appears.
    return visible.isEmpty() ? all : visible;
}

void upsertInstall(SqlConnection &c, const BibleTranslationInstall &install)
{
    settings_rows::write(c, settingKey(install.version), QString::fromStdString(install.toJson().dump()),
                         install.importedAt);
}

qint64 countVersesForVersion(SqlConnection &c, const QString &version)
{
    // The version is matched exactly as passed, without the lowercasing that settingKey applies.
    return fromSql<qint64>(c.selectValue(QStringLiteral("SELECT COUNT(*) AS row_count\n"
                                                        "FROM bible_verses\n"
                                                        "WHERE version = ?1"),
                                         {version}));
}

} // namespace bible
} // namespace tavix::core

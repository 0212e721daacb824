#pragma once
// Which Bible translations are installed: one settings row per translation,
// key "bible.translation." + the version in lower case (versions differing
// only in letter case share a row; the last write wins). The row's
// updated_at is the install's own import time. The verses themselves live in
// bible_verses.
//
//   {"version": "KJV", "display_name": "King James Version", "source": "...",
//    "is_bundled": true, "is_public_domain": true, "row_count": 31102,
//    "imported_at": 1700000000000}
#include "core/database/sql_connection.h"
#include "core/json.h"

namespace tavix::core {

struct BibleTranslationInstall {
    QString version;
    QString displayName;
    QString source;
    bool isBundled = false;
    bool isPublicDomain = false;
    qint64 rowCount = 0;
    qint64 importedAt = 0;

    // Texts: the value's text form, "" when missing or null. Booleans: true
    // only for the JSON literal true. Numbers truncated; missing/null gives 0;
    // a present non-number throws std::runtime_error.
    static BibleTranslationInstall fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const BibleTranslationInstall &) const = default;
};

namespace bible {

QString settingKey(const QString &version); // not trimmed

// Worker-side operations (see TavixDatabase for the asynchronous ones).
QList<BibleTranslationInstall> installs(SqlConnection &c);        // sorted by lower-cased display name
QList<BibleTranslationInstall> visibleInstalls(SqlConnection &c); // without the sample, unless it is alone
void upsertInstall(SqlConnection &c, const BibleTranslationInstall &install);
qint64 countVersesForVersion(SqlConnection &c, const QString &version);

} // namespace bible
} // namespace tavix::core

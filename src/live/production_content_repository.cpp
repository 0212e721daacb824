/*
 * Serves the Bible text and the library's media items to the production tools. The Bible calls are
 * handed to a DatabaseBibleVerseSource member, and the version list comes from the scripture
 * translation inventory. getMediaItems runs on the database worker and takes one of two paths.
 * With non-blank text it runs the full-text search, loads each hit's row by media key in the bound
 * workspace and filters the kind afterwards. With blank text it selects rows directly, with the
 * kind filter in SQL, newest first. The workspace is fixed at construction, and an empty id is
 * passed on as no value.
 */
#include "live/production_content_repository.h"

#include "core/database/rows.h"
#include "core/database/schema_ops.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "core/media/media_import.h"
#include "scripture/scripture_translation_inventory.h"

namespace tavix::live {

using core::MediaItemRecord;
using core::MediaItemType;
using core::SqlConnection;
using core::SqlParams;
using core::SqlValue;

namespace {

// The stored type read the way mediaItemTypeFromStorage reads it, so "Video "
// is listed among the videos and "gif" among the images, as they are shown.
QString storedTypeCondition(MediaItemType type)
{
    // Both sides are lowercased and trimmed, so "VIDEO" and " video" count as video; image is the
    // fallback for every other stored value.
    const QString stored = QStringLiteral("lower(trim(media_type))");
    switch (type) {
    case MediaItemType::video:
        return stored + QStringLiteral(" = 'video'");
    case MediaItemType::audio:
        return stored + QStringLiteral(" = 'audio'");
    case MediaItemType::image:
        break;
    }
    // Image is anything that is neither video nor audio, so an unknown stored type such as "gif"
    // matches here.
    return stored + QStringLiteral(" NOT IN ('video', 'audio')");
}

} // namespace

DatabaseProductionContentRepository::DatabaseProductionContentRepository(core::TavixDatabase &db,
                                                                         const std::optional<QString> &workspaceId)
    : m_db(db), m_workspaceId(workspaceId.value_or(QString()).trimmed()), m_bible(db)
{}

QFuture<QStringList> DatabaseProductionContentRepository::getBibleVersions()
{
    // The inventory is loaded anew on each call, so a version hidden or installed since the last
    // call is reflected, and only the visible names are passed on.
    return scripture::ScriptureTranslationInventory::load(m_db).then(
        [](const scripture::ScriptureTranslationInventory &inventory) { return inventory.visibleVersions(); });
}

QFuture<QStringList> DatabaseProductionContentRepository::getBibleBooks(const QString &version)
{
    return m_bible.getBibleBooks(version);
}

QFuture<QList<int>> DatabaseProductionContentRepository::getBibleChapters(const QString &version, const QString &book)
{
    return m_bible.getBibleChapters(version, book);
}

QFuture<QList<ScriptureVerse>> DatabaseProductionContentRepository::getBibleVerses(const QString &version,
                                                                                   const QString &book, int chapter,
                                                                                   int startVerse, int endVerse)
{
    return m_bible.getBibleVerses(version, book, chapter, startVerse, endVerse);
}

QFuture<QList<MediaItemRecord>> DatabaseProductionContentRepository::getMediaItems(int limit,
                                                                                   const std::optional<QString> &query,
                                                                                   std::optional<MediaItemType> type)
{
    const QString text = query.value_or(QString()).trimmed();
    // An empty workspace is passed as no value rather than as an empty string, for the IS
    // comparisons below.
    const std::optional<QString> workspace =
        m_workspaceId.isEmpty() ? std::nullopt : std::optional<QString>(m_workspaceId);
    // SQLite reads a negative LIMIT as "no limit".
    const qint64 rowLimit = std::max(limit, 0);
    // The lambda captures copies only, not this, so the worker never reaches back into the
    // repository.
    return m_db.run([text, workspace, rowLimit, type](SqlConnection &c) {
        QList<MediaItemRecord> out;
        // Returns before any query, so a limit of 0 or -5 gives an empty list on either path.
        if (rowLimit == 0)
            return out;
        const SqlValue ws(workspace);
        if (!text.isEmpty()) {
            // The search quotes every word, so typed operators stay words.
            for (const core::MediaSearchHit &hit : core::schema::searchMedia(c, text, int(rowLimit), workspace)) {
                // A hit whose row went meanwhile is left out.
                const auto row = c.selectRow<core::MediaItemRow>(
                    QStringLiteral("WHERE media_key = ?1 AND workspace_id IS ?2"), {hit.mediaKey, ws});
                if (!row)
                    continue;
                MediaItemRecord record = core::mediaItemRecordFromRow(*row);
                // The kind is checked after the search, so a search capped at 10 hits can return
                // fewer than 10 items when some hits are of another kind; the search order is
                // kept.
                if (type && record.type != *type)
                    continue;
                out.append(record);
            }
            return out;
        }
        // Without text the kind filter is in SQL, so LIMIT counts only matching rows; id DESC
        // orders rows updated at the same instant.
        QString where = QStringLiteral("WHERE workspace_id IS ?1");
        if (type)
            where += QStringLiteral(" AND ") + storedTypeCondition(*type);
        where += QStringLiteral(" ORDER BY updated_at DESC, id DESC LIMIT ?2");
        for (const core::MediaItemRow &row : c.selectRows<core::MediaItemRow>(where, {ws, rowLimit}))
            out.append(core::mediaItemRecordFromRow(row));
        return out;
    });
}

std::unique_ptr<ProductionContentRepository> makeProductionContentRepository(core::TavixDatabase *db,
                                                                             const std::optional<QString> &workspaceId)
{
    // Throws rather than returning null, so a caller never holds a repository without a database.
    if (!db)
        throw core::StateError(QStringLiteral("No library database is open for production content repositories."));
    return std::make_unique<DatabaseProductionContentRepository>(*db, workspaceId);
}

} // namespace tavix::live

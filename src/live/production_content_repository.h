#pragma once
// Read-only access for the production tools to the installed Bible text and
// to the media items of the active library: the scripture tools, media
// pickers, the media activity, the command palette and the audio library read
// through it.
//
// A repository is bound to one library (its workspace id, "" for the rows
// without a library) and is made anew when the library changes. The Bible
// reads are the scripture module's own (bible_verses is shared by every
// library); the media reads filter by library.
//
// Failures: database errors fail the returned future. Text typed into the
// media search is only ever searched for as words, never read as full-text
// query syntax, so no input makes the search fail.
//
// Threading: call from any thread; results are fulfilled on the database
// worker (use core::continueOn to come back to a QObject's thread).
#include "core/media/media_item.h"
#include "scripture/bible_verse_source.h"

#include <QFuture>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::live {

using scripture::ScriptureVerse;

class ProductionContentRepository : public scripture::BibleVerseSource {
public:
    // The names of the Bible versions the operator has not hidden.
    virtual QFuture<QStringList> getBibleVersions() = 0;
    // The library's media items, at most `limit` (none for a limit of 0 or
    // less). A non-blank query searches the full-text index (best match
    // first); otherwise the newest change comes first. `type` keeps one kind.
    virtual QFuture<QList<core::MediaItemRecord>> getMediaItems(int limit, const std::optional<QString> &query = {},
                                                                std::optional<core::MediaItemType> type = {}) = 0;
};

class DatabaseProductionContentRepository final : public ProductionContentRepository {
public:
    // The database must outlive the repository. The workspace id is trimmed.
    DatabaseProductionContentRepository(core::TavixDatabase &db, const std::optional<QString> &workspaceId);

    const QString &workspaceId() const { return m_workspaceId; }

    QFuture<QStringList> getBibleVersions() override;
    QFuture<QStringList> getBibleBooks(const QString &version) override;
    QFuture<QList<int>> getBibleChapters(const QString &version, const QString &book) override;
    QFuture<QList<ScriptureVerse>> getBibleVerses(const QString &version, const QString &book, int chapter,
                                                  int startVerse, int endVerse) override;
    QFuture<QList<core::MediaItemRecord>> getMediaItems(int limit, const std::optional<QString> &query = {},
                                                        std::optional<core::MediaItemType> type = {}) override;

private:
    core::TavixDatabase &m_db;
    QString m_workspaceId;
    scripture::DatabaseBibleVerseSource m_bible;
};

// The repository of the active library. Throws core::StateError when there is
// no database in this process (an output window).
std::unique_ptr<ProductionContentRepository> makeProductionContentRepository(core::TavixDatabase *db,
                                                                             const std::optional<QString> &workspaceId);

} // namespace tavix::live

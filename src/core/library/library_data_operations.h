#pragma once
// Operations on a whole library (workspace) at once, and the media-row
// bookkeeping that the media browser and library deletion need: removing
// everything a library owns, telling whether it holds anything, claiming the
// rows from before libraries existed, and which media files only one library
// uses. None of them touches files on disk.
//
// Each operation exists twice: as a worker-side function over a
// SqlConnection (namespace library_data), which callers compose inside their
// own transaction (library deletion removes the rows and the registry record
// in one), and as an asynchronous member of LibraryDataOperations.
//
// Workspace ids are trimmed; a null or blank id means "no workspace".
#include "core/database/tavix_database.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

namespace tavix::core {

struct MediaUsageSummary {
    qint64 slideCount = 0; // slide backgrounds that refer to the key
    bool operator==(const MediaUsageSummary &) const = default;
};

// Requested keys in first-seen order with their summaries.
using MediaUsageMap = QList<std::pair<QString, MediaUsageSummary>>;

namespace library_data {

// Every row of the library and its "workspace.<id>." settings, except the
// settings of another known library whose own prefix extends this one.
void deleteWorkspaceContent(SqlConnection &c, const std::optional<QString> &workspaceId,
                            const QStringList &knownWorkspaceIds);
// Refuses "org.default" with ArgumentError("The computer library cannot be deleted").
void deleteWorkspace(SqlConnection &c, const std::optional<QString> &workspaceId, const QStringList &knownWorkspaceIds);
bool isWorkspaceEmpty(SqlConnection &c, const std::optional<QString> &workspaceId);
// Moves rows without workspace into the library, copies the legacy global
// settings it lacks, claims the legacy stage settings and makes sure it has
// its default folder. One transaction; running it again changes nothing.
void claimLegacyWorkspaceData(SqlConnection &c, const std::optional<QString> &workspaceId, qint64 nowMs);
QStringList mediaFilePathsOnlyIn(SqlConnection &c, const std::optional<QString> &workspaceId);
qint64 deleteMediaItemsByKeys(SqlConnection &c, const QStringList &mediaKeys,
                              const std::optional<QString> &workspaceId);
MediaUsageMap summarizeMediaUsage(SqlConnection &c, const QStringList &mediaKeys,
                                  const std::optional<QString> &workspaceId);
bool updateMediaItemById(SqlConnection &c, qint64 id, const MediaItemValues &values);

// The image and video media keys of a stored slide background text.
QStringList backgroundMediaKeys(const std::optional<QString> &backgroundText);

} // namespace library_data

class LibraryDataOperations {
public:
    explicit LibraryDataOperations(TavixDatabase *db) : m_db(db) {}

    QFuture<void> deleteWorkspaceContent(const std::optional<QString> &workspaceId,
                                         const QStringList &knownWorkspaceIds);
    QFuture<void> deleteWorkspace(const std::optional<QString> &workspaceId, const QStringList &knownWorkspaceIds);
    QFuture<bool> isWorkspaceEmpty(const std::optional<QString> &workspaceId);
    QFuture<void> claimLegacyWorkspaceData(const QString &workspaceId = QStringLiteral("org.default"));
    QFuture<QStringList> mediaFilePathsOnlyIn(const std::optional<QString> &workspaceId);
    QFuture<qint64> deleteMediaItemsByKeys(const QStringList &mediaKeys,
                                           const std::optional<QString> &workspaceId = std::nullopt);
    QFuture<MediaUsageMap> summarizeMediaUsage(const QStringList &mediaKeys,
                                               const std::optional<QString> &workspaceId = std::nullopt);
    QFuture<bool> updateMediaItemById(qint64 id, const MediaItemValues &values);

private:
    TavixDatabase *m_db;
};

} // namespace tavix::core

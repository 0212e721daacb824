/*
 * Turns files on disk into stored media items. importOne checks the source, picks the type, and
 * may hand back the newest earlier row with the same recorded source; otherwise it copies the file
 * into managed storage and has prepareCopy build both the row and the returned record from one set
 * of values and collectMetadata's results. After the row is inserted, a video gets a thumbnail
 * whose path is written by a second update. prepareImport, insertPrepared and discardPrepared
 * split these steps so a caller can write several rows in its own transaction. importBatch runs
 * importOne over a list while probes for the next few files already run, held in a map by list
 * index.
 */
#include "core/media/media_import.h"

#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "core/log.h"
#include "core/media/media_types.h"
#include "core/utils.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <algorithm>
#include <map>

namespace tavix::core {

// Copies field by field; the stored type text goes through mediaItemTypeFromStorage, so an empty
// or unknown type reads back as an image.
MediaItemRecord mediaItemRecordFromRow(const MediaItemRow &row)
{
    MediaItemRecord r;
    r.id = row.id;
    r.mediaKey = row.mediaKey;
    r.type = mediaItemTypeFromStorage(row.mediaType);
    r.filePath = row.filePath;
    r.displayName = row.displayName;
    r.metadataText = row.metadataText;
    r.sourcePath = row.sourcePath;
    r.mimeType = row.mimeType;
    r.sizeBytes = row.sizeBytes;
    r.widthPx = row.widthPx;
    r.heightPx = row.heightPx;
    r.durationMs = row.durationMs;
    r.thumbnailPath = row.thumbnailPath;
    r.createdAt = row.createdAt;
    return r;
}

// An empty probe is replaced by one calling probeVideoMetadata with this timeout, captured by
// value, so m_probe is always callable.
MediaImportService::MediaImportService(TavixDatabase *db, const QString &workspaceId, MediaStorageService storage,
                                       VideoMetadataProbe probe, ThumbnailMaker thumbnails, const Clock &clock,
                                       int probeTimeoutMs)
    : m_db(db), m_workspaceId(trimmedOrNone(workspaceId)), m_storage(std::move(storage)),
      m_probe(probe ? std::move(probe) : VideoMetadataProbe([probeTimeoutMs](const QString &p) {
          return probeVideoMetadata(p, probeTimeoutMs);
      })),
      m_thumbnails(std::move(thumbnails)), m_clock(clock), m_probeTimeoutMs(probeTimeoutMs)
{}

std::optional<MediaItemRecord> MediaImportService::findExistingImport(const QString &sourceKey,
                                                                      MediaItemType type) const
{
    const QString typeName = mediaItemTypeName(type);
    const SqlValue ws = SqlValue(m_workspaceId);
    // "IS" rather than "=" so that a service without a workspace (null) matches rows whose
    // workspace_id is NULL; "= NULL" matches nothing. Only the most recently updated row is
    // returned.
    auto row = m_db->run([sourceKey, typeName, ws](SqlConnection &c) {
                       return c.selectRow<MediaItemRow>(
                           QStringLiteral("WHERE source_path = ?1 AND media_type = ?2 AND workspace_id IS ?3 "
                                          "ORDER BY updated_at DESC LIMIT 1"),
                           {sourceKey, typeName, ws});
                   })
                   .result();
    if (!row)
        return std::nullopt;
    return mediaItemRecordFromRow(*row);
}

// Images get only what the file header gives; every other type, audio included, goes through the
// probe.
ImportedMediaMetadata MediaImportService::collectMetadata(const QString &managedPath, const QString &sourcePath,
                                                          MediaItemType type, const StartedProbe *probed) const
{
    ImportedMediaMetadata meta;
    meta.mimeType = detectMimeType(managedPath, type);
    meta.sizeBytes = QFileInfo(managedPath).size();
    if (type == MediaItemType::image) {
        // The header is enough for the size; the picture is not decoded.
        QImageReader reader(managedPath);
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.canRead() ? reader.size() : QSize();
        // An unreadable or zero-sized image leaves width and height unset rather than storing 0.
        if (size.isValid() && !size.isEmpty()) {
            meta.widthPx = size.width();
            meta.heightPx = size.height();
        }
        return meta;
    }
    // A probe started ahead is used when given; otherwise the probe runs here on the original
    // source path, not on the managed copy. No snapshot leaves width, height and duration unset.
    if (const auto snapshot = probed ? probed->result() : probeWithTimeout(m_probe, sourcePath, m_probeTimeoutMs)) {
        meta.widthPx = snapshot->widthPx;
        meta.heightPx = snapshot->heightPx;
        meta.durationMs = snapshot->durationMs;
    }
    return meta;
}

// Thumbnail failure never fails an import: no maker, a blank path or a std::exception all give
// nullopt. Other exception types are not caught here.
std::optional<QString> MediaImportService::makeThumbnail(const QString &videoPath) const
{
    if (!m_thumbnails)
        return std::nullopt;
    try {
        const auto path = m_thumbnails(videoPath);
        if (!path || path->trimmed().isEmpty())
            return std::nullopt;
        return path->trimmed();
    } catch (const std::exception &e) {
        devLogFields(QStringLiteral("media.thumbnail_failed"), {{"error", e.what()}});
        return std::nullopt;
    }
}

// Touches only the thumbnail path and updatedAt of that one row, and blocks until the update
// finishes.
void MediaImportService::persistThumbnailPath(std::int64_t rowId, const QString &thumbnailPath) const
{
    MediaItemValues values;
    values.thumbnailPath = OptText(thumbnailPath);
    values.updatedAt = m_clock.nowMs();
    m_db->mediaItems().update(values, QStringLiteral("id = ?1"), {qint64(rowId)}).waitForFinished();
}

MediaItemRecord MediaImportService::importFile(const QString &sourcePath, const MediaImportOptions &options) const
{
    // A single import has no probe started ahead, so collectMetadata probes on this thread.
    return importOne(sourcePath, options, nullptr);
}

MediaItemRecord MediaImportService::importOne(const QString &sourcePath, const MediaImportOptions &options,
                                              const StartedProbe *probed) const
{
    if (!QFileInfo(sourcePath).isFile())
        throw StateError(QStringLiteral("Selected media file no longer exists."));
    // detectMediaType runs even when a preferred type is given, but its result is used only when
    // none is.
    const MediaItemType type = options.preferredType.value_or(detectMediaType(sourcePath));

    // With reuse on and no explicit source to record, the real path is recorded so that a later
    // import of the same file finds this row; with reuse off, the row records no source.
    std::optional<QString> recordedSource = trimmedOrNone(options.recordSourcePath);
    if (!recordedSource && options.reuseExistingBySourcePath)
        recordedSource = sourcePath;
    const QString lookupKey = recordedSource.value_or(sourcePath);

    if (options.reuseExistingBySourcePath) {
        // A reused row must name a file path that still exists; otherwise the code falls through
        // to a fresh copy and a new row.
        if (auto existing = findExistingImport(lookupKey, type); existing && !existing->filePath.trimmed().isEmpty()) {
            // An earlier copy that vanished from the tree is not handed out:
            // the file is copied again below and gets a row of its own.
            if (QFileInfo(existing->filePath).isFile()) {
                const bool noThumbnail = !existing->thumbnailPath || existing->thumbnailPath->trimmed().isEmpty();
                // A reused video that never got a thumbnail gets one now, stored on its row and on
                // the returned record.
                if (existing->type == MediaItemType::video && noThumbnail) {
                    if (const auto thumb = makeThumbnail(existing->filePath)) {
                        persistThumbnailPath(existing->id, *thumb);
                        existing->thumbnailPath = thumb;
                    }
                }
                return *existing;
            }
        }
    }

    // The copy is made before the try: if copying throws, there is nothing to remove.
    const QString managedPath = m_storage.copyIntoManagedStorage(sourcePath, options.preferredName, type);
    try {
        PreparedMediaImport prepared = prepareCopy(sourcePath, managedPath, options, type, recordedSource, probed);
        MediaItemRecord &record = prepared.record;
        // result() blocks until the insert is done and yields the new id, which the thumbnail
        // update below needs.
        record.id = m_db->mediaItems().insert(prepared.row).result();
        if (type == MediaItemType::video) {
            if (const auto thumb = makeThumbnail(managedPath)) {
                persistThumbnailPath(record.id, *thumb);
                record.thumbnailPath = thumb;
            }
        }
        return record;
    } catch (...) {
        // No row points at the copy (or the row is gone with the failure):
        // the copy would be an orphan in the shared tree.
        if (m_db &&
            !m_db->run([managedPath](SqlConnection &c) {
                     // A copy is deleted only when no row names it. If the count query itself
                     // fails, onFailed answers true, so the file is kept rather than risk deleting
                     // a referenced copy.
                     return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM media_items WHERE file_path = ?1"),
                                          {managedPath});
                 })
                 .then([](const SqlValue &v) { return fromSql<qint64>(v) > 0; })
                 .onFailed([] { return true; })
                 .result())
            QFile::remove(managedPath);
        // The original exception goes on to the caller, after any cleanup.
        throw;
    }
}

// Builds the row to insert and the record to return from the same values; record.id stays 0 and no
// thumbnail is set, both left to the caller.
PreparedMediaImport MediaImportService::prepareCopy(const QString &sourcePath, const QString &managedPath,
                                                    const MediaImportOptions &options, MediaItemType type,
                                                    const std::optional<QString> &recordedSource,
                                                    const StartedProbe *probed) const
{
    // Name order: the override, then preferredName, then the source's file name. With neither
    // option set, "/in/x.png" is named "x.png".
    QString displayName =
        trimmedOrNone(options.displayNameOverride).value_or(trimmedOrNone(options.preferredName).value_or(QString()));
    if (displayName.isEmpty())
        displayName = QFileInfo(sourcePath).fileName();
    const ImportedMediaMetadata meta = collectMetadata(managedPath, sourcePath, type, probed);
    // createdAt and updatedAt share one millisecond reading; the key takes a separate microsecond
    // reading.
    const std::int64_t now = m_clock.nowMs();
    const QString mediaKey = generateMediaKey(type, m_clock.nowUs());
    const QString metadataText =
        buildMetadataText(displayName, recordedSource.value_or(QString()), managedPath, type, meta.mimeType);

    MediaItemValues row = MediaItemValues::insert(mediaKey, managedPath, displayName, now, now);
    row.workspaceId = m_workspaceId;
    row.mediaType = mediaItemTypeName(type);
    row.sourcePath = recordedSource;
    row.mimeType = OptText(meta.mimeType);
    row.metadataText = metadataText;
    row.sizeBytes = OptInt(meta.sizeBytes);
    row.widthPx = meta.widthPx;
    row.heightPx = meta.heightPx;
    row.durationMs = meta.durationMs;

    MediaItemRecord record;
    record.mediaKey = mediaKey;
    record.type = type;
    record.filePath = managedPath;
    record.displayName = displayName;
    record.metadataText = metadataText;
    record.sourcePath = recordedSource;
    record.mimeType = meta.mimeType;
    record.sizeBytes = meta.sizeBytes;
    record.widthPx = meta.widthPx;
    record.heightPx = meta.heightPx;
    record.durationMs = meta.durationMs;
    record.createdAt = now;
    return {record, row};
}

// Unlike importOne, never reuses a row and records only an explicitly given source path. A video's
// thumbnail goes straight into the unwritten row, so no later update is needed.
PreparedMediaImport MediaImportService::prepareImport(const QString &sourcePath,
                                                      const MediaImportOptions &options) const
{
    if (!QFileInfo(sourcePath).isFile())
        throw StateError(QStringLiteral("Selected media file no longer exists."));
    const MediaItemType type = options.preferredType.value_or(detectMediaType(sourcePath));
    const std::optional<QString> recordedSource = trimmedOrNone(options.recordSourcePath);
    const QString managedPath = m_storage.copyIntoManagedStorage(sourcePath, options.preferredName, type);
    PreparedMediaImport prepared;
    try {
        prepared = prepareCopy(sourcePath, managedPath, options, type, recordedSource);
        if (type == MediaItemType::video) {
            if (const auto thumb = makeThumbnail(managedPath)) {
                prepared.row.thumbnailPath = OptText(*thumb);
                prepared.record.thumbnailPath = thumb;
            }
        }
    } catch (...) {
        // prepared is still default-built if prepareCopy threw, so its thumbnailPath is then unset
        // and only the copy is removed.
        m_storage.deleteManagedAsset(managedPath, prepared.record.thumbnailPath);
        throw;
    }
    return prepared;
}

// An insert that throws stops the loop: earlier entries keep their new ids and later ones stay at
// 0.
void MediaImportService::insertPrepared(SqlConnection &c, QList<PreparedMediaImport> &imports)
{
    for (PreparedMediaImport &p : imports)
        p.record.id = c.insert(p.row);
}

void MediaImportService::discardPrepared(const QList<PreparedMediaImport> &imports) const
{
    for (const PreparedMediaImport &p : imports)
        m_storage.deleteManagedAsset(p.record.filePath, p.record.thumbnailPath);
}

// Progress is reported before each file, with its index as the completed count. A cancel is
// checked right after that report and returns at once, without the final report.
MediaImportBatch MediaImportService::importBatch(const QStringList &paths,
                                                 const std::function<void(const MediaImportProgress &)> &onProgress,
                                                 const std::function<bool()> &isCancelled) const
{
    MediaImportBatch batch;
    const int total = int(paths.size());
    // Probing a file opens a player (tens of milliseconds, mostly waiting),
    // which dominated a batch of videos; the next ones are probed meanwhile.
    const int ahead = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    std::map<int, StartedProbe> probes;
    int nextToProbe = 0;
    for (int i = 0; i < total; ++i) {
        const QString &path = paths.at(i);
        if (onProgress)
            onProgress({i, total, QFileInfo(path).fileName()});
        if (isCancelled && isCancelled()) {
            batch.cancelled = true;
            return batch;
        }
        // Keeps probes started for indices up to i + ahead - 1; nextToProbe only moves forward, so
        // each index is considered once. Images and paths that are not files get no probe; a
        // missing file then fails in importOne.
        for (; nextToProbe < total && nextToProbe < i + ahead; ++nextToProbe) {
            const QString &next = paths.at(nextToProbe);
            if (detectMediaType(next) != MediaItemType::image && QFileInfo(next).isFile())
                probes.try_emplace(nextToProbe, m_probe, next, m_probeTimeoutMs);
        }
        const auto probed = probes.find(i);
        try {
            // Default options, so reuse by source path is on for every batch file.
            batch.imported.append(importOne(path, {}, probed == probes.end() ? nullptr : &probed->second));
        } catch (...) {
            // Any exception becomes a failure entry with a readable message, falling back to the
            // given text, and the batch goes on.
            batch.failures.append(
                {path, QFileInfo(path).fileName(),
                 errorInWords(std::current_exception(), QStringLiteral("The file could not be imported."))});
        }
        // The finished file's probe is dropped, so the map holds at most the look-ahead window.
        if (probed != probes.end())
            probes.erase(probed);
    }
    // The final report has completed equal to total and an empty name.
    if (onProgress)
        onProgress({total, total, QString()});
    return batch;
}

std::optional<MediaItemRecord> MediaImportService::pickAndImport(MediaFilePicker &picker) const
{
    const auto path = picker.pickAudioFile();
    // A dismissed dialog and an empty path both import nothing.
    if (!path || path->isEmpty())
        return std::nullopt;
    MediaImportOptions options;
    options.preferredName = QFileInfo(*path).fileName();
    options.preferredType = MediaItemType::audio;
    return importFile(*path, options);
}

} // namespace tavix::core

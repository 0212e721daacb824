#pragma once
// Turning files on disk into media items of one library: decide the type,
// copy the file into the managed tree, read its size, pixel dimensions and
// duration, give it a media key, record a media_items row and, for videos,
// make a thumbnail. Batches import file after file with progress and cancel.
//
// Threading: every member BLOCKS (file copies, the probe of up to the probe
// limit, database round trips) and must run on a worker thread, never on the
// UI thread and never inside a database job. MediaImportStatusController
// (media_activity.h) runs batches on the thread pool for the UI.
#include "core/clock.h"
#include "core/media/media_item.h"
#include "core/media/media_storage.h"
#include "core/media/video_probe.h"

#include "core/database/rows.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavix::core {

class TavixDatabase;
class SqlConnection;
struct MediaItemRow;

struct ImportedMediaMetadata {
    QString mimeType;
    std::int64_t sizeBytes = 0;
    std::optional<std::int64_t> widthPx;
    std::optional<std::int64_t> heightPx;
    std::optional<std::int64_t> durationMs;
    bool operator==(const ImportedMediaMetadata &) const = default;
};

struct MediaImportProgress {
    int completed = 0;
    int total = 0;
    QString currentName; // empty in the final report
    bool operator==(const MediaImportProgress &) const = default;
};

struct MediaImportFailure {
    QString path;
    QString fileName;
    QString message;
    bool operator==(const MediaImportFailure &) const = default;
};

struct MediaImportBatch {
    QList<MediaItemRecord> imported;
    QList<MediaImportFailure> failures;
    bool cancelled = false;
    bool alreadyRunning = false;
};

// A file copied into the managed tree, with its row made but not yet written
// (record.id is 0 until then). Lets a caller write the rows of several files
// in one transaction of its own, and take the copies back when that fails.
struct PreparedMediaImport {
    MediaItemRecord record;
    MediaItemValues row;
};

struct MediaImportOptions {
    std::optional<QString> displayNameOverride;
    std::optional<QString> preferredName;
    std::optional<MediaItemType> preferredType;
    std::optional<QString> recordSourcePath;
    bool reuseExistingBySourcePath = true;
};

// The record of a stored row.
MediaItemRecord mediaItemRecordFromRow(const MediaItemRow &row);

// The open dialogs of the import, behind an interface so tests answer them.
class MediaFilePicker {
public:
    virtual ~MediaFilePicker() = default;
    // Several files, filter groups "Images" and "Videos"; empty when dismissed.
    virtual QStringList pickMediaFiles() = 0;
    // One file, filter group "Audio"; nullopt when dismissed.
    virtual std::optional<QString> pickAudioFile() = 0;
};

class MediaImportService {
public:
    using ThumbnailMaker = std::function<std::optional<QString>(const QString &videoPath)>;

    // db: not owned, must outlive the service. workspaceId is trimmed; empty
    // means the rows without a library. probe defaults to probeVideoMetadata;
    // thumbnails may be empty (no thumbnails made).
    MediaImportService(TavixDatabase *db, const QString &workspaceId, MediaStorageService storage,
                       VideoMetadataProbe probe, ThumbnailMaker thumbnails,
                       const Clock &clock = SystemClock::instance(), int probeTimeoutMs = 1000);

    // The new or reused item. Throws StateError("Selected media file no
    // longer exists.") for a missing source; copy and database errors pass on
    // (and a copy whose row could not be written is removed again).
    MediaItemRecord importFile(const QString &sourcePath, const MediaImportOptions &options = {}) const;

    // Copies the file, reads its metadata and makes a video's thumbnail, but
    // writes no row and never reuses an earlier import. Same errors as
    // importFile; a failure leaves no copy behind.
    PreparedMediaImport prepareImport(const QString &sourcePath, const MediaImportOptions &options = {}) const;
    // Writes the prepared rows in list order on the database worker (call it
    // inside the caller's transaction) and fills in their ids.
    static void insertPrepared(SqlConnection &c, QList<PreparedMediaImport> &imports);
    // Removes the copies and thumbnails of imports whose rows were never
    // written (only files inside the media tree).
    void discardPrepared(const QList<PreparedMediaImport> &imports) const;

    // One file after another in list order. Progress before each file and a
    // final report; isCancelled is asked before each file. A failing file is
    // recorded and the batch goes on. The probes of the next few videos and
    // sound files run ahead on their own threads (each within its limit), so
    // the batch waits on the slowest of them rather than on their sum.
    MediaImportBatch importBatch(const QStringList &paths,
                                 const std::function<void(const MediaImportProgress &)> &onProgress = {},
                                 const std::function<bool()> &isCancelled = {}) const;

    // The newest row of this library with that recorded source and type.
    std::optional<MediaItemRecord> findExistingImport(const QString &sourceKey, MediaItemType type) const;

    // probed: the source's probe when one was started ahead (batches).
    ImportedMediaMetadata collectMetadata(const QString &managedPath, const QString &sourcePath, MediaItemType type,
                                          const StartedProbe *probed = nullptr) const;

    // Opens the media dialog; the chosen paths (empty when dismissed).
    QStringList pickMediaFiles(MediaFilePicker &picker) const { return picker.pickMediaFiles(); }
    // Opens the sound dialog and imports the chosen file as audio under its
    // own name; nullopt when dismissed.
    std::optional<MediaItemRecord> pickAndImport(MediaFilePicker &picker) const;

    const std::optional<QString> &workspaceId() const { return m_workspaceId; }

private:
    MediaItemRecord importOne(const QString &sourcePath, const MediaImportOptions &options,
                              const StartedProbe *probed) const;
    PreparedMediaImport prepareCopy(const QString &sourcePath, const QString &managedPath,
                                    const MediaImportOptions &options, MediaItemType type,
                                    const std::optional<QString> &recordedSource,
                                    const StartedProbe *probed = nullptr) const;
    std::optional<QString> makeThumbnail(const QString &videoPath) const;
    void persistThumbnailPath(std::int64_t rowId, const QString &thumbnailPath) const;

    TavixDatabase *m_db;
    std::optional<QString> m_workspaceId;
    MediaStorageService m_storage;
    VideoMetadataProbe m_probe;
    ThumbnailMaker m_thumbnails;
    const Clock &m_clock;
    int m_probeTimeoutMs;
};

} // namespace tavix::core

#pragma once
// The state and actions behind the media activity of the shell: sections,
// search, the focused item and the multi-selection, imports with progress,
// and deleting items that nothing uses any more.
//
// Threading: the controllers live on the UI thread. Database work returns
// through QFuture continuations on their thread; imports run on the thread
// pool (they block) and report progress back by queued calls.
#include "core/media/media_import.h"
#include "core/media/media_storage.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

namespace tavix::core {

class TavixDatabase;

enum class MediaActivitySection { all, images, videos, recent };

struct MediaActivitySectionCounts {
    int all = 0;
    int images = 0;
    int videos = 0;
    int recent = 0;
    bool operator==(const MediaActivitySectionCounts &) const = default;
};

// The library's media rows. A non-blank query goes through the media
// full-text search (best match first); otherwise newest first, optionally
// of one type. At most `limit` items.
QFuture<QList<MediaItemRecord>> getMediaItems(TavixDatabase *db, const std::optional<QString> &workspaceId, int limit,
                                              const QString &query = {},
                                              std::optional<MediaItemType> type = std::nullopt);

// What a section shows: sound files dropped; recent newest first, the others
// by display name (case-insensitive).
QList<MediaItemRecord> mediaItemsForSection(QList<MediaItemRecord> items, MediaActivitySection section);
MediaActivitySectionCounts mediaSectionCounts(const QList<MediaItemRecord> &items);

struct ExplorerMediaDeletePlan {
    QList<MediaItemRecord> items;
    // media key -> number of uses in slides (backgrounds and image, video and
    // text-background elements).
    QHash<QString, int> usageByKey;

    QList<MediaItemRecord> blockedItems() const;
    bool hasBlockedItems() const { return !blockedItems().isEmpty(); }
};

// Counts every use of the items in the slides of the library: backgrounds
// by media key, and image and video elements and text-element backgrounds
// by file path. Runs on the database worker.
QFuture<QHash<QString, int>> countMediaUses(TavixDatabase *db, const QList<MediaItemRecord> &items,
                                            const std::optional<QString> &workspaceId);

struct MediaImportStatus {
    std::optional<MediaImportProgress> progress; // none while no import runs
    bool cancelRequested = false;
    QList<MediaImportFailure> failures; // over all runs until dismissed
};

// Shows a running import and keeps its failures until dismissed.
class MediaImportStatusController : public QObject {
    Q_OBJECT
public:
    // Runs on a pool thread: the service's importBatch with these callbacks.
    using Importer = std::function<MediaImportBatch(const QStringList &paths,
                                                    const std::function<void(const MediaImportProgress &)> &onProgress,
                                                    const std::function<bool()> &isCancelled)>;
    explicit MediaImportStatusController(Importer importer, QObject *parent = nullptr);
    ~MediaImportStatusController() override;

    const MediaImportStatus &state() const { return m_state; }

    // Starts the batch; a second run while one runs answers at once with
    // alreadyRunning. An importer that throws clears the progress and fails
    // the future.
    QFuture<MediaImportBatch> run(const QStringList &paths);
    void cancel();
    // Removes the failure at that position.
    void dismiss(int index);

signals:
    void changed();

private:
    void setState(MediaImportStatus state);

    Importer m_importer;
    MediaImportStatus m_state;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};

struct MediaActivityState {
    MediaActivitySection section = MediaActivitySection::all;
    QString query;
    QList<MediaItemRecord> items;
    MediaActivitySectionCounts counts;
    std::optional<QString> focusedKey;
    QStringList selectedKeys; // insertion order

    std::optional<MediaItemRecord> focusedItem() const;
    QList<MediaItemRecord> selectedItems() const; // in list order
};

// The media activity of one library (made anew when the library changes,
// which is what clears the selection).
class MediaActivityController : public QObject {
    Q_OBJECT
public:
    MediaActivityController(TavixDatabase *db, const QString &workspaceId, MediaStorageService storage,
                            MediaImportStatusController *importStatus, QObject *parent = nullptr);

    const MediaActivityState &state() const { return m_state; }

    void setSection(MediaActivitySection section);
    void setQuery(const QString &query);
    // Loads the items and counts again; the future ends when state() has them.
    QFuture<void> reload();

    void selectOnly(const QString &mediaKey);
    void toggleSelection(const QString &mediaKey);
    void clearSelection();

    // Imports the chosen files; focuses and selects the last imported item.
    QFuture<QList<MediaItemRecord>> importMedia(MediaFilePicker &picker);
    QFuture<QList<MediaItemRecord>> importPaths(const QStringList &paths);

    QFuture<ExplorerMediaDeletePlan> buildDeletePlan(const MediaItemRecord &item);
    QFuture<ExplorerMediaDeletePlan> buildDeletePlanForSelection();
    // Deletes nothing (0) for an empty plan or one with items still in use.
    // Otherwise the rows go first, in one statement; then each file and
    // thumbnail that no other row (of any library) still names. Answers the
    // number of deleted rows.
    QFuture<qint64> deleteMedia(const ExplorerMediaDeletePlan &plan);

signals:
    void changed();

private:
    void setState(MediaActivityState state);

    TavixDatabase *m_db;
    std::optional<QString> m_workspaceId;
    MediaStorageService m_storage;
    QPointer<MediaImportStatusController> m_importStatus;
    MediaActivityState m_state;
    quint64 m_generation = 0;
};

} // namespace tavix::core

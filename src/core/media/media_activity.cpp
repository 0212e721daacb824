/*
 * Loads a library's media rows, shapes them into the media activity's sections and counts, and
 * drives imports and deletes. The free functions do their database work through db->run. Both
 * controllers replace their state whole through setState, and each replacement emits changed.
 * MediaActivityController reloads after a section, query, import or delete change, and a
 * generation counter makes sure only the newest reload is applied. Imports go through
 * MediaImportStatusController, which runs the importer on the global thread pool and keeps
 * failures across runs; deletes need a plan from countMediaUses, and any used item blocks the
 * whole plan.
 */
#include "core/media/media_activity.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "core/library/library_data_operations.h"
#include "core/utils.h"

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

namespace tavix::core {

namespace {

// Every file path an element list refers to: image and video elements'
// filePath and text elements' backgroundMediaPath.
void collectElementPaths(const OJson &elements, QHash<QString, int> &uses)
{
    // JSON that is not an array adds nothing, and entries that are not objects are skipped.
    if (!elements.is_array())
        return;
    for (const OJson &e : elements) {
        if (!e.is_object())
            continue;
        // Both keys are checked on every element, so one element naming a path under both counts
        // twice; paths are trimmed so they match the trimmed item paths in countMediaUses.
        for (const char *key : {"filePath", "backgroundMediaPath"}) {
            const auto it = e.find(key);
            if (it != e.end() && it->is_string()) {
                const QString path = qs(*it).trimmed();
                if (!path.isEmpty())
                    ++uses[path];
            }
        }
    }
}

} // namespace

QFuture<QList<MediaItemRecord>> getMediaItems(TavixDatabase *db, const std::optional<QString> &workspaceId, int limit,
                                              const QString &query, std::optional<MediaItemType> type)
{
    const QString q = query.trimmed();
    // The queries compare with IS rather than =, which in SQL also matches when both sides are
    // NULL.
    const SqlValue ws = SqlValue(workspaceId);
    const std::optional<QString> typeName = type ? std::optional(mediaItemTypeName(*type)) : std::nullopt;
    return db->run([q, ws, workspaceId, limit, typeName](SqlConnection &c) {
        QList<MediaItemRecord> out;
        if (!q.isEmpty()) {
            // Hits come in search order; each is fetched by key within the workspace and dropped
            // when missing or of another type, so fewer than limit items can result.
            for (const MediaSearchHit &hit : schema::searchMedia(c, q, limit, workspaceId)) {
                auto row = c.selectRow<MediaItemRow>(QStringLiteral("WHERE media_key = ?1 AND workspace_id IS ?2"),
                                                     {hit.mediaKey, ws});
                if (row && (!typeName || row->mediaType == *typeName))
                    out.append(mediaItemRecordFromRow(*row));
            }
            return out;
        }
        // Parameter numbers are fixed (?1 workspace, ?2 limit, ?3 type), which is why the type is
        // appended third although it comes before LIMIT in the SQL.
        SqlParams params{ws, qint64(limit)};
        QString where = QStringLiteral("WHERE workspace_id IS ?1");
        if (typeName) {
            where += QStringLiteral(" AND media_type = ?3");
            params << *typeName;
        }
        // id DESC orders rows that share a created_at value.
        for (const MediaItemRow &row :
             c.selectRows<MediaItemRow>(where + QStringLiteral(" ORDER BY created_at DESC, id DESC LIMIT ?2"), params))
            out.append(mediaItemRecordFromRow(row));
        return out;
    });
}

QList<MediaItemRecord> mediaItemsForSection(QList<MediaItemRecord> items, MediaActivitySection section)
{
    // Audio is dropped in every section, including all.
    items.removeIf([](const MediaItemRecord &r) { return r.type == MediaItemType::audio; });
    if (section == MediaActivitySection::images)
        items.removeIf([](const MediaItemRecord &r) { return r.type != MediaItemType::image; });
    if (section == MediaActivitySection::videos)
        items.removeIf([](const MediaItemRecord &r) { return r.type != MediaItemType::video; });
    if (section == MediaActivitySection::recent) {
        // stable_sort keeps the incoming order for equal timestamps; the cap of 80 matches the
        // recent count in mediaSectionCounts.
        std::stable_sort(items.begin(), items.end(),
                         [](const MediaItemRecord &a, const MediaItemRecord &b) { return a.createdAt > b.createdAt; });
        if (items.size() > 80)
            items.resize(80);
    } else {
        // Names are compared in lower case; equal names keep their loaded order.
        std::stable_sort(items.begin(), items.end(), [](const MediaItemRecord &a, const MediaItemRecord &b) {
            return a.displayName.toLower() < b.displayName.toLower();
        });
    }
    return items;
}

MediaActivitySectionCounts mediaSectionCounts(const QList<MediaItemRecord> &items)
{
    MediaActivitySectionCounts counts;
    for (const MediaItemRecord &r : items) {
        // Every item that is neither audio nor an image counts as a video.
        if (r.type == MediaItemType::audio)
            continue;
        ++counts.all;
        if (r.type == MediaItemType::image)
            ++counts.images;
        else
            ++counts.videos;
    }
    // Example: 120 visual items give recent 80; 30 give 30.
    counts.recent = std::clamp(counts.all, 0, 80);
    return counts;
}

QList<MediaItemRecord> ExplorerMediaDeletePlan::blockedItems() const
{
    QList<MediaItemRecord> blocked;
    // An item with no entry in usageByKey counts as unused.
    for (const MediaItemRecord &item : items)
        if (usageByKey.value(item.mediaKey, 0) > 0)
            blocked.append(item);
    return blocked;
}

QFuture<QHash<QString, int>> countMediaUses(TavixDatabase *db, const QList<MediaItemRecord> &items,
                                            const std::optional<QString> &workspaceId)
{
    return db->run([items, workspaceId](SqlConnection &c) {
        QStringList keys;
        for (const MediaItemRecord &item : items)
            keys << item.mediaKey;
        QHash<QString, int> usage;
        // Slide counts by media key come first; the element paths below add to the same totals.
        for (const auto &[key, summary] : library_data::summarizeMediaUsage(c, keys, workspaceId))
            usage[key] += int(summary.slideCount);

        // Elements name files, not keys: count them by the items' paths.
        const SqlRecords rows = workspaceId
                                    ? c.select(QStringLiteral("SELECT s.elements_json FROM slides s JOIN slide_decks d "
                                                              "ON d.id = s.deck_id WHERE d.workspace_id = ?1"),
                                               {*workspaceId})
                                    : c.select(QStringLiteral("SELECT elements_json FROM slides"));
        // With no workspace id, the query above reads the slides of every library. Paths are
        // tallied once over all rows and then looked up per item, so two items with the same file
        // path each get the full count.
        QHash<QString, int> pathUses;
        // Rows whose elements_json does not parse are skipped.
        for (const SqlRecord &r : rows)
            if (const auto json = parseJson(fromSql<QString>(r.at(0)).toUtf8()))
                collectElementPaths(*json, pathUses);
        for (const MediaItemRecord &item : items)
            usage[item.mediaKey] += pathUses.value(item.filePath.trimmed(), 0);
        return usage;
    });
}

// ---- import status -------------------------------------------------------------

MediaImportStatusController::MediaImportStatusController(Importer importer, QObject *parent)
    : QObject(parent), m_importer(std::move(importer))
{}

MediaImportStatusController::~MediaImportStatusController()
{
    // A run still going sees a cancel and stops before its next file.
    if (m_cancel)
        *m_cancel = true;
}

void MediaImportStatusController::setState(MediaImportStatus state)
{
    m_state = std::move(state);
    emit changed();
}

QFuture<MediaImportBatch> MediaImportStatusController::run(const QStringList &paths)
{
    // progress is set for the whole of a run and reset in its continuation, so it serves as the
    // running flag.
    if (m_state.progress) {
        MediaImportBatch refused;
        refused.alreadyRunning = true;
        return QtFuture::makeReadyFuture(refused);
    }
    MediaImportStatus start = m_state;
    // Copying m_state keeps earlier runs' failures; with 5 paths, progress starts at 0 of 5.
    start.progress = MediaImportProgress{0, int(paths.size()), QString()};
    start.cancelRequested = false;
    setState(start);

    // Each run gets a fresh flag that is shared with its pool task, so the task can still read it
    // after this controller is gone.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    QPointer<MediaImportStatusController> self(this);
    const Importer importer = m_importer;
    // Progress is reported from the pool thread and queued to this object's thread; the QPointer
    // and the progress check drop reports that arrive after destruction or after the run has
    // ended.
    auto onProgress = [self](const MediaImportProgress &p) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, p] {
                if (self && self->m_state.progress) {
                    MediaImportStatus s = self->m_state;
                    s.progress = p;
                    self->setState(s);
                }
            },
            Qt::QueuedConnection);
    };
    auto isCancelled = [cancel] { return cancel->load(); };
    // The pool task shares ownership of the promise until finish(), and finish() runs on the
    // exception path as well, so the continuation always gets a finished future.
    auto promise = std::make_shared<QPromise<MediaImportBatch>>();
    QFuture<MediaImportBatch> running = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, importer, paths, onProgress, isCancelled] {
        try {
            promise->addResult(importer(paths, onProgress, isCancelled));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    // Takes the finished future itself, so a failure is seen here too.
    return continueOn(this, running, [this](QFuture<MediaImportBatch> done) {
        // Progress and cancel are cleared before the result is read, so success and failure both
        // leave the controller idle.
        MediaImportStatus s = m_state;
        s.progress.reset();
        s.cancelRequested = false;
        m_cancel.reset();
        try {
            const MediaImportBatch batch = done.result();
            // New failures are appended to those kept from earlier runs.
            s.failures += batch.failures;
            setState(s);
            return batch;
        } catch (...) {
            setState(s);
            throw;
        }
    });
}

void MediaImportStatusController::cancel()
{
    // Outside a run this does nothing; inside one, the importer sees the flag through isCancelled.
    if (!m_state.progress || !m_cancel)
        return;
    *m_cancel = true;
    MediaImportStatus s = m_state;
    s.cancelRequested = true;
    setState(s);
}

void MediaImportStatusController::dismiss(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= m_state.failures.size())
        return;
    MediaImportStatus s = m_state;
    s.failures.removeAt(index);
    setState(s);
}

// ---- activity ------------------------------------------------------------------

std::optional<MediaItemRecord> MediaActivityState::focusedItem() const
{
    if (!focusedKey)
        return std::nullopt;
    // A focused key that is no longer among the items yields nothing.
    for (const MediaItemRecord &item : items)
        if (item.mediaKey == *focusedKey)
            return item;
    return std::nullopt;
}

QList<MediaItemRecord> MediaActivityState::selectedItems() const
{
    QList<MediaItemRecord> out;
    // Follows the items' order rather than the order of selection, and skips selected keys that
    // are not currently loaded.
    for (const MediaItemRecord &item : items)
        if (selectedKeys.contains(item.mediaKey))
            out.append(item);
    return out;
}

MediaActivityController::MediaActivityController(TavixDatabase *db, const QString &workspaceId,
                                                 MediaStorageService storage, MediaImportStatusController *importStatus,
                                                 QObject *parent)
    : QObject(parent), m_db(db), m_workspaceId(trimmedOrNone(workspaceId)), m_storage(std::move(storage)),
      m_importStatus(importStatus)
{}

void MediaActivityController::setState(MediaActivityState state)
{
    m_state = std::move(state);
    emit changed();
}

void MediaActivityController::setSection(MediaActivitySection section)
{
    MediaActivityState s = m_state;
    // The new section is published at once, before the reload that fills it finishes.
    s.section = section;
    setState(s);
    reload();
}

void MediaActivityController::setQuery(const QString &query)
{
    MediaActivityState s = m_state;
    // The raw query is stored; reload trims it.
    s.query = query;
    setState(s);
    reload();
}

QFuture<void> MediaActivityController::reload()
{
    // Each call takes a new number, and its result is applied only while that number is still the
    // newest.
    const quint64 generation = ++m_generation;
    const MediaActivitySection section = m_state.section;
    const QString query = m_state.query.trimmed();
    std::optional<MediaItemType> type;
    if (section == MediaActivitySection::images)
        type = MediaItemType::image;
    if (section == MediaActivitySection::videos)
        type = MediaItemType::video;
    // recent loads at most 80 items, its own cap, and other sections 240; the second query takes
    // up to 1000 items of any type for the counts, so counts stop at 1000.
    const int limit = section == MediaActivitySection::recent ? 80 : 240;
    auto items = getMediaItems(m_db, m_workspaceId, limit, query, type);
    auto all = getMediaItems(m_db, m_workspaceId, 1000);
    // The continuation is attached to the count query, and the filtered query is waited for inside
    // it.
    return continueOn(this, all, [this, items, generation, section](QFuture<QList<MediaItemRecord>> done) mutable {
        const QList<MediaItemRecord> everything = done.result();
        items.waitForFinished();
        const QList<MediaItemRecord> shown = mediaItemsForSection(items.result(), section);
        // A newer reload (section or query changed meanwhile) wins.
        if (generation != m_generation)
            return;
        MediaActivityState s = m_state;
        s.items = shown;
        s.counts = mediaSectionCounts(everything);
        setState(s);
    });
}

void MediaActivityController::selectOnly(const QString &mediaKey)
{
    MediaActivityState s = m_state;
    s.focusedKey = mediaKey;
    // The key becomes the whole selection and is focused.
    s.selectedKeys = {mediaKey};
    setState(s);
}

void MediaActivityController::toggleSelection(const QString &mediaKey)
{
    MediaActivityState s = m_state;
    // The key is removed if selected and appended otherwise; focus is cleared when nothing is
    // left, or moves to the earliest selected key when the focused one was deselected.
    if (!s.selectedKeys.removeOne(mediaKey))
        s.selectedKeys.append(mediaKey);
    if (s.selectedKeys.isEmpty())
        s.focusedKey.reset();
    else if (!s.focusedKey || !s.selectedKeys.contains(*s.focusedKey))
        s.focusedKey = s.selectedKeys.first();
    setState(s);
}

void MediaActivityController::clearSelection()
{
    MediaActivityState s = m_state;
    s.focusedKey.reset();
    s.selectedKeys.clear();
    setState(s);
}

QFuture<QList<MediaItemRecord>> MediaActivityController::importMedia(MediaFilePicker &picker)
{
    const QStringList paths = picker.pickMediaFiles();
    if (paths.isEmpty())
        return QtFuture::makeReadyFuture(QList<MediaItemRecord>());
    return importPaths(paths);
}

QFuture<QList<MediaItemRecord>> MediaActivityController::importPaths(const QStringList &paths)
{
    // With no import status controller or no paths, nothing is imported and the list is empty.
    if (!m_importStatus || paths.isEmpty())
        return QtFuture::makeReadyFuture(QList<MediaItemRecord>());
    return continueOn(this, m_importStatus->run(paths), [this](QFuture<MediaImportBatch> done) {
        const MediaImportBatch batch = done.result();
        // A refused run (alreadyRunning) or an import that added nothing ends here and leaves the
        // selection as it was.
        if (batch.imported.isEmpty())
            return QList<MediaItemRecord>();
        // The last imported item becomes the sole, focused selection before the reload.
        selectOnly(batch.imported.last().mediaKey);
        reload();
        return batch.imported;
    });
}

QFuture<ExplorerMediaDeletePlan> MediaActivityController::buildDeletePlan(const MediaItemRecord &item)
{
    // A plan for one item; its usage comes from the same counting as for a selection.
    return countMediaUses(m_db, {item}, m_workspaceId).then([item](const QHash<QString, int> &usage) {
        return ExplorerMediaDeletePlan{{item}, usage};
    });
}

QFuture<ExplorerMediaDeletePlan> MediaActivityController::buildDeletePlanForSelection()
{
    const QList<MediaItemRecord> items = m_state.selectedItems();
    // An empty selection gives an empty plan, which deleteMedia refuses.
    if (items.isEmpty())
        return QtFuture::makeReadyFuture(ExplorerMediaDeletePlan{});
    return countMediaUses(m_db, items, m_workspaceId).then([items](const QHash<QString, int> &usage) {
        return ExplorerMediaDeletePlan{items, usage};
    });
}

QFuture<qint64> MediaActivityController::deleteMedia(const ExplorerMediaDeletePlan &plan)
{
    // The plan is checked again here, so a plan with any item in use deletes nothing.
    if (plan.items.isEmpty() || plan.hasBlockedItems() || !m_db)
        return QtFuture::makeReadyFuture(qint64(0));
    QStringList keys;
    QStringList paths;
    for (const MediaItemRecord &item : plan.items) {
        keys << item.mediaKey;
        paths << item.filePath;
        if (item.thumbnailPath)
            paths << *item.thumbnailPath;
    }
    const auto ws = m_workspaceId;
    struct Outcome {
        qint64 deleted = 0;
        QStringList unusedFiles;
    };
    auto job = m_db->run([keys, paths, ws](SqlConnection &c) {
        Outcome out;
        // Deleting the rows and counting the remaining uses share one transaction, so the counts
        // no longer see the deleted rows.
        c.transaction([&] {
            out.deleted = library_data::deleteMediaItemsByKeys(c, keys, ws);
            // A file another library (or another row) still names stays.
            for (const QString &path : paths) {
                // The count has no workspace filter, and it matches a path whether a row holds it
                // as file or as thumbnail.
                const auto n = fromSql<qint64>(c.selectValue(
                    QStringLiteral("SELECT COUNT(*) FROM media_items WHERE file_path = ?1 OR thumbnail_path = ?1"),
                    {path}));
                if (n == 0)
                    out.unusedFiles << path;
            }
        });
        return out;
    });
    return continueOn(this, job, [this, keys](QFuture<Outcome> done) {
        const Outcome out = done.result();
        // Files are removed on this thread only after the database job has returned; when the job
        // fails, result() throws and no file is touched.
        for (const QString &path : out.unusedFiles)
            m_storage.deleteManagedAsset(path);
        MediaActivityState s = m_state;
        // Deleted keys leave focus and selection before the reload.
        if (s.focusedKey && keys.contains(*s.focusedKey))
            s.focusedKey.reset();
        s.selectedKeys.removeIf([&](const QString &k) { return keys.contains(k); });
        setState(s);
        reload();
        return out.deleted;
    });
}

} // namespace tavix::core

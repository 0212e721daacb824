/*
 * Drives a ProPresenter import as a state machine that lives on the UI thread. scan hands the path
 * to the scanner future and turns its result into a preview or a failure; start runs
 * runPpImportNow on a pool thread and turns its outcome into a done report or a failure.
 * runPpImportNow reads the section presets, writes the text through the content and slide
 * repositories, stores any new presets into the library's presentation settings, and then copies
 * media through a temporary folder. A generation counter lets reset and newer scans drop stale
 * scan results. A shared atomic flag carries a cancel to the worker, and media progress is posted
 * back to the UI thread.
 */
#include "ppimport/pp_import_controller.h"

#include "core/content/content_repository.h"
#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "core/media/media_import.h"
#include "core/media/video_probe.h"
#include "core/media/video_thumbnails.h"
#include "core/settings/settings_keys.h"
#include "pp7/pp_local_install.h"
#include "ppimport/pp_text_import.h"
#include "slides/sqlite_slides_repository.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

namespace tavix::ppimport {

namespace {

QString presetsKey()
{
    return QStringLiteral("sectionPresets");
}

// Gives none when the settings are missing, are not an object or have no array under the key, so
// effectiveSectionPresets can fall back to the built-in presets; entries that fromJson rejects are
// dropped, so an array of only bad entries gives an empty list rather than none.
std::optional<QList<songs::SongSectionPreset>> storedPresets(const std::optional<OJson> &settings)
{
    if (!settings || !settings->is_object())
        return std::nullopt;
    const auto it = settings->find(presetsKey().toStdString());
    if (it == settings->end() || !it->is_array())
        return std::nullopt;
    QList<songs::SongSectionPreset> out;
    for (const OJson &item : *it) {
        if (auto p = songs::SongSectionPreset::fromJson(item))
            out.append(*p);
    }
    return out;
}

// Appends the added presets to the effective list (the stored ones, or the built-in ones when none
// are stored) and writes the whole list back, so the built-in presets become stored the first time
// anything is added. Other keys of the settings object are kept, and a missing or non-object value
// starts from an empty object. Blocks on both the read and the write.
void storeNewPresets(core::TavixDatabase *db, const QString &ws, const QList<songs::SongSectionPreset> &added)
{
    std::optional<OJson> settings = db->readSettingsObject(core::settings_keys::presentationSettings, ws).result();
    QList<songs::SongSectionPreset> presets = songs::effectiveSectionPresets(storedPresets(settings));
    presets.append(added);
    OJson document = settings && settings->is_object() ? *settings : OJson::object();
    OJson list = OJson::array();
    for (const songs::SongSectionPreset &p : presets)
        list.push_back(p.toJson());
    document[presetsKey().toStdString()] = list;
    db->writeSettingsJson(core::settings_keys::presentationSettings, document, ws).waitForFinished();
}

} // namespace

QList<songs::SongSectionPreset> ppReadSectionPresets(core::TavixDatabase *db, const QString &workspaceId)
{
    return songs::effectiveSectionPresets(
        storedPresets(db->readSettingsObject(core::settings_keys::presentationSettings, workspaceId).result()));
}

// The returned importer captures the service by value, so it outlives this call. A thumbnail is
// the first video frame saved as PNG; it is none when no frame can be read or the save fails.
PpMediaImporter defaultPpMediaImporter(core::TavixDatabase *db, const QString &workspaceId)
{
    const core::MediaStorageService storage;
    const core::VideoThumbnailService thumbnails(
        storage, [](const QString &videoPath, const QString &outputPath) -> std::optional<QString> {
            const QImage frame = core::readFirstVideoFrame(videoPath);
            if (frame.isNull() || !frame.save(outputPath, "PNG"))
                return std::nullopt;
            return outputPath;
        });
    const core::MediaImportService service(
        db, workspaceId, storage, [](const QString &path) { return core::probeVideoMetadata(path); },
        thumbnails.asFunction());
    return [service](const QString &path, const core::MediaImportOptions &options) {
        return service.importFile(path, options);
    };
}

PpImportOutcome runPpImportNow(const PpImportPlan &plan, core::TavixDatabase *db, const QSet<QString> &inUse,
                               const std::function<bool()> &isCancelled, const PpMediaImporter &importer,
                               const PpMediaProgress &onMediaProgress, const core::Clock *clock)
{
    // The trimmed workspace id is used for the presets, both repositories and the stored presets,
    // so all of them address the same library.
    if (!db)
        throw core::StateError(QStringLiteral("Bad state: No database"));
    const QString ws = plan.workspaceId.trimmed();
    const QList<songs::SongSectionPreset> presets = ppReadSectionPresets(db, ws);
    core::SqliteContentRepository content(db, ws);
    slides::SqliteSlidesRepository slides(db, ws);

    PpImportOutcome outcome;
    outcome.text = writePpTextImport(plan, content, inUse, isCancelled, presets, slides, clock);
    // New presets are stored before any media is copied, so they stay even when the media step
    // later fails or is cancelled.
    if (!outcome.text.newPresets.isEmpty())
        storeNewPresets(db, ws, outcome.text.newPresets);

    // When the text step was cancelled or needs no media, outcome.media stays none and the report
    // shows 0 media files.
    if (outcome.text.cancelled || outcome.text.jobs.isEmpty())
        return outcome;
    // The total counts distinct files by identity, not jobs; progress hears "0 of total" before
    // the first copy.
    const int total = ppDistinctMediaCount(outcome.text.jobs);
    if (onMediaProgress)
        onMediaProgress(0, total, QString());
    PpMediaResult media;
    QTemporaryDir tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("tavix-pp-XXXXXX")));
    // Any exception here, including a temporary folder that could not be made, becomes one
    // copyFailed warning with 0 imported and not cancelled; the text result already written stays
    // in the outcome.
    try {
        if (!tmp.isValid())
            throw core::FileSystemError(QStringLiteral("Couldn't make a temporary folder"), tmp.path(),
                                        tmp.errorString());
        media = runPpMediaJobs(outcome.text.jobs, onMediaProgress, importer, isCancelled, slides, tmp.path());
    } catch (...) {
        media = {0, {{pp7::PpWarningKind::copyFailed, QString(), ppErrorText(std::current_exception())}}, false};
    }
    // Removed before returning, whether or not the media step succeeded.
    tmp.remove();
    outcome.media = media;
    return outcome;
}

// The title counts the file being copied: shown is done + 1, clamped to 1..max(1, total). For done
// 2 and total 5 it reads "Copying media 3 of 5"; for done 5 and total 5 it stays "5 of 5". Every
// state other than importing text and copying media gives the empty string.
QString ppProgressTitle(const PpImportState &state)
{
    if (std::holds_alternative<PpImportImportingText>(state))
        return QStringLiteral("Importing words…");
    if (const auto *media = std::get_if<PpImportCopyingMedia>(&state)) {
        const int shown = std::clamp(media->done + 1, 1, std::max(1, media->total));
        return QStringLiteral("Copying media %1 of %2").arg(shown).arg(media->total);
    }
    return {};
}

// Fills in the default scanner and the default importer factory when the caller gave none.
PpImportController::PpImportController(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_cancelled(std::make_shared<std::atomic_bool>(false))
{
    if (!m_services.scanner)
        m_services.scanner = [](const QString &path) { return pp7::scanSource(path, pp7::ppRealHomeDir()); };
    if (!m_services.mediaImporter)
        m_services.mediaImporter = defaultPpMediaImporter;
}

PpImportController::~PpImportController()
{
    // A running import sees the flag at its next check and ends on its own.
    m_cancelled->store(true);
}

bool PpImportController::isRunning() const
{
    return std::holds_alternative<PpImportScanning>(m_state) ||
           std::holds_alternative<PpImportImportingText>(m_state) ||
           std::holds_alternative<PpImportCopyingMedia>(m_state);
}

bool PpImportController::isBusy() const
{
    return isRunning() || std::holds_alternative<PpImportPreview>(m_state);
}

// Emits changed on every call, even when the new state equals the old one.
void PpImportController::setState(PpImportState state)
{
    m_state = std::move(state);
    emit changed();
}

// Ignored while busy, and a shown preview counts as busy, so the caller must reset before scanning
// again.
void PpImportController::scan(const QString &path)
{
    if (isBusy())
        return;
    // Tags this scan; the continuation compares the tag, so a reset or a newer scan makes this
    // result be dropped.
    const quint64 generation = ++m_generation;
    m_cancelled->store(false);
    setState(PpImportScanning{});
    core::continueOn(this, m_services.scanner(path), [this, generation](QFuture<pp7::PpScan> done) {
        if (generation != m_generation)
            return; // reset or a newer scan came in between
        try {
            // done.result() rethrows an exception from the scanner, which turns into the Failed
            // state.
            setState(PpImportPreview{done.result()});
        } catch (...) {
            setState(PpImportFailed{ppErrorText(std::current_exception())});
        }
    });
}

// Ignored only while running, so it may start from a preview, done or failed state. The state
// becomes ImportingText before the database check, so a missing database shows Failed; in that
// case and when running, a ready future is returned.
QFuture<void> PpImportController::start(const PpImportPlan &plan)
{
    if (isRunning())
        return QtFuture::makeReadyFuture();
    m_cancelled->store(false);
    setState(PpImportImportingText{});
    const std::shared_ptr<core::TavixDatabase> db = m_services.database ? m_services.database() : nullptr;
    if (!db) {
        setState(PpImportFailed{QStringLiteral("Bad state: No database")});
        return QtFuture::makeReadyFuture();
    }
    // The in-use ids and the importer are obtained here on the UI thread, before the worker
    // starts.
    const QSet<QString> inUse = m_services.inUseIds ? m_services.inUseIds() : QSet<QString>();
    const PpMediaImporter importer = m_services.mediaImporter(db.get(), plan.workspaceId.trimmed());
    // The worker holds its own reference to the flag, so the flag stays alive if the controller is
    // destroyed during the import.
    const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    QPointer<PpImportController> self(this);
    // Called on the worker thread; the update is queued onto the controller's thread, and the
    // QPointer guards against a controller that is gone by the time it runs.
    const PpMediaProgress progress = [self](int done, int total, const QString &current) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, done, total, current] {
                // Only while this import still runs (not after a reset).
                if (self && (std::holds_alternative<PpImportImportingText>(self->m_state) ||
                             std::holds_alternative<PpImportCopyingMedia>(self->m_state)))
                    self->setState(PpImportCopyingMedia{done, total, current});
            },
            Qt::QueuedConnection);
    };
    // The lambda captures the database shared_ptr, so the database stays alive until the import
    // ends.
    QFuture<PpImportOutcome> work = QtConcurrent::run([plan, db, inUse, cancelled, importer, progress] {
        return runPpImportNow(
            plan, db.get(), inUse, [cancelled] { return cancelled->load(); }, importer, progress);
    });
    const QString ws = plan.workspaceId.trimmed();
    // There is no generation check here: a reset during an import does not stop the worker, and
    // when it ends the state still becomes Done or Failed.
    return core::continueOn(this, work, [this, ws](QFuture<PpImportOutcome> done) {
        try {
            const PpImportOutcome outcome = done.result();
            if (!outcome.text.newPresets.isEmpty() && m_services.presetsChanged)
                m_services.presetsChanged(ws);
            if (outcome.media && m_services.mediaChanged)
                m_services.mediaChanged();
            // Reads the controller's flag at the end, so a cancel pressed at any point during the
            // import adds the "Import cancelled" line.
            setState(PpImportDone{buildPpImportReport(outcome.text, outcome.media, m_cancelled->load())});
        } catch (...) {
            setState(PpImportFailed{ppErrorText(std::current_exception())});
        }
    });
}

// A scan goes back to idle at once through reset, which drops its result. An import keeps running
// until its next check of the flag. In the preview state only the flag is set, and start clears it
// again.
void PpImportController::cancel()
{
    m_cancelled->store(true);
    if (std::holds_alternative<PpImportScanning>(m_state))
        reset();
}

void PpImportController::reset()
{
    ++m_generation;
    setState(PpImportIdle{});
}

} // namespace tavix::ppimport

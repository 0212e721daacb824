#pragma once
// The one place that drives a ProPresenter import from start to end: scan a
// source, hold the scan while the operator looks at the preview, write the
// words, copy the media, and end with a report or a failure sentence. The
// Setup section, the window's drop target and the progress card all watch
// the one controller the application context makes.
//
// The scan runs on a pool thread; the import (text, presets, media) runs on
// one worker thread as runPpImportNow, which the import_files tool calls
// directly. The import writes into the plan's library whatever library is
// active meanwhile: a library switch during an import does not split it.
//
// Threads: the controller lives on the UI thread.
#include "ppimport/pp_import_report.h"

#include <QFuture>
#include <QObject>
#include <atomic>
#include <memory>
#include <variant>

namespace tavix::core {
class TavixDatabase;
class Clock;
} // namespace tavix::core

namespace tavix::ppimport {

struct PpImportIdle {};
struct PpImportScanning {};
struct PpImportPreview {
    pp7::PpScan scan;
};
struct PpImportImportingText {};
struct PpImportCopyingMedia {
    int done = 0;
    int total = 0;
    QString current;
};
struct PpImportDone {
    PpImportReport report;
};
struct PpImportFailed {
    QString message;
};
using PpImportState = std::variant<PpImportIdle, PpImportScanning, PpImportPreview, PpImportImportingText,
                                   PpImportCopyingMedia, PpImportDone, PpImportFailed>;

// The progress card's title: "Importing words…", "Copying media 3 of 5";
// empty when no import runs.
QString ppProgressTitle(const PpImportState &state);

struct PpImportOutcome {
    PpTextImportResult text;
    std::optional<PpMediaResult> media; // none when no media step ran
};

// Makes the media importer of a library (MediaImportService::importFile).
using PpMediaImporterFactory = std::function<PpMediaImporter(core::TavixDatabase *db, const QString &workspaceId)>;
// The importer of the program's media store under the data folder.
PpMediaImporter defaultPpMediaImporter(core::TavixDatabase *db, const QString &workspaceId);

// The whole import on the calling thread (BLOCKS: call it off the UI thread):
// section presets read, text written, new presets stored, then the media
// copied through a temporary folder that is removed afterwards. A failing
// media step becomes one copyFailed warning; any other failure throws.
// `onMediaStart` is told the number of distinct files before the first copy.
PpImportOutcome runPpImportNow(const PpImportPlan &plan, core::TavixDatabase *db, const QSet<QString> &inUse,
                               const std::function<bool()> &isCancelled, const PpMediaImporter &importer,
                               const PpMediaProgress &onMediaProgress, const core::Clock *clock = nullptr);

// The section presets of a library's presentation settings, or the built-in
// ones when it has none. BLOCKS.
QList<songs::SongSectionPreset> ppReadSectionPresets(core::TavixDatabase *db, const QString &workspaceId);

class PpImportController : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The program's database, held by a running import until it ends;
        // none fails an import with "Bad state: No database".
        std::function<std::shared_ptr<core::TavixDatabase>()> database;
        // Ids of what is on air or open right now (presentations, decks, playlists).
        std::function<QSet<QString>()> inUseIds;
        // A source's scan; default: scanSource with the real home folder.
        std::function<QFuture<pp7::PpScan>(const QString &path)> scanner;
        PpMediaImporterFactory mediaImporter; // default: defaultPpMediaImporter
        // Called after new section presets were stored for a library.
        std::function<void(const QString &workspaceId)> presetsChanged;
        // Called after media was copied, so media lists reload.
        std::function<void()> mediaChanged;
    };

    explicit PpImportController(Services services, QObject *parent = nullptr);
    ~PpImportController() override;

    const PpImportState &state() const { return m_state; }
    // Scanning, importing text or copying media.
    bool isRunning() const;
    // Running, or a preview is shown.
    bool isBusy() const;

    // Starts a scan; nothing while busy.
    void scan(const QString &path);
    // Runs an import; nothing while running. The future ends with the import
    // (tests and the tool wait for it).
    QFuture<void> start(const PpImportPlan &plan);
    // Asks the running scan or import to stop; a scan returns to idle at once.
    void cancel();
    // Back to idle; a scan still running is dropped.
    void reset();

signals:
    void changed();

private:
    void setState(PpImportState state);

    Services m_services;
    PpImportState m_state;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    quint64 m_generation = 0;
};

} // namespace tavix::ppimport

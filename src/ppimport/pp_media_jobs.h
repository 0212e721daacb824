#pragma once
// Copying the media of an import: each distinct file once into the library's
// media store, then into every slide background or element that uses it;
// empty picture and video elements whose file was never found are removed.
// Bundle entries are written to a temporary folder first.
//
// Threads: BLOCKS (file copies, database round trips); run it on a worker
// thread. Files are copied one after another; cancellation is asked before
// each file, and a file being copied is finished and patched first.
#include "ppimport/pp_import_plan.h"

#include <functional>

namespace tavix::core {
struct MediaImportOptions;
struct MediaItemRecord;
} // namespace tavix::core
namespace tavix::slides {
class SlidesRepository;
}

namespace tavix::ppimport {

struct PpMediaResult {
    int imported = 0;
    QList<pp7::PpWarning> warnings;
    bool cancelled = false;
};

// Stores a copy of a file (MediaImportService::importFile); throws on failure.
using PpMediaImporter = std::function<core::MediaItemRecord(const QString &path, const core::MediaImportOptions &)>;
using PpMediaProgress = std::function<void(int done, int total, const QString &current)>;

// Errors of the slides repository are not caught: they end the step.
PpMediaResult runPpMediaJobs(const QList<PendingMediaJob> &jobs, const PpMediaProgress &onProgress,
                             const PpMediaImporter &importFile, const std::function<bool()> &isCancelled,
                             slides::SlidesRepository &slides, const QString &tmpDir);

// The name a bundle entry is written under inside the temporary folder: the
// group's index, with the entry's extension when it is a dot and 1 to 8
// ASCII letters or digits ("0.MOV"; "1" for "notes.backup-file").
QString ppTemporaryMediaName(int index, const QString &entryName);

// The text a failure shows: the message of the program's own errors, else
// the exception's what().
QString ppErrorText(const std::exception_ptr &error);

} // namespace tavix::ppimport

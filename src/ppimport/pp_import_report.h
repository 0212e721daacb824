#pragma once
// What the operator reads at the end of an import: four counts and a few
// plain sentences about what did not come in and why. Warnings are never
// listed one by one; they are counted and grouped by kind.
#include "ppimport/pp_media_jobs.h"

namespace tavix::ppimport {

struct PpImportReport {
    int presentations = 0;
    int songs = 0;
    int playlists = 0;
    int media = 0;
    QStringList lines;
    bool operator==(const PpImportReport &) const = default;
};

// `cancelled` is the controller's own flag (the operator pressed Cancel).
PpImportReport buildPpImportReport(const PpTextImportResult &result, const std::optional<PpMediaResult> &media,
                                   bool cancelled);
// "12 presentations (1 song), 2 playlists, 0 media files".
QString ppReportSummary(const PpImportReport &report);
// "1 video", "0 videos", "2 files".
QString ppCount(qint64 n, const QString &word);

} // namespace tavix::ppimport

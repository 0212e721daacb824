#pragma once
// What the import's screens show and decide without drawing anything: the
// counts line of the preview, byte sizes, the install line of the Setup
// section, which dropped path to import, the media outside the source the
// operator may bring in, and whether a scan was imported into a library
// before.
#include "ppimport/pp_import_plan.h"

#include <QFuture>

namespace tavix::core {
class TavixDatabase;
}
namespace tavix::pp7 {
struct PpInstallSummary;
}

namespace tavix::ppimport {

// "340 MB": GB with one decimal from 1,073,741,824 bytes, MB rounded from
// 1,048,576, otherwise KB rounded up (0 KB, 1 KB for one byte).
QString formatPpBytes(qint64 bytes);
// "12 songs, 1 other presentation, 2 playlists, 340 MB of media".
QString ppScanCounts(const pp7::PpScan &scan);
// The Setup section's line about the install found on this computer.
QString ppInstallText(const std::optional<pp7::PpInstallSummary> &summary);
// The first dropped path when it is a ProPresenter source; none otherwise.
std::optional<QString> ppImportablePath(const QStringList &paths);
// Distinct media files on disk outside the source that the scanned
// presentations use, in the order met.
QList<pp7::PpMediaFile> ppOutsideSourceMedia(const pp7::PpScan &scan);
// Whether any presentation or playlist of the scan was imported into that
// library before (by external id). False without a database.
QFuture<bool> ppImportedBefore(core::TavixDatabase *db, const QString &workspaceId, const pp7::PpScan &scan);

} // namespace tavix::ppimport

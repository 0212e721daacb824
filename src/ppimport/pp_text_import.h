#pragma once
// Writing an import plan into one library: every chosen presentation mapped
// and stored with its deck, the chosen playlists rebuilt, earlier imports
// handled by the duplicate policy, the media still to be copied listed, and
// the section presets the library lacks collected.
//
// Presentations and playlists are tagged with the external id "pp7:<uuid>"
// so the next import finds them again (in that library only). Each
// presentation (record and deck) and each playlist (name and entries) is
// written in one transaction, so a failure leaves no half-written item, in
// particular no empty presentation carrying the external id that later
// imports would skip for ever.
//
// Threads: BLOCKS on the database; run it on a worker thread, never on the
// UI thread or inside a database job. Repository errors are not caught: the
// first one ends the call; what was written before stays.
#include "ppimport/pp_import_plan.h"

#include <functional>

namespace tavix::core {
class SqliteContentRepository;
class Clock;
} // namespace tavix::core
namespace tavix::slides {
class SqliteSlidesRepository;
}

namespace tavix::ppimport {

PpTextImportResult writePpTextImport(const PpImportPlan &plan, core::SqliteContentRepository &content,
                                     const QSet<QString> &inUse, const std::function<bool()> &isCancelled,
                                     const QList<songs::SongSectionPreset> &presets,
                                     slides::SqliteSlidesRepository &slides, const core::Clock *clock = nullptr);

// "Services / Easter" for the playlist Easter in the folder Services.
QString ppPlaylistDisplayName(const pp7::PpPlaylist &playlist);

} // namespace tavix::ppimport

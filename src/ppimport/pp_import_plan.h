#pragma once
// What the operator chose in the import preview, what the mapping of one
// presentation gives, and what the text import answers. Plain values, made
// once and never changed.
#include "core/content/content_model.h"
#include "pp7/pp_media_resolver.h"
#include "pp7/pp_model.h"
#include "pp7/pp_source_scanner.h"
#include "slides/slide.h"
#include "songs/song.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::ppimport {

// What happens to a presentation or playlist an earlier import of the same
// source brought in (found by its external id).
enum class PpDuplicatePolicy {
    skip,     // keep it; the import refers to it where it needs it
    update,   // overwrite it in place, unless it is on air or open
    keepBoth, // always a new copy, without external id
};

struct PpImportPlan {
    pp7::PpScan scan;
    QSet<QString> selectedLibraries;   // library names, compared exactly
    QSet<QString> selectedPlaylistIds; // playlist ids
    QString workspaceId;               // the library that receives the import
    PpDuplicatePolicy policy = PpDuplicatePolicy::skip;
    // Identities (PpMediaFile::identity) of media outside the source that
    // the operator chose to bring in; all others outside it are skipped.
    QSet<QString> includedOutsideMedia;
};

// One picture or video a mapped slide needs.
struct PendingMedia {
    QString slideId;
    std::optional<QString> elementId; // none: the slide's background
    pp7::PpMediaRef ref;
    bool isVideo = false;
};

struct MappedPresentation {
    QString title;
    core::PresentationType type = core::PresentationType::presentation;
    core::StoredTransition transition;
    QString externalId;
    QList<slides::Slide> slides;
    std::optional<songs::Song> song;
    QList<PendingMedia> pending;
    QList<pp7::PpWarning> warnings;
    QStringList newSectionNames;
    QHash<QString, QString> arrangementIdMap; // source arrangement id -> new id
};

struct PendingMediaJob {
    QString deckId;
    PendingMedia pending;
    std::optional<pp7::PpMediaFile> file; // none: not found (or skipped)
};

struct PpTextImportResult {
    int created = 0;
    int updated = 0;
    int songs = 0;
    int playlists = 0;
    QList<PendingMediaJob> jobs;
    QList<songs::SongSectionPreset> newPresets;
    QList<pp7::PpWarning> warnings;
    bool cancelled = false;
    // The stored presentations and playlists the import created, updated or
    // reused, in the order met, without repeats.
    QStringList presentationIds;
    QStringList playlistIds;
};

// The distinct files among the jobs (by identity), in the order met.
int ppDistinctMediaCount(const QList<PendingMediaJob> &jobs);

// "pp7" ":" id: how an imported presentation or playlist is found again.
QString ppExternalId(const QString &sourceId);

} // namespace tavix::ppimport

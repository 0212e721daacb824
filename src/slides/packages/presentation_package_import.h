#pragma once
// Bringing a presentation package (core/media/presentation_package.h) into
// the active library: a new presentation with a new deck, new copies of the
// packaged media, and slides rewritten to point at those copies.
//
// The import is all or nothing. Every check of the package (unsafe or
// missing entries, version, kind, unreadable JSON, a deck the slide model
// cannot read) happens before anything is written. Media files are copied
// first, without rows; their rows are then written in one transaction, then
// the presentation, its deck and its final record. When any write fails, the
// presentation, the media rows and the copies made so far are removed again,
// so the library looks as it did before.
//
// A media reference of a slide that names no asset of the package is
// cleared (the slide shows its media-missing state) and counted in the
// result: a slide never keeps a path into the library the package came from.
//
// Threading: importPackageNow BLOCKS (file copies, probes, database round
// trips) and runs on a worker thread, never on the UI thread or inside a
// database job; importPackage runs it on the thread pool.
#include "core/content/content_model.h"
#include "core/media/media_import.h"
#include "core/media/presentation_package.h"
#include "slides/slide.h"

#include <QFuture>
#include <QList>
#include <memory>

namespace tavix::core {
class TavixDatabase;
class PresentationsRepository;
} // namespace tavix::core

namespace tavix::slides {

class SlidesRepository;

struct ImportedPresentationPackageResult {
    core::ContentPresentation presentation;
    // Media files imported: one per asset of the manifest.
    int importedMediaCount = 0;
    // Media references of the slides that named no packaged asset and were
    // cleared (element files, text-box fills, background pictures and videos).
    int clearedMediaReferenceCount = 0;
};

// How the packaged slides are rewritten: the asset of each reference looked
// up in the manifest, and the imported item kept for each asset by its place
// in the manifest (ids may repeat or be blank, places never do).
struct PackageMediaMap {
    const core::PresentationPackageManifest *manifest = nullptr;
    QList<core::MediaItemRecord> items; // items[i] is the copy of manifest->media[i]

    // The imported item a packaged reference names, or none.
    std::optional<core::MediaItemRecord> resolve(const QString &path, const QString &mediaKey = {}) const;
};

// The packaged slide with a new id, new element ids (template pieces keep
// their link), media references pointing at the imported copies and
// updatedAt = nowMs. `cleared` is increased by the references dropped.
Slide rewritePackagedSlide(const Slide &packaged, const PackageMediaMap &media, std::int64_t nowMs, int &cleared);

class PresentationPackageImportService {
public:
    // db must outlive the service; workspaceId is trimmed, empty meaning the
    // rows without a library. The repositories and the media import service
    // must work on the same database and library.
    PresentationPackageImportService(core::TavixDatabase *db, const QString &workspaceId,
                                     std::shared_ptr<core::PresentationsRepository> presentations,
                                     std::shared_ptr<SlidesRepository> slides, core::MediaImportService media);

    // Runs importPackageNow on the thread pool; the future fails with its error.
    QFuture<ImportedPresentationPackageResult> importPackage(const QString &folderPath) const;

    // Throws core::PresentationPackageException for a rejected package (see
    // openPresentationPackage), SlideFormatError for a deck the slide model
    // cannot read, and passes on errors of the copies and the database.
    ImportedPresentationPackageResult importPackageNow(const QString &folderPath) const;

    const std::optional<QString> &workspaceId() const { return m_workspaceId; }

private:
    core::TavixDatabase *m_db;
    std::optional<QString> m_workspaceId;
    std::shared_ptr<core::PresentationsRepository> m_presentations;
    std::shared_ptr<SlidesRepository> m_slides;
    core::MediaImportService m_media;
};

} // namespace tavix::slides

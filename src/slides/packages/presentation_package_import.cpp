/*
 * Imports a presentation package into the active library. importPackage queues importPackageNow on
 * the global thread pool with a copy of the service. importPackageNow opens and checks the package
 * and its deck, prepares one media copy per manifest asset, and rewrites the slides to those
 * copies through PackageMediaMap. It then writes the media rows in one transaction, creates the
 * presentation, upserts its deck and updates its record. On any exception it deletes what was
 * written, discards the prepared copies and rethrows the first error.
 */
#include "slides/packages/presentation_package_import.h"

#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/log.h"
#include "core/utils.h"
#include "slides/slide_templates.h"
#include "slides/slides_repository.h"

#include <QPromise>
#include <QThreadPool>

namespace tavix::slides {

namespace {

bool blank(const std::optional<QString> &v)
{
    // True for none or for text that is whitespace only.
    return !v || v->trimmed().isEmpty();
}

// Rewrites one background media reference (picture or video): the imported
// copy's path and key, or nothing at all.
void rewriteBackgroundMedia(const PackageMediaMap &media, std::optional<QString> &path, std::optional<QString> &key,
                            int &cleared)
{
    // With nothing referenced, both fields are normalised to none and nothing is counted.
    if (blank(path) && blank(key)) {
        path.reset();
        key.reset();
        return;
    }
    // Looks up by path and key together; on a match both are replaced by those of the imported
    // copy.
    if (const auto item = media.resolve(path.value_or(QString()), key.value_or(QString()))) {
        path = item->filePath;
        key = item->mediaKey;
        return;
    }
    // The reference names no packaged asset, so both fields are dropped, and the reference is
    // counted once rather than once per field.
    path.reset();
    key.reset();
    ++cleared;
}

// The imported copy's path, or empty (counted) when the reference names no asset.
QString rewriteElementPath(const PackageMediaMap &media, const QString &path, int &cleared)
{
    // A blank path is returned unchanged and not counted.
    if (path.trimmed().isEmpty())
        return path;
    // Element references carry only a path, so no key is passed.
    if (const auto item = media.resolve(path))
        return item->filePath;
    ++cleared;
    return QString();
}

SlideElementPtr rewriteElement(const SlideElementPtr &element, const PackageMediaMap &media, int &cleared)
{
    // Elements of any other type are kept as they are, apart from the new id below.
    SlideElementPtr out = element;
    if (const auto *image = elementAs<ImageSlideElement>(element)) {
        out = makeElement(image->copyWith({.filePath = rewriteElementPath(media, image->filePath, cleared)}));
    } else if (const auto *video = elementAs<VideoSlideElement>(element)) {
        out = makeElement(video->copyWith({.filePath = rewriteElementPath(media, video->filePath, cleared)}));
    } else if (const auto *text = elementAs<TextSlideElement>(element)) {
        // Text elements are rewritten only when they have a background media path, so a blank one
        // is never counted.
        if (!text->backgroundMediaPath.trimmed().isEmpty())
            out = makeElement(
                text->copyWith({.backgroundMediaPath = rewriteElementPath(media, text->backgroundMediaPath, cleared)}));
    }
    // Each element gets a fresh id generated from its type name, so imported elements do not reuse
    // the packaged ids.
    return out->withId(generateSlideId(slideElementTypeName(element->type())));
}

QStringList takenTitles(core::TavixDatabase *db, const QString &libraryId, const std::optional<QString> &ws)
{
    // The workspace is bound as an SQL value so none becomes NULL; "IS ?2" then matches NULL to
    // NULL, which "=" would not.
    const core::SqlValue wsValue(ws);
    return db
        ->run([libraryId, wsValue](core::SqlConnection &c) {
            QStringList titles;
            for (const core::SqlRecord &r : c.select(
                     QStringLiteral("SELECT title FROM presentations WHERE library_id = ?1 AND workspace_id IS ?2"),
                     {libraryId, wsValue}))
                titles.append(r.get<QString>(0));
            return titles;
        })
        .result();
}

} // namespace

std::optional<core::MediaItemRecord> PackageMediaMap::resolve(const QString &path, const QString &mediaKey) const
{
    // Without a manifest no reference can resolve.
    if (!manifest)
        return std::nullopt;
    const auto place = core::findPackagedAsset(*manifest, path, mediaKey);
    // The manifest place indexes items; a place past the end of items gives none.
    if (!place || *place >= items.size())
        return std::nullopt;
    return items.at(*place);
}

Slide rewritePackagedSlide(const Slide &packaged, const PackageMediaMap &media, std::int64_t nowMs, int &cleared)
{
    // Works on a copy of the background; the packaged slide is never modified.
    SlideBackground background = packaged.background;
    rewriteBackgroundMedia(media, background.imagePath, background.imageMediaKey, cleared);
    rewriteBackgroundMedia(media, background.videoPath, background.videoMediaKey, cleared);
    SlideElements elements;
    elements.reserve(packaged.elements.size());
    for (const SlideElementPtr &e : packaged.elements)
        elements.append(rewriteElement(e, media, cleared));
    // The copy gets a new slide id and the import time as updatedAt.
    const Slide copy = packaged.copyWith({.background = background,
                                          .elements = elements,
                                          .id = generateSlideId(QStringLiteral("slide")),
                                          .updatedAt = nowMs});
    // keepTemplatePieces is given both the copy and the packaged original, and its result is the
    // rewritten slide.
    return keepTemplatePieces(copy, packaged);
}

PresentationPackageImportService::PresentationPackageImportService(
    core::TavixDatabase *db, const QString &workspaceId, std::shared_ptr<core::PresentationsRepository> presentations,
    std::shared_ptr<SlidesRepository> slides, core::MediaImportService media)
    : m_db(db), m_workspaceId(core::trimmedOrNone(workspaceId)), m_presentations(std::move(presentations)),
      m_slides(std::move(slides)), m_media(std::move(media))
{}

QFuture<ImportedPresentationPackageResult>
PresentationPackageImportService::importPackage(const QString &folderPath) const
{
    // The promise is held by a shared pointer so it outlives this call inside the queued lambda.
    auto promise = std::make_shared<QPromise<ImportedPresentationPackageResult>>();
    QFuture<ImportedPresentationPackageResult> future = promise->future();
    // Started before queueing, so the returned future already reports the run as started.
    promise->start();
    // The service is copied: the run may outlive the caller's instance.
    QThreadPool::globalInstance()->start([promise, service = *this, folderPath] {
        try {
            // Any exception is stored in the future instead of escaping the pool thread, and
            // finish() is reached on both paths.
            promise->addResult(service.importPackageNow(folderPath));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

ImportedPresentationPackageResult PresentationPackageImportService::importPackageNow(const QString &folderPath) const
{
    // Every check first: nothing below this block may be refused for the
    // package's own sake.
    const core::OpenedPresentationPackage package = core::openPresentationPackage(folderPath);
    // A deck the slide model cannot read throws here, still before anything is written.
    const SlideDeck packagedDeck = SlideDeck::fromJson(package.deck);

    const QString libraryId =
        core::SqliteContentRepository(m_db, m_workspaceId.value_or(QString())).ensureDefaultLibrary().result();

    QList<core::PreparedMediaImport> prepared;
    // items is filled in step with manifest.media, so items[i] always belongs to asset i.
    PackageMediaMap media{&package.manifest, {}};
    std::optional<QString> createdId;
    bool rowsWritten = false;
    try {
        // assetFiles uses the same order as manifest.media, so index i ties each asset to its file
        // and its prepared record.
        for (qsizetype i = 0; i < package.manifest.media.size(); ++i) {
            const core::PresentationPackageMediaAsset &asset = package.manifest.media.at(i);
            core::MediaImportOptions options;
            options.preferredType = asset.type;
            options.preferredName = asset.displayName;
            options.displayNameOverride = asset.displayName;
            options.recordSourcePath = asset.originalSourcePath;
            // Existing items are never reused, so each asset gets a fresh copy and
            // importedMediaCount equals the manifest's asset count.
            options.reuseExistingBySourcePath = false;
            prepared.append(m_media.prepareImport(package.assetFiles.at(i), options));
            media.items.append(prepared.last().record);
        }

        const std::int64_t now = slideNowMs();
        int cleared = 0;
        QList<Slide> slides;
        slides.reserve(packagedDeck.slides.size());
        for (const Slide &s : packagedDeck.slides)
            slides.append(rewritePackagedSlide(s, media, now, cleared));

        // The packaged title is made unique against the titles already used in the same library
        // and workspace.
        const QString title =
            core::nextUniqueName(package.presentation.title, takenTitles(m_db, libraryId, m_workspaceId));
        const core::PresentationType type = core::presentationTypeFromString(package.presentation.type);
        const core::StoredTransition transition = core::StoredTransition::fromPersistence(
            package.presentation.transitionType, package.presentation.transitionDurationMs);

        // All media rows go in one transaction, so they land together or not at all.
        m_db->run([&prepared](core::SqlConnection &c) {
                c.transaction([&] { core::MediaImportService::insertPrepared(c, prepared); });
            })
            .waitForFinished();
        // Set only after the transaction completes, so the undo removes rows only when they were
        // written.
        rowsWritten = true;
        // Ids are known now: hand out the written records.
        for (qsizetype i = 0; i < prepared.size(); ++i)
            media.items[i] = prepared.at(i).record;

        core::CreatePresentationOptions options;
        options.type = type;
        options.libraryId = libraryId;
        options.notes = package.presentation.notes;
        options.transition = transition;
        const core::ContentPresentation created = m_presentations->createPresentation(title, options).result();
        // Recorded at once, so any later failure deletes the presentation again.
        createdId = created.id;

        SlideDeck deck;
        deck.id = created.deckId;
        deck.name = title;
        deck.slides = slides;
        deck.updatedAt = now;
        // The deck takes the id of the presentation's deck and is stored in normalised order.
        m_slides->upsertDeck(deck.normalizedOrder()).waitForFinished();

        core::ContentPresentation::Changes changes;
        changes.title = title;
        changes.type = type;
        changes.transition = transition;
        changes.notes = package.presentation.notes;
        const core::ContentPresentation updated = created.copyWith(changes);
        m_presentations->updatePresentation(updated).waitForFinished();
        // The stored record is read back and returned; if it cannot be found, the locally updated
        // copy is used.
        const auto stored = m_presentations->getPresentation(created.id).result();

        ImportedPresentationPackageResult result;
        result.presentation = stored.value_or(updated);
        result.importedMediaCount = int(media.items.size());
        result.clearedMediaReferenceCount = cleared;
        return result;
    } catch (...) {
        // Undo what landed; a failure of the undo is logged, the first error wins.
        try {
            // Undo runs in reverse order of the writes: the presentation first, then the media
            // rows.
            if (createdId)
                m_presentations->deletePresentation(*createdId).waitForFinished();
            if (rowsWritten) {
                QList<std::int64_t> ids;
                for (const core::PreparedMediaImport &p : prepared)
                    ids.append(p.record.id);
                // The ids are captured by value because the job runs on the database's side.
                m_db->run([ids](core::SqlConnection &c) {
                        c.transaction([&] {
                            for (const std::int64_t id : ids)
                                c.remove(core::MediaItemRow::schema(), QStringLiteral("id = ?1"), {qint64(id)});
                        });
                    })
                    .waitForFinished();
            }
        } catch (const std::exception &e) {
            // Undo errors are only logged, so the rethrow below still passes on the original
            // error.
            core::devLogFields(QStringLiteral("package.undo_failed"), {{"error", e.what()}});
        } catch (...) {
            core::devLog(QStringLiteral("package.undo_failed"));
        }
        // Prepared copies are discarded whether or not the undo succeeded.
        m_media.discardPrepared(prepared);
        throw;
    }
}

} // namespace tavix::slides

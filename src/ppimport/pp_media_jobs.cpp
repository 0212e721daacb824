/*
 * Copies the media behind pending slide jobs into the media store and writes the stored path into
 * each slide that asked for it. runPpMediaJobs first groups jobs by the identity of their source
 * file, so each distinct file is imported once. In the same pass it removes elements whose file
 * was never resolved. Then, group by group, it checks cancellation, extracts a bundle entry into
 * tmpDir on a worker thread, calls the importer, deletes the temporary copy and patches every
 * slide of the group through patch and withMedia. Import failures become one warning per group,
 * while repository failures propagate out of the loop.
 */
#include "ppimport/pp_media_jobs.h"

#include "core/errors.h"
#include "core/media/media_import.h"
#include "pp7/pp_source_scanner.h"
#include "slides/slides_repository.h"

#include <QDir>
#include <QException>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

namespace tavix::ppimport {

namespace {

using namespace tavix::pp7;

// Blocks until the future finishes and returns its value; a QFuture<void> is only waited on, so
// one helper serves both the read and the write calls of the repository.
template <class T> T take(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// Reads the job's slide fresh, applies change to it and writes the result back to the job's deck.
// A slide that no longer exists is skipped silently, so a job never recreates a slide removed
// before the job runs.
void patch(slides::SlidesRepository &repo, const PendingMediaJob &job,
           const std::function<slides::Slide(const slides::Slide &)> &change)
{
    const std::optional<slides::Slide> slide = take(repo.getSlide(job.pending.slideId));
    if (!slide)
        return; // deleted meanwhile
    take(repo.updateSlide(job.deckId, change(*slide)));
}

// Returns the slide with the stored media put in place. A job without elementId targets the
// background: a video sets the video path and key and turns looping on, and an image sets the
// image path and key. A job with elementId rebuilds the element list, replacing only the matching
// image or video element by a copy whose filePath is the stored file. Other elements, and a
// matching element of any other kind, are appended as the same pointers.
slides::Slide withMedia(const slides::Slide &slide, const PendingMediaJob &job, const core::MediaItemRecord &item)
{
    if (!job.pending.elementId) {
        slides::SlideBackground::Changes c;
        if (job.pending.isVideo) {
            c.videoPath = std::optional<QString>(item.filePath);
            c.videoMediaKey = std::optional<QString>(item.mediaKey);
            c.videoLoop = true;
        } else {
            c.imagePath = std::optional<QString>(item.filePath);
            c.imageMediaKey = std::optional<QString>(item.mediaKey);
        }
        slides::Slide::Changes sc;
        sc.background = slide.background.copyWith(c);
        return slide.copyWith(sc);
    }
    slides::SlideElements elements;
    for (const slides::SlideElementPtr &e : slide.elements) {
        if (e->id != *job.pending.elementId) {
            elements.append(e);
        } else if (const auto *image = slides::elementAs<slides::ImageSlideElement>(e)) {
            slides::ImageSlideElement copy = *image;
            copy.filePath = item.filePath;
            elements.append(slides::makeElement(std::move(copy)));
        } else if (const auto *video = slides::elementAs<slides::VideoSlideElement>(e)) {
            slides::VideoSlideElement copy = *video;
            copy.filePath = item.filePath;
            elements.append(slides::makeElement(std::move(copy)));
        } else {
            elements.append(e);
        }
    }
    slides::Slide::Changes sc;
    sc.elements = elements;
    return slide.copyWith(sc);
}

// One distinct source file with every job that needs it; the file is taken from the first job seen
// with that identity.
struct Group {
    PpMediaFile file;
    QList<PendingMediaJob> jobs;
};

} // namespace

// Unwraps the exception by rethrowing it and matching handlers in order: the program's own error
// types give their message, other standard exceptions give their what() text read as UTF-8, and
// anything else gives a fixed text. A QUnhandledException is unpacked recursively, so a failure
// thrown inside a QtConcurrent task reads the same as one thrown on this thread.
QString ppErrorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QUnhandledException &e) {
        // What a worker thread threw, carried through its future.
        return e.exception() ? ppErrorText(e.exception()) : QStringLiteral("Unknown error");
    } catch (const PpFormatException &e) {
        return e.message();
    } catch (const core::FileSystemError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Builds the file name from the index and, at most, a short extension, so the name on disk depends
// on nothing else in the entry name. Only the part after the last slash or backslash is examined.
// Example: index 0 with "Media\\clip.MOV" gives "0.MOV", and index 3 with "a/b.tar.gz" keeps only
// ".gz" and gives "3.gz".
QString ppTemporaryMediaName(int index, const QString &entryName)
{
    QString name = entryName;
    // Backslashes are turned into slashes first, so the last path part is found whichever
    // separator the entry used.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString last = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? last.mid(dot) : QString();
    // The extension must be a dot followed by 1 to 8 ASCII letters or digits; anything else,
    // including no dot at all, leaves the bare index.
    static const QRegularExpression safe(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
    return QString::number(index) + (safe.match(ext).hasMatch() ? ext : QString());
}

PpMediaResult runPpMediaJobs(const QList<PendingMediaJob> &jobs, const PpMediaProgress &onProgress,
                             const PpMediaImporter &importFile, const std::function<bool()> &isCancelled,
                             slides::SlidesRepository &slides, const QString &tmpDir)
{
    PpMediaResult result;
    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    // First pass: jobs with a resolved file are grouped by identity in first-seen order, with
    // groupIndex mapping an identity to its group's position. A job without a file but with an
    // element id has its empty element removed now, and a job with neither is dropped. Example:
    // jobs A(file x), B(file y), C(file x) give groups [x: A, C] and [y: B].
    for (const PendingMediaJob &job : jobs) {
        if (job.file) {
            const QString identity = job.file->identity();
            const auto it = groupIndex.constFind(identity);
            if (it == groupIndex.constEnd()) {
                groupIndex.insert(identity, groups.size());
                groups.append({*job.file, {job}});
            } else {
                groups[*it].jobs.append(job);
            }
        } else if (job.pending.elementId) {
            const QString elementId = *job.pending.elementId;
            patch(slides, job, [&](const slides::Slide &s) {
                slides::SlideElements kept;
                for (const slides::SlideElementPtr &e : s.elements) {
                    if (e->id != elementId)
                        kept.append(e);
                }
                slides::Slide::Changes c;
                c.elements = kept;
                return s.copyWith(c);
            });
        }
    }

    // Progress counts groups, not jobs, so total is the number of distinct files.
    const int total = int(groups.size());
    int index = 0;
    const auto report = [&](int done, const QString &current) {
        if (onProgress)
            onProgress(done, total, current);
    };
    // index lives outside the loop, so the final report still shows how far the loop got when
    // cancellation stops it early.
    for (; index < total; ++index) {
        // Cancellation is checked only between groups; a group that has started is imported and
        // patched before the next check.
        if (isCancelled && isCancelled()) {
            result.cancelled = true;
            break;
        }
        const Group &group = groups.at(index);
        report(index, group.file.name);
        // The import type comes from the group's first job; every other job of the same file is
        // patched with the same stored item.
        const bool video = group.jobs.first().pending.isVideo;
        std::optional<core::MediaItemRecord> item;
        QString temporary;
        try {
            QString source;
            if (group.file.path) {
                source = *group.file.path;
            } else {
                const QDir dir(tmpDir);
                // A bundle entry is written under tmpDir using the name from ppTemporaryMediaName.
                // The resolved path must still lie under tmpDir's cleaned absolute path, otherwise
                // the group fails with a StateError that is caught below as a warning.
                temporary = dir.filePath(ppTemporaryMediaName(index, group.file.name));
                const QString root = QDir::cleanPath(dir.absolutePath()) + QLatin1Char('/');
                if (!QDir::cleanPath(QFileInfo(temporary).absoluteFilePath()).startsWith(root))
                    throw core::StateError(QStringLiteral("Bad media name ") + group.file.name);
                const PpMediaFile file = group.file;
                const QString target = temporary;
                // Unpacking runs on its own worker; the copy waits for it.
                const QString failure = QtConcurrent::run([file, target]() -> QString {
                                            try {
                                                extractPpMediaEntry(file, target);
                                                return {};
                                            } catch (...) {
                                                return ppErrorText(std::current_exception());
                                            }
                                        }).result();
                if (!failure.isNull())
                    throw PpFormatException(failure);
                source = temporary;
            }
            core::MediaImportOptions options;
            options.preferredType = video ? core::MediaItemType::video : core::MediaItemType::image;
            options.preferredName = group.file.name;
            // The record's source path is the file's own path, or, for a bundle entry without a
            // path on disk, "pp:" followed by the file identity.
            options.recordSourcePath =
                group.file.path ? *group.file.path : QStringLiteral("pp:") + group.file.identity();
            options.displayNameOverride = group.file.name;
            item = importFile(source, options);
        } catch (...) {
            result.warnings.append({PpWarningKind::unreadable, group.file.name, ppErrorText(std::current_exception())});
        }
        // temporary is set only for bundle entries, so files read in place are never deleted.
        if (!temporary.isEmpty())
            QFile::remove(temporary);
        // Only a successful import is counted and patched. Each job of the group gets its own
        // patch call, so several elements and backgrounds on different slides all point at the one
        // stored item.
        if (item) {
            ++result.imported;
            for (const PendingMediaJob &job : group.jobs)
                patch(slides, job, [&](const slides::Slide &s) { return withMedia(s, job, *item); });
        }
    }
    // The final report has an empty current name: done equals total after a full run, or the group
    // index where cancellation stopped.
    report(index, QString());
    return result;
}

} // namespace tavix::ppimport

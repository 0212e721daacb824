/*
 * Maps each video to one stable PNG path and makes it through the injected generator at most once
 * at a time per video. An existing file is returned directly; otherwise a shared future is
 * registered in a process-wide table keyed by the trimmed path, so concurrent callers wait on the
 * first caller's generation. requestThumbnail and asFunction wrap this with copies of the service
 * for use on other threads.
 */
#include "core/media/video_thumbnails.h"

#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <future>
#include <map>
#include <mutex>

namespace tavix::core {

namespace {

using Job = std::shared_future<std::optional<QString>>;

// One table for the whole process: every service instance shares it, so two
// requests for one video never make two pictures at once.
struct PendingJobs {
    std::mutex mutex;
    std::map<QString, Job> byPath;
};

// A function-local static, initialised once even when first reached from several threads.
PendingJobs &pending()
{
    static PendingJobs jobs;
    return jobs;
}

} // namespace

QString stablePathSignature(const QString &path)
{
    quint32 hash = 0x811c9dc5u;
    // Each UTF-16 unit is xored in, then multiplied; quint32 arithmetic wraps modulo 2^32.
    for (const QChar unit : path) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
    }
    return QString::number(hash, 16);
}

QString videoThumbnailFileName(const QString &videoPath)
{
    static const QRegularExpression forbidden(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    static const QRegularExpression edges(QStringLiteral("^_+|_+$"));
    const QString name = QFileInfo(videoPath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension is dropped, and a leading dot is not one: "clip.v2.mp4" keeps
    // "clip.v2", ".hidden" stays ".hidden".
    QString stem = dot > 0 ? name.left(dot) : name;
    // "My Clip (final)" becomes "My_Clip_final_" here and "My_Clip_final" after the edge trim.
    stem.replace(forbidden, QStringLiteral("_"));
    stem.replace(underscores, QStringLiteral("_"));
    stem.remove(edges);
    if (stem.isEmpty())
        stem = QStringLiteral("video");
    return stem + QLatin1Char('_') + stablePathSignature(videoPath) + QStringLiteral(".png");
}

VideoThumbnailService::VideoThumbnailService(MediaStorageService storage, VideoThumbnailGenerator generator)
    : m_storage(std::move(storage)), m_generator(std::move(generator))
{}

std::optional<QString> VideoThumbnailService::generate(const QString &outputPath, const QString &videoPath) const
{
    if (!m_generator)
        return std::nullopt;
    try {
        const auto reply = m_generator(videoPath, outputPath);
        // Whitespace-only answers count as no thumbnail.
        if (!reply || reply->trimmed().isEmpty())
            return std::nullopt;
        return reply->trimmed();
    } catch (const std::exception &e) {
        devLogFields(QStringLiteral("media.thumbnail_failed"), {{"error", e.what()}});
    } catch (...) {
        devLogFields(QStringLiteral("media.thumbnail_failed"), {{"error", "unknown"}});
    }
    return std::nullopt;
}

std::optional<QString> VideoThumbnailService::ensureThumbnailForVideo(const QString &videoPath) const
{
    const QString path = videoPath.trimmed();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QString target;
    try {
        target = QDir(m_storage.thumbnailDirectory()).filePath(videoThumbnailFileName(path));
    } catch (const std::exception &e) {
        devLogFields(QStringLiteral("media.thumbnail_failed"), {{"error", e.what()}});
        return std::nullopt;
    }
    // An existing file is returned without calling the generator, however old it is.
    if (QFileInfo(target).isFile())
        return target;

    PendingJobs &jobs = pending();
    std::promise<std::optional<QString>> promise;
    Job job;
    {
        const std::lock_guard lock(jobs.mutex);
        if (auto it = jobs.byPath.find(path); it != jobs.byPath.end()) {
            job = it->second;
        } else {
            // The first caller publishes its future, then clears job so the check below sends it
            // on to generate while later callers block in get().
            job = promise.get_future().share();
            jobs.byPath.emplace(path, job);
            job = Job(); // marks this caller as the one that makes it
        }
    }
    if (job.valid())
        return job.get();

    // Generation runs without the lock, so other videos proceed in parallel.
    const std::optional<QString> result = generate(target, path);
    {
        const std::lock_guard lock(jobs.mutex);
        // Erased before the value is set, so a caller arriving afterwards checks the file again,
        // or retries after a failed generation.
        jobs.byPath.erase(path);
    }
    promise.set_value(result);
    return result;
}

void VideoThumbnailService::requestThumbnail(const QString &videoPath, QObject *context,
                                             std::function<void(std::optional<QString>)> done) const
{
    QPointer<QObject> guard(context);
    // The task holds a copy of the service, not this, so the caller may go away meanwhile.
    const VideoThumbnailService self = *this;
    QThreadPool::globalInstance()->start([self, videoPath, guard, done = std::move(done)] {
        const auto result = self.ensureThumbnailForVideo(videoPath);
        // Checked here and again on the context's thread, since the context may be deleted while
        // the queued call waits.
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, done, result] {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

std::function<std::optional<QString>(const QString &)> VideoThumbnailService::asFunction() const
{
    const VideoThumbnailService self = *this;
    return [self](const QString &videoPath) { return self.ensureThumbnailForVideo(videoPath); };
}

} // namespace tavix::core

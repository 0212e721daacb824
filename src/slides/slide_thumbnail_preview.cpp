/*
 * Picks the one picture or video path that stands for a slide, and runs the cache and queue of
 * card pictures drawn on a private thread pool. resolveSlideThumbnailPreview looks, in order, at
 * the background image path, the background image media key, the background video media key, the
 * background video path, visible image elements, and finally visible video elements. It returns
 * the first hit. For pictures, request() drops any key that is kept, failed, running or already
 * queued, then queues a Job. pump() starts jobs while fewer than m_maxThreads are running. Each
 * render's continuation comes back to this object, stores the picture or marks it failed, emits
 * ready, and calls pump() again, so each finished render frees a slot.
 */
#include "slides/slide_thumbnail_preview.h"

#include "core/continue_on.h"
#include "core/utils.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace tavix::slides {

namespace {

// A linear scan that compares trimmed file paths. The first match wins, and a missing or blank
// path gives null.
const core::MediaItemRecord *mediaForPath(const std::optional<QString> &path, const QList<core::MediaItemRecord> &items)
{
    const auto p = core::trimmedOrNone(path);
    if (!p)
        return nullptr;
    for (const auto &item : items) {
        if (item.filePath.trimmed() == *p)
            return &item;
    }
    return nullptr;
}

SlideThumbnailPreview picture(const QString &path)
{
    return {path, std::nullopt};
}
SlideThumbnailPreview video(const QString &path)
{
    return {std::nullopt, path};
}

} // namespace

SlideThumbnailPreview resolveSlideThumbnailPreview(const Slide &slide,
                                                   const QHash<QString, core::MediaItemRecord> &mediaByKey,
                                                   const QList<core::MediaItemRecord> &mediaItems)
{
    const SlideBackground &bg = slide.background;
    if (auto p = core::trimmedOrNone(bg.imagePath))
        return picture(*p);
    // A key that names a non-image item, or no item at all, falls through to the video checks.
    if (auto key = core::trimmedOrNone(bg.imageMediaKey)) {
        auto it = mediaByKey.constFind(*key);
        if (it != mediaByKey.constEnd() && it->type == core::MediaItemType::Image) {
            // Returns here even when the item has no path: nothing to show.
            if (auto p = core::trimmedOrNone(it->filePath))
                return picture(*p);
            return {};
        }
    }
    // If the item is missing, or has neither a thumbnail nor a file path, the search falls through
    // to the background video path.
    if (auto key = core::trimmedOrNone(bg.videoMediaKey)) {
        auto it = mediaByKey.constFind(*key);
        if (it != mediaByKey.constEnd()) {
            if (auto thumb = core::trimmedOrNone(it->thumbnailPath))
                return picture(*thumb);
            if (auto p = core::trimmedOrNone(it->filePath))
                return video(*p);
        }
    }
    // Unlike the key cases, a background video path always answers: with the thumbnail of a
    // library item that has the same path, else with the video itself.
    if (auto path = core::trimmedOrNone(bg.videoPath)) {
        const auto *item = mediaForPath(path, mediaItems);
        if (item) {
            if (auto thumb = core::trimmedOrNone(item->thumbnailPath))
                return picture(*thumb);
        }
        return video(*path);
    }
    for (const auto &e : slide.elements) {
        const auto *img = elementAs<ImageSlideElement>(e);
        if (img && img->visible) {
            if (auto p = core::trimmedOrNone(img->filePath))
                return picture(*p);
        }
    }
    // Video elements are checked only after no visible image element anywhere on the slide gave a
    // path. So an image later in the list wins over an earlier video.
    for (const auto &e : slide.elements) {
        const auto *v = elementAs<VideoSlideElement>(e);
        if (!v || !v->visible)
            continue;
        if (auto thumb = core::trimmedOrNone(v->thumbnailPath))
            return picture(*thumb);
        if (const auto *item = mediaForPath(v->filePath, mediaItems)) {
            if (auto thumb = core::trimmedOrNone(item->thumbnailPath))
                return picture(*thumb);
        }
        if (auto p = core::trimmedOrNone(v->filePath))
            return video(*p);
    }
    return {};
}

// ---- pictures made off the UI thread ----

SlideThumbnailPictures::SlideThumbnailPictures(qsizetype capacityKiB, int maxThreads, QObject *parent)
    : QObject(parent),
      // Half the cores by default: the UI thread, the database lanes and the
      // output process share the rest.
      m_maxThreads(maxThreads > 0 ? maxThreads : std::clamp(QThread::idealThreadCount() / 2, 1, 4)), m_kept(capacityKiB)
{
    // The pool size equals m_maxThreads, so pump's limit and the pool agree. Example: an ideal
    // thread count of 12 halves to 6 and is clamped to 4; 2 cores give 1.
    m_pool.setMaxThreadCount(m_maxThreads);
    // Threads stay: each keeps its own font caches, which its first text
    // costs tens of milliseconds to fill.
    m_pool.setExpiryTimeout(-1);
    m_pool.setObjectName(QStringLiteral("tavix-slide-thumbnails"));
}

SlideThumbnailPictures::~SlideThumbnailPictures()
{
    // Queued jobs are dropped first, so only renders already running are waited for.
    m_shown.clear();
    m_ahead.clear();
    m_pool.waitForDone();
}

SlideThumbnailPictures &SlideThumbnailPictures::shared()
{
    static auto *pictures = new SlideThumbnailPictures; // never deleted: workers may outlive statics
    return *pictures;
}

QImage SlideThumbnailPictures::find(const QByteArray &key)
{
    // QCache::object also marks the picture as most recently used, which keeps visible cards from
    // being evicted first.
    const QImage *picture = m_kept.object(key);
    return picture ? *picture : QImage();
}

void SlideThumbnailPictures::request(const QByteArray &key, Render render, Urgency urgency, QObject *requester)
{
    // An empty key or an empty render is ignored.
    if (key.isEmpty() || !render || m_kept.contains(key) || m_failed.contains(key) || m_running.contains(key))
        return;
    const auto sameKey = [&key](const Job &job) { return job.key == key; };
    // A key already waiting in the shown queue keeps its place. Asking again does not move it to
    // the newest end.
    if (std::any_of(m_shown.begin(), m_shown.end(), sameKey))
        return;
    // A repeated ahead request does nothing. A shown request for a key waiting ahead removes the
    // ahead job and queues the new render in the shown queue.
    if (auto it = std::find_if(m_ahead.begin(), m_ahead.end(), sameKey); it != m_ahead.end()) {
        if (urgency == Urgency::ahead)
            return;
        m_ahead.erase(it);
    }
    Job job{key, std::move(render), requester};
    if (urgency == Urgency::shown)
        m_shown.push_back(std::move(job));
    else
        m_ahead.push_back(std::move(job));
    pump();
}

void SlideThumbnailPictures::warmUp(const std::function<void()> &work)
{
    if (!work)
        return;
    // Started together, each keeps a thread busy long enough for the pool
    // to start the next on another thread.
    for (int i = 0; i < m_maxThreads; ++i)
        m_pool.start([work] {
            try {
                work();
            } catch (...) {
            }
        });
}

void SlideThumbnailPictures::clear()
{
    // m_running and the queues are left untouched, so renders already running or waiting still
    // finish into m_kept.
    m_kept.clear();
    m_failed.clear();
}

void SlideThumbnailPictures::pump()
{
    // A job whose requester is gone is discarded without using a slot, and the loop goes on to the
    // next job.
    while (m_running.size() < m_maxThreads && (!m_shown.empty() || !m_ahead.empty())) {
        Job job;
        if (!m_shown.empty()) {
            job = std::move(m_shown.back());
            m_shown.pop_back();
        } else {
            job = std::move(m_ahead.front());
            m_ahead.pop_front();
        }
        if (job.requester)
            start(std::move(job));
    }
}

void SlideThumbnailPictures::start(Job job)
{
    m_running.insert(job.key);
    const QByteArray key = job.key;
    // job.render is moved into the pool task, so key is copied first for the continuation. The
    // continuation runs on this object's thread.
    core::continueOn(this, QtConcurrent::run(&m_pool, std::move(job.render)), [this, key](QFuture<QImage> done) {
        m_running.remove(key);
        QImage picture;
        try {
            // A cancelled or empty future counts as a failure. If the render threw,
            // QFuture::result() rethrows it here, and the catch turns it into a null picture.
            if (!done.isCanceled() && done.resultCount() > 0)
                picture = done.result();
        } catch (...) {
            picture = QImage();
        }
        if (picture.isNull())
            m_failed.insert(key);
        else
            m_kept.insert(key, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
        // ready is emitted for failures too, so a waiting widget can stop waiting and check
        // hasFailed.
        emit ready(key);
        pump();
    });
}

} // namespace tavix::slides

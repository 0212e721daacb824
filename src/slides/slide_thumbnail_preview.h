#pragma once
// The one picture (or video frame) that stands for a slide on the shell's
// slide cards, where drawing the whole slide is not wanted. A background
// picture or video always wins over elements, and a known thumbnail picture
// is preferred to a video frame.
//
// SlideThumbnailPictures makes card pictures off the UI thread and keeps
// them by render key, so a grid of hundreds of slides opens and scrolls
// without decoding or painting a slide on the UI thread.
#include "core/media/media_item.h"
#include "slides/slide.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <deque>
#include <functional>
#include <optional>

namespace tavix::slides {

struct SlideThumbnailPreview {
    std::optional<QString> previewImagePath;
    std::optional<QString> previewVideoPath;

    bool isEmpty() const { return !previewImagePath && !previewVideoPath; }
    bool operator==(const SlideThumbnailPreview &) const = default;
};

// mediaByKey: the library's items by media key; mediaItems: the same items as
// a list (for lookups by file path). Pure.
SlideThumbnailPreview resolveSlideThumbnailPreview(const Slide &slide,
                                                   const QHash<QString, core::MediaItemRecord> &mediaByKey,
                                                   const QList<core::MediaItemRecord> &mediaItems);

// Pictures made by worker threads and kept by render key (the caller's:
// equal keys must render alike), weighed by their bytes; the least recently
// used leave first.
//
// A request waits in one of two queues: pictures shown now (served newest
// first, so what came into view last is drawn first) and pictures wanted
// ahead of a scroll (served oldest first, only while nothing shown waits).
// At most maxThreads renders run at once; a request whose requester has
// gone by the time a worker is free is dropped. ready(key) tells waiting
// widgets to repaint. A render that throws or answers a null image is
// remembered as failed: find() stays null and the key is not asked again
// until clear().
//
// Threads: everything here on the owner's (UI) thread; renders run on the
// object's own pool and must touch only what they captured by value.
class SlideThumbnailPictures : public QObject {
    Q_OBJECT
public:
    using Render = std::function<QImage()>;
    enum class Urgency { shown, ahead };

    // 64 MiB holds the cards of a 300-slide deck at a usual tile width.
    explicit SlideThumbnailPictures(qsizetype capacityKiB = 64 * 1024, int maxThreads = 0, QObject *parent = nullptr);
    ~SlideThumbnailPictures() override;

    // The program's cache of card pictures (made on first use).
    static SlideThumbnailPictures &shared();

    // The kept picture of key, or a null image.
    QImage find(const QByteArray &key);
    bool hasFailed(const QByteArray &key) const { return m_failed.contains(key); }
    // Queues render for key unless it is kept, failed, running or waiting;
    // a shown request for a key that waits ahead moves to the shown queue.
    void request(const QByteArray &key, Render render, Urgency urgency, QObject *requester);
    // Runs work once on each of the pool's threads (as far as the pool
    // spreads it), so their first real pictures do not pay for filling the
    // threads' font caches. Nothing is kept.
    void warmUp(const std::function<void()> &work);
    // Requests not started yet, both queues.
    int waitingCount() const { return int(m_shown.size() + m_ahead.size()); }
    int runningCount() const { return m_running.size(); }
    // Forgets every kept picture and failure (running renders still land).
    void clear();

signals:
    void ready(const QByteArray &key);

private:
    struct Job {
        QByteArray key;
        Render render;
        QPointer<QObject> requester;
    };
    void pump();
    void start(Job job);

    QThreadPool m_pool;
    int m_maxThreads;
    QCache<QByteArray, QImage> m_kept; // KiB
    QSet<QByteArray> m_failed;
    QSet<QByteArray> m_running;
    std::deque<Job> m_shown;
    std::deque<Job> m_ahead;
};

} // namespace tavix::slides

/*
 * Computes the drawn size of a video in a box, builds a text key for a slide's rendered look, and
 * backs the shared SlideCanvasMedia with a process-wide picture cache. The cache decodes a file
 * once per size-and-time stamp and keeps a list of successively halved copies for each path. It
 * answers the smallest copy that still covers the requested device size, and clearSlideImageCache
 * forgets entries in that same cache. The shared media answers no video thumbnails and no frames.
 */
#include "slides/video_background.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace tavix::slides {

QSizeF resolveVideoRenderSize(QSizeF box, SlideBackgroundImageFit fit, QSizeF video)
{
    // Written as !(x > 0) so that NaN sizes are rejected along with zero and negative ones.
    if (!(box.width() > 0) || !(box.height() > 0) || !(video.width() > 0) || !(video.height() > 0))
        return QSizeF(0, 0);
    if (fit == SlideBackgroundImageFit::stretch)
        return box;
    // r is the video's width over height and b the box's: for a 1920x1080 box and a 4:3 video, r
    // is 1.333 and b is 1.778, so fitToScreen gives 1440x1080 (bars at the sides) and fill gives
    // 1920x1440 (cropped top and bottom).
    const double r = video.width() / video.height();
    const double b = box.width() / box.height();
    if (fit == SlideBackgroundImageFit::fitToScreen)
        return r > b ? QSizeF(box.width(), box.width() / r) : QSizeF(r * box.height(), box.height());
    return r > b ? QSizeF(r * box.height(), box.height()) : QSizeF(box.width(), box.width() / r);
}

QString slideThumbnailRenderKey(const Slide &slide)
{
    OJson picture = OJson::object();
    picture["aspectRatio"] = slide.aspectRatio;
    picture["background"] = slide.background.toJson();
    // Only aspect ratio, background and elements enter the JSON; every other slide field affects
    // the key only through the id and updatedAt prefix.
    picture["elements"] = elementsToJson(slide.elements);
    return slide.id + QLatin1Char(':') + QString::number(slide.updatedAt) + QLatin1Char(':') +
           QString::fromStdString(picture.dump());
}

namespace {

// Decoded pictures with halved copies for small targets, so a 4K background
// drawn into a 192-pixel thumbnail costs a copy of a small image, not a
// resample of a large one. Keyed by path and checked against the file's size
// and time, so a replaced file is decoded again.
class ImageCache {
public:
    QImage get(const QString &path, QSize target)
    {
        const QFileInfo info(path);
        if (!info.isFile())
            return {};
        // Modification time and size shifted left 20 bits are XORed, so a change in either
        // normally changes the stamp and forces a fresh decode.
        const qint64 stamp = info.lastModified().toMSecsSinceEpoch() ^ (info.size() << 20);
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(path);
        if (it == m_entries.end() || it->stamp != stamp) {
            // The lock is released while the file is read and converted, so lookups on other
            // threads do not wait on a decode; after relocking, insert replaces whatever entry the
            // path has by then.
            lock.unlock();
            QImageReader reader(path);
            reader.setAutoTransform(true);
            // setAutoTransform applies the file's orientation metadata before the image is stored,
            // so every level is already upright.
            QImage image = reader.read();
            if (!image.isNull())
                image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32);
            lock.relock();
            // The budget is checked before adding: once the running byte count exceeds 512 MiB,
            // the whole cache is dropped, not just the oldest entries.
            if (m_bytes > kBudget)
                clearLocked();
            // A failed decode is stored too, as a null first level, so an unreadable file is not
            // read again until its stamp changes.
            Entry entry{stamp, {image}};
            m_bytes += image.sizeInBytes();
            it = m_entries.insert(path, entry);
        }
        Entry &entry = *it;
        if (entry.levels.front().isNull())
            return {};
        if (target.width() <= 0 || target.height() <= 0)
            return entry.levels.front();
        // Smallest level that still covers the target on both axes.
        int level = 0;
        // For a 3840x2160 picture and a 192x108 target the levels go 1920x1080, 960x540, 480x270,
        // 240x135; halving again gives 120x67, narrower than 192, so 240x135 is answered. Missing
        // levels are built from the previous one and kept for later calls.
        for (;;) {
            const QImage &current = entry.levels[level];
            const QSize half(current.width() / 2, current.height() / 2);
            if (half.width() < target.width() || half.height() < target.height() || half.width() < 1 ||
                half.height() < 1)
                break;
            if (level + 1 >= entry.levels.size()) {
                QImage smaller = current.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_bytes += smaller.sizeInBytes();
                entry.levels.append(smaller);
            }
            ++level;
        }
        return entry.levels[level];
    }

    void clear(const QString &path)
    {
        QMutexLocker lock(&m_mutex);
        // An empty path forgets every picture and resets the byte count; a non-empty one removes
        // only that entry.
        if (path.isEmpty())
            clearLocked();
        else
            m_entries.remove(path);
    }

private:
    static constexpr qint64 kBudget = 512LL * 1024 * 1024;
    struct Entry {
        qint64 stamp = 0;
        QList<QImage> levels;
    };
    void clearLocked()
    {
        m_entries.clear();
        m_bytes = 0;
    }

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    qint64 m_bytes = 0;
};

ImageCache &imageCache()
{
    // A function-local static is initialised exactly once, even when it is first reached from
    // several threads at the same time.
    static ImageCache cache;
    return cache;
}

} // namespace

QImage SlideCanvasMedia::image(const QString &path, QSize target)
{
    return imageCache().get(path, target);
}

QString SlideCanvasMedia::videoThumbnail(const QString &)
{
    return {};
}

SlideVideoFrame SlideCanvasMedia::videoFrame(const SlideVideoRequest &)
{
    return {};
}

SlideCanvasMedia &SlideCanvasMedia::shared()
{
    static SlideCanvasMedia media;
    return media;
}

void clearSlideImageCache(const QString &path)
{
    imageCache().clear(path);
}

} // namespace tavix::slides

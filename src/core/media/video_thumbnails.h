#pragma once
// Video thumbnails: one PNG still per video file, kept in media/thumbnails
// under a name made from the video's file name and a signature of its full
// path, so a video always maps to the same file and two videos of the same
// name in different folders never share one. A file that exists is reused,
// never refreshed; simultaneous requests for one video share one generation.
//
// The picture itself is made by the host ("tavix/media_thumbnails",
// generateVideoThumbnail), passed in as a plain function.
//
// Threading: ensureThumbnailForVideo blocks while the picture is made and
// may be called from any thread (the import calls it on its worker);
// requestThumbnail runs it on the thread pool and answers on the context's
// thread.
#include "core/media/media_storage.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace tavix::core {

// (videoPath, outputPath) -> the written file's path, or nullopt. Must be
// callable from any thread.
using VideoThumbnailGenerator =
    std::function<std::optional<QString>(const QString &videoPath, const QString &outputPath)>;

// 32-bit FNV-1a over the UTF-16 code units of the path, lower-case hex
// without leading zeros.
QString stablePathSignature(const QString &path);

// "<cleaned base name>_<signature>.png"; the base name cleaned like a media
// stem but without trimming, "video" when nothing is left.
QString videoThumbnailFileName(const QString &videoPath);

class VideoThumbnailService {
public:
    VideoThumbnailService(MediaStorageService storage, VideoThumbnailGenerator generator);

    // The thumbnail of the video at videoPath (trimmed): the existing file,
    // or one made now. nullopt for an empty path, a missing video or when the
    // generator gives nothing or fails. Never throws.
    std::optional<QString> ensureThumbnailForVideo(const QString &videoPath) const;

    // ensureThumbnailForVideo on the thread pool; done(result) runs on
    // context's thread, and not at all when context is gone by then.
    void requestThumbnail(const QString &videoPath, QObject *context,
                          std::function<void(std::optional<QString>)> done) const;

    // Bound to this service, for the import's thumbnail maker.
    std::function<std::optional<QString>(const QString &)> asFunction() const;

private:
    std::optional<QString> generate(const QString &outputPath, const QString &videoPath) const;

    MediaStorageService m_storage;
    VideoThumbnailGenerator m_generator;
};

} // namespace tavix::core

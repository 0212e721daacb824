#pragma once
// Video on slides, as the painter sees it. The painter never owns a player:
// it asks a SlideCanvasMedia for the current frame of a request (path, fit,
// loop, autoplay, volume, still frame) and draws whatever state comes back
// (starting, failed, a frame). Whoever shows the canvas over time (a view,
// an output window) supplies players; off-screen renders use still frames.
//
// slideThumbnailRenderKey names a slide's picture for thumbnail caches: equal
// keys render identically.
#include "slides/slide.h"

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace tavix::slides {

// Size of a video of `video` size shown in `box` with fit; zero when any
// dimension is <= 0. fitToScreen contains, fill covers, stretch fills.
QSizeF resolveVideoRenderSize(QSizeF box, SlideBackgroundImageFit fit, QSizeF video);

// id + ":" + updatedAt + ":" + {"aspectRatio","background","elements"} JSON.
QString slideThumbnailRenderKey(const Slide &slide);

struct SlideVideoRequest {
    QString path; // trimmed, non-empty
    SlideBackgroundImageFit fit = SlideBackgroundImageFit::fill;
    bool loop = false;
    bool autoplay = false;
    double volume = 0.0; // clamped 0..1
    bool stillFrame = true;

    bool operator==(const SlideVideoRequest &) const = default;
};

struct SlideVideoFrame {
    enum class State {
        none,     // no player: the fallback is drawn
        starting, // player initialising: a dark box
        failed,   // player error: the fallback
        playing,  // image holds the current frame
    };
    State state = State::none;
    QImage image;
};

// Where the painter gets pictures and video frames. Implementations are
// called on the painting thread; the shared default is thread-safe.
class SlideCanvasMedia {
public:
    virtual ~SlideCanvasMedia() = default;

    // The decoded picture at path, or a null image when it is missing or
    // cannot be decoded. target is the device size it will be drawn at; an
    // implementation may answer a smaller copy that is still at least that.
    virtual QImage image(const QString &path, QSize target);
    // The still picture of a video: a file path, or empty when there is none.
    virtual QString videoThumbnail(const QString &videoPath);
    // The current frame of a playing video (never asked for still frames).
    virtual SlideVideoFrame videoFrame(const SlideVideoRequest &request);

    // Cached decoding, no video thumbnails, no players.
    static SlideCanvasMedia &shared();
};

// Forgets the decoded pictures of the shared cache (all, or one path).
void clearSlideImageCache(const QString &path = {});

} // namespace tavix::slides

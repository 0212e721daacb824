#pragma once
// The one drawing of what the audience sees: the slide layer and the layers
// above it (media, props, message), the announcement layer, and the two
// stacks of them: the operator monitor's ManagedOutputSceneCanvas and the
// frame renderer's ManagedOutputFrameSceneCanvas. Each view is a value that
// paints its parameters into a box and keeps nothing between paints.
//
// Sizes are logical units of the box (the monitor lays its stack out on a
// design canvas 1920 units wide). Pictures come from a SlideCanvasMedia,
// file presence from MediaPresence (null: the shared ones).
//
// Video: there is no player that draws into these views yet, so a video the
// views would play shows its first frame (VideoStillCanvasMedia).
#include "live/audience_layers.h"
#include "live/output_scene.h"
#include "slides/slide.h"
#include "slides/video_background.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace tavix::core {
class MediaPresence;
}

namespace tavix::live {

// The slide in json, or none when it is missing or does not decode.
std::optional<slides::Slide> decodeSceneSlide(const std::optional<OJson> &json);

// Canvas media whose videos show their first frame, read once per file and
// kept; pictures come from the shared cache. Reading a frame blocks the
// caller (bounded by the reader), so it happens once per video.
class VideoStillCanvasMedia : public slides::SlideCanvasMedia {
public:
    using FrameReader = std::function<QImage(const QString &path)>;
    // reader: default reads the first frame with libmpv at most 1920 × 1080.
    explicit VideoStillCanvasMedia(FrameReader reader = {});

    QImage image(const QString &path, QSize target) override;
    // A video's "thumbnail" is the video itself: image() answers its still.
    QString videoThumbnail(const QString &videoPath) override;
    slides::SlideVideoFrame videoFrame(const slides::SlideVideoRequest &request) override;

    // The first frame of path (null when it has none), from the cache.
    QImage still(const QString &path);

    static VideoStillCanvasMedia &shared();

private:
    FrameReader m_reader;
    QMutex m_mutex;
    QHash<QString, QImage> m_stills;
};

struct AudienceViewServices {
    slides::SlideCanvasMedia *media = nullptr; // null: VideoStillCanvasMedia::shared()
    core::MediaPresence *presence = nullptr;   // null: MediaPresence::instance()
};

struct AudienceSlideLayerView {
    std::optional<slides::Slide> slide;
    bool transparentVideoBackground = false;
    QString title;
    QString subtitle;
    QString body;
    QString screenName;
    bool nativeVideoPaths = false;
    QSet<QString> nativeVideoElementIds;
    bool stillVideoPreview = false;
    AudienceViewServices services;

    // Without a slide and with title and body empty.
    static QString waitingText(const QString &screenName);
    // The background is left to a native video layer below.
    bool backgroundIsTransparent() const;
    void paint(QPainter &painter, const QRectF &box) const;
};

struct AudienceMediaLayerView {
    AudienceMediaLayerContent media;
    bool nativeVideoPath = false;
    bool transparentWhenNative = false;
    bool stillVideoPreview = false;
    AudienceViewServices services;

    void paint(QPainter &painter, const QRectF &box) const;
};

struct AudiencePropsLayerView {
    AudiencePropsLayerContent props;
    AudienceViewServices services;

    // The card's largest size: 520 × 280 in the centre, 320 × 180 in a corner.
    static QSizeF maxCardSize(AudiencePropPositionPreset position);
    // Where the card lies in box (empty when nothing is drawn).
    QRectF cardRect(const QRectF &box) const;
    void paint(QPainter &painter, const QRectF &box) const;
};

struct AudienceMessageLayerView {
    AudienceMessageLayerContent message;

    // 620 in the centre, 760 at the top or bottom.
    static double maxCardWidth(AudienceMessagePositionPreset position);
    QRectF cardRect(const QRectF &box) const;
    void paint(QPainter &painter, const QRectF &box) const;
};

struct AudienceAnnouncementLayerView {
    AudienceAnnouncementLayerContent announcement;
    QString screenName;
    bool nativeVideoPaths = false;
    QSet<QString> nativeVideoElementIds;
    AudienceViewServices services;

    AudienceSlideLayerView slideLayer() const;
    void paint(QPainter &painter, const QRectF &box) const;
};

// The frame renderer's stack: the scene over the whole box, on black where
// a slide or media layer is drawn, transparent elsewhere.
struct ManagedOutputFrameSceneCanvas {
    ManagedOutputScene scene;
    bool preferNativeVideoPaths = true;
    AudienceViewServices services;

    void paint(QPainter &painter, const QRectF &box) const;
};

// The operator's output monitor: the scene laid out on a 1920-wide design
// canvas of the box's aspect, scaled into the box.
struct ManagedOutputSceneCanvas {
    std::optional<ManagedOutputScene> scene;
    ManagedOutputRole role = ManagedOutputRole::audience;
    bool stillVideoPreview = false;
    AudienceViewServices services;

    // 1920 × 1920 / aspect of box (16:9 for an empty or non-finite box).
    static QSizeF designSize(const QRectF &box);
    void paint(QPainter &painter, const QRectF &box) const;
};

} // namespace tavix::live

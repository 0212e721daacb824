/*
 * Paints the layers of an audience output scene onto a QPainter: a slide or title and body text, a
 * media layer, a props card and a message card. It also supplies a media source that serves video
 * first frames as stills. paintSceneLayers decodes the scene's slide JSON, clips to the box and
 * fills it black when a slide or media layer is present, then paints media, slide, props and
 * message from bottom to top. ManagedOutputSceneCanvas scales a design space 1920 wide into the
 * box and sends stage-confidence scenes to paintStageDisplay; ManagedOutputFrameSceneCanvas paints
 * into the box as given. Image and presence lookups go through AudienceViewServices, falling back
 * to process-wide instances when it holds none.
 */
#include "live/audience_layer_views.h"

#include "core/media/media_presence.h"
#include "core/media/video_probe.h"
#include "live/audience_paint.h"
#include "live/stage_display.h"
#include "slides/slide_canvas.h"

#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavix::live {

namespace {

slides::SlideCanvasMedia &mediaOf(const AudienceViewServices &s)
{
    // A null media service falls back to the shared video-still media, so views built without
    // services still draw video first frames.
    return s.media ? *s.media : VideoStillCanvasMedia::shared();
}

core::MediaPresence &presenceOf(const AudienceViewServices &s)
{
    // Same fallback for presence: MediaPresence::instance() when the services carry none.
    return s.presence ? *s.presence : core::MediaPresence::instance();
}

slides::SlideBoxFit boxFitOf(slides::SlideBackgroundImageFit fit)
{
    // Background fit names map onto box fits; a value outside the listed cases gets cover.
    switch (fit) {
    case slides::SlideBackgroundImageFit::fill:
        return slides::SlideBoxFit::cover;
    case slides::SlideBackgroundImageFit::fitToScreen:
        return slides::SlideBoxFit::contain;
    case slides::SlideBackgroundImageFit::stretch:
        return slides::SlideBoxFit::fill;
    }
    return slides::SlideBoxFit::cover;
}

QSize deviceSize(const QPainter &painter, QSizeF logical)
{
    const QTransform t = painter.deviceTransform();
    // The scale is the longer of the transform's two axis vectors, so rotation does not shrink the
    // request. Example: a painter scaled by 1.5 asks for a 100x50 logical box at 150x75 pixels. A
    // non-finite or zero scale counts as 1, and each side is at least 1.
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const double k = (std::isfinite(scale) && scale > 0 ? scale : 1.0);
    return QSize(std::max(1, int(std::ceil(logical.width() * k))), std::max(1, int(std::ceil(logical.height() * k))));
}

// Aligns a child of size inside box shrunk by padding; (-1, -1) is top left.
QRectF alignIn(const QRectF &box, double padding, QSizeF size, double ax, double ay)
{
    const QRectF inner = box.adjusted(padding, padding, -padding, -padding);
    // ax and ay run from -1 to 1 across the free space. Example: inner width 1000 and child width
    // 200 leave 800 free; ax=0 gives x = left+400 (centred), and ax=1 gives left+800.
    const double x = inner.left() + (inner.width() - size.width()) * (ax + 1) / 2;
    const double y = inner.top() + (inner.height() - size.height()) * (ay + 1) / 2;
    return {x, y, size.width(), size.height()};
}

// Draws image into dst, clipped to clip, optionally smoothed.
void drawFitted(QPainter &painter, const QImage &image, const QRectF &dst, const QRectF &clip, bool smooth)
{
    // save and restore keep the clip and the smoothing hint from reaching later layers.
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(dst, image);
    painter.restore();
}

QPointF propAlignment(AudiencePropPositionPreset p)
{
    switch (p) {
    case AudiencePropPositionPreset::topLeft:
        return {-1, -1};
    case AudiencePropPositionPreset::topRight:
        return {1, -1};
    case AudiencePropPositionPreset::bottomLeft:
        return {-1, 1};
    case AudiencePropPositionPreset::bottomRight:
        return {1, 1};
    case AudiencePropPositionPreset::center:
        return {0, 0};
    }
    // A preset outside the listed cases falls back to bottom right.
    return {1, 1};
}

// Used both by cardRect to measure and by paint to draw, so the card is sized for the text drawn
// in it.
TextBlockStyle propTextStyle()
{
    TextBlockStyle s;
    s.size = 24;
    s.weight = 700;
    s.lineHeight = 1.2;
    return s;
}

// cardRect measures with white and paint draws with the preset's text colour; only the colour
// differs, so the sizes agree.
TextBlockStyle messageTextStyle(QColor color)
{
    TextBlockStyle s;
    s.size = 28;
    s.weight = 800;
    s.lineHeight = 1.15;
    s.color = color;
    s.align = Qt::AlignHCenter;
    return s;
}

struct MessageColours {
    quint32 background;
    quint32 border;
    quint32 text;
};

MessageColours messageColours(AudienceMessageStylePreset style)
{
    // Each preset gives background, border and text colours; a value outside the listed cases uses
    // the standard set.
    switch (style) {
    case AudienceMessageStylePreset::standard:
        return {0xE61B2A40, 0xFF5F93D7, 0xFFFFFFFF};
    case AudienceMessageStylePreset::warning:
        return {0xE66A281F, 0xFFE39A57, 0xFFFFFFFF};
    case AudienceMessageStylePreset::subtle:
        return {0xE612151A, 0xFF667385, 0xFFF3F4F6};
    }
    return {0xE61B2A40, 0xFF5F93D7, 0xFFFFFFFF};
}

// The layers of a presentation scene, bottom to top, over box.
void paintSceneLayers(QPainter &painter, const QRectF &box, const ManagedOutputScene &scene, bool nativeVideoPaths,
                      bool stillVideoPreview, const AudienceViewServices &services)
{
    // A slide layer exists when the JSON decodes, a slide id is set or the body has non-blank
    // text; with none of these no slide layer or waiting text is drawn.
    const std::optional<slides::Slide> slide = decodeSceneSlide(scene.slide);
    std::optional<AudienceSlideLayerView> slideLayer;
    if (slide || scene.slideId || !scene.body.trimmed().isEmpty()) {
        AudienceSlideLayerView view;
        view.slide = slide;
        view.title = scene.title;
        view.subtitle = scene.subtitle;
        view.body = scene.body;
        // Native video paths apply only to a decoded slide; the text-only layer never uses them.
        view.nativeVideoPaths = slide ? nativeVideoPaths : false;
        view.stillVideoPreview = stillVideoPreview;
        view.services = services;
        slideLayer = view;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // Black is filled only under a slide or media layer; a scene with only props or a message
    // leaves what was painted beneath.
    if (slideLayer || scene.mediaLayer)
        painter.fillRect(box, Qt::black);
    // transparentWhenNative is false here, so a native video leaves a black box behind the later
    // layers.
    if (scene.mediaLayer)
        AudienceMediaLayerView{*scene.mediaLayer, nativeVideoPaths, false, stillVideoPreview, services}.paint(painter,
                                                                                                              box);
    if (slideLayer)
        slideLayer->paint(painter, box);
    if (scene.propsLayer)
        AudiencePropsLayerView{*scene.propsLayer, services}.paint(painter, box);
    if (scene.messageLayer)
        AudienceMessageLayerView{*scene.messageLayer}.paint(painter, box);
    painter.restore();
}

} // namespace

std::optional<slides::Slide> decodeSceneSlide(const std::optional<OJson> &json)
{
    // Anything but a JSON object, or one that fromJson rejects by throwing, gives no slide, so a
    // bad payload falls back to the text layer instead of ending the paint.
    if (!json || !json->is_object())
        return std::nullopt;
    try {
        return slides::Slide::fromJson(*json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// ---------------------------------------------------------------------------

VideoStillCanvasMedia::VideoStillCanvasMedia(FrameReader reader)
    : m_reader(reader ? std::move(reader) : FrameReader([](const QString &path) {
          // Without a reader, the first video frame is read at 1920x1080.
          return core::readFirstVideoFrame(path, QSize(1920, 1080));
      }))
{}

QImage VideoStillCanvasMedia::still(const QString &path)
{
    {
        // A null image from the reader is cached too, so a file that fails is read only once.
        QMutexLocker lock(&m_mutex);
        const auto it = m_stills.constFind(path);
        if (it != m_stills.constEnd())
            return *it;
    }
    // Read outside the lock; two first readers of one file both read it.
    const QImage frame = m_reader(path);
    QMutexLocker lock(&m_mutex);
    m_stills.insert(path, frame);
    return frame;
}

QImage VideoStillCanvasMedia::image(const QString &path, QSize target)
{
    {
        QMutexLocker lock(&m_mutex);
        // Only a cached still is served here; every other path goes to the shared slide media at
        // the requested size, so a video path yields an image only after still has read it.
        const auto it = m_stills.constFind(path);
        if (it != m_stills.constEnd())
            return *it;
    }
    return slides::SlideCanvasMedia::shared().image(path, target);
}

QString VideoStillCanvasMedia::videoThumbnail(const QString &videoPath)
{
    // Reads and caches the still, then hands back the video path as the thumbnail name, so a
    // following image call on that name hits the cache.
    still(videoPath);
    return videoPath;
}

slides::SlideVideoFrame VideoStillCanvasMedia::videoFrame(const slides::SlideVideoRequest &request)
{
    const QImage frame = still(request.path);
    // A null still is reported as failed; any other still is reported as playing, so callers draw
    // it as the current frame.
    if (frame.isNull())
        return {slides::SlideVideoFrame::State::failed, {}};
    return {slides::SlideVideoFrame::State::playing, frame};
}

VideoStillCanvasMedia &VideoStillCanvasMedia::shared()
{
    static VideoStillCanvasMedia media;
    return media;
}

// ---------------------------------------------------------------------------

QString AudienceSlideLayerView::waitingText(const QString &screenName)
{
    if (screenName.isEmpty())
        return QStringLiteral("Waiting for projected content...");
    return QStringLiteral("Waiting for projected content on ") + screenName + QStringLiteral("...");
}

bool AudienceSlideLayerView::backgroundIsTransparent() const
{
    // Transparent only when all four hold: a slide, the transparency request, native video paths
    // and a non-blank background video path.
    return slide && transparentVideoBackground && nativeVideoPaths &&
           !slide->background.videoPath.value_or(QString()).trimmed().isEmpty();
}

void AudienceSlideLayerView::paint(QPainter &painter, const QRectF &box) const
{
    if (slide) {
        const bool transparent = backgroundIsTransparent();
        // Unless transparent, the slide's background colour fills the box first, and the canvas is
        // told to skip its own background in the transparent case.
        if (!transparent)
            painter.fillRect(box, argb(quint32(slide->background.colorValue)));
        slides::SlideCanvas canvas;
        canvas.slide = *slide;
        canvas.mode = slides::SlideCanvasMode::preview;
        canvas.showBackground = !transparent;
        canvas.nativeBackgroundVideo = nativeVideoPaths;
        canvas.nativeVideoElementIds = nativeVideoElementIds;
        canvas.videoStillFrames = stillVideoPreview;
        canvas.media = &mediaOf(services);
        canvas.presence = services.presence;
        canvas.paint(painter, box);
        return;
    }
    // A subtitle alone does not count; with no title and no body, the waiting text is centred
    // vertically across the full box width.
    if (body.isEmpty() && title.isEmpty()) {
        TextBlockStyle style;
        style.size = 22;
        style.lineHeight = 1.2;
        style.color = argb(0xFFE0E0E0);
        style.align = Qt::AlignHCenter;
        const QString text = waitingText(screenName);
        const QSizeF size = measureTextBlock(text, style, box.width());
        paintTextBlock(painter, alignIn(box, 0, QSizeF(box.width(), size.height()), 0, 0), text, style);
        return;
    }
    // Fixed 28-unit margins; a box too small for them paints nothing.
    const QRectF inner = box.adjusted(28, 28, -28, -28);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    double top = inner.top();
    TextBlockStyle titleStyle;
    titleStyle.size = 42;
    titleStyle.weight = 700;
    titleStyle.lineHeight = 1.15;
    titleStyle.maxLines = 3;
    // Title, optional subtitle and body stack from the top. Example: inner top 28, title 97 high,
    // subtitle 26 high: the body starts at 28+97+12+26+28 = 191.
    const double titleHeight = measureTextBlock(title, titleStyle, inner.width()).height();
    paintTextBlock(painter, QRectF(inner.left(), top, inner.width(), titleHeight), title, titleStyle);
    top += titleHeight;
    if (!subtitle.isEmpty()) {
        top += 12;
        TextBlockStyle subtitleStyle;
        subtitleStyle.size = 22;
        subtitleStyle.weight = 500;
        subtitleStyle.lineHeight = 1.2;
        subtitleStyle.color = argb(0xFFB8C2CC);
        subtitleStyle.maxLines = 1;
        const double h = measureTextBlock(subtitle, subtitleStyle, inner.width()).height();
        paintTextBlock(painter, QRectF(inner.left(), top, inner.width(), h), subtitle, subtitleStyle);
        top += h;
    }
    top += 28;
    // The body takes the remaining height and is cut off below it.
    const QRectF bodyArea(inner.left(), top, inner.width(), std::max(0.0, inner.bottom() - top));
    TextBlockStyle bodyStyle;
    bodyStyle.size = 36;
    bodyStyle.weight = 500;
    bodyStyle.lineHeight = 1.28;
    painter.setClipRect(bodyArea, Qt::IntersectClip);
    paintTextBlock(painter, bodyArea, body, bodyStyle);
    painter.restore();
}

// ---------------------------------------------------------------------------

void AudienceMediaLayerView::paint(QPainter &painter, const QRectF &box) const
{
    // A blank path paints nothing, not even black.
    const QString path = media.path.trimmed();
    if (path.isEmpty())
        return;
    if (media.type == core::MediaItemType::video) {
        // With native video this view only blacks the box, or leaves it clear when asked to be
        // transparent.
        if (nativeVideoPath) {
            if (!transparentWhenNative)
                painter.fillRect(box, Qt::black);
            return;
        }
        painter.fillRect(box, Qt::black);
        // Played video has no drawing player yet: its first frame stands in.
        slides::SlideCanvasMedia &m = mediaOf(services);
        slides::SlideVideoRequest request;
        request.path = path;
        request.fit = media.fit;
        request.loop = media.loop;
        request.autoplay = media.autoplay;
        request.volume = media.effectiveVolume();
        request.stillFrame = stillVideoPreview;
        QImage frame;
        // Still preview goes through the thumbnail name and a device-sized image; otherwise the
        // frame request is used, and only a playing frame is drawn.
        if (stillVideoPreview) {
            const QString thumb = m.videoThumbnail(path).trimmed();
            if (!thumb.isEmpty())
                frame = m.image(thumb, deviceSize(painter, box.size()));
        } else {
            const slides::SlideVideoFrame f = m.videoFrame(request);
            if (f.state == slides::SlideVideoFrame::State::playing)
                frame = f.image;
        }
        if (!frame.isNull())
            drawFitted(painter, frame, slides::fitSlideBox(frame.size(), box, boxFitOf(media.fit)), box, true);
        return;
    }
    painter.fillRect(box, Qt::black);
    if (!presenceOf(services).isHere(path))
        return; // still on its way: the black box stands in
    const QImage image = mediaOf(services).image(path, deviceSize(painter, box.size()));
    if (image.isNull()) {
        paintLayerFallback(painter, box, QStringLiteral("Media layer image unavailable"));
        return;
    }
    // Images draw without smoothing, unlike video frames; the box clip trims what a cover fit
    // spills over.
    drawFitted(painter, image, slides::fitSlideBox(image.size(), box, boxFitOf(media.fit)), box, false);
}

// ---------------------------------------------------------------------------

QSizeF AudiencePropsLayerView::maxCardSize(AudiencePropPositionPreset position)
{
    // Centre cards may grow larger than corner cards.
    return position == AudiencePropPositionPreset::center ? QSizeF(520, 280) : QSizeF(320, 180);
}

QRectF AudiencePropsLayerView::cardRect(const QRectF &box) const
{
    // An empty rectangle tells paint to draw nothing.
    if (!props.hasRenderableContent())
        return {};
    const QSizeF maxSize = maxCardSize(props.position);
    const QPointF align = propAlignment(props.position);
    if (props.type == AudiencePropsLayerType::text) {
        const QString text = props.text.value_or(QString()).trimmed();
        if (text.isEmpty())
            return {};
        // Text wraps within the maximum width less 36 of padding, then the card is text plus
        // padding, capped at the maximum. Example: a corner text measuring 200x29 gives a 236x57
        // card; longer text wraps at 284 and the card stays 320 wide.
        const QSizeF textSize = measureTextBlock(text, propTextStyle(), maxSize.width() - 36);
        const QSizeF size(std::min(maxSize.width(), textSize.width() + 36),
                          std::min(maxSize.height(), textSize.height() + 28));
        return alignIn(box, 28, size, align.x(), align.y());
    }
    const QString path = props.path.value_or(QString()).trimmed();
    if (path.isEmpty())
        return {};
    // An image not yet present gets no card at all, while a present image that fails to load keeps
    // a full-size card for the fallback.
    if (!presenceOf(services).isHere(path))
        return {};
    const QImage image = mediaOf(services).image(path, maxSize.toSize());
    if (image.isNull())
        return alignIn(box, 28, maxSize, align.x(), align.y());
    // The card takes the image's aspect ratio, contained in the maximum size.
    const QRectF fitted =
        slides::fitSlideBox(image.size(), QRectF(QPointF(0, 0), maxSize), slides::SlideBoxFit::contain);
    return alignIn(box, 28, fitted.size(), align.x(), align.y());
}

void AudiencePropsLayerView::paint(QPainter &painter, const QRectF &box) const
{
    const QRectF card = cardRect(box);
    if (card.isEmpty())
        return;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    if (props.type == AudiencePropsLayerType::text) {
        const QString text = props.text.value_or(QString()).trimmed();
        paintSoftShadow(painter, card, 14, argb(0x55000000), QPointF(0, 8), 18);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(argb(0x66FFFFFF), 1));
        painter.setBrush(argb(0xCC06080D));
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        // The 18 and 14 insets match the 36 and 28 of padding cardRect added around the measured
        // text.
        const QRectF inner = card.adjusted(18, 14, -18, -14);
        painter.setClipRect(inner, Qt::IntersectClip);
        paintTextBlock(painter, inner, text, propTextStyle());
    } else {
        const QString path = props.path.value_or(QString()).trimmed();
        // The image fills the whole card, which cardRect already shaped to the image's aspect
        // ratio.
        const QImage image = mediaOf(services).image(path, deviceSize(painter, card.size()));
        if (image.isNull())
            paintLayerFallback(painter, card, QStringLiteral("Props layer image unavailable"));
        else
            drawFitted(painter, image, card, card, true);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------

double AudienceMessageLayerView::maxCardWidth(AudienceMessagePositionPreset position)
{
    // Centred messages are narrower than top or bottom ones.
    return position == AudienceMessagePositionPreset::center ? 620.0 : 760.0;
}

QRectF AudienceMessageLayerView::cardRect(const QRectF &box) const
{
    if (!message.hasRenderableContent())
        return {};
    // Width is capped by the preset and by the box less 28 on each side; text wraps in that width
    // less 48. Example: a 600-wide box gives min(760, 544) = 544 for a bottom message, with text
    // wrapping at 496. Height is not capped.
    const double maxWidth = std::min(maxCardWidth(message.position), std::max(0.0, box.width() - 56));
    const QSizeF textSize = measureTextBlock(message.text, messageTextStyle(Qt::white), maxWidth - 48);
    const QSizeF size(std::min(maxWidth, textSize.width() + 48), textSize.height() + 36);
    // topCenter goes to the top, center to the middle, and every other position to the bottom,
    // always horizontally centred.
    const double ay = message.position == AudienceMessagePositionPreset::topCenter ? -1
                      : message.position == AudienceMessagePositionPreset::center  ? 0
                                                                                   : 1;
    return alignIn(box, 28, size, 0, ay);
}

void AudienceMessageLayerView::paint(QPainter &painter, const QRectF &box) const
{
    const QRectF card = cardRect(box);
    if (card.isEmpty())
        return;
    const MessageColours colours = messageColours(message.style);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    paintSoftShadow(painter, card, 18, argb(0x66000000), QPointF(0, 12), 24);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(argb(colours.border), 1));
    painter.setBrush(argb(colours.background));
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    // The 24 and 18 insets match the 48 and 36 cardRect added around the measured text.
    paintTextBlock(painter, card.adjusted(24, 18, -24, -18), message.text, messageTextStyle(argb(colours.text)));
    painter.restore();
}

// ---------------------------------------------------------------------------

AudienceSlideLayerView AudienceAnnouncementLayerView::slideLayer() const
{
    AudienceSlideLayerView view;
    // The announcement frame becomes a slide layer: slide name as title, label as subtitle, body
    // summary as body, and screenName for the waiting text.
    view.slide = decodeSceneSlide(announcement.frame.slideJson);
    view.title = announcement.frame.slideName;
    view.subtitle = announcement.frame.label;
    view.body = announcement.frame.bodySummary;
    view.screenName = screenName;
    view.nativeVideoPaths = nativeVideoPaths;
    view.nativeVideoElementIds = nativeVideoElementIds;
    view.services = services;
    return view;
}

void AudienceAnnouncementLayerView::paint(QPainter &painter, const QRectF &box) const
{
    slideLayer().paint(painter, box);
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

void ManagedOutputFrameSceneCanvas::paint(QPainter &painter, const QRectF &box) const
{
    // Stage-confidence scenes skip the layers; other scenes paint straight into box with still
    // preview off.
    if (scene.kind == ManagedOutputSceneKind::stageConfidence) {
        paintStageDisplay(painter, box, scene);
        return;
    }
    paintSceneLayers(painter, box, scene, preferNativeVideoPaths, false, services);
}

QSizeF ManagedOutputSceneCanvas::designSize(const QRectF &box)
{
    // Design height follows the box's aspect at a fixed width of 1920: a 1280x1024 box gives
    // 1920x1536. A zero, negative or non-finite box falls back to 16:9, giving 1920x1080.
    double aspect = 16.0 / 9.0;
    if (std::isfinite(box.width()) && std::isfinite(box.height()) && box.height() > 0 && box.width() > 0)
        aspect = box.width() / box.height();
    return {1920.0, 1920.0 / aspect};
}

void ManagedOutputSceneCanvas::paint(QPainter &painter, const QRectF &box) const
{
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    // With no scene the box is only filled black.
    if (!scene) {
        painter.fillRect(box, Qt::black);
        painter.restore();
        return;
    }
    if (scene->kind == ManagedOutputSceneKind::stageConfidence) {
        painter.fillRect(box, Qt::black);
        // The stage display gets a 16:9 area contained in the box, black around it.
        const QRectF area = slides::fitSlideBox(QSizeF(16, 9), box, slides::SlideBoxFit::contain);
        if (!area.isEmpty())
            paintStageDisplay(painter, area, *scene);
        painter.restore();
        return;
    }
    const QSizeF design = designSize(box);
    const QRectF area = slides::fitSlideBox(design, box, slides::SlideBoxFit::contain);
    if (!area.isEmpty()) {
        // The painter maps design units into the fitted area, so layers lay out at design size
        // whatever the box's pixel size.
        painter.translate(area.topLeft());
        painter.scale(area.width() / design.width(), area.height() / design.height());
        // Native video paths are always off here, and every role other than audience gets still
        // video frames.
        const bool still = stillVideoPreview || role != ManagedOutputRole::audience;
        paintSceneLayers(painter, QRectF(QPointF(0, 0), design), *scene, false, still, services);
    }
    painter.restore();
}

} // namespace tavix::live

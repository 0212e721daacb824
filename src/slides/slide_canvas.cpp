/*
 * Paints a slide with QPainter into any rectangle, in editor, preview and thumbnail modes, and can
 * record a display list of what it drew for hit testing. SlideCanvas::paint maps the slide's
 * layout space (design space when fitDesignSpace is set) onto the box, then a fresh Painter draws
 * the background and then each element in list order. Pictures are fitted, cut and resampled once
 * into a process-wide cache keyed by the source and its device geometry. Whole thumbnails of
 * slides where nothing moves are kept the same way, keyed by a stamp of the slide JSON and its
 * media files. Media that is not yet present draws as black, or as a placeholder in the editor.
 */
#include "slides/slide_canvas.h"

#include "core/media/media_presence.h"
#include "slides/text_layout.h"

#include <QCache>
#include <QDataStream>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIODevice>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tavix::slides {

namespace {

QColor argb(std::int64_t value)
{
    // Masks the value to its low 32 bits and reads them as ARGB; any higher bits are dropped.
    return QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFFLL)));
}

QColor whiteAlpha(int alpha)
{
    return QColor(255, 255, 255, alpha);
}

double clamp01(double v)
{
    // NaN maps to 0 instead of going through std::clamp, which would hand the NaN back.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

QPainterPath roundedPath(const QRectF &rect, double radius)
{
    QPainterPath path;
    // The radius is limited to half the shorter side: a 100x40 rect with radius 30 gets 20. A zero
    // or negative radius draws a plain rectangle.
    radius = std::min({std::max(0.0, radius), rect.width() / 2, rect.height() / 2});
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

// How many device pixels one painter unit covers.
double deviceScaleOf(const QPainter &p)
{
    const QTransform &t = p.worldTransform();
    // The square root of the absolute determinant is the mean scale: a transform scaling x by 2
    // and y by 3 gives about 2.45.
    return std::sqrt(std::abs(t.determinant()));
}

bool isAxisAligned(const QPainter &p)
{
    const QTransform &t = p.worldTransform();
    // Translation and scale count as aligned; any rotation or shear does not.
    return t.type() <= QTransform::TxScale;
}

// Draws image into dst, clipped to clip (anti-aliased even under rotation).
void drawImageClipped(QPainter &p, const QImage &image, const QRectF &dst, const QPainterPath &clip)
{
    if (image.isNull() || dst.isEmpty())
        return;
    // The fast path needs the clip to be exactly an axis-aligned rectangle. A rect path has five
    // elements and equals a fresh addRect of its own bounds. In that case setClipRect is enough.
    // Anything else goes through a brush, so rounded or turned clips stay anti-aliased.
    if (isAxisAligned(p) && clip.elementCount() == 5 && clip.boundingRect() == clip.controlPointRect() && clip == [&] {
            QPainterPath r;
            r.addRect(clip.boundingRect());
            return r;
        }()) {
        p.save();
        p.setClipRect(clip.boundingRect(), Qt::IntersectClip);
        p.drawImage(dst, image);
        p.restore();
        return;
    }
    QBrush brush(image);
    QTransform t;
    t.translate(dst.x(), dst.y());
    // The brush transform maps the image's own pixels onto dst, so filling any area samples the
    // image as though it were drawn into dst.
    t.scale(dst.width() / image.width(), dst.height() / image.height());
    brush.setTransform(t);
    QPainterPath area;
    area.addRect(dst);
    // Filling only the part of the clip inside dst keeps the brush's tiling from repeating the
    // image outside dst.
    p.fillPath(clip.intersected(area), brush);
}

// Where a picture is cut: a rounded rectangle, cut again by a rectangle
// when given (an image's uncropped frame); underlay fills the cut area
// under the picture.
struct PictureCut {
    QRectF rect;
    double radius = 0.0;
    std::optional<QRectF> bound;
    QColor underlay = Qt::transparent;

    QPainterPath path() const
    {
        QPainterPath shape = roundedPath(rect, radius);
        // Without a bound, or with a bound that holds the whole rect, the rounded shape alone is
        // the cut.
        if (!bound || bound->contains(rect))
            return shape;
        QPainterPath frame;
        frame.addRect(*bound);
        return shape.intersected(frame);
    }
};

// Images kept by key, weighed by size, under one lock (painting happens on
// several threads); the least recently used leave first.
class KeptImages {
public:
    explicit KeptImages(qsizetype capacityKiB) : m_pictures(capacityKiB) {}
    QImage find(const QByteArray &key)
    {
        QMutexLocker lock(&m_mutex);
        // The image is returned by value while the lock is held, so the caller's copy is
        // independent of later evictions.
        const QImage *picture = m_pictures.object(key);
        return picture ? *picture : QImage();
    }
    void insert(const QByteArray &key, const QImage &picture)
    {
        QMutexLocker lock(&m_mutex);
        // The cost is the picture's size in KiB, at least 1, so QCache evicts the least recently
        // used pictures once the total passes capacity. QCache owns the new QImage.
        m_pictures.insert(key, new QImage(picture), std::max<qsizetype>(1, picture.sizeInBytes() / 1024));
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_pictures.clear();
    }

private:
    QMutex m_mutex;
    QCache<QByteArray, QImage> m_pictures; // KiB
};

// Pictures already fitted, cut and resampled to the pixels they cover, by
// render key. Resampling a large source through a rounded clip path every
// frame was most of a slide's cost; a repaint now blends one image 1:1 (or,
// rotated, resamples one image of its drawn size). Eight full-screen pictures.
KeptImages &pictureCache()
{
    static KeptImages cache(64 * 1024);
    return cache;
}

// Values are rounded to 1/64 pixel: 10.004 and 10.006 both become 640 and so share a key. A
// non-finite value becomes 0.
void appendKey(QByteArray &key, double value)
{
    // Sixty-fourths of a pixel: finer differences draw alike.
    const qint64 q = std::isfinite(value) ? qint64(std::llround(value * 64.0)) : 0;
    key.append(reinterpret_cast<const char *>(&q), sizeof q);
}

bool isOpaque(const QImage &premultiplied)
{
    // Scans every pixel; the first alpha below 255 marks the picture as translucent.
    for (int y = 0; y < premultiplied.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(premultiplied.constScanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// Draws image fitted into dst and cut to cut, through the picture cache: the
// picture is made once on the painter's own pixel grid, turned and scaled
// as it is drawn, and a repaint blends it unscaled. Its render key is the
// source picture (its cacheKey, so a file decoded anew misses), the
// transform and the geometry relative to the picture's corner: an element
// moved by whole pixels keeps its picture.
void drawPicture(QPainter &p, const QImage &image, const QRectF &dst, const PictureCut &cut)
{
    if (image.isNull() || dst.isEmpty())
        return;
    const bool underlay = cut.underlay.alpha() > 0;
    // With an underlay the whole cut is drawn even where the picture does not reach; without one
    // only the part the picture covers matters.
    QRectF visible = cut.bound ? cut.rect.intersected(*cut.bound) : cut.rect;
    if (!underlay)
        visible = visible.intersected(dst);
    if (visible.isEmpty())
        return;
    // A device pixel ratio below 1 is raised to 1, so a cached picture is never coarser than
    // painter units.
    const double dpr = p.device() ? std::max(1.0, p.device()->devicePixelRatioF()) : 1.0;
    const QTransform toDevice = p.worldTransform() * QTransform::fromScale(dpr, dpr);
    // area is the device-pixel rectangle that the visible part covers, rounded outward to whole
    // pixels.
    const QRect area = toDevice.mapRect(visible).toAlignedRect();
    auto compose = [&](QPainter &q) {
        if (underlay)
            q.fillPath(cut.path(), cut.underlay);
        drawImageClipped(q, image, dst, cut.path());
    };
    // An empty area, or one over 64 Mi pixels, skips the cache and draws straight through the
    // painter.
    if (area.isEmpty() || qint64(area.width()) * area.height() > 64LL * 1024 * 1024) {
        compose(p);
        return;
    }
    const QPointF corner = visible.topLeft();
    // toPicture takes coordinates relative to visible's corner into picture pixels. It adds the
    // corner back, maps to device pixels, then shifts so area's top-left becomes 0,0.
    const QTransform toPicture =
        QTransform::fromTranslate(corner.x(), corner.y()) * toDevice * QTransform::fromTranslate(-area.x(), -area.y());
    QByteArray key;
    key.reserve(192);
    const qint64 source = image.cacheKey();
    key.append(reinterpret_cast<const char *>(&source), sizeof source);
    // area's own position is left out of the key. Translation enters only through toPicture's dx
    // and dy, which hold just the sub-pixel phase of the corner.
    for (double v : {double(area.width()), double(area.height()), toPicture.m11(), toPicture.m12(), toPicture.m21(),
                     toPicture.m22(), toPicture.dx(), toPicture.dy(), cut.radius, double(cut.underlay.rgba())})
        appendKey(key, v);
    // An absent bound is keyed as an empty rect offset by the corner, so it still differs from any
    // real bound.
    for (const QRectF &r : {dst, cut.rect, cut.bound.value_or(QRectF())})
        for (double v : {r.x() - corner.x(), r.y() - corner.y(), r.width(), r.height()})
            appendKey(key, v);
    QImage picture = pictureCache().find(key);
    if (picture.isNull()) {
        picture = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter q(&picture);
            q.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            // Layout coordinates are shifted by -corner and then mapped by toPicture, so compose
            // lands on the same device pixels it would hit on screen, less area's origin.
            q.setTransform(QTransform::fromTranslate(-corner.x(), -corner.y()) * toPicture);
            compose(q);
        }
        // The bytes of an opaque premultiplied ARGB picture are also valid RGB32, so the picture
        // is only relabelled, not converted.
        if (isOpaque(picture))
            picture.reinterpretAsFormat(QImage::Format_RGB32); // blended as a plain copy
        pictureCache().insert(key, picture);
    }
    // Set on the copy taken from the cache, so its logical size is area divided by dpr.
    picture.setDevicePixelRatio(dpr);
    p.save();
    // With the transform reset, painter units are logical pixels: area is in device pixels, hence
    // the division by dpr, and the picture lands 1:1 on the device.
    p.resetTransform();
    p.drawImage(QPointF(area.topLeft()) / dpr, picture);
    p.restore();
}

// Glyphs of the program's icons, drawn in code: icon size is the em box.
enum class Glyph { brokenPicture, video, videoOff, clipped };

// Shapes are laid out on a 24-unit grid scaled to size. The stroke is size/12 wide and at least 1:
// size 24 gives a stroke of 2.
void drawGlyph(QPainter &p, Glyph glyph, QPointF centre, double size, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, std::max(1.0, size / 12.0));
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double u = size / 24.0;
    // An 18x16-unit frame centred on centre, used by the broken-picture glyph.
    const QRectF frame(centre.x() - 9 * u, centre.y() - 8 * u, 18 * u, 16 * u);
    switch (glyph) {
    case Glyph::brokenPicture: {
        p.drawRoundedRect(frame, 2 * u, 2 * u);
        QPolygonF hills;
        hills << QPointF(frame.left() + 2 * u, frame.bottom() - 3 * u)
              << QPointF(frame.left() + 7 * u, frame.top() + 7 * u)
              << QPointF(frame.left() + 11 * u, frame.bottom() - 5 * u)
              << QPointF(frame.left() + 13 * u, frame.top() + 9 * u)
              << QPointF(frame.right() - 2 * u, frame.bottom() - 3 * u);
        p.drawPolyline(hills);
        p.drawEllipse(QPointF(frame.right() - 5 * u, frame.top() + 4 * u), 1.5 * u, 1.5 * u);
        break;
    }
    case Glyph::video:
    case Glyph::videoOff: {
        const QRectF body(centre.x() - 10 * u, centre.y() - 7 * u, 14 * u, 14 * u);
        p.drawRoundedRect(body, 2.5 * u, 2.5 * u);
        QPolygonF lens;
        lens << QPointF(body.right() + 1 * u, centre.y() - 2 * u) << QPointF(body.right() + 6 * u, centre.y() - 5 * u)
             << QPointF(body.right() + 6 * u, centre.y() + 5 * u) << QPointF(body.right() + 1 * u, centre.y() + 2 * u);
        p.drawPolygon(lens);
        // The off variant adds a diagonal slash across the camera.
        if (glyph == Glyph::videoOff)
            p.drawLine(QPointF(centre.x() - 10 * u, centre.y() - 10 * u),
                       QPointF(centre.x() + 10 * u, centre.y() + 10 * u));
        break;
    }
    case Glyph::clipped:
        p.drawLine(QPointF(centre.x() - 8 * u, centre.y() + 6 * u), QPointF(centre.x() + 8 * u, centre.y() + 6 * u));
        p.drawLine(QPointF(centre.x() - 8 * u, centre.y() - 2 * u), QPointF(centre.x() + 4 * u, centre.y() - 2 * u));
        p.drawLine(QPointF(centre.x() + 4 * u, centre.y() - 6 * u), QPointF(centre.x() + 8 * u, centre.y() - 2 * u));
        p.drawLine(QPointF(centre.x() + 4 * u, centre.y() + 2 * u), QPointF(centre.x() + 8 * u, centre.y() - 2 * u));
        break;
    }
    p.restore();
}

QFont labelFont(double pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font(QStringLiteral("IBM Plex Sans"));
    // The pixel size is rounded and kept at least 1.
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

// Separable box blur, three passes (close to a Gaussian of sigma).
void blurAlpha(QImage &mask, double sigma)
{
    if (sigma <= 0.1)
        return;
    // The box radius is derived from sigma so that three passes approximate the Gaussian: sigma 4
    // gives sqrt(12*16/3+1)/2 = sqrt(65)/2, about 4.03, so radius 4. It is never below 1.
    const int radius = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
    const int w = mask.width();
    const int h = mask.height();
    std::vector<int> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h;
        const int m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            auto at = [&](int i) -> uchar & { return horizontal ? mask.scanLine(j)[i] : mask.scanLine(i)[j]; };
            // Each row or column is copied out first, so the running sum reads original values
            // while at() overwrites them.
            for (int i = 0; i < n; ++i)
                line[i] = at(i);
            int sum = 0;
            // Pixels beyond the line count as 0, so alpha fades toward the edges.
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < n) ? line[i] : 0;
            const int span = 2 * radius + 1;
            for (int i = 0; i < n; ++i) {
                at(i) = uchar(sum / span);
                const int add = i + radius + 1;
                const int sub = i - radius;
                // Sliding window: the pixel entering on the right is added and the one leaving on
                // the left is dropped, so each pass costs one step per pixel whatever the radius.
                sum += (add < n ? line[add] : 0) - (sub >= 0 ? line[sub] : 0);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

// Whole thumbnails of slides where nothing moves, by what they show: a list
// of slides repaints (scrolling, hovering) as blends of kept pictures.
KeptImages &stillCache()
{
    static KeptImages cache(32 * 1024);
    return cache;
}

// Larger pictures (off-screen frames) are one-offs, not worth keeping.
constexpr qint64 kMaxKeptThumbnailPixels = 400 * 1000;

// Set while a kept thumbnail is being painted (its paint is the usual one).
thread_local bool t_paintingStill = false;

// Paints one slide into a w x h layout for one canvas and optionally fills its display list. paint
// makes a new one for each call.
class Painter {
public:
    // Uses the shared media source and the process-wide presence when the canvas names neither.
    // canvasScale converts design units (radii, text) into layout units.
    Painter(const SlideCanvas &canvas, QSizeF layout, SlideCanvasDisplayList *list)
        : c(canvas), media(canvas.media ? *canvas.media : SlideCanvasMedia::shared()),
          presence(canvas.presence ? *canvas.presence : core::MediaPresence::instance()), list(list), w(layout.width()),
          h(layout.height()), canvasScale(resolveTextCanvasScaleInDesignSpace(layout, canvas.slide))
    {}

    void paintBackground(QPainter &p);
    void paintElement(QPainter &p, const SlideElementPtr &element);

private:
    // Nodes are recorded only when a display list was passed; painting on its own records nothing.
    void node(const QString &key, const QString &elementId, const QRectF &rect, double rotation = 0.0)
    {
        if (list)
            list->nodes.append({key, elementId, rect, rotation});
    }
    // Answers whether path is here; when not, draws its placeholder (black,
    // or the media-missing box in the editor while the file is pending).
    bool awaited(QPainter &p, const QString &path, const QPainterPath &area, const QString &elementId);
    void mediaMissingBox(QPainter &p, const QPainterPath &area, const QString &elementId);
    void paintVideo(QPainter &p, const QRectF &rect, const SlideVideoRequest &request);
    void videoFallback(QPainter &p, const QRectF &rect);
    void videoCard(QPainter &p, const QRectF &rect, const QString &label);
    QImage picture(QPainter &p, const QString &path, QSizeF drawSize);

    void paintText(QPainter &p, const TextSlideElement &e, const QRectF &box);
    void paintImage(QPainter &p, const ImageSlideElement &e, const QRectF &box);
    void paintVideoElement(QPainter &p, const VideoSlideElement &e, const QRectF &box);
    void paintShape(QPainter &p, const ShapeSlideElement &e, const QRectF &box);
    void paintOverflowMark(QPainter &p, const QRectF &box);
    void paintTextLayer(QPainter &p, const SlideTextBlock &block, const QColor &color, QPointF offset, double blur);

    const SlideCanvas &c;
    SlideCanvasMedia &media;
    core::MediaPresence &presence;
    SlideCanvasDisplayList *list;
    double w;
    double h;
    double canvasScale;
};

QImage Painter::picture(QPainter &p, const QString &path, QSizeF drawSize)
{
    // The image is asked for at the device pixels it will cover: 100x50 units at device scale 2
    // asks for 200x100.
    const double k = deviceScaleOf(p);
    const QSize target(int(std::ceil(drawSize.width() * k)), int(std::ceil(drawSize.height() * k)));
    return media.image(path, target);
}

bool Painter::awaited(QPainter &p, const QString &path, const QPainterPath &area, const QString &elementId)
{
    // An empty path, or a file that is here, lets the caller draw; nothing is painted in that
    // case.
    if (path.isEmpty() || presence.isHere(path))
        return true;
    // Only the editor gets the placeholder, and only for files still pending; every other missing
    // file paints plain black.
    if (c.mode == SlideCanvasMode::editor && presence.isPending(path))
        mediaMissingBox(p, area, elementId);
    else
        p.fillPath(area, Qt::black);
    return false;
}

void Painter::mediaMissingBox(QPainter &p, const QPainterPath &area, const QString &elementId)
{
    p.fillPath(area, Qt::black);
    const QRectF rect = area.boundingRect();
    drawGlyph(p, Glyph::brokenPicture, rect.center(), 24, whiteAlpha(0xB3));
    node(QStringLiteral("slide-media-missing"), elementId, p.worldTransform().isIdentity() ? rect : rect);
}

void Painter::videoFallback(QPainter &p, const QRectF &rect)
{
    p.fillRect(rect, QColor::fromRgba(0xFF101114));
    drawGlyph(p, Glyph::videoOff, rect.center(), 28, whiteAlpha(int(0.7 * 255)));
}

void Painter::videoCard(QPainter &p, const QRectF &rect, const QString &label)
{
    const QPainterPath shape = roundedPath(rect, 4);
    p.fillPath(shape, QColor::fromRgba(0xFF111216));
    const QFont font = labelFont(11);
    const QFontMetricsF metrics(font);
    // The column is the 28-unit glyph, a 4-unit gap and one line of text, centred vertically as a
    // whole.
    const double columnHeight = 28 + 4 + metrics.height();
    const double top = rect.center().y() - columnHeight / 2;
    drawGlyph(p, Glyph::video, QPointF(rect.center().x(), top + 14), 28, whiteAlpha(0xB3));
    p.save();
    p.setFont(font);
    p.setPen(whiteAlpha(0xB3));
    // The label is elided to the card width less 4 units on each side.
    const QString text = metrics.elidedText(label, Qt::ElideRight, std::max(0.0, rect.width() - 8));
    p.drawText(QRectF(rect.left(), top + 32, rect.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, text);
    p.restore();
    p.save();
    p.setPen(QPen(whiteAlpha(0x44), 1));
    p.setBrush(Qt::NoBrush);
    // A half-pixel inset places the 1-unit border on whole pixels when the painter is unscaled.
    p.drawPath(roundedPath(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
    p.restore();
}

void Painter::paintVideo(QPainter &p, const QRectF &rect, const SlideVideoRequest &request)
{
    p.save();
    // The clip keeps a cover-fitted or oversized frame inside the video rect.
    p.setClipRect(rect, Qt::IntersectClip);
    // A still frame draws the video's thumbnail image instead of asking for a live frame; no
    // thumbnail, or a failed decode, shows the fallback.
    if (request.stillFrame) {
        const QString thumb = media.videoThumbnail(request.path).trimmed();
        const QImage full = thumb.isEmpty() ? QImage() : media.image(thumb, {});
        if (full.isNull()) {
            videoFallback(p, rect);
        } else {
            // Background fits map to box fits: fill to cover, fitToScreen to contain, and stretch
            // to fill.
            const SlideBoxFit fit = request.fit == SlideBackgroundImageFit::fill          ? SlideBoxFit::cover
                                    : request.fit == SlideBackgroundImageFit::fitToScreen ? SlideBoxFit::contain
                                                                                          : SlideBoxFit::fill;
            const QRectF dst = fitSlideBox(full.size(), rect, fit);
            drawPicture(p, picture(p, thumb, dst.size()), dst, {rect});
        }
        p.restore();
        return;
    }
    const SlideVideoFrame frame = media.videoFrame(request);
    // none and failed show the crossed-out camera; starting shows a near-black fill until a frame
    // arrives.
    switch (frame.state) {
    case SlideVideoFrame::State::none:
    case SlideVideoFrame::State::failed:
        videoFallback(p, rect);
        break;
    case SlideVideoFrame::State::starting:
        p.fillRect(rect, QColor::fromRgba(0xFF0B0C10));
        break;
    case SlideVideoFrame::State::playing: {
        // The frame is centred at the size resolveVideoRenderSize gives for the fit; the clip set
        // above trims any overflow.
        const QSizeF size = resolveVideoRenderSize(rect.size(), request.fit, frame.image.size());
        if (size.isEmpty()) {
            videoFallback(p, rect);
            break;
        }
        const QRectF dst(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                         size.width(), size.height());
        p.drawImage(dst, frame.image);
        break;
    }
    }
    p.restore();
}

void Painter::paintBackground(QPainter &p)
{
    // The plan decides which of colour, image and video this canvas draws; with showBackground
    // off, nothing is drawn at all.
    const SlideCanvasBackgroundPlan plan =
        resolveSlideCanvasBackgroundPlan(c.mode, c.showBackground, c.nativeBackgroundVideo, c.slide);
    if (!c.showBackground)
        return;
    const SlideBackground &bg = c.slide.background;
    const QRectF full(0, 0, w, h);
    const QString imagePath = bg.imagePath.value_or(QString()).trimmed();
    const QString videoPath = bg.videoPath.value_or(QString()).trimmed();
    // The video path is checked for presence even when the plan leaves playback to a native
    // output. The image path is checked only when the plan draws the image.
    const QString mediaPath = !videoPath.isEmpty() ? videoPath : (plan.drawImage ? imagePath : QString());
    if (!mediaPath.isEmpty()) {
        node(QStringLiteral("slide-background"), {}, full);
        QPainterPath area;
        area.addRect(full);
        // A missing media file replaces the whole background, colour included, with its
        // placeholder.
        if (!awaited(p, mediaPath, area, {}))
            return;
    }
    p.save();
    p.setClipRect(full, Qt::IntersectClip);
    if (plan.drawColor)
        p.fillRect(full, argb(bg.colorValue));
    if (plan.drawImage && !imagePath.isEmpty()) {
        // The margin is clamped again at paint time, with NaN as 0: 0.1 on a 1920x1080 layout
        // insets 192 by 108 on each side.
        const double margin = std::isnan(bg.imageMargin) ? 0.0 : std::clamp(bg.imageMargin, 0.0, 0.45);
        const QRectF inset = full.adjusted(margin * w, margin * h, -margin * w, -margin * h);
        const QImage fullImage = media.image(imagePath, {});
        if (!fullImage.isNull() && !inset.isEmpty()) {
            const SlideBoxFit fit = bg.imageFit == SlideBackgroundImageFit::fill          ? SlideBoxFit::cover
                                    : bg.imageFit == SlideBackgroundImageFit::fitToScreen ? SlideBoxFit::contain
                                                                                          : SlideBoxFit::fill;
            const QRectF dst = fitSlideBox(fullImage.size(), inset, fit);
            drawPicture(p, picture(p, imagePath, dst.size()), dst, {inset});
        }
    }
    if (!videoPath.isEmpty() && plan.videoPolicy == SlideCanvasBackgroundVideoPolicy::canvasPlayback) {
        SlideVideoRequest request;
        request.path = videoPath;
        request.fit = bg.videoFit;
        // Thumbnails always get a silent still frame, whatever the slide asks for.
        if (c.mode == SlideCanvasMode::thumbnail) {
            request.loop = false;
            request.autoplay = false;
            request.volume = 0.0;
            request.stillFrame = true;
        } else {
            request.loop = bg.videoLoop;
            request.autoplay = bg.videoAutoplay;
            request.volume = clamp01(bg.videoVolume);
            request.stillFrame = c.videoStillFrames;
        }
        paintVideo(p, full, request);
    }
    p.restore();
}

void Painter::paintElement(QPainter &p, const SlideElementPtr &element)
{
    if (!element || !element->visible)
        return;
    const auto *video = elementAs<VideoSlideElement>(element);
    // In preview, videos in nativeVideoElementIds are skipped entirely: no node and no hit target.
    if (video && c.mode == SlideCanvasMode::preview && c.nativeVideoElementIds.contains(element->id))
        return;
    const SlideRect &r = element->rect;
    const double left = r.x * w;
    const double top = r.y * h;
    // The box is computed from both edges, so two elements sharing an edge fraction meet at the
    // same coordinate.
    const QRectF box(left, top, (r.x + r.w) * w - left, (r.y + r.h) * h - top);
    // Rotation is in radians; a non-finite value draws unrotated.
    const double rotation = std::isfinite(element->rotation) ? element->rotation : 0.0;
    const double opacity = clamp01(element->opacity);
    // Elements with opacity 0 still record a node and stay hittable; only the visible flag removes
    // them.
    node(QStringLiteral("slide-element-") + element->id, element->id, box, rotation);
    if (list)
        list->hittableElements.append(element->id);

    auto content = [&](QPainter &q) {
        q.save();
        q.translate(box.center());
        // The rotation is about the box centre, converted from radians to degrees.
        q.rotate(rotation * 180.0 / M_PI);
        q.translate(-box.center());
        const QRectF local = box;
        const auto *text = elementAs<TextSlideElement>(element);
        // Only text can reach past its box; pictures and shapes are cut to
        // it already, and a turned clip costs more than all they draw.
        if (text || video)
            q.setClipRect(local, Qt::IntersectClip);
        if (text)
            paintText(q, *text, local);
        else if (const auto *image = elementAs<ImageSlideElement>(element))
            paintImage(q, *image, local);
        else if (video)
            paintVideoElement(q, *video, local);
        else if (const auto *shape = elementAs<ShapeSlideElement>(element))
            paintShape(q, *shape, local);
        q.restore();
    };

    // Full opacity paints directly and 0 paints nothing; anything in between goes through an
    // offscreen layer.
    if (opacity >= 1.0) {
        content(p);
    } else if (opacity > 0.0) {
        // Opacity applies to the element as one picture, not per layer.
        QTransform rotate;
        rotate.translate(box.center().x(), box.center().y());
        rotate.rotate(rotation * 180.0 / M_PI);
        rotate.translate(-box.center().x(), -box.center().y());
        const QTransform toDevice = p.worldTransform();
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        // The layer covers the device bounds of the turned box plus one pixel on each side for
        // anti-aliased edges, cut to the device.
        QRect area = (rotate * toDevice).mapRect(box).toAlignedRect().adjusted(-1, -1, 1, 1);
        if (p.device())
            area &= QRect(0, 0, int(std::ceil(p.device()->width())), int(std::ceil(p.device()->height())));
        if (!area.isEmpty()) {
            QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(dpr);
            layer.fill(Qt::transparent);
            {
                QPainter lp(&layer);
                lp.setRenderHints(p.renderHints());
                // The layer's painter uses the same world transform shifted by the layer's origin,
                // so content lands where it would on screen.
                lp.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
                content(lp);
            }
            p.save();
            p.resetTransform();
            // The element opacity multiplies the painter's own: 0.5 on a painter at 0.8 gives 0.4.
            p.setOpacity(p.opacity() * opacity);
            p.drawImage(area.topLeft(), layer);
            p.restore();
        }
    }

    // Only non-primary selected elements get this outline here; the primary selection gets none
    // from this code.
    if (c.mode == SlideCanvasMode::editor && c.selectedElementIds.contains(element->id) &&
        c.primarySelectedElementId != element->id) {
        QColor color = c.selectionColor;
        color.setAlphaF(0.6f);
        p.save();
        p.setPen(QPen(color, 1.1));
        p.setBrush(Qt::NoBrush);
        // The inset of half the 1.1 pen width keeps the outline inside the box.
        p.drawRect(box.adjusted(0.55, 0.55, -0.55, -0.55));
        p.restore();
        node(QStringLiteral("slide-element-selection-") + element->id, element->id, box);
    }
}

void Painter::paintTextLayer(QPainter &p, const SlideTextBlock &block, const QColor &color, QPointF offset, double blur)
{
    // A fully transparent layer is skipped.
    if (color.alpha() == 0)
        return;
    if (blur <= 0) {
        block.draw(p, offset, color);
        return;
    }
    // Blur radius to sigma as the shadow model defines it.
    const double sigma = blur * 0.57735 + 0.5;
    // Blur 10 gives sigma 10 * 0.57735 + 0.5, about 6.27, and a margin of about 18.8 units around
    // the block for the blur to spread into.
    const double margin = 3 * sigma;
    const double k = std::max(0.01, deviceScaleOf(p));
    const QRectF area(offset.x() - margin, offset.y() - margin, block.size().width() + 2 * margin,
                      block.size().height() + 2 * margin);
    const QSize pixels(int(std::ceil(block.maxWidth() + 2 * margin) * k) + 1, int(std::ceil(area.height() * k)) + 1);
    // A zero-sized mask, or one over 64 Mi pixels, is dropped, so an extreme blur draws no shadow
    // at all.
    if (pixels.width() <= 0 || pixels.height() <= 0 || qint64(pixels.width()) * pixels.height() > 64LL * 1024 * 1024)
        return;
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The block is drawn in black into an alpha-only mask at device resolution, offset by the
        // margin.
        mp.scale(k, k);
        block.draw(mp, QPointF(margin, margin), Qt::black);
    }
    // Sigma is scaled to device pixels because the mask is in device pixels.
    blurAlpha(mask, sigma * k);
    QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    {
        QPainter tp(&tinted);
        // DestinationIn keeps the colour only where the mask has alpha, giving tinted, blurred
        // text.
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, mask);
    }
    // The image is drawn back in painter units by dividing its pixel size by the device scale.
    p.drawImage(QRectF(area.topLeft(), QSizeF(pixels.width() / k, pixels.height() / k)), tinted);
}

void Painter::paintText(QPainter &p, const TextSlideElement &e, const QRectF &box)
{
    // The element being edited draws transparent glyphs, so only its fill and box show beneath the
    // editor.
    const bool editing = c.editingTextElementId && *c.editingTextElementId == e.id;
    const QColor color = editing ? QColor(Qt::transparent) : argb(e.colorValue);
    const QColor fill = argb(e.backgroundColorValue);
    const QString fillMedia = e.backgroundMediaPath.trimmed();
    // A background media path overrides the solid fill colour.
    const bool solidFill = fill.alpha() > 0 && fillMedia.isEmpty();
    // The clipped marker appears only in the editor, on the primary selection, when its text does
    // not fit.
    const bool overflow = c.mode == SlideCanvasMode::editor && c.primarySelectedElementId == e.id &&
                          textElementOverflowsInDesignSpace(e, c.slide);
    const double renderScale = resolveTextElementRenderScaleInDesignSpace(e, c.slide);
    const double cs = canvasScale;
    const QPainterPath fillShape = roundedPath(box, 6 * cs);

    if (solidFill) {
        p.fillPath(fillShape, fill);
        node(QStringLiteral("slide-text-fill-") + e.id, e.id, box);
    }
    if (!fillMedia.isEmpty()) {
        node(QStringLiteral("slide-text-fill-media-") + e.id, e.id, box);
        if (awaited(p, fillMedia, fillShape, e.id)) {
            const QImage full = media.image(fillMedia, {});
            if (!full.isNull()) {
                const QRectF dst = fitSlideBox(full.size(), box, SlideBoxFit::cover);
                drawPicture(p, picture(p, fillMedia, dst.size()), dst, {box, 6 * cs});
            }
        }
    }

    // The text is laid out in design units at the render scale and scaled
    // onto the canvas, so every canvas size breaks lines alike.
    const double pad = slideTextPadding(e) * renderScale;
    // Available width in design units: the box width converted back to design units, minus padding
    // on both sides, and never below 1.
    const double available = std::max(1.0, box.width() / cs - 2 * pad);
    const SlideTextBlock block(e.text, slideTextElementStyle(e, renderScale), e.textAlign, available);
    const double containerHeight = block.size().height() + 2 * pad;
    // The container is centred vertically in the box: a 300-unit box with a 100-design-unit
    // container at cs 2 gives top = box.top + (300 - 200) / 2 = box.top + 50.
    const double top = box.top() + (box.height() - containerHeight * cs) / 2;

    // Blur sigma is clamped to 0..24, with NaN as 0, then scaled with the text.
    const double blur = std::clamp(std::isnan(e.blurSigma) ? 0.0 : e.blurSigma, 0.0, 24.0) * renderScale;
    const QColor shadowColor = argb(e.shadowColorValue);
    const QPointF shadowOffset(e.shadowOffsetX * renderScale, e.shadowOffsetY * renderScale);
    // A shadow needs a visible colour and either a blur or an offset.
    const bool hasShadow = shadowColor.alpha() > 0 && (blur > 0 || !shadowOffset.isNull());

    p.save();
    p.translate(box.left(), top);
    p.scale(cs, cs);
    const QPointF origin(pad, pad);
    // Shadow and glow are drawn only when the text itself is visible. With a blur but no shadow, a
    // glow in the text colour at 0.85 alpha goes beneath the text.
    if (color.alpha() > 0) {
        if (hasShadow) {
            paintTextLayer(p, block, shadowColor, origin + shadowOffset, blur);
        } else if (blur > 0) {
            QColor glow = color;
            glow.setAlphaF(0.85f);
            paintTextLayer(p, block, glow, origin, blur);
        }
    }
    // The sharp text always goes on top of any shadow or glow.
    block.draw(p, origin, color);
    p.restore();

    if (overflow)
        paintOverflowMark(p, box);
}

void Painter::paintOverflowMark(QPainter &p, const QRectF &box)
{
    const QFont font = labelFont(10, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QString label = QStringLiteral("Clipped");
    const double contentWidth = 12 + 3 + metrics.horizontalAdvance(label);
    const double contentHeight = std::max(12.0, metrics.height());
    // The pill sits 6 units inside the box's bottom-right corner, with 6 units of padding left and
    // right and 2 above and below.
    const QRectF pill(box.right() - 6 - (contentWidth + 12), box.bottom() - 6 - (contentHeight + 4), contentWidth + 12,
                      contentHeight + 4);
    p.save();
    p.setPen(QPen(QColor::fromRgba(0x55FFD166), 1));
    p.setBrush(QColor::fromRgba(0xCC111216));
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // The glyph is centred 12 units into the pill (6 of padding plus half the 12-unit glyph); the
    // text starts 15 units in, after it.
    drawGlyph(p, Glyph::clipped, QPointF(pill.left() + 6 + 6, pill.center().y()), 12, QColor::fromRgba(0xFFFFD166));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(pill.left() + 6 + 15, pill.top(), metrics.horizontalAdvance(label) + 1, pill.height()),
               Qt::AlignVCenter | Qt::AlignLeft, label);
    p.restore();
}

void Painter::paintImage(QPainter &p, const ImageSlideElement &e, const QRectF &box)
{
    const QString path = e.filePath.trimmed();
    // Corner radii are design units, scaled with the slide like shapes.
    const QPainterPath shape = roundedPath(box, e.cornerRadius * canvasScale);
    const SlideCrop &crop = e.crop;
    // Any positive side counts as cropped; cropped images record a node and get no underlay.
    const bool cropped = crop.left > 0 || crop.top > 0 || crop.right > 0 || crop.bottom > 0;
    if (cropped)
        node(QStringLiteral("slide-image-crop-") + e.id, e.id, box);
    if (!awaited(p, path, shape, e.id))
        return;
    const QImage full = path.isEmpty() ? QImage() : media.image(path, {});
    // A faint box under an uncropped picture (seen where it does not cover).
    const QColor underlay = cropped ? QColor(Qt::transparent) : QColor::fromRgba(0x22111111);
    if (full.isNull()) {
        p.fillPath(shape, underlay);
        drawGlyph(p, Glyph::brokenPicture, box.center(), 24, whiteAlpha(0xB3));
        return;
    }
    QRectF frame = box;
    if (cropped) {
        // An axis whose sides leave nothing counts as uncropped (finite frame).
        const double spanX = 1.0 - crop.left - crop.right;
        const double spanY = 1.0 - crop.top - crop.bottom;
        // frame is the full, uncropped extent of the image around box: a 100-wide box with crop
        // left 0.2 and right 0.3 gives span 0.5, full width 200, and frame left at box.left - 40.
        const double fullWidth = spanX > 0 ? box.width() / spanX : box.width();
        const double fullHeight = spanY > 0 ? box.height() / spanY : box.height();
        frame = QRectF(box.left() - (spanX > 0 ? crop.left : 0) * fullWidth,
                       box.top() - (spanY > 0 ? crop.top : 0) * fullHeight, fullWidth, fullHeight);
    }
    const QRectF dst = fitSlideBox(full.size(), frame, e.fit);
    // The picture is cut to the rounded box and bounded by frame, so a cover fit never shows past
    // the uncropped frame.
    drawPicture(p, picture(p, path, dst.size()), dst, {box, e.cornerRadius * canvasScale, frame, underlay});
}

void Painter::paintVideoElement(QPainter &p, const VideoSlideElement &e, const QRectF &box)
{
    const QString path = e.filePath.trimmed();
    if (path.isEmpty()) {
        videoCard(p, box, QStringLiteral("Video unavailable"));
        return;
    }
    QString label = path;
    // The label is the file name; backslashes are normalised first so either separator splits.
    label.replace(QLatin1Char('\\'), QLatin1Char('/'));
    label = label.section(QLatin1Char('/'), -1);
    const QPainterPath shape = roundedPath(box, 4);
    auto border = [&] {
        p.save();
        p.setPen(QPen(whiteAlpha(0x44), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5));
        p.restore();
    };
    // Thumbnails never play. They show the element's own thumbnail, else one from media, else the
    // labelled card.
    if (c.mode == SlideCanvasMode::thumbnail) {
        if (awaited(p, path, shape, e.id)) {
            const QString given = e.thumbnailPath.value_or(QString()).trimmed();
            const QString thumb = !given.isEmpty() ? given : media.videoThumbnail(path).trimmed();
            const QImage full = thumb.isEmpty() ? QImage() : media.image(thumb, {});
            if (full.isNull()) {
                videoCard(p, box, label);
            } else {
                const QRectF dst = fitSlideBox(full.size(), box, e.fit);
                drawPicture(p, picture(p, thumb, dst.size()), dst, {box, 4});
            }
        }
        border();
        return;
    }
    // The dark fill goes first, so areas a fitted frame leaves uncovered show the card colour.
    p.fillPath(shape, QColor::fromRgba(0xFF111216));
    QPainterPath clip = shape;
    if (awaited(p, path, shape, e.id)) {
        SlideVideoRequest request;
        request.path = path;
        // Element box fits map back to background fits: fill to stretch, cover and none to fill,
        // any other fit to fitToScreen.
        switch (e.fit) {
        case SlideBoxFit::fill:
            request.fit = SlideBackgroundImageFit::stretch;
            break;
        case SlideBoxFit::cover:
        case SlideBoxFit::none:
            request.fit = SlideBackgroundImageFit::fill;
            break;
        default:
            request.fit = SlideBackgroundImageFit::fitToScreen;
            break;
        }
        request.loop = e.loop;
        request.autoplay = e.autoplay;
        request.volume = clamp01(e.volume);
        request.stillFrame = c.videoStillFrames;
        paintVideo(p, box, request);
    }
    border();
}

void Painter::paintShape(QPainter &p, const ShapeSlideElement &e, const QRectF &box)
{
    const double radius = e.cornerRadius * canvasScale;
    QPainterPath outer;
    if (e.kind == SlideShapeKind::ellipse)
        outer.addEllipse(box);
    else
        outer = roundedPath(box, radius);
    p.fillPath(outer, argb(e.fillColorValue));
    const QColor stroke = argb(e.strokeColorValue);
    const double width = e.strokeWidth * canvasScale;
    // The stroke width scales like the radius. Nothing is drawn for a zero width or a transparent
    // stroke colour.
    if (e.strokeWidth > 0 && stroke.alpha() > 0) {
        // Inside the edge: the ring between the outline and the inset outline.
        const QRectF inner = box.adjusted(width, width, -width, -width);
        // The hole lies inside the outline, so the odd-even fill of both
        // outlines is the ring (no path booleans).
        QPainterPath ring = outer;
        // When the stroke is wider than half the box, no hole is added and the whole shape fills
        // with the stroke colour.
        if (inner.width() > 0 && inner.height() > 0) {
            if (e.kind == SlideShapeKind::ellipse)
                ring.addEllipse(inner);
            else
                ring.addPath(roundedPath(inner, std::max(0.0, radius - width)));
            ring.setFillRule(Qt::OddEvenFill);
        }
        p.fillPath(ring, stroke);
    }
    node(QStringLiteral("slide-shape-") + e.id, e.id, box);
}

} // namespace

SlideCanvasBackgroundPlan resolveSlideCanvasBackgroundPlan(SlideCanvasMode mode, bool showBackground,
                                                           bool nativeBackgroundVideo, const Slide &slide)
{
    if (!showBackground)
        return {false, false, SlideCanvasBackgroundVideoPolicy::none};
    const bool hasImage = !slide.background.imagePath.value_or(QString()).trimmed().isEmpty();
    const bool hasVideo = !slide.background.videoPath.value_or(QString()).trimmed().isEmpty();
    // Without a video, the image is drawn over the colour when there is one.
    if (!hasVideo)
        return {true, hasImage, SlideCanvasBackgroundVideoPolicy::none};
    // With a video the image is never drawn. A preview with native background video leaves
    // playback to the native output; every other case plays in the canvas.
    if (nativeBackgroundVideo && mode == SlideCanvasMode::preview)
        return {true, false, SlideCanvasBackgroundVideoPolicy::nativeOutput};
    return {true, false, SlideCanvasBackgroundVideoPolicy::canvasPlayback};
}

QRectF fitSlideBox(QSizeF source, const QRectF &box, SlideBoxFit fit)
{
    // An empty source or box returns the box unchanged.
    if (source.isEmpty() || box.isEmpty())
        return box;
    const double sx = box.width() / source.width();
    const double sy = box.height() / source.height();
    double scale = 1.0;
    switch (fit) {
    case SlideBoxFit::fill:
        return box;
    case SlideBoxFit::contain:
        // contain takes the smaller scale: a 400x200 source in a 100x100 box gets 0.25 and becomes
        // a centred 100x50 rect.
        scale = std::min(sx, sy);
        break;
    case SlideBoxFit::cover:
        // cover takes the larger scale, so the same source becomes a centred 200x100 rect that
        // overflows the box sideways.
        scale = std::max(sx, sy);
        break;
    case SlideBoxFit::fitWidth:
        scale = sx;
        break;
    case SlideBoxFit::fitHeight:
        scale = sy;
        break;
    case SlideBoxFit::none:
        scale = 1.0;
        break;
    case SlideBoxFit::scaleDown:
        // scaleDown is contain that never enlarges the source.
        scale = std::min(1.0, std::min(sx, sy));
        break;
    }
    const QSizeF size = source * scale;
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

const SlideCanvasNode *SlideCanvasDisplayList::find(const QString &key) const
{
    // A linear search; with duplicate keys the first recorded node wins.
    for (const SlideCanvasNode &n : nodes)
        if (n.key == key)
            return &n;
    return nullptr;
}

QStringList SlideCanvasDisplayList::keys() const
{
    QStringList out;
    for (const SlideCanvasNode &n : nodes)
        out.append(n.key);
    return out;
}

std::optional<QString> SlideCanvasDisplayList::elementAt(QPointF point) const
{
    bool invertible = false;
    // The point is in box coordinates and is mapped back into layout space; a singular transform
    // hits nothing.
    const QPointF local = layoutToBox.inverted(&invertible).map(point);
    if (!invertible)
        return std::nullopt;
    // Nodes are walked from last to first, so the element drawn on top wins.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        // Only element nodes count. Selection outlines, other kinds of node and ids missing from
        // hittableElements are skipped.
        if (!it->key.startsWith(QLatin1String("slide-element-")) ||
            it->key.startsWith(QLatin1String("slide-element-selection-")) || !hittableElements.contains(it->elementId))
            continue;
        // The point is turned back about the node's centre, so it is tested against the unrotated
        // rect.
        QTransform unrotate;
        unrotate.translate(it->rect.center().x(), it->rect.center().y());
        unrotate.rotate(-it->rotation * 180.0 / M_PI);
        unrotate.translate(-it->rect.center().x(), -it->rect.center().y());
        if (it->rect.contains(unrotate.map(local)))
            return it->elementId;
    }
    return std::nullopt;
}

namespace {

// Paints canvas (a thumbnail) from a kept picture of it: false when it is
// not kept (something moves, a turned or mixed painter, a large picture).
bool paintKeptThumbnail(const SlideCanvas &canvas, QPainter &painter, const QRectF &box)
{
    const QTransform &t = painter.worldTransform();
    // Only painters with plain positive scale and translation, full opacity and source-over
    // blending can reuse a picture pixel for pixel.
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0 || painter.opacity() < 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const double dpr = painter.device() ? std::max(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    const QRectF mapped = t.mapRect(box);
    const QRect area = mapped.toAlignedRect();
    // The pixel size is rounded up with a small tolerance, so 100.0000001 stays 100 rather than
    // becoming 101.
    const QSize pixels(int(std::ceil(area.width() * dpr - 1e-6)), int(std::ceil(area.height() * dpr - 1e-6)));
    if (pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > kMaxKeptThumbnailPixels)
        return false;
    core::MediaPresence &presence = canvas.presence ? *canvas.presence : core::MediaPresence::instance();
    // No stamp means something on the slide moves (a video), so the slide is not kept.
    const std::optional<QByteArray> stamp = slideStillStamp(canvas.slide, presence);
    if (!stamp)
        return false;
    QByteArray key;
    {
        QDataStream out(&key, QIODevice::WriteOnly);
        // The key covers everything that changes the pixels: size, dpr, sub-pixel offset, the
        // flags, the identities of the media source and presence objects, the edited text element
        // and the slide stamp.
        out << pixels << dpr << (mapped.topLeft() - area.topLeft()) << mapped.size() << canvas.showBackground
            << canvas.nativeBackgroundVideo << canvas.videoStillFrames << canvas.fitDesignSpace
            << quint64(quintptr(canvas.media)) << quint64(quintptr(&presence))
            << canvas.editingTextElementId.has_value() << canvas.editingTextElementId.value_or(QString()) << *stamp;
    }
    QImage picture = stillCache().find(key);
    if (picture.isNull()) {
        picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        {
            QPainter q(&picture);
            q.setRenderHints(painter.renderHints());
            // The picture is painted by canvas.paint itself, with the same transform shifted to
            // area's origin.
            q.setTransform(t * QTransform::fromTranslate(-area.x(), -area.y()));
            // The flag stops that nested paint from coming back into this cache while the picture
            // is built.
            t_paintingStill = true;
            canvas.paint(q, box);
            t_paintingStill = false;
        }
        stillCache().insert(key, picture);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft(), picture);
    painter.restore();
    return true;
}

} // namespace

std::optional<QByteArray> slideStillStamp(const Slide &slide, core::MediaPresence &presence)
{
    QStringList files;
    auto file = [&](const std::optional<QString> &path) {
        if (path && !path->trimmed().isEmpty())
            files.append(path->trimmed());
    };
    // A background video makes the slide a moving one, so it gets no stamp.
    if (!slide.background.videoPath.value_or(QString()).trimmed().isEmpty())
        return std::nullopt;
    file(slide.background.imagePath);
    for (const SlideElementPtr &element : slide.elements) {
        if (!element)
            continue;
        // Any video element rules out a kept picture in the same way.
        if (elementAs<VideoSlideElement>(element))
            return std::nullopt;
        if (const auto *image = elementAs<ImageSlideElement>(element))
            file(image->filePath);
        else if (const auto *text = elementAs<TextSlideElement>(element))
            file(text->backgroundMediaPath);
    }
    QByteArray stamp;
    QDataStream out(&stamp, QIODevice::WriteOnly);
    // The stamp is the slide's full JSON plus, for each media file, its presence state,
    // modification time and size. An edit, a file arriving or a file replaced on disk each change
    // it.
    out << QByteArray::fromStdString(slide.toJson().dump());
    for (const QString &path : files) {
        const QFileInfo info(path);
        out << path << presence.isHere(path) << presence.isPending(path) << info.lastModified() << info.size();
    }
    return stamp;
}

void SlideCanvas::paint(QPainter &painter, const QRectF &box, SlideCanvasDisplayList *list) const
{
    QSizeF layout = box.size();
    QTransform layoutToBox = QTransform::fromTranslate(box.x(), box.y());
    // Fitting to design space needs a finite, positive box; otherwise the layout is the box size
    // itself.
    if (fitDesignSpace && box.width() > 0 && box.height() > 0 && std::isfinite(box.width()) &&
        std::isfinite(box.height())) {
        // The layout becomes the design width by the slide's design height, scaled onto the box
        // separately on each axis.
        layout = QSizeF(kSlideDesignWidth, slideDesignHeight(slide));
        layoutToBox.scale(box.width() / layout.width(), box.height() / layout.height());
    }
    if (list) {
        *list = {};
        list->layoutSize = layout;
        list->layoutToBox = layoutToBox;
    }
    if (layout.isEmpty())
        return;
    // Only thumbnails painted without a display list try the kept picture, because a list needs a
    // real paint to record its nodes.
    if (mode == SlideCanvasMode::thumbnail && !list && !t_paintingStill && paintKeptThumbnail(*this, painter, box))
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.setTransform(layoutToBox, true);
    // Outside the editor, drawing is clipped to the slide; the editor lets elements show past its
    // edges.
    if (mode != SlideCanvasMode::editor)
        painter.setClipRect(QRectF(QPointF(0, 0), layout), Qt::IntersectClip);
    Painter work(*this, layout, list);
    work.paintBackground(painter);
    // Elements paint in list order, so later ones sit on top, which matches elementAt's reverse
    // walk.
    for (const SlideElementPtr &element : slide.elements)
        work.paintElement(painter, element);
    painter.restore();
}

QImage SlideCanvas::render(QSize size, SlideCanvasDisplayList *list) const
{
    // A size below 1x1 is raised to 1x1 so the QImage is valid, while paint still gets the
    // requested size.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), list);
    return image;
}

} // namespace tavix::slides

#pragma once
// The one painter of a slide. Thumbnails, the editor, preview monitors, the
// audience output and every off-screen frame build a SlideCanvas and differ
// only in its parameters, so what the audience sees is what was previewed.
//
// paint() draws onto any QPainter (a widget, a QImage) into a box: the
// background (colour, picture, video), then the visible elements back to
// front with their rotation and opacity, and in editor mode the selection
// borders and the text-overflow mark. It also fills a small display list with
// the parts it drew, under the keys other code and tests look for:
//   "slide-background", "slide-media-missing", "slide-element-<id>",
//   "slide-element-selection-<id>", "slide-image-crop-<id>",
//   "slide-shape-<id>", "slide-text-fill-<id>", "slide-text-fill-media-<id>".
//
// The canvas is a value: painting reads its parameters and nothing else.
// Pictures and video frames come from a SlideCanvasMedia, presence of media
// files from MediaPresence (a missing or still-restoring file shows a black
// placeholder; in the editor a pending one shows the media-missing box).
//
// Pictures are kept fitted and cut at the size they are drawn, and small
// thumbnails of slides where nothing moves are kept whole, both by what
// they show; a changed file or slide draws anew.
//
// Threading: paint() may run on any thread when its media and presence may;
// MediaPresence is a UI-thread object, so off-thread renders pass their own.
#include "slides/slide.h"
#include "slides/slide_canvas_mode.h"
#include "slides/video_background.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>

class QPainter;

namespace tavix::core {
class MediaPresence;
}

namespace tavix::slides {

// How a background video is shown: not at all, by the canvas itself, by a
// native player of the output (the canvas leaves the layer empty), or as a
// placeholder (declared for callers; the plan never chooses it).
enum class SlideCanvasBackgroundVideoPolicy { none, canvasPlayback, nativeOutput, placeholder };

struct SlideCanvasBackgroundPlan {
    bool drawColor = false;
    bool drawImage = false;
    SlideCanvasBackgroundVideoPolicy videoPolicy = SlideCanvasBackgroundVideoPolicy::none;

    bool operator==(const SlideCanvasBackgroundPlan &) const = default;
};

// A background video always hides the picture; native playback applies only
// in preview mode.
SlideCanvasBackgroundPlan resolveSlideCanvasBackgroundPlan(SlideCanvasMode mode, bool showBackground,
                                                           bool nativeBackgroundVideo, const Slide &slide);

// One drawn part. rect is in layout coordinates (the slide laid out at
// layoutSize, before the canvas box transform), not rotated; rotation
// (radians, clockwise) turns it about its centre.
struct SlideCanvasNode {
    QString key;
    QString elementId; // empty for background parts
    QRectF rect;
    double rotation = 0.0;
};

struct SlideCanvasDisplayList {
    QSizeF layoutSize;
    // Maps layout coordinates to the painter's coordinates at paint time.
    QTransform layoutToBox;
    QList<SlideCanvasNode> nodes;
    // Element ids that take taps, back to front (visible, not left out).
    QStringList hittableElements;

    const SlideCanvasNode *find(const QString &key) const;
    bool contains(const QString &key) const { return find(key) != nullptr; }
    QStringList keys() const;
    // The topmost element whose rotated box holds point (box coordinates).
    std::optional<QString> elementAt(QPointF point) const;
};

class SlideCanvas {
public:
    // Parameters (the order of the canvas's contract).
    std::optional<QString> editingTextElementId; // its text is drawn fully transparent
    QColor selectionColor = QColor(0xFF, 0xD1, 0x66);
    Slide slide;
    SlideCanvasMode mode = SlideCanvasMode::preview;
    bool showBackground = true;
    bool nativeBackgroundVideo = false;
    QSet<QString> nativeVideoElementIds;
    bool videoStillFrames = false;
    bool fitDesignSpace = false;
    QSet<QString> selectedElementIds;
    std::optional<QString> primarySelectedElementId;

    // Services; null uses SlideCanvasMedia::shared() and MediaPresence::instance().
    SlideCanvasMedia *media = nullptr;
    core::MediaPresence *presence = nullptr;

    // Draws the slide into box. Never throws; missing files draw their
    // placeholders. list, when given, receives what was drawn.
    void paint(QPainter &painter, const QRectF &box, SlideCanvasDisplayList *list = nullptr) const;

    // The slide on a new image of size (ARGB32 premultiplied, transparent
    // where nothing is drawn).
    QImage render(QSize size, SlideCanvasDisplayList *list = nullptr) const;
};

// What a still picture of slide depends on besides how it is painted: its
// content and each file it draws (present or pending, time, size), so a
// file that arrives or changes gives another stamp. None when the slide
// shows a video, whose picture moves.
std::optional<QByteArray> slideStillStamp(const Slide &slide, core::MediaPresence &presence);

// Picture fit of an element box (centred, like a picture widget's fit).
QRectF fitSlideBox(QSizeF source, const QRectF &box, SlideBoxFit fit);

} // namespace tavix::slides

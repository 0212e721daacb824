/*
 * Draws and edits a stage layout on a 1920 x 1080 canvas mapped into the widget. The model holds
 * geometry as fractions of the canvas, and canvasRect() turns it into widget pixels through
 * canvasScale(). canvasScale() uses the model's zoom or, when there is none, fits the canvas into
 * the widget, and resizeEvent reports that fit scale back to the model. A single Drag record lives
 * from press to release: the press picks a handle of the selected object or the topmost frame,
 * each move sets geometry from the drag's starting geometry plus the pointer offset, and release
 * snaps only if something moved. Model changes resync the minimum size and repaint.
 */
#include "live/view/stage_editor_canvas.h"

#include "ds4/assets.h"
#include "ds4/menus.h"
#include "ds4/scope.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavix::live {

using namespace tavix::ds4;

namespace {

constexpr double kMargin = 24;    // around the canvas (48 in all per axis)
constexpr double kHandle = 8;     // handle squares
constexpr double kHandleGrab = 6; // extra reach of a handle for the pointer

// The eight handles in the order they are drawn and hit-tested. Where grab areas overlap on a
// small frame, handleAt returns the first match in this order.
constexpr StageResizeHandle kHandles[] = {StageResizeHandle::topLeft,  StageResizeHandle::top,
                                          StageResizeHandle::topRight, StageResizeHandle::left,
                                          StageResizeHandle::right,    StageResizeHandle::bottomLeft,
                                          StageResizeHandle::bottom,   StageResizeHandle::bottomRight};

// Handles sit on the frame's corners and edge midpoints; the final return only serves values
// outside the switch.
QPointF handlePoint(const QRectF &r, StageResizeHandle h)
{
    switch (h) {
    case StageResizeHandle::topLeft:
        return r.topLeft();
    case StageResizeHandle::top:
        return {r.center().x(), r.top()};
    case StageResizeHandle::topRight:
        return r.topRight();
    case StageResizeHandle::left:
        return {r.left(), r.center().y()};
    case StageResizeHandle::right:
        return {r.right(), r.center().y()};
    case StageResizeHandle::bottomLeft:
        return r.bottomLeft();
    case StageResizeHandle::bottom:
        return {r.center().x(), r.bottom()};
    case StageResizeHandle::bottomRight:
        return r.bottomRight();
    }
    return r.center();
}

// Opposite corners share a cursor, so each handle shows the diagonal, horizontal or vertical shape
// of its resize direction.
Qt::CursorShape cursorFor(StageResizeHandle h)
{
    switch (h) {
    case StageResizeHandle::topLeft:
    case StageResizeHandle::bottomRight:
        return Qt::SizeFDiagCursor;
    case StageResizeHandle::topRight:
    case StageResizeHandle::bottomLeft:
        return Qt::SizeBDiagCursor;
    case StageResizeHandle::left:
    case StageResizeHandle::right:
        return Qt::SizeHorCursor;
    case StageResizeHandle::top:
    case StageResizeHandle::bottom:
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

StageEditorCanvas::StageEditorCanvas(StageLayoutEditorModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("stage-editor-canvas"));
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
    // A zoom change alters the minimum size, so the size is synced before repainting.
    connect(&m_model, &StageLayoutEditorModel::changed, this, [this] {
        syncSize();
        update();
    });
    syncSize();
}

void StageEditorCanvas::setLiveScene(const ManagedOutputScene &scene)
{
    m_live = scene;
    update();
}

void StageEditorCanvas::syncSize()
{
    // With a zoom, the widget asks for the full scaled canvas plus both margins (zoom 0.5 gives
    // 1008 x 588), so it cannot be squeezed below the zoomed canvas. Without a zoom it may shrink
    // freely and the canvas fits instead.
    if (const auto zoom = m_model.zoom())
        setMinimumSize(int(std::ceil(1920 * *zoom + 2 * kMargin)), int(std::ceil(1080 * *zoom + 2 * kMargin)));
    else
        setMinimumSize(0, 0);
}

QSize StageEditorCanvas::sizeHint() const
{
    return {960, 560};
}

QSize StageEditorCanvas::minimumSizeHint() const
{
    // An empty minimum size (fit mode) falls back to 200 x 120.
    return minimumSize().isEmpty() ? QSize(200, 120) : minimumSize();
}

double StageEditorCanvas::canvasScale() const
{
    if (const auto zoom = m_model.zoom())
        return *zoom;
    // The fit scale is the smaller axis ratio after margins, floored at 0.05. A 1008 x 700 widget
    // gives min(960/1920, 652/1080) = min(0.5, 0.604) = 0.5.
    return std::max(0.05, std::min((width() - 2 * kMargin) / 1920.0, (height() - 2 * kMargin) / 1080.0));
}

void StageEditorCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only in fit mode does a resize change the scale, so only then is the model told the new fit
    // scale.
    if (!m_model.zoom())
        m_model.setFitScale(canvasScale());
}

QRectF StageEditorCanvas::canvasRect() const
{
    const double s = canvasScale();
    const QSizeF size(1920 * s, 1080 * s);
    // The canvas is centred but never closer than kMargin to the left or top edge. When zoomed
    // larger than the widget, it starts at the margin and overflows right and down.
    return {QPointF(std::max(kMargin, (width() - size.width()) / 2), std::max(kMargin, (height() - size.height()) / 2)),
            size};
}

QRectF StageEditorCanvas::toWidget(const StageRegionGeometry &g) const
{
    const QRectF c = canvasRect();
    // Geometry is in canvas fractions: x 0.25 on a 960-wide canvas whose left edge is at 24 lands
    // at 24 + 240 = 264.
    return {c.left() + g.x * c.width(), c.top() + g.y * c.height(), g.w * c.width(), g.h * c.height()};
}

QRectF StageEditorCanvas::frameRect(const QString &objectId) const
{
    const auto g = m_model.geometryOf(StageEditorSelection::ofObjectId(objectId));
    // An object without geometry gives an empty rect, which contains no point and is skipped when
    // handles are painted.
    return g ? toWidget(*g) : QRectF();
}

QRectF StageEditorCanvas::handleRect(const QString &objectId, StageResizeHandle handle) const
{
    const QPointF p = handlePoint(frameRect(objectId), handle);
    return {p.x() - kHandle / 2, p.y() - kHandle / 2, kHandle, kHandle};
}

QString StageEditorCanvas::sizeTag() const
{
    const StageEditorSelection s = m_model.selection();
    const auto g = m_model.geometryOf(s);
    if (s.isBackground() || !g)
        return {};
    // Sizes are reported in 1920 x 1080 canvas pixels whatever the zoom; for example, a width of
    // 0.575 shows as 1104.
    return QStringLiteral("%1 · %2 × %3")
        .arg(m_model.nameOf(s))
        .arg(std::llround(g->w * 1920))
        .arg(std::llround(g->h * 1080));
}

std::optional<StageEditorSelection> StageEditorCanvas::objectAt(QPointF pos) const
{
    const QList<QString> ids = m_model.framedObjectIds(m_model.previewScene(m_live));
    // The framed ids are walked from last to first, so the object painted last, which is on top,
    // wins the hit.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (frameRect(*it).contains(pos))
            return StageEditorSelection::ofObjectId(*it);
    return std::nullopt;
}

std::optional<StageResizeHandle> StageEditorCanvas::handleAt(QPointF pos) const
{
    const StageEditorSelection s = m_model.selection();
    // Only the selected object shows handles, so only its handles can be hit.
    if (s.isBackground())
        return std::nullopt;
    for (StageResizeHandle h : kHandles)
        if (handleRect(s.objectId(), h).adjusted(-kHandleGrab, -kHandleGrab, kHandleGrab, kHandleGrab).contains(pos))
            return h;
    return std::nullopt;
}

void StageEditorCanvas::updateCursor(QPointF pos)
{
    // Handles are checked before bodies, so the resize cursor wins where a handle overlaps a
    // frame.
    if (const auto h = handleAt(pos))
        setCursor(cursorFor(*h));
    else if (objectAt(pos))
        setCursor(Qt::SizeAllCursor);
    else
        unsetCursor();
}

void StageEditorCanvas::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are passed to QWidget and start no drag here.
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    // A press on a handle of the selected object starts a resize and keeps the current selection.
    if (const auto h = handleAt(pos)) {
        const StageEditorSelection s = m_model.selection();
        m_drag = Drag{s, h, pos, *m_model.geometryOf(s)};
        return;
    }
    // A press on a body selects it and starts a move. A press on empty space selects the
    // background and starts no drag.
    if (const auto hit = objectAt(pos)) {
        m_model.select(*hit);
        m_drag = Drag{*hit, std::nullopt, pos, *m_model.geometryOf(*hit)};
        return;
    }
    m_model.select(StageEditorSelection::background());
}

void StageEditorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (!m_drag) {
        updateCursor(pos);
        return;
    }
    const QRectF c = canvasRect();
    // The pointer offset is turned into canvas fractions: dragging 96 px across a 960-wide canvas
    // gives du 0.1.
    const double du = (pos.x() - m_drag->start.x()) / c.width();
    const double dv = (pos.y() - m_drag->start.y()) / c.height();
    m_drag->moved = true;
    // Each move applies the total offset to the starting geometry, not to the previous move's
    // result, so the outcome depends only on where the pointer is now. Moves are clamped, while
    // resizes go through stageResizeGeometry.
    const StageRegionGeometry next = m_drag->handle ? stageResizeGeometry(m_drag->from, *m_drag->handle, du, dv)
                                                    : m_drag->from.translated(du, dv).clamp();
    // Reselecting the target keeps it selected even if the selection changed during the drag.
    m_model.select(m_drag->target);
    m_model.setGeometry(m_drag->target, next);
}

void StageEditorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag)
        return;
    // The drag ends before any snap. A press and release without movement does not snap, so a
    // plain tap leaves geometry untouched.
    const Drag drag = *std::exchange(m_drag, std::nullopt);
    if (drag.moved)
        m_model.snap(drag.target);
}

void StageEditorCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click on empty canvas shows nothing; on an object, it selects that object before the
    // menu opens.
    const auto hit = objectAt(event->pos());
    if (!hit)
        return;
    m_model.select(*hit);
    const StageEditorSelection target = *hit;
    // The callback holds a QPointer to the model and a copy of the target taken now, so it acts on
    // the object that was clicked and does nothing once the model is gone.
    QPointer<StageLayoutEditorModel> model(&m_model);
    showTavixContextMenu(this, event->globalPos(),
                         {TavixContextMenuEntry::action(QStringLiteral("delete"), QStringLiteral("Delete"), false, true,
                                                        TavixContextMenuActionTone::danger)},
                         [model, target](const QVariant &) {
                             if (!model)
                                 return;
                             // The menu's only entry is Delete, so the chosen QVariant is not
                             // read. Regions and boxes go to separate model calls.
                             if (target.kind == StageEditorSelectionKind::region)
                                 model->deleteRegion(target.region);
                             else
                                 model->deleteBox(target.boxId);
                         });
}

void StageEditorCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry the region MIME type are accepted; any other drag is left unaccepted
    // and so refused.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kStageRegionMimeType)))
        event->acceptProposedAction();
}

void StageEditorCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepting again on each move keeps the drop allowed while the pointer travels over the
    // canvas.
    if (event->mimeData()->hasFormat(QString::fromLatin1(kStageRegionMimeType)))
        event->acceptProposedAction();
}

void StageEditorCanvas::dropEvent(QDropEvent *event)
{
    const QString name = QString::fromUtf8(event->mimeData()->data(QString::fromLatin1(kStageRegionMimeType)));
    // An unknown region name drops nothing and leaves the event unaccepted.
    const auto region = stageCanvasRegionFromName(name);
    if (!region)
        return;
    const QRectF c = canvasRect();
    const QPointF p = event->position();
    // The drop point is passed in canvas fractions: x 504 on a canvas whose left edge is at 24 and
    // that is 960 wide gives 0.5. Points in the margin give values outside 0..1.
    m_model.dropRegion(*region, QPointF((p.x() - c.left()) / c.width(), (p.y() - c.top()) / c.height()));
    event->acceptProposedAction();
}

void StageEditorCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Ds4Colors &colors = ds4ColorsOf(this);
    // The whole widget is filled first, so the margins around the canvas show the pasteboard
    // colour.
    p.fillRect(rect(), colors.pasteboard.color());
    const QRectF c = canvasRect();
    // Frames come from the same preview scene as the painting, so only shown objects get frames.
    const ManagedOutputScene preview = m_model.previewScene(m_live);
    paintStageDisplay(p, c, preview);

    p.setRenderHint(QPainter::Antialiasing);
    const StageEditorSelection selected = m_model.selection();
    const QSet<StageCanvasRegion> issues = m_model.regionsWithIssues();
    const QColor accent = colors.accent.color();
    for (const QString &id : m_model.framedObjectIds(preview)) {
        const QRectF r = frameRect(id);
        const StageEditorSelection s = StageEditorSelection::ofObjectId(id);
        const bool isSelected = s == selected;
        if (isSelected) {
            p.setPen(QPen(accent, 1));
        } else {
            QPen dashed(QColor(255, 255, 255, 120), 1, Qt::DashLine);
            dashed.setDashPattern({4, 3});
            p.setPen(dashed);
        }
        p.setBrush(Qt::NoBrush);
        // The half-pixel inset places the 1 px line on pixel centres just inside the frame.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        // Regions the model lists in regionsWithIssues get a danger chip reading "Below 28 px"
        // inside their top-left corner.
        if (s.kind == StageEditorSelectionKind::region && issues.contains(s.region)) {
            const QFont f = ds4Font(Ds4Type::caption, 600);
            const QString text = QStringLiteral("Below 28 px");
            const QRectF chip(r.left() + 6, r.top() + 6, ds4TextWidth(f, text) + 12, 20);
            ds4PaintBox(p, chip, 10, colors.danger.color());
            ds4PaintText(p, chip, text, f, colors.onDanger.color(), Qt::AlignCenter);
        }
    }
    // Handles and the size tag are painted after all frames, so no other frame covers them.
    if (!selected.isBackground()) {
        const QString id = selected.objectId();
        const QRectF r = frameRect(id);
        if (!r.isEmpty()) {
            p.setPen(QPen(accent, 1));
            p.setBrush(Qt::white);
            for (StageResizeHandle h : kHandles)
                p.drawRect(handleRect(id, h));
            const QFont f = ds4Font(Ds4Type::caption, 600);
            const QString tag = sizeTag();
            const double w = ds4TextWidth(f, tag) + 12;
            // The tag sits 24 px above the frame and is pinned to the widget top when the frame is
            // near it; a frame at top 10 puts the chip at 0.
            const QRectF chip(r.left(), std::max(0.0, r.top() - 24), w, 20);
            ds4PaintBox(p, chip, 4, accent);
            ds4PaintText(p, chip, tag, f, colors.onAccent.color(), Qt::AlignCenter);
        }
    }
    if (m_model.showGuides()) {
        QColor guide = accent;
        guide.setAlphaF(0.6f);
        p.setPen(QPen(guide, 1));
        p.drawLine(QPointF(c.center().x(), c.top()), QPointF(c.center().x(), c.bottom()));
        p.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.right(), c.center().y()));
        QColor safe = accent;
        safe.setAlphaF(0.3f);
        // The safe-area rectangle is inset 64 canvas pixels on each side and scaled like the
        // canvas, so at scale 0.5 the inset is 32 widget pixels.
        const double ix = 64.0 / 1920 * c.width();
        const double iy = 64.0 / 1080 * c.height();
        p.setPen(QPen(safe, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(c.adjusted(ix, iy, -ix, -iy));
    }
}

} // namespace tavix::live

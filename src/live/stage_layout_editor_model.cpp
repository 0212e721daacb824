/*
 * Backs the stage layout editor: it holds the editor's selection and view settings and turns
 * editing actions into calls on a StageDisplaySettingsController's working draft. Construction
 * starts the controller's editing and destruction commits it. Between the two, every read goes
 * through working(), so a hidden region or a deleted box stops counting as selected without a
 * separate update. The controller is held through a QPointer, and the actions check it, directly
 * or through the calls they make, and do nothing once it is gone. Geometry is in fractions of a
 * 1920 x 1080 canvas, so pixel amounts are divided by those sizes first.
 */
#include "live/stage_layout_editor_model.h"

#include "live/production_runtime.h"

#include <cmath>

namespace tavix::live {

StageEditorSelection StageEditorSelection::ofObjectId(const QString &objectId)
{
    // Region ids are tried before box ids, and an id that matches neither becomes the background,
    // so unknown or stale ids never fail.
    if (auto r = stageRegionFromObjectId(objectId))
        return ofRegion(*r);
    if (auto b = stageBoxIdFromObjectId(objectId))
        return ofBox(*b);
    return background();
}

QString StageEditorSelection::objectId() const
{
    switch (kind) {
    case StageEditorSelectionKind::region:
        return stageRegionObjectId(region);
    case StageEditorSelectionKind::box:
        return stageBoxObjectId(boxId);
    case StageEditorSelectionKind::background:
        break;
    }
    // The background has no object id, so this returns an empty string.
    return {};
}

StageRegionGeometry stageResizeGeometry(const StageRegionGeometry &g, StageResizeHandle handle, double du, double dv)
{
    // Each handle moves only the edges it touches, and the opposite edges stay put. Example:
    // topLeft on {0.1, 0.1, 0.3, 0.2} with du 0.05 and dv 0.02 gives {0.15, 0.12, 0.25, 0.18}, and
    // the right and bottom edges stay at 0.4 and 0.3.
    StageRegionGeometry r = g;
    switch (handle) {
    case StageResizeHandle::topLeft:
        r = {g.x + du, g.y + dv, g.w - du, g.h - dv};
        break;
    case StageResizeHandle::top:
        r = {g.x, g.y + dv, g.w, g.h - dv};
        break;
    case StageResizeHandle::topRight:
        r = {g.x, g.y + dv, g.w + du, g.h - dv};
        break;
    case StageResizeHandle::left:
        r = {g.x + du, g.y, g.w - du, g.h};
        break;
    case StageResizeHandle::right:
        r = {g.x, g.y, g.w + du, g.h};
        break;
    case StageResizeHandle::bottomLeft:
        r = {g.x + du, g.y, g.w - du, g.h + dv};
        break;
    case StageResizeHandle::bottom:
        r = {g.x, g.y, g.w, g.h + dv};
        break;
    case StageResizeHandle::bottomRight:
        r = {g.x, g.y, g.w + du, g.h + dv};
        break;
    }
    // If a drag makes the width or height smaller than clamp's minimum, clamp grows the size from
    // x or y. In that case the edge opposite the handle no longer stays exactly put.
    return r.clamp();
}

StageRegionGeometry stageSnapGeometry(const StageRegionGeometry &g)
{
    // One grid step as a fraction: 16/1920 ≈ 0.00833 across and 16/1080 ≈ 0.01481 down. Example: x
    // 0.105 is 12.6 steps, which rounds to 13 steps, about 0.1083.
    const double sx = StageLayoutEditorModel::kGrid / 1920.0;
    const double sy = StageLayoutEditorModel::kGrid / 1080.0;
    const auto round = [](double v, double step) { return std::round(v / step) * step; };
    // A zero or tiny size would round to 0, so it is kept at one step at least. clamp then raises
    // it to its own larger minimum.
    return StageRegionGeometry{round(g.x, sx), round(g.y, sy), std::max(sx, round(g.w, sx)),
                               std::max(sy, round(g.h, sy))}
        .clamp();
}

QString stageObjectKindLabel(const StageEditorSelection &s)
{
    if (s.kind == StageEditorSelectionKind::box)
        return QStringLiteral("Box");
    if (s.kind == StageEditorSelectionKind::background)
        return QStringLiteral("Stage layout");
    // Only regions get here, because boxes and the background have already returned.
    switch (s.region) {
    case StageCanvasRegion::current:
    case StageCanvasRegion::next:
        return QStringLiteral("Slide text");
    case StageCanvasRegion::clock:
        return QStringLiteral("Clock object");
    case StageCanvasRegion::timer:
        return QStringLiteral("Timer object");
    case StageCanvasRegion::progress:
        return QStringLiteral("Progress bar");
    case StageCanvasRegion::message:
        return QStringLiteral("Message from the booth");
    case StageCanvasRegion::video:
        return QStringLiteral("Camera");
    default:
        return QStringLiteral("Text object");
    }
}

bool stageRegionHasText(StageCanvasRegion region)
{
    // Title, status and video are the only regions treated as having no text.
    return region != StageCanvasRegion::title && region != StageCanvasRegion::status &&
           region != StageCanvasRegion::video;
}

// ---------------------------------------------------------------------------

StageLayoutEditorModel::StageLayoutEditorModel(StageDisplaySettingsController &controller, core::Clock &clock,
                                               QObject *parent)
    : QObject(parent), m_controller(&controller), m_clock(clock)
{
    // Forwarding the controller's changed makes edits from any source, undo included, reach the
    // editor's listeners as the model's own changed.
    connect(&controller, &StageDisplaySettingsController::changed, this, &StageLayoutEditorModel::changed);
    // Editing starts at once, so every action below works on the draft and not on the stored
    // settings.
    controller.beginEditing();
}

StageLayoutEditorModel::~StageLayoutEditorModel()
{
    // The QPointer is null if the controller was destroyed. A disposed controller is left alone
    // too, so a replaced controller is never committed a second time.
    if (m_controller && !m_controller->isDisposed()) {
        // Disconnecting first keeps any changed signal that the commit sends from being forwarded
        // by a model that is being destroyed.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->commitEditing();
    }
}

StageDisplaySettingsController *StageLayoutEditorModel::controller() const
{
    return m_controller.data();
}

StageDisplaySettings StageLayoutEditorModel::working() const
{
    // Without a controller this is a default-made layout with the same defaults filled in, so
    // callers always get a layout to read.
    return m_controller ? m_controller->state().working().withDs4Defaults() : StageDisplaySettings().withDs4Defaults();
}

StageEditorSelection StageLayoutEditorModel::selection() const
{
    // The stored selection is kept as it is and only filtered here. A region that is hidden and
    // later shown again therefore reads as selected again.
    const StageDisplaySettings w = working();
    switch (m_selection.kind) {
    case StageEditorSelectionKind::box:
        return w.overlayBoxById(m_selection.boxId) ? m_selection : StageEditorSelection::background();
    case StageEditorSelectionKind::region:
        return w.isRegionShown(m_selection.region) ? m_selection : StageEditorSelection::background();
    case StageEditorSelectionKind::background:
        break;
    }
    return StageEditorSelection::background();
}

void StageLayoutEditorModel::select(const StageEditorSelection &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit changed();
}

// The background has no geometry, and a box id that is gone gives nullopt. A region always has a
// geometry, whether or not it is shown.
std::optional<StageRegionGeometry> StageLayoutEditorModel::geometryOf(const StageEditorSelection &s) const
{
    const StageDisplaySettings w = working();
    switch (s.kind) {
    case StageEditorSelectionKind::region:
        return w.geometryFor(s.region);
    case StageEditorSelectionKind::box:
        if (auto b = w.overlayBoxById(s.boxId))
            return b->geometry;
        return std::nullopt;
    case StageEditorSelectionKind::background:
        break;
    }
    return std::nullopt;
}

QString StageLayoutEditorModel::nameOf(const StageEditorSelection &s) const
{
    const StageDisplaySettings w = working();
    if (s.kind == StageEditorSelectionKind::region)
        return w.objectNameForRegion(s.region);
    if (s.kind == StageEditorSelectionKind::box)
        if (auto b = w.overlayBoxById(s.boxId))
            return b->name;
    // Both the background and a missing box fall through to the layout's own display name.
    return w.displayName();
}

QList<QString> StageLayoutEditorModel::framedObjectIds(const ManagedOutputScene &preview) const
{
    const StageDisplaySettings w = working();
    // A region gets a frame only when it is shown and its preview has something to draw. Title and
    // status never get one.
    const auto framed = [&](StageCanvasRegion r) {
        if (!w.isRegionShown(r))
            return false;
        switch (r) {
        case StageCanvasRegion::progress:
            return preview.stageLook.slideCount > 0;
        case StageCanvasRegion::groupName:
            return !preview.stageLook.currentName.isEmpty();
        case StageCanvasRegion::clock:
            // The stage look's clock label wins when it is not empty, with the scene's clock label
            // as the fallback. A label of only whitespace counts as empty.
            return !(preview.stageLook.clockLabel.isEmpty() ? preview.clockLabel : preview.stageLook.clockLabel)
                        .trimmed()
                        .isEmpty();
        case StageCanvasRegion::timer:
            return !preview.timerLabel.trimmed().isEmpty();
        case StageCanvasRegion::title:
        case StageCanvasRegion::status:
            return false;
        default:
            return true;
        }
    };
    QList<QString> out;
    const QList<QString> order = w.resolvedObjectOrder();
    // Walking the resolved order from its end reverses it, so the result runs the other way round
    // from resolvedObjectOrder.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Ids that are neither a region nor a box are skipped. Boxes count only when they still
        // exist and are visible.
        if (auto r = stageRegionFromObjectId(*it)) {
            if (framed(*r))
                out.append(*it);
        } else if (auto id = stageBoxIdFromObjectId(*it)) {
            if (auto b = w.overlayBoxById(*id); b && b->visible)
                out.append(*it);
        }
    }
    return out;
}

QSet<StageCanvasRegion> StageLayoutEditorModel::regionsWithIssues() const
{
    QSet<StageCanvasRegion> out;
    // A region with several issues is listed once, because the result is a set.
    for (const StageTextIssue &i : stageTextIssues(working()))
        out.insert(i.region);
    return out;
}

ManagedOutputScene StageLayoutEditorModel::previewScene(const ManagedOutputScene &live) const
{
    // The live scene is copied and then forced into a stage confidence scene. Placeholders fill an
    // empty body and an empty or hidden message, so every region has content to lay out.
    ManagedOutputScene s = live;
    s.role = ManagedOutputRole::stage;
    s.kind = ManagedOutputSceneKind::stageConfidence;
    if (s.body.trimmed().isEmpty())
        s.body = QStringLiteral("Nothing live");
    if (!s.overlayVisible || s.overlayMessage.trimmed().isEmpty())
        s.overlayMessage = QStringLiteral("Messages from the booth show here");
    s.overlayVisible = true;
    s.stageLayoutPreset = StageLayoutPreset::presenter;
    s.stageShowCurrentSlideText = s.stageShowNextSlideText = s.stageShowPresentationTitle = s.stageShowClock =
        s.stageShowTimer = s.stageShowLabels = true;
    // This is the raw working draft, without the defaults that working() adds.
    s.stageSettings = m_controller ? m_controller->state().working() : StageDisplaySettings();
    // A blank live timer label counts as no phase at all.
    const std::optional<StageTimerPhase> livePhase =
        s.timerLabel.trimmed().isEmpty() ? std::nullopt : std::optional(stageTimerPhase(s.timerLabel));
    // The label is replaced only when the chosen state differs from the live phase, so a matching
    // state shows the live countdown. Example: running is chosen while the live phase is
    // underMinute, so the label becomes formatCountdown(298999, hours).
    if (m_timerState && m_timerState != livePhase) {
        const bool hours = s.stageSettings.timerFormat == StageTimerFormat::hmmss;
        // Each phase gets a fixed sample value. The phase that is neither running nor underMinute
        // gets the negative one.
        const std::int64_t ms = *m_timerState == StageTimerPhase::running       ? 298'999
                                : *m_timerState == StageTimerPhase::underMinute ? 42'000
                                                                                : -72'000;
        s.timerLabel = formatCountdown(ms, hours);
    }
    return s;
}

// ---- view settings ----

void StageLayoutEditorModel::setSnapToGrid(bool on)
{
    // std::exchange returns the old value, so changed is emitted only when the value really
    // changes. The same holds for the three setters below.
    if (std::exchange(m_snap, on) != on)
        emit changed();
}

void StageLayoutEditorModel::setShowGuides(bool on)
{
    if (std::exchange(m_guides, on) != on)
        emit changed();
}

void StageLayoutEditorModel::setZoom(std::optional<double> zoom)
{
    if (std::exchange(m_zoom, zoom) != zoom)
        emit changed();
}

void StageLayoutEditorModel::setTimerState(std::optional<StageTimerPhase> state)
{
    if (std::exchange(m_timerState, state) != state)
        emit changed();
}

// ---- actions ----

void StageLayoutEditorModel::setGeometry(const StageEditorSelection &s, const StageRegionGeometry &geometry)
{
    if (!m_controller)
        return;
    // Background selections are ignored. Both kinds are clamped here, so callers may pass raw drag
    // results.
    if (s.kind == StageEditorSelectionKind::region)
        m_controller->setRegionGeometry(s.region, geometry.clamp());
    else if (s.kind == StageEditorSelectionKind::box)
        m_controller->setOverlayBoxGeometry(s.boxId, geometry.clamp());
}

void StageLayoutEditorModel::addRectangle()
{
    if (!m_controller)
        return;
    // The new box is selected at once, which emits changed a second time after the controller's
    // own change.
    const StageOverlayBox box = m_controller->addOverlayBox();
    select(StageEditorSelection::ofBox(box.id));
}

void StageLayoutEditorModel::deleteRegion(StageCanvasRegion region)
{
    // The stored selection is cleared first. Otherwise it would point at the region again if that
    // region were shown later.
    select(StageEditorSelection::background());
    setRegionShown(region, false);
}

void StageLayoutEditorModel::deleteBox(const QString &boxId)
{
    if (!m_controller)
        return;
    m_controller->removeOverlayBox(boxId);
    // This compares the stored selection, not the resolved one, so a stale box selection is
    // cleared too.
    if (m_selection == StageEditorSelection::ofBox(boxId))
        select(StageEditorSelection::background());
}

void StageLayoutEditorModel::removeSelection()
{
    const StageEditorSelection s = selection();
    if (s.kind == StageEditorSelectionKind::region)
        deleteRegion(s.region);
    else if (s.kind == StageEditorSelectionKind::box)
        deleteBox(s.boxId);
}

void StageLayoutEditorModel::duplicateSelection()
{
    const StageEditorSelection s = selection();
    if (!m_controller || s.kind != StageEditorSelectionKind::box)
        return;
    auto box = working().overlayBoxById(s.boxId);
    if (!box)
        return;
    // The copy's id comes from the clock's microsecond time, so duplicates made at different
    // instants get different ids.
    box->id = QStringLiteral("box_%1").arg(m_clock.nowUs());
    // The offset is 16 design pixels right and down. clamp keeps a copy of a box at the edge
    // inside the canvas.
    box->geometry = box->geometry.translated(16.0 / 1920.0, 16.0 / 1080.0).clamp();
    m_controller->addOverlayBox(*box);
    select(StageEditorSelection::ofBox(box->id));
}

bool StageLayoutEditorModel::nudge(double dxPx, double dyPx)
{
    const StageEditorSelection s = selection();
    const auto g = geometryOf(s);
    if (s.isBackground() || !g)
        return false;
    // Pixels become fractions of the canvas. Example: a 1 px nudge right adds 1/1920 ≈ 0.00052 to
    // x.
    setGeometry(s, g->translated(dxPx / 1920.0, dyPx / 1080.0).clamp());
    return true;
}

void StageLayoutEditorModel::snap(const StageEditorSelection &s)
{
    // While snap to grid is off this does nothing, so callers may call it after every drag.
    if (!m_snap)
        return;
    if (const auto g = geometryOf(s))
        setGeometry(s, stageSnapGeometry(*g));
}

void StageLayoutEditorModel::dropRegion(StageCanvasRegion region, QPointF point)
{
    if (!m_controller)
        return;
    const StageRegionGeometry g = working().geometryFor(region);
    // The region keeps its size and is centred on the point, with the result kept inside the
    // canvas. Example: w 0.3 and point x 0.95 give 0.8, which is clamped to 0.7.
    const double x = std::clamp(point.x() - g.w / 2, 0.0, 1.0 - g.w);
    const double y = std::clamp(point.y() - g.h / 2, 0.0, 1.0 - g.h);
    m_controller->setRegionGeometry(region, StageRegionGeometry{x, y, g.w, g.h});
    // The region is shown only when it is hidden, which avoids an extra controller call when it is
    // already shown.
    if (!working().isRegionShown(region))
        setRegionShown(region, true);
    select(StageEditorSelection::ofRegion(region));
}

void StageLayoutEditorModel::setRegionShown(StageCanvasRegion region, bool shown)
{
    if (m_controller)
        m_controller->setRegionShown(region, shown);
}

bool StageLayoutEditorModel::done()
{
    // Without a controller (a library switch took it) there is nothing to keep.
    if (m_controller && !m_controller->state().issues().isEmpty())
        return false;
    // Closing is left to whoever handles closeRequested. The true result tells the caller that the
    // request went out.
    emit closeRequested();
    return true;
}

void StageLayoutEditorModel::undo()
{
    // Without a controller, undo and redo do nothing.
    if (m_controller)
        m_controller->undo();
}

void StageLayoutEditorModel::redo()
{
    if (m_controller)
        m_controller->redo();
}

} // namespace tavix::live

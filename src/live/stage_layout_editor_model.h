#pragma once
// What the stage layout editor works with besides the settings controller:
// the selection, the view settings (snap, guides, zoom, the previewed timer
// state) and the editor's actions on objects (move, resize, snap to the
// 16 px grid, drop, nudge, duplicate, hide or delete). The widgets only turn
// pointer and key input into these calls.
//
// Design space: geometry is a fraction of the 1920 x 1080 stage canvas;
// every geometry the editor produces is clamped (at least 5 % x 4 % of the
// canvas, inside it).
//
// The editor edits the controller's draft: it begins editing when made and
// commits when it goes (every way out keeps the edits). A controller that was
// replaced by a library switch has committed already and is left alone.
//
// Threads: UI thread only.
#include "core/clock.h"
#include "live/output_scene.h"
#include "live/stage_display.h"
#include "live/stage_display_settings_controller.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>

#include <optional>

namespace tavix::live {

enum class StageEditorSelectionKind { background, region, box };

struct StageEditorSelection {
    StageEditorSelectionKind kind = StageEditorSelectionKind::background;
    StageCanvasRegion region = StageCanvasRegion::current;
    QString boxId;

    static StageEditorSelection background() { return {}; }
    static StageEditorSelection ofRegion(StageCanvasRegion r) { return {StageEditorSelectionKind::region, r, {}}; }
    static StageEditorSelection ofBox(const QString &id)
    {
        return {StageEditorSelectionKind::box, StageCanvasRegion::current, id};
    }
    static StageEditorSelection ofObjectId(const QString &objectId);
    QString objectId() const; // empty for background
    bool isBackground() const { return kind == StageEditorSelectionKind::background; }
    bool operator==(const StageEditorSelection &) const = default;
};

enum class StageResizeHandle { topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight };

// The geometry after dragging a handle by (du, dv) fractions, clamped.
StageRegionGeometry stageResizeGeometry(const StageRegionGeometry &g, StageResizeHandle handle, double du, double dv);
// Rounded to the 16 px grid (16/1920 across, 16/1080 down; width and height
// at least one step), clamped.
StageRegionGeometry stageSnapGeometry(const StageRegionGeometry &g);
// "Slide text", "Clock object", ..., "Box" for boxes.
QString stageObjectKindLabel(const StageEditorSelection &selection);
bool stageRegionHasText(StageCanvasRegion region);

class StageLayoutEditorModel : public QObject {
    Q_OBJECT
public:
    static constexpr double kGrid = 16.0;

    // Begins editing at once; commits when destroyed.
    StageLayoutEditorModel(StageDisplaySettingsController &controller, core::Clock &clock, QObject *parent = nullptr);
    ~StageLayoutEditorModel() override;

    // Null once the controller is gone (a library switch).
    StageDisplaySettingsController *controller() const;
    // The working layout with the display defaults filled in.
    StageDisplaySettings working() const;
    // The selection resolved against the working layout: a box that is gone
    // or a region that is hidden reads as the background.
    StageEditorSelection selection() const;
    void select(const StageEditorSelection &selection);

    std::optional<StageRegionGeometry> geometryOf(const StageEditorSelection &selection) const;
    QString nameOf(const StageEditorSelection &selection) const;
    // Object ids that get an editable frame, bottom to top (the frontmost
    // last, so it takes the pointer first).
    QList<QString> framedObjectIds(const ManagedOutputScene &preview) const;
    // Regions with a text issue in the working layout.
    QSet<StageCanvasRegion> regionsWithIssues() const;

    // The live stage scene as the canvas previews it: the working layout,
    // the message always visible, a sample countdown for the chosen state.
    ManagedOutputScene previewScene(const ManagedOutputScene &live) const;

    // ---- view settings ----
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on);
    bool showGuides() const { return m_guides; }
    void setShowGuides(bool on);
    std::optional<double> zoom() const { return m_zoom; }
    void setZoom(std::optional<double> zoom);
    double fitScale() const { return m_fitScale; }
    void setFitScale(double scale) { m_fitScale = scale; }
    std::optional<StageTimerPhase> timerState() const { return m_timerState; }
    void setTimerState(std::optional<StageTimerPhase> state);

    // ---- actions ----
    void setGeometry(const StageEditorSelection &selection, const StageRegionGeometry &geometry);
    void addRectangle();
    void deleteRegion(StageCanvasRegion region);
    void deleteBox(const QString &boxId);
    // Hides the selected region or deletes the selected box.
    void removeSelection();
    // Copies the selected box 16 px right and down (regions are not copied).
    void duplicateSelection();
    // Moves the selection by design pixels; false with the background
    // selected (the key is left to others).
    bool nudge(double dxPx, double dyPx);
    // Runs the snap step on the object (while snap to grid is on).
    void snap(const StageEditorSelection &selection);
    // Centres the region on the point (fractions), shows and selects it.
    void dropRegion(StageCanvasRegion region, QPointF point);
    void setRegionShown(StageCanvasRegion region, bool shown);
    // Closes (closeRequested) only while no layout has a text issue.
    bool done();
    void undo();
    void redo();

signals:
    void changed();
    void closeRequested();

private:
    QPointer<StageDisplaySettingsController> m_controller;
    core::Clock &m_clock;
    StageEditorSelection m_selection;
    bool m_snap = true;
    bool m_guides = false;
    std::optional<double> m_zoom;
    double m_fitScale = 0.45;
    std::optional<StageTimerPhase> m_timerState;
};

} // namespace tavix::live

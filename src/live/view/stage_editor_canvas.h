#pragma once
// The stage layout editor's canvas: the stage display drawn from the preview
// scene at the fit (or chosen) scale, one editable frame per shown object
// (dashed, or solid with eight handles and a size tag when selected), the
// guides, and the pointer work: tap selects, dragging the body moves,
// dragging a handle resizes, release snaps to the 16 px grid, right-click
// offers "Delete", and regions dragged from the objects panel drop here.
//
// Keys are the editor screen's; the canvas leaves them to its parent.
//
// Threads: UI thread only.
#include "live/stage_layout_editor_model.h"

#include <QWidget>

#include <optional>

namespace tavix::live {

// The drag payload of an objects-panel row: the region's name.
inline constexpr const char *kStageRegionMimeType = "application/x-tavix-stage-region";

class StageEditorCanvas : public QWidget {
    Q_OBJECT
public:
    explicit StageEditorCanvas(StageLayoutEditorModel &model, QWidget *parent = nullptr);

    void setLiveScene(const ManagedOutputScene &scene);
    const ManagedOutputScene &liveScene() const { return m_live; }
    // Where the 1920 x 1080 canvas is drawn, in widget pixels.
    QRectF canvasRect() const;
    double canvasScale() const;
    // The frame of an object in widget pixels (empty when it has none).
    QRectF frameRect(const QString &objectId) const;
    QRectF handleRect(const QString &objectId, StageResizeHandle handle) const;
    // The size tag of the selected object ("Current · 1104 × 280").
    QString sizeTag() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Drag {
        StageEditorSelection target;
        std::optional<StageResizeHandle> handle; // none: moving
        QPointF start;
        StageRegionGeometry from;
        bool moved = false;
    };
    QRectF toWidget(const StageRegionGeometry &g) const;
    std::optional<StageEditorSelection> objectAt(QPointF pos) const;
    std::optional<StageResizeHandle> handleAt(QPointF pos) const;
    void updateCursor(QPointF pos);
    void syncSize();

    StageLayoutEditorModel &m_model;
    ManagedOutputScene m_live;
    std::optional<Drag> m_drag;
};

} // namespace tavix::live

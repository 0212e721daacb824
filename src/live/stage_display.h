#pragma once
// The stage display: the picture performers see on the stage screen, drawn
// from one stage output scene (its stageSettings layout and stageLook live
// values) into any box. The stage output window, the operator's stage
// monitors, the off-screen renderer, the Setup preview and the stage layout
// editor's canvas all call paintStageDisplay; only the box differs.
//
// Geometry: region rectangles are the layout's fractions of the box, so they
// stretch with it; text and decoration sizes are 1080-line pixels times
// scale = min(width / 1920, height / 1080) ("units" below).
//
// Flow mode: when the current and next slide both show and both sit at
// their display-default places, one block stacks them and shares the height
// between them (the current text shrinks before the next one loses lines).
//
// Nothing is kept between paints except a small cache of text-fit results
// (the stage repaints every second for its clock).
//
// Threads: any thread that may paint QImages (the fit cache is guarded).
#include "live/output_scene.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tavix::live {

enum class StageTimerPhase { running, underMinute, overTime };

// The phase of a countdown text: "+" or "-" in front, or exactly zero, is
// over time; under 60 s is under a minute; anything unreadable is running.
StageTimerPhase stageTimerPhase(const QString &countdownText);

// The text unchanged when it has at most n lines (split at line feeds), else
// its first n lines with trailing white space removed and "…" after them.
QString stageFirstLines(const QString &text, int n);

// The face of a stage font at a pixel size (StageFont's families and weights;
// the monospaced one is "SF Mono", which the shipped fonts stand in for).
QFont stageFont(StageFont font, double pixelSize);

// The size at which the current-slide text is drawn: the start size when the
// text wrapped at maxWidth (line height 8/7) is at most maxHeight high,
// else the result of a 12-step halving search down to minSize.
double stageFitTextSize(const QString &text, StageFont font, double startSize, double maxHeight, double maxWidth,
                        double minSize);
// Drops the cached fits (benchmarks measure the cold path with it).
void clearStageFitCache();

// What paintStageDisplay places, in drawing order (bottom to top).
struct StagePlacedObject {
    QString objectId; // "region:<name>" or "box:<id>"
    QRectF rect;
};

struct StageDisplayPlan {
    double scale = 1.0;
    bool flowMode = false;
    // Regions and boxes in drawing order; the flow block is filed under the
    // current region's id.
    QList<StagePlacedObject> objects;
    // The message band, drawn above everything.
    std::optional<QRectF> band;
    QString nextText; // "No next slide" when the scene has none
    StageTimerPhase timerPhase = StageTimerPhase::running;
};

StageDisplayPlan planStageDisplay(const QRectF &box, const ManagedOutputScene &scene);

// Paints the stage display of scene over box (clipped to it).
void paintStageDisplay(QPainter &painter, const QRectF &box, const ManagedOutputScene &scene);

} // namespace tavix::live

#pragma once
// What an output window paints: the audience picture (slide, media, props,
// message) with the transition between two prepared scenes, or the stage
// texts. Pure QtGui; the window hosts it and repaints while it animates.
#include "core/clock.h"
#include "live/audience_layer_views.h"
#include "live/output_management.h"
#include "output/configure_reader.h"
#include "output/native_projection_sync.h"

#include <QPainter>
#include <QRectF>
#include <QString>

#include <memory>

namespace tavix::output {

class DrawnOutputContent {
public:
    // services: where pictures and file presence come from (null: shared).
    DrawnOutputContent(live::ManagedOutputRole role, const core::Clock &clock,
                       live::AudienceViewServices services = {});
    ~DrawnOutputContent();
    DrawnOutputContent(const DrawnOutputContent &) = delete;
    DrawnOutputContent &operator=(const DrawnOutputContent &) = delete;

    // Takes what the window knows after a configure (stores it; starts or
    // replaces the transition when the prepared scene's descriptor changes).
    void apply(const OutputConfigure &configure);
    // The host repaints (~60 Hz timer) while true.
    bool isAnimating() const;
    // Before the first apply the window is transparent and empty.
    bool isConfigured() const;
    // Paints the whole window content into bounds (logical pixels): black
    // when configured and no native video shows, transparent otherwise.
    void paint(QPainter &painter, const QRectF &bounds) const;
    // Paints the next slide of the configure's preload list that has no
    // ready picture yet, so that its going live paints from one. The host
    // calls it while idle, once per turn, until it answers false (nothing
    // left, or no size known before the first paint).
    bool prepareAhead();

    // Token of the scene last applied (for the frame report).
    QString activationToken() const;

    // What the last sync of an audience window decided (default for stage).
    const NativeProjectionSnapshot &nativeProjection() const;
    // The transition surface's packet (current and outgoing scene).
    AudienceRenderPacket renderPacket() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tavix::output

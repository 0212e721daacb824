#pragma once
// The audience picture's change from one scene to the next: the outgoing
// scene stays on screen while the incoming one fades or slides in. A scene
// whose descriptor equals the current one's replaces it in place without a
// transition; a cut swaps at once. Progress comes from the clock, so a
// window repaints while isAnimating() and tests move a fake clock.
#include "core/clock.h"
#include "live/audience_layer_views.h"
#include "output/native_projection_sync.h"
#include "slides/presentation_transition.h"

#include <QImage>
#include <QRectF>

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace tavix::output {

// A descriptor and the view that draws its scene.
struct PreparedAudienceScene {
    AudiencePreparedSceneDescriptor descriptor;
    std::variant<live::AudienceSlideLayerView, live::AudienceAnnouncementLayerView> view;

    void paint(QPainter &painter, const QRectF &box) const;
};

// The easing of a running transition: the cubic Bézier (0.215, 0.61, 0.355, 1).
double transitionEaseOut(double t);

class PreparedAudienceTransitionSurface {
public:
    explicit PreparedAudienceTransitionSurface(const core::Clock &clock);

    // The window's transition and prepared scene after a configure.
    void update(const live::PresentationTransition &transition, std::optional<PreparedAudienceScene> scene);

    // A transition between two scenes is under way.
    bool isAnimating() const;
    // Still animating, or the settled picture after a transition has not
    // been painted yet (a host that stops repainting on isAnimating() alone
    // could leave a nearly finished frame on screen).
    bool needsRepaint() const { return isAnimating() || m_settledFramePending; }
    // Linear progress of the running transition (1 when none runs).
    double progress() const;
    const std::optional<PreparedAudienceScene> &current() const { return m_current; }
    // The outgoing scene while a transition runs.
    const PreparedAudienceScene *outgoing() const;
    AudienceRenderPacket packet() const;

    // What lies under bounds when paint() is called: a fade mixes straight
    // into the target when nothing drawn there must show through it.
    enum class Below { drawnLayers, nothing };
    void paint(QPainter &painter, const QRectF &bounds, Below below = Below::drawnLayers) const;

    // Paints scene ahead, at the size the window last painted at, into the
    // pictures kept ready (with the scenes shown last), so that its going
    // live paints from a ready picture. False when nothing was painted: no
    // paint yet, a scene that is not kept (announcements, videos, no
    // slide), or one already ready.
    bool prepare(const PreparedAudienceScene &scene) const;
    // Whether scene's picture at the last painted size is ready.
    bool isPrepared(const PreparedAudienceScene &scene) const;

    // Pictures kept ready at most: the one shown, the one before it and the
    // three slides that follow.
    static constexpr std::size_t kReadyPictures = 5;

private:
    struct Layer {
        std::uint64_t revision = 0;
        QSize size;
        QImage image;
    };
    const QImage &layerImage(Layer &layer, const PreparedAudienceScene &scene, std::uint64_t revision,
                             const QRectF &bounds, double deviceScale) const;

    const core::Clock &m_clock;
    bool m_started = false;
    live::PresentationTransition m_transition;
    int m_controllerDurationMs = 0;
    int m_runDurationMs = 0;
    std::int64_t m_runStartMs = 0;
    std::optional<PreparedAudienceScene> m_current;
    std::optional<PreparedAudienceScene> m_previous;
    std::uint64_t m_currentRevision = 0;
    std::uint64_t m_previousRevision = 0;
    std::uint64_t m_nextRevision = 1;
    mutable bool m_settledFramePending = false;
    // Pictures of both scenes, kept for the frames of one transition.
    mutable Layer m_incomingLayer;
    mutable Layer m_outgoingLayer;
    // The two pictures mixed, for fades (kept between them).
    mutable QImage m_blend;
    // Where the window was last painted (device pixels per logical one).
    mutable QRectF m_paintedBounds;
    mutable double m_paintedScale = 0.0;
    struct ReadyPicture {
        QByteArray key;
        QImage image;
    };
    // Most recently used first.
    mutable std::vector<ReadyPicture> m_ready;
    QImage takeReady(const QByteArray &key) const;
    void keepReady(const QByteArray &key, const QImage &image) const;
};

} // namespace tavix::output

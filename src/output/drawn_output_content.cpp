/*
 * Turns the last configure into pixels for one output window. apply copies the configure into the
 * private State. For an audience window it also runs NativeProjectionSync, which yields the video
 * decisions and the scene descriptor, and hands the transition and the prepared scene to the
 * transition surface. paint clears the window, then draws either the stage display from the stored
 * texts or the audience layers stacked around that surface. prepareAhead uses idle turns to paint
 * preload slides into the surface. Nothing paints, animates or prepares before the first apply.
 */
#include "output/drawn_output_content.h"

#include "live/audience_paint.h"
#include "live/stage_display.h"
#include "output/prepared_transition_surface.h"

#include <QPainter>

#include <algorithm>

namespace tavix::output {

namespace {

// A value outside the three listed variants falls through the switch and gets the info colour.
QColor bannerColour(live::RuntimeMessageVariant variant)
{
    switch (variant) {
    case live::RuntimeMessageVariant::info:
        return QColor::fromRgba(0xFF223142);
    case live::RuntimeMessageVariant::warning:
        return QColor::fromRgba(0xFFB54436);
    case live::RuntimeMessageVariant::accent:
        return QColor::fromRgba(0xFF2563EB);
    }
    return QColor::fromRgba(0xFF223142);
}

// The operator's runtime message across the top of the window.
void paintOverlayBanner(QPainter &painter, const QRectF &bounds, const QString &message,
                        live::RuntimeMessageVariant variant)
{
    live::TextBlockStyle style;
    style.size = 22;
    style.weight = 700;
    style.lineHeight = 1.1;
    style.color = Qt::white;
    style.align = Qt::AlignHCenter;
    // The 48 is the outer margin, 24 px on each side. The 36 is the box's inner padding, 18 px on
    // each side. A 1920 px window leaves 1836 px for text, and a window narrower than 84 px gives
    // zero rather than a negative width.
    const double maxText = std::max(0.0, bounds.width() - 48 - 36);
    const QSizeF text = live::measureTextBlock(message, style, maxText);
    // Centred horizontally and 24 px below the top. The box is the measured text plus the same 18
    // px side and 12 px top and bottom padding that adjusted() takes off again before the text is
    // drawn.
    const QRectF box(bounds.center().x() - (text.width() + 36) / 2, bounds.top() + 24, text.width() + 36,
                     text.height() + 24);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = bannerColour(variant);
    fill.setAlphaF(0.92f);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
    live::paintTextBlock(painter, box.adjusted(18, 12, -18, -12), message, style);
    painter.restore();
}

// The stage window's scene: the next body as its subtitle, no slide, no
// audience layers and no activation token.
live::ManagedOutputScene stageSceneOf(const OutputConfigure &c)
{
    // Starts from the full conversion and then clears every slide, id, transition, preload, token
    // and layer field, so a configure carrying a live slide or layers cannot reach
    // paintStageDisplay.
    live::ManagedOutputScene s = c.toScene(live::ManagedOutputRole::stage);
    s.role = live::ManagedOutputRole::stage;
    s.kind = live::ManagedOutputSceneKind::stageConfidence;
    s.subtitle = c.nextBody;
    s.preloadSlides.clear();
    s.activationToken.clear();
    s.slideId.reset();
    s.presentationId.reset();
    s.deckId.reset();
    s.slide.reset();
    s.transition.reset();
    s.mediaLayer.reset();
    s.propsLayer.reset();
    s.messageLayer.reset();
    s.announcementLayer.reset();
    return s;
}

} // namespace

struct DrawnOutputContent::State {
    State(live::ManagedOutputRole r, const core::Clock &c, live::AudienceViewServices s)
        : role(r), services(s), sync(r), surface(c)
    {}

    live::ManagedOutputRole role;
    live::AudienceViewServices services;
    bool configured = false;
    OutputConfigure configure;
    // Kept apart from configure so that slideView takes the slide as an argument, which lets
    // prepareAhead send preload slides through the same view.
    std::optional<slides::Slide> slide;
    // sync is only called for audience windows. A stage window keeps the default-constructed
    // snapshot.
    NativeProjectionSync sync;
    NativeProjectionSnapshot snapshot;
    PreparedAudienceTransitionSurface surface;

    std::optional<PreparedAudienceScene> preparedScene() const;
    live::AudienceSlideLayerView slideView(const std::optional<slides::Slide> &shown) const;
    void paintAudience(QPainter &painter, const QRectF &bounds) const;
};

std::optional<PreparedAudienceScene> DrawnOutputContent::State::preparedScene() const
{
    // Without a descriptor, sync found neither an announcement nor a slide or active slides layer,
    // so the surface is given no scene.
    if (!snapshot.descriptor)
        return std::nullopt;
    const bool nativeBackground = snapshot.backgroundDecision.isNative();
    // The announcement view needs both the announcement kind and a layer that is still present.
    // Otherwise the stored slide is shown under the same descriptor.
    if (snapshot.descriptor->kind == AudiencePreparedSceneKind::announcement && configure.announcementLayer) {
        live::AudienceAnnouncementLayerView view;
        view.announcement = *configure.announcementLayer;
        view.screenName = configure.screenName;
        view.nativeVideoPaths = nativeBackground;
        view.services = services;
        return PreparedAudienceScene{*snapshot.descriptor, view};
    }
    return PreparedAudienceScene{*snapshot.descriptor, slideView(slide)};
}

live::AudienceSlideLayerView DrawnOutputContent::State::slideView(const std::optional<slides::Slide> &shown) const
{
    live::AudienceSlideLayerView view;
    view.slide = shown;
    view.transparentVideoBackground = true;
    view.title = configure.title;
    view.subtitle = configure.subtitle;
    view.body = configure.body;
    view.screenName = configure.screenName;
    view.nativeVideoPaths = snapshot.backgroundDecision.isNative();
    view.services = services;
    return view;
}

void DrawnOutputContent::State::paintAudience(QPainter &painter, const QRectF &bounds) const
{
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    // Only when neither a media layer nor a current prepared picture will cover the bounds. After
    // that, layers paint from bottom to top: media, surface, props, message, banner.
    if (!configure.mediaLayer && !surface.current())
        painter.fillRect(bounds, Qt::black);
    if (configure.mediaLayer) {
        live::AudienceMediaLayerView{*configure.mediaLayer, snapshot.mediaLayerDecision.isNative(), true, false,
                                     services}
            .paint(painter, bounds);
    }
    // Without a media layer, only the fill of paint() lies under the slides.
    surface.paint(painter, bounds,
                  configure.mediaLayer ? PreparedAudienceTransitionSurface::Below::drawnLayers
                                       : PreparedAudienceTransitionSurface::Below::nothing);
    if (configure.propsLayer)
        live::AudiencePropsLayerView{*configure.propsLayer, services}.paint(painter, bounds);
    if (configure.messageLayer)
        live::AudienceMessageLayerView{*configure.messageLayer}.paint(painter, bounds);
    // A visible flag with only whitespace for text draws no banner.
    if (configure.overlayVisible && !configure.overlayMessage.trimmed().isEmpty())
        paintOverlayBanner(painter, bounds, configure.overlayMessage, configure.overlayVariant);
    painter.restore();
}

DrawnOutputContent::DrawnOutputContent(live::ManagedOutputRole role, const core::Clock &clock,
                                       live::AudienceViewServices services)
    : m_state(std::make_unique<State>(role, clock, services))
{}

DrawnOutputContent::~DrawnOutputContent() = default;

void DrawnOutputContent::apply(const OutputConfigure &configure)
{
    State &s = *m_state;
    s.configure = configure;
    s.slide = configure.slide;
    s.configured = true;
    // Stage windows stop after storing, so their snapshot and surface packet are never updated.
    if (s.role != live::ManagedOutputRole::audience)
        return;
    NativeProjectionInputs inputs;
    inputs.announcement = configure.announcementLayer;
    inputs.mediaLayer = configure.mediaLayer;
    inputs.slide = configure.slide;
    inputs.activationToken = configure.activationToken;
    inputs.title = configure.title;
    inputs.subtitle = configure.subtitle;
    inputs.body = configure.body;
    inputs.slidesLayerActive = configure.slidesLayerActive;
    inputs.transition = configure.transition;
    inputs.profile = configure.performanceProfile;
    // sync answers nullopt only for non-audience roles, which were already excluded above, so
    // every audience apply replaces the snapshot.
    if (const auto snapshot = s.sync.sync(inputs))
        s.snapshot = *snapshot;
    // Must follow the snapshot update, because preparedScene reads the new descriptor and
    // background decision.
    s.surface.update(configure.transition, s.preparedScene());
}

bool DrawnOutputContent::prepareAhead()
{
    const State &s = *m_state;
    if (!s.configured || s.role != live::ManagedOutputRole::audience)
        return false;
    // As many as are kept beside the scene shown and the one before it; more
    // would push each other out.
    const qsizetype count = std::min<qsizetype>(s.configure.preloadSlides.size(),
                                                qsizetype(PreparedAudienceTransitionSurface::kReadyPictures) - 2);
    // Each call paints at most one picture. The first prepare that answers true ends the call, and
    // a false moves on to the next slide.
    for (qsizetype i = 0; i < count; ++i) {
        const PreparedAudienceScene scene{{}, s.slideView(s.configure.preloadSlides.at(i))};
        if (s.surface.prepare(scene))
            return true;
    }
    return false;
}

bool DrawnOutputContent::isAnimating() const
{
    // An unconfigured window never asks for repaints, whatever the surface reports.
    return m_state->configured && m_state->surface.needsRepaint();
}

bool DrawnOutputContent::isConfigured() const
{
    return m_state->configured;
}

void DrawnOutputContent::paint(QPainter &painter, const QRectF &bounds) const
{
    const State &s = *m_state;
    painter.save();
    // Source mode writes the fill's alpha as is, so the transparent fill clears what was there
    // instead of blending over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Black unless a native video shows through from below.
    const bool nativeVideo = s.snapshot.backgroundDecision.isNative() || s.snapshot.mediaLayerDecision.isNative();
    painter.fillRect(bounds, s.configured && !nativeVideo ? QColor(Qt::black) : QColor(Qt::transparent));
    painter.restore();
    if (!s.configured)
        return;
    if (s.role == live::ManagedOutputRole::stage) {
        live::paintStageDisplay(painter, bounds, stageSceneOf(s.configure));
        return;
    }
    s.paintAudience(painter, bounds);
}

QString DrawnOutputContent::activationToken() const
{
    return m_state->configure.activationToken;
}

const NativeProjectionSnapshot &DrawnOutputContent::nativeProjection() const
{
    return m_state->snapshot;
}

AudienceRenderPacket DrawnOutputContent::renderPacket() const
{
    return m_state->surface.packet();
}

} // namespace tavix::output

/*
 * Defines the value an output window renders. It holds the role and kind of scene, the text lines,
 * and the slide JSON together with the slides to preload. It also carries the clock and timer
 * labels, the overlay message, the audience layers, and the stage layout flags and look. Defaulted
 * equality compares every field, so a change in any one of them makes two scenes differ.
 */
#pragma once
// Everything one output window must show, gathered into one immutable value.
#include "live/audience_layers.h"
#include "live/output_management.h"
#include "live/stage_settings.h"
#include "slides/presentation_transition.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavix::live {

// presentation is the kind the audience derivation uses and stageConfidence the kind the stage
// derivation uses; the name function writes stageConfidence as "stageConfidence" and every other
// kind as "presentation".
enum class ManagedOutputSceneKind { presentation, stageConfidence };
QString managedOutputSceneKindName(ManagedOutputSceneKind kind);

// Colour of the operator's runtime message.
enum class RuntimeMessageVariant { info, warning, accent };
QString runtimeMessageVariantName(RuntimeMessageVariant variant);
// "warning" and "accent" exactly; anything else is info.
RuntimeMessageVariant runtimeMessageVariantFromName(const QString &name);

struct ManagedOutputScene {
    ManagedOutputRole role = ManagedOutputRole::audience;
    ManagedOutputSceneKind kind = ManagedOutputSceneKind::presentation;
    QString title;
    QString body;
    QString subtitle;
    QString statusLabel;
    std::optional<QString> slideId;
    std::optional<QString> presentationId;
    std::optional<QString> deckId;
    // The slide JSON the window draws; for the audience it may already have its background colour
    // cleared under a media layer, and it is empty when no slide is shown.
    std::optional<OJson> slide;
    QList<OJson> preloadSlides;
    // Taken from the live frame, or else from the first layer present in the order media, props,
    // message; the stage copies the audience's token.
    QString activationToken;
    QString clockLabel;
    QString timerLabel;
    QString overlayMessage;
    RuntimeMessageVariant overlayVariant = RuntimeMessageVariant::info;
    bool overlayVisible = false;
    std::optional<PresentationTransition> transition;
    std::optional<AudienceMediaLayerContent> mediaLayer;
    std::optional<AudiencePropsLayerContent> propsLayer;
    std::optional<AudienceMessageLayerContent> messageLayer;
    std::optional<AudienceAnnouncementLayerContent> announcementLayer;
    // These mirror the matching stageSettings fields and are filled only by the stage derivation;
    // audience scenes keep the defaults shown here.
    StageLayoutPreset stageLayoutPreset = StageLayoutPreset::presenter;
    bool stageShowCurrentSlideText = true;
    bool stageShowNextSlideText = true;
    bool stageShowPresentationTitle = true;
    bool stageShowClock = true;
    bool stageShowTimer = true;
    bool stageShowLabels = true;
    StageDisplaySettings stageSettings;
    StageLook stageLook;

    bool operator==(const ManagedOutputScene &) const = default;
};

} // namespace tavix::live

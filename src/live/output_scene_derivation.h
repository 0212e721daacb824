#pragma once
// The audience and stage scenes as pure functions of the live state. The
// providers (OutputSceneController) only collect the inputs.
#include "live/audience_layers.h"
#include "live/output_scene.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "slides/slide.h"
#include "songs/song.h"
#include "songs/song_slots.h"

#include <QTimeZone>

#include <optional>

namespace tavix::live {

// Colour of a slide group (ARGB); none for a slide without group.
std::optional<std::int64_t> slideGroupColor(const std::optional<slides::SlideGroup> &group);

// "09:05 AM" (12-hour, midnight is 12) and "21:05" (24-hour).
QString formatOutputClockLabel(std::int64_t epochMs, const QTimeZone &zone = QTimeZone::systemTimeZone());
QString formatStageClock(std::int64_t epochMs, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The live frame of the audience: its active scene, else the live content.
std::optional<PresentationFrame> audienceLiveFrame(const PresentationRuntimeState &runtime);

std::optional<ManagedOutputScene> deriveAudienceOutputScene(const PresentationRuntimeState &runtime,
                                                            const QString &clockLabel, const AudienceLayerState &layers,
                                                            const QString &timerLabel);

// Slide JSON with its background made transparent when a media layer is
// present and the slide has no image, video or colour of its own. Malformed
// JSON is passed through unchanged.
std::optional<OJson> effectiveAudienceSlideJson(const std::optional<OJson> &json, bool hasMedia);

StageLook stageLookForSlides(const StageLook &look, const QList<songs::SongSlot> &slotList,
                             const std::optional<QString> &key);

struct StageSceneInputs {
    QString clockLabel;
    // The deck the live slide belongs to. The caller resolves it from the live
    // frame's deck id, so opening another presentation while a slide is live
    // does not lose the live slide; slotList and song count only when this deck
    // is the one the workflow has open.
    std::optional<slides::SlideDeck> deck;
    StageLook look;
    QString messageText;
    RuntimeMessageVariant messageVariant = RuntimeMessageVariant::info;
    bool messageVisible = false;
    PresentationRuntimeState runtime;
    StageDisplaySettings stageSettings;
    std::optional<QList<songs::SongSlot>> songSlots;
    std::optional<songs::Song> song;
    QString timerLabel;
    ServiceWorkflowState workflow;
};

ManagedOutputScene deriveStageOutputScene(const StageSceneInputs &in);

} // namespace tavix::live

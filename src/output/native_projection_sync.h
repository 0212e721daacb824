#pragma once
// The audience window's choices after each configure: performance settings
// for video preloading, whether the slide's background video and the media
// layer's video play in native video layers or are drawn, the descriptor of
// the scene now shown (what the transition surface compares), and the render
// packet naming the current and previous scene.
//
// All values here are plain and compare by their fields. A decision that falls
// back to drawing names its reason ("nativeVideoUnavailable", ...).
#include "core/media/media_presence.h"
#include "core/settings/general_settings.h"
#include "live/audience_layers.h"
#include "live/output_management.h"
#include "slides/presentation_transition.h"
#include "slides/slide.h"

#include <QString>

#include <optional>

namespace tavix::output {

struct NativeProjectionPerformanceConfig {
    core::PerformanceProfile profile = core::PerformanceProfile::balanced;
    QString name;
    int preloadBudgetMs = 0;
    int maxPreloadPlayers = 0;

    bool operator==(const NativeProjectionPerformanceConfig &) const = default;
};

NativeProjectionPerformanceConfig resolveNativeProjectionPerformance(bool hasVideo, core::PerformanceProfile profile);

// A media-layer video, a background video (path or media key) or a visible
// video element with a file, none of them blank.
bool audienceProjectionHasVideoContent(const std::optional<live::AudienceMediaLayerContent> &mediaLayer,
                                       const std::optional<slides::Slide> &slide);

bool shouldPreferNativeAudienceBackgroundVideo(bool platformSupported, bool videoAvailable,
                                               live::ManagedOutputRole role, const std::optional<slides::Slide> &slide);
bool shouldPreferNativeAudienceMediaLayerVideo(const std::optional<live::AudienceMediaLayerContent> &mediaLayer,
                                               bool platformSupported, bool videoAvailable,
                                               live::ManagedOutputRole role);

// Where a video is shown: nowhere, in a native layer, or drawn by the window.
enum class AudienceVideoRenderPath { none = 0, native = 1, drawnFallback = 2 };
using AudienceBackgroundVideoRenderPath = AudienceVideoRenderPath;
using AudienceMediaLayerVideoRenderPath = AudienceVideoRenderPath;
QString audienceVideoRenderPathName(AudienceVideoRenderPath path); // "none", "native", "drawnFallback"

struct AudienceVideoRenderDecision {
    bool requested = false;
    bool eligible = false;
    AudienceVideoRenderPath renderPath = AudienceVideoRenderPath::none;
    std::optional<QString> fallbackReason;

    bool isNative() const { return renderPath == AudienceVideoRenderPath::native; }
    bool operator==(const AudienceVideoRenderDecision &) const = default;
};
using AudienceBackgroundVideoRenderDecision = AudienceVideoRenderDecision;
using AudienceMediaLayerVideoRenderDecision = AudienceVideoRenderDecision;

AudienceVideoRenderDecision resolveAudienceBackgroundVideoRenderDecision(bool activated, bool platformSupported,
                                                                         bool videoAvailable,
                                                                         live::ManagedOutputRole role,
                                                                         const std::optional<slides::Slide> &slide);
AudienceVideoRenderDecision
resolveAudienceMediaLayerVideoRenderDecision(const std::optional<live::AudienceMediaLayerContent> &mediaLayer,
                                             bool activated, bool platformSupported, bool videoAvailable,
                                             live::ManagedOutputRole role);
// Before a sync has run: "activated" when the background is preferred
// natively and its file is here.
AudienceVideoRenderDecision expectedAudienceBackgroundVideoDecision(bool platformSupported, bool videoAvailable,
                                                                    live::ManagedOutputRole role,
                                                                    const std::optional<slides::Slide> &slide,
                                                                    core::MediaPresence &presence);

// 0 for a cut, else the duration clamped to 120..2000 ms.
int backgroundVideoFadeMs(const live::PresentationTransition &transition);

enum class AudiencePreparedSceneKind { presentation = 0, announcement = 1 };
QString audiencePreparedSceneKindName(AudiencePreparedSceneKind kind); // "presentation", "announcement"

struct AudiencePreparedSceneDescriptor {
    QString sceneKey;
    QString activationToken;
    AudiencePreparedSceneKind kind = AudiencePreparedSceneKind::presentation;
    bool hasSlide = false;
    bool hasVisibleText = false;
    bool usesNativeBackgroundVideo = false;
    bool usesNativeMediaLayerVideo = false;

    bool operator==(const AudiencePreparedSceneDescriptor &) const = default;
};

// None when there is no announcement, no slide and the slides layer is off.
std::optional<AudiencePreparedSceneDescriptor>
prepareAudienceSceneDescriptor(const std::optional<live::AudienceAnnouncementLayerContent> &announcement,
                               const QString &activationToken, const QString &title, const QString &subtitle,
                               const QString &body, bool slidesLayerActive, const std::optional<slides::Slide> &slide,
                               bool usesNativeBackgroundVideo, bool usesNativeMediaLayerVideo);

// Who realises the audience picture: the window's own drawing or the engine.
enum class AudienceRenderRealizationPath { drawnFallback = 0, native = 1 };
QString audienceRenderRealizationPathName(AudienceRenderRealizationPath path); // "drawnFallback", "native"

struct AudienceRenderPacketScene {
    QString sceneId;
    QString activationToken;
    AudiencePreparedSceneKind kind = AudiencePreparedSceneKind::presentation;
    bool hasSlide = false;
    bool hasTextContent = false;
    bool usesNativeBackgroundVideo = false;
    bool usesNativeAudienceMediaLayerVideo = false;

    bool operator==(const AudienceRenderPacketScene &) const = default;
};

struct AudienceRenderPacket {
    std::optional<AudienceRenderPacketScene> currentScene;
    std::optional<AudienceRenderPacketScene> previousScene;
    live::PresentationTransitionType transitionType = live::PresentationTransitionType::cut;
    int transitionDurationMs = 0;
    AudienceRenderRealizationPath realizationPath = AudienceRenderRealizationPath::drawnFallback;
    bool packetGenerationActive = true;

    // The generation flag is not compared.
    bool operator==(const AudienceRenderPacket &o) const
    {
        return currentScene == o.currentScene && previousScene == o.previousScene &&
               transitionType == o.transitionType && transitionDurationMs == o.transitionDurationMs &&
               realizationPath == o.realizationPath;
    }
};

AudienceRenderPacketScene audienceRenderPacketSceneFromDescriptor(const AudiencePreparedSceneDescriptor &descriptor);
// The duration is clamped to 120..2000 ms, also for a cut.
AudienceRenderPacket prepareAudienceRenderPacket(const std::optional<AudiencePreparedSceneDescriptor> &current,
                                                 const std::optional<AudiencePreparedSceneDescriptor> &previous,
                                                 AudienceRenderRealizationPath realizationPath,
                                                 const live::PresentationTransition &transition);

// What one sync of an audience window decided.
struct NativeProjectionSnapshot {
    int generation = 0;
    NativeProjectionPerformanceConfig performance;
    AudienceVideoRenderDecision backgroundDecision;
    AudienceVideoRenderDecision mediaLayerDecision;
    std::optional<AudiencePreparedSceneDescriptor> descriptor;
    std::optional<AudienceRenderPacket> packet;
};

struct NativeProjectionInputs {
    std::optional<live::AudienceAnnouncementLayerContent> announcement;
    std::optional<live::AudienceMediaLayerContent> mediaLayer;
    std::optional<slides::Slide> slide;
    QString activationToken;
    QString title;
    QString subtitle;
    QString body;
    bool slidesLayerActive = false;
    live::PresentationTransition transition;
    core::PerformanceProfile profile = core::PerformanceProfile::balanced;
};

// The audience window's sync without native players: this build has no
// native video layers, so video is unavailable and every requested video is
// drawn ("nativeVideoUnavailable"). Keeps the last descriptor for the next
// packet; stage windows do not sync.
class NativeProjectionSync {
public:
    explicit NativeProjectionSync(live::ManagedOutputRole role, bool videoAvailable = false);

    // Nothing (and no new generation) for a stage window.
    std::optional<NativeProjectionSnapshot> sync(const NativeProjectionInputs &inputs);
    const NativeProjectionSnapshot &last() const { return m_last; }

private:
    live::ManagedOutputRole m_role;
    bool m_videoAvailable;
    NativeProjectionSnapshot m_last;
};

} // namespace tavix::output

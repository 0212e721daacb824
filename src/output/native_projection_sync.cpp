/*
 * Decides, for one audience configure, whether the slide's background video and the media layer's
 * video would play natively or be drawn, which scene is on screen, and what render packet pairs it
 * with the scene before. The free functions are pure and feed each other: the two video decisions
 * supply the descriptor's native flags, and descriptors supply the packet.
 * NativeProjectionSync::sync chains them once per configure. It keeps the last snapshot, whose
 * generation it counts up and whose descriptor becomes the packet's previous scene. Non-audience
 * roles get no snapshot.
 */
#include "output/native_projection_sync.h"

#include <QStringList>

#include <algorithm>

namespace tavix::output {

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}
// A missing optional counts as blank, so callers need not check whether it is present.
bool blank(const std::optional<QString> &text)
{
    return !text || blank(*text);
}

bool isAudience(live::ManagedOutputRole role)
{
    return role == live::ManagedOutputRole::audience;
}

bool mediaLayerHasVideo(const std::optional<live::AudienceMediaLayerContent> &media)
{
    return media && media->type == core::MediaItemType::video && !blank(media->path);
}

// Looks only at videoPath. A background with just a media key is not eligible for native playback.
bool slideHasBackgroundVideoPath(const std::optional<slides::Slide> &slide)
{
    return slide && !blank(slide->background.videoPath);
}

int clampedTransitionMs(const live::PresentationTransition &transition)
{
    // Forces any duration into 120..2000 ms: 50 becomes 120, 5000 becomes 2000, and 800 stays 800.
    return std::clamp(transition.durationMs, 120, 2000);
}

// The five steps shared by both decisions; step 1 is the caller's.
AudienceVideoRenderDecision decide(bool requested, bool activated, bool platformSupported, bool videoAvailable,
                                   const QString &notActivatedReason)
{
    using P = AudienceVideoRenderPath;
    // The checks run in a fixed order, so the reason reported is the first that fails: an
    // unsupported platform wins over an unavailable video, which wins over not being activated.
    // For example, a request that is supported and available but not activated gives the drawn
    // fallback with notActivatedReason, with both leading flags true. When nothing is requested,
    // the default decision is returned.
    if (!requested)
        return {};
    if (!platformSupported)
        return {true, false, P::drawnFallback, QStringLiteral("unsupportedPlatform")};
    if (!videoAvailable)
        return {true, false, P::drawnFallback, QStringLiteral("nativeVideoUnavailable")};
    if (activated)
        return {true, true, P::native, std::nullopt};
    return {true, true, P::drawnFallback, notActivatedReason};
}

} // namespace

NativeProjectionPerformanceConfig resolveNativeProjectionPerformance(bool hasVideo, core::PerformanceProfile profile)
{
    // Video content lowers the first figure and makes the second non-zero in every profile.
    // Balanced, for example, goes from 18 and 0 to 12 and 2. A profile outside the enum gets the
    // balanced values below.
    switch (profile) {
    case core::PerformanceProfile::quality:
        return {profile, QStringLiteral("quality"), hasVideo ? 18 : 24, hasVideo ? 4 : 0};
    case core::PerformanceProfile::balanced:
        return {profile, QStringLiteral("balanced"), hasVideo ? 12 : 18, hasVideo ? 2 : 0};
    case core::PerformanceProfile::lowSpec:
        return {profile, QStringLiteral("lowSpec"), hasVideo ? 6 : 10, hasVideo ? 1 : 0};
    }
    return {profile, QStringLiteral("balanced"), hasVideo ? 12 : 18, hasVideo ? 2 : 0};
}

bool audienceProjectionHasVideoContent(const std::optional<live::AudienceMediaLayerContent> &mediaLayer,
                                       const std::optional<slides::Slide> &slide)
{
    if (mediaLayerHasVideo(mediaLayer))
        return true;
    if (!slide)
        return false;
    // This check is wider than the native-preference checks. A background media key, or any
    // visible video element with a file, also counts as video content, though neither can make the
    // background native.
    if (!blank(slide->background.videoPath) || !blank(slide->background.videoMediaKey))
        return true;
    return std::any_of(slide->elements.begin(), slide->elements.end(), [](const slides::SlideElementPtr &element) {
        const auto *video = dynamic_cast<const slides::VideoSlideElement *>(element.get());
        return video && video->visible && !blank(video->filePath);
    });
}

bool shouldPreferNativeAudienceBackgroundVideo(bool platformSupported, bool videoAvailable,
                                               live::ManagedOutputRole role, const std::optional<slides::Slide> &slide)
{
    return isAudience(role) && platformSupported && videoAvailable && slideHasBackgroundVideoPath(slide);
}

bool shouldPreferNativeAudienceMediaLayerVideo(const std::optional<live::AudienceMediaLayerContent> &mediaLayer,
                                               bool platformSupported, bool videoAvailable,
                                               live::ManagedOutputRole role)
{
    return isAudience(role) && platformSupported && videoAvailable && mediaLayerHasVideo(mediaLayer);
}

QString audienceVideoRenderPathName(AudienceVideoRenderPath path)
{
    switch (path) {
    case AudienceVideoRenderPath::none:
        return QStringLiteral("none");
    case AudienceVideoRenderPath::native:
        return QStringLiteral("native");
    case AudienceVideoRenderPath::drawnFallback:
        return QStringLiteral("drawnFallback");
    }
    return QStringLiteral("none");
}

AudienceVideoRenderDecision resolveAudienceBackgroundVideoRenderDecision(bool activated, bool platformSupported,
                                                                         bool videoAvailable,
                                                                         live::ManagedOutputRole role,
                                                                         const std::optional<slides::Slide> &slide)
{
    return decide(isAudience(role) && slideHasBackgroundVideoPath(slide), activated, platformSupported, videoAvailable,
                  QStringLiteral("nativeBackgroundVideoNotActivated"));
}

AudienceVideoRenderDecision
resolveAudienceMediaLayerVideoRenderDecision(const std::optional<live::AudienceMediaLayerContent> &mediaLayer,
                                             bool activated, bool platformSupported, bool videoAvailable,
                                             live::ManagedOutputRole role)
{
    return decide(isAudience(role) && mediaLayerHasVideo(mediaLayer), activated, platformSupported, videoAvailable,
                  QStringLiteral("nativeAudienceMediaLayerNotActivated"));
}

AudienceVideoRenderDecision expectedAudienceBackgroundVideoDecision(bool platformSupported, bool videoAvailable,
                                                                    live::ManagedOutputRole role,
                                                                    const std::optional<slides::Slide> &slide,
                                                                    core::MediaPresence &presence)
{
    const bool preferred = shouldPreferNativeAudienceBackgroundVideo(platformSupported, videoAvailable, role, slide);
    // videoPath is dereferenced only when preferred is true, and preferred already required the
    // slide and a non-blank path. Presence is checked against the trimmed path.
    const bool activated = preferred && presence.isHere(slide->background.videoPath->trimmed());
    return resolveAudienceBackgroundVideoRenderDecision(activated, platformSupported, videoAvailable, role, slide);
}

int backgroundVideoFadeMs(const live::PresentationTransition &transition)
{
    // A cut means no fade at all. Any other type fades for the clamped duration, so a zero
    // duration still fades for 120 ms.
    if (transition.type == live::PresentationTransitionType::cut)
        return 0;
    return clampedTransitionMs(transition);
}

QString audiencePreparedSceneKindName(AudiencePreparedSceneKind kind)
{
    return kind == AudiencePreparedSceneKind::announcement ? QStringLiteral("announcement")
                                                           : QStringLiteral("presentation");
}

std::optional<AudiencePreparedSceneDescriptor>
prepareAudienceSceneDescriptor(const std::optional<live::AudienceAnnouncementLayerContent> &announcement,
                               const QString &activationToken, const QString &title, const QString &subtitle,
                               const QString &body, bool slidesLayerActive, const std::optional<slides::Slide> &slide,
                               bool usesNativeBackgroundVideo, bool usesNativeMediaLayerVideo)
{
    AudiencePreparedSceneDescriptor d;
    d.usesNativeBackgroundVideo = usesNativeBackgroundVideo;
    d.usesNativeMediaLayerVideo = usesNativeMediaLayerVideo;
    // An announcement takes precedence over any slide, token or texts passed alongside it.
    if (announcement) {
        const live::PresentationFrame &frame = announcement->frame;
        // When the frame carries no token, presentationId and positionLabel are joined with a
        // colon instead.
        d.activationToken = !frame.activationToken.isEmpty()
                                ? frame.activationToken
                                : announcement->presentationId + QLatin1Char(':') + announcement->positionLabel();
        d.sceneKey = QStringLiteral("announcement:") + d.activationToken;
        d.kind = AudiencePreparedSceneKind::announcement;
        bool parses = false;
        // The frame's slide counts only if its JSON is an object that Slide::fromJson accepts. The
        // parsed slide is thrown away, and an exception just leaves hasSlide false.
        if (frame.slideJson.is_object()) {
            try {
                slides::Slide::fromJson(frame.slideJson);
                parses = true;
            } catch (const std::exception &) {
                parses = false;
            }
        }
        d.hasSlide = parses;
        d.hasVisibleText = !blank(frame.slideName) || !blank(frame.label) || !blank(frame.bodySummary);
        return d;
    }
    // With no slide and the slides layer off there is no presentation scene, so the caller gets no
    // descriptor.
    if (!slide && !slidesLayerActive)
        return std::nullopt;
    // The token, and with it the scene key, falls back from the explicit token to the slide id,
    // then to the three texts joined by '|'. Title A, an empty subtitle and body B give A||B and
    // the key presentation:A||B.
    if (!activationToken.isEmpty())
        d.activationToken = activationToken;
    else if (slide)
        d.activationToken = slide->id;
    else
        d.activationToken = QStringList{title, subtitle, body}.join(QLatin1Char('|'));
    d.sceneKey = QStringLiteral("presentation:") + d.activationToken;
    d.kind = AudiencePreparedSceneKind::presentation;
    d.hasSlide = slide.has_value();
    bool text = !blank(title) || !blank(subtitle) || !blank(body);
    // Consulted only when all three texts are blank. A visible text element with non-blank text
    // then marks the scene as having text.
    if (!text && slide) {
        text = std::any_of(slide->elements.begin(), slide->elements.end(), [](const slides::SlideElementPtr &element) {
            const auto *t = dynamic_cast<const slides::TextSlideElement *>(element.get());
            return t && t->visible && !blank(t->text);
        });
    }
    d.hasVisibleText = text;
    return d;
}

QString audienceRenderRealizationPathName(AudienceRenderRealizationPath path)
{
    return path == AudienceRenderRealizationPath::native ? QStringLiteral("native") : QStringLiteral("drawnFallback");
}

AudienceRenderPacketScene audienceRenderPacketSceneFromDescriptor(const AudiencePreparedSceneDescriptor &descriptor)
{
    return {descriptor.sceneKey,
            descriptor.activationToken,
            descriptor.kind,
            descriptor.hasSlide,
            descriptor.hasVisibleText,
            descriptor.usesNativeBackgroundVideo,
            descriptor.usesNativeMediaLayerVideo};
}

AudienceRenderPacket prepareAudienceRenderPacket(const std::optional<AudiencePreparedSceneDescriptor> &current,
                                                 const std::optional<AudiencePreparedSceneDescriptor> &previous,
                                                 AudienceRenderRealizationPath realizationPath,
                                                 const live::PresentationTransition &transition)
{
    AudienceRenderPacket packet;
    if (current)
        packet.currentScene = audienceRenderPacketSceneFromDescriptor(*current);
    if (previous)
        packet.previousScene = audienceRenderPacketSceneFromDescriptor(*previous);
    packet.transitionType = transition.type;
    // Unlike backgroundVideoFadeMs, a cut is not turned into zero here. The packet carries the
    // clamped duration for every type.
    packet.transitionDurationMs = clampedTransitionMs(transition);
    packet.realizationPath = realizationPath;
    packet.packetGenerationActive = true;
    return packet;
}

NativeProjectionSync::NativeProjectionSync(live::ManagedOutputRole role, bool videoAvailable)
    : m_role(role), m_videoAvailable(videoAvailable)
{}

std::optional<NativeProjectionSnapshot> NativeProjectionSync::sync(const NativeProjectionInputs &inputs)
{
    // Other roles return nothing and leave m_last untouched, so for them the generation never
    // advances.
    if (!isAudience(m_role))
        return std::nullopt;
    constexpr bool kPlatformSupported = true;
    NativeProjectionSnapshot next;
    next.generation = m_last.generation + 1;
    next.performance = resolveNativeProjectionPerformance(
        audienceProjectionHasVideoContent(inputs.mediaLayer, inputs.slide), inputs.profile);
    // No native video layer exists to report a video as active.
    constexpr bool kBackgroundActive = false;
    constexpr bool kMediaLayerActive = false;
    // Because activation is fixed at false, decide cannot return the native path here. A requested
    // video that passes the platform and availability checks comes back as the drawn fallback with
    // its not-activated reason.
    next.backgroundDecision = resolveAudienceBackgroundVideoRenderDecision(kBackgroundActive, kPlatformSupported,
                                                                           m_videoAvailable, m_role, inputs.slide);
    next.mediaLayerDecision = resolveAudienceMediaLayerVideoRenderDecision(
        inputs.mediaLayer, kMediaLayerActive, kPlatformSupported, m_videoAvailable, m_role);
    next.descriptor = prepareAudienceSceneDescriptor(
        inputs.announcement, inputs.activationToken, inputs.title, inputs.subtitle, inputs.body,
        inputs.slidesLayerActive, inputs.slide, next.backgroundDecision.isNative(), next.mediaLayerDecision.isNative());
    // m_last still holds the previous sync at this point, so its descriptor becomes the packet's
    // previous scene. The assignment below has to stay after this call.
    next.packet = prepareAudienceRenderPacket(next.descriptor, m_last.descriptor,
                                              AudienceRenderRealizationPath::drawnFallback, inputs.transition);
    m_last = next;
    return next;
}

} // namespace tavix::output

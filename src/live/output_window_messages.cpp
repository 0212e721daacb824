/*
 * Builds the JSON the operator window exchanges with an output window: the compact creation
 * argument naming the window kind and role, the check of a "projector.ready" answer, and the flat
 * "projector.configure" map. The configure map merges a context (role, display geometry, host
 * window id, performance profile, diagnostics settings) with an optional scene. Without a scene,
 * every scene key takes a default-constructed scene's value and every layer key its empty
 * fallback.
 */
#include "live/output_window_messages.h"

#include "core/json.h"

#include <algorithm>

namespace tavix::live {

using core::jsonField;
using core::jsonText;

namespace {

// Uses QString::toStdString, which yields UTF-8, so non-ASCII titles and paths reach the JSON
// values intact.
std::string s(const QString &t)
{
    return t.toStdString();
}

} // namespace

QString outputWindowCreationArgument(ManagedOutputRole role)
{
    OJson j = OJson::object();
    j["type"] = "external-output";
    j["role"] = s(managedOutputRoleName(role));
    return QString::fromStdString(j.dump());
}

bool isProjectorReadyReply(const OJson &reply, ManagedOutputRole role)
{
    // Only a JSON boolean true counts; a missing key, false, the string "true" or the number 1 all
    // mean not ready.
    const OJson *ready = jsonField(reply, "ready");
    if (!ready || !ready->is_boolean() || !ready->get<bool>())
        return false;
    const OJson *r = jsonField(reply, "role");
    // A missing or null role is accepted, so a window that does not report its role still counts
    // as ready; a role that is present must read as this role's name.
    return !r || r->is_null() || jsonText(r) == managedOutputRoleName(role);
}

OJson buildProjectorConfigureMessage(const OutputConfigureContext &c, const std::optional<ManagedOutputScene> &scene)
{
    // Backs the absent-scene case so every sc field read below stays valid, sending the default
    // scene's values.
    const ManagedOutputScene defaults;
    const ManagedOutputScene &sc = scene ? *scene : defaults;
    // A layer pointer stays null without a scene or without that layer, which selects the
    // fallbacks in the layer keys further down.
    const auto *media = scene && sc.mediaLayer ? &*sc.mediaLayer : nullptr;
    const auto *props = scene && sc.propsLayer ? &*sc.propsLayer : nullptr;
    const auto *message = scene && sc.messageLayer ? &*sc.messageLayer : nullptr;

    OJson m = OJson::object();
    m["applyDisplay"] = c.applyDisplay;
    // Cast to double so geometry always goes as a JSON double: a width of 1920 is sent as 1920.0.
    m["x"] = static_cast<double>(c.display.x);
    m["y"] = static_cast<double>(c.display.y);
    m["width"] = static_cast<double>(c.display.width);
    m["height"] = static_cast<double>(c.display.height);
    m["displayScaleFactor"] = c.display.scaleFactor ? OJson(*c.display.scaleFactor) : OJson(nullptr);
    m["screenName"] = s(c.display.name);
    m["activateWindow"] = false;
    m["role"] = s(managedOutputRoleName(c.role));
    m["hostWindowId"] = c.hostWindowId ? OJson(s(*c.hostWindowId)) : OJson(nullptr);
    m["title"] = s(sc.title);
    m["subtitle"] = s(sc.subtitle);
    m["body"] = s(sc.body);
    // True only for a real scene that has a slide, a slide id or a body with non-blank text. A
    // scene whose body is only spaces and which has neither slide nor id sends false.
    m["slidesLayerActive"] =
        scene.has_value() && (sc.slide.has_value() || sc.slideId.has_value() || !sc.body.trimmed().isEmpty());
    m["nextBody"] = s(sc.subtitle);
    m["statusLabel"] = s(sc.statusLabel);
    m["activationToken"] = s(sc.activationToken);
    m["clockLabel"] = s(sc.clockLabel);
    m["timerLabel"] = s(sc.timerLabel);
    m["overlayMessage"] = s(sc.overlayMessage);
    m["overlayVariant"] = s(runtimeMessageVariantName(sc.overlayVariant));
    m["overlayVisible"] = sc.overlayVisible;
    // Without a transition the window gets "cut" with 0 ms. Otherwise the duration is clamped to
    // 120..2000, so 50 ms goes as 120 and 5000 ms as 2000.
    m["transitionType"] = sc.transition ? s(sc.transition->storageKey()) : std::string("cut");
    m["transitionDurationMs"] = sc.transition ? std::clamp(sc.transition->durationMs, 120, 2000) : 0;
    m["stageLayoutPreset"] = s(stageLayoutPresetName(sc.stageLayoutPreset));
    m["stageShowCurrentSlideText"] = sc.stageShowCurrentSlideText;
    m["stageShowNextSlideText"] = sc.stageShowNextSlideText;
    m["stageShowPresentationTitle"] = sc.stageShowPresentationTitle;
    m["stageShowClock"] = sc.stageShowClock;
    m["stageShowTimer"] = sc.stageShowTimer;
    m["stageShowLabels"] = sc.stageShowLabels;
    // Null rather than the default scene's look and settings when no scene is given.
    m["stageLook"] = scene ? sc.stageLook.toJson() : OJson(nullptr);
    m["stageSettings"] = scene ? sc.stageSettings.toJson() : OJson(nullptr);
    m["mediaLayerType"] = media ? s(core::mediaItemTypeName(media->type)) : std::string();
    m["mediaLayerKey"] = media ? s(media->mediaKey) : std::string();
    m["mediaLayerPath"] = media ? s(media->path) : std::string();
    m["mediaLayerDisplayName"] = media ? s(media->displayName) : std::string();
    m["mediaLayerFit"] = media ? s(slides::slideBackgroundImageFitName(media->fit)) : std::string();
    // Without a media layer, loop, autoplay and muted go as true and volume as 0.0.
    m["mediaLayerLoop"] = media ? media->loop : true;
    m["mediaLayerAutoplay"] = media ? media->autoplay : true;
    m["mediaLayerMuted"] = media ? media->muted : true;
    m["mediaLayerVolume"] = media ? media->volume : 0.0;
    m["mediaLayerActivationToken"] = media ? s(media->activationToken) : std::string();
    m["propsLayerType"] = props ? s(audiencePropsLayerTypeName(props->type)) : std::string();
    m["propsLayerKey"] = props ? s(props->mediaKey.value_or(QString())) : std::string();
    m["propsLayerPath"] = props ? s(props->path.value_or(QString())) : std::string();
    m["propsLayerDisplayName"] = props ? s(props->displayName) : std::string();
    m["propsLayerText"] = props ? s(props->text.value_or(QString())) : std::string();
    m["propsLayerPosition"] = props ? s(audiencePropPositionName(props->position)) : std::string();
    m["propsLayerActivationToken"] = props ? s(props->activationToken) : std::string();
    m["messageLayerText"] = message ? s(message->text) : std::string();
    m["messageLayerDisplayName"] = message ? s(message->displayName) : std::string();
    m["messageLayerPosition"] = message ? s(audienceMessagePositionName(message->position)) : std::string();
    m["messageLayerStyle"] = message ? s(audienceMessageStyleName(message->style)) : std::string();
    m["messageLayerActivationToken"] = message ? s(message->activationToken) : std::string();
    // The audience scene never carries an announcement layer.
    m["announcementLayerPresentationId"] = "";
    m["announcementLayerDeckId"] = "";
    m["announcementLayerDisplayName"] = "";
    m["announcementLayerSlideIndex"] = 0;
    m["announcementLayerSlideCount"] = 0;
    m["announcementLayerActivationToken"] = "";
    m["announcementLayerTitle"] = "";
    m["announcementLayerSubtitle"] = "";
    m["announcementLayerBody"] = "";
    m["announcementLayerSlide"] = nullptr;
    m["announcementLayerPreloadSlides"] = OJson::array();
    // The slide JSON goes through unchanged, or as null; preload slides are copied in their stored
    // order.
    m["slide"] = sc.slide ? *sc.slide : OJson(nullptr);
    OJson preload = OJson::array();
    for (const auto &p : sc.preloadSlides)
        preload.push_back(p);
    m["preloadSlides"] = preload;
    m["performanceProfile"] = s(core::performanceProfileName(c.performanceProfile));
    m["projectorDiagnosticsOverlayEnabled"] = c.projectorDiagnosticsOverlayEnabled;
    m["diagnosticsShortcut"] = s(c.diagnosticsShortcut);
    return m;
}

} // namespace tavix::live

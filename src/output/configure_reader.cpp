#include "output/configure_reader.h"

#include "live/message_values.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tavix::output {

using live::jsonField;
using live::jsonText;

namespace {

QString text(const OJson &m, const char *key)
{
    return jsonText(jsonField(m, key));
}

bool mustBeTrue(const OJson &m, const char *key)
{
    const OJson *v = jsonField(m, key);
    return v && v->is_boolean() && v->get<bool>();
}

bool notFalse(const OJson &m, const char *key)
{
    const OJson *v = jsonField(m, key);
    return !(v && v->is_boolean() && !v->get<bool>());
}

std::optional<slides::Slide> parseSlide(const OJson &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        return slides::Slide::fromJson(json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QString> nonBlank(const QString &t)
{
    return t.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(t);
}

live::StageDisplaySettings legacyStageSettings(const OJson &m)
{
    live::StageDisplaySettings s; // status, progress, message shown; id "layout-presenter"
    s.layoutPreset = stageLayoutPresetFromString(text(m, "stageLayoutPreset"));
    s.showCurrentSlideText = notFalse(m, "stageShowCurrentSlideText");
    s.showNextSlideText = notFalse(m, "stageShowNextSlideText");
    s.showPresentationTitle = notFalse(m, "stageShowPresentationTitle");
    s.showClock = notFalse(m, "stageShowClock");
    s.showTimer = notFalse(m, "stageShowTimer");
    s.showLabels = notFalse(m, "stageShowLabels");
    return s;
}

} // namespace

std::optional<double> configureAsDouble(const OJson *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    bool ok = false;
    const double d = jsonText(value).trimmed().toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

live::StageLayoutPreset stageLayoutPresetFromString(const QString &t)
{
    return live::stageLayoutPresetFromName(t.trimmed());
}

std::optional<live::AudienceMediaLayerContent> parseAudienceMediaLayer(const OJson &m)
{
    const QString type = text(m, "mediaLayerType").trimmed();
    const QString path = text(m, "mediaLayerPath").trimmed();
    if (type.isEmpty() || path.isEmpty())
        return std::nullopt;
    live::AudienceMediaLayerContent c;
    c.mediaKey = jsonField(m, "mediaLayerKey") ? text(m, "mediaLayerKey") : path;
    c.type = type == QLatin1String("video") ? core::MediaItemType::video : core::MediaItemType::image;
    c.path = path;
    c.displayName = text(m, "mediaLayerDisplayName");
    c.activationToken = text(m, "mediaLayerActivationToken");
    c.fit = slides::slideBackgroundImageFitFromString(text(m, "mediaLayerFit"));
    c.loop = notFalse(m, "mediaLayerLoop");
    c.autoplay = notFalse(m, "mediaLayerAutoplay");
    c.muted = notFalse(m, "mediaLayerMuted");
    const double volume = live::jsonNumber(jsonField(m, "mediaLayerVolume")).value_or(0.0);
    c.volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    return c;
}

std::optional<live::AudiencePropsLayerContent> parseAudiencePropsLayer(const OJson &m, const core::Clock &clock)
{
    const QString type = text(m, "propsLayerType").trimmed();
    if (type.isEmpty())
        return std::nullopt;
    const auto position = live::audiencePropPositionPresetFromString(text(m, "propsLayerPosition"));
    const QString token = text(m, "propsLayerActivationToken");
    if (type == QLatin1String("text")) {
        const QString t = text(m, "propsLayerText").trimmed();
        if (t.isEmpty())
            return std::nullopt;
        return live::AudiencePropsLayerContent::textProp(clock, t, nonBlank(token), position);
    }
    const QString path = text(m, "propsLayerPath").trimmed();
    if (path.isEmpty())
        return std::nullopt;
    live::AudiencePropsLayerContent c;
    c.type = live::AudiencePropsLayerType::image;
    c.displayName = text(m, "propsLayerDisplayName");
    c.position = position;
    c.activationToken = nonBlank(token).value_or(QStringLiteral("audience_prop_image:") + path);
    c.mediaKey = jsonField(m, "propsLayerKey") ? text(m, "propsLayerKey") : path;
    c.path = path;
    return c;
}

std::optional<live::AudienceMessageLayerContent> parseAudienceMessageLayer(const OJson &m, const core::Clock &clock)
{
    const QString t = text(m, "messageLayerText").trimmed();
    if (t.isEmpty())
        return std::nullopt;
    auto position = live::AudienceMessagePositionPreset::topCenter;
    for (auto p : {live::AudienceMessagePositionPreset::topCenter, live::AudienceMessagePositionPreset::center,
                   live::AudienceMessagePositionPreset::bottomCenter})
        if (live::audienceMessagePositionName(p) == text(m, "messageLayerPosition"))
            position = p;
    auto style = live::AudienceMessageStylePreset::standard;
    for (auto s : {live::AudienceMessageStylePreset::standard, live::AudienceMessageStylePreset::warning,
                   live::AudienceMessageStylePreset::subtle})
        if (live::audienceMessageStyleName(s) == text(m, "messageLayerStyle"))
            style = s;
    return live::AudienceMessageLayerContent::fromText(clock, t, position, style,
                                                       nonBlank(text(m, "messageLayerActivationToken")));
}

std::optional<live::AudienceAnnouncementLayerContent> parseAudienceAnnouncementLayer(const OJson &m)
{
    const QString presentationId = text(m, "announcementLayerPresentationId").trimmed();
    const QString deckId = text(m, "announcementLayerDeckId").trimmed();
    if (presentationId.isEmpty() || deckId.isEmpty())
        return std::nullopt;
    const QString title = text(m, "announcementLayerTitle");
    const QString body = text(m, "announcementLayerBody");
    const OJson *slide = jsonField(m, "announcementLayerSlide");
    const bool hasSlide = slide && slide->is_object();
    if (title.trimmed().isEmpty() && body.trimmed().isEmpty() && !hasSlide)
        return std::nullopt;
    live::AudienceAnnouncementLayerContent c;
    c.presentationId = presentationId;
    c.slideIndex = static_cast<int>(live::jsonInteger(jsonField(m, "announcementLayerSlideIndex")).value_or(0));
    c.slideCount = static_cast<int>(live::jsonInteger(jsonField(m, "announcementLayerSlideCount")).value_or(0));
    live::PresentationFrame &f = c.frame;
    f.slideName = title;
    f.bodySummary = body;
    f.label = text(m, "announcementLayerSubtitle");
    f.slideId = hasSlide ? jsonText(jsonField(*slide, "id")) : QString();
    f.presentationId = presentationId;
    f.deckId = deckId;
    f.slideJson = hasSlide ? *slide : OJson(nullptr);
    if (const OJson *preload = jsonField(m, "announcementLayerPreloadSlides"); preload && preload->is_array())
        for (const auto &e : *preload)
            if (e.is_object())
                f.preloadSlides.append(e);
    f.activationToken = text(m, "announcementLayerActivationToken").trimmed();
    return c;
}

OutputConfigure readOutputConfigure(const OJson &m, const core::Clock &clock)
{
    OutputConfigure c;
    c.x = configureAsDouble(jsonField(m, "x"));
    c.y = configureAsDouble(jsonField(m, "y"));
    c.width = configureAsDouble(jsonField(m, "width"));
    c.height = configureAsDouble(jsonField(m, "height"));
    c.displayScaleFactor = configureAsDouble(jsonField(m, "displayScaleFactor"));
    c.applyDisplay = mustBeTrue(m, "applyDisplay");
    c.activateWindow = notFalse(m, "activateWindow");
    if (const OJson *host = jsonField(m, "hostWindowId"); host && host->is_string())
        c.hostWindowId = jsonText(host);

    if (const OJson *slide = jsonField(m, "slide"))
        c.slide = parseSlide(*slide);
    if (const OJson *preload = jsonField(m, "preloadSlides"); preload && preload->is_array())
        for (const auto &e : *preload)
            if (auto s = parseSlide(e))
                c.preloadSlides.append(*s);
    c.mediaLayer = parseAudienceMediaLayer(m);
    c.propsLayer = parseAudiencePropsLayer(m, clock);
    c.messageLayer = parseAudienceMessageLayer(m, clock);
    c.announcementLayer = parseAudienceAnnouncementLayer(m);
    const OJson *profile = jsonField(m, "performanceProfile");
    c.performanceProfile =
        core::performanceProfileFromKey(profile ? std::optional<QString>(jsonText(profile)) : std::nullopt);
    c.diagnosticsEnabled = mustBeTrue(m, "projectorDiagnosticsOverlayEnabled");
    const OJson *settings = jsonField(m, "stageSettings");
    c.stageSettings =
        settings && settings->is_object() ? live::StageDisplaySettings::fromJson(*settings) : legacyStageSettings(m);

    c.screenName = text(m, "screenName");
    c.title = text(m, "title");
    c.subtitle = text(m, "subtitle");
    c.body = text(m, "body");
    c.nextBody = text(m, "nextBody");
    c.statusLabel = text(m, "statusLabel");
    c.activationToken = text(m, "activationToken");
    c.clockLabel = text(m, "clockLabel");
    c.timerLabel = text(m, "timerLabel");
    c.slidesLayerActive = mustBeTrue(m, "slidesLayerActive");
    const OJson *look = jsonField(m, "stageLook");
    c.stageLook = live::StageLook::fromJson(look ? *look : OJson(nullptr));
    c.overlayMessage = text(m, "overlayMessage");
    c.overlayVisible = mustBeTrue(m, "overlayVisible");
    c.overlayVariant = live::runtimeMessageVariantFromName(text(m, "overlayVariant"));
    const auto duration = live::jsonInteger(jsonField(m, "transitionDurationMs"));
    if (duration)
        c.transitionDurationMs = static_cast<int>(std::clamp<std::int64_t>(*duration, INT32_MIN, INT32_MAX));
    c.transition = live::PresentationTransition::fromPersistence(text(m, "transitionType"), c.transitionDurationMs);
    c.diagnosticsShortcut = text(m, "diagnosticsShortcut");
    return c;
}

live::ManagedOutputScene OutputConfigure::toScene(live::ManagedOutputRole role) const
{
    live::ManagedOutputScene s;
    s.role = role;
    s.kind = role == live::ManagedOutputRole::stage ? live::ManagedOutputSceneKind::stageConfidence
                                                    : live::ManagedOutputSceneKind::presentation;
    s.title = title;
    s.body = body;
    s.subtitle = subtitle;
    s.statusLabel = statusLabel;
    if (slide) {
        s.slide = slide->toJson();
        s.slideId = slide->id;
    }
    for (const auto &p : preloadSlides)
        s.preloadSlides.append(p.toJson());
    s.activationToken = activationToken;
    s.clockLabel = clockLabel;
    s.timerLabel = timerLabel;
    s.overlayMessage = overlayMessage;
    s.overlayVariant = overlayVariant;
    s.overlayVisible = overlayVisible;
    // The writer sends "cut" and 0 for a scene without a transition; a real
    // one is never shorter than 120 ms.
    if (transitionDurationMs.value_or(0) > 0)
        s.transition = transition;
    s.mediaLayer = mediaLayer;
    s.propsLayer = propsLayer;
    s.messageLayer = messageLayer;
    s.announcementLayer = announcementLayer;
    s.stageSettings = stageSettings;
    s.stageLayoutPreset = stageSettings.layoutPreset;
    s.stageShowCurrentSlideText = stageSettings.showCurrentSlideText;
    s.stageShowNextSlideText = stageSettings.showNextSlideText;
    s.stageShowPresentationTitle = stageSettings.showPresentationTitle;
    s.stageShowClock = stageSettings.showClock;
    s.stageShowTimer = stageSettings.showTimer;
    s.stageShowLabels = stageSettings.showLabels;
    s.stageLook = stageLook;
    return s;
}

} // namespace tavix::output

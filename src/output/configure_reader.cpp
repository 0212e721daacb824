/*
 * Turns a configure message, a JSON object sent to an output window, into an OutputConfigure, and
 * back into a ManagedOutputScene. readOutputConfigure first runs the message through
 * BoundedMessage, which returns a copy with texts, lists, maps and nesting cut to the limits from
 * configure_reader.h and counts each cut. Every field is then read from that copy, not from the
 * raw message. The layer parsers return nullopt when their required fields are blank, so a missing
 * layer and a half-filled one look the same. One log line reports the cuts after parsing, and
 * toScene copies the result into a scene for a given role.
 */
#include "output/configure_reader.h"

#include "core/json.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tavix::output {

using core::jsonField;
using core::jsonIsTrue;
using core::jsonNotFalse;
using core::jsonText;

namespace {

// Any exception from Slide::fromJson becomes nullopt, so one malformed slide drops only itself;
// non-objects are refused before parsing.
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

// Returns the original text, untrimmed, when it has any non-space character.
std::optional<QString> nonBlank(const QString &t)
{
    return t.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// A copy of a configure cut to the limits of configure_reader.h, counting
// what it left out.
class BoundedMessage {
public:
    // Everything copied shares one text budget, so copy order matters: the top-level members after
    // "slide" compete for what the slide leaves.
    OJson copyOf(const OJson &message)
    {
        if (!message.is_object())
            return copy(message, 0, kMaxConfigureListItems);
        OJson out = OJson::object();
        // The live slide first: it is what the audience sees now.
        if (const auto slide = message.find("slide"); slide != message.end())
            out["slide"] = copy(*slide, 1, kMaxConfigureListItems);
        // The slide is copied at depth 1 like the other members but does not count against the
        // member limit; members past kMaxConfigureListItems are dropped whole and counted.
        std::size_t members = 0;
        for (auto it = message.begin(); it != message.end(); ++it) {
            if (it.key() == "slide")
                continue;
            if (++members > kMaxConfigureListItems) {
                ++m_droppedItems;
                continue;
            }
            // The two preload lists may hold kMaxConfigurePreloadSlides entries instead of the
            // general limit; the values inside them still use the general limit.
            const bool preload = it.key() == "preloadSlides" || it.key() == "announcementLayerPreloadSlides";
            out[it.key()] = copy(it.value(), 1, preload ? kMaxConfigurePreloadSlides : kMaxConfigureListItems);
        }
        return out;
    }

    // One line naming every cut, empty when nothing was cut.
    QString report() const
    {
        // For two shortened texts and five dropped entries this gives "2 texts shortened, 5 list
        // or map entries dropped".
        QStringList parts;
        if (m_shortenedTexts)
            parts << QStringLiteral("%1 texts shortened").arg(m_shortenedTexts);
        if (m_droppedItems)
            parts << QStringLiteral("%1 list or map entries dropped").arg(m_droppedItems);
        if (m_droppedDeep)
            parts << QStringLiteral("%1 values nested too deep dropped").arg(m_droppedDeep);
        return parts.isEmpty() ? QString() : parts.join(QStringLiteral(", "));
    }

private:
    // Strings go through text() and its budget, and scalars pass as they are. A structure deeper
    // than kMaxConfigureDepth becomes null and is counted once, with nothing below it visited.
    // Top-level members enter at depth 1, and each level adds one.
    OJson copy(const OJson &value, int depth, std::size_t listLimit)
    {
        if (value.is_string())
            return text(value.get_ref<const std::string &>());
        if (!value.is_structured())
            return value;
        if (depth > kMaxConfigureDepth) {
            ++m_droppedDeep;
            return nullptr;
        }
        if (value.is_array()) {
            OJson out = OJson::array();
            // Keeps the first listLimit items. The rest are counted but not visited, so any cuts
            // inside them are not reported.
            const std::size_t kept = std::min(value.size(), listLimit);
            m_droppedItems += value.size() - kept;
            for (std::size_t i = 0; i < kept; ++i)
                out.push_back(copy(value[i], depth + 1, kMaxConfigureListItems));
            return out;
        }
        OJson out = OJson::object();
        std::size_t members = 0;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // ++members runs before the key check, so a long key still uses a slot. Entries past
            // listLimit and keys over kMaxConfigureTextBytes are dropped together with their
            // values.
            if (++members > listLimit || it.key().size() > kMaxConfigureTextBytes) {
                ++m_droppedItems;
                continue;
            }
            out[it.key()] = copy(it.value(), depth + 1, kMaxConfigureListItems);
        }
        return out;
    }

    std::string text(const std::string &t)
    {
        // Ids, keys and names stay whole whatever the budget says.
        if (t.size() <= kShortText)
            return t;
        // Strings of up to kShortText bytes returned above never touch m_textLeft. A longer one
        // keeps at most kMaxConfigureTextBytes and what the budget has left. With 100 bytes left
        // and a larger per-text limit, a 1000-byte text keeps 100 and the budget reaches zero;
        // after that, long texts come back empty while short ones stay whole.
        std::size_t keep = std::min({t.size(), kMaxConfigureTextBytes, m_textLeft});
        // When cutting, t[keep] is the first byte dropped. If it is a UTF-8 continuation byte
        // (10xxxxxx), keep steps back until the cut falls before a lead byte; a cut at 10 through
        // a two-byte character at bytes 9–10 moves to 9.
        if (keep < t.size()) {
            ++m_shortenedTexts;
            // Back off to the first byte of a UTF-8 sequence.
            while (keep > 0 && (static_cast<unsigned char>(t[keep]) & 0xC0) == 0x80)
                --keep;
        }
        // Only the kept bytes are charged, and keep is at most m_textLeft, so the unsigned budget
        // cannot wrap.
        m_textLeft -= keep;
        return keep == t.size() ? t : t.substr(0, keep);
    }

    static constexpr std::size_t kShortText = 256;
    // Bytes still available, across the whole message, to texts longer than kShortText.
    std::size_t m_textLeft = kMaxConfigureTotalTextBytes;
    int m_shortenedTexts = 0;
    std::size_t m_droppedItems = 0;
    int m_droppedDeep = 0;
};

// Finite values clamped into [-limit, limit]; others pass unchanged (the
// rectangle rule refuses them).
std::optional<double> clampFinite(std::optional<double> value, double low, double high)
{
    return value && std::isfinite(*value) ? std::optional<double>(std::clamp(*value, low, high)) : value;
}

// Built only when the message has no "stageSettings" object. It reads the flat stage* keys, each
// flag through jsonNotFalse, onto a default StageDisplaySettings.
live::StageDisplaySettings legacyStageSettings(const OJson &m)
{
    live::StageDisplaySettings s; // status, progress, message shown; id "layout-presenter"
    s.layoutPreset = stageLayoutPresetFromString(jsonText(m, "stageLayoutPreset"));
    s.showCurrentSlideText = jsonNotFalse(m, "stageShowCurrentSlideText");
    s.showNextSlideText = jsonNotFalse(m, "stageShowNextSlideText");
    s.showPresentationTitle = jsonNotFalse(m, "stageShowPresentationTitle");
    s.showClock = jsonNotFalse(m, "stageShowClock");
    s.showTimer = jsonNotFalse(m, "stageShowTimer");
    s.showLabels = jsonNotFalse(m, "stageShowLabels");
    return s;
}

} // namespace

std::optional<double> configureAsDouble(const OJson *value)
{
    // A JSON number is taken as it is. Anything else is read as text and parsed after trimming, so
    // " 1920 " gives 1920, while "wide" or a missing field gives nullopt.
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
    const QString type = jsonText(m, "mediaLayerType").trimmed();
    const QString path = jsonText(m, "mediaLayerPath").trimmed();
    // Type and path are both required, and any type other than "video" is taken as an image.
    if (type.isEmpty() || path.isEmpty())
        return std::nullopt;
    live::AudienceMediaLayerContent c;
    // The key falls back to the path only when jsonField finds no key field at all.
    c.mediaKey = jsonField(m, "mediaLayerKey") ? jsonText(m, "mediaLayerKey") : path;
    c.type = type == QLatin1String("video") ? core::MediaItemType::video : core::MediaItemType::image;
    c.path = path;
    c.displayName = jsonText(m, "mediaLayerDisplayName");
    c.activationToken = jsonText(m, "mediaLayerActivationToken");
    c.fit = slides::slideBackgroundImageFitFromString(jsonText(m, "mediaLayerFit"));
    c.loop = jsonNotFalse(m, "mediaLayerLoop");
    c.autoplay = jsonNotFalse(m, "mediaLayerAutoplay");
    c.muted = jsonNotFalse(m, "mediaLayerMuted");
    // A missing volume or NaN reads as 0, and other values are clamped: 1.5 becomes 1.0 and -0.2
    // becomes 0.
    const double volume = core::jsonNumber(jsonField(m, "mediaLayerVolume")).value_or(0.0);
    c.volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    return c;
}

std::optional<live::AudiencePropsLayerContent> parseAudiencePropsLayer(const OJson &m, const core::Clock &clock)
{
    const QString type = jsonText(m, "propsLayerType").trimmed();
    if (type.isEmpty())
        return std::nullopt;
    const auto position = live::audiencePropPositionPresetFromString(jsonText(m, "propsLayerPosition"));
    const QString token = jsonText(m, "propsLayerActivationToken");
    // A "text" prop needs non-blank text; every other type is handled as an image and needs a
    // path.
    if (type == QLatin1String("text")) {
        const QString t = jsonText(m, "propsLayerText").trimmed();
        if (t.isEmpty())
            return std::nullopt;
        return live::AudiencePropsLayerContent::textProp(clock, t, nonBlank(token), position);
    }
    const QString path = jsonText(m, "propsLayerPath").trimmed();
    if (path.isEmpty())
        return std::nullopt;
    live::AudiencePropsLayerContent c;
    c.type = live::AudiencePropsLayerType::image;
    c.displayName = jsonText(m, "propsLayerDisplayName");
    c.position = position;
    // A blank token is replaced by one made from the path, so "/props/logo.png" gets
    // "audience_prop_image:/props/logo.png".
    c.activationToken = nonBlank(token).value_or(QStringLiteral("audience_prop_image:") + path);
    c.mediaKey = jsonField(m, "propsLayerKey") ? jsonText(m, "propsLayerKey") : path;
    c.path = path;
    return c;
}

std::optional<live::AudienceMessageLayerContent> parseAudienceMessageLayer(const OJson &m, const core::Clock &clock)
{
    const QString t = jsonText(m, "messageLayerText").trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Names are compared exactly, without trimming. An unknown or missing position leaves
    // topCenter, and an unknown style likewise leaves standard.
    auto position = live::AudienceMessagePositionPreset::topCenter;
    for (auto p : {live::AudienceMessagePositionPreset::topCenter, live::AudienceMessagePositionPreset::center,
                   live::AudienceMessagePositionPreset::bottomCenter})
        if (live::audienceMessagePositionName(p) == jsonText(m, "messageLayerPosition"))
            position = p;
    auto style = live::AudienceMessageStylePreset::standard;
    for (auto s : {live::AudienceMessageStylePreset::standard, live::AudienceMessageStylePreset::warning,
                   live::AudienceMessageStylePreset::subtle})
        if (live::audienceMessageStyleName(s) == jsonText(m, "messageLayerStyle"))
            style = s;
    return live::AudienceMessageLayerContent::fromText(clock, t, position, style,
                                                       nonBlank(jsonText(m, "messageLayerActivationToken")));
}

std::optional<live::AudienceAnnouncementLayerContent> parseAudienceAnnouncementLayer(const OJson &m)
{
    // Both ids are required, and then at least one of a non-blank title, a non-blank body or a
    // slide object; otherwise there is no layer.
    const QString presentationId = jsonText(m, "announcementLayerPresentationId").trimmed();
    const QString deckId = jsonText(m, "announcementLayerDeckId").trimmed();
    if (presentationId.isEmpty() || deckId.isEmpty())
        return std::nullopt;
    const QString title = jsonText(m, "announcementLayerTitle");
    const QString body = jsonText(m, "announcementLayerBody");
    const OJson *slide = jsonField(m, "announcementLayerSlide");
    const bool hasSlide = slide && slide->is_object();
    if (title.trimmed().isEmpty() && body.trimmed().isEmpty() && !hasSlide)
        return std::nullopt;
    live::AudienceAnnouncementLayerContent c;
    c.presentationId = presentationId;
    // A missing index or count reads as 0.
    c.slideIndex = static_cast<int>(core::jsonInteger(jsonField(m, "announcementLayerSlideIndex")).value_or(0));
    c.slideCount = static_cast<int>(core::jsonInteger(jsonField(m, "announcementLayerSlideCount")).value_or(0));
    live::PresentationFrame &f = c.frame;
    f.slideName = title;
    f.bodySummary = body;
    f.label = jsonText(m, "announcementLayerSubtitle");
    f.slideId = hasSlide ? jsonText(jsonField(*slide, "id")) : QString();
    f.presentationId = presentationId;
    f.deckId = deckId;
    f.slideJson = hasSlide ? *slide : OJson(nullptr);
    // Only object entries of the preload list are kept; the bounded copy has already cut the list
    // to kMaxConfigurePreloadSlides.
    if (const OJson *preload = jsonField(m, "announcementLayerPreloadSlides"); preload && preload->is_array())
        for (const auto &e : *preload)
            if (e.is_object())
                f.preloadSlides.append(e);
    f.activationToken = jsonText(m, "announcementLayerActivationToken").trimmed();
    return c;
}

OutputConfigure readOutputConfigure(const OJson &message, const core::Clock &clock, const core::Logger &log)
{
    BoundedMessage bounds;
    // All reads below use the bounded copy m, so the parsers see shortened texts and no dropped
    // entries.
    const OJson m = bounds.copyOf(message);
    OutputConfigure c;
    // Finite coordinates and extents are clamped to the display limits; NaN or infinite values
    // reach the configure unchanged. displayScaleFactor is not clamped.
    c.x = clampFinite(configureAsDouble(jsonField(m, "x")), -kMaxDisplayCoordinate, kMaxDisplayCoordinate);
    c.y = clampFinite(configureAsDouble(jsonField(m, "y")), -kMaxDisplayCoordinate, kMaxDisplayCoordinate);
    c.width = clampFinite(configureAsDouble(jsonField(m, "width")), -kMaxDisplayExtent, kMaxDisplayExtent);
    c.height = clampFinite(configureAsDouble(jsonField(m, "height")), -kMaxDisplayExtent, kMaxDisplayExtent);
    c.displayScaleFactor = configureAsDouble(jsonField(m, "displayScaleFactor"));
    c.applyDisplay = jsonIsTrue(m, "applyDisplay");
    c.activateWindow = jsonNotFalse(m, "activateWindow");
    // The host window id is taken only from a JSON string.
    if (const OJson *host = jsonField(m, "hostWindowId"); host && host->is_string())
        c.hostWindowId = jsonText(host);

    // A "slide" that fails to parse leaves c.slide empty, the same as no slide. Failing preload
    // entries are skipped one by one.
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
    // An absent profile passes nullopt, not empty text, to performanceProfileFromKey.
    const OJson *profile = jsonField(m, "performanceProfile");
    c.performanceProfile =
        core::performanceProfileFromKey(profile ? std::optional<QString>(jsonText(profile)) : std::nullopt);
    c.diagnosticsEnabled = jsonIsTrue(m, "projectorDiagnosticsOverlayEnabled");
    const OJson *settings = jsonField(m, "stageSettings");
    // A "stageSettings" object wins; otherwise the flat legacy keys are read.
    c.stageSettings =
        settings && settings->is_object() ? live::StageDisplaySettings::fromJson(*settings) : legacyStageSettings(m);

    c.screenName = jsonText(m, "screenName");
    c.title = jsonText(m, "title");
    c.subtitle = jsonText(m, "subtitle");
    c.body = jsonText(m, "body");
    c.nextBody = jsonText(m, "nextBody");
    c.statusLabel = jsonText(m, "statusLabel");
    c.activationToken = jsonText(m, "activationToken");
    c.clockLabel = jsonText(m, "clockLabel");
    c.timerLabel = jsonText(m, "timerLabel");
    c.slidesLayerActive = jsonIsTrue(m, "slidesLayerActive");
    const OJson *look = jsonField(m, "stageLook");
    c.stageLook = live::StageLook::fromJson(look ? *look : OJson(nullptr));
    c.overlayMessage = jsonText(m, "overlayMessage");
    c.overlayVisible = jsonIsTrue(m, "overlayVisible");
    c.overlayVariant = live::runtimeMessageVariantFromName(jsonText(m, "overlayVariant"));
    // The 64-bit value is clamped into int range before narrowing, so 5000000000 becomes
    // INT32_MAX. An absent duration leaves transitionDurationMs untouched.
    const auto duration = core::jsonInteger(jsonField(m, "transitionDurationMs"));
    if (duration)
        c.transitionDurationMs = static_cast<int>(std::clamp<std::int64_t>(*duration, INT32_MIN, INT32_MAX));
    c.transition = live::PresentationTransition::fromPersistence(jsonText(m, "transitionType"), c.transitionDurationMs);
    c.diagnosticsShortcut = jsonText(m, "diagnosticsShortcut");
    // The cut report is logged once, after all fields are read, and only when something was cut
    // and a logger is set.
    if (const QString cuts = bounds.report(); !cuts.isEmpty() && log)
        log(QStringLiteral("output: a configure went past its limits and was cut (%1)").arg(cuts));
    return c;
}

live::ManagedOutputScene OutputConfigure::toScene(live::ManagedOutputRole role) const
{
    live::ManagedOutputScene s;
    s.role = role;
    // Only the stage role gets the stage confidence kind; every other role gets the presentation
    // kind.
    s.kind = role == live::ManagedOutputRole::stage ? live::ManagedOutputSceneKind::stageConfidence
                                                    : live::ManagedOutputSceneKind::presentation;
    s.title = title;
    s.body = body;
    s.subtitle = subtitle;
    s.statusLabel = statusLabel;
    // The parsed slide and preloads are serialised back to JSON, so a slide that failed to parse
    // is absent from the scene.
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
    // Stage settings go into the scene both whole and as the separate stage* fields, so both carry
    // the same values.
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

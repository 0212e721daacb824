/*
 * Turns runtime, layer and deck state into the audience and stage scenes without side effects,
 * along with the clock, colour and slide-background helpers those scenes use. The audience path
 * takes the live frame, ignores layers with nothing to show, clears a slide's background colour
 * while a media layer is present unless the slide keeps its own background, and fills title and
 * status from the slide or else from the layers. The stage path finds the live slide in the deck's
 * slot list, preferring the song's slots for the open deck, and builds the current, next and count
 * lines from it.
 */
#include "live/output_scene_derivation.h"

#include "slides/slide_projection.h"

#include <QDateTime>

#include <algorithm>

namespace tavix::live {

namespace {

bool keepsOwnBackground(const slides::SlideBackground &b)
{
    // Any non-blank image or video path or media key makes the background the slide's own.
    for (const auto *t : {&b.imagePath, &b.imageMediaKey, &b.videoPath, &b.videoMediaKey})
        if (t->has_value() && !(*t)->trimmed().isEmpty())
            return true;
    // Otherwise only a colour other than 0 and 0xFF000000 does; those two values count as no
    // background of its own.
    return b.colorValue != 0xFF000000 && b.colorValue != 0;
}

QList<OJson> effectivePreload(const QList<OJson> &list, bool hasMedia)
{
    // Nothing changes without media; with media each preloaded slide gets the same background
    // treatment as the live one.
    if (!hasMedia || list.isEmpty())
        return list;
    QList<OJson> out;
    for (const auto &e : list)
        out.append(*effectiveAudienceSlideJson(e, true));
    return out;
}

QString fallbackTitle(const std::optional<AudienceMediaLayerContent> &media,
                      const std::optional<AudienceMessageLayerContent> &message,
                      const std::optional<AudiencePropsLayerContent> &props)
{
    // Title order when no slide is shown: message first, then props (a text prop gets a generic
    // title, an image prop its name), then media, then a generic title.
    if (message)
        return QStringLiteral("Audience Message");
    if (props)
        return props->type == AudiencePropsLayerType::text ? QStringLiteral("Text Prop") : props->displayName;
    if (media)
        return media->displayName;
    return QStringLiteral("Audience output");
}

QString fallbackStatus(const std::optional<AudienceMediaLayerContent> &media,
                       const std::optional<AudienceMessageLayerContent> &message,
                       const std::optional<AudiencePropsLayerContent> &props)
{
    // A message on top of props or media is an overlay; a message alone is a notice.
    if (message)
        return props || media ? QStringLiteral("Message overlay active") : QStringLiteral("Messages layer notice");
    const bool textProp = props && props->type == AudiencePropsLayerType::text;
    if (props && media)
        return textProp ? QStringLiteral("Media layer with text prop overlay")
                        : QStringLiteral("Media layer with image prop overlay");
    if (props)
        return textProp ? QStringLiteral("Props layer text") : QStringLiteral("Props layer image");
    if (media)
        return media->type == core::MediaItemType::video ? QStringLiteral("Media layer video")
                                                         : QStringLiteral("Media layer image");
    // Not reached from the audience derivation, which calls this only when at least one layer is
    // present.
    return {};
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<std::int64_t> slideGroupColor(const std::optional<slides::SlideGroup> &group)
{
    if (!group)
        return std::nullopt;
    // Each listed group has a fixed colour; any other group gets the fallback below, so a present
    // group never yields none.
    switch (*group) {
    case slides::SlideGroup::preShow:
        return 0xFF6C8CE8;
    case slides::SlideGroup::music:
        return 0xFF2DB9D4;
    case slides::SlideGroup::message:
        return 0xFFE1A93B;
    case slides::SlideGroup::response:
        return 0xFF0891B2;
    case slides::SlideGroup::media:
        return 0xFFB07BE8;
    default:
        break;
    }
    return 0xFF8792A0;
}

QString formatOutputClockLabel(std::int64_t epochMs, const QTimeZone &zone)
{
    const QTime t = QDateTime::fromMSecsSinceEpoch(epochMs, zone).time();
    // Hours 0 and 12 both show as 12, and hours before 12 are AM. Example: 00:05 gives "12:05 AM"
    // and 13:40 gives "01:40 PM".
    const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return twoDigits(h) + QLatin1Char(':') + twoDigits(t.minute()) +
           (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString formatStageClock(std::int64_t epochMs, const QTimeZone &zone)
{
    const QTime t = QDateTime::fromMSecsSinceEpoch(epochMs, zone).time();
    // 24-hour form, for example 21:05.
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute());
}

std::optional<PresentationFrame> audienceLiveFrame(const PresentationRuntimeState &runtime)
{
    // An active audience scene's frame takes precedence over the plain live content; either may be
    // empty.
    if (auto scene = runtime.activeAudienceScene())
        return scene->frame;
    return runtime.liveContent;
}

std::optional<OJson> effectiveAudienceSlideJson(const std::optional<OJson> &json, bool hasMedia)
{
    // Only slides under a media layer are rewritten; missing JSON or no media passes through
    // unchanged.
    if (!json || !hasMedia)
        return json;
    try {
        slides::Slide slide = slides::Slide::fromJson(*json);
        if (keepsOwnBackground(slide.background))
            return json;
        // Sets the colour to 0, which keepsOwnBackground treats as no background of its own.
        slide.background.colorValue = 0;
        return slide.toJson();
    } catch (const std::exception &) {
        return json;
    }
}

std::optional<ManagedOutputScene> deriveAudienceOutputScene(const PresentationRuntimeState &runtime,
                                                            const QString &clockLabel, const AudienceLayerState &layers,
                                                            const QString &timerLabel)
{
    const std::optional<PresentationFrame> frame = audienceLiveFrame(runtime);
    const auto &media = layers.media;
    const std::optional<AudiencePropsLayerContent> props =
        layers.props && layers.props->hasRenderableContent() ? layers.props : std::nullopt;
    const std::optional<AudienceMessageLayerContent> message =
        layers.messageVisible && layers.message && !layers.message->text.trimmed().isEmpty() ? layers.message
                                                                                             : std::nullopt;
    std::optional<OJson> slideJson;
    QList<OJson> preload;
    if (frame) {
        // An empty or null frame JSON stands for "no slide".
        if (!frame->slideJson.is_null() && !(frame->slideJson.is_object() && frame->slideJson.empty()))
            slideJson = effectiveAudienceSlideJson(frame->slideJson, media.has_value());
        preload = effectivePreload(frame->preloadSlides, media.has_value());
    }
    const bool hasSlide =
        frame && (slideJson || !frame->slideName.trimmed().isEmpty() || !frame->bodySummary.trimmed().isEmpty());
    // No slide and no layer gives no scene at all.
    if (!hasSlide && !media && !props && !message)
        return std::nullopt;

    ManagedOutputScene s;
    s.role = ManagedOutputRole::audience;
    s.kind = ManagedOutputSceneKind::presentation;
    // f is set only when the slide counts; a frame without content is treated as absent and the
    // layer fallbacks fill the text.
    const PresentationFrame *f = hasSlide ? &*frame : nullptr;
    s.title = f ? f->slideName : fallbackTitle(media, message, props);
    s.body = f ? f->bodySummary : QString();
    s.subtitle = f ? f->label : QString();
    // The frame label serves as both subtitle and status.
    s.statusLabel = f ? f->label : fallbackStatus(media, message, props);
    if (f) {
        s.slideId = f->slideId;
        s.presentationId = f->presentationId;
        s.deckId = f->deckId;
    }
    s.slide = slideJson;
    s.preloadSlides = preload;
    // The token comes from the first source present, in the order slide frame, media, props,
    // message.
    if (f)
        s.activationToken = f->activationToken;
    else if (media)
        s.activationToken = media->activationToken;
    else if (props)
        s.activationToken = props->activationToken;
    else if (message)
        s.activationToken = message->activationToken;
    s.clockLabel = clockLabel;
    s.timerLabel = timerLabel;
    // A pending transition applies only to a slide, never to a scene made of layers alone.
    if (hasSlide && runtime.pendingTransition)
        s.transition = runtime.pendingTransition->transition;
    s.mediaLayer = media;
    s.propsLayer = props;
    s.messageLayer = message;
    return s;
}

StageLook stageLookForSlides(const StageLook &look, const QList<songs::SongSlot> &slotList,
                             const std::optional<QString> &key)
{
    StageLook l = look;
    // A negative index means the key matched no slot; the look then keeps the slot count but
    // clears position, names, colours and notes.
    const int index = songs::resolveSlotIndex(slotList, key);
    l.slideCount = static_cast<int>(slotList.size());
    if (index < 0) {
        l.currentName.clear();
        l.nextName.clear();
        l.slideNotes.clear();
        l.slideIndex = 0;
        l.currentColor.reset();
        l.nextColor.reset();
        return l;
    }
    // A slot inside a song section shows the section's name and colour; a slot without one shows
    // the slide's own name and group colour.
    auto nameOf = [](const songs::SongSlot &slot) { return slot.section ? slot.section->name : slot.slide.name; };
    auto colorOf = [](const songs::SongSlot &slot) -> std::optional<std::int64_t> {
        return slot.section ? std::optional<std::int64_t>(slot.section->color) : slideGroupColor(slot.slide.group);
    };
    const auto &current = slotList[index];
    l.currentName = nameOf(current);
    l.currentColor = colorOf(current);
    // The last slot has no next entry, so next name and colour are cleared.
    if (index + 1 < slotList.size()) {
        l.nextName = nameOf(slotList[index + 1]);
        l.nextColor = colorOf(slotList[index + 1]);
    } else {
        l.nextName.clear();
        l.nextColor.reset();
    }
    // slideIndex is one-based; 0 means no live slot.
    l.slideIndex = index + 1;
    // Notes are trimmed and empty when the slide has none.
    l.slideNotes = current.slide.notes.value_or(QString()).trimmed();
    return l;
}

ManagedOutputScene deriveStageOutputScene(const StageSceneInputs &in)
{
    const PresentationRef &presentation = in.workflow.activePresentation;
    ManagedOutputScene s;
    s.role = ManagedOutputRole::stage;
    s.kind = ManagedOutputSceneKind::stageConfidence;
    s.title = presentation.title.trimmed().isEmpty() ? QStringLiteral("Stage display") : presentation.title;
    // Ids are set only when a presentation is open, as isEmpty reports it.
    s.presentationId = presentation.isEmpty() ? std::nullopt : std::optional<QString>(presentation.id);
    s.deckId = presentation.isEmpty() ? std::nullopt : std::optional<QString>(presentation.deckId);
    s.clockLabel = in.clockLabel;
    s.timerLabel = in.timerLabel;
    s.overlayMessage = in.messageText;
    s.overlayVariant = in.messageVariant;
    s.overlayVisible = in.messageVisible;
    s.stageSettings = in.stageSettings;
    s.stageLayoutPreset = in.stageSettings.layoutPreset;
    s.stageShowCurrentSlideText = in.stageSettings.showCurrentSlideText;
    s.stageShowNextSlideText = in.stageSettings.showNextSlideText;
    s.stageShowPresentationTitle = in.stageSettings.showPresentationTitle;
    s.stageShowClock = in.stageSettings.showClock;
    s.stageShowTimer = in.stageSettings.showTimer;
    s.stageShowLabels = in.stageSettings.showLabels;
    const auto audienceScene = in.runtime.activeAudienceScene();

    const auto &liveSlideId = in.runtime.liveSlideId;
    // Without a loaded deck or a live slide id the stage shows a waiting scene with no position,
    // though the token still follows any active audience scene.
    if (!in.deck || !liveSlideId) {
        s.body = QStringLiteral("Nothing live");
        s.statusLabel = QStringLiteral("Waiting for audience live output");
        s.activationToken = audienceScene ? audienceScene->frame.activationToken : QString();
        StageLook look = in.look;
        look.currentName.clear();
        look.currentColor.reset();
        look.nextName.clear();
        look.nextColor.reset();
        look.slideIndex = 0;
        look.slideCount = 0;
        s.stageLook = look;
        return s;
    }

    const slides::SlideDeck &deck = *in.deck;
    // The song and its slots apply only when the live deck is also the open deck; a live slide
    // from another deck uses that deck's own slide order.
    const bool openDeck = in.workflow.activeDeckId() == deck.id;
    const std::optional<songs::Song> song = openDeck ? in.song : std::nullopt;
    const QList<slides::Slide> ordered = slides::buildOrderedSlides(deck);
    QList<songs::SongSlot> slotList =
        openDeck && in.songSlots ? *in.songSlots : songs::buildSongSlots(ordered, std::nullopt, std::nullopt);
    // The live slot key picks the slot when one is set; otherwise the slide id is the key.
    const std::optional<QString> key = in.runtime.liveSlotKey ? in.runtime.liveSlotKey : liveSlideId;
    int index = songs::resolveSlotIndex(slotList, key);
    // When the key matches no slot but the live slide id is among the deck's slides, the slots are
    // rebuilt from the deck and the song and the slide is looked up by id alone.
    if (index < 0 &&
        std::any_of(ordered.begin(), ordered.end(), [&](const slides::Slide &sl) { return sl.id == *liveSlideId; })) {
        slotList = songs::buildSongSlots(ordered, std::nullopt, song);
        index = songs::resolveSlotIndex(slotList, liveSlideId);
    }
    const slides::Slide *current = index >= 0 ? &slotList[index].slide : nullptr;
    // Next exists only when a slot follows the current one.
    const slides::Slide *next = index >= 0 && index + 1 < slotList.size() ? &slotList[index + 1].slide : nullptr;
    s.body = current ? slides::slideBodySummary(*current) : QStringLiteral("Current slide unavailable");
    s.subtitle = next ? slides::slideBodySummary(*next) : QString();
    // Position, count and name, for example "3/7 • Chorus" for index 2 among 7 slots.
    s.statusLabel = current ? QString::number(index + 1) + QLatin1Char('/') + QString::number(slotList.size()) +
                                  QStringLiteral(" • ") + current->name
                            : QStringLiteral("Live slide unavailable");
    if (current) {
        s.slideId = current->id;
        s.slide = current->toJson();
    }
    // Only the one following slide is preloaded.
    if (next)
        s.preloadSlides = {next->toJson()};
    // The token follows the audience: an active audience scene's frame first, else the live
    // content's, else empty.
    if (audienceScene)
        s.activationToken = audienceScene->frame.activationToken;
    else if (in.runtime.liveContent)
        s.activationToken = in.runtime.liveContent->activationToken;
    // The look is resolved with key against the final slot list.
    s.stageLook = stageLookForSlides(in.look, slotList, key);
    return s;
}

} // namespace tavix::live

/*
 * Turns workflow, runtime, output and media state into the plain values the operator window draws,
 * working only from the arguments of each call. The left rail's items come from folder, category
 * or playlist sources: loading and failure pass through unchanged. buildWorkspaceViewData uses
 * those items to find the open presentation's kind label. It maps song slots to cards and composes
 * the header through showWorkspaceHeader. buildRightPanelViewData picks the selected output's
 * scene and fills media paths from library keys when that scene may show a video. It then derives
 * the scrubber position from the activation token and the library item's duration.
 */
#include "shell/shell_view_data.h"

#include "core/log.h"
#include "slides/slide_format_error.h"
#include "slides/slide_projection.h"
#include "slides/slide_thumbnail_preview.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tavix::shell {

namespace {

// Returns the text trimmed, so callers get the cleaned value. Absent, empty or whitespace-only
// text gives none.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Whitespace-only text counts as blank, so a path or key of spaces never passes the checks below.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// A slide JSON that does not decode counts as no slide.
std::optional<slides::Slide> decodeSlide(const std::optional<OJson> &json)
{
    // Non-object JSON is turned away before fromJson. An exception thrown by fromJson also yields
    // none, so a bad slide never escapes as a throw.
    if (!json || !json->is_object())
        return std::nullopt;
    try {
        return slides::Slide::fromJson(*json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Scans in element order and returns the first video that is visible and has a non-blank file
// path. Hidden videos and videos without a file are passed over, and null means none qualifies.
const slides::VideoSlideElement *firstVisibleVideoElement(const slides::Slide &slide)
{
    for (const auto &element : slide.elements) {
        const auto *video = slides::elementAs<slides::VideoSlideElement>(element);
        if (video && video->visible && !isBlank(video->filePath))
            return video;
    }
    return nullptr;
}

// The same test as the video scan, for pictures, reporting only whether one exists.
bool hasVisibleImageElement(const slides::Slide &slide)
{
    for (const auto &element : slide.elements) {
        const auto *image = slides::elementAs<slides::ImageSlideElement>(element);
        if (image && image->visible && !isBlank(image->filePath))
            return true;
    }
    return false;
}

// QHash::insert replaces an existing key, so when two records share a media key the later one in
// the list wins.
QHash<QString, core::MediaItemRecord> mediaByKey(const QList<core::MediaItemRecord> &items)
{
    QHash<QString, core::MediaItemRecord> map;
    for (const auto &item : items)
        map.insert(item.mediaKey, item);
    return map;
}

} // namespace

// ---- small values ----

TavixSidebarPrimaryDestination sidebarPrimaryDestination(core::ActivityId activity,
                                                         const std::optional<live::WorkflowCollectionRef> &active)
{
    // The activity is checked before the collection, so the media or scripture activity wins even
    // while a playlist is active.
    if (activity == core::ActivityId::media)
        return TavixSidebarPrimaryDestination::media;
    if (activity == core::ActivityId::scripture)
        return TavixSidebarPrimaryDestination::scripture;
    if (active && active->kind == live::WorkflowCollectionKind::playlist)
        return TavixSidebarPrimaryDestination::playlists;
    return TavixSidebarPrimaryDestination::library;
}

bool canCreateItem(const std::optional<live::WorkflowCollectionRef> &active, TavixSidebarPrimaryDestination destination,
                   const std::optional<QList<core::ContentLibrary>> &libraries,
                   const std::optional<QList<core::ContentPlaylist>> &playlists)
{
    // An active folder or playlist always accepts a new item, whatever the destination. Category
    // and service collections fall through to the destination's list.
    if (active && (active->kind == live::WorkflowCollectionKind::library ||
                   active->kind == live::WorkflowCollectionKind::playlist))
        return true;
    if (destination == TavixSidebarPrimaryDestination::library)
        return libraries && !libraries->isEmpty();
    if (destination == TavixSidebarPrimaryDestination::playlists)
        return playlists && !playlists->isEmpty();
    // The media and scripture destinations never allow a new item here.
    return false;
}

TavixTopBarContextData topBarContext(core::ActivityId activity, const live::PresentationRuntimeState &runtime)
{
    return {activity, runtime.previewContent.has_value()};
}

bool runtimeIsLive(const live::PresentationRuntimeState &runtime)
{
    return runtime.liveContent.has_value() || runtime.liveSlideId.has_value();
}

// ---- items of the open collection ----

const core::ContentPresentation *TavixSidebarUpcomingItemData::shownPresentation() const
{
    // Prefers the item's own presentation, set for folder and category items, over the one
    // attached to its playlist entry. It is null when neither exists.
    if (presentation)
        return &*presentation;
    if (entry && entry->presentation)
        return &*entry->presentation;
    return nullptr;
}

Watched<QList<TavixSidebarUpcomingItemData>>
upcomingItemsFromPresentations(const Watched<QList<core::ContentPresentation>> &source,
                               const std::optional<QString> &openPresentationId)
{
    Watched<QList<TavixSidebarUpcomingItemData>> out;
    // Status and error are copied first, so a loading or failed source reaches the view as such,
    // with an empty item list.
    out.status = source.status;
    out.error = source.error;
    if (source.status != WatchStatus::ready)
        return out;
    for (const auto &p : source.value) {
        TavixSidebarUpcomingItemData item;
        item.id = p.id;
        item.kind = live::WorkflowCollectionKind::library;
        // A blank title shows as "Untitled item"; otherwise the trimmed title is used.
        item.title = p.title.trimmed().isEmpty() ? QStringLiteral("Untitled item") : p.title.trimmed();
        item.presentation = p;
        item.isPresentationItem = true;
        // Without an open presentation id, no item is marked active.
        item.isActive = openPresentationId && p.id == *openPresentationId;
        out.value.append(item);
    }
    return out;
}

Watched<QList<TavixSidebarUpcomingItemData>>
upcomingItemsFromEntries(const Watched<QList<core::ContentPlaylistEntryRecord>> &source,
                         const std::optional<QString> &activeEntryId, const std::optional<QString> &openPresentationId)
{
    Watched<QList<TavixSidebarUpcomingItemData>> out;
    out.status = source.status;
    out.error = source.error;
    if (source.status != WatchStatus::ready)
        return out;
    for (const auto &record : source.value) {
        TavixSidebarUpcomingItemData item;
        item.id = record.entry.id;
        item.kind = live::WorkflowCollectionKind::playlist;
        const QString title = record.displayTitle().trimmed();
        item.title = title.isEmpty() ? QStringLiteral("Untitled item") : title;
        item.entry = record;
        item.isPresentationItem = false;
        // An entry is active when it is the active entry or when its presentation is the open one.
        // Several entries carrying the same open presentation are therefore all marked active.
        item.isActive = (activeEntryId && record.entry.id == *activeEntryId) ||
                        (record.presentation && openPresentationId && record.presentation->id == *openPresentationId);
        out.value.append(item);
    }
    return out;
}

UpcomingSource upcomingSourceFor(const std::optional<live::WorkflowCollectionRef> &collection)
{
    UpcomingSource source;
    // No collection leaves the kind none, with an empty id and no types.
    if (!collection)
        return source;
    switch (collection->kind) {
    case live::WorkflowCollectionKind::library:
        source.kind = UpcomingSource::Kind::library;
        source.id = collection->id;
        break;
    case live::WorkflowCollectionKind::playlist:
        source.kind = UpcomingSource::Kind::playlist;
        source.id = collection->id;
        break;
    case live::WorkflowCollectionKind::category: {
        // An unknown category id, or a category with no type list, breaks out with the kind left
        // none.
        const auto category = core::libraryCategoryFromId(collection->id);
        const auto types = category ? core::libraryCategoryTypes(*category) : std::nullopt;
        if (!types)
            break;
        // The recent category is tagged recent rather than presentationTypes; both carry the
        // category's type set.
        source.kind = *category == core::LibraryCategory::recent ? UpcomingSource::Kind::recent
                                                                 : UpcomingSource::Kind::presentationTypes;
        source.types = *types;
        break;
    }
    // Service collections have no item source here and stay none.
    case live::WorkflowCollectionKind::service:
        break;
    }
    return source;
}

// ---- the show workspace ----

TavixWorkspaceCardStyle workspaceCardStyle(const slides::Slide &slide)
{
    const auto &bg = slide.background;
    // Background media needs a non-blank path; a media key alone does not count for the card
    // style.
    const bool bgMedia = (bg.imagePath && !isBlank(*bg.imagePath)) || (bg.videoPath && !isBlank(*bg.videoPath));
    // Media is tested first, so a black slide with a visible picture or video is styled media.
    if (hasVisibleImageElement(slide) || firstVisibleVideoElement(slide) || bgMedia)
        return TavixWorkspaceCardStyle::media;
    // Black requires no elements at all, hidden ones included, and a background colour value of
    // exactly 0xFF000000.
    if (slide.elements.isEmpty() && bg.colorValue == 0xFF000000)
        return TavixWorkspaceCardStyle::black;
    return TavixWorkspaceCardStyle::standard;
}

std::pair<QString, QString> showWorkspaceHeader(const ShowHeaderInputs &in)
{
    const auto title = nonBlank(in.title);
    const auto collection = nonBlank(in.collectionName);
    QStringList parts;
    // Without a title the headline is "Show" and the subline gives the on-air state. For example,
    // collection "Sunday" while not on air gives ("Show", "Sunday · nothing on air · outputs on
    // standby").
    if (!title) {
        if (collection)
            parts.append(*collection);
        if (in.onAir)
            parts.append(QStringLiteral("on air"));
        else
            parts << QStringLiteral("nothing on air") << QStringLiteral("outputs on standby");
        return {QStringLiteral("Show"), parts.join(QStringLiteral(" · "))};
    }
    // The author takes the place of the kind label, which shows only when the author is blank or
    // absent.
    if (const auto who = nonBlank(in.author))
        parts.append(*who);
    else if (const auto kind = nonBlank(in.kindLabel))
        parts.append(*kind);
    if (in.slideCount)
        parts.append(*in.slideCount == 1 ? QStringLiteral("1 slide") : QStringLiteral("%1 slides").arg(*in.slideCount));
    if (collection) {
        // The position needs both position and count. Title "Opening", kind "Songs", 3 slides,
        // collection "Sunday", item 2 of 5 gives ("Opening", "Songs · 3 slides · Sunday, item 2 of
        // 5").
        if (in.position && in.count)
            parts.append(QStringLiteral("%1, item %2 of %3").arg(*collection).arg(*in.position).arg(*in.count));
        else
            parts.append(*collection);
    }
    return {*title, parts.join(QStringLiteral(" · "))};
}

std::optional<QString> showHeaderKindLabel(const std::optional<core::PresentationType> &type)
{
    // Countdown and media types get no label even if some category lists them.
    if (!type || *type == core::PresentationType::countdown || *type == core::PresentationType::media)
        return std::nullopt;
    // Categories are tried in this fixed order and the first one listing the type wins, so a type
    // in several categories gets the earliest label.
    for (core::LibraryCategory category :
         {core::LibraryCategory::songs, core::LibraryCategory::scripture, core::LibraryCategory::announcements,
          core::LibraryCategory::presentations}) {
        const auto types = core::libraryCategoryTypes(category);
        if (types && types->contains(*type))
            return core::libraryCategoryLabel(category);
    }
    return std::nullopt;
}

std::optional<QString> workspaceDeckLoadError(const Watched<std::optional<slides::SlideDeck>> &deck)
{
    // Only a failed watch yields text; loading and ready both return none.
    if (deck.status != WatchStatus::failed)
        return std::nullopt;
    QString text = deck.error.trimmed();
    // Strips a leading "Exception:" (ten characters) and the spaces after it, so "Exception: bad
    // header" becomes "bad header". Text that is blank after this falls back to the generic
    // sentence.
    if (text.startsWith(QStringLiteral("Exception:")))
        text = text.mid(10).trimmed();
    return text.isEmpty() ? QStringLiteral("The slides could not be read.") : text;
}

TavixWorkspaceViewData buildWorkspaceViewData(const WorkspaceInputs &in)
{
    TavixWorkspaceViewData data;
    const live::PresentationRef &open = in.workflow.activePresentation;
    const bool deckLoaded = in.deck.status == WatchStatus::ready && in.deck.value.has_value();
    const auto &rt = in.runtime;
    QHash<QString, core::MediaItemRecord> byKey = mediaByKey(in.managedMedia);

    // A slot key, when present, is used instead of the slide id for that state. The chosen value
    // is resolved against the current slot list.
    const auto indexOf = [&](const std::optional<QString> &slotKey, const std::optional<QString> &slideId) {
        return songs::resolveSlotIndex(in.slotList, slotKey ? slotKey : slideId);
    };
    const int liveIndex = indexOf(rt.liveSlotKey, rt.liveSlideId);
    const int previewIndex = indexOf(rt.previewSlotKey, rt.previewSlideId);
    const int selectedIndex = indexOf(rt.selectedSlotKey, rt.selectedSlideId);

    // Cards exist only for a ready deck that has a value; while loading or failed the list stays
    // empty.
    if (deckLoaded) {
        for (int i = 0; i < in.slotList.size(); ++i) {
            const songs::SongSlot &slot = in.slotList.at(i);
            TavixWorkspaceCardData card;
            // The checks run live, preview, selected, so a slot that is both live and in preview
            // shows as live.
            card.state = i == liveIndex       ? TavixWorkspaceCardState::live
                         : i == previewIndex  ? TavixWorkspaceCardState::preview
                         : i == selectedIndex ? TavixWorkspaceCardState::selected
                                              : TavixWorkspaceCardState::neutral;
            card.key = slot.key();
            card.label = slot.slide.name;
            card.style = workspaceCardStyle(slot.slide);
            card.slide = slot.slide;
            // in.deck.value is known present here, because deckLoaded requires it.
            card.deckId = in.deck.value->id;
            const auto preview = slides::resolveSlideThumbnailPreview(slot.slide, byKey, in.managedMedia);
            card.previewImagePath = preview.previewImagePath;
            card.previewVideoPath = preview.previewVideoPath;
            card.slot = slot;
            data.cards.append(card);
        }
    }

    ShowHeaderInputs header;
    if (in.song)
        header.author = in.song->details.author;
    if (in.workflow.activeCollection)
        header.collectionName = in.workflow.activeCollection->name.trimmed();
    const auto &active = in.workflow.activeCollection;
    // The "item n of m" position applies only to an active playlist that has an active entry.
    if (active && active->kind == live::WorkflowCollectionKind::playlist && in.workflow.activePlaylistEntryId) {
        // Only entries carrying a presentation are counted, so other entries shift neither
        // position nor count. For example, entries A, X (no presentation), B, C with B active give
        // item 2 of 3.
        QList<core::ContentPlaylistEntryRecord> presentations;
        if (in.playlistEntries.status == WatchStatus::ready)
            for (const auto &record : in.playlistEntries.value)
                if (record.presentation)
                    presentations.append(record);
        // If the active entry is not among them, or the entries are not ready, position and count
        // stay none. The subline then shows the collection name alone.
        for (int i = 0; i < presentations.size(); ++i)
            if (presentations.at(i).entry.id == *in.workflow.activePlaylistEntryId) {
                header.position = i + 1;
                header.count = int(presentations.size());
                break;
            }
    }
    // The kind label comes from the first left-rail item showing the open presentation. With no
    // such item, or items not ready, there is none.
    if (!open.isEmpty() && in.sidebarItems.status == WatchStatus::ready) {
        for (const auto &item : in.sidebarItems.value) {
            const core::ContentPresentation *shown = item.shownPresentation();
            if (shown && shown->id == open.id) {
                header.kindLabel = showHeaderKindLabel(shown->type);
                break;
            }
        }
    }
    header.onAir = runtimeIsLive(rt);
    if (!open.isEmpty())
        header.title = open.title.trimmed();
    // The count is of song slots, so it appears only with a loaded deck.
    if (deckLoaded)
        header.slideCount = int(in.slotList.size());
    std::tie(data.headline, data.subline) = showWorkspaceHeader(header);

    data.isLoading = in.deck.status == WatchStatus::loading;
    data.hasPresentation = !open.isEmpty();
    data.presentationTitle = open.title.trimmed();
    data.loadError = workspaceDeckLoadError(in.deck);
    // Keeps the card list empty whenever an error is reported.
    if (data.loadError)
        data.cards.clear();
    return data;
}

// ---- the right control panel ----

std::optional<std::int64_t> activationTokenMs(const QString &token)
{
    const QString text = token.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The pattern is compiled once and anchored at the end. "slide-12345678901" reads as
    // 12345678901, while a short token such as "42" misses the match and is parsed whole.
    static const QRegularExpression trailingDigits(QStringLiteral("(\\d{10,})$"));
    const auto match = trailingDigits.match(text);
    const QString digits = match.hasMatch() ? match.captured(1) : text;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // Non-numeric text, and digit runs too long for a 64-bit integer, give none.
    if (!ok)
        return std::nullopt;
    // For example, 20000000000000 is over the limit and becomes 20000000000.
    if (value > 9999999999999LL)
        return value / 1000;
    return value;
}

std::optional<double> playbackProgress(const QString &token, bool autoplay, std::optional<std::int64_t> durationMs,
                                       bool loop, std::int64_t nowMs)
{
    // Without autoplay, or without a positive duration, the result is none, and the scrubber is
    // hidden.
    if (!autoplay || !durationMs || *durationMs <= 0)
        return std::nullopt;
    const auto start = activationTokenMs(token);
    if (!start)
        return std::nullopt;
    // Computed in doubles: a token far in the past or future must not
    // overflow the subtraction.
    const double elapsed = std::clamp(double(nowMs) - double(*start), 0.0, 2147483648.0);
    const double duration = double(*durationMs);
    // Looping wraps: 10000 ms elapsed of a 4000 ms video gives 2000/4000 = 0.5. Without loop, the
    // same input clamps to 1.0.
    if (loop)
        return std::fmod(elapsed, duration) / duration;
    return std::clamp(elapsed / duration, 0.0, 1.0);
}

bool sceneMayShowVideo(const live::ManagedOutputScene &scene)
{
    // A video media layer settles the answer without decoding the slide.
    if (scene.mediaLayer && scene.mediaLayer->type == core::MediaItemType::video)
        return true;
    const auto slide = decodeSlide(scene.slide);
    // An absent or undecodable slide cannot show video.
    if (!slide)
        return false;
    const auto &bg = slide->background;
    // Unlike the card style, a background video key alone counts here, since
    // withMediaPathsResolved may fill its path.
    if ((bg.videoMediaKey && !isBlank(*bg.videoMediaKey)) || (bg.videoPath && !isBlank(*bg.videoPath)))
        return true;
    return firstVisibleVideoElement(*slide) != nullptr;
}

namespace {

// The slide JSON with background paths filled from the media map; none when
// nothing changed (or it does not decode).
std::optional<OJson> resolvedSlideJson(const OJson &json, const QHash<QString, core::MediaItemRecord> &byKey)
{
    auto slide = decodeSlide(json);
    if (!slide)
        return std::nullopt;
    auto &bg = slide->background;
    bool changed = false;
    const auto fill = [&](std::optional<QString> &path, const std::optional<QString> &key, core::MediaItemType type) {
        // Only an absent or blank path with a key present is filled; a non-blank path is never
        // replaced.
        if ((path && !isBlank(*path)) || !key)
            return;
        const auto it = byKey.constFind(*key);
        // The keyed item must exist, be of the expected type and have a non-blank path, so an
        // image key naming a video is ignored. The key is looked up as stored, without trimming.
        if (it == byKey.constEnd() || it->type != type || isBlank(it->filePath))
            return;
        path = it->filePath;
        changed = true;
    };
    fill(bg.imagePath, bg.imageMediaKey, core::MediaItemType::image);
    fill(bg.videoPath, bg.videoMediaKey, core::MediaItemType::video);
    // Returning none when nothing was filled lets the caller keep the original JSON rather than a
    // re-encoded copy.
    if (!changed)
        return std::nullopt;
    return slide->toJson();
}

} // namespace

live::ManagedOutputScene withMediaPathsResolved(const live::ManagedOutputScene &scene,
                                                const QHash<QString, core::MediaItemRecord> &mediaByKey)
{
    // With an empty map nothing can be filled, so the scene is returned at once.
    if (mediaByKey.isEmpty())
        return scene;
    live::ManagedOutputScene out = scene;
    bool changed = false;
    if (scene.slide)
        if (auto json = resolvedSlideJson(*scene.slide, mediaByKey)) {
            out.slide = std::move(*json);
            changed = true;
        }
    // Preload slides are resolved one by one, each keeping its index.
    for (int i = 0; i < scene.preloadSlides.size(); ++i)
        if (auto json = resolvedSlideJson(scene.preloadSlides.at(i), mediaByKey)) {
            out.preloadSlides[i] = std::move(*json);
            changed = true;
        }
    // The untouched input is returned when no slide changed.
    return changed ? out : scene;
}

double monitorAspectRatio(const std::optional<live::ManagedOutputScene> &scene,
                          const std::optional<live::OutputDisplayInfo> &display)
{
    constexpr double kDefault = 16.0 / 9.0;
    // A stage-confidence scene uses 16/9 whatever its slide or the display.
    if (scene && scene->kind == live::ManagedOutputSceneKind::stageConfidence)
        return kDefault;
    // The slide's ratio wins only when positive and finite; an absent or undecodable slide falls
    // through to the display.
    if (scene)
        if (const auto slide = decodeSlide(scene->slide))
            if (slide->aspectRatio > 0 && std::isfinite(slide->aspectRatio))
                return slide->aspectRatio;
    // The display is used only with positive width and height, which keeps the division off zero.
    if (display && display->width > 0 && display->height > 0)
        return display->width / display->height;
    return kDefault;
}

namespace {

std::optional<double> sceneVideoProgress(const live::ManagedOutputScene &scene,
                                         const QHash<QString, core::MediaItemRecord> &byKey,
                                         const QList<core::MediaItemRecord> &managed, std::int64_t nowMs)
{
    // Keys are trimmed before lookup. A blank key, or one missing from the map, yields no item, so
    // playbackProgress then returns none.
    const auto itemFor = [&](const QString &key) -> std::optional<core::MediaItemRecord> {
        const QString k = key.trimmed();
        if (k.isEmpty())
            return std::nullopt;
        const auto it = byKey.constFind(k);
        return it == byKey.constEnd() ? std::nullopt : std::optional(*it);
    };
    // A video media layer uses its own activation token, autoplay and loop; the slide videos below
    // use the scene's token.
    if (scene.mediaLayer && scene.mediaLayer->type == core::MediaItemType::video) {
        const auto item = itemFor(scene.mediaLayer->mediaKey);
        return playbackProgress(scene.mediaLayer->activationToken, scene.mediaLayer->autoplay,
                                item ? item->durationMs : std::nullopt, scene.mediaLayer->loop, nowMs);
    }
    const auto slide = decodeSlide(scene.slide);
    if (!slide)
        return std::nullopt;
    const auto &bg = slide->background;
    // A background video counts here only through its media key. One with a path but no key goes
    // on to the element check.
    if (bg.videoMediaKey && !isBlank(*bg.videoMediaKey)) {
        const auto item = itemFor(*bg.videoMediaKey);
        return playbackProgress(scene.activationToken, bg.videoAutoplay, item ? item->durationMs : std::nullopt,
                                bg.videoLoop, nowMs);
    }
    const auto *video = firstVisibleVideoElement(*slide);
    if (!video)
        return std::nullopt;
    // The element's duration comes from the first managed item whose trimmed path equals the
    // element's trimmed path. No match leaves the duration none.
    const QString path = video->filePath.trimmed();
    std::optional<std::int64_t> duration;
    for (const auto &item : managed)
        if (item.filePath.trimmed() == path) {
            duration = item.durationMs;
            break;
        }
    return playbackProgress(scene.activationToken, video->autoplay, duration, video->loop, nowMs);
}

} // namespace

TavixRightPanelViewData buildRightPanelViewData(const RightPanelInputs &in)
{
    TavixRightPanelViewData data;
    const QList<slides::Slide> slidesInOrder = in.deck ? slides::buildOrderedSlides(*in.deck) : QList<slides::Slide>();
    // Both step buttons are enabled together whenever the deck yields at least one ordered slide;
    // the current position is not considered.
    data.canStepBack = data.canStepForward = !slidesInOrder.isEmpty();

    // Only the stage channel selects the stage role; every other channel maps to the audience.
    const bool stage = in.runtime.selectedOutputChannel == live::PresentationOutputChannel::stage;
    data.selectedRole = stage ? live::ManagedOutputRole::stage : live::ManagedOutputRole::audience;
    const auto display = in.outputs.displayForRole(data.selectedRole);
    std::optional<live::ManagedOutputScene> scene =
        stage ? std::optional<live::ManagedOutputScene>(in.stageScene) : in.audienceScene;

    std::optional<double> progress;
    // Paths are filled and progress computed only for a scene that may show a video. Other scenes
    // pass through unresolved, with progress none.
    if (scene && sceneMayShowVideo(*scene)) {
        const auto byKey = mediaByKey(in.managedMedia);
        scene = withMediaPathsResolved(*scene, byKey);
        progress = sceneVideoProgress(*scene, byKey, in.managedMedia, in.nowMs);
    }
    // The aspect ratio is read from the resolved scene.
    data.monitorAspectRatio = monitorAspectRatio(scene, display);
    data.showsVideoScrubber = progress.has_value();
    data.videoProgress = progress.value_or(0.0);
    // The resolved copy replaces only the selected output's scene; the other output's scene is
    // passed on as given.
    data.audienceScene = stage ? in.audienceScene : scene;
    data.stageScene = stage && scene ? *scene : in.stageScene;

    data.canGoLive = in.runtime.previewContent.has_value();
    // isLive and canRetrigger both follow live content. A live slide id alone, which runtimeIsLive
    // accepts, sets neither.
    data.isLive = data.canRetrigger = in.runtime.liveContent.has_value();
    // The logo toggle is offered only on the audience output, and only when the recent media list
    // holds at least one image.
    data.canToggleLogo =
        !stage && std::any_of(in.recentMedia.begin(), in.recentMedia.end(),
                              [](const core::MediaItemRecord &m) { return m.type == core::MediaItemType::image; });
    data.liveOnSelect = in.liveOnSelect;
    return data;
}

QList<core::MediaItemRecord> recentVisualMedia(const QList<core::MediaItemRecord> &items)
{
    QList<core::MediaItemRecord> out;
    for (const auto &item : items)
        if (item.type == core::MediaItemType::image || item.type == core::MediaItemType::video)
            out.append(item);
    // Comparing with > puts the newest first, and stable_sort keeps the input order among items
    // with equal createdAt.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.createdAt > b.createdAt; });
    return out;
}

} // namespace tavix::shell

// The shell's derived view data: header texts, one card per slot occurrence,
// card styles, the items of the open collection, and the right panel's video
// progress read from activation tokens.
#include "shell/shell_view_data.h"

#include "live/live_test_util.h"
#include "slides/slide_element.h"

#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using live::WorkflowCollectionKind;

// Overwrites id after create so cards, slot keys and runtime ids can all be matched on the given
// string.
slides::Slide slide(const QString &id, int order)
{
    auto s = slides::Slide::create(order, id);
    s.id = id;
    return s;
}

TEST(ShowWorkspaceHeader, JoinsWhatIsKnown)
{
    // Known parts are joined with " · ", and blank collection names or authors are dropped after
    // trimming. Position and count add ", item X of Y" after the collection name; a position
    // without a count leaves the name alone. An author replaces the kind label. slideCount gives
    // "1 slide" or "N slides", and with no count the subline can end up empty.
    const struct {
        const char *name;
        ShowHeaderInputs in;
        QString headline;
        QString subline;
    } cases[] = {
        {"nothing open, nothing live",
         {.collectionName = QStringLiteral("Sunday")},
         "Show",
         "Sunday · nothing on air · outputs on standby"},
        {"nothing open, live", {.collectionName = QStringLiteral("Sunday"), .onAir = true}, "Show", "Sunday · on air"},
        {"nothing open, blank collection",
         {.collectionName = QStringLiteral("  ")},
         "Show",
         "nothing on air · outputs on standby"},
        {"playlist position",
         {.title = QStringLiteral("C"),
          .kindLabel = QStringLiteral("Songs"),
          .slideCount = 4,
          .collectionName = QStringLiteral("Sunday"),
          .position = 2,
          .count = 2},
         "C",
         "Songs · 4 slides · Sunday, item 2 of 2"},
        {"author wins over kind",
         {.title = QStringLiteral("Amazing"),
          .author = QStringLiteral("J. Newton"),
          .kindLabel = QStringLiteral("Songs"),
          .slideCount = 1},
         "Amazing",
         "J. Newton · 1 slide"},
        {"empty deck", {.title = QStringLiteral("Empty"), .slideCount = 0}, "Empty", "0 slides"},
        {"position without count is the name alone",
         {.title = QStringLiteral("T"), .collectionName = QStringLiteral("Hymns"), .position = 1},
         "T",
         "Hymns"},
        {"deck still loading", {.title = QStringLiteral("T"), .author = QStringLiteral("  ")}, "T", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [headline, subline] = showWorkspaceHeader(c.in);
        EXPECT_EQ(headline, c.headline);
        EXPECT_EQ(subline, c.subline);
    }
}

TEST(ShowWorkspaceHeader, KindLabelsComeFromTheFirstListingCategory)
{
    using T = core::PresentationType;
    // Song and lyrics both map to Songs. Countdown, media and a missing type have no label, so the
    // header leaves the kind out.
    const std::pair<std::optional<T>, std::optional<QString>> cases[] = {
        {T::song, QStringLiteral("Songs")},
        {T::lyrics, QStringLiteral("Songs")},
        {T::scripture, QStringLiteral("Scripture")},
        {T::announcement, QStringLiteral("Announcements")},
        {T::presentation, QStringLiteral("Presentations")},
        {T::countdown, std::nullopt},
        {T::media, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[type, label] : cases)
        EXPECT_EQ(showHeaderKindLabel(type), label);
}

TEST(WorkspaceCards, StyleFollowsMediaAndBlackBackgrounds)
{
    // Each builder starts from a slide with no elements and changes one thing. Judging by the
    // blank-path case, its background counts as black when left as it is.
    const auto plain = [] {
        auto s = slide(QStringLiteral("a"), 0);
        s.elements.clear();
        return s;
    };
    const auto withBackground = [&](std::int64_t colour) {
        auto s = plain();
        s.background.colorValue = colour;
        return s;
    };
    const auto withImagePath = [&](const QString &path) {
        auto s = plain();
        s.background.imagePath = path;
        return s;
    };
    const auto withHiddenVideo = [&](bool visible) {
        auto s = plain();
        slides::VideoSlideElement v;
        v.id = QStringLiteral("v");
        v.filePath = QStringLiteral("/m/a.mp4");
        v.visible = visible;
        s.elements.append(slides::makeElement(v));
        s.background.colorValue = 0xFF102030;
        return s;
    };
    const struct {
        const char *name;
        slides::Slide slide;
        TavixWorkspaceCardStyle style;
    } cases[] = {
        {"black, no elements", withBackground(0xFF000000), TavixWorkspaceCardStyle::black},
        {"dark blue, no elements", withBackground(0xFF000010), TavixWorkspaceCardStyle::standard},
        {"text on black", slide(QStringLiteral("t"), 0), TavixWorkspaceCardStyle::standard},
        {"background picture", withImagePath(QStringLiteral("/m/p.png")), TavixWorkspaceCardStyle::media},
        {"blank picture path", withImagePath(QStringLiteral("  ")), TavixWorkspaceCardStyle::black},
        {"visible video element", withHiddenVideo(true), TavixWorkspaceCardStyle::media},
        {"hidden video element", withHiddenVideo(false), TavixWorkspaceCardStyle::standard},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workspaceCardStyle(c.slide), c.style);
    }
}

// A song deck V, C arranged V C C: three cards, two of them the chorus.
class WorkspaceDataTest : public ::testing::Test {
protected:
    WorkspaceDataTest()
    {
        // The arrangement lists the chorus section twice, so the slot list has three entries built
        // from two slides.
        deck = slides::SlideDeck::create(QStringLiteral("deck"), QStringLiteral("Song"));
        deck.slides = {slide(QStringLiteral("v"), 0), slide(QStringLiteral("c"), 1)};
        song.details.author = QStringLiteral("  ");
        song.sections = {{QStringLiteral("sv"), QStringLiteral("Verse"), 0xFF112233, {QStringLiteral("v")}},
                         {QStringLiteral("sc"), QStringLiteral("Chorus"), 0xFF445566, {QStringLiteral("c")}}};
        song.arrangements = {{QStringLiteral("arr"),
                              QStringLiteral("Main"),
                              {QStringLiteral("sv"), QStringLiteral("sc"), QStringLiteral("sc")}}};
        in.deck = {live::WatchStatus::ready, deck, {}};
        in.slotList = songs::songSlotsFor(deck, QStringLiteral("arr"), song);
        in.song = song;
        in.workflow.activePresentation.id = QStringLiteral("p");
        in.workflow.activePresentation.deckId = QStringLiteral("deck");
        in.workflow.activePresentation.title = QStringLiteral(" Come Thou ");
        in.workflow.activePresentation.kind = live::PresentationKind::song;
    }
    // Collects each card's state in card order, so a whole row of states can be compared in one
    // check.
    QList<TavixWorkspaceCardState> states(const TavixWorkspaceViewData &data)
    {
        QList<TavixWorkspaceCardState> out;
        for (const auto &card : data.cards)
            out.append(card.state);
        return out;
    }
    slides::SlideDeck deck;
    songs::Song song;
    WorkspaceInputs in;
};

TEST_F(WorkspaceDataTest, OneCardPerSlotOccurrenceAndOnlyTheLiveOccurrenceIsLive)
{
    using S = TavixWorkspaceCardState;
    // The live slot key names the second chorus showing, the preview slot key names the first, and
    // the selected id names the verse.
    in.runtime.liveSlideId = QStringLiteral("c");
    in.runtime.liveSlotKey = QStringLiteral("c~1");
    in.runtime.previewSlideId = QStringLiteral("c");
    in.runtime.previewSlotKey = QStringLiteral("c");
    in.runtime.selectedSlideId = QStringLiteral("v");
    const auto data = buildWorkspaceViewData(in);
    ASSERT_EQ(data.cards.size(), 3);
    // A repeated slide gets a suffixed key for its later showing: "c" first, then "c~1".
    EXPECT_EQ(data.cards.at(1).key, "c");
    EXPECT_EQ(data.cards.at(2).key, "c~1");
    // Each card takes exactly one state, so the live id matches only the card whose slot key is
    // live, not every card of slide c.
    EXPECT_EQ(states(data), (QList<S>{S::selected, S::preview, S::live}));
    EXPECT_EQ(data.cards.at(2).deckId, "deck");
    // The workflow title is trimmed for both the headline and presentationTitle.
    EXPECT_EQ(data.headline, "Come Thou");
    // No author: the kind label would come from the sidebar item (none
    // loaded), so only the slot count is said.
    EXPECT_EQ(data.subline, "3 slides");
    EXPECT_TRUE(data.hasPresentation);
    EXPECT_EQ(data.presentationTitle, "Come Thou");

    // A live slide id without a slot key resolves to its first showing.
    in.runtime.liveSlotKey.reset();
    // With the slot key gone, the live id lands on the first chorus card. That card is also the
    // preview, and live wins over preview there; the second chorus becomes neutral.
    EXPECT_EQ(states(buildWorkspaceViewData(in)), (QList<S>{S::selected, S::live, S::neutral}));
}

TEST_F(WorkspaceDataTest, LoadingAndFailedDecksShowNoCards)
{
    // A loading deck gives no cards and an empty subline, because the slide count is unknown.
    in.deck = {live::WatchStatus::loading, std::nullopt, {}};
    auto data = buildWorkspaceViewData(in);
    EXPECT_TRUE(data.isLoading);
    EXPECT_TRUE(data.cards.isEmpty());
    EXPECT_EQ(data.subline, "");

    in.deck = {live::WatchStatus::failed, std::nullopt, QStringLiteral("Exception: disk on fire")};
    data = buildWorkspaceViewData(in);
    // The leading "Exception: " is stripped from the stored error. An empty error is replaced by a
    // generic message.
    EXPECT_EQ(data.loadError, QString("disk on fire"));
    in.deck.error.clear();
    EXPECT_EQ(buildWorkspaceViewData(in).loadError, QString("The slides could not be read."));
    // The empty-state title is set even for the failed deck.
    EXPECT_EQ(data.emptyTitle, "No presentation open");
}

TEST_F(WorkspaceDataTest, PlaylistPositionSkipsHeadersAndKindComesFromTheSidebarItem)
{
    core::ContentPresentation presentation;
    presentation.id = QStringLiteral("p");
    presentation.type = core::PresentationType::song;
    // Header records carry no presentation; other records carry the same song presentation.
    const auto record = [&](const QString &id, bool header) {
        core::ContentPlaylistEntryRecord r;
        r.entry.id = id;
        if (!header)
            r.presentation = presentation;
        return r;
    };
    in.workflow.activeCollection = {QStringLiteral("pl"), QStringLiteral("Sunday"), WorkflowCollectionKind::playlist};
    in.workflow.activePlaylistEntryId = QStringLiteral("e3");
    in.playlistEntries = {live::WatchStatus::ready, {record("e1", true), record("e2", false), record("e3", false)}, {}};
    // The sidebar items are built from the same entries, and the header derives its kind label
    // from them.
    in.sidebarItems = upcomingItemsFromEntries(in.playlistEntries, in.workflow.activePlaylistEntryId, QString("p"));
    const auto data = buildWorkspaceViewData(in);
    // The header entry e1 is not counted, so e3 is item 2 of 2. "Songs" comes from the sidebar
    // item's song type, and "3 slides" from the three slots of the arrangement.
    EXPECT_EQ(data.subline, "Songs · 3 slides · Sunday, item 2 of 2");
}

TEST(UpcomingItems, ActiveFlagsAndTitles)
{
    core::ContentPresentation a, b;
    a.id = QStringLiteral("a");
    a.title = QStringLiteral("  ");
    b.id = QStringLiteral("b");
    b.title = QStringLiteral(" Bee ");
    // A blank title becomes "Untitled item" and other titles are trimmed; the item whose id
    // matches "b" is active.
    const auto items = upcomingItemsFromPresentations({live::WatchStatus::ready, {a, b}, {}}, QString("b"));
    ASSERT_EQ(items.value.size(), 2);
    EXPECT_EQ(items.value.at(0).title, "Untitled item");
    EXPECT_FALSE(items.value.at(0).isActive);
    EXPECT_EQ(items.value.at(1).title, "Bee");
    EXPECT_TRUE(items.value.at(1).isActive);

    // Headers are listed, and never active without an open presentation.
    core::ContentPlaylistEntryRecord header;
    header.entry.id = QStringLiteral("h");
    header.entry.type = core::PlaylistEntryType::header;
    header.entry.labelOverride = QStringLiteral("Worship");
    core::ContentPlaylistEntryRecord entry;
    entry.entry.id = QStringLiteral("e");
    entry.presentation = b;
    // A header is active only when the active entry id names it. Without an active entry, the
    // entry whose presentation id matches the open one is active.
    const struct {
        std::optional<QString> activeEntry;
        std::optional<QString> open;
        QList<bool> active;
    } cases[] = {
        {std::nullopt, std::nullopt, {false, false}},
        {QStringLiteral("h"), std::nullopt, {true, false}},
        {std::nullopt, QStringLiteral("b"), {false, true}},
    };
    for (const auto &c : cases) {
        const auto list =
            upcomingItemsFromEntries({live::WatchStatus::ready, {header, entry}, {}}, c.activeEntry, c.open);
        ASSERT_EQ(list.value.size(), 2);
        EXPECT_EQ(list.value.at(0).title, "Worship");
        EXPECT_EQ((QList<bool>{list.value.at(0).isActive, list.value.at(1).isActive}), c.active);
    }

    // Loading and failures pass through.
    const auto failed = upcomingItemsFromPresentations({live::WatchStatus::failed, {}, QStringLiteral("boom")}, {});
    EXPECT_EQ(failed.status, live::WatchStatus::failed);
    EXPECT_EQ(failed.error, "boom");
}

TEST(UpcomingItems, SourceFollowsTheCollection)
{
    using K = UpcomingSource::Kind;
    // Library and playlist collections map directly. Among categories, "recent" gives recent and
    // "songs" gives presentation types, but "media" and "Songs" give none, so ids are matched
    // case-sensitively. Service collections give none.
    const struct {
        std::optional<live::WorkflowCollectionRef> collection;
        K kind;
    } cases[] = {
        {std::nullopt, K::none},
        {live::WorkflowCollectionRef{"lib", "L", WorkflowCollectionKind::library}, K::library},
        {live::WorkflowCollectionRef{"pl", "P", WorkflowCollectionKind::playlist}, K::playlist},
        {live::WorkflowCollectionRef{"recent", "Recent", WorkflowCollectionKind::category}, K::recent},
        {live::WorkflowCollectionRef{"songs", "Songs", WorkflowCollectionKind::category}, K::presentationTypes},
        {live::WorkflowCollectionRef{"media", "Media", WorkflowCollectionKind::category}, K::none},
        {live::WorkflowCollectionRef{"Songs", "Songs", WorkflowCollectionKind::category}, K::none},
        {live::WorkflowCollectionRef{"svc", "S", WorkflowCollectionKind::service}, K::none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(upcomingSourceFor(c.collection).kind, c.kind);
}

TEST(SidebarDestination, FollowsActivityThenCollection)
{
    using D = TavixSidebarPrimaryDestination;
    const live::WorkflowCollectionRef playlist{"pl", "P", WorkflowCollectionKind::playlist};
    const live::WorkflowCollectionRef category{"songs", "Songs", WorkflowCollectionKind::category};
    // The media and scripture activities pick their own destination whatever the collection. In
    // tavix, a playlist leads to playlists and a category leads to library.
    EXPECT_EQ(sidebarPrimaryDestination(core::ActivityId::media, playlist), D::media);
    EXPECT_EQ(sidebarPrimaryDestination(core::ActivityId::scripture, playlist), D::scripture);
    EXPECT_EQ(sidebarPrimaryDestination(core::ActivityId::tavix, playlist), D::playlists);
    EXPECT_EQ(sidebarPrimaryDestination(core::ActivityId::tavix, category), D::library);

    const QList<core::ContentLibrary> oneLibrary{{QStringLiteral("l"), QStringLiteral("L")}};
    // The media destination allows creating with no lists loaded. Library needs a loaded non-empty
    // library list, playlists with an empty playlist list is refused, and scripture is never
    // allowed.
    EXPECT_TRUE(canCreateItem(playlist, D::media, std::nullopt, std::nullopt));
    EXPECT_FALSE(canCreateItem(category, D::library, std::nullopt, std::nullopt));
    EXPECT_TRUE(canCreateItem(category, D::library, oneLibrary, std::nullopt));
    EXPECT_FALSE(canCreateItem(std::nullopt, D::library, QList<core::ContentLibrary>(), std::nullopt));
    EXPECT_FALSE(canCreateItem(std::nullopt, D::playlists, oneLibrary, QList<core::ContentPlaylist>()));
    EXPECT_FALSE(canCreateItem(std::nullopt, D::scripture, oneLibrary, std::nullopt));
}

TEST(ActivationToken, ReadsTrailingDigitsAsMillisecondsOrMicroseconds)
{
    // The trailing digit run is read after trimming. 16 digits are taken as microseconds and
    // divided by 1000; shorter runs are milliseconds as they stand. A run behind an underscore or
    // on its own is read, while "x123" and strings without digits give nothing.
    const struct {
        const char *token;
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"live_1700000000123", 1700000000123},
        {"1700000000123456", 1700000000123},
        {"  1700000000123  ", 1700000000123},
        {"frame_abc_1700000000", 1700000000},
        {"12345", 12345},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"x123", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(activationTokenMs(QString::fromUtf8(c.token)), c.ms);
    }
}

TEST(ActivationToken, PlaybackProgressLoopsOrStops)
{
    const std::int64_t start = 1700000000000;
    const QString token = QStringLiteral("t_%1").arg(start);
    // Progress is the time since the token's start over the duration. Looping wraps it: 25000 mod
    // 10000 is 5000, giving 0.5. Without looping it is clamped to 1.0, and a time before the start
    // gives 0.0. Without autoplay, without a duration, or with a zero duration there is no
    // progress.
    const struct {
        const char *name;
        bool autoplay;
        std::optional<std::int64_t> duration;
        bool loop;
        std::int64_t now;
        std::optional<double> progress;
    } cases[] = {
        {"looping 10 s at 25 s", true, 10000, true, start + 25000, 0.5},
        {"not looping at 25 s", true, 10000, false, start + 25000, 1.0},
        {"halfway", true, 10000, false, start + 5000, 0.5},
        {"before the start", true, 10000, false, start - 5000, 0.0},
        {"no autoplay", false, 10000, true, start + 5000, std::nullopt},
        {"no duration", true, std::nullopt, true, start + 5000, std::nullopt},
        {"zero duration", true, 0, true, start + 5000, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = playbackProgress(token, c.autoplay, c.duration, c.loop, c.now);
        ASSERT_EQ(p.has_value(), c.progress.has_value());
        if (p) {
            EXPECT_NEAR(*p, *c.progress, 1e-9);
        }
    }
    // A token without trailing digits gives no start time, so no progress.
    EXPECT_FALSE(playbackProgress(QStringLiteral("garbage"), true, 1000, true, start));
}

TEST(RightPanel, VideoProgressAndAspectFromTheSelectedScene)
{
    core::MediaItemRecord video;
    video.mediaKey = QStringLiteral("vid");
    video.type = core::MediaItemType::video;
    video.filePath = QStringLiteral("/media/clip.mp4");
    video.durationMs = 10000;
    core::MediaItemRecord picture;
    picture.mediaKey = QStringLiteral("pic");
    picture.type = core::MediaItemType::image;
    picture.filePath = QStringLiteral("/media/logo.png");

    auto s = slide(QStringLiteral("s"), 0);
    s.background.videoMediaKey = QStringLiteral("vid");
    s.background.imageMediaKey = QStringLiteral("pic");
    s.aspectRatio = 4.0 / 3.0;
    live::ManagedOutputScene scene;
    scene.slide = s.toJson();
    // A 16-digit token: 1700000000000 ms written in microseconds.
    scene.activationToken = QStringLiteral("%1").arg(1700000000000LL * 1000);

    RightPanelInputs in;
    in.audienceScene = scene;
    in.managedMedia = {video, picture};
    in.recentMedia = {picture};
    in.nowMs = 1700000000000 + 25000;
    // Having preview content is what lets canGoLive be true below.
    in.runtime.previewContent = live::PresentationFrame{};
    auto data = buildRightPanelViewData(in);
    EXPECT_TRUE(data.showsVideoScrubber);
    // 25 s into a 10 s clip gives 0.5 and not 1.0, so this background video is treated as looping.
    EXPECT_NEAR(data.videoProgress, 0.5, 1e-9);
    EXPECT_NEAR(data.monitorAspectRatio, 4.0 / 3.0, 1e-9);
    EXPECT_TRUE(data.canGoLive);
    EXPECT_FALSE(data.isLive);
    EXPECT_TRUE(data.canToggleLogo);
    EXPECT_EQ(data.selectedRole, live::ManagedOutputRole::audience);
    // The key-only background got its paths.
    const auto resolved = slides::Slide::fromJson(*data.audienceScene->slide);
    // Only media keys were set on the slide; the panel fills in the paths from the managed media
    // records.
    EXPECT_EQ(resolved.background.videoPath, QString("/media/clip.mp4"));
    EXPECT_EQ(resolved.background.imagePath, QString("/media/logo.png"));

    // The stage: no display, a slide of aspect 0 gives 16/9; no logo toggle.
    in.runtime.selectedOutputChannel = live::PresentationOutputChannel::stage;
    auto flat = slide(QStringLiteral("f"), 0);
    flat.aspectRatio = 0;
    in.stageScene.slide = flat.toJson();
    data = buildRightPanelViewData(in);
    EXPECT_EQ(data.selectedRole, live::ManagedOutputRole::stage);
    EXPECT_NEAR(data.monitorAspectRatio, 16.0 / 9.0, 1e-9);
    EXPECT_FALSE(data.showsVideoScrubber);
    // Selecting the stage channel switches the panel to the stage scene, so the audience video's
    // scrubber and progress no longer show.
    EXPECT_EQ(data.videoProgress, 0);
    EXPECT_FALSE(data.canToggleLogo);

    // A display's shape when the slide gives none.
    live::OutputDisplayInfo wide;
    wide.width = 2560;
    wide.height = 1080;
    // With no slide aspect, the display's own 2560/1080 is used. A stage-confidence scene is 16/9
    // whatever its slide or the display says.
    EXPECT_NEAR(monitorAspectRatio(live::ManagedOutputScene{}, wide), 2560.0 / 1080.0, 1e-9);
    live::ManagedOutputScene confidence;
    confidence.kind = live::ManagedOutputSceneKind::stageConfidence;
    confidence.slide = s.toJson();
    EXPECT_NEAR(monitorAspectRatio(confidence, wide), 16.0 / 9.0, 1e-9);
}

TEST(RightPanel, MediaLayerVideoUsesItsOwnToken)
{
    core::MediaItemRecord video;
    video.mediaKey = QStringLiteral("vid");
    video.type = core::MediaItemType::video;
    video.durationMs = 4000;
    live::ManagedOutputScene scene;
    live::AudienceMediaLayerContent layer;
    // The layer's key has spaces around it but still matches the record "vid" after trimming.
    layer.mediaKey = QStringLiteral(" vid ");
    layer.type = core::MediaItemType::video;
    layer.loop = false;
    layer.activationToken = QStringLiteral("media_1700000000000");
    scene.mediaLayer = layer;
    // The scene's own token "1" is ignored in favour of the layer's token: 1000 ms into a 4000 ms
    // clip that does not loop gives 0.25.
    scene.activationToken = QStringLiteral("1");
    RightPanelInputs in;
    in.audienceScene = scene;
    in.managedMedia = {video};
    in.nowMs = 1700000000000 + 1000;
    const auto data = buildRightPanelViewData(in);
    EXPECT_TRUE(data.showsVideoScrubber);
    EXPECT_NEAR(data.videoProgress, 0.25, 1e-9);
}

TEST(RecentMedia, KeepsPicturesAndVideosNewestFirst)
{
    const auto item = [](const char *key, core::MediaItemType type, std::int64_t created) {
        core::MediaItemRecord r;
        r.mediaKey = QString::fromUtf8(key);
        r.type = type;
        r.createdAt = created;
        return r;
    };
    // The audio item is dropped even though it is the newest; video c (created at 3) comes before
    // image a (created at 1).
    const auto out =
        recentVisualMedia({item("a", core::MediaItemType::image, 1), item("b", core::MediaItemType::audio, 5),
                           item("c", core::MediaItemType::video, 3)});
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out.at(0).mediaKey, "c");
    EXPECT_EQ(out.at(1).mediaKey, "a");
}

} // namespace
} // namespace tavix::shell

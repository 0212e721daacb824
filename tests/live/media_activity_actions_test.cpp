// The media activity's slide and audience actions over a real slides
// repository: which slide a background goes to, the scripture template and
// its scratch deck, whole decks, preview refreshes and the audience layers.
#include "live/media_activity_actions.h"
#include "live_test_util.h"

#include "core/database/tavix_database.h"
#include "slides/sqlite_slides_repository.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;
using core::MediaItemRecord;
using core::MediaItemType;
using slides::Slide;
using slides::SlideDeck;
using tavix::test::await;

namespace {

// Every record has id 7 and a media key of "key_" plus the file name, so "/m/a.png" gets
// "key_a.png", the key the background cases expect.
MediaItemRecord media(MediaItemType type, const QString &file, std::optional<QString> thumbnail = std::nullopt,
                      std::optional<std::int64_t> durationMs = std::nullopt)
{
    MediaItemRecord r;
    r.id = 7;
    r.mediaKey = QStringLiteral("key_") + QFileInfo(file).fileName();
    r.type = type;
    r.filePath = file;
    r.displayName = QFileInfo(file).fileName();
    r.thumbnailPath = thumbnail;
    r.durationMs = durationMs;
    return r;
}

// Each slide starts with updatedAt 1000 and the background picture "/old/picture.png", so a
// changed slide shows a new path and a later timestamp.
Slide slideWith(const QString &id, int order)
{
    Slide s = Slide::create(order, id);
    s.id = id;
    s.updatedAt = 1000;
    s.background.imagePath = QStringLiteral("/old/picture.png");
    return s;
}

SlideDeck deckOf(const QString &id, const QStringList &slideIds)
{
    // The deck id doubles as its title, and each slide gets its list position as its order.
    SlideDeck d = SlideDeck::create(id, id);
    for (int i = 0; i < slideIds.size(); ++i)
        d.slides.append(slideWith(slideIds[i], i));
    return d;
}

// Runs the actions over a real SQLite slides repository in a temporary directory with a fake
// clock; previews counts refreshPreview calls, and scriptureActivity is what
// scriptureActivitySelected reports.
class MediaActions : public ::testing::Test {
protected:
    tavix::test::TempDataDir dir;
    tavix::test::FakeClock clock{1'700'000'000'000};
    std::unique_ptr<core::TavixDatabase> db;
    std::unique_ptr<slides::SqliteSlidesRepository> repo;
    ServiceWorkflowController workflow;
    PresentationRuntimeController runtime{clock};
    AudienceLayerController audience{clock};
    int previews = 0;
    bool scriptureActivity = false;
    std::unique_ptr<MediaActivityActions> actions;

    void SetUp() override
    {
        db = core::TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock);
        repo = std::make_unique<slides::SqliteSlidesRepository>(db.get(), QStringLiteral("lib"));
        MediaActivityActions::Dependencies deps;
        deps.slides = repo.get();
        deps.workflow = &workflow;
        deps.runtime = &runtime;
        deps.audience = &audience;
        deps.refreshPreview = [this] {
            ++previews;
            return QtFuture::makeReadyFuture();
        };
        deps.scriptureActivitySelected = [this] { return scriptureActivity; };
        deps.activeScriptureTemplate = [this] {
            // The callback needs the deck "scripture_template_lib" with at least one slide to be
            // stored, since it reads the deck and its first slide directly; that first slide is
            // the template.
            return repo->getDeck("scripture_template_lib").then([](const std::optional<SlideDeck> &d) {
                return slides::DeckSlide{d->id, d->slides.first()};
            });
        };
        actions = std::make_unique<MediaActivityActions>(deps);
    }
    void TearDown() override
    {
        // The actions go before the repository and the repository before the database is closed,
        // the reverse of SetUp, since the actions hold the repository's pointer and the repository
        // holds the database's.
        actions.reset();
        repo.reset();
        db->close();
    }

    // Waits for the write so the next read or action sees it.
    void store(const SlideDeck &deck) { live::test::await(repo->upsertDeck(deck)); }
    SlideDeck deck(const QString &id)
    {
        auto f = repo->getDeck(id);
        live::test::await(f);
        // A deck that is not stored comes back as a default-constructed SlideDeck.
        return f.result().value_or(SlideDeck{});
    }
    void open(const QString &deckId)
    {
        // The reference uses the deck id as its own id, its deck id and its title.
        PresentationRef ref;
        ref.id = deckId;
        ref.deckId = deckId;
        ref.title = deckId;
        ref.kind = PresentationKind::presentation;
        workflow.openPresentation(ref);
    }
    static std::optional<QString> picture(const Slide &s) { return s.background.imagePath; }
};

} // namespace

TEST(ApplyMediaToSlideBackground, PicturesAndVideosTakeTheirPlaces)
{
    const std::optional<QString> none;
    // A picture fills the image fields; a video fills the video fields and its thumbnail becomes
    // the image path without a key; a blank thumbnail gives no image; an item typed as a picture
    // but named ".MOV" is taken as a video.
    const struct {
        const char *name;
        MediaItemRecord item;
        std::optional<QString> imagePath, imageKey, videoPath, videoKey;
    } cases[] = {
        {"picture", media(MediaItemType::image, "/m/a.png"), "/m/a.png", "key_a.png", none, none},
        {"video with thumbnail", media(MediaItemType::video, "/m/v.mkv", "/m/t.png"), "/m/t.png", none, "/m/v.mkv",
         "key_v.mkv"},
        {"video, blank thumbnail", media(MediaItemType::video, "/m/v.mkv", " "), none, none, "/m/v.mkv", "key_v.mkv"},
        {"picture typed file named like a video", media(MediaItemType::image, "/m/CLIP.MOV"), none, none, "/m/CLIP.MOV",
         "key_CLIP.MOV"},
    };
    // The starting slide has a video, stretch fit and looping off, so every case shows these
    // replaced: fit back to fill, loop and autoplay on.
    Slide before = slideWith("s", 0);
    before.background.videoPath = "/old/video.mp4";
    before.background.imageFit = slides::SlideBackgroundImageFit::stretch;
    before.background.videoLoop = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Slide after = applyMediaToSlideBackground(before, c.item);
        EXPECT_EQ(after.background.imagePath, c.imagePath);
        EXPECT_EQ(after.background.imageMediaKey, c.imageKey);
        EXPECT_EQ(after.background.videoPath, c.videoPath);
        EXPECT_EQ(after.background.videoMediaKey, c.videoKey);
        EXPECT_EQ(after.background.imageFit, slides::SlideBackgroundImageFit::fill);
        EXPECT_TRUE(after.background.videoLoop);
        EXPECT_TRUE(after.background.videoAutoplay);
        // The change bumps updatedAt and keeps the slide's element count.
        EXPECT_GT(after.updatedAt, before.updatedAt);
        EXPECT_EQ(after.elements.size(), before.elements.size());
    }
}

TEST(ApplyMediaToSlideBackground, ASoundIsNoBackground)
{
    // A sound with a duration used to pass for a video and became the
    // background video (and its path a broken picture).
    Slide before = slideWith("s", 0);
    // An audio item, even with a duration, leaves the slide exactly as it was.
    const Slide after =
        applyMediaToSlideBackground(before, media(MediaItemType::audio, "/m/s.mp3", std::nullopt, 3000));
    EXPECT_EQ(after, before);
}

TEST_F(MediaActions, ASoundChangesNoSlide)
{
    store(deckOf("d1", {"a"}));
    open("d1");
    runtime.selectSlide("a", std::nullopt);
    const MediaItemRecord sound = media(MediaItemType::audio, "/m/hymn.mp3", std::nullopt, 3000);
    // Neither action reports a change for a sound, and the stored slide keeps its picture and
    // still has no video.
    EXPECT_FALSE(await(actions->setAsBackground(sound)));
    EXPECT_FALSE(await(actions->applyBackgroundToAllSlides(sound)));
    EXPECT_EQ(picture(deck("d1").slides.first()), QStringLiteral("/old/picture.png"));
    EXPECT_FALSE(deck("d1").slides.first().background.videoPath.has_value());
}

TEST_F(MediaActions, SetAsBackgroundChangesTheSelectedSlideOfTheOpenDeck)
{
    store(deckOf("d1", {"a", "b"}));
    store(deckOf("d2", {"c"}));
    const MediaItemRecord item = media(MediaItemType::image, "/m/new.png");
    // A slide changes only when a deck is open and the selected slide belongs to it; a selection
    // from another deck, d2's "c", changes nothing anywhere.
    const struct {
        const char *name;
        std::optional<QString> openDeck;
        std::optional<QString> selected;
        bool changed;
    } cases[] = {
        {"nothing open", std::nullopt, QString("a"), false},
        {"no slide selected", QString("d1"), std::nullopt, false},
        {"selected slide of another deck", QString("d1"), QString("c"), false},
        {"selected slide", QString("d1"), QString("b"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing open and no selection, so a previous case's state cannot
        // leak in.
        workflow.closePresentation();
        if (c.openDeck)
            open(*c.openDeck);
        runtime.clearSelectedSlide();
        if (c.selected)
            runtime.selectSlide(*c.selected, std::nullopt);
        previews = 0;
        EXPECT_EQ(await(actions->setAsBackground(item)), c.changed);
        // Exactly one preview refresh follows a change and none follows a refusal.
        EXPECT_EQ(previews, c.changed ? 1 : 0);
        const SlideDeck d1 = deck("d1");
        EXPECT_EQ(picture(d1.slides[0]), std::optional<QString>("/old/picture.png"));
        EXPECT_EQ(picture(d1.slides[1]),
                  c.changed ? std::optional<QString>("/m/new.png") : std::optional<QString>("/old/picture.png"));
        EXPECT_EQ(picture(deck("d2").slides[0]), std::optional<QString>("/old/picture.png"));
        // d1 is stored again so the next case starts from the old pictures.
        store(deckOf("d1", {"a", "b"}));
    }
}

TEST_F(MediaActions, TheScriptureWorkspaceTakesTheBackgroundForItsTemplateAndScratchDeck)
{
    store(deckOf("scripture_template_lib", {"tpl"}));
    store(deckOf("d1", {"a"}));
    const MediaItemRecord item = media(MediaItemType::video, "/m/loop.mp4", "/m/loop.png");
    // In each case the scripture template is the target: with the scratch deck itself open and
    // selected outside the scripture activity, and in the scripture activity even with d1 open;
    // only the first case refreshes the preview.
    const struct {
        const char *name;
        bool activity;
        QString openDeck;
        bool scratchDeck;
        int previews;
    } cases[] = {
        {"scratch deck open and selected", false, kTransientScriptureDeckId, true, 1},
        {"scripture activity, another deck open", true, "d1", true, 0},
        {"scripture activity, scratch deck empty", true, "d1", false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scratchDeck)
            store(deckOf(kTransientScriptureDeckId, {"v1", "v2"}));
        scriptureActivity = c.activity;
        open(c.openDeck);
        // The selection is "a" when d1 is open, otherwise the scratch deck's "v2".
        runtime.selectSlide(c.openDeck == "d1" ? "a" : "v2", std::nullopt);
        previews = 0;
        ASSERT_TRUE(actions->targetsScriptureTemplate());
        // While the template is the target the deck slide count reads 0.
        EXPECT_EQ(await(actions->deckSlideCount()), 0);
        const auto target = await(actions->slideTarget());
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->deckId, "scripture_template_lib");

        EXPECT_TRUE(await(actions->setAsBackground(item)));
        EXPECT_EQ(deck("scripture_template_lib").slides[0].background.videoPath, std::optional<QString>("/m/loop.mp4"));
        // Every slide of the scratch deck takes the video too; when no scratch deck is stored this
        // loop has nothing to check.
        for (const Slide &s : deck(kTransientScriptureDeckId).slides)
            EXPECT_EQ(s.background.videoPath, std::optional<QString>("/m/loop.mp4"));
        EXPECT_EQ(picture(deck("d1").slides[0]), std::optional<QString>("/old/picture.png"));
        EXPECT_EQ(previews, c.previews);

        // The template is reset and the scratch deck's rows are deleted, so the third case really
        // finds no scratch deck.
        store(deckOf("scripture_template_lib", {"tpl"}));
        live::test::await(
            db->execute("DELETE FROM slides WHERE deck_id = ?1", {kTransientScriptureDeckId}, {"slides"}));
    }
}

TEST_F(MediaActions, ApplyBackgroundToAllSlidesOfTheOpenDeck)
{
    store(deckOf("d1", {"a", "b"}));
    store(SlideDeck::create("empty", "Empty"));
    const MediaItemRecord item = media(MediaItemType::image, "/m/all.png");
    // An open deck id with spaces around it, " d1 ", still reaches d1, while a deck with no slides
    // or one never stored applies nothing. The preview refreshes only when the selected slide is
    // among the changed ones.
    const struct {
        const char *name;
        QString openDeck; // empty: nothing open
        QString selected;
        bool applied;
        int previews;
    } cases[] = {
        {"nothing open", "", "a", false, 0},
        {"deck without slides", "empty", "a", false, 0},
        {"deck gone", "gone", "a", false, 0},
        {"selected slide among them", " d1 ", "b", true, 1},
        {"selected slide elsewhere", "d1", "zz", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        workflow.closePresentation();
        if (!c.openDeck.isEmpty())
            open(c.openDeck);
        runtime.selectSlide(c.selected, std::nullopt);
        previews = 0;
        // d1 goes back to the old pictures before each action.
        store(deckOf("d1", {"a", "b"}));
        EXPECT_EQ(await(actions->applyBackgroundToAllSlides(item)), c.applied);
        EXPECT_EQ(previews, c.previews);
        for (const Slide &s : deck("d1").slides)
            EXPECT_EQ(picture(s),
                      c.applied ? std::optional<QString>("/m/all.png") : std::optional<QString>("/old/picture.png"));
    }
    open("d1");
    // With d1 open and the scripture template not the target, deckSlideCount gives its two slides.
    EXPECT_EQ(await(actions->deckSlideCount()), 2);
}

// The props layer refuses a video and takes a picture, storing its path; the media layer takes the
// video with its path and type.
TEST_F(MediaActions, AudienceLayersTakeTheItem)
{
    const MediaItemRecord video = media(MediaItemType::video, "/m/v.mp4");
    const MediaItemRecord picture = media(MediaItemType::image, "/m/p.png");

    EXPECT_FALSE(actions->sendToAudiencePropsLayer(video));
    EXPECT_FALSE(audience.state().props.has_value());
    EXPECT_TRUE(actions->sendToAudiencePropsLayer(picture));
    ASSERT_TRUE(audience.state().props.has_value());
    EXPECT_EQ(audience.state().props->path, std::optional<QString>("/m/p.png"));

    actions->sendToAudienceMediaLayer(video);
    ASSERT_TRUE(audience.state().media.has_value());
    EXPECT_EQ(audience.state().media->path, "/m/v.mp4");
    EXPECT_EQ(audience.state().media->type, MediaItemType::video);
}

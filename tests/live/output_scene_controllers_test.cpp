// The scene controllers re-derive their scene on every input change, and the
// stage look and timer labels they build before deriving.
#include "live/output_scene_controllers.h"

#include "live_test_util.h"
#include "mocks/fake_repositories.h"
#include "slides/slide_projection.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavix::live {
namespace {

// 2023-11-14 22:13:20 UTC.
constexpr std::int64_t kStartMs = 1'700'000'000'000;

// Builds a deck of count slides with ids deckId + "-sN" (0-based N) and 1-based names "Slide N+1",
// except index 2, which is named "Verse 2" and alone carries notes. For example, deckOf("d1", 4)
// gives d1-s0..d1-s3 named "Slide 1", "Slide 2", "Verse 2", "Slide 4". The stage checks below rely
// on index 2 being the one slide with notes.
slides::SlideDeck deckOf(const QString &deckId, int count)
{
    slides::SlideDeck deck;
    deck.id = deckId;
    for (int i = 0; i < count; ++i) {
        slides::Slide s =
            slides::Slide::create(i, i == 2 ? QStringLiteral("Verse 2") : QStringLiteral("Slide %1").arg(i + 1));
        s.id = deckId + QStringLiteral("-s%1").arg(i);
        // The notes are padded with spaces so the checks can see that the stage look trims them to
        // "breathe".
        s.notes = i == 2 ? std::optional<QString>(QStringLiteral("  breathe  ")) : std::nullopt;
        deck.slides.append(s);
    }
    return deck;
}

// Builds the frame the runtime would carry for deck.slides[index], with a 1-based label and the
// same "p-" + deckId presentation id that presentationOf produces, so a frame and an opened
// presentation refer to the same deck.
PresentationFrame frameOf(const slides::SlideDeck &deck, int index)
{
    const slides::Slide &s = deck.slides[index];
    PresentationFrame f;
    f.slideName = s.name;
    f.bodySummary = slides::slideBodySummary(s);
    f.label = QStringLiteral("Slide %1").arg(index + 1);
    f.slideId = s.id;
    f.presentationId = QStringLiteral("p-") + deck.id;
    f.deckId = deck.id;
    f.slideJson = s.toJson();
    return f;
}

// The "p-" prefix must match frameOf so that the workflow's open presentation and the live frame
// agree on the presentation id.
PresentationRef presentationOf(const QString &deckId, const QString &title)
{
    PresentationRef p;
    p.id = QStringLiteral("p-") + deckId;
    p.deckId = deckId;
    p.title = title;
    p.kind = PresentationKind::presentation;
    return p;
}

// The mediaKey set here is the one the audience activation token is expected to start with once
// the slide is cleared and only this media layer remains.
core::MediaItemRecord videoItem()
{
    core::MediaItemRecord item;
    item.id = 7;
    item.mediaKey = QStringLiteral("video_7");
    item.type = core::MediaItemType::video;
    item.filePath = QStringLiteral("/media/waves.mp4");
    item.displayName = QStringLiteral("Waves");
    return item;
}

// The pending transition every goLive call passes; the audience scene's transition is compared
// against kFade.transition.
const PendingTransitionMetadata kFade{PresentationTransition{PresentationTransitionType::fade, 400},
                                      QStringLiteral("service_transport")};

// A step of a scenario: what the operator does and what the scene must show
// afterwards. Every step must make the controller emit changed().
template <class Scene> struct Step {
    // Shown by SCOPED_TRACE so a failing check names its step.
    const char *name;
    // Performs the operator action; the loop requires it to raise changed() at least once.
    std::function<void()> act;
    // Receives the controller's scene as read right after act() returns.
    std::function<void(const Scene &)> check;
};

// Every controller shares the one FakeClock, so clock.advance() reaches the runtime, production
// timer and audience layers together, and every clock and timer label is computed from the same
// time.
class SceneControllersTest : public ::testing::Test {
protected:
    void goLive(const PresentationFrame &frame)
    {
        // Stages the frame as the preview first, then takes it live with kFade, the same two calls
        // an operator makes.
        runtime.stagePreview(frame, frame.slideId, std::nullopt);
        runtime.goLive(kFade);
    }

    tavix::test::FakeClock clock{kStartMs};
    PresentationRuntimeController runtime{clock};
    ServiceWorkflowController workflow;
    ProductionRuntimeController production{clock};
    AudienceLayerController layers{clock};
    // Records every deck id a controller asks to watch in watched, and hands a deck over only when
    // deliver() is called, so the tests control when a deck arrives.
    live::test::FakeSlides slides;
};

TEST_F(SceneControllersTest, AudienceSceneFollowsRuntimeLayersAndTimer)
{
    // The audience scene is derived from three inputs: the live runtime state, the audience layers
    // and the production timer.
    AudienceOutputSceneController audience(runtime, layers, production);
    // A fixed UTC zone makes the clock labels independent of the host's time zone.
    audience.setTimeZone(QTimeZone::utc());
    int changes = 0;
    QObject::connect(&audience, &AudienceOutputSceneController::changed, [&] { ++changes; });
    const slides::SlideDeck deck = deckOf(QStringLiteral("d1"), 4);
    using Scene = std::optional<ManagedOutputScene>;

    // The steps run in order and each one builds on the state left by the one before, so
    // reordering them changes what every later check sees.
    const Step<Scene> steps[] = {
        {"a tick with nothing live", [&] { clock.advance(1000); }, [](const Scene &s) { EXPECT_FALSE(s); }},
        {"a slide goes live", [&] { goLive(frameOf(deck, 1)); },
         [&](const Scene &s) {
             ASSERT_TRUE(s);
             EXPECT_EQ(s->title, QStringLiteral("Slide 2"));
             EXPECT_EQ(s->slideId, deck.slides[1].id);
             EXPECT_EQ(s->slide, deck.slides[1].toJson());
             EXPECT_FALSE(s->activationToken.isEmpty());
             EXPECT_EQ(s->transition, kFade.transition);
             // The audience clock uses the 12-hour form. The label is kStartMs plus the 1000 ms
             // tick, read in UTC.
             EXPECT_EQ(s->clockLabel, QStringLiteral("10:13 PM"));
             // A timer that has not been started already shows its full 05:00 here, while the
             // stage scene shows an empty label for the same untouched timer.
             EXPECT_EQ(s->timerLabel, QStringLiteral("05:00"));
         }},
        {"the timer runs",
         [&] {
             // Starting the timer and then advancing 2000 ms brings the label from 05:00 down to
             // 04:58.
             production.startTimer();
             clock.advance(2000);
         },
         [](const Scene &s) { EXPECT_EQ(s->timerLabel, QStringLiteral("04:58")); }},
        {"a minute passes", [&] { clock.advance(60000); },
         [](const Scene &s) { EXPECT_EQ(s->clockLabel, QStringLiteral("10:14 PM")); }},
        {"a video goes under the slide", [&] { layers.sendMediaItem(videoItem()); },
         [](const Scene &s) {
             ASSERT_TRUE(s->mediaLayer);
             EXPECT_EQ(s->mediaLayer->displayName, QStringLiteral("Waves"));
             // With a video under it, the slide's black background colour comes out as 0 in the
             // scene JSON, so the video shows through.
             EXPECT_EQ((*s->slide)["background"]["colorValue"], 0) << "the black slide background is cleared";
         }},
        {"the slide is cleared", [&] { runtime.clearLive(PresentationOutputChannel::audience); },
         [](const Scene &s) {
             // Once the slide is cleared, the media layer alone still yields a scene. The title
             // comes from the item's displayName, and the token starts with "audience_media:"
             // followed by the mediaKey.
             ASSERT_TRUE(s);
             EXPECT_EQ(s->title, QStringLiteral("Waves"));
             EXPECT_EQ(s->statusLabel, QStringLiteral("Media layer video"));
             EXPECT_TRUE(s->activationToken.startsWith(QStringLiteral("audience_media:video_7")));
             // With no slide live there is no transition to carry, even though the slide went live
             // with kFade.
             EXPECT_FALSE(s->transition);
         }},
        {"a hidden message stays off",
         [&] {
             // A message that is shown and then hidden at once must leave no message layer in the
             // scene, yet the step still has to raise changed().
             layers.showMessage(QStringLiteral("Welcome"), AudienceMessageStylePreset::standard);
             layers.setMessageVisible(false);
         },
         [](const Scene &s) { EXPECT_FALSE(s->messageLayer); }},
        {"the video is cleared", [&] { layers.clearMedia(); }, [](const Scene &s) { EXPECT_FALSE(s); }},
    };
    // Each step must raise changed() at least once, and the scene is read only after the action.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = changes;
        step.act();
        // A step that changes state without notifying fails here, even when its check passes.
        EXPECT_GT(changes, before);
        step.check(audience.scene());
    }
}

TEST_F(SceneControllersTest, MalformedSlideJsonUnderAMediaLayerPassesThrough)
{
    AudienceOutputSceneController audience(runtime, layers, production);
    // The media layer is sent first so that every malformed slide below goes through the
    // background clearing done under media.
    layers.sendMediaItem(videoItem());
    // Four malformed shapes: a background that is not an object, elements that are not a list, a
    // top-level array and a bare string.
    const OJson cases[] = {
        OJson{{"id", "s1"}, {"background", "not an object"}},
        OJson{{"id", "s1"}, {"elements", 3}},
        OJson::array({1, 2}),
        OJson("slide"),
    };
    for (const OJson &json : cases) {
        SCOPED_TRACE(json.dump());
        PresentationFrame f = frameOf(deckOf(QStringLiteral("d1"), 1), 0);
        // Both the live slide and its preload list are replaced, so both paths must tolerate the
        // malformed JSON.
        f.slideJson = json;
        f.preloadSlides = {json};
        ASSERT_NO_THROW(goLive(f));
        ASSERT_TRUE(audience.scene());
        // Malformed JSON reaches the scene unchanged instead of being rewritten or dropped.
        EXPECT_EQ(audience.scene()->slide, json);
        EXPECT_EQ(audience.scene()->preloadSlides, QList<OJson>{json});
    }
}

TEST_F(SceneControllersTest, StageSceneFollowsTheLiveDeckAndEveryInput)
{
    // With no active song controller, the stage takes slide order from the deck itself.
    StageOutputSceneController stage(runtime, workflow, production, slides, nullptr);
    stage.setTimeZone(QTimeZone::utc());
    int changes = 0;
    QObject::connect(&stage, &StageOutputSceneController::changed, [&] { ++changes; });
    // d1 has 12 slides so positions read as "N/12", and d2 has 2 so its second slide is the last
    // one.
    const slides::SlideDeck d1 = deckOf(QStringLiteral("d1"), 12);
    const slides::SlideDeck d2 = deckOf(QStringLiteral("d2"), 2);
    // Filled when the third slide goes live, so a later check can compare the scene's token with
    // the runtime's.
    QString liveToken;

    const Step<ManagedOutputScene> steps[] = {
        {"nothing open", [&] { clock.advance(1000); },
         [&](const ManagedOutputScene &s) {
             EXPECT_EQ(s.title, QStringLiteral("Stage display"));
             EXPECT_EQ(s.body, QStringLiteral("Nothing live"));
             EXPECT_EQ(s.statusLabel, QStringLiteral("Waiting for audience live output"));
             EXPECT_EQ(s.timerLabel, QString()) << "an untouched timer shows no label";
             // The stage clock uses the 24-hour form, unlike the audience's 12-hour label for the
             // same time.
             EXPECT_EQ(s.stageLook.clockLabel, QStringLiteral("22:13"));
             EXPECT_EQ(s.stageLook.timerName, QStringLiteral("Service"));
             // Before anything is opened, no deck has been requested.
             EXPECT_TRUE(slides.watched.isEmpty());
         }},
        {"a presentation is opened",
         [&] { workflow.openPresentation(presentationOf(QStringLiteral("d1"), QStringLiteral("Sunday"))); },
         [&](const ManagedOutputScene &s) {
             // Opening a presentation makes the stage start watching that presentation's deck id.
             EXPECT_EQ(slides.watched, QStringList{QStringLiteral("d1")});
             EXPECT_EQ(s.title, QStringLiteral("Sunday"));
             EXPECT_EQ(s.deckId, QStringLiteral("d1"));
             EXPECT_EQ(s.body, QStringLiteral("Nothing live"));
         }},
        {"its deck arrives", [&] { slides.deliver(d1); },
         [&](const ManagedOutputScene &s) {
             // The delivered deck becomes the stage's deck. Nothing is live yet, so the body does
             // not change.
             EXPECT_EQ(stage.deck(), d1);
             EXPECT_EQ(s.body, QStringLiteral("Nothing live"));
         }},
        {"the third slide goes live",
         [&] {
             goLive(frameOf(d1, 2));
             // The token is read from the runtime's live content, and the scene must carry exactly
             // this value.
             liveToken = runtime.state().liveContent->activationToken;
         },
         [&](const ManagedOutputScene &s) {
             EXPECT_EQ(slides.watched, QStringList{QStringLiteral("d1")}) << "the same deck is not watched twice";
             // Index 2 is shown as position 3 of the 12 slides, followed by the slide's name.
             EXPECT_EQ(s.statusLabel, QStringLiteral("3/12 • Verse 2"));
             EXPECT_EQ(s.body, slides::slideBodySummary(d1.slides[2]));
             // The subtitle and the single preload entry both come from the slide after the live
             // one, which is index 3.
             EXPECT_EQ(s.subtitle, slides::slideBodySummary(d1.slides[3]));
             EXPECT_EQ(s.preloadSlides, QList<OJson>{d1.slides[3].toJson()});
             EXPECT_EQ(s.activationToken, liveToken);
             EXPECT_EQ(s.stageLook.currentName, QStringLiteral("Verse 2"));
             EXPECT_EQ(s.stageLook.nextName, QStringLiteral("Slide 4"));
             EXPECT_EQ(s.stageLook.slideIndex, 3);
             EXPECT_EQ(s.stageLook.slideCount, 12);
             // The padded notes of index 2 appear trimmed.
             EXPECT_EQ(s.stageLook.slideNotes, QStringLiteral("breathe"));
         }},
        {"another presentation is opened while it is live",
         [&] { workflow.openPresentation(presentationOf(QStringLiteral("d2"), QStringLiteral("Notices"))); },
         [&](const ManagedOutputScene &s) {
             EXPECT_EQ(slides.watched, QStringList{QStringLiteral("d1")}) << "the live deck stays watched";
             // The title follows the newly opened presentation, while the position is still read
             // from d1, the deck of the live slide.
             EXPECT_EQ(s.title, QStringLiteral("Notices"));
             EXPECT_EQ(s.statusLabel, QStringLiteral("3/12 • Verse 2"));
         }},
        {"a live id missing from its deck",
         [&] {
             PresentationFrame f = frameOf(d1, 2);
             f.slideId = QStringLiteral("gone");
             // Sets a live frame whose id is not in d1, without going through a preview first.
             runtime.setLiveFrame(f, QStringLiteral("gone"), std::nullopt, kFade);
         },
         [&](const ManagedOutputScene &s) {
             EXPECT_EQ(s.body, QStringLiteral("Current slide unavailable"));
             EXPECT_EQ(s.statusLabel, QStringLiteral("Live slide unavailable"));
             EXPECT_FALSE(s.slideId);
             // With the live id missing from the deck, the scene has no slide id and nothing to
             // preload.
             EXPECT_TRUE(s.preloadSlides.isEmpty());
         }},
        {"a slide of the other deck goes live", [&] { goLive(frameOf(d2, 1)); },
         [&](const ManagedOutputScene &s) {
             // A live slide from d2 adds d2 to the watched list, after d1.
             EXPECT_EQ(slides.watched, (QStringList{QStringLiteral("d1"), QStringLiteral("d2")}));
             // The previous deck is dropped until d2 is delivered, so the body falls back to
             // "Nothing live".
             EXPECT_FALSE(stage.deck()) << "absent while the new deck loads";
             EXPECT_EQ(s.body, QStringLiteral("Nothing live"));
         }},
        {"the other deck arrives", [&] { slides.deliver(d2); },
         [&](const ManagedOutputScene &s) {
             // Index 1 of d2 is position 2 of 2.
             EXPECT_EQ(s.statusLabel, QStringLiteral("2/2 • Slide 2"));
             EXPECT_TRUE(s.subtitle.isEmpty()) << "the last slot has no next slide";
             EXPECT_TRUE(s.preloadSlides.isEmpty());
         }},
        {"the operator sends a message",
         [&] {
             // Advancing a minute first makes the sent-time label differ from the starting clock.
             clock.advance(60000);
             production.showMessage(QStringLiteral(" Two minutes "), RuntimeMessageVariant::warning);
         },
         [&](const ManagedOutputScene &s) {
             // The message text is trimmed of its surrounding spaces.
             EXPECT_EQ(s.overlayMessage, QStringLiteral("Two minutes"));
             EXPECT_EQ(s.overlayVariant, RuntimeMessageVariant::warning);
             EXPECT_TRUE(s.overlayVisible);
             EXPECT_EQ(s.stageLook.messageSentLabel, QStringLiteral("22:14"));
         }},
        {"the message is hidden", [&] { production.hideMessage(); },
         [&](const ManagedOutputScene &s) {
             EXPECT_FALSE(s.overlayVisible);
             // Hiding the message also clears the label showing when it was sent.
             EXPECT_TRUE(s.stageLook.messageSentLabel.isEmpty());
         }},
        {"the timer starts", [&] { production.startTimer(); },
         [&](const ManagedOutputScene &s) {
             EXPECT_EQ(s.timerLabel, QStringLiteral("05:00"));
             // The ends label adds the 5 minutes to the current time of 22:14 (start + 1000 +
             // 60000 ms), which gives 22:19.
             EXPECT_EQ(s.stageLook.timerEndsLabel, QStringLiteral("Ends 22:19"));
         }},
        {"the layout asks for hours",
         [&] {
             StageDisplaySettings settings;
             settings.timerFormat = StageTimerFormat::hmmss;
             settings.layoutPreset = StageLayoutPreset::currentOnly;
             settings.showClock = false;
             // A single settings change switches the timer format, the layout preset and the clock
             // visibility together, and the scene must re-derive from it.
             stage.setStageSettings(settings);
         },
         [&](const ManagedOutputScene &s) {
             // In hmmss form the same 5 minutes are written with an hours field, 0:05:00.
             EXPECT_EQ(s.timerLabel, QStringLiteral("0:05:00"));
             EXPECT_EQ(s.stageLayoutPreset, StageLayoutPreset::currentOnly);
             EXPECT_FALSE(s.stageShowClock);
             EXPECT_EQ(s.stageSettings.timerFormat, StageTimerFormat::hmmss);
         }},
        {"booth appearance", [&] { stage.setBooth(true); },
         [&](const ManagedOutputScene &s) { EXPECT_TRUE(s.stageLook.booth); }},
        {"the live slide is cleared", [&] { runtime.clearLive(PresentationOutputChannel::audience); },
         [&](const ManagedOutputScene &s) {
             EXPECT_EQ(s.body, QStringLiteral("Nothing live"));
             EXPECT_EQ(slides.watched.last(), QStringLiteral("d2")) << "back to the open deck, which is d2";
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = changes;
        step.act();
        EXPECT_GT(changes, before);
        step.check(stage.scene());
    }
}

TEST_F(SceneControllersTest, StageUsesTheActiveSongSlotsOfTheOpenDeck)
{
    // Created with nullptr and handed to the stage, so that setDeck() on it alone drives the slot
    // order.
    songs::ActiveSongController activeSong(nullptr);
    StageOutputSceneController stage(runtime, workflow, production, slides, &activeSong);
    const slides::SlideDeck d1 = deckOf(QStringLiteral("d1"), 12);
    workflow.openPresentation(presentationOf(QStringLiteral("d1"), QStringLiteral("Sunday")));
    slides.deliver(d1);
    goLive(frameOf(d1, 2));
    // Before any song arrangement is set, the position comes from d1's own order.
    ASSERT_EQ(stage.scene().statusLabel, QStringLiteral("3/12 • Verse 2"));

    // The song's own slot list (here a shorter arrangement) wins over the
    // deck's order, and a change of it alone re-derives the scene.
    slides::SlideDeck arranged = d1;
    // The arrangement keeps only d1's slides at index 2 and index 5, in that order.
    arranged.slides = {d1.slides[2], d1.slides[5]};
    int changes = 0;
    // Connected after setup, so only the setDeck() below is counted.
    QObject::connect(&stage, &StageOutputSceneController::changed, [&] { ++changes; });
    activeSong.setDeck(arranged);
    EXPECT_GT(changes, 0);
    // Verse 2 is the first of the two arranged slots.
    EXPECT_EQ(stage.scene().statusLabel, QStringLiteral("1/2 • Verse 2"));
    // The next name comes from the arrangement, which is d1.slides[5] named "Slide 6", not from
    // the deck's following slide.
    EXPECT_EQ(stage.scene().stageLook.nextName, QStringLiteral("Slide 6"));
}

TEST(StageLabels, TimerLabelsFollowTheCountdown)
{
    const QTimeZone utc = QTimeZone::utc();
    CountdownTimerState untouched;
    // Copies the untouched state with an end kStartMs + 300000 and a true flag. The label is 05:00
    // and the end, read in UTC, falls at 22:18.
    CountdownTimerState running = untouched.copyWith({}, {}, kStartMs + 300000, true);
    // Stores -61000 ms and an end 61 s before kStartMs, which is shown as "+01:01" overtime and
    // "Ended 22:12".
    CountdownTimerState over = running.copyWith({}, -61000, kStartMs - 61000);
    // Stores 120000 ms with no end, so the label is 02:00 and there is no ends label.
    CountdownTimerState paused = untouched.copyWith({}, 120000);
    struct Case {
        const char *name;
        CountdownTimerState timer;
        StageTimerFormat format;
        const char *label;
        const char *ends;
    };
    const Case cases[] = {
        {"untouched", untouched, StageTimerFormat::mmss, "", ""},
        {"running", running, StageTimerFormat::mmss, "05:00", "Ends 22:18"},
        {"running with hours", running, StageTimerFormat::hmmss, "0:05:00", "Ends 22:18"},
        {"over time", over, StageTimerFormat::mmss, "+01:01", "Ended 22:12"},
        {"paused", paused, StageTimerFormat::mmss, "02:00", ""},
        {"running without an end", running.copyWith({}, {}, {}, {}, {}, true), StageTimerFormat::mmss, "05:00", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stageTimerLabel(c.timer, c.format), QString::fromUtf8(c.label));
        EXPECT_EQ(stageTimerEndsLabel(c.timer, utc), QString::fromUtf8(c.ends));
    }
}

// The slide's own notes win over the layout text, and the layout text is used only while the slide
// has none.
TEST(StageLabels, NotesFallBackOnTheLayoutText)
{
    StageDisplaySettings settings;
    settings.notesText = QStringLiteral("Layout notes");
    StageLook look;
    EXPECT_EQ(stageNotesText(look, settings), QStringLiteral("Layout notes"));
    look.slideNotes = QStringLiteral("Slide notes");
    EXPECT_EQ(stageNotesText(look, settings), QStringLiteral("Slide notes"));
}

} // namespace
} // namespace tavix::live

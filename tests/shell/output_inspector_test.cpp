// The output inspector's data and the on-air strip's rules: the layers on the
// audience screen, the function-key labels, the monitors' states and tallies,
// the captions, the transition's duration choices, and what the strip says
// and for how long.
#include "live/live_test_util.h"
#include "shell/on_air_state.h"
#include "shell/output_inspector.h"

#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

// The slide id is always "s1". Slide JSON is set only when a slide is passed, so the other frames
// carry none.
live::PresentationFrame frame(const QString &presentationId, const QString &name, const QString &label,
                              const std::optional<slides::Slide> &slide = std::nullopt)
{
    live::PresentationFrame f;
    f.presentationId = presentationId;
    f.slideId = QStringLiteral("s1");
    f.slideName = name;
    f.label = label;
    if (slide)
        f.slideJson = slide->toJson();
    return f;
}

// A slide whose only element is a video with the given visibility.
slides::Slide videoSlide(bool visible)
{
    slides::Slide s = slides::Slide::create(0, QStringLiteral("Clip"));
    slides::VideoSlideElement v;
    v.id = QStringLiteral("v");
    v.filePath = QStringLiteral("/m/a.mp4");
    v.visible = visible;
    s.elements = {slides::makeElement(v)};
    return s;
}

live::PresentationRef presentation(const QString &id, const QString &title)
{
    live::PresentationRef p;
    p.id = id;
    p.title = title;
    p.kind = live::PresentationKind::presentation;
    return p;
}

TEST(InspectorLayers, TextOfEachLayer)
{
    const auto text = [](const QList<InspectorLayer> &layers, InspectorLayerKind kind) {
        return layers.at(int(kind)).text;
    };
    // Each row names the case, fills fresh runtime and layer state, optionally passes the open
    // presentation, and names the layer whose text is checked, where nullopt means no text.
    const struct {
        const char *name;
        std::function<void(live::PresentationRuntimeState &, live::AudienceLayerState &)> setUp;
        std::optional<live::PresentationRef> open;
        InspectorLayerKind kind;
        std::optional<QString> text;
    } cases[] = {
        {"visible message, trimmed",
         [](auto &, auto &l) { l.message = live::AudienceMessageLayerContent{QStringLiteral("  Doors  ")}; },
         std::nullopt, InspectorLayerKind::messages, QStringLiteral("Doors")},
        {"hidden message is empty",
         [](auto &, auto &l) {
             // The content is present, but the flag below hides it, which must leave the layer
             // without text.
             l.message = live::AudienceMessageLayerContent{QStringLiteral("Doors")};
             l.messageVisible = false;
         },
         std::nullopt, InspectorLayerKind::messages, std::nullopt},
        {"blank message falls back to its name, then to Message",
         [](auto &, auto &l) { l.message = live::AudienceMessageLayerContent{QStringLiteral(" ")}; }, std::nullopt,
         InspectorLayerKind::messages, QStringLiteral("Message")},
        {"prop without text or name", [](auto &, auto &l) { l.props = live::AudiencePropsLayerContent{}; },
         std::nullopt, InspectorLayerKind::props, QStringLiteral("Prop")},
        {"announcement never shows", [](auto &, auto &l) { l.announcement = live::AudienceAnnouncementLayerContent{}; },
         std::nullopt, InspectorLayerKind::announcements, std::nullopt},
        {"live frame with nothing to say",
         [](auto &r, auto &) { r.liveContent = frame(QStringLiteral("p"), QString(), QString()); }, std::nullopt,
         InspectorLayerKind::slide, QStringLiteral("Live slide")},
        {"open presentation titles its own frame",
         [](auto &r, auto &) { r.liveContent = frame(QStringLiteral("p"), QStringLiteral("Verse"), "Slide 3"); },
         presentation(QStringLiteral("p"), QStringLiteral("Amazing Grace")), InspectorLayerKind::slide,
         QStringLiteral("Amazing Grace · Verse")},
        {"another open presentation does not",
         [](auto &r, auto &) { r.liveContent = frame(QStringLiteral("p"), QStringLiteral("Verse"), "Slide 3"); },
         presentation(QStringLiteral("q"), QStringLiteral("Other")), InspectorLayerKind::slide,
         QStringLiteral("Verse · Slide 3")},
        {"the audience scene wins over the live content, video marked",
         [](auto &r, auto &) {
             r.liveContent = frame(QStringLiteral("p"), QStringLiteral("Old"), QString());
             // An active audience scene wins over liveContent. Its frame, with a visible video
             // element, is described, and the video suffix is added.
             r.activeOutputSceneByChannel[live::PresentationOutputChannel::audience] = {
                 frame(QStringLiteral("p"), QStringLiteral("Clip"), QString(), videoSlide(true))};
         },
         std::nullopt, InspectorLayerKind::slide, QStringLiteral("Clip · video slide")},
        {"media by name",
         [](auto &, auto &l) {
             live::AudienceMediaLayerContent m;
             // The padded display name must come back trimmed.
             m.displayName = QStringLiteral(" Logo ");
             l.media = m;
         },
         std::nullopt, InspectorLayerKind::media, QStringLiteral("Logo")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets fresh state, so cases cannot leak into one another.
        live::PresentationRuntimeState runtime;
        live::AudienceLayerState layers;
        c.setUp(runtime, layers);
        const QList<InspectorLayer> out = inspectorLayers(layers, runtime, c.open);
        // Five entries in kind order let the lambda index by the kind's integer value.
        ASSERT_EQ(out.size(), 5);
        EXPECT_EQ(text(out, c.kind), c.text);
    }

    live::AudienceLayerState layers;
    live::AudienceMediaLayerContent video;
    video.type = core::MediaItemType::video;
    layers.media = video;
    // A video media layer with no display name falls back to "Media" and sets isVideo. This call
    // omits the open presentation.
    const auto out = inspectorLayers(layers, {});
    EXPECT_EQ(out.at(4).text, QStringLiteral("Media"));
    EXPECT_TRUE(out.at(4).isVideo);
}

TEST(InspectorLayers, AFrameWithoutTextStillCountsAsOnAir)
{
    live::PresentationRuntimeState runtime;
    // The frame has an empty id, name and label and still counts as on air.
    runtime.liveContent = frame(QString(), QString(), QString());
    EXPECT_TRUE(isAnythingOnAir(runtime, {}));
}

// frameIsVideoSlide decodes the frame's slide JSON. Missing or undecodable JSON is never video. A
// background video path counts when it is non-blank after trimming, and a video element counts
// only when visible.
TEST(InspectorLayers, VideoSlides)
{
    slides::Slide background = slides::Slide::create(0, QStringLiteral("Bg"));
    background.background.videoPath = QStringLiteral(" /m/loop.mp4 ");
    slides::Slide blankPath = slides::Slide::create(0, QStringLiteral("Blank"));
    blankPath.background.videoPath = QStringLiteral("  ");
    live::PresentationFrame broken = frame(QString(), QString(), QString());
    // "elements" holding a number cannot decode into a slide.
    broken.slideJson = OJson::parse(R"({"elements": 7})");
    const struct {
        const char *name;
        live::PresentationFrame f;
        bool video;
    } cases[] = {
        {"no slide JSON", frame(QString(), QString(), QString()), false},
        {"JSON that does not decode", broken, false},
        {"background video", frame(QString(), QString(), QString(), background), true},
        {"blank background path", frame(QString(), QString(), QString(), blankPath), false},
        {"visible video element", frame(QString(), QString(), QString(), videoSlide(true)), true},
        {"hidden video element", frame(QString(), QString(), QString(), videoSlide(false)), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameIsVideoSlide(c.f), c.video);
    }
}

// A label comes back only when there is a primary label and some binding is a function key without
// Shift. The label is taken from that binding: with primary "K", the plain f12 binding yields
// "F12". "f100" is not accepted as a function key.
TEST(InspectorKeys, OnlyPlainFunctionKeysLabelALayer)
{
    const auto binding = [](const QString &key, bool shift = false) {
        core::ShortcutBinding b;
        b.keystroke.keyId = key;
        b.keystroke.shift = shift;
        return b;
    };
    const struct {
        const char *name;
        std::optional<QString> primary;
        QList<core::ShortcutBinding> bindings;
        std::optional<QString> key;
    } cases[] = {
        {"bound to F5", QStringLiteral("F5"), {binding("f5")}, QStringLiteral("F5")},
        {"Shift+F5 only", QStringLiteral("Shift+F5"), {binding("f5", true)}, std::nullopt},
        {"a plain f12 after a letter", QStringLiteral("K"), {binding("k"), binding("f12")}, QStringLiteral("F12")},
        {"unbound", std::nullopt, {binding("f3")}, std::nullopt},
        {"F100 is no function key", QStringLiteral("F100"), {binding("f100")}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inspectorLayerKey(c.primary, c.bindings), c.key);
    }
}

// For the audience monitor, a false first flag gives unassigned whatever the others say, a false
// second flag gives closed, and the third picks live over standby. The stage monitor never shows
// live: both flags true gives standby.
TEST(InspectorMonitors, StatesAndTallies)
{
    EXPECT_EQ(audienceMonitorState(false, true, true), InspectorMonitorState::unassigned);
    EXPECT_EQ(audienceMonitorState(true, false, true), InspectorMonitorState::closed);
    EXPECT_EQ(audienceMonitorState(true, true, true), InspectorMonitorState::live);
    EXPECT_EQ(audienceMonitorState(true, true, false), InspectorMonitorState::standby);
    EXPECT_EQ(stageMonitorState(true, true), InspectorMonitorState::standby);
    EXPECT_EQ(stageMonitorState(true, false), InspectorMonitorState::closed);
    EXPECT_EQ(stageMonitorState(false, true), InspectorMonitorState::unassigned);

    using T = InspectorTally;
    // Live lights both tallies live. Standby uses the tally passed in (stage here) with standby.
    // Closed shows off. Unassigned, preview and empty have no first tally, and only unassigned
    // reports noSignal.
    const struct {
        InspectorMonitorState state;
        bool problem;
        MonitorTally tally;
    } cases[] = {
        {InspectorMonitorState::live, false, {T::live, T::live}},
        {InspectorMonitorState::standby, false, {T::stage, T::standby}},
        {InspectorMonitorState::closed, true, {T::off, T::standby}},
        {InspectorMonitorState::unassigned, false, {std::nullopt, T::noSignal}},
        {InspectorMonitorState::preview, false, {std::nullopt, T::standby}},
        {InspectorMonitorState::empty, true, {std::nullopt, T::standby}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(monitorTally(c.state, c.problem, T::stage), c.tally);
    }

    // The detection error speaks only for a role without a display.
    EXPECT_EQ(outputProblem(std::nullopt, QStringLiteral("No screens"), false), QStringLiteral("No screens"));
    // When the third argument is true the detection error is dropped. An explicit error is
    // trimmed, and a blank one counts as none.
    EXPECT_EQ(outputProblem(std::nullopt, QStringLiteral("No screens"), true), std::nullopt);
    EXPECT_EQ(outputProblem(QStringLiteral("  Failed  "), std::nullopt, true), QStringLiteral("Failed"));
    EXPECT_EQ(outputProblem(QStringLiteral("   "), std::nullopt, true), std::nullopt);
}

// Trailing zeros are dropped: 500 → "0.5 s" and 1000 → "1 s", while 1250 keeps two decimals as
// "1.25 s".
TEST(InspectorCaptions, TransitionAndHoldTexts)
{
    const struct {
        int ms;
        const char *label;
    } seconds[] = {{320, "0.32 s"}, {500, "0.5 s"}, {1000, "1 s"}, {2000, "2 s"}, {120, "0.12 s"}, {1250, "1.25 s"}};
    for (const auto &c : seconds)
        EXPECT_EQ(transitionSecondsLabel(c.ms), QString::fromUtf8(c.label)) << c.ms;

    // Wraps a type and duration with the second flag false.
    const auto t = [](live::PresentationTransitionType type, int ms) {
        return std::optional(InspectorTransition{{type, ms}, false});
    };
    using Type = live::PresentationTransitionType;
    // The black-hold text always leads. A known key follows after " · ", and a transition after
    // three spaces. Fade 100 reads "0.12 s" and Slide Left 2500 reads "2 s", matching the 120 and
    // 2000 ends of the duration choices below; a cut shows no duration.
    EXPECT_EQ(inspectorTransportCaption(std::nullopt, std::nullopt), QStringLiteral("Black: hold 1 s"));
    EXPECT_EQ(inspectorTransportCaption(QStringLiteral("B"), t(Type::fade, 100)),
              QStringLiteral("Black: hold 1 s · B   Transition: Fade 0.12 s"));
    EXPECT_EQ(inspectorTransportCaption(std::nullopt, t(Type::cut, 800)),
              QStringLiteral("Black: hold 1 s   Transition: Cut"));
    EXPECT_EQ(inspectorTransportCaption(std::nullopt, t(Type::slideLeft, 2500)),
              QStringLiteral("Black: hold 1 s   Transition: Slide Left 2 s"));

    // Without a key the caption offers pressing twice; with one it shows the key and "×2".
    EXPECT_EQ(clearAllCaption(std::nullopt), QStringLiteral("Clear all: hold 1 s or press twice"));
    EXPECT_EQ(clearAllCaption(QStringLiteral("Esc")), QStringLiteral("Clear all: hold 1 s · Esc ×2"));
}

TEST(InspectorTransitions, DurationChoicesAndWhereTheTransitionComesFrom)
{
    // The choices are the ladder 200, 320, 500, 800, 1200, plus the current value brought into the
    // 120–2000 range when it is not already there. So 2500 adds 2000, 90 adds 120, and 320 adds
    // nothing.
    EXPECT_EQ(transitionDurationChoices(2500), (QList<int>{200, 320, 500, 800, 1200, 2000}));
    EXPECT_EQ(transitionDurationChoices(320), (QList<int>{200, 320, 500, 800, 1200}));
    EXPECT_EQ(transitionDurationChoices(90), (QList<int>{120, 200, 320, 500, 800, 1200}));
    EXPECT_EQ(shownTransitionDuration(2500), 2000);

    const live::PresentationTransition fade{live::PresentationTransitionType::fade, 500};
    const live::PresentationTransition scripture{live::PresentationTransitionType::dissolve, 800};
    live::PresentationRef open = presentation(QStringLiteral("p"), QStringLiteral("Song"));
    open.transition = fade;
    live::PresentationRef scratch = open;
    scratch.id = QStringLiteral("transient_scripture_presentation");
    // An open presentation uses its own transition with the flag false. The scratch scripture
    // presentation, known by its id, and the scripture activity use the scripture transition with
    // the flag true.
    EXPECT_EQ(inspectorTransitionFor(core::ActivityId::tavix, open, scripture), (InspectorTransition{fade, false}));
    EXPECT_EQ(inspectorTransitionFor(core::ActivityId::tavix, scratch, scripture),
              (InspectorTransition{scripture, true}));
    EXPECT_EQ(inspectorTransitionFor(core::ActivityId::scripture, open, scripture),
              (InspectorTransition{scripture, true}));
    // An empty presentation outside the scripture activity has no transition.
    EXPECT_EQ(inspectorTransitionFor(core::ActivityId::tavix, live::PresentationRef::empty(), scripture), std::nullopt);
    // Without a scripture workspace giving one, scripture has none.
    EXPECT_EQ(inspectorTransitionFor(core::ActivityId::scripture, open, std::nullopt), std::nullopt);
}

TEST(InspectorData, KeysBlackLogoAndPreview)
{
    OutputInspectorInputs in;
    // Only the clear-slide and toggle-black actions have labels, and no bindings exist at all.
    in.keys.primaryLabel = [](const QString &id) -> std::optional<QString> {
        if (id == u"presentation.clearSlide")
            return QStringLiteral("F5");
        if (id == u"presentation.toggleBlack")
            return QStringLiteral("B");
        return std::nullopt;
    };
    in.keys.bindings = [](const QString &) { return QList<core::ShortcutBinding>(); };
    core::MediaItemRecord logo;
    logo.id = 7;
    logo.type = core::MediaItemType::image;
    in.recentMedia = {logo};
    live::AudienceMediaLayerContent shown;
    // The layer shows media id 7, which matches the recent image, so the logo counts as showing.
    shown.mediaItemId = 7;
    in.layers.media = shown;
    // An audience entry in blackoutByChannel is enough to turn black on, even with default
    // contents.
    in.runtime.blackoutByChannel[live::PresentationOutputChannel::audience] = {};
    in.runtime.previewContent =
        frame(QStringLiteral("p"), QStringLiteral("Next"), QString(), slides::Slide::create(1, QStringLiteral("Next")));
    in.rightPanel.selectedRole = live::ManagedOutputRole::stage;
    in.rightPanel.monitorAspectRatio = 4.0 / 3.0;
    in.rightPanel.showsVideoScrubber = true;
    in.rightPanel.videoProgress = 0.4;

    const OutputInspectorData d = buildOutputInspectorData(in);
    // Only the slide layer gets a clear key, from the clear-slide action's F5.
    EXPECT_EQ(d.layerClearKeys, (std::map<InspectorLayerKind, QString>{{InspectorLayerKind::slide, "F5"}}));
    EXPECT_EQ(d.blackKey, QStringLiteral("B"));
    EXPECT_TRUE(d.isBlackOn);
    EXPECT_TRUE(d.isLogoShowing);
    ASSERT_TRUE(d.previewScene.has_value());
    // The preview scene copies the frame's slide id. No message layer was supplied, so it has
    // none.
    EXPECT_EQ(d.previewScene->slideId, QStringLiteral("s1"));
    EXPECT_FALSE(d.previewScene->messageLayer.has_value());
    // The stage is the selected role: the audience monitor keeps 16:9 and no scrubber.
    EXPECT_DOUBLE_EQ(d.audienceAspectRatio, 16.0 / 9.0);
    EXPECT_EQ(d.audienceVideoProgress, std::nullopt);
}

TEST(OnAirStrip, ClockCountsWithoutABreakAndResets)
{
    // A start time is taken at the first on-air update and cleared when off air, so the next
    // on-air update counts from 0 again: off at 9000, then on at 10000, gives 0.
    OnAirClock clock;
    EXPECT_EQ(clock.update(false, 1000), std::nullopt);
    EXPECT_EQ(clock.update(true, 5000), 0);
    EXPECT_EQ(clock.update(true, 8000), 3000);
    EXPECT_EQ(clock.update(true, 4000), 0); // a clock stepping back never goes negative
    EXPECT_EQ(clock.update(false, 9000), std::nullopt);
    EXPECT_EQ(clock.update(true, 10000), 0);

    // The result always has three fields, and hours are never wrapped or capped: 100 h gives
    // "100:00:00". Unlike ds4MediaClock, the hours are zero-padded.
    EXPECT_EQ(formatOnAirElapsed(3725000), QStringLiteral("01:02:05"));
    EXPECT_EQ(formatOnAirElapsed(100LL * 3600000), QStringLiteral("100:00:00"));
    EXPECT_EQ(formatOnAirElapsed(0), QStringLiteral("00:00:00"));

    // With no channel present the label still names Audience. Stage alone gives "Stage", and both
    // are joined with " · ", Audience first.
    std::map<live::PresentationOutputChannel, live::ActiveOutputScene> channels;
    EXPECT_EQ(onAirOutputsLabel(channels), QStringLiteral("Audience"));
    channels[live::PresentationOutputChannel::stage] = {};
    EXPECT_EQ(onAirOutputsLabel(channels), QStringLiteral("Stage"));
    channels[live::PresentationOutputChannel::audience] = {};
    EXPECT_EQ(onAirOutputsLabel(channels), QStringLiteral("Audience · Stage"));
}

TEST(OnAirStrip, Labels)
{
    const auto verse = frame(QStringLiteral("p"), QStringLiteral("Verse 1"), QStringLiteral("Slide 3"));
    // Each row gives the slide count, frame, slot, presentation title and video state, and expects
    // a title plus a detail line.
    const struct {
        const char *name;
        int count;
        std::optional<live::PresentationFrame> f;
        std::optional<int> slot;
        QString title;
        std::optional<OnAirVideoState> video;
        OnAirLabels labels;
    } cases[] = {
        {"nameless frame, nothing open",
         0,
         frame(QString(), QString(), QString()),
         std::nullopt,
         QString(),
         std::nullopt,
         {QStringLiteral("On air"), QString()}},
        {"third slot of the open song",
         12,
         verse,
         3,
         QStringLiteral("Amazing Grace"),
         std::nullopt,
         {QStringLiteral("Amazing Grace"), QStringLiteral("Verse 1 · slide 3 of 12")}},
        {"the same frame under another presentation",
         12,
         verse,
         std::nullopt,
         QStringLiteral("Other"),
         std::nullopt,
         {QStringLiteral("Verse 1"), QStringLiteral("Slide 3")}},
        {"video half played",
         4,
         verse,
         2,
         QStringLiteral("Clips"),
         OnAirVideoState{95000, 0.5},
         {QStringLiteral("Clips"), QStringLiteral("Video slide · 00:47 / 01:35")}},
        {"video of unknown length",
         4,
         verse,
         std::nullopt,
         QString(),
         OnAirVideoState{std::nullopt, 0.5},
         {QStringLiteral("Verse 1"), QStringLiteral("Video slide")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A slot means the frame belongs to the open presentation: the title is that
        // presentation's and the detail is "name · slide N of count". Without a slot the frame's
        // name and label are used, and a nameless frame reads "On air". Video replaces the detail;
        // with a known length, 0.5 × 95000 = 47500 ms gives "00:47 / 01:35".
        EXPECT_EQ(onAirLabels(c.count, c.f, c.slot, c.title, c.video), c.labels);
    }
}

} // namespace
} // namespace tavix::shell

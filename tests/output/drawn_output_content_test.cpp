// What an output window paints: the transition surface's rules, the
// transition midpoints against reference pictures, background and banner.
#include "output/drawn_output_content.h"
#include "output/prepared_transition_surface.h"

#include "core/media/media_presence.h"
#include "slides/slide.h"
#include "slides/slide_element.h"
#include "slides/video_background.h"

#include "support/fake_clock.h"
#include "support/golden_image.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::output;
using live::ManagedOutputRole;
using live::PresentationTransition;
using live::PresentationTransitionType;

namespace {

// Builds the path of a reference picture at compile-time directory TAVIX_TEST_DATA_DIR plus
// "/golden/" and ".png"; the macro is pasted beside a string literal, so it must itself expand to
// a string literal. For example "fade_midpoint" becomes <data dir>/golden/fade_midpoint.png.
QString goldenPath(const QString &name)
{
    return QStringLiteral(TAVIX_TEST_DATA_DIR "/golden/") + name + QStringLiteral(".png");
}

// Makes a slide with the given id, a solid background colour written as 0xAARRGGBB (0xFF1E3A8A is
// opaque dark blue) and exactly one text element. The element is added even when text is empty;
// tests that need a slide with no elements clear the list themselves.
slides::Slide colourSlide(const QString &id, std::int64_t colour, const QString &text)
{
    slides::Slide slide = slides::Slide::create(0);
    slide.id = id;
    slide.background.colorValue = colour;
    auto element = std::make_shared<slides::TextSlideElement>();
    // The element id is derived from the slide id, so two slides built here never share an element
    // id.
    element->id = id + QStringLiteral("-t");
    element->text = text;
    element->rect = {0.1, 0.35, 0.8, 0.3};
    slide.elements = {element};
    return slide;
}

// Only the slide, the token, the slides layer flag and the transition are set; every other
// configure field keeps its default. The token decides whether a re-sent slide counts as a new
// scene.
OutputConfigure configureFor(const slides::Slide &slide, const QString &token, PresentationTransition transition)
{
    OutputConfigure c;
    c.slide = slide;
    c.activationToken = token;
    c.slidesLayerActive = true;
    c.transition = transition;
    return c;
}

// The scene key is "presentation:" followed by the token, which is the sceneId the surface's
// packet reports back. The slide's own text is left empty, so the body is the only text that
// varies between two scenes built with the same token.
PreparedAudienceScene preparedScene(const QString &token, std::int64_t colour, const QString &body = {})
{
    PreparedAudienceScene scene;
    scene.descriptor.sceneKey = QStringLiteral("presentation:") + token;
    scene.descriptor.activationToken = token;
    scene.descriptor.hasSlide = true;
    live::AudienceSlideLayerView view;
    view.slide = colourSlide(token, colour, QString());
    view.body = body;
    scene.view = view;
    return scene;
}

// The window at 480 × 270 device pixels for a 1920 × 1080 logical window.
QImage paintWindow(const DrawnOutputContent &content)
{
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red); // anything left unpainted shows
    QPainter p(&image);
    // Scaling by a quarter lets the content paint in 1920 × 1080 logical units onto the 480 × 270
    // image. Device pixel (240, 135) is the logical centre and (10, 10) is logical (40, 40).
    p.scale(0.25, 0.25);
    content.paint(p, QRectF(0, 0, 1920, 1080));
    return image;
}

// Pictures from the shared decoder, counting what the painter asks for.
class CountingMedia : public slides::SlideCanvasMedia {
public:
    // Counts each request under its path before handing it to the base decoder, so a test can tell
    // whether going live decoded the file again or reused a prepared picture.
    QImage image(const QString &path, QSize target) override
    {
        ++m_requests[path];
        return slides::SlideCanvasMedia::image(path, target);
    }
    // A path that was never asked for gives 0, the QHash default value.
    int requests(const QString &path) const { return m_requests.value(path); }

private:
    QHash<QString, int> m_requests;
};

// Members are built in declaration order: the clock before the presence that takes it, and the
// media before the services that point at it. Reordering them would hand over objects that are not
// yet built.
struct ContentFixture : ::testing::Test {
    test::FakeClock clock;
    QTemporaryDir dir;
    core::MediaPresence presence{clock};
    // The still loader returns an empty image for any path, so no video frame is ever drawn.
    live::VideoStillCanvasMedia media{[](const QString &) { return QImage(); }};
    live::AudienceViewServices services{&media, &presence};
};

} // namespace

TEST(TransitionCurveTest, EasesOutFromZeroToOne)
{
    EXPECT_DOUBLE_EQ(transitionEaseOut(0.0), 0.0);
    EXPECT_DOUBLE_EQ(transitionEaseOut(1.0), 1.0);
    EXPECT_NEAR(transitionEaseOut(0.5), 0.875, 0.01); // the ease-out cubic at its midpoint
    // Starting from 0, the value at t = 0, the loop checks that none of the 20 steps of 0.05 goes
    // downward.
    double last = 0.0;
    for (int i = 1; i <= 20; ++i) {
        const double v = transitionEaseOut(i / 20.0);
        EXPECT_GE(v, last);
        last = v;
    }
}

TEST(TransitionSurfaceTest, SameDescriptorReplacesInPlace)
{
    test::FakeClock clock;
    PreparedAudienceTransitionSurface surface(clock);
    const PresentationTransition fade{PresentationTransitionType::fade, 600};
    // The first scene has nothing to fade from, so even a fade leaves the surface idle.
    surface.update(fade, preparedScene("1", 0xFF0000FF));
    EXPECT_FALSE(surface.isAnimating());
    // The same descriptor with a new body: no transition, the new drawing shows.
    surface.update(fade, preparedScene("1", 0xFF0000FF, QStringLiteral("new body")));
    EXPECT_FALSE(surface.isAnimating());
    EXPECT_EQ(std::get<live::AudienceSlideLayerView>(surface.current()->view).body, QStringLiteral("new body"));
    // Two missing scenes are equal too.
    PreparedAudienceTransitionSurface empty(clock);
    empty.update(fade, std::nullopt);
    empty.update(fade, std::nullopt);
    EXPECT_FALSE(empty.isAnimating());
    EXPECT_FALSE(empty.packet().currentScene);
}

TEST(TransitionSurfaceTest, CutSwapsAtOnce)
{
    test::FakeClock clock;
    PreparedAudienceTransitionSurface surface(clock);
    // The 800 ms duration is ignored by a cut; nothing is kept as outgoing and the packet carries
    // no previous scene.
    const PresentationTransition cut{PresentationTransitionType::cut, 800};
    surface.update(cut, preparedScene("1", 0xFF0000FF));
    surface.update(cut, preparedScene("2", 0xFF00FF00));
    EXPECT_FALSE(surface.isAnimating());
    EXPECT_EQ(surface.outgoing(), nullptr);
    EXPECT_EQ(surface.current()->descriptor.activationToken, QStringLiteral("2"));
    EXPECT_FALSE(surface.packet().previousScene);
}

TEST(TransitionSurfaceTest, FadeRunsOnTheClockAndDropsTheOutgoingScene)
{
    test::FakeClock clock;
    PreparedAudienceTransitionSurface surface(clock);
    const PresentationTransition fade{PresentationTransitionType::fade, 600};
    surface.update(fade, preparedScene("1", 0xFF0000FF));
    surface.update(fade, preparedScene("2", 0xFF00FF00));
    EXPECT_TRUE(surface.isAnimating());
    // Progress is the raw fraction of elapsed time, not the eased value: 300 of 600 ms gives
    // exactly 0.5, and the transition ends when the full 600 ms has passed.
    EXPECT_DOUBLE_EQ(surface.progress(), 0.0);
    ASSERT_TRUE(surface.packet().previousScene);
    EXPECT_EQ(surface.packet().previousScene->sceneId, QStringLiteral("presentation:1"));
    clock.advance(300);
    EXPECT_DOUBLE_EQ(surface.progress(), 0.5);
    clock.advance(300);
    EXPECT_FALSE(surface.isAnimating());
    EXPECT_EQ(surface.outgoing(), nullptr);
    EXPECT_FALSE(surface.packet().previousScene);
}

TEST(TransitionSurfaceTest, AFadeMixedStraightIntoTheWindowShowsWhatTheMixingPictureShows)
{
    // The same fade painted halfway over nothing (mixed straight into the
    // window) and through the mixing picture, each shown over black.
    const auto halfway = [](PreparedAudienceTransitionSurface::Below below) {
        test::FakeClock clock;
        PreparedAudienceTransitionSurface surface(clock);
        const PresentationTransition fade{PresentationTransitionType::fade, 600};
        surface.update(fade, preparedScene("1", 0xFF0000FF));
        QImage image(192, 108, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter p(&image);
            p.scale(0.1, 0.1);
            surface.paint(p, QRectF(0, 0, 1920, 1080));
        }
        // The incoming slide's background has alpha 0x80, so the blue outgoing scene should still
        // show through the red even late in the fade.
        surface.update(fade, preparedScene("2", 0x80FF0000)); // half-transparent red over blue
        clock.advance(150);
        image.fill(Qt::black); // as the window fills itself first
        QPainter p(&image);
        p.scale(0.1, 0.1);
        surface.paint(p, QRectF(0, 0, 1920, 1080), below);
        p.end();
        // Drawing the premultiplied result onto opaque black flattens whatever transparency each
        // mode leaves, so both modes are compared exactly as a black window would show them.
        QImage shown(image.size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        QPainter over(&shown);
        over.drawImage(0, 0, image);
        return shown;
    };
    const QImage direct = halfway(PreparedAudienceTransitionSurface::Below::nothing);
    const QImage mixed = halfway(PreparedAudienceTransitionSurface::Below::drawnLayers);
    for (const QPoint at : {QPoint(5, 5), QPoint(96, 54), QPoint(180, 100)}) {
        SCOPED_TRACE(at.x());
        const QColor a = direct.pixelColor(at), b = mixed.pixelColor(at);
        // Both ways of painting must agree within 2 per channel, and both scenes must still
        // contribute at every sampled point.
        EXPECT_NEAR(a.red(), b.red(), 2);
        EXPECT_NEAR(a.green(), b.green(), 2);
        EXPECT_NEAR(a.blue(), b.blue(), 2);
        EXPECT_GT(a.red(), 20) << "the incoming scene shows";
        EXPECT_GT(a.blue(), 20) << "the outgoing scene still shows";
    }
}

TEST(TransitionSurfaceTest, NewSceneMidTransitionRestartsFromTheIncomingOne)
{
    test::FakeClock clock;
    PreparedAudienceTransitionSurface surface(clock);
    const PresentationTransition fade{PresentationTransitionType::fade, 600};
    surface.update(fade, preparedScene("1", 0xFF0000FF));
    surface.update(fade, preparedScene("2", 0xFF00FF00));
    clock.advance(100);
    // Arrives 100 ms into the fade from 1 to 2. The half-shown scene 2 becomes outgoing, scene 1
    // is dropped, and the 600 ms count starts again from this moment.
    surface.update(fade, preparedScene("3", 0xFFFF0000));
    // Scene 2 (still fading in) is now outgoing, scene 1 is gone, time restarts.
    ASSERT_NE(surface.outgoing(), nullptr);
    EXPECT_EQ(surface.outgoing()->descriptor.activationToken, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(surface.progress(), 0.0);
    // At 599 ms the fade is still running; one more millisecond reaches the full duration and ends
    // it.
    clock.advance(599);
    EXPECT_TRUE(surface.isAnimating());
    clock.advance(1);
    EXPECT_FALSE(surface.isAnimating());
}

TEST(TransitionSurfaceTest, NewDurationAppliesToTheNextTransition)
{
    test::FakeClock clock;
    PreparedAudienceTransitionSurface surface(clock);
    surface.update({PresentationTransitionType::cut, 320}, preparedScene("1", 0xFF0000FF));
    // The duration comes from the update that starts the transition, not from the first one. 50 ms
    // is raised to 120 ms, so 60 ms is progress 0.5 and 120 ms finishes it.
    surface.update({PresentationTransitionType::dissolve, 50}, preparedScene("2", 0xFF00FF00));
    // 50 ms is lifted to the 120 ms floor.
    clock.advance(60);
    EXPECT_DOUBLE_EQ(surface.progress(), 0.5);
    clock.advance(60);
    EXPECT_FALSE(surface.isAnimating());
}

TEST_F(ContentFixture, TransitionMidpointsMatchTheirReferencePictures)
{
    const slides::Slide blue = colourSlide(QStringLiteral("a"), 0xFF1E3A8A, QStringLiteral("First"));
    const slides::Slide amber = colourSlide(QStringLiteral("b"), 0xFFB45309, QStringLiteral("Second"));
    const struct {
        const char *name;
        PresentationTransitionType type;
    } cases[] = {
        {"fade_midpoint", PresentationTransitionType::fade},
        {"slide_left_midpoint", PresentationTransitionType::slideLeft},
        {"slide_right_midpoint", PresentationTransitionType::slideRight},
    };
    // Each type gets fresh content but shares the fixture clock, which only moves forward between
    // cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
        const PresentationTransition transition{c.type, 600};
        content.apply(configureFor(blue, QStringLiteral("1"), transition));
        content.apply(configureFor(amber, QStringLiteral("2"), transition));
        ASSERT_TRUE(content.isAnimating());
        clock.advance(300);
        // At 300 of 600 ms the painted window must match the stored reference picture for that
        // type.
        EXPECT_TRUE(test::matchesGolden(paintWindow(content), goldenPath(QString::fromLatin1(c.name))));
        clock.advance(300);
        // Done, but the settled picture is still owed to the screen.
        EXPECT_TRUE(content.isAnimating());
        // Device (10, 10) is logical (40, 40), left of the text box that starts at 0.1 × 1920 =
        // 192. It therefore shows the amber background, whose red channel is 0xB4. This one paint
        // is what clears isAnimating.
        EXPECT_TRUE(std::abs(qRed(paintWindow(content).pixel(10, 10)) - 0xB4) <= 2);
        EXPECT_FALSE(content.isAnimating());
    }
}

TEST_F(ContentFixture, FadeBlendsTheTwoSlidesByTheCurve)
{
    DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
    const PresentationTransition fade{PresentationTransitionType::fade, 400};
    content.apply(configureFor(colourSlide("a", 0xFF000000, {}), QStringLiteral("1"), fade));
    content.apply(configureFor(colourSlide("b", 0xFFFFFFFF, {}), QStringLiteral("2"), fade));
    clock.advance(200);
    // White over black at the curve's midpoint value, on the window's black.
    const double curved = transitionEaseOut(0.5);
    EXPECT_NEAR(qRed(paintWindow(content).pixel(5, 5)), 255 * curved, 3);
}

// A fade takes every pixel straight from its old value to its new one: what
// two slides share (the background, the same words) does not flicker.
TEST_F(ContentFixture, FadesMixEachPixelFromTheOldPictureToTheNew)
{
    // The first slide and its twin differ only in id, so a correct mix leaves their shared
    // background and words unchanged for the whole transition.
    const slides::Slide first = colourSlide(QStringLiteral("a"), 0xFF1E3A8A, QStringLiteral("Same words"));
    const slides::Slide twin = colourSlide(QStringLiteral("b"), 0xFF1E3A8A, QStringLiteral("Same words"));
    const slides::Slide other = colourSlide(QStringLiteral("c"), 0xFFB45309, QStringLiteral("Other words"));
    const struct {
        const char *name;
        PresentationTransitionType type;
        const slides::Slide &next;
    } cases[] = {
        {"fade between identical slides", PresentationTransitionType::fade, twin},
        {"dissolve between identical slides", PresentationTransitionType::dissolve, twin},
        {"fade between different slides", PresentationTransitionType::fade, other},
        {"dissolve between different slides", PresentationTransitionType::dissolve, other},
    };
    // Paints a slide as the only configure the content has seen, with a default transition. A
    // first configure never animates, so this is the settled picture of that slide alone.
    auto settled = [&](const slides::Slide &slide) {
        DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
        content.apply(configureFor(slide, slide.id, {}));
        return paintWindow(content);
    };
    const QImage before = settled(first);
    for (const auto &c : cases) {
        const QImage after = settled(c.next);
        // At a fifth of the time the curve passes one half.
        for (const int elapsedMs : {100, 200, 500, 900}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << elapsedMs << " ms of 1000");
            DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
            const PresentationTransition transition{c.type, 1000};
            content.apply(configureFor(first, QStringLiteral("1"), transition));
            content.apply(configureFor(c.next, QStringLiteral("2"), transition));
            clock.advance(elapsedMs);
            ASSERT_TRUE(content.isAnimating());
            // Eased values at 100, 200, 500 and 900 ms of 1000 are about 0.271, 0.488, 0.875 and
            // 0.999.
            const double curved = transitionEaseOut(elapsedMs / 1000.0);
            const QImage frame = paintWindow(content);
            int worst = 0;
            QPoint at;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QRgb a = before.pixel(x, y), b = after.pixel(x, y), f = frame.pixel(x, y);
                    auto off = [&](int (*channel)(QRgb)) {
                        // The expected channel is the straight mix old + (new − old) × curved. For
                        // example, red going from 0x1E (30) to 0xB4 (180) at 500 ms should be 30 +
                        // 150 × 0.875 ≈ 161.
                        return std::abs(channel(f) - (channel(a) + (channel(b) - channel(a)) * curved));
                    };
                    // The worst channel error at each pixel is rounded up, and the largest over
                    // the frame is kept with its position so a failure names the pixel.
                    const int d = int(std::ceil(std::max({off(qRed), off(qGreen), off(qBlue), off(qAlpha)})));
                    if (d > worst) {
                        worst = d;
                        at = {x, y};
                    }
                }
            EXPECT_LE(worst, 2) << "at " << at.x() << "," << at.y();
            // Moves the shared clock past the whole 1000 ms before the next elapsed time is tried
            // on new content.
            clock.advance(1000);
        }
    }
}

TEST_F(ContentFixture, BackgroundBeforeAndAfterTheFirstConfigure)
{
    DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
    EXPECT_FALSE(content.isConfigured());
    // Before any configure, paint leaves the centre fully transparent over the red fill, so it
    // clears the window rather than leaving it untouched.
    EXPECT_EQ(qAlpha(paintWindow(content).pixel(240, 135)), 0);
    // Configured with neither media layer nor scene: opaque black.
    content.apply(OutputConfigure{});
    EXPECT_TRUE(content.isConfigured());
    EXPECT_FALSE(content.isAnimating());
    EXPECT_EQ(paintWindow(content).pixel(240, 135), 0xFF000000);
    EXPECT_TRUE(content.activationToken().isEmpty());
    // The activation token reported afterwards is the one taken from the latest configure.
    content.apply(configureFor(colourSlide("a", 0xFF2040A0, {}), QStringLiteral("42"), {}));
    EXPECT_EQ(content.activationToken(), QStringLiteral("42"));
}

TEST_F(ContentFixture, BannerShowsOnlyForAMessageWithWords)
{
    const struct {
        const char *message;
        bool visible;
        bool shown;
    } cases[] = {
        {"  Doors close soon  ", true, true},
        {"    ", true, false},
        {"Doors close soon", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
        OutputConfigure configure;
        // Only the message and its visibility vary. The words count once surrounding spaces are
        // trimmed, and the visibility flag must also be set for the banner to show.
        configure.overlayMessage = QString::fromLatin1(c.message);
        configure.overlayVisible = c.visible;
        configure.overlayVariant = live::RuntimeMessageVariant::warning;
        content.apply(configure);
        // The banner's box sits 24 px below the top edge, around the centre.
        const QRgb centre = paintWindow(content).pixel(240, 9);
        EXPECT_EQ(centre != 0xFF000000, c.shown);
    }
}

TEST_F(ContentFixture, StageWindowDrawsItsTextsAndNoAudienceLayers)
{
    DrawnOutputContent content(ManagedOutputRole::stage, clock, services);
    OutputConfigure configure;
    configure.body = QStringLiteral("CURRENT LINE");
    configure.nextBody = QStringLiteral("Next line");
    configure.clockLabel = QStringLiteral("10:42");
    configure.overlayMessage = QStringLiteral("Banner");
    configure.overlayVisible = true;
    configure.messageLayer = live::AudienceMessageLayerContent{QStringLiteral("Layer message"), {}, {}, {}, "m"};
    content.apply(configure);
    EXPECT_FALSE(content.isAnimating());
    // A stage window reports generation 0 for its native projection here.
    EXPECT_EQ(content.nativeProjection().generation, 0);
    const QImage image = paintWindow(content);
    // Texts drawn somewhere, and no audience message card at the top centre.
    int light = 0;
    // Counts pixels whose red channel is above 180. More than 50 of the 129,600 means light text
    // was drawn on the stage window.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            light += qRed(image.pixel(x, y)) > 180 ? 1 : 0;
    EXPECT_GT(light, 50);
    EXPECT_TRUE(test::matchesGolden(image, goldenPath(QStringLiteral("stage_window"))));
}

TEST_F(ContentFixture, ReSendingTheSameSlideDoesNotStartATransition)
{
    DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
    const PresentationTransition fade{PresentationTransitionType::fade, 600};
    const slides::Slide slide = colourSlide(QStringLiteral("s1"), 0xFF123456, QStringLiteral("Line"));
    // With an empty token the scene id falls back to the slide id, giving "presentation:s1".
    // Sending the same configure twice is the same scene, so no fade starts.
    OutputConfigure first = configureFor(slide, QString(), fade);
    content.apply(first);
    content.apply(first);
    EXPECT_FALSE(content.isAnimating());
    EXPECT_EQ(content.renderPacket().currentScene->sceneId, QStringLiteral("presentation:s1"));
    // A new activation of the same slide is a new scene.
    first.activationToken = QStringLiteral("1700000000000000");
    content.apply(first);
    EXPECT_TRUE(content.isAnimating());
}

TEST_F(ContentFixture, BodyChangesTransitionOnlyWhenTextVisibilityChanges)
{
    // The slide has no elements, so only the configure body can provide visible text.
    slides::Slide bare = colourSlide(QStringLiteral("s2"), 0xFF123456, QString());
    bare.elements.clear();
    const PresentationTransition fade{PresentationTransitionType::fade, 600};
    const struct {
        const char *body;
        bool animates;
    } steps[] = {
        {"first words", false}, // the first configure never animates
        {"other words", false}, // same slide and token, text still visible
        {"   ", true},          // the text disappears: a different scene
        {"", false},            // still no visible text
    };
    DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
    for (const auto &step : steps) {
        SCOPED_TRACE(step.body);
        OutputConfigure c = configureFor(bare, QStringLiteral("7"), fade);
        c.body = QString::fromLatin1(step.body);
        content.apply(c);
        EXPECT_EQ(content.isAnimating(), step.animates);
        // Running past the whole 600 ms and painting once delivers the settled frame, so each step
        // starts idle.
        clock.advance(600);
        paintWindow(content);
    }
}

TEST_F(ContentFixture, MediaLayerWithoutSceneShowsOnlyTheMedia)
{
    // 64 × 36 has the window's 16:9 shape and a single colour, so wherever it is scaled, the
    // centre pixel is exactly that colour.
    QImage green(64, 36, QImage::Format_RGB32);
    green.fill(0xFF2E7D32);
    const QString path = dir.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(green.save(path, "PNG"));
    DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
    OutputConfigure configure;
    live::AudienceMediaLayerContent media;
    media.path = path;
    media.type = core::MediaItemType::image;
    configure.mediaLayer = media;
    content.apply(configure);
    // A media layer alone makes no scene in the render packet; the window shows only the picture.
    EXPECT_FALSE(content.renderPacket().currentScene);
    EXPECT_EQ(paintWindow(content).pixel(240, 135), 0xFF2E7D32);
}

// A slide the configure before carried in its preload list goes live from
// the picture prepared while idle, the same picture a fresh paint makes; a
// file that changes afterwards is drawn anew.
TEST_F(ContentFixture, PreloadedSlidesGoLiveFromReadyPictures)
{
    // Writes a solid PNG and then sets its modification time to now plus the given seconds.
    // Opening the file is needed because setFileTime works on an open file. The 10 s offset used
    // later gives the rewritten file a different time from the first write.
    auto picture = [&](const QString &name, QColor colour, int secondsLater) {
        const QString path = dir.filePath(name);
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(path, "PNG"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime);
        return path;
    };
    // The background colour is black, but the image path gives each slide its picture; the words
    // sit in the middle band.
    auto pictureSlide = [](const QString &id, const QString &path) {
        slides::Slide slide = colourSlide(id, 0xFF000000, QStringLiteral("Words on ") + id);
        slide.background.imagePath = path;
        return slide;
    };
    const QString red = picture(QStringLiteral("red.png"), QColor(200, 30, 30), 0);
    const QString blue = picture(QStringLiteral("blue.png"), QColor(30, 30, 200), 0);
    const slides::Slide a = pictureSlide(QStringLiteral("a"), red);
    const slides::Slide b = pictureSlide(QStringLiteral("b"), blue);
    const PresentationTransition cut{PresentationTransitionType::cut, 0};
    CountingMedia counting;
    // Routes every picture request through the counting decoder so reuse can be observed.
    const live::AudienceViewServices counted{&counting, &presence};

    DrawnOutputContent content(ManagedOutputRole::audience, clock, counted);
    OutputConfigure first = configureFor(a, QStringLiteral("1"), cut);
    first.preloadSlides = {b};
    content.apply(first);
    EXPECT_FALSE(content.prepareAhead()); // no size before the first paint
    paintWindow(content);
    // Painting slide a never touches slide b's picture; b is only prepared when asked.
    EXPECT_EQ(counting.requests(blue), 0);
    // Exactly one preload slide is queued, so one call prepares it and the next finds nothing
    // left.
    EXPECT_TRUE(content.prepareAhead());
    EXPECT_FALSE(content.prepareAhead()); // nothing left
    const int asked = counting.requests(blue);
    EXPECT_GT(asked, 0);

    // Separate content that paints b directly gives the reference picture and the request count
    // that includes that fresh decode.
    DrawnOutputContent fresh(ManagedOutputRole::audience, clock, counted);
    fresh.apply(configureFor(b, QStringLiteral("2"), cut));
    const QImage expected = paintWindow(fresh);
    const int askedFresh = counting.requests(blue);

    // Live, back and live again: each time from the ready picture.
    for (const char *step : {"live", "again"}) {
        SCOPED_TRACE(step);
        // Going live with the prepared b must equal the fresh picture without asking the decoder
        // again. The second pass shows this still holds after a has been live in between.
        content.apply(configureFor(b, QStringLiteral("2"), cut));
        EXPECT_EQ(paintWindow(content), expected);
        EXPECT_EQ(counting.requests(blue), askedFresh);
        content.apply(configureFor(a, QStringLiteral("3"), cut));
        // Device (20, 20) is logical (80, 80), outside the text box, so it shows a's background
        // picture exactly.
        EXPECT_EQ(paintWindow(content).pixel(20, 20), qRgb(200, 30, 30));
    }

    // Rewrites blue.png as green with a later time, so the next time b goes live it must be drawn
    // from the new file.
    picture(QStringLiteral("blue.png"), QColor(30, 160, 30), 10);
    content.apply(configureFor(b, QStringLiteral("4"), cut));
    EXPECT_EQ(paintWindow(content).pixel(20, 20), qRgb(30, 160, 30));
}

TEST_F(ContentFixture, PreparesOnlyWhatItKeepsAndNothingThatMoves)
{
    // The clip files are never created; only the presence of a video element or background video
    // matters for preparing ahead.
    auto withVideo = colourSlide(QStringLiteral("v"), 0xFF101010, QString());
    auto video = std::make_shared<slides::VideoSlideElement>();
    video->id = QStringLiteral("v-video");
    video->filePath = dir.filePath(QStringLiteral("clip.mp4"));
    video->rect = {0.1, 0.1, 0.5, 0.5};
    withVideo.elements.append(video);
    auto withBackgroundVideo = colourSlide(QStringLiteral("w"), 0xFF101010, QString());
    withBackgroundVideo.background.videoPath = dir.filePath(QStringLiteral("loop.mp4"));
    QList<slides::Slide> many;
    // Each of the ten slides gets a different colour, so none of them is the same as another.
    for (int i = 0; i < 10; ++i)
        many.append(colourSlide(QStringLiteral("p%1").arg(i), 0xFF000000 + i, QStringLiteral("Slide %1").arg(i)));

    const struct {
        const char *name;
        QList<slides::Slide> preload;
        int prepared;
    } cases[] = {
        {"none", {}, 0},
        {"a video element", {withVideo}, 0},
        {"a background video", {withBackgroundVideo}, 0},
        {"ten slides: the three that are kept", many, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DrawnOutputContent content(ManagedOutputRole::audience, clock, services);
        OutputConfigure configure =
            configureFor(colourSlide(QStringLiteral("s"), 0xFF202020, QString()), QStringLiteral("1"),
                         PresentationTransition{PresentationTransitionType::cut, 0});
        configure.preloadSlides = c.preload;
        content.apply(configure);
        // prepareAhead needs a painted size first, as the preload test shows.
        paintWindow(content);
        int prepared = 0;
        // The cap of 50 stops the count if prepareAhead never returns false.
        while (prepared < 50 && content.prepareAhead())
            ++prepared;
        EXPECT_EQ(prepared, c.prepared);
    }
    // The stage window draws no slides.
    DrawnOutputContent stage(ManagedOutputRole::stage, clock, services);
    OutputConfigure configure =
        configureFor(many.front(), QStringLiteral("1"), PresentationTransition{PresentationTransitionType::cut, 0});
    configure.preloadSlides = many;
    stage.apply(configure);
    paintWindow(stage);
    EXPECT_FALSE(stage.prepareAhead());
}

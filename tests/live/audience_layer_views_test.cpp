// The audience picture: each layer kind against a reference picture, the
// card sizes and wraps, and the rules for black bases and video stand-ins.
#include "live/audience_layer_views.h"

#include "core/media/media_presence.h"
#include "slides/slide.h"
#include "slides/slide_element.h"

#include "support/fake_clock.h"
#include "support/golden_image.h"
#include "support/temp_data_dir.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;

namespace {

constexpr QRgb kPictureColour = 0xFF2E7D32; // the test picture's green
// Fill colour of every still the fixture's fake reader returns; VideosFollowTheNativePreference
// uses near() against it to tell "the still was drawn" from black or the slide's background.
constexpr QRgb kStillColour = 0xFFC62828;   // the fake video still's red

// Case names in EachLayerKindMatchesItsReferencePicture double as file names here, so "slide"
// resolves to golden/slide.png under the build-time test data directory.
QString goldenPath(const QString &name)
{
    return QStringLiteral(TAVIX_TEST_DATA_DIR "/golden/") + name + QStringLiteral(".png");
}

// A 320 × 200 picture: green with a white diagonal band, so fits show.
QString writePicture(const test::TempDataDir &dir, const QString &name, QSize size = QSize(320, 200))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kPictureColour);
    QPainter p(&image);
    // A 16-pixel band from corner to corner moves with any crop, stretch or letterbox, so a wrong
    // fit changes the golden comparison even though the fill colour alone would not.
    p.setPen(QPen(Qt::white, 16));
    p.drawLine(0, 0, size.width(), size.height());
    p.end();
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Builds a one-element text slide whose id "slide-1" matches the slideId the scene cases set; the
// background colour can be overridden so a test can sample it where no element covers the picture.
slides::Slide textSlide(const QString &text, std::int64_t background = 0xFF1E3A5F)
{
    slides::Slide slide = slides::Slide::create(0, QStringLiteral("Verse 1"));
    slide.id = QStringLiteral("slide-1");
    slide.background.colorValue = background;
    auto element = std::make_shared<slides::TextSlideElement>();
    element->id = QStringLiteral("t1");
    element->text = text;
    element->rect = {0.1, 0.3, 0.8, 0.4};
    slide.elements = {element};
    return slide;
}

// The fake still reader records each path it is asked for in readStills and returns a plain 160 ×
// 90 image in kStillColour, so tests can check both what was drawn and how often a still was read.
struct ViewsFixture : ::testing::Test {
    test::FakeClock clock;
    test::TempDataDir dir;
    // The reader reaches readStills through this, although readStills is declared after media; it
    // is only called while painting, after the fixture is fully built.
    VideoStillCanvasMedia media{[this](const QString &path) {
        readStills.append(path);
        QImage still(160, 90, QImage::Format_ARGB32);
        still.fill(kStillColour);
        return still;
    }};
    core::MediaPresence presence{clock};
    QStringList readStills;

    // The views get raw pointers to the fixture's media and presence; every canvas built from
    // these lives only inside one test call, so the fixture always outlives it.
    AudienceViewServices services() { return {&media, &presence}; }

    // The monitor canvas at 480 × 270 (a 1920 design canvas scaled by 1/4).
    QImage monitor(const ManagedOutputScene &scene)
    {
        // Filled transparent first, so any pixel the canvas leaves unpainted reads with alpha 0
        // rather than a colour.
        QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ManagedOutputSceneCanvas{scene, ManagedOutputRole::audience, false, services()}.paint(p,
                                                                                              QRectF(0, 0, 480, 270));
        return image;
    }

    // The frame variant at 480 × 270 logical pixels.
    QImage frame(const ManagedOutputScene &scene, bool preferNative)
    {
        QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        ManagedOutputFrameSceneCanvas{scene, preferNative, services()}.paint(p, QRectF(0, 0, 480, 270));
        return image;
    }
};

// Fixed id 7 and token "m1" keep every media scene alike apart from path, type and fit; fit
// defaults to fill.
AudienceMediaLayerContent mediaLayer(const QString &path, core::MediaItemType type,
                                     slides::SlideBackgroundImageFit fit = slides::SlideBackgroundImageFit::fill)
{
    AudienceMediaLayerContent m;
    m.mediaItemId = 7;
    m.path = path;
    m.type = type;
    m.fit = fit;
    m.activationToken = QStringLiteral("m1");
    return m;
}

AudiencePropsLayerContent textProp(const QString &text, AudiencePropPositionPreset position)
{
    AudiencePropsLayerContent p;
    p.type = AudiencePropsLayerType::text;
    p.text = text;
    p.position = position;
    p.activationToken = QStringLiteral("p1");
    return p;
}

// The mediaKey "k" is a fixed value; only the path and position vary between the image props in
// these tests.
AudiencePropsLayerContent imageProp(const QString &path, AudiencePropPositionPreset position)
{
    AudiencePropsLayerContent p;
    p.type = AudiencePropsLayerType::image;
    p.path = path;
    p.mediaKey = QStringLiteral("k");
    p.position = position;
    p.activationToken = QStringLiteral("p2");
    return p;
}

AudienceMessageLayerContent message(const QString &text, AudienceMessagePositionPreset position,
                                    AudienceMessageStylePreset style)
{
    // Aggregate order is text, the second text field ("Notice"), position, style and the
    // activation token.
    return {text, QStringLiteral("Notice"), position, style, QStringLiteral("msg")};
}

QRgb pixel(const QImage &image, int x, int y)
{
    return image.pixel(x, y);
}

// Per-channel tolerance, alpha included, absorbs blending from scaling and antialiasing: a red
// channel of 0xC6 (198) read back as 190 still matches, while 0xC6 against 0x00 does not.
bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

TEST_F(ViewsFixture, EachLayerKindMatchesItsReferencePicture)
{
    const QString picture = writePicture(dir, QStringLiteral("picture.png"));
    struct Case {
        const char *name;
        std::function<ManagedOutputScene()> scene;
    };
    // Each scene is built lazily by its lambda; the media and props cases capture the picture path
    // by reference.
    const Case cases[] = {
        {"slide",
         [] {
             ManagedOutputScene s;
             s.slideId = QStringLiteral("slide-1");
             s.slide = textSlide(QStringLiteral("Amazing grace")).toJson();
             return s;
         }},
        {"slide_text_layout",
         [] {
             // No slide JSON here, only title, subtitle and body, so this golden shows the text
             // layout the canvas falls back to.
             ManagedOutputScene s;
             s.slideId = QStringLiteral("slide-1");
             s.title = QStringLiteral("Morning Service");
             s.subtitle = QStringLiteral("Next: Verse 2");
             s.body = QStringLiteral("How sweet the sound\nthat saved a wretch like me");
             return s;
         }},
        {"media_image",
         [&] {
             ManagedOutputScene s;
             s.mediaLayer =
                 mediaLayer(picture, core::MediaItemType::image, slides::SlideBackgroundImageFit::fitToScreen);
             return s;
         }},
        {"props_text",
         [] {
             ManagedOutputScene s;
             s.propsLayer = textProp(QStringLiteral("Welcome!"), AudiencePropPositionPreset::topRight);
             return s;
         }},
        {"props_image",
         [&] {
             ManagedOutputScene s;
             s.propsLayer = imageProp(picture, AudiencePropPositionPreset::center);
             return s;
         }},
        {"message_standard",
         [] {
             ManagedOutputScene s;
             s.messageLayer = message(QStringLiteral("Please silence your phones"),
                                      AudienceMessagePositionPreset::topCenter, AudienceMessageStylePreset::standard);
             return s;
         }},
        {"message_warning",
         [] {
             ManagedOutputScene s;
             s.messageLayer = message(QStringLiteral("Parking lot closing"), AudienceMessagePositionPreset::center,
                                      AudienceMessageStylePreset::warning);
             return s;
         }},
        {"message_subtle",
         [] {
             ManagedOutputScene s;
             s.messageLayer = message(QStringLiteral("Child 42 to the nursery"),
                                      AudienceMessagePositionPreset::bottomCenter, AudienceMessageStylePreset::subtle);
             return s;
         }},
    };
    // EXPECT rather than ASSERT keeps the loop going, so one run reports every mismatching golden,
    // each tagged with its case name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(test::matchesGolden(monitor(c.scene()), goldenPath(QString::fromLatin1(c.name))));
    }
}

TEST_F(ViewsFixture, WaitingTextWithoutContentMatchesItsReferencePicture)
{
    // An empty output name gives the generic line; a named output is spliced in before the
    // ellipsis.
    EXPECT_EQ(AudienceSlideLayerView::waitingText({}), QStringLiteral("Waiting for projected content..."));
    EXPECT_EQ(AudienceSlideLayerView::waitingText(QStringLiteral("HDMI-1")),
              QStringLiteral("Waiting for projected content on HDMI-1..."));
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    // Scaling by 0.25 lets the view paint in 1920 × 1080 design coordinates onto the 480 × 270
    // image, the same ratio the monitor canvas uses.
    p.scale(0.25, 0.25);
    // A default view has no slide content, so painting it must produce the waiting text.
    AudienceSlideLayerView view;
    view.services = services();
    view.paint(p, QRectF(0, 0, 1920, 1080));
    p.end();
    EXPECT_TRUE(test::matchesGolden(image, goldenPath(QStringLiteral("waiting"))));
}

// Card sizes depend on position. The centre card may reach 520 × 280, so a 2:1 picture is
// width-limited to 520 × 260 at ((1920 − 520) / 2, (1080 − 260) / 2) = (700, 410). Corner cards
// may reach 320 × 180, giving 320 × 160 with a 28 margin: right x = 1920 − 28 − 320 = 1572 and
// bottom y = 1080 − 28 − 160 = 892.
TEST_F(ViewsFixture, PropsCardsAreLimitedByPosition)
{
    const QString wide = writePicture(dir, QStringLiteral("wide.png"), QSize(400, 200));
    const QRectF box(0, 0, 1920, 1080);
    struct Case {
        AudiencePropPositionPreset position;
        QSizeF size;
        QPointF topLeft;
    };
    // A 2:1 picture contained in 520 × 280 is 520 × 260, in 320 × 180 it is 320 × 160.
    const Case cases[] = {
        {AudiencePropPositionPreset::center, {520, 260}, {700, 410}},
        {AudiencePropPositionPreset::topLeft, {320, 160}, {28, 28}},
        {AudiencePropPositionPreset::topRight, {320, 160}, {1572, 28}},
        {AudiencePropPositionPreset::bottomLeft, {320, 160}, {28, 892}},
        {AudiencePropPositionPreset::bottomRight, {320, 160}, {1572, 892}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(audiencePropPositionName(c.position).toStdString());
        const QRectF card = AudiencePropsLayerView{imageProp(wide, c.position), services()}.cardRect(box);
        EXPECT_NEAR(card.width(), c.size.width(), 0.5);
        EXPECT_NEAR(card.height(), c.size.height(), 0.5);
        EXPECT_NEAR(card.left(), c.topLeft.x(), 0.5);
        EXPECT_NEAR(card.top(), c.topLeft.y(), 0.5);
    }
    // A long text stays inside the corner's limit.
    const QRectF text =
        AudiencePropsLayerView{textProp(QString(400, QLatin1Char('w')), AudiencePropPositionPreset::topLeft),
                               services()}
            .cardRect(box);
    // 400 'w' characters far exceed 320 px on one line, so both the width and the height caps must
    // hold after wrapping.
    EXPECT_LE(text.width(), 320.0);
    EXPECT_LE(text.height(), 180.0);
}

TEST_F(ViewsFixture, PropsWithoutRenderableContentDrawNothing)
{
    // Whitespace-only text and a whitespace-only image path both count as blank.
    const AudiencePropsLayerContent cases[] = {
        textProp(QStringLiteral("    "), AudiencePropPositionPreset::center),
        imageProp(QStringLiteral("  "), AudiencePropPositionPreset::center),
    };
    for (const AudiencePropsLayerContent &props : cases) {
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        AudiencePropsLayerView{props, services()}.paint(p, QRectF(0, 0, 200, 120));
        p.end();
        QImage empty(200, 120, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        // QImage equality compares every pixel, so even a faint card or shadow would fail this
        // check.
        EXPECT_EQ(image, empty);
    }
}

TEST_F(ViewsFixture, MessagesWrapAtTheirPositionsWidth)
{
    // The text is long enough to wrap at every position's width cap.
    const QString longText = QStringLiteral("The second service starts in the main hall after the break, "
                                            "please take your seats and keep the aisles clear for everyone");
    const QRectF box(0, 0, 1920, 1080);
    struct Case {
        AudienceMessagePositionPreset position;
        double width;
        // A negative top marks positions whose vertical placement is checked after the loop
        // instead.
        double top;
    };
    const Case cases[] = {
        {AudienceMessagePositionPreset::topCenter, 760, 28},
        {AudienceMessagePositionPreset::center, 620, -1},
        {AudienceMessagePositionPreset::bottomCenter, 760, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(audienceMessagePositionName(c.position).toStdString());
        const QRectF card =
            AudienceMessageLayerView{message(longText, c.position, AudienceMessageStylePreset::standard)}.cardRect(box);
        EXPECT_LE(card.width(), c.width);
        // The lower bound shows the card grew to near its cap before wrapping rather than settling
        // on some narrow width; the height bound is 28 × 1.15 × 2 = 64.4.
        EXPECT_GT(card.width(), c.width - 120); // it did wrap, at about that width
        EXPECT_GT(card.height(), 28 * 1.15 * 2);
        // All three positions centre the card horizontally on the 1920-wide box, at 960.
        EXPECT_NEAR(card.center().x(), 960, 0.5);
        if (c.top >= 0) {
            EXPECT_NEAR(card.top(), c.top, 0.5);
        }
    }
    // The centre card sits at 1080 / 2 = 540; the bottom card ends at 1080 − 28 = 1052. Both use
    // the default style.
    EXPECT_NEAR(AudienceMessageLayerView{message(longText, AudienceMessagePositionPreset::center, {})}
                    .cardRect(box)
                    .center()
                    .y(),
                540, 0.5);
    EXPECT_NEAR(AudienceMessageLayerView{message(longText, AudienceMessagePositionPreset::bottomCenter, {})}
                    .cardRect(box)
                    .bottom(),
                1080 - 28, 0.5);
    // Text holding only spaces and a newline gives an empty card, whatever the default position
    // and style.
    EXPECT_TRUE(AudienceMessageLayerView{message(QStringLiteral("  \n "), {}, {})}.cardRect(box).isEmpty());
}

TEST_F(ViewsFixture, BlackBaseOnlyUnderSlideOrMedia)
{
    // Only a props layer: no black base, the corners stay transparent.
    ManagedOutputScene propsOnly;
    propsOnly.propsLayer = textProp(QStringLiteral("Hi"), AudiencePropPositionPreset::center);
    // A props layer alone leaves the corner at (2, 2) transparent, so the frame can be composited
    // over something else.
    EXPECT_EQ(qAlpha(pixel(frame(propsOnly, true), 2, 2)), 0);

    // A body without slide JSON gives the text layout on black.
    ManagedOutputScene bodyOnly;
    bodyOnly.body = QStringLiteral("Words");
    // The pixel at (470, 260) lies near the bottom-right, away from the words, so it shows the
    // base itself: opaque black.
    EXPECT_EQ(pixel(frame(bodyOnly, true), 470, 260), 0xFF000000);

    // Nothing at all: fully transparent.
    EXPECT_EQ(qAlpha(pixel(frame(ManagedOutputScene{}, true), 240, 135)), 0);
}

// A slide JSON whose "elements" is a string cannot be decoded. Because slideId is set, the frame
// still shows the title, body and subtitle layout on black rather than nothing.
TEST_F(ViewsFixture, UndecodableSlideWithIdShowsTheTextLayout)
{
    ManagedOutputScene scene;
    scene.slideId = QStringLiteral("s9");
    scene.slide = OJson::parse(R"({"elements": "not a list"})");
    scene.title = QStringLiteral("TITLE TEXT");
    EXPECT_FALSE(decodeSceneSlide(scene.slide).has_value());
    const QImage image = frame(scene, true);
    // The title's white glyphs in the top-left padding area.
    int white = 0;
    // Counts bright pixels in the area where the title is drawn; more than 20 shows glyphs were
    // painted there, without tying the test to font rendering.
    for (int y = 28; y < 80; ++y)
        for (int x = 28; x < 300; ++x)
            white += qRed(image.pixel(x, y)) > 200 ? 1 : 0;
    EXPECT_GT(white, 20);
    EXPECT_EQ(image.pixel(470, 260), 0xFF000000);
}

TEST_F(ViewsFixture, VideosFollowTheNativePreference)
{
    // The file's bytes are not a video; the fake reader ignores them, so only the path matters.
    const QString clip = dir.write(QStringLiteral("clip.mp4"), "not really a video");
    // Media-layer video: black when left to a native layer, else its still.
    ManagedOutputScene mediaScene;
    mediaScene.mediaLayer = mediaLayer(clip, core::MediaItemType::video);
    EXPECT_EQ(pixel(frame(mediaScene, true), 240, 135), 0xFF000000);
    EXPECT_TRUE(readStills.isEmpty());
    EXPECT_TRUE(near(pixel(frame(mediaScene, false), 240, 135), kStillColour));
    EXPECT_EQ(readStills, QStringList{clip});

    // Background video: the slide's colour where the video would be, or the still.
    slides::Slide slide = textSlide(QString(), 0xFF336699);
    // Clearing the elements leaves only the background at the sampled centre.
    slide.elements.clear();
    slide.background.videoPath = clip;
    ManagedOutputScene slideScene;
    slideScene.slide = slide.toJson();
    // With a native preference, the slide's own background colour shows where the video will be
    // overlaid.
    EXPECT_TRUE(near(pixel(frame(slideScene, true), 240, 135), 0xFF336699));
    EXPECT_TRUE(near(pixel(frame(slideScene, false), 240, 135), kStillColour));
    // The still is read once per file.
    EXPECT_EQ(readStills, QStringList{clip});
}

TEST_F(ViewsFixture, MediaImagesAwaitedOrBroken)
{
    QSet<QString> present;
    // The gated presence reports a path as present only while it is in the present set, so the
    // test decides when the file "arrives".
    core::MediaPresence gated(clock, [&](const QString &path) { return present.contains(path); });
    const QString broken = dir.write(QStringLiteral("broken.png"), "not a picture");
    const QRectF box(0, 0, 480, 270);
    auto draw = [&](const AudienceMediaLayerContent &m) {
        QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        // The three false flags are fixed for every draw; only the content and the gated presence
        // vary.
        AudienceMediaLayerView{m, false, false, false, {&media, &gated}}.paint(p, box);
        return image;
    };
    // Not on disk yet: a black box stands in.
    const QImage waiting = draw(mediaLayer(broken, core::MediaItemType::image));
    // Before the path counts as present, a black box fills the whole area, corner included.
    EXPECT_EQ(waiting.pixel(240, 135), 0xFF000000);
    EXPECT_EQ(waiting.pixel(5, 5), 0xFF000000);
    // Here but undecodable: the dark fallback box.
    present.insert(broken);
    gated.markArrived(broken);
    // A file that is present but will not decode gives the dark fallback colour, distinct from the
    // pure black of the waiting box.
    EXPECT_EQ(draw(mediaLayer(broken, core::MediaItemType::image)).pixel(5, 5), 0xFF101114);
    // A blank path draws nothing.
    EXPECT_EQ(qAlpha(draw(mediaLayer(QStringLiteral("  "), core::MediaItemType::image)).pixel(5, 5)), 0);
}

TEST_F(ViewsFixture, MonitorDesignCanvasFollowsTheBox)
{
    // The design width stays at 1920 and the height follows the box's aspect: 400 × 300 gives 1920
    // × 300 / 400 = 1440. A box with zero height falls back to 1080.
    EXPECT_EQ(ManagedOutputSceneCanvas::designSize(QRectF(0, 0, 480, 270)), QSizeF(1920, 1080));
    EXPECT_EQ(ManagedOutputSceneCanvas::designSize(QRectF(0, 0, 400, 300)), QSizeF(1920, 1440));
    EXPECT_EQ(ManagedOutputSceneCanvas::designSize(QRectF(0, 0, 400, 0)), QSizeF(1920, 1080));
    // No scene: opaque black.
    QImage image(48, 27, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A default canvas has no scene and paints opaque black over the whole box.
    ManagedOutputSceneCanvas{}.paint(p, QRectF(0, 0, 48, 27));
    p.end();
    EXPECT_EQ(image.pixel(24, 13), 0xFF000000);
}

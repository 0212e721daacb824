/*
 * Checks the slide canvas painter through three outputs: its display list, its rendered pixels,
 * and the requests it sends to its media object. A fixture ties one canvas to a media-presence
 * tracker, whose file check reads a set the tests fill, and to RecordingMedia, which logs every
 * thumbnail and video request and answers each with preset values. paint renders and keeps the
 * image, so pixel always reads the last render. Unless a test passes another size, the pixel
 * positions in assertions come from relative element boxes on a 960x540 canvas.
 */
#include "core/media/media_presence.h"
#include "painter_support.h"
#include "slides/slide_canvas.h"
#include "slides/text_layout.h"
#include "support/fake_clock.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tavix::slides {
namespace {

// Media that records what the painter asked for.
class RecordingMedia : public SlideCanvasMedia {
public:
    QList<SlideVideoRequest> videoRequests;
    QStringList thumbnailRequests;
    // answer and thumbnail are returned for every request; tests set them before painting.
    SlideVideoFrame answer;
    QString thumbnail;

    QString videoThumbnail(const QString &path) override
    {
        thumbnailRequests.append(path);
        return thumbnail;
    }
    SlideVideoFrame videoFrame(const SlideVideoRequest &request) override
    {
        videoRequests.append(request);
        return answer;
    }
};

class SlideCanvasTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so clock and present exist before presence. The
    // lambda reads present only when called, so paths inserted after construction are seen by the
    // next paint.
    SlideCanvasTest() : presence(clock, [this](const QString &path) { return present.contains(path); })
    {
        canvas.presence = &presence;
        canvas.media = &media;
        canvas.slide.id = QStringLiteral("s");
    }

    // Returning the list while storing lastImage lets one call serve both display-list and pixel
    // assertions.
    SlideCanvasDisplayList paint(QSize size = QSize(960, 540))
    {
        SlideCanvasDisplayList list;
        lastImage = canvas.render(size, &list);
        return list;
    }

    QColor pixel(int x, int y) const { return lastImage.pixelColor(x, y); }

    template <class T> void add(T element) { canvas.slide.elements.append(makeElement(std::move(element))); }

    tavix::test::FakeClock clock;
    QSet<QString> present;
    core::MediaPresence presence;
    RecordingMedia media;
    SlideCanvas canvas;
    QImage lastImage;
};

TEST_F(SlideCanvasTest, BackgroundPlan)
{
    // The expected plans show that " /a.png " with surrounding spaces still counts as an image
    // path, while the all-space path in blankPaths does not.
    Slide withImage;
    withImage.background.imagePath = QStringLiteral(" /a.png ");
    Slide withBoth = withImage;
    withBoth.background.videoPath = QStringLiteral("/v.mp4");
    Slide blankPaths;
    blankPaths.background.imagePath = QStringLiteral("  ");
    using P = SlideCanvasBackgroundVideoPolicy;
    // slide refers to the three local slides above, which outlive the loop.
    const struct {
        const char *name;
        SlideCanvasMode mode;
        bool show;
        bool native;
        const Slide &slide;
        SlideCanvasBackgroundPlan expected;
    } cases[] = {
        {"hidden", SlideCanvasMode::preview, false, false, withBoth, {false, false, P::none}},
        {"image", SlideCanvasMode::preview, true, false, withImage, {true, true, P::none}},
        {"blank image path", SlideCanvasMode::preview, true, false, blankPaths, {true, false, P::none}},
        {"video hides image", SlideCanvasMode::editor, true, false, withBoth, {true, false, P::canvasPlayback}},
        {"native in preview", SlideCanvasMode::preview, true, true, withBoth, {true, false, P::nativeOutput}},
        {"native only in preview", SlideCanvasMode::thumbnail, true, true, withBoth, {true, false, P::canvasPlayback}},
    };
    // As the cases read: hiding the background wins over every other setting; a video path hides
    // the image; native output is chosen only in preview, and a thumbnail falls back to canvas
    // playback.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolveSlideCanvasBackgroundPlan(c.mode, c.show, c.native, c.slide), c.expected);
    }
}

TEST_F(SlideCanvasTest, ElementBoxesKeysAndVisibility)
{
    ShapeSlideElement shape;
    shape.id = QStringLiteral("box");
    shape.rect = {0.25, 0.5, 0.5, 0.25};
    add(shape);
    ShapeSlideElement hidden = shape;
    hidden.id = QStringLiteral("hidden");
    hidden.visible = false;
    add(hidden);
    const SlideCanvasDisplayList list = paint();
    const SlideCanvasNode *node = list.find(QStringLiteral("slide-element-box"));
    ASSERT_NE(node, nullptr);
    // {0.25, 0.5, 0.5, 0.25} times 960x540 gives x 240, y 270, width 480, height 135.
    EXPECT_EQ(node->rect, QRectF(240, 270, 480, 135));
    EXPECT_TRUE(list.contains(QStringLiteral("slide-shape-box")));
    EXPECT_FALSE(list.contains(QStringLiteral("slide-element-hidden")));
    EXPECT_FALSE(list.contains(QStringLiteral("slide-background"))); // a plain colour has no group
    // (480,330) lies in that box and (100,100) in none. The hidden element gets no node and is
    // never hit.
    EXPECT_EQ(list.elementAt(QPointF(480, 330)), QStringLiteral("box"));
    EXPECT_EQ(list.elementAt(QPointF(100, 100)), std::nullopt);
}

TEST_F(SlideCanvasTest, HitTestFollowsRotation)
{
    ShapeSlideElement bar;
    bar.id = QStringLiteral("bar");
    // The bar is 480x54 centred at (480,270). After a quarter turn it is 54 wide and 480 tall,
    // over x 453..507 and y 30..510. (480,100) is now inside, while (300,270), inside the unturned
    // bar, is outside. The pixels show the default white fill on black.
    bar.rect = {0.25, 0.45, 0.5, 0.1}; // 480 x 54 at the centre
    bar.rotation = M_PI / 2;           // now upright
    add(bar);
    const SlideCanvasDisplayList list = paint();
    EXPECT_EQ(list.elementAt(QPointF(480, 100)), QStringLiteral("bar"));
    EXPECT_EQ(list.elementAt(QPointF(300, 270)), std::nullopt);
    EXPECT_EQ(pixel(480, 100), QColor(Qt::white));
    EXPECT_EQ(pixel(300, 270), QColor(Qt::black));
}

TEST_F(SlideCanvasTest, OpacityIsClampedAndAppliedToTheWholeElement)
{
    const struct {
        double opacity;
        int red;
    } cases[] = {{1.4, 255}, {0.5, 128}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opacity);
        canvas.slide.elements.clear();
        ShapeSlideElement shape;
        shape.id = QStringLiteral("o");
        shape.rect = {0, 0, 1, 1};
        shape.fillColorValue = 0xFFFF0000;
        shape.opacity = c.opacity;
        add(shape);
        paint(QSize(96, 54));
        EXPECT_NEAR(pixel(48, 27).red(), c.red, 2);
    }
}

TEST_F(SlideCanvasTest, LayoutSizeAndDesignSpace)
{
    // Layout runs in 1920x1080 while drawing at 480x270, so element a sits at (960,540) with size
    // 960x540. elementAt takes box coordinates: (300,200) times 4 is (1200,800), inside a.
    canvas.slide.aspectRatio = 0; // lays out as 16:9
    canvas.fitDesignSpace = true;
    ShapeSlideElement shape;
    shape.id = QStringLiteral("a");
    shape.rect = {0.5, 0.5, 0.5, 0.5};
    add(shape);
    SlideCanvasDisplayList list = paint(QSize(480, 270));
    EXPECT_EQ(list.layoutSize, QSizeF(1920, 1080));
    EXPECT_EQ(list.find(QStringLiteral("slide-element-a"))->rect, QRectF(960, 540, 960, 540));
    EXPECT_EQ(list.elementAt(QPointF(300, 200)), QStringLiteral("a")); // box coordinates
    canvas.fitDesignSpace = false;
    // Without the design space, the layout size equals the render size.
    list = paint(QSize(480, 270));
    EXPECT_EQ(list.layoutSize, QSizeF(480, 270));
}

TEST_F(SlideCanvasTest, ShapeStrokeAndRadiusScaleWithTheCanvas)
{
    ShapeSlideElement shape;
    shape.id = QStringLiteral("s");
    shape.rect = {0.25, 0.25, 0.5, 0.5};
    shape.fillColorValue = 0xFF0000FF;
    shape.strokeColorValue = 0xFFFF0000;
    shape.strokeWidth = 4; // 2 px on a 960-wide canvas
    add(shape);
    paint();
    // Box 240..720 x 135..405: stroke is inside the edge.
    EXPECT_EQ(pixel(240, 270), QColor(Qt::red));
    EXPECT_EQ(pixel(241, 270), QColor(Qt::red));
    EXPECT_EQ(pixel(243, 270), QColor(Qt::blue));
    // 239 is one pixel outside the box, so the black background shows there.
    EXPECT_EQ(pixel(239, 270), QColor(Qt::black));

    canvas.slide.elements.clear();
    shape.strokeWidth = 0;
    shape.cornerRadius = 80; // 40 px here
    add(shape);
    paint();
    // (245,140) is 5 px in from the top-left corner on both axes, outside a 40 px arc; (260,160)
    // is 20 and 25 px in, inside it.
    EXPECT_EQ(pixel(245, 140), QColor(Qt::black)); // cut corner
    EXPECT_EQ(pixel(260, 160), QColor(Qt::blue));  // inside the arc
}

TEST_F(SlideCanvasTest, ImageCropShowsTheMiddleAtTwiceTheWidth)
{
    const QString quad = test::testPicture(QStringLiteral("quad.png"));
    present.insert(quad);
    ImageSlideElement image;
    image.id = QStringLiteral("i");
    image.filePath = quad;
    image.fit = SlideBoxFit::fill;
    image.rect = {0, 0, 1, 1};
    // The first and third crop fields trim a quarter from the left and right, keeping picture x
    // 100..300, which is spread over the 400 px box.
    image.crop = {0.25, 0, 0.25, 0};
    add(image);
    const SlideCanvasDisplayList list = paint(QSize(400, 300));
    EXPECT_TRUE(list.contains(QStringLiteral("slide-image-crop-i")));
    // The middle half of the picture fills the box: the white centre line is
    // in the middle and the left quarter shows red, the right green.
    EXPECT_EQ(pixel(200, 60), QColor(Qt::white));
    // Box x maps to picture x 100 + x / 2: 20 maps to 110 (red), 200 to 200 (inside the white band
    // 195..205), and 380 to 290 (green).
    EXPECT_EQ(pixel(20, 60), QColor(220, 40, 40));
    EXPECT_EQ(pixel(380, 60), QColor(40, 180, 60));
    EXPECT_EQ(pixel(60, 60), QColor(220, 40, 40)); // 100 px of picture -> 200 px of box
}

// Pictures are kept fitted and cut at the size they are drawn; what a later
// paint takes from that store must still be the picture, at its new place
// and turn, and a replaced file must show its new content.
TEST_F(SlideCanvasTest, KeptPicturesFollowPlaceTurnAndFile)
{
    const QString quad = test::testPicture(QStringLiteral("quad.png"));
    present.insert(quad);
    canvas.slide.background.colorValue = 0xFF000000;
    ImageSlideElement image;
    image.id = QStringLiteral("i");
    image.filePath = quad;
    image.fit = SlideBoxFit::fill;
    image.cornerRadius = 20;
    // A square box of 288 px on the 960x540 canvas.
    image.rect = {0.2, 126.0 / 540, 0.3, 288.0 / 540};
    add(image);

    struct Place {
        const char *name;
        double dx; // canvas pixels
    };
    for (const Place &place : {Place{"first paint", 0}, Place{"again", 0}, Place{"whole pixels", 100},
                               Place{"fractional", 100.4}, Place{"back", 0}}) {
        SCOPED_TRACE(place.name);
        auto moved = std::make_shared<ImageSlideElement>(image);
        moved->rect.x = image.rect.x + place.dx / 960.0;
        canvas.slide.elements = {moved};
        paint();
        // For 100.4 this gives lround(292.4) = 292. The box is 288 px, so each quadrant is 144 px:
        // +40 lands in red and +250 in yellow.
        const int left = int(std::lround(0.2 * 960 + place.dx));
        const int top = 126;
        // Quadrants of the picture: red top-left, yellow bottom-right; the
        // corners are cut round, the left of the box shows the background.
        EXPECT_EQ(pixel(left + 40, top + 40), QColor(220, 40, 40));
        EXPECT_EQ(pixel(left + 250, top + 250), QColor(240, 210, 40));
        // Radius 20 draws as 10 px at this size, so (1,1) in the box lies outside the arc and
        // shows the black background.
        EXPECT_EQ(pixel(left + 1, top + 1), QColor(Qt::black));
        EXPECT_EQ(pixel(left - 5, top + 40), QColor(Qt::black));
        if (place.dx > 0) {
            // The red quadrant at the old place must be gone once the box has moved.
            EXPECT_EQ(pixel(int(0.2 * 960) + 40, top + 40), QColor(Qt::black)); // nothing left behind
        }
    }

    // Turned a quarter: the unturned picture turned by the same quarter.
    canvas.slide.elements = {makeElement(image)};
    paint();
    const QRect box(192, 126, 288, 288);
    const QImage upright = lastImage.copy(box);
    image.rotation = M_PI / 2;
    canvas.slide.elements = {makeElement(image)};
    paint();
    const QImage turned = lastImage.copy(box);
    // rotate(90) turns clockwise on screen, so the upright crop turned that way must match the
    // turned paint within 2%. The red top-left quadrant ends up at the top right.
    EXPECT_LT(test::differingFraction(upright.transformed(QTransform().rotate(90)), turned, 48), 0.02);
    EXPECT_EQ(turned.pixelColor(288 - 40, 40), QColor(220, 40, 40)); // red now at the top right

    // The same path with new content (a later modification time) draws anew.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("swap.png"));
    // Each write sets the modification time to now plus secondsLater. The second write is 10 s
    // later, so the change shows even when both writes fall in the same second.
    auto write = [&](const QColor &colour, int secondsLater) {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime::currentDateTime().addSecs(secondsLater), QFileDevice::FileModificationTime);
    };
    present.insert(path);
    image.filePath = path;
    image.rotation = 0.3;
    canvas.slide.elements = {makeElement(image)};
    write(Qt::red, 0);
    paint();
    // (336,270) is the box centre, (192+144, 126+144), which stays inside the picture at any turn.
    EXPECT_EQ(pixel(336, 270), QColor(Qt::red));
    write(Qt::blue, 10);
    paint();
    EXPECT_EQ(pixel(336, 270), QColor(Qt::blue));
}

TEST_F(SlideCanvasTest, MissingAndPendingMedia)
{
    const QString missing = QStringLiteral("/nowhere/picture.png");
    ImageSlideElement image;
    image.id = QStringLiteral("m");
    image.filePath = missing;
    image.rect = {0, 0, 1, 1};
    add(image);
    canvas.slide.background.colorValue = 0xFF00FF00;

    // Missing: a black placeholder, no media-missing box.
    canvas.mode = SlideCanvasMode::editor;
    SlideCanvasDisplayList list = paint();
    EXPECT_FALSE(list.contains(QStringLiteral("slide-media-missing")));
    EXPECT_EQ(pixel(10, 10), QColor(Qt::black));

    // Pending in the editor: the media-missing box.
    presence.markPending({missing});
    list = paint();
    EXPECT_TRUE(list.contains(QStringLiteral("slide-media-missing")));
    // Pending elsewhere: black only.
    canvas.mode = SlideCanvasMode::preview;
    list = paint();
    EXPECT_FALSE(list.contains(QStringLiteral("slide-media-missing")));

    // Present but undecodable: the element shows the broken-picture icon over its box.
    canvas.slide.elements.clear();
    image.filePath = test::testPicture(QStringLiteral("broken.png"));
    present.insert(image.filePath);
    add(image);
    list = paint();
    // Presence finds broken.png, but decoding fails, so the icon replaces the black placeholder.
    EXPECT_NE(pixel(10, 10), QColor(Qt::black));
}

TEST_F(SlideCanvasTest, BackgroundMediaGroupWaitsForItsFile)
{
    const QString quad = test::testPicture(QStringLiteral("quad.png"));
    canvas.slide.background.colorValue = 0xFF00FF00;
    canvas.slide.background.imagePath = quad;
    canvas.slide.background.imageMargin = 0.6; // treated as 0.45
    SlideCanvasDisplayList list = paint(QSize(1000, 500));
    ASSERT_TRUE(list.contains(QStringLiteral("slide-background")));
    EXPECT_EQ(pixel(10, 10), QColor(Qt::black)); // not here yet: placeholder, no colour
    present.insert(quad);
    // The path becomes visible to the file check and is reported as arrived; the next paint then
    // shows the colour and the picture.
    presence.markArrived(quad);
    list = paint(QSize(1000, 500));
    EXPECT_EQ(pixel(10, 10), QColor(0, 255, 0));
    EXPECT_EQ(pixel(449, 249), QColor(0, 255, 0)); // inside the 0.45 margin
    EXPECT_NE(pixel(500, 250), QColor(0, 255, 0)); // the picture

    canvas.showBackground = false;
    list = paint(QSize(1000, 500));
    EXPECT_FALSE(list.contains(QStringLiteral("slide-background")));
    // With the background off, nothing is drawn there, so the pixel stays fully transparent.
    EXPECT_EQ(pixel(500, 250).alpha(), 0);
}

TEST_F(SlideCanvasTest, VideoRequestsByMode)
{
    canvas.slide.background.videoPath = QStringLiteral("/v/loop.mp4");
    canvas.slide.background.videoVolume = 0.7;
    present.insert(QStringLiteral("/v/loop.mp4"));
    VideoSlideElement video;
    video.id = QStringLiteral("v");
    video.filePath = QStringLiteral("/v/clip.mp4");
    video.volume = 1.5;
    video.fit = SlideBoxFit::fill;
    video.rect = {0.5, 0.5, 0.4, 0.4};
    present.insert(video.filePath);
    add(video);

    canvas.mode = SlideCanvasMode::preview;
    paint();
    // The background request comes first, keeps volume 0.7 and loops. The element's 1.5 is clamped
    // to 1.0, and its fill box fit is passed as stretch.
    ASSERT_EQ(media.videoRequests.size(), 2);
    EXPECT_EQ(media.videoRequests[0].volume, 0.7);
    EXPECT_TRUE(media.videoRequests[0].loop);
    EXPECT_EQ(media.videoRequests[1].volume, 1.0); // clamped
    EXPECT_EQ(media.videoRequests[1].fit, SlideBackgroundImageFit::stretch);

    // Native playback: no request for the background or the listed element.
    media.videoRequests.clear();
    canvas.nativeBackgroundVideo = true;
    canvas.nativeVideoElementIds = {QStringLiteral("v")};
    // With both native flags set, neither video is requested, and the listed element has no node
    // in the list.
    SlideCanvasDisplayList list = paint();
    EXPECT_TRUE(media.videoRequests.isEmpty());
    EXPECT_FALSE(list.contains(QStringLiteral("slide-element-v")));

    // Thumbnails never ask for a player.
    canvas.mode = SlideCanvasMode::thumbnail;
    media.thumbnail = test::testPicture(QStringLiteral("quad.png"));
    paint(QSize(192, 108));
    EXPECT_TRUE(media.videoRequests.isEmpty());
    // In thumbnail mode there is one thumbnail request for the background video and one for the
    // element, even with the native flags still set.
    EXPECT_EQ(media.thumbnailRequests.size(), 2);
}

TEST_F(SlideCanvasTest, VideoFrameStates)
{
    VideoSlideElement video;
    video.id = QStringLiteral("v");
    video.filePath = QStringLiteral("/v/clip.mp4");
    video.fit = SlideBoxFit::contain;
    video.rect = {0, 0, 1, 1};
    present.insert(video.filePath);
    add(video);
    canvas.slide.background.colorValue = 0xFF00FF00;

    media.answer.state = SlideVideoFrame::State::starting;
    paint(QSize(200, 100));
    // While starting, a flat dark colour fills the box instead of a frame.
    EXPECT_EQ(pixel(100, 50), QColor::fromRgba(0xFF0B0C10));

    media.answer.state = SlideVideoFrame::State::playing;
    media.answer.image = QImage(100, 100, QImage::Format_RGB32);
    media.answer.image.fill(Qt::red);
    paint(QSize(200, 100));
    // A 100x100 frame contained in the 200x100 box covers x 50..150. x 20 falls in the side band,
    // which shows the box colour and not the green background.
    EXPECT_EQ(pixel(100, 50), QColor(Qt::red));             // contained, centred
    EXPECT_EQ(pixel(20, 50), QColor::fromRgba(0xFF111216)); // the box behind
}

TEST_F(SlideCanvasTest, EditorMarks)
{
    TextSlideElement a = test::slideText(QStringLiteral("a"), QStringLiteral("Hi"), {0.1, 0.1, 0.3, 0.3});
    TextSlideElement b =
        test::slideText(QStringLiteral("b"), QStringLiteral("Far too much text for a tiny box"), {0.5, 0.5, 0.1, 0.05});
    add(a);
    add(b);
    canvas.mode = SlideCanvasMode::editor;
    canvas.selectedElementIds = {QStringLiteral("a"), QStringLiteral("b")};
    canvas.primarySelectedElementId = QStringLiteral("b");
    const SlideCanvasDisplayList list = paint();
    EXPECT_TRUE(list.contains(QStringLiteral("slide-element-selection-a")));
    // Only a gets a selection node; b, the primary, has none under this key.
    EXPECT_FALSE(list.contains(QStringLiteral("slide-element-selection-b")));

    // Text being edited is invisible; its fill stays.
    canvas.slide.elements.clear();
    TextSlideElement filled = test::slideText(QStringLiteral("f"), QStringLiteral("MMMM"), {0, 0, 1, 1}, 400);
    filled.backgroundColorValue = 0xFF0000FF;
    add(filled);
    canvas.selectedElementIds.clear();
    canvas.editingTextElementId = QStringLiteral("f");
    // The text being edited is hidden, but its fill node remains.
    SlideCanvasDisplayList edited = paint(QSize(192, 108));
    EXPECT_TRUE(edited.contains(QStringLiteral("slide-text-fill-f")));
    const QImage withoutText = lastImage;
    canvas.editingTextElementId.reset();
    paint(QSize(192, 108));
    // Once the text returns, more than 5% of pixels differ by over 16. Samples every 17 px along
    // row 54 of the edited image find only the blue fill.
    EXPECT_GT(test::differingFraction(withoutText, lastImage, 16), 0.05);
    for (int x = 10; x < 180; x += 17)
        EXPECT_EQ(withoutText.pixelColor(x, 54), QColor(Qt::blue));
}

// Thumbnails of slides where nothing moves are kept whole; they must follow
// every change of the slide and land where a direct paint would.
TEST_F(SlideCanvasTest, KeptThumbnailsFollowTheSlideAndThePainter)
{
    canvas.mode = SlideCanvasMode::thumbnail;
    canvas.slide.background.colorValue = 0xFFFF0000;
    ShapeSlideElement half;
    half.id = QStringLiteral("half");
    half.rect = {0, 0, 0.5, 1};
    half.fillColorValue = 0xFF0000FF;
    add(half);
    // Changes half and replaces the element list with a fresh copy, so each step hands the painter
    // a new element object.
    auto shape = [&](const std::function<void(ShapeSlideElement &)> &change) {
        change(half);
        canvas.slide.elements = {makeElement(half)};
    };
    const struct {
        const char *name;
        std::function<void()> change;
        QColor left;
        QColor right;
    } steps[] = {
        {"first", [] {}, Qt::blue, Qt::red},
        {"again", [] {}, Qt::blue, Qt::red},
        {"background", [&] { canvas.slide.background.colorValue = 0xFF00FF00; }, Qt::blue, Qt::green},
        {"moved", [&] { shape([](ShapeSlideElement &e) { e.rect.x = 0.5; }); }, Qt::green, Qt::blue},
        {"hidden", [&] { shape([](ShapeSlideElement &e) { e.visible = false; }); }, Qt::green, Qt::green},
    };
    // (48,54) and (144,54) are the middles of the left and right halves of the 192x108 thumbnail.
    // "again" repeats "first" so the kept thumbnail is read, and each later step checks that it
    // was redrawn after the change.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        paint(QSize(192, 108));
        EXPECT_EQ(pixel(48, 54), step.left);
        EXPECT_EQ(pixel(144, 54), step.right);
    }

    // Kept or painted directly (a display list is asked for): the same pixels.
    shape([](ShapeSlideElement &e) {
        e.visible = true;
        e.rect = {0.13, 0.21, 0.5, 0.4};
        e.cornerRadius = 30;
    });
    add(test::slideText(QStringLiteral("t"), QStringLiteral("Kept"), {0.1, 0.6, 0.8, 0.3}));
    const struct {
        const char *name;
        QTransform transform;
        QRectF box;
    } painters[] = {
        {"plain", {}, {0, 0, 192, 108}},
        {"fractional place", QTransform::fromTranslate(10.5, 3.25), {0.4, 0.3, 160, 90}},
        {"scaled", QTransform::fromScale(0.5, 0.5), {20, 20, 320, 180}},
    };
    for (const auto &p : painters) {
        SCOPED_TRACE(p.name);
        // Paints into a white 200x120 image through the given transform and box, so kept and
        // direct output can be compared under offsets and scaling.
        auto render = [&](SlideCanvasDisplayList *list) {
            QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setTransform(p.transform);
            canvas.paint(painter, p.box, list);
            return image;
        };
        SlideCanvasDisplayList list;
        // Passing a list makes the painter draw directly. Of the two calls without a list, the
        // first may fill the store and the second may be taken from it; it must match the direct
        // paint within 8 per channel on over 99.9% of pixels.
        const QImage direct = render(&list);
        render(nullptr);
        EXPECT_LT(test::differingFraction(render(nullptr), direct, 8), 0.001);
    }
}

TEST_F(SlideCanvasTest, ThumbnailMatchesTheOutputScaledDown)
{
    canvas.slide.background.colorValue = 0xFF202830;
    add(test::slideText(QStringLiteral("t"), QStringLiteral("Be thou my vision, O Lord of my heart"),
                        {0.1, 0.3, 0.8, 0.4}, 96));
    ShapeSlideElement bar;
    bar.id = QStringLiteral("bar");
    bar.rect = {0.1, 0.8, 0.8, 0.05};
    bar.cornerRadius = 20;
    bar.fillColorValue = 0xFFE0A030;
    add(bar);
    canvas.mode = SlideCanvasMode::preview;
    const QImage big =
        canvas.render(QSize(1920, 1080)).scaled(480, 270, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    canvas.mode = SlideCanvasMode::thumbnail;
    const QImage small = canvas.render(QSize(480, 270));
    EXPECT_LT(test::differingFraction(big, small, 64), 0.01);
}

} // namespace
} // namespace tavix::slides

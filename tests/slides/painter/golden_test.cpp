// Pixel tests of the painter against reviewed reference images.
#include "core/media/media_presence.h"
#include "painter_support.h"
#include "slides/slide_canvas.h"
#include "support/fake_clock.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace tavix::slides {
namespace {

// Each case yields one reference image. `name` is both the base name of the golden PNG and the
// gtest instance name, so it must be unique and use only letters, digits and underscores. `build`
// fills the canvas and may add paths to `pending`; the test marks those paths as still arriving
// before it renders.
struct GoldenCase {
    const char *name;
    SlideCanvasMode mode;
    std::function<void(SlideCanvas &, QSet<QString> &pending)> build;
};

// Wraps a plain element struct with makeElement and appends it, so builders can fill value structs
// and hand them over in one call.
template <class T> void add(SlideCanvas &c, T element)
{
    c.slide.elements.append(makeElement(std::move(element)));
}

QString quad()
{
    return test::testPicture(QStringLiteral("quad.png"));
}
QString banner()
{
    return test::testPicture(QStringLiteral("banner.png"));
}

// The three background cases share this colour and the generated quad picture and differ only in
// fit and margin, so each golden isolates one fit mode.
void background(SlideCanvas &c, SlideBackgroundImageFit fit, double margin)
{
    c.slide.background.colorValue = 0xFF2A3440;
    c.slide.background.imagePath = quad();
    c.slide.background.imageFit = fit;
    c.slide.background.imageMargin = margin;
}

// Sets only id, path, box and fit; rotation, crop and corner radius keep their defaults unless a
// case changes them.
ImageSlideElement image(const QString &id, const QString &path, SlideRect rect, SlideBoxFit fit = SlideBoxFit::cover)
{
    ImageSlideElement e;
    e.id = id;
    e.filePath = path;
    e.rect = rect;
    e.fit = fit;
    return e;
}

ShapeSlideElement shape(const QString &id, SlideRect rect, std::int64_t fill)
{
    ShapeSlideElement e;
    e.id = id;
    e.rect = rect;
    e.fillColorValue = fill;
    return e;
}

// Each builder starts from a canvas with only the slide id and mode set. Picture paths come from
// testPicture, so they all point into one temporary folder made once per process.
const GoldenCase kCases[] = {
    {"background_fill", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) { background(c, SlideBackgroundImageFit::fill, 0); }},
    {"background_fit_margin", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) { background(c, SlideBackgroundImageFit::fitToScreen, 0.1); }},
    {"background_stretch", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) { background(c, SlideBackgroundImageFit::stretch, 0.05); }},
    {"image_fits_and_crops", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) {
         c.slide.background.colorValue = 0xFF303030;
         // The same 800x200 banner goes into three boxes of equal size, one per box fit, so the
         // three differ only in how the picture meets its box.
         add(c, image(QStringLiteral("contain"), banner(), {0.02, 0.05, 0.3, 0.4}, SlideBoxFit::contain));
         add(c, image(QStringLiteral("cover"), banner(), {0.35, 0.05, 0.3, 0.4}, SlideBoxFit::cover));
         add(c, image(QStringLiteral("fill"), banner(), {0.68, 0.05, 0.3, 0.4}, SlideBoxFit::fill));
         // A crop of 0.25 in the first and third fields keeps the middle half of the quad picture,
         // as ImageCropShowsTheMiddleAtTwiceTheWidth checks pixel by pixel.
         ImageSlideElement crop = image(QStringLiteral("crop"), quad(), {0.02, 0.52, 0.45, 0.44}, SlideBoxFit::fill);
         crop.crop = {0.25, 0, 0.25, 0};
         add(c, crop);
         ImageSlideElement round = image(QStringLiteral("round"), quad(), {0.52, 0.52, 0.45, 0.44}, SlideBoxFit::fill);
         round.crop = {0, 0.5, 0, 0};
         round.cornerRadius = 80;
         add(c, round);
     }},
    {"rotation_and_opacity", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) {
         c.slide.background.colorValue = 0xFF101820;
         // Rotations are in radians, as M_PI / 4 below shows; the shape, the half-transparent text
         // and the round-cornered image each turn by a different amount.
         ShapeSlideElement a = shape(QStringLiteral("a"), {0.1, 0.2, 0.4, 0.3}, 0xFFE04040);
         a.rotation = 0.4;
         add(c, a);
         TextSlideElement t = test::slideText(QStringLiteral("t"), QStringLiteral("Turned"), {0.4, 0.4, 0.5, 0.3}, 120);
         t.backgroundColorValue = 0xFF3060C0;
         t.opacity = 0.6;
         t.rotation = -0.3;
         add(c, t);
         ImageSlideElement i = image(QStringLiteral("i"), quad(), {0.65, 0.05, 0.25, 0.3});
         i.rotation = M_PI / 4;
         i.cornerRadius = 40;
         add(c, i);
     }},
    {"shapes", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) {
         c.slide.background.colorValue = 0xFFF0F0F0;
         ShapeSlideElement r = shape(QStringLiteral("r"), {0.05, 0.1, 0.4, 0.35}, 0xFF2060D0);
         r.cornerRadius = 60;
         r.strokeWidth = 12;
         r.strokeColorValue = 0xFF102040;
         add(c, r);
         ShapeSlideElement e = shape(QStringLiteral("e"), {0.55, 0.1, 0.4, 0.35}, 0xFFE0A020);
         e.kind = SlideShapeKind::ellipse;
         e.strokeWidth = 20;
         e.strokeColorValue = 0xAA000000;
         add(c, e);
         // The last shape has a zero fill value and a stroke, so its outline is what the golden
         // records of it.
         ShapeSlideElement clear = shape(QStringLiteral("c"), {0.3, 0.55, 0.4, 0.35}, 0x00000000);
         clear.strokeWidth = 6;
         clear.strokeColorValue = 0xFFD02040;
         add(c, clear);
     }},
    {"text_alignment", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) {
         c.slide.background.colorValue = 0xFF1C1F26;
         const SlideTextAlign aligns[] = {SlideTextAlign::left, SlideTextAlign::center, SlideTextAlign::right};
         // Rows start 0.31 apart and are 0.28 high. With i = 0, 1, 2 the weight goes 300, 500, 700
         // and the letter spacing 0, 6, 12; only the middle row is italic and only the last is
         // underlined.
         for (int i = 0; i < 3; ++i) {
             TextSlideElement t =
                 test::slideText(QStringLiteral("t%1").arg(i), QStringLiteral("Amazing grace\nhow sweet the sound"),
                                 {0.05, 0.05 + i * 0.31, 0.9, 0.28}, 64);
             t.textAlign = aligns[i];
             t.backgroundColorValue = 0xFF2E3440;
             t.fontWeightValue = 300 + 200 * i;
             t.italic = i == 1;
             t.underline = i == 2;
             t.letterSpacing = i * 6;
             add(c, t);
         }
     }},
    {"text_autofit", SlideCanvasMode::preview,
     [](SlideCanvas &c, auto &) {
         c.slide.background.colorValue = 0xFF000000;
         QString lyric =
             QStringLiteral("When peace like a river attendeth my way\nWhen sorrows like sea billows roll\n"
                            "Whatever my lot, thou hast taught me to say\nIt is well, it is well with my soul");
         TextSlideElement fit = test::slideText(QStringLiteral("fit"), lyric, {0.03, 0.1, 0.45, 0.5}, 72);
         fit.backgroundColorValue = 0xFF203040;
         add(c, fit);
         // Copied from fit, so both boxes share text, size and fill and differ only in autoFit, id
         // and place.
         TextSlideElement clip = fit;
         clip.id = QStringLiteral("clip");
         clip.autoFit = false;
         clip.rect = {0.52, 0.1, 0.45, 0.5};
         add(c, clip);
         TextSlideElement shadow =
             test::slideText(QStringLiteral("shadow"), QStringLiteral("Shadow and glow"), {0.05, 0.7, 0.9, 0.25}, 110);
         shadow.shadowColorValue = 0xFFFF3070;
         shadow.shadowOffsetX = 8;
         shadow.shadowOffsetY = 8;
         shadow.blurSigma = 10;
         add(c, shadow);
     }},
    {"missing_media_editor", SlideCanvasMode::editor,
     [](SlideCanvas &c, QSet<QString> &pending) {
         c.slide.background.colorValue = 0xFF406080;
         // This path is not on disk. Inserting it into pending makes presence report it as still
         // coming, which in editor mode draws the media-missing box instead of the plain
         // placeholder.
         add(c, image(QStringLiteral("pending"), QStringLiteral("/restoring/picture.png"), {0.05, 0.1, 0.4, 0.35}));
         pending.insert(QStringLiteral("/restoring/picture.png"));
         // broken.png exists but holds plain text, so the file check finds it while decoding
         // fails.
         add(c,
             image(QStringLiteral("broken"), test::testPicture(QStringLiteral("broken.png")), {0.55, 0.1, 0.4, 0.35}));
         // A video element with an empty file path, to record how the editor draws a video that
         // has no file at all.
         VideoSlideElement v;
         v.id = QStringLiteral("novideo");
         v.filePath = QString();
         v.rect = {0.05, 0.55, 0.4, 0.35};
         add(c, v);
         TextSlideElement over = test::slideText(
             QStringLiteral("over"), QStringLiteral("Far too much text to fit here"), {0.55, 0.55, 0.4, 0.12}, 72);
         over.autoFit = false;
         over.backgroundColorValue = 0xFF202020;
         add(c, over);
         // Both the overflowing text and the empty video are selected, with the text as primary.
         c.selectedElementIds = {QStringLiteral("over"), QStringLiteral("novideo")};
         c.primarySelectedElementId = QStringLiteral("over");
     }},
    {"video_still_thumbnail", SlideCanvasMode::thumbnail,
     [](SlideCanvas &c, auto &) {
         // StillMedia answers with a still only for the banner path, so the background video draws
         // the banner. Element v takes its still from thumbnailPath; none has neither a file on
         // disk nor a thumbnail.
         c.slide.background.videoPath = test::testPicture(QStringLiteral("banner.png")); // present file
         VideoSlideElement v;
         v.id = QStringLiteral("v");
         v.filePath = quad();
         v.thumbnailPath = quad();
         v.rect = {0.55, 0.55, 0.4, 0.4};
         add(c, v);
         VideoSlideElement none;
         none.id = QStringLiteral("none");
         none.filePath = QStringLiteral("/some/folder/clip.mov");
         none.rect = {0.05, 0.55, 0.4, 0.4};
         add(c, none);
     }},
};

// Still frames come from a fixed picture; no players in goldens.
class StillMedia : public SlideCanvasMedia {
public:
    // Returns the banner path as the still for the banner path and an empty string for any other
    // path, so no player is needed.
    QString videoThumbnail(const QString &path) override { return path == banner() ? banner() : QString(); }
};

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MatchesReference)
{
    // A fake clock is handed to MediaPresence, so the render does not depend on wall time.
    const GoldenCase &c = GetParam();
    tavix::test::FakeClock clock;
    QSet<QString> pending;
    SlideCanvas canvas;
    canvas.slide.id = QStringLiteral("golden");
    canvas.mode = c.mode;
    // build runs before presence is set up, so the pending set it fills is complete when
    // markPending reads it. Presence counts a path as present when it is a regular file.
    c.build(canvas, pending);
    core::MediaPresence presence(clock, [&](const QString &path) { return QFileInfo(path).isFile(); });
    presence.markPending(pending);
    StillMedia media;
    canvas.presence = &presence;
    canvas.media = &media;
    // 480x270 keeps the golden files small. compareWithGolden uses its defaults of 48 per channel
    // and 0.4% of pixels, which lets up to 518 of the 129600 pixels differ.
    const QImage image = canvas.render(QSize(480, 270));
    const QString problem = test::compareWithGolden(image, QString::fromLatin1(c.name));
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

// The name generator turns each case name into the test name, so a failure reads as
// Painter/GoldenTest.MatchesReference/<name>.
INSTANTIATE_TEST_SUITE_P(Painter, GoldenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::slides

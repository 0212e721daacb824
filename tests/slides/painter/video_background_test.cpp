/*
 * Checks two helpers for slide backgrounds: the size a video is drawn at inside a box for each fit
 * mode, and the thumbnail render key, which must change when something drawn changes and stay the
 * same otherwise.
 */
#include "slides/video_background.h"

#include <gtest/gtest.h>

namespace tavix::slides {
namespace {

TEST(VideoRenderSize, FitsAWideVideoIntoASquare)
{
    // A 1920x800 video has ratio 2.4: fitting it to a 1000 square gives 1000 by 1000/2.4, filling
    // raises the height to 1000 and the width to 2400, and stretching takes the box; a box or
    // video with a zero side gives an empty size.
    const struct {
        SlideBackgroundImageFit fit;
        QSizeF box;
        QSizeF video;
        QSizeF expected;
    } cases[] = {
        {SlideBackgroundImageFit::fitToScreen, {1000, 1000}, {1920, 800}, {1000, 1000 / 2.4}},
        {SlideBackgroundImageFit::fill, {1000, 1000}, {1920, 800}, {2400, 1000}},
        {SlideBackgroundImageFit::stretch, {1000, 1000}, {1920, 800}, {1000, 1000}},
        {SlideBackgroundImageFit::fitToScreen, {1000, 1000}, {800, 1920}, {1000 / 2.4, 1000}},
        {SlideBackgroundImageFit::fill, {1000, 1000}, {800, 1920}, {1000, 2400}},
        {SlideBackgroundImageFit::fill, {0, 1000}, {800, 1920}, {0, 0}},
        {SlideBackgroundImageFit::stretch, {1000, 1000}, {800, 0}, {0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(slideBackgroundImageFitName(c.fit).toStdString());
        const QSizeF size = resolveVideoRenderSize(c.box, c.fit, c.video);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-6);
    }
}

TEST(SlideThumbnailRenderKey, ChangesWithThePictureOnly)
{
    Slide slide = Slide::create(0);
    slide.id = QStringLiteral("s1");
    slide.updatedAt = 42;
    const QString key = slideThumbnailRenderKey(slide);
    // The key opens with the slide id and updatedAt, then the slide's JSON, and a JSON round trip
    // must give the same key.
    EXPECT_TRUE(key.startsWith(QStringLiteral("s1:42:{\"aspectRatio\":")));
    EXPECT_EQ(slideThumbnailRenderKey(Slide::fromJson(slide.toJson())), key);

    Slide renamed = slide;
    renamed.name = QStringLiteral("Other");
    renamed.notes = QStringLiteral("notes are not drawn");
    EXPECT_EQ(slideThumbnailRenderKey(renamed), key);

    // Edits the first element's text through updateElement; updatedAt is put back below so only
    // the drawn content differs.
    Slide edited = slide.updateElement(slide.elements.front()->id, [](const SlideElementPtr &e) {
        TextSlideElement t = *elementAs<TextSlideElement>(e);
        t.text = QStringLiteral("Changed");
        return makeElement(t);
    });
    edited.updatedAt = slide.updatedAt; // not touched
    EXPECT_NE(slideThumbnailRenderKey(edited), key);

    Slide recoloured = slide;
    // The background colour alone also changes the key.
    recoloured.background.colorValue = 0xFF112233;
    EXPECT_NE(slideThumbnailRenderKey(recoloured), key);
}

} // namespace
} // namespace tavix::slides

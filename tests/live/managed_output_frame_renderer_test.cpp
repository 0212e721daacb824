// Off-screen frames: sizes, formats, surface reuse and the slide frame.
#include "live/managed_output_frame_renderer.h"

#include "slides/slide.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::live;

namespace {

// Builds a scene from a fresh slide with id "s1" whose background is the given ARGB colour; the
// scene carries both the slide id and the slide as JSON. With the default colour the tests read
// back red 0x33, green 0x66 and blue 0x99.
ManagedOutputScene slideScene(std::int64_t colour = 0xFF336699)
{
    slides::Slide slide = slides::Slide::create(0);
    slide.id = QStringLiteral("s1");
    slide.background.colorValue = colour;
    ManagedOutputScene scene;
    scene.slideId = slide.id;
    scene.slide = slide.toJson();
    return scene;
}

} // namespace

TEST(ManagedOutputFrameRendererTest, NothingWithoutSceneOrSlide)
{
    // A renderer asked for nothing renders nothing and does not create a surface either.
    PaintedManagedOutputFrameRenderer renderer;
    EXPECT_FALSE(renderer.renderSceneFrame(std::nullopt).has_value());
    EXPECT_FALSE(renderer.renderSlideFrame(std::nullopt).has_value());
    EXPECT_EQ(renderer.surfacesCreated(), 0);
}

TEST(ManagedOutputFrameRendererTest, FrameSizeIsTheTruncatedLogicalSize)
{
    PaintedManagedOutputFrameRenderer renderer;
    // Fractions are dropped, not rounded: 1280.9 × 720.4 gives 1280 × 720, so an RGBA frame holds
    // 1280 × 720 × 4 = 3,686,400 bytes.
    const auto frame =
        renderer.renderSceneFrame(slideScene(), ManagedOutputFrameFormat::rgba8888, QSizeF(1280.9, 720.4));
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->width, 1280);
    EXPECT_EQ(frame->height, 720);
    EXPECT_EQ(frame->format, ManagedOutputFrameFormat::rgba8888);
    EXPECT_EQ(frame->bytes.size(), 1280 * 720 * 4);
    // Red, green, blue, alpha of the slide colour, fully opaque.
    const auto *px = reinterpret_cast<const unsigned char *>(frame->bytes.constData()) + (360 * 1280 + 640) * 4;
    // The pixel read is the centre one, row 360 and column 640, at byte offset (360 × 1280 + 640)
    // × 4.
    EXPECT_EQ(int(px[0]), 0x33);
    EXPECT_EQ(int(px[1]), 0x66);
    EXPECT_EQ(int(px[2]), 0x99);
    EXPECT_EQ(int(px[3]), 0xFF);
}

TEST(ManagedOutputFrameRendererTest, SurfaceIsReusedPerSize)
{
    PaintedManagedOutputFrameRenderer renderer;
    // Each step gives the expected total of surfaces after rendering at that size. Going back to
    // 320 × 180 after 640 × 360 makes a third surface, so only the surface of the current size is
    // reused, not an earlier one.
    const QSizeF ndi(320, 180);
    const struct {
        QSizeF size;
        int surfaces;
    } steps[] = {
        {ndi, 1}, {ndi, 1}, {QSizeF(640, 360), 2}, {ndi, 3}, {ndi, 3},
    };
    for (const auto &step : steps) {
        ASSERT_TRUE(renderer.renderSceneFrame(slideScene(), ManagedOutputFrameFormat::rgba8888, step.size));
        EXPECT_EQ(renderer.surfacesCreated(), step.surfaces);
        EXPECT_EQ(renderer.surfaceLogicalSize(), step.size);
    }
}

TEST(ManagedOutputFrameRendererTest, BgraIsRgbaWithRedAndBlueExchanged)
{
    PaintedManagedOutputFrameRenderer renderer;
    ManagedOutputScene scene = slideScene(0xFF102030);
    scene.body = QStringLiteral("text over it");
    // The same scene is rendered in both byte orders at the same size so the two frames can be
    // compared byte for byte.
    const auto rgba = renderer.renderSceneFrame(scene, ManagedOutputFrameFormat::rgba8888, QSizeF(320, 180));
    const auto bgra = renderer.renderSceneFrame(scene, ManagedOutputFrameFormat::bgra8888, QSizeF(320, 180));
    ASSERT_TRUE(rgba && bgra);
    ASSERT_EQ(rgba->bytes.size(), bgra->bytes.size());
    QByteArray swapped = rgba->bytes;
    // Exchanging red and blue in the RGBA bytes must give the BGRA frame exactly; the inequality
    // below checks that red 0x10 and blue 0x30 really make the two orders differ, so the match is
    // not between identical frames.
    swapRedBlueChannels(swapped);
    EXPECT_EQ(swapped, bgra->bytes);
    EXPECT_NE(rgba->bytes, bgra->bytes);
}

TEST(ManagedOutputFrameRendererTest, SwapLeavesATrailingPartialGroup)
{
    // The swap works on whole four-byte groups, exchanging the first and third byte of each: an
    // empty array stays empty, a lone three-byte group is untouched, and of seven bytes only the
    // first group changes.
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {QByteArray(), QByteArray()},
        {QByteArray("\x01\x02\x03", 3), QByteArray("\x01\x02\x03", 3)},
        {QByteArray("\x01\x02\x03\x04", 4), QByteArray("\x03\x02\x01\x04", 4)},
        {QByteArray("\x01\x02\x03\x04\x05\x06\x07", 7), QByteArray("\x03\x02\x01\x04\x05\x06\x07", 7)},
    };
    for (const auto &c : cases) {
        QByteArray bytes = c.in;
        swapRedBlueChannels(bytes);
        EXPECT_EQ(bytes, c.out) << c.in.toHex().toStdString();
    }
}

TEST(ManagedOutputFrameRendererTest, PngFramesDecodeToTheFrameSize)
{
    PaintedManagedOutputFrameRenderer renderer;
    const auto scene = renderer.renderSceneFrame(slideScene(), ManagedOutputFrameFormat::png, QSizeF(640, 360));
    ASSERT_TRUE(scene);
    EXPECT_EQ(QImage::fromData(scene->bytes, "PNG").size(), QSize(640, 360));

    // A slide frame is 1920 × 1080 whatever the slide's aspect.
    slides::Slide square = slides::Slide::create(0);
    square.aspectRatio = 1.0;
    square.background.colorValue = 0xFF00FF00;
    // The slide is rendered straight from a Slide, with no size or format given, and comes back as
    // PNG.
    const auto slide = renderer.renderSlideFrame(square);
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->format, ManagedOutputFrameFormat::png);
    const QImage decoded = QImage::fromData(slide->bytes, "PNG");
    EXPECT_EQ(decoded.size(), QSize(1920, 1080));
    EXPECT_EQ(decoded.pixel(960, 540), 0xFF00FF00);
    // The slide frame does not replace the scene surface.
    EXPECT_EQ(renderer.surfacesCreated(), 1);
}

TEST(ManagedOutputFrameRendererTest, OpaquePngKeepsEveryPixel)
{
    // Sizes around the strip split (64 rows each, one per core): one row, a
    // single pixel, fewer rows than a strip, several strips with a remainder.
    const QSize sizes[] = {{1, 1}, {5, 1}, {3, 63}, {257, 130}, {641, 517}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
        // A fixed seed makes the pseudo-random noise, and so the picture, the same on every run;
        // the multiply-and-add wraps modulo 2^32 as unsigned arithmetic.
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Smooth areas (long matches) beside noise (none).
                const int noise = x % 97 < 40 ? int(seed >> 24) : 0;
                // Alpha is always 0xFF, so the premultiplied pixels equal their straight values
                // and the RGB32 conversion below loses nothing.
                picture.setPixel(x, y, qRgba((x * 7 + noise) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF, 0xFF));
            }
        }
        const QByteArray png = encodeOpaquePng(picture);
        // The output must begin with the standard eight-byte PNG signature.
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage decoded = QImage::fromData(png, "PNG");
        ASSERT_EQ(decoded.size(), size);
        EXPECT_FALSE(decoded.hasAlphaChannel());
        // Both images are compared as RGB32, so only colour differences count, whatever format the
        // decoder chose.
        const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
        const QImage actual = decoded.convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                differing += actual.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    // A null image encodes to no bytes at all.
    EXPECT_TRUE(encodeOpaquePng(QImage()).isEmpty());
}

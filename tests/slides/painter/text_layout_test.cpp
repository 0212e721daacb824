/*
 * Checks the text measuring helpers against fixed numbers. It covers how a canvas size turns into
 * a design-space scale, how an element becomes a text style, and how auto-fit picks the largest
 * scale that keeps text inside its box. It also checks that the cached fit agrees with an uncached
 * search. Each test builds elements through test::slideText and measures them against the
 * fixture's default Slide, so results depend on that slide's aspect ratio unless a test changes
 * it.
 */
#include "painter_support.h"
#include "slides/text_layout.h"

#include <gtest/gtest.h>

namespace tavix::slides {
namespace {

// gtest builds a fresh fixture for every test, so one test changing slide's aspect ratio does not
// reach another.
class TextLayoutTest : public ::testing::Test {
protected:
    Slide slide;
};

// The expected values fit a design space 1920 units wide and 1920 / aspect high, with the smaller
// ratio taken: 1920x540 at 16:9 gives min(1, 0.5) = 0.5, 1440x1080 at 4:3 gives 0.75 both ways,
// 10x10 (about 0.005) is raised to 0.01 and a 40000 square is held at 8.
TEST_F(TextLayoutTest, CanvasScaleFollowsTheTighterSideWithinLimits)
{
    struct Case {
        QSizeF canvas;
        double aspect;
        double expected;
    } cases[] = {
        {{960, 540}, 16.0 / 9.0, 0.5},     {{1920, 540}, 16.0 / 9.0, 0.5}, {{10, 10}, 16.0 / 9.0, 0.01},
        {{40000, 40000}, 16.0 / 9.0, 8.0}, {{960, 540}, 0.0, 0.5}, // aspect 0 measures as 16:9
        {{1440, 1080}, 4.0 / 3.0, 0.75},
    };
    for (const Case &c : cases) {
        // Labels a failure with the case's canvas and aspect, so a loop of cases still shows which
        // one broke.
        SCOPED_TRACE(
            QStringLiteral("%1x%2 aspect %3").arg(c.canvas.width()).arg(c.canvas.height()).arg(c.aspect).toStdString());
        slide.aspectRatio = c.aspect;
        EXPECT_NEAR(resolveTextCanvasScaleInDesignSpace(c.canvas, slide), c.expected, 1e-9);
    }
}

// Weights come out in steps of 100 from 100 to 900, with 650 going down to 600 rather than up;
// font size and letter spacing (4 to 2) follow the 0.5 scale.
TEST_F(TextLayoutTest, StyleWeightStepsAndScaling)
{
    const struct {
        int value;
        int weight;
    } weights[] = {{650, 600}, {50, 100}, {1200, 900}, {400, 400}, {-300, 100}};
    TextSlideElement e = test::slideText(QStringLiteral("t"), QStringLiteral("x"), {});
    e.letterSpacing = 4;
    e.lineHeight = 1.5;
    for (const auto &w : weights) {
        SCOPED_TRACE(w.value);
        e.fontWeightValue = w.value;
        const SlideTextStyle style = slideTextElementStyle(e, 0.5);
        EXPECT_EQ(style.fontWeight, w.weight);
        EXPECT_DOUBLE_EQ(style.fontSize, 28);
        EXPECT_DOUBLE_EQ(style.letterSpacing, 2);
        EXPECT_DOUBLE_EQ(style.lineHeight, 1.5); // a factor, never scaled
    }
}

TEST_F(TextLayoutTest, AutoFitKeepsFittingTextAndShrinksOverflowingText)
{
    // A short phrase in a wide box leaves room to spare.
    const TextSlideElement fitting =
        test::slideText(QStringLiteral("a"), QStringLiteral("Amazing grace"), {0.1, 0.1, 0.8, 0.4}, 56);
    EXPECT_GT(fitTextElementScaleInDesignSpace(fitting, slide), 1.0);                  // would grow, but...
    EXPECT_DOUBLE_EQ(resolveTextElementRenderScaleInDesignSpace(fitting, slide), 1.0); // never does
    EXPECT_FALSE(textElementOverflowsInDesignSpace(fitting, slide));

    // Twelve long lines joined by newlines, with the last newline chopped so no empty thirteenth
    // line is measured.
    QString lyric;
    for (int i = 0; i < 12; ++i)
        lyric += QStringLiteral("How sweet the sound that saved a wretch like me\n");
    lyric.chop(1);
    TextSlideElement crowded = test::slideText(QStringLiteral("b"), lyric, {0.1, 0.1, 0.8, 0.5}, 56);
    EXPECT_TRUE(textElementOverflowsInDesignSpace(crowded, slide));
    const double factor = resolveTextElementRenderScaleInDesignSpace(crowded, slide);
    ASSERT_LT(factor, 1.0);
    ASSERT_GT(factor, 0.1);

    // The factor is the largest that fits: it fits, and a slightly larger one does not.
    auto fitsAt = [&](double s) {
        // Scales font size and padding together on a copy, as fitsAt treats the render factor as
        // applying to both, and measures the copy at its set size.
        TextSlideElement scaled = crowded;
        scaled.fontSize = crowded.fontSize * s;
        scaled.backgroundPadding = crowded.backgroundPadding * s;
        return !textElementOverflowsInDesignSpace(scaled, slide);
    };
    EXPECT_TRUE(fitsAt(factor));
    // So the returned factor lies within 2% of the largest scale that still fits.
    EXPECT_FALSE(fitsAt(factor * 1.02));

    // With auto-fit off the render scale stays 1 even though the text overflows.
    crowded.autoFit = false;
    EXPECT_DOUBLE_EQ(resolveTextElementRenderScaleInDesignSpace(crowded, slide), 1.0);
}

TEST_F(TextLayoutTest, BoxLowerThanOneLineGetsTheFloor)
{
    // Measured sizes never drop below 1 unit, so three lines (3.6 units)
    // cannot fit the 1-unit floor of the available height.
    const TextSlideElement tiny =
        test::slideText(QStringLiteral("c"), QStringLiteral("Too\ntall\nhere"), {0.1, 0.1, 0.5, 0.0005}, 56);
    // The render scale stops at the 0.01 lower bound instead of reaching zero.
    EXPECT_DOUBLE_EQ(resolveTextElementRenderScaleInDesignSpace(tiny, slide), 0.01);
}

TEST_F(TextLayoutTest, ZeroFontSizeMeasuresAsOne)
{
    TextSlideElement zero = test::slideText(QStringLiteral("z"), QStringLiteral("Hello"), {0.1, 0.1, 0.5, 0.2}, 0);
    TextSlideElement one = zero;
    one.fontSize = 1;
    // Both calls skip the cache, so the equality comes from measuring, not from a shared cached
    // entry.
    EXPECT_DOUBLE_EQ(fitTextElementScaleUncached(zero, slide), fitTextElementScaleUncached(one, slide));
}

TEST_F(TextLayoutTest, FitAndDrawingUseTheSamePaddingClamp)
{
    // Padding 100 insets by 64 in drawing; the fit test must not inset by 100,
    // or auto-fit would shrink text that drawing shows whole.
    TextSlideElement e = test::slideText(QStringLiteral("p"), QStringLiteral("WWWWWWWWWW"), {0, 0, 0.5, 0.3}, 100);
    e.backgroundPadding = 100;
    TextSlideElement clamped = e;
    clamped.backgroundPadding = 64;
    // The padding limit is 64: an element with 100 must fit exactly like one with 64, and
    // slideTextPadding reports 64.
    EXPECT_DOUBLE_EQ(fitTextElementScaleUncached(e, slide), fitTextElementScaleUncached(clamped, slide));
    EXPECT_DOUBLE_EQ(slideTextPadding(e), 64);
}

TEST_F(TextLayoutTest, CachedFitEqualsAFreshSearch)
{
    // Empties the cache first, so the first lookup is a miss and must store what a fresh search
    // gives.
    clearTextFitCache();
    TextSlideElement e = test::slideText(
        QStringLiteral("k"), QStringLiteral("Great is thy faithfulness, O God my Father"), {0.2, 0.2, 0.3, 0.15}, 72);
    const double first = fitTextElementScaleInDesignSpace(e, slide);
    EXPECT_DOUBLE_EQ(first, fitTextElementScaleUncached(e, slide));
    // The repeat call can be served from the cache and must return the same value.
    EXPECT_DOUBLE_EQ(fitTextElementScaleInDesignSpace(e, slide), first);
    // Any input of the layout changes the key.
    const std::function<void(TextSlideElement &)> changes[] = {
        [](TextSlideElement &x) { x.text += QStringLiteral(" and more words here"); },
        [](TextSlideElement &x) { x.fontSize = 40; },
        [](TextSlideElement &x) { x.fontWeightValue = 300; },
        [](TextSlideElement &x) { x.letterSpacing = 12; },
        [](TextSlideElement &x) { x.lineHeight = 2.0; },
        [](TextSlideElement &x) { x.rect.w = 0.6; },
        [](TextSlideElement &x) { x.backgroundPadding = 40; },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        // Each change goes to a copy of e; if that field were left out of the cache key, the
        // cached value for e could come back instead of the new uncached result.
        TextSlideElement changed = e;
        changes[i](changed);
        EXPECT_DOUBLE_EQ(fitTextElementScaleInDesignSpace(changed, slide), fitTextElementScaleUncached(changed, slide));
    }
    // The slide's aspect ratio is also part of what a cached fit depends on.
    Slide square = slide;
    square.aspectRatio = 1.0;
    EXPECT_DOUBLE_EQ(fitTextElementScaleInDesignSpace(e, square), fitTextElementScaleUncached(e, square));
}

TEST_F(TextLayoutTest, LinesTakeTheLineHeightFactor)
{
    SlideTextStyle style;
    style.fontFamily = QStringLiteral("KRD Sans");
    style.fontSize = 50;
    style.lineHeight = 1.5;
    // At size 50 and factor 1.5 each line takes 75 units, so three hard-broken lines in a
    // 1000-wide block stand 225 high.
    const SlideTextBlock block(QStringLiteral("one\ntwo\nthree"), style, SlideTextAlign::left, 1000);
    EXPECT_EQ(block.lineCount(), 3);
    EXPECT_DOUBLE_EQ(block.size().height(), 3 * 75.0);
    // Six words in a 200-unit width must wrap to more than two lines, and the block may pass the
    // width by at most half a unit.
    const SlideTextBlock wrapped(QStringLiteral("one two three four five six"), style, SlideTextAlign::left, 200);
    EXPECT_GT(wrapped.lineCount(), 2);
    EXPECT_LE(wrapped.size().width(), 200.5);
}

} // namespace
} // namespace tavix::slides

// Tally chips and frames per appearance, count labels and the progress sweep.
#include "ds4/live_indicators.h"
#include "ds4_fixture.h"

namespace tavix::ds4::test {
namespace {

// Digits are grouped in threes from the right with commas. So 999 stays bare, 1000 gets one comma,
// and a seven-digit count gets two.
TEST(Ds4CountLabelTest, GroupsOfThree)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {123456, "123,456"}};
    for (const auto &[n, text] : cases)
        EXPECT_EQ(ds4CountLabel(n), QString::fromLatin1(text)) << n;
}

// The same rules are checked in every appearance. Live is white on liveFill. No-signal is a
// transparent chip with a dashed noSignalBorder outline. Warning is transparent with a solid
// warning outline. The armed chip reads NEXT.
TEST(Ds4TallyTest, ChipsPerAppearance)
{
    for (auto a : {Ds4Appearance::light, Ds4Appearance::dark, Ds4Appearance::booth}) {
        SCOPED_TRACE(int(a));
        const Ds4Colors &c = Ds4Theme::forAppearance(a).colors();
        const auto live = ds4TallyChipStyle(c, Ds4Tally::live);
        EXPECT_EQ(live.fill, QColor(c.liveFill));
        EXPECT_EQ(live.text, QColor(Qt::white));
        const auto noSignal = ds4TallyChipStyle(c, Ds4Tally::noSignal);
        EXPECT_EQ(noSignal.fill.alpha(), 0);
        EXPECT_TRUE(noSignal.dashed);
        EXPECT_EQ(noSignal.border, QColor(c.noSignalBorder));
        const auto warning = ds4TallyChipStyle(c, Ds4Tally::warning);
        EXPECT_EQ(warning.fill.alpha(), 0);
        EXPECT_FALSE(warning.dashed);
        EXPECT_EQ(warning.border, QColor(c.warning));
        EXPECT_EQ(ds4TallyChipStyle(c, Ds4Tally::armed).label, QStringLiteral("NEXT"));
    }
}

// Each case fixes the frame's width, dashing and selection ring. A live, selected frame has its
// ring inside at 3 in light but outside at 4 in booth. With no tally, selection alone gives a
// plain 2-wide frame, and no selection gives no frame.
TEST(Ds4TallyTest, FramesAndSelectionRingPerAppearance)
{
    using Ring = Ds4TallyFrameStyle::Ring;
    struct Case {
        Ds4Appearance appearance;
        std::optional<Ds4Tally> tally;
        bool selected;
        double width;
        bool dashed;
        Ring ring;
    };
    const Case cases[] = {
        {Ds4Appearance::light, Ds4Tally::live, true, 3, false, Ring::inside},
        {Ds4Appearance::booth, Ds4Tally::live, true, 4, false, Ring::outside},
        {Ds4Appearance::dark, Ds4Tally::armed, false, 3, true, Ring::none},
        {Ds4Appearance::dark, Ds4Tally::noSignal, false, 1, true, Ring::none},
        {Ds4Appearance::dark, Ds4Tally::noSignal, true, 2, false, Ring::none},
        {Ds4Appearance::light, Ds4Tally::standby, false, 0, false, Ring::none},
        {Ds4Appearance::light, std::nullopt, true, 2, false, Ring::none},
        {Ds4Appearance::light, std::nullopt, false, 0, false, Ring::none},
    };
    for (const Case &c : cases) {
        // The trace number packs the case as appearance*100 + tally*2 + selected, using 99 when
        // there is no tally. A failing case can be read off it.
        SCOPED_TRACE(int(c.appearance) * 100 + (c.tally ? int(*c.tally) : 99) * 2 + c.selected);
        const auto s = ds4TallyFrameStyle(Ds4Theme::forAppearance(c.appearance), c.tally, c.selected);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.dashed, c.dashed);
        EXPECT_EQ(s.ring, c.ring);
    }
}

class Ds4IndicatorWidgetTest : public Ds4Test {};

// A custom label is upper-cased; without one the chip shows its tally's own label.
TEST_F(Ds4IndicatorWidgetTest, ChipUpperCasesCustomLabel)
{
    Ds4TallyChip chip(Ds4Tally::preview, QStringLiteral("cam 2"));
    EXPECT_EQ(chip.text(), QStringLiteral("CAM 2"));
    EXPECT_EQ(Ds4TallyChip(Ds4Tally::live).text(), QStringLiteral("LIVE"));
}

TEST_F(Ds4IndicatorWidgetTest, ProgressSweepStopsWhenAValueArrives)
{
    // The indeterminate segment starts off the left edge (-100 on a 300-wide bar) and ends past
    // the right (300), so it sweeps fully across.
    EXPECT_EQ(ds4IndeterminateSegmentLeft(300, 0), -100);
    EXPECT_EQ(ds4IndeterminateSegmentLeft(300, 1), 300);
    Ds4ProgressBar bar(std::nullopt);
    bar.resize(300, 4);
    bar.show();
    EXPECT_TRUE(bar.isSweeping());
    clock.advance(600);
    // Phase is checked only to within 0.05 of halfway after 600 ms, which leaves room for frame
    // timing.
    EXPECT_NEAR(bar.phase(), 0.5, 0.05);
    bar.setValue(0.4);
    EXPECT_FALSE(bar.isSweeping());
    // With reduced motion set, going back to no value leaves the segment still rather than
    // starting the sweep again.
    Ds4Environment::instance().setReducedMotionOverride(true);
    bar.setValue(std::nullopt);
    EXPECT_FALSE(bar.isSweeping()) << "reduced motion: the segment stands still";
}

} // namespace
} // namespace tavix::ds4::test

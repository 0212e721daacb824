// Hold-to-confirm timing, double press, cancels and parent-driven visuals.
#include "ds4/hold_button.h"
#include "ds4_fixture.h"

#include <QMouseEvent>
#include <QTest>

namespace tavix::ds4::test {
namespace {

class Ds4HoldButtonTest : public Ds4Test {
protected:
    // Each test starts from a visible, active host window. Its two children, the button and
    // `other`, are deleted along with the host. `other` sits below the button at (0,100) and takes
    // strong focus, so a test can pull keyboard focus away from the button. The 160x28 size keeps
    // the press point (10,10) inside the button and x=400 outside it.
    void SetUp() override
    {
        Ds4Test::SetUp();
        host = std::make_unique<QWidget>();
        button = new Ds4HoldButton(QStringLiteral("Black"), host.get());
        other = new QWidget(host.get());
        other->setFocusPolicy(Qt::StrongFocus);
        other->move(0, 100);
        button->resize(160, 28);
        // The callbacks only bump the fixture's counters, so each test checks how often confirm
        // and early release fired by comparing plain integers.
        button->onConfirm = [this] { ++confirms; };
        button->onReleasedEarly = [this] { ++early; };
        showActive(host.get());
    }
    // Press and release always hit the same point inside the button, so the only thing that varies
    // between tests is the time moved on `clock` between them.
    void press() { QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10)); }
    void release() { QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10)); }
    std::unique_ptr<QWidget> host;
    Ds4HoldButton *button = nullptr;
    QWidget *other = nullptr;
    int confirms = 0;
    int early = 0;
};

// Hold progress is elapsed time over the one-second hold: 999 ms gives 0.999 and no confirm, and
// the thousandth millisecond confirms. Staying down 3000 ms longer fires nothing more. A release
// after a confirm is not counted as early and resets the progress to zero.
TEST_F(Ds4HoldButtonTest, HoldingOneSecondConfirmsOnce)
{
    press();
    clock.advance(999);
    EXPECT_EQ(confirms, 0);
    EXPECT_NEAR(button->holdProgress(), 0.999, 1e-6);
    clock.advance(1);
    EXPECT_EQ(confirms, 1);
    clock.advance(3000); // the pointer stays down
    release();
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(early, 0);
    EXPECT_EQ(button->holdProgress(), 0.0);
}

// With double press allowed, a release after 600 ms of the 1000 ms hold opens the second-press
// window. The window's progress starts at the part of the hold not yet done, 1 - 600/1000 = 0.4.
// It then drains at the same rate: after 200 ms more it reads 0.2.
TEST_F(Ds4HoldButtonTest, EarlyReleaseArmsTheSecondPressWindow)
{
    button->setAllowDoublePress(true);
    button->setArmedLabel(QStringLiteral("Press again"));
    press();
    clock.advance(600);
    release();
    EXPECT_EQ(early, 1);
    EXPECT_EQ(button->holdProgress(), 0.0);
    EXPECT_TRUE(button->isArmedShown());
    EXPECT_EQ(button->shownLabel(), QStringLiteral("Press again"));
    EXPECT_NEAR(button->windowProgress(), 0.4, 1e-6);
    clock.advance(200);
    EXPECT_NEAR(button->windowProgress(), 0.2, 1e-6);
    // A press within the remaining window confirms at once.
    press();
    // Inside the window a second press confirms right away; no further holding is needed.
    EXPECT_EQ(confirms, 1);
    release();
    // The release that follows a confirm is not an early release, so the count stays at the one
    // from the first press.
    EXPECT_EQ(early, 1);
    EXPECT_FALSE(button->isArmedShown());
}

// The window here lasts the 400 ms the hold still lacked at release (1000 - 600). Once that
// passes, the armed look and window progress are cleared, and the next press starts a new hold
// instead of confirming.
TEST_F(Ds4HoldButtonTest, WindowEmptiesWhenTheArmTimerFires)
{
    button->setAllowDoublePress(true);
    press();
    clock.advance(600);
    release();
    clock.advance(400);
    EXPECT_FALSE(button->isArmedShown());
    EXPECT_EQ(button->windowProgress(), 0.0);
    press(); // a fresh first press, not a second one
    EXPECT_EQ(confirms, 0);
}

// The state moves from idle to pressing to confirmed while still held, then back to idle on
// release. A short press leaves it armed, and a second press confirms.
TEST_F(Ds4HoldButtonTest, StateFollowsPressesHoldsAndTheArmWindow)
{
    using State = Ds4HoldButton::State;
    button->setAllowDoublePress(true);
    EXPECT_EQ(button->state(), State::idle);
    press();
    EXPECT_EQ(button->state(), State::pressing);
    clock.advance(1000);
    EXPECT_EQ(button->state(), State::confirmed) << "confirmed while still held";
    release();
    EXPECT_EQ(button->state(), State::idle);
    press();
    clock.advance(300);
    release();
    EXPECT_EQ(button->state(), State::armed);
    press();
    EXPECT_EQ(button->state(), State::confirmed) << "the second press";
    release();
    press();
    clock.advance(300);
    release();
    // A 300 ms press leaves a 700 ms window. After exactly those 700 ms the state is idle again.
    // This gives two confirms in total: the full hold and the second press.
    clock.advance(700);
    EXPECT_EQ(button->state(), State::idle) << "the arm window ran out";
    EXPECT_EQ(confirms, 2);
}

// Double press is off by default here. So every 50 ms click counts only as an early release, and
// no armed window ever appears.
TEST_F(Ds4HoldButtonTest, WithoutDoublePressQuickClicksNeverConfirm)
{
    for (int i = 0; i < 3; ++i) {
        press();
        clock.advance(50);
        release();
        clock.advance(50);
    }
    EXPECT_EQ(confirms, 0);
    EXPECT_EQ(early, 3);
    EXPECT_FALSE(button->isArmedShown());
}

TEST_F(Ds4HoldButtonTest, DraggingOutCancels)
{
    press();
    clock.advance(500);
    // The move event carries LeftButton as the held buttons, which makes it a drag. Its target
    // point x=400 lies past the button's 160-pixel width.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 10), button->mapToGlobal(QPointF(400, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    EXPECT_FALSE(button->isPressing());
    // After the cancel, no amount of time completes the hold. The cancel itself was counted as one
    // early release.
    clock.advance(1000);
    EXPECT_EQ(confirms, 0);
    EXPECT_EQ(early, 1);
}

// A keyboard hold begun with Space is dropped as soon as focus moves to `other`. A full second
// later there is still no confirm.
TEST_F(Ds4HoldButtonTest, LosingFocusCancels)
{
    button->setFocus(Qt::TabFocusReason);
    key(button, QEvent::KeyPress, Qt::Key_Space);
    clock.advance(500);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(button->isPressing());
    clock.advance(1000);
    EXPECT_EQ(confirms, 0);
}

// The 30 pairs use the repeat flag (the trailing true) and come 33 ms apart, 990 ms in all. They
// do not restart the hold, since the confirm arrives 10 ms later, at 1000 ms after the first real
// press. The final real release comes after the confirm, so it is not early.
TEST_F(Ds4HoldButtonTest, HoldingSpaceConfirmsAfterOneSecondDespiteRepeats)
{
    button->setFocus(Qt::TabFocusReason);
    key(button, QEvent::KeyPress, Qt::Key_Space);
    for (int i = 0; i < 30; ++i) {
        clock.advance(33);
        key(button, QEvent::KeyRelease, Qt::Key_Space, true);
        key(button, QEvent::KeyPress, Qt::Key_Space, true);
    }
    EXPECT_EQ(confirms, 0);
    clock.advance(10);
    EXPECT_EQ(confirms, 1);
    key(button, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(early, 0);
}

TEST_F(Ds4HoldButtonTest, ParentDrivenHoldShowsProgressButNeverConfirms)
{
    button->setHolding(true);
    clock.advance(500);
    EXPECT_NEAR(button->holdProgress(), 0.5, 1e-6);
    clock.advance(1000);
    EXPECT_EQ(button->holdProgress(), 1.0);
    EXPECT_EQ(confirms, 0);
    button->setHolding(false);
    EXPECT_EQ(button->holdProgress(), 0.0);
    button->setAllowDoublePress(true);
    button->setArmed(true);
    EXPECT_TRUE(button->isArmedShown());
    clock.advance(250);
    EXPECT_NEAR(button->windowProgress(), 0.75, 1e-6);
    button->setArmed(false);
    EXPECT_EQ(button->windowProgress(), 0.0);
}

// Colours are checked against the light tokens, the look the fixture is expected to apply. At rest
// the fill is dangerFill over a `fill` background.
TEST_F(Ds4HoldButtonTest, LookFollowsStateAndProgress)
{
    const Ds4Colors &c = *ds4LightTokens().colors;
    EXPECT_EQ(button->fillColor(), c.dangerFill.color());
    EXPECT_EQ(button->backgroundColor(), c.fill.color());
    button->setQuiet(true);
    button->setHoldingLabel(QStringLiteral("Keep holding"));
    press();
    // At 400 ms the quiet button still shows its own label in the text colour.
    clock.advance(400);
    EXPECT_EQ(button->contentColor(), c.text.color());
    EXPECT_EQ(button->shownLabel(), QStringLiteral("Black"));
    // At 500/1000 = 0.5 the button counts as past half, so the boundary itself counts. The content
    // turns white, the holding label appears and the fill switches to shadow.
    clock.advance(100);
    EXPECT_TRUE(button->isPastHalf());
    EXPECT_EQ(button->contentColor(), QColor(Qt::white));
    EXPECT_EQ(button->shownLabel(), QStringLiteral("Keep holding"));
    EXPECT_EQ(button->fillColor(), c.shadow.color());
    release();
    // The active look swaps colours: the background takes the text colour, the content takes
    // canvas, and the fill stays but drops to alpha 64.
    button->setActive(true);
    button->setActiveLabel(QStringLiteral("Black is on"));
    EXPECT_EQ(button->shownLabel(), QStringLiteral("Black is on"));
    EXPECT_EQ(button->backgroundColor(), c.text.color());
    EXPECT_EQ(button->contentColor(), c.canvas.color());
    EXPECT_EQ(button->fillColor().alpha(), 64);
}

// The label is read over the red fill: where the fill lies under it, it is
// drawn in onDanger; where the fill has not reached, in the text colour.
TEST_F(Ds4HoldButtonTest, LabelOverTheRedFillIsDrawnInTheFillsContentColour)
{
    struct Case {
        const char *name;
        Ds4Appearance appearance;
        double progress;
    };
    const Case cases[] = {
        {"light, half way", Ds4Appearance::light, 0.5},
        {"light, full", Ds4Appearance::light, 1.0},
        {"dark, half way", Ds4Appearance::dark, 0.5},
        {"booth, full", Ds4Appearance::booth, 1.0},
    };
    // Colour distance is the largest difference in any one RGB channel; alpha is ignored.
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    // The ink of the label between x0 and x1: the pixel farthest from `ground`
    // in the middle band of the button.
    const auto ink = [&](const QImage &img, int x0, int x1, const QColor &ground) {
        // The search starts from the ground colour itself, so a region with no ink returns the
        // ground. The comparison that follows then fails clearly. Only the middle half of the rows
        // is scanned, and the x range is clamped to the image.
        QColor best = ground;
        for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
            for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
                if (const QColor px = img.pixelColor(x, y); distance(px, ground) > distance(best, ground))
                    best = px;
        return best;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Ds4Theme theme = Ds4Theme::forAppearance(c.appearance);
        const Ds4Colors &colors = theme.colors();
        Ds4Scope scope(theme);
        // The button sits inside a Ds4Scope carrying the case's theme, and the scope is sized to
        // the button. That way the grab shows only the button painted in that appearance.
        auto *b = new Ds4HoldButton(QStringLiteral("Black all the outputs"), &scope);
        b->resize(b->sizeHint());
        scope.resize(b->size());
        b->setHolding(true);
        // For example, 0.5 * kHoldMs moves the clock halfway through the hold. The assertion then
        // makes sure the progress, and so the fill edge computed below, really is at the case's
        // value.
        clock.advance(std::int64_t(c.progress * Ds4HoldButton::kHoldMs));
        ASSERT_NEAR(b->holdProgress(), c.progress, 1e-6);
        EXPECT_EQ(b->contentColorOnFill(), colors.onDanger.color());
        const QImage img = b->grab().toImage();
        // The fill runs from the left edge to width * progress; a 200-pixel button at 0.5 gives
        // 100. Two pixels on each side of the edge are left out so antialiasing at the boundary
        // does not count as ink.
        const int edge = int(b->width() * c.progress);
        // The expected red ground is built by layering: dangerFill over fill over canvas, which
        // matches the layers the button paints.
        const QColor red = ds4BlendOver(colors.dangerFill, ds4BlendOver(colors.fill, colors.canvas));
        const QColor over = ink(img, 0, edge - 2, red);
        EXPECT_LE(distance(over, colors.onDanger), 40) << "over the fill: " << over.name().toStdString();
        // At full progress the fill covers the whole button, so there is no unfilled part to
        // check.
        if (c.progress < 1) {
            const QColor rest = ds4BlendOver(colors.fill, colors.canvas);
            const QColor beyond = ink(img, edge + 2, b->width(), rest);
            EXPECT_LE(distance(beyond, colors.text), 40) << "beyond the fill: " << beyond.name().toStdString();
        }
    }
}

// The chip runs its fill on the same one-second scale, reading 0.3 after 300 ms, and letting go
// resets it to zero.
TEST_F(Ds4HoldButtonTest, ChipRunsItsFillWhileHolding)
{
    Ds4HoldChip chip(QStringLiteral("Ctrl+B"));
    chip.setHolding(true);
    clock.advance(300);
    EXPECT_NEAR(chip.holdProgress(), 0.3, 1e-6);
    chip.setHolding(false);
    EXPECT_EQ(chip.holdProgress(), 0.0);
}

} // namespace
} // namespace tavix::ds4::test

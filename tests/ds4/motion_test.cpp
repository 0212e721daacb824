// Springs, curves and the clock-driven animation drivers.
#include "ds4/animation.h"
#include "ds4_fixture.h"

namespace tavix::ds4::test {
namespace {

TEST(Ds4Motion, SpringsSettleWithinToleranceAndEndOnTarget)
{
    // Each row names a spring preset so that a failure can be traced by name.
    struct Row {
        const char *name;
        Ds4Motion motion;
    };
    const Row rows[] = {{"press", Ds4Motions::pressSpring()},
                        {"content", Ds4Motions::contentSpring()},
                        {"rail", Ds4Motions::railSpring()}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each preset is run with the same 0, 0, 1 arguments, and the checks below show it settles
        // at 1.
        Ds4Simulation sim(r.motion, 0, 0, 1);
        double settle = -1;
        // The spring is sampled every millisecond for up to 3 s. The first moment isDone reports
        // true is the settle time, and if it never does, settle stays at -1.
        for (double t = 0; t < 3000; t += 1) {
            if (sim.isDone(t)) {
                settle = t;
                break;
            }
        }
        // A settle time must be found, it must come before 1.5 s, and at that moment x must be
        // within kDs4SettleTolerance of 1.
        ASSERT_GT(settle, 0);
        EXPECT_LT(settle, 1500);
        EXPECT_NEAR(sim.x(settle), 1, kDs4SettleTolerance);
    }
    // The content spring overshoots more and settles later than the press spring.
    Ds4Simulation press(Ds4Motions::pressSpring(), 0, 0, 1), content(Ds4Motions::contentSpring(), 0, 0, 1);
    // The maxima start at 0, so only a value above 1 shows an overshoot past the target.
    double pressMax = 0, contentMax = 0;
    for (double t = 0; t < 1500; t += 1) {
        pressMax = std::max(pressMax, press.x(t));
        contentMax = std::max(contentMax, content.x(t));
    }
    EXPECT_GT(pressMax, 1.0);
    EXPECT_GT(contentMax, pressMax);
    // std::get throws bad_variant_access if the rail preset is not a spring motion. Its damping
    // ratio must be 0.85, within 1e-6.
    EXPECT_NEAR(std::get<Ds4SpringMotion>(Ds4Motions::railSpring()).dampingRatio(), 0.85, 1e-6);
}

TEST(Ds4Motion, CubicCurves)
{
    // The linear curve returns its input unchanged.
    EXPECT_DOUBLE_EQ(Ds4Cubic::linear().transform(0.3), 0.3);
    EXPECT_GT(Ds4Cubic::easeOut().transform(0.5), 0.5); // ease-out is ahead at half time
    EXPECT_DOUBLE_EQ(Ds4Cubic::easeOut().transform(1.0), 1.0);
    // An input below 0 is clamped to 0 rather than extended past the curve's start.
    EXPECT_DOUBLE_EQ(Ds4Cubic::easeOut().transform(-1.0), 0.0);
}

TEST(Ds4Motion, ReduceMotionChoices)
{
    // With reduce motion on, movement replaces the spring with a curve of zero duration. With it
    // off, the spring is passed through unchanged.
    const auto instant = std::get<Ds4CurveMotion>(Ds4ReduceMotion::movement(true, Ds4Motions::pressSpring()));
    EXPECT_EQ(instant.durationMs, 0);
    EXPECT_TRUE(std::holds_alternative<Ds4SpringMotion>(Ds4ReduceMotion::movement(false, Ds4Motions::pressSpring())));
    // spring(true) gives a 120 ms curve in place of a spring.
    EXPECT_EQ(std::get<Ds4CurveMotion>(Ds4ReduceMotion::spring(true)).durationMs, 120);
    EXPECT_TRUE(std::holds_alternative<Ds4SpringMotion>(Ds4ReduceMotion::spring(false)));
}

class Ds4AnimatorTest : public Ds4Test {};

TEST_F(Ds4AnimatorTest, AnimatorKeepsVelocityAcrossTargetChanges)
{
    int changes = 0;
    // The callback counts value changes. More than 10 by the end shows that it fires on each
    // frame, not only once at the end.
    Ds4Animator a(0.0, [&] { ++changes; });
    a.animateTo(1.0, Ds4Motions::pressSpring());
    // Advancing the fixture's clock is what drives the animator's frames.
    clock.advance(64);
    // Position and velocity are sampled 64 ms in, while the animator is still heading towards 1.
    const double v = a.velocity();
    const double x = a.value();
    ASSERT_GT(v, 0.5);
    ASSERT_GT(x, 0.0);
    // A new target mid-flight continues from the same place and speed.
    a.animateTo(-1.0, Ds4Motions::pressSpring());
    clock.advance(1);
    // One millisecond later the value is x + v * 0.001, so velocity is in units per second and
    // carries over the new target unchanged. For example, v = 2 moves it by 0.002.
    EXPECT_NEAR(a.value(), x + v * 0.001, 0.01);
    EXPECT_GT(a.velocity(), 0.0); // still moving up for a moment
    // Three seconds is well past settling. The end state lands exactly on -1 with zero velocity.
    clock.advance(3000);
    EXPECT_FALSE(a.isAnimating());
    EXPECT_EQ(a.value(), -1.0);
    EXPECT_EQ(a.velocity(), 0.0);
    EXPECT_GT(changes, 10);
}

TEST_F(Ds4AnimatorTest, InstantMotionJumpsWithoutFrames)
{
    Ds4Animator a(0.0);
    // Instant motion sets the value at once and schedules no timer, so pendingTimers stays at 0.
    a.animateTo(5.0, Ds4Motions::instant());
    EXPECT_EQ(a.value(), 5.0);
    EXPECT_FALSE(a.isAnimating());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(Ds4AnimatorTest, TimelineCompletesExactlyOnTime)
{
    Ds4Timeline t(1000);
    int completed = 0;
    t.onStatus = [&](Ds4Timeline::Status s) { completed += s == Ds4Timeline::Status::completed; };
    // forward(0.0) starts from 0. After 600 ms of the 1000 ms the value is 0.6, so progress is
    // linear in time.
    t.forward(0.0);
    clock.advance(600);
    EXPECT_NEAR(t.value(), 0.6, 1e-9);
    // At 999 ms in total the timeline has not completed. The 1000th millisecond completes it
    // exactly once.
    clock.advance(399);
    EXPECT_EQ(completed, 0);
    clock.advance(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t.value(), 1.0);
    // Reverse from 0.4 takes 400 ms.
    t.reverse(0.4);
    clock.advance(399);
    EXPECT_GT(t.value(), 0.0);
    clock.advance(1);
    EXPECT_EQ(t.value(), 0.0);
    EXPECT_EQ(t.status(), Ds4Timeline::Status::dismissed);
}

TEST_F(Ds4AnimatorTest, DecorationAnimatesOver120Ms)
{
    Ds4DecorationAnimator box;
    // The last field is the radius, as current().radius below shows.
    box.setTarget({Qt::black, Qt::transparent, 0, 4});
    EXPECT_EQ(box.current().fill, QColor(Qt::black)); // the first target is set at once
    box.setTarget({Qt::white, Qt::transparent, 0, 8});
    // At 60 ms, half of the 120 ms, both fill and radius lie strictly between the old and new
    // targets.
    clock.advance(60);
    const Ds4Decoration mid = box.current();
    EXPECT_GT(mid.fill.red(), 0);
    EXPECT_LT(mid.fill.red(), 255);
    EXPECT_GT(mid.radius, 4);
    // At 120 ms both fill and radius sit exactly on the new target.
    clock.advance(60);
    EXPECT_EQ(box.current().fill, QColor(Qt::white));
    EXPECT_EQ(box.current().radius, 8);
}

} // namespace
} // namespace tavix::ds4::test

#include "ds4/motion_widgets.h"

namespace tavix::ds4::test {
namespace {

class Ds4MotionWidgetsTest : public Ds4Test {};

TEST_F(Ds4MotionWidgetsTest, ExpandGrowsInOrOverLinear120MsWhenReduced)
{
    for (bool reducedMotion : {false, true}) {
        SCOPED_TRACE(reducedMotion);
        // The override goes through the Ds4Environment singleton, so it is set for everything
        // built afterwards in this pass.
        Ds4Environment::instance().setReducedMotionOverride(reducedMotion);
        auto *content = new QWidget;
        content->setMinimumHeight(100);
        // Built collapsed: the size hint height is 0 and the content ignores the mouse.
        Ds4Expand expand(content, false);
        EXPECT_EQ(expand.sizeHint().height(), 0);
        EXPECT_TRUE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
        expand.setExpanded(true);
        // Reduced motion uses a linear 120 ms curve, so 60 ms is exactly 0.5. The spring only has
        // to show some progress by then.
        clock.advance(60);
        if (reducedMotion) {
            EXPECT_NEAR(expand.progress(), 0.5, 1e-6); // linear
        } else {
            EXPECT_GT(expand.progress(), 0.0);
        }
        clock.advance(2000);
        EXPECT_EQ(expand.progress(), 1.0);
        // Once fully open, the hint matches the content's own height and the content accepts the
        // mouse again.
        EXPECT_EQ(expand.sizeHint().height(), content->sizeHint().height());
        EXPECT_FALSE(content->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(Ds4MotionWidgetsTest, RailSlidesClosedThenGoesOffstage)
{
    auto *rail = new QWidget;
    // The rail is 240 wide and starts open.
    Ds4RailReveal reveal(rail, 240, true);
    reveal.show();
    EXPECT_EQ(reveal.slotWidth(), 240);
    // While closing, the slot shrinks but the rail keeps its full 240 width, and it stops taking
    // input at once.
    reveal.setOpen(false);
    clock.advance(16);
    // Still sliding: full-width layout, already out of input.
    EXPECT_GT(reveal.slotWidth(), 0);
    EXPECT_EQ(rail->width(), 240);
    EXPECT_TRUE(rail->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(reveal.isCollapsed());
    // Only after the slide settles does the reveal report collapsed and hide the rail.
    clock.advance(2000);
    EXPECT_TRUE(reveal.isCollapsed());
    EXPECT_FALSE(rail->isVisible());
    // Reduced motion jumps.
    Ds4Environment::instance().setReducedMotionOverride(true);
    // With reduced motion, opening reaches the full width without any clock advance.
    reveal.setOpen(true);
    EXPECT_EQ(reveal.slotWidth(), 240);
}

} // namespace
} // namespace tavix::ds4::test

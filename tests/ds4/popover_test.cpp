// Shadows, popover placement near the window edges and the overlay route's
// Escape, barrier and transition behaviour.
#include "ds4/popover.h"
#include "ds4_fixture.h"

#include <QLabel>
#include <QTest>

namespace tavix::ds4::test {
namespace {

TEST(Ds4ShadowTest, OneShadowPerAppearanceAndElevation)
{
    // One row for each appearance and elevation pair.
    struct Case {
        Ds4Appearance appearance;
        Ds4Elevation elevation;
        QRgb rgb;
        double alpha;
        QPointF offset;
        double blur;
    };
    // Offset and blur depend only on the elevation. Only the colour and alpha change with the
    // appearance.
    const Case cases[] = {
        {Ds4Appearance::light, Ds4Elevation::popover, 0x111216, 0.14, {0, 8}, 24},
        {Ds4Appearance::light, Ds4Elevation::dialog, 0x111216, 0.20, {0, 16}, 48},
        {Ds4Appearance::dark, Ds4Elevation::popover, 0x000000, 0.45, {0, 8}, 24},
        {Ds4Appearance::dark, Ds4Elevation::dialog, 0x000000, 0.55, {0, 16}, 48},
        {Ds4Appearance::booth, Ds4Elevation::popover, 0x000000, 0.60, {0, 8}, 24},
        {Ds4Appearance::booth, Ds4Elevation::dialog, 0x000000, 0.70, {0, 16}, 48},
    };
    for (const Case &c : cases) {
        // The trace key combines the two enum values as appearance * 10 + elevation.
        SCOPED_TRACE(int(c.appearance) * 10 + int(c.elevation));
        const auto shadows = ds4Shadow(c.appearance, c.elevation);
        ASSERT_EQ(shadows.size(), 1);
        // The colour is compared with its alpha masked off by taking the low 24 bits. Alpha is
        // checked separately, within 0.005.
        EXPECT_EQ(shadows[0].color.rgb() & 0xFFFFFF, c.rgb);
        EXPECT_NEAR(shadows[0].color.alphaF(), c.alpha, 0.005);
        EXPECT_EQ(shadows[0].offset, c.offset);
        EXPECT_EQ(shadows[0].blurRadius, c.blur);
        EXPECT_EQ(shadows[0].spread, 0);
    }
    EXPECT_EQ(Ds4Popover::itemRadius(), 10);
}

TEST(Ds4PopoverPlacementTest, BelowAboveAndInsideTheWindow)
{
    // Placement keeps the popover 8 pixels inside this 800x600 viewport.
    const QSizeF viewport(800, 600);
    struct Case {
        const char *name;
        QRectF anchor;
        std::optional<QRectF> bounds;
        QSizeF size;
        QPointF expected;
    };
    // Below: 100 + 24 + 6 = 130. Above: 500 - 6 - 150 = 344. Fitting neither way, it is pinned to
    // the top at 8. At the right edge: 800 - 8 - 200 = 592. Within bounds 600 wide: 600 - 8 - 200
    // = 392. With bounds narrower than the popover, it lands at 8.
    const Case cases[] = {
        {"below", {100, 100, 80, 24}, {}, {200, 150}, {100, 130}},
        {"above near the bottom", {100, 500, 80, 24}, {}, {200, 150}, {100, 344}},
        {"pinned inside when it fits neither way", {100, 200, 80, 24}, {}, {200, 500}, {100, 8}},
        {"right edge stays 8 inside", {760, 100, 30, 24}, {}, {200, 150}, {592, 130}},
        {"left edge stays 8 inside", {2, 100, 30, 24}, {}, {200, 150}, {8, 130}},
        {"inside the bounds' right edge", {500, 100, 30, 24}, QRectF(0, 0, 600, 600), {200, 150}, {392, 130}},
        {"narrow bounds are widened to the popover", {500, 100, 30, 24}, QRectF(0, 0, 100, 600), {200, 150}, {8, 130}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ds4PlacePopover(viewport, c.anchor, c.bounds, c.size), c.expected);
    }
    // The largest popover is the viewport less 8 on each side: 800 - 16 = 784 and 600 - 16 = 584.
    EXPECT_EQ(ds4PopoverMaxSize(viewport), QSizeF(784, 584));
}

class Ds4PopoverRouteTest : public Ds4Test {
protected:
    // The window is placed at the origin and made active, so the global anchors built by open()
    // line up with window coordinates.
    void SetUp() override
    {
        Ds4Test::SetUp();
        window.resize(800, 600);
        window.move(0, 0);
        showActive(&window);
    }
    // Converts a window-local anchor to global coordinates and opens a popover titled "Colour"
    // whose body is a label of fixed height. Each answer is counted and stored in result.
    Ds4OverlayRoute *open(const QRect &anchor, int contentHeight)
    {
        return showDs4Popover(
            &window, QRect(window.mapToGlobal(anchor.topLeft()), anchor.size()),
            [contentHeight](Ds4OverlayRoute &) {
                auto *body = new QLabel(QStringLiteral("content"));
                body->setFixedHeight(contentHeight);
                return body;
            },
            QStringLiteral("Colour"),
            [this](const QVariant &v) {
                ++answers;
                result = v;
            });
    }
    QWidget window;
    int answers = 0;
    // result starts at 42, so a close with no answer shows up as an invalid QVariant that differs
    // from the start value.
    QVariant result{42};
};

TEST_F(Ds4PopoverRouteTest, NearTheBottomOpensAboveAndEscapeClosesWithNothing)
{
    auto *route = open(QRect(100, 560, 80, 24), 100);
    EXPECT_EQ(route->barrierLabel(), QStringLiteral("Close Colour"));
    const QRect r = route->contentRect();
    // The 100-pixel body gives 112-pixel content, whose bottom edge sits 6 pixels above the
    // anchor's top at 560, so 554 is the last row.
    EXPECT_EQ(r.height(), 112);
    EXPECT_EQ(r.bottom() + 1, 560 - 6);
    EXPECT_EQ(r.width(), 336);
    // Escape answers exactly once, with an invalid QVariant.
    key(QApplication::focusWidget(), QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result.isValid());
    // After 300 ms of closing transition and the deferred deletes, the route is gone from
    // routesOf.
    clock.advance(300);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Ds4OverlayRoute::routesOf(&window).isEmpty());
}

TEST_F(Ds4PopoverRouteTest, TallContentIsCappedAndScrolls)
{
    auto *route = open(QRect(100, 100, 80, 24), 2000);
    // The 2000-pixel body is capped at the 584 maximum height and pinned at y = 8.
    EXPECT_EQ(route->contentRect(), QRect(100, 8, 336, 584));
}

TEST_F(Ds4PopoverRouteTest, BarrierTapClosesButContentTapDoesNot)
{
    auto *route = open(QRect(100, 100, 80, 24), 100);
    // A click inside the content rect gives no answer.
    QTest::mouseClick(route, Qt::LeftButton, {}, route->contentRect().center());
    EXPECT_EQ(answers, 0);
    // A willClose that returns false vetoes a barrier click, so no answer is sent.
    route->willClose = [] { return false; };
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_EQ(answers, 0) << "a route that refuses to close stays";
    route->willClose = nullptr;
    QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(result.isValid());
    // An answer already exists, so close(7) neither counts again nor replaces the result.
    route->close(7);
    EXPECT_EQ(answers, 1) << "the first answer wins";
}

TEST_F(Ds4PopoverRouteTest, TransitionFadesAndScalesOrOnlyFadesWithReducedMotion)
{
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Ds4Environment::instance().setReducedMotionOverride(reduced);
        auto *route = open(QRect(100, 100, 80, 24), 50);
        // Reduced motion only fades, over 120 ms. Normal motion fades and scales over 200 ms.
        const double duration = reduced ? 120 : 200;
        EXPECT_EQ(route->transition()->opacity(), 0);
        clock.advance(duration / 2);
        EXPECT_GT(route->transition()->opacity(), 0.3);
        EXPECT_LT(route->transition()->opacity(), 1);
        EXPECT_EQ(route->transition()->scale() < 1, !reduced);
        // The extra 20 ms makes sure the transition has ended before the end values are checked.
        clock.advance(duration / 2 + 20);
        EXPECT_EQ(route->transition()->opacity(), 1);
        EXPECT_EQ(route->transition()->scale(), 1);
        route->close(1);
        EXPECT_EQ(result, QVariant(1));
    }
}

} // namespace
} // namespace tavix::ds4::test

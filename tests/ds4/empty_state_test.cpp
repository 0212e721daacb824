// Empty-state forms and the scroll indicator.
#include "ds4/empty_state.h"
#include "ds4_fixture.h"

#include <QScrollBar>

namespace tavix::ds4::test {
namespace {

TEST(Ds4ScrollThumbTest, LengthAndTop)
{
    struct Case {
        double track, viewport, max, offset, top, length;
    };
    // Every case fits length = track × viewport / (viewport + max) and top = offset clamped to [0,
    // max] ÷ max × (track − length); e.g. 100 × 100 / 400 gives 25, and offset 300 of 300 gives
    // top 75.
    const Case cases[] = {
        {100, 100, 100, 0, 0, 50},    {100, 100, 100, 100, 50, 50}, {100, 100, 100, 50, 25, 50},
        {100, 100, 100, 500, 50, 50}, {100, 100, 100, -20, 0, 50},  {100, 100, 300, 300, 75, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        const auto t = ds4ScrollThumb(c.track, c.viewport, c.max, c.offset);
        EXPECT_DOUBLE_EQ(t.top, c.top);
        EXPECT_DOUBLE_EQ(t.length, c.length);
    }
}

class Ds4EmptyStateTest : public Ds4Test {};

TEST_F(Ds4EmptyStateTest, IndicatorFollowsWhetherTheContentScrolls)
{
    auto *content = new QWidget;
    content->setMinimumHeight(1000);
    Ds4ScrollIndicatorView view(content);
    view.resize(200, 300);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.indicator()->isVisible());
    // In a 200 × 300 view, the indicator is 6 px wide and 6 px from the right edge, with 12 px
    // left above and below (300 − 24 = 276).
    EXPECT_EQ(view.indicator()->geometry(), QRect(188, 12, 6, 276));
    content->setMinimumHeight(100);
    QCoreApplication::processEvents();
    // adjustSize shrinks the scroll widget to the new 100 px minimum, so the content no longer
    // scrolls and the indicator hides.
    view.widget()->adjustSize();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.indicator()->isVisible());
    content->setMinimumHeight(900);
    QCoreApplication::processEvents();
    // When the content grows past the viewport again, the indicator comes back.
    EXPECT_TRUE(view.indicator()->isVisible());
}

TEST_F(Ds4EmptyStateTest, EmptyMessageShowsTitleAlone)
{
    // With an empty message, both the pane and error forms build only a title widget.
    for (auto *s : {Ds4EmptyState::pane(0xE005, QStringLiteral("No songs"), QString()),
                    Ds4EmptyState::error(QStringLiteral("Could not load"), QString())}) {
        EXPECT_TRUE(s->findChild<QWidget *>(QStringLiteral("ds4-empty-state-title")));
        EXPECT_FALSE(s->findChild<QWidget *>(QStringLiteral("ds4-empty-state-message")));
        delete s;
    }
    auto *withMessage = Ds4EmptyState::pane(0xE005, QStringLiteral("No songs"), QStringLiteral("Add one"));
    EXPECT_TRUE(withMessage->findChild<QWidget *>(QStringLiteral("ds4-empty-state-message")));
    delete withMessage;
    auto *compact = Ds4EmptyState::compact(0xE005, QStringLiteral("Nothing"));
    // The compact form is capped at 36 px tall.
    EXPECT_EQ(compact->maximumHeight(), 36);
    delete compact;
}

} // namespace
} // namespace tavix::ds4::test

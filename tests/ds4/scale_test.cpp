// The shell zoom is one design scale for every metric: a control built at
// zoom z is z times its size at zoom 1 (give or take the rounding of each
// length and of text widths), not a fixed box around text that grows.
#include "ds4/dialogs.h"
#include "ds4/empty_state.h"
#include "ds4/hold_button.h"
#include "ds4/live_indicators.h"
#include "ds4/menus.h"
#include "ds4/tiles.h"
#include "ds4_fixture.h"

#include <QLabel>

namespace tavix::ds4::test {
namespace {

class Ds4ScaleTest : public Ds4Test {};

TEST_F(Ds4ScaleTest, ControlsGrowAndShrinkWithTheZoom)
{
    using Entry = TavixContextMenuEntry;
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
    };
    const Case cases[] = {
        {"menu",
         [] {
             return new Ds4Popover(new Ds4MenuBody(
                 {Entry::action(1, QStringLiteral("Rename")), Entry::separator(),
                  Entry::action(2, QStringLiteral("Delete"), false, true, TavixContextMenuActionTone::danger)},
                 QStringLiteral("Filter"), 232, {}, {}));
         }},
        {"popover of a fixed width",
         [] {
             auto *child = new QWidget;
             ds4SetFixedSize(child, {100, 40});
             return new Ds4Popover(child, 336);
         }},
        {"alert dialog",
         [] {
             Ds4AlertDialog::Fields f;
             f.title = QStringLiteral("Delete 3 items?");
             f.message = QStringLiteral("They are removed from the library. This cannot be undone.");
             f.icon = 0xE005;
             return new Ds4AlertDialog(f);
         }},
        {"sheet",
         [] {
             auto *body = new QWidget;
             ds4SetFixedSize(body, {200, 60});
             return new Ds4Sheet(QStringLiteral("New playlist"), QStringLiteral("Choose where it goes"), body, [] {});
         }},
        {"thumbnail tile",
         [] {
             Ds4ThumbnailTile::Fields f;
             f.index = QStringLiteral("1");
             f.title = QStringLiteral("Verse 1");
             f.tally = Ds4Tally::live;
             return new Ds4ThumbnailTile(f);
         }},
        {"media tile", [] { return new Ds4MediaTile({}); }},
        {"tally chip", [] { return new Ds4TallyChip(Ds4Tally::preview); }},
        {"hold button", [] { return new Ds4HoldButton(QStringLiteral("Black")); }},
        {"pane empty state",
         [] { return Ds4EmptyState::pane(0xE005, QStringLiteral("No songs"), QStringLiteral("Nothing matches.")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ds4Environment::instance().setScale(1.0);
        std::unique_ptr<QWidget> normal(c.make());
        const QSize base = normal->sizeHint();
        ASSERT_TRUE(base.isValid());
        for (const double zoom : {Ds4Environment::kMinScale, Ds4Environment::kMaxScale}) {
            SCOPED_TRACE(zoom);
            Ds4Environment::instance().setScale(zoom);
            std::unique_ptr<QWidget> zoomed(c.make());
            const QSize size = zoomed->sizeHint();
            // Each length rounds on its own: allow a few pixels and 6 %.
            const auto near = [zoom](int got, int at1) { return std::abs(got - at1 * zoom) <= 3 + 0.06 * at1 * zoom; };
            EXPECT_TRUE(near(size.width(), base.width())) << size.width() << " vs " << base.width() << " at 1";
            EXPECT_TRUE(near(size.height(), base.height())) << size.height() << " vs " << base.height() << " at 1";
            // The same after a zoom change reaches a control built before it.
            Ds4Environment::instance().setScale(1.0);
            std::unique_ptr<QWidget> live(c.make());
            Ds4Environment::instance().setScale(zoom);
            EXPECT_EQ(live->sizeHint(), size) << "built at zoom 1, then zoomed";
        }
    }
}

TEST_F(Ds4ScaleTest, TileGridSpacingAndMinimumWidthAreDesignUnits)
{
    for (const double zoom : {Ds4Environment::kMinScale, 1.0, Ds4Environment::kMaxScale}) {
        SCOPED_TRACE(zoom);
        Ds4Environment::instance().setScale(zoom);
        Ds4TileGrid grid(160);
        for (int i = 0; i < 3; ++i)
            grid.addTile(new Ds4ThumbnailTile({}));
        // Room for exactly three 160-wide tiles and two gaps at this zoom.
        const int width = int(std::ceil(ds4Px(3 * 160 + 2 * kDs4TileSpacing)));
        grid.resize(width, grid.heightForWidth(width));
        grid.show(); // lays the tiles out
        auto tiles = grid.findChildren<Ds4ThumbnailTile *>();
        ASSERT_EQ(tiles.size(), 3);
        std::sort(tiles.begin(), tiles.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        EXPECT_EQ(tiles[0]->y(), tiles[2]->y()) << "one row";
        EXPECT_NEAR(tiles[1]->x() - tiles[0]->geometry().right() - 1, ds4Px(kDs4TileSpacing), 1);
    }
}

} // namespace
} // namespace tavix::ds4::test

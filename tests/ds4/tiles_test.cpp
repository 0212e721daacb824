// Tile press timings, the grid formula and the thumbnail tile's geometry.
#include "ds4/tiles.h"
#include "ds4_fixture.h"

#include <QTest>

namespace tavix::ds4::test {
namespace {

// Each row gives an available width and a minimum tile width, and the rows together imply an
// 8-unit gap between tiles. 328 fits two tiles (2×160+8), 327 does not and falls back to one
// column as wide as the space. At 500, three columns need 3×160+2×8=496, so the leftover is spread
// and each tile is (500−16)/3≈161 wide. At 1000, six columns fit exactly.
TEST(Ds4TileGridTest, ColumnsAndTileWidth)
{
    struct Case {
        double width, min;
        int columns, tileWidth;
    };
    const Case cases[] = {
        {100, 160, 1, 100}, // narrower than one tile: one column, as wide as there is
        {328, 160, 2, 160}, {327, 160, 1, 327}, {500, 160, 3, 161}, {1000, 160, 6, 160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        const auto m = ds4TileGridMetrics(c.width, c.min);
        EXPECT_EQ(m.columns, c.columns);
        EXPECT_EQ(m.tileWidth, c.tileWidth);
    }
}

class Ds4TileTest : public Ds4Test {};

// Every left click counts as a tap. A double press is also reported only when the second click
// comes within 275 ms of fixture-clock time, so a 200 ms gap gives one double and a 300 ms gap
// gives none. The right press passes onSecondaryTap the global position and must not add a tap.
TEST_F(Ds4TileTest, SecondPressWithin275msIsADoublePress)
{
    for (int gapMs : {200, 300}) {
        SCOPED_TRACE(gapMs);
        Ds4ThumbnailTile tile({});
        tile.resize(160, tile.heightForWidth(160));
        int taps = 0, doubles = 0;
        QPoint secondary;
        QObject::connect(&tile, &Ds4Pressable::tapped, [&] { ++taps; });
        tile.onDoubleTap = [&] { ++doubles; };
        tile.onSecondaryTap = [&](const QPoint &p) { secondary = p; };
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(20, 20));
        clock.advance(gapMs);
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(taps, 2);
        EXPECT_EQ(doubles, gapMs < 275 ? 1 : 0);
        QTest::mousePress(&tile, Qt::RightButton, {}, QPoint(30, 12));
        EXPECT_EQ(secondary, tile.mapToGlobal(QPoint(30, 12)));
        EXPECT_EQ(taps, 2) << "a secondary press does not select";
    }
}

// The clock is advanced 1000 ms after each theme change so the fill transition has finished before
// the fill is read. The dark fill must equal the dark surface colour, and switching back must
// restore the exact light value.
TEST_F(Ds4TileTest, FillFollowsAnAppearanceChange)
{
    Ds4ThumbnailTile tile({});
    tile.resize(160, tile.heightForWidth(160));
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::light));
    clock.advance(1000);
    const QColor light = tile.currentFill();
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::dark));
    clock.advance(1000);
    EXPECT_EQ(tile.currentFill(), ds4ColorsOf(&tile).surface.color());
    EXPECT_NE(tile.currentFill(), light);
    Ds4Environment::instance().setTheme(Ds4Theme::forAppearance(Ds4Appearance::light));
    clock.advance(1000);
    EXPECT_EQ(tile.currentFill(), light);
}

// At width 168 the picture is 160 wide, so an aspect ratio of 0 yields a 16:9 height of 90.
// Progress moves the bottom badges from 4 to 7 px above the picture bottom without changing their
// width. Selection, or any tally state, turns the separator border off.
TEST_F(Ds4TileTest, PictureRatioBadgesAndBorder)
{
    Ds4ThumbnailTile::Fields f;
    f.aspectRatio = 0;
    f.loops = true;
    f.duration = QStringLiteral("0:42");
    Ds4ThumbnailTile plain(f);
    plain.resize(168, plain.heightForWidth(168));
    EXPECT_DOUBLE_EQ(plain.pictureRect().height(), 160 * 9.0 / 16);
    const QRectF badges = plain.bottomBadgesRect();
    EXPECT_EQ(plain.pictureRect().bottom() - badges.bottom(), 4);
    EXPECT_EQ(plain.pictureRect().right() - badges.right(), 4);
    EXPECT_TRUE(plain.drawsSeparatorBorder());

    f.progress = 0.5;
    f.selected = true;
    Ds4ThumbnailTile withProgress(f);
    withProgress.resize(168, withProgress.heightForWidth(168));
    EXPECT_EQ(withProgress.pictureRect().bottom() - withProgress.bottomBadgesRect().bottom(), 7);
    EXPECT_EQ(withProgress.bottomBadgesRect().width(), badges.width()) << "loop, 2 px, duration";
    EXPECT_FALSE(withProgress.drawsSeparatorBorder());

    f.selected = false;
    f.tally = Ds4Tally::standby;
    EXPECT_FALSE(Ds4ThumbnailTile(f).drawsSeparatorBorder()) << "any tally state, standby included";
}

} // namespace
} // namespace tavix::ds4::test

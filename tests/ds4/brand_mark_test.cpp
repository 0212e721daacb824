// The brand mark: a T and a dot in the 1024 design space, on a rounded tile
// when a tile colour is given.
#include "ds4/brand_mark.h"
#include "ds4/scope.h"
#include "ds4_fixture.h"

#include <QImage>

namespace tavix::ds4::test {
namespace {

// Paints the mark at 512 x 512 (half the design space) on transparent.
QImage paintMark(std::optional<QColor> tile)
{
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintTavixMark(p, QRectF(0, 0, 512, 512), Qt::white, tile);
    return image;
}

TEST(Ds4BrandMarkTest, DrawsATAndTheDot)
{
    struct Case {
        const char *name;
        QPointF design; // a point of the 1024 design space
        bool glyph;     // covered by the glyph
    };
    const Case cases[] = {
        {"bar, left end", {250, 290}, true},
        {"bar, middle", {415, 290}, true},
        {"bar, right end", {580, 290}, true},
        {"bar, round cap beyond the right end", {640, 290}, true},
        {"stem, middle", {415, 500}, true},
        {"stem, foot", {415, 725}, true},
        {"stem, round cap below the foot", {415, 780}, true},
        {"dot", {770, 700}, true},
        // Where the sides of a U stood: a T leaves them empty.
        {"left of the stem", {250, 560}, false},
        {"right of the stem", {580, 560}, false},
        {"under the bar's left end", {250, 450}, false},
        {"between stem and dot", {600, 700}, false},
        {"above the bar", {415, 200}, false},
    };
    const QImage image = paintMark(std::nullopt);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = (c.design / 2).toPoint();
        EXPECT_EQ(image.pixelColor(at).alpha() > 200, c.glyph) << "alpha " << image.pixelColor(at).alpha();
    }
}

TEST(Ds4BrandMarkTest, TileIsARoundedSquareOnlyWhenAColourIsGiven)
{
    const QImage bare = paintMark(std::nullopt);
    const QImage tiled = paintMark(QColor(0x5145DB));
    const QPoint inside(40, 256); // on the tile, clear of the glyph
    const QPoint corner(10, 10);  // outside the 229 corner radius
    EXPECT_EQ(bare.pixelColor(inside).alpha(), 0);
    EXPECT_EQ(tiled.pixelColor(inside), QColor(0x5145DB));
    EXPECT_EQ(tiled.pixelColor(corner).alpha(), 0);
    EXPECT_EQ(tiled.pixelColor((QPointF(415, 500) / 2).toPoint()), QColor(Qt::white));
}

TEST(Ds4BrandMarkTest, WidgetIsAnImageNamedTavixThatFollowsTheZoom)
{
    for (const double zoom : {Ds4Environment::kMinScale, 1.0, Ds4Environment::kMaxScale}) {
        SCOPED_TRACE(zoom);
        Ds4Environment::instance().setScale(zoom);
        TavixMark mark;
        EXPECT_EQ(mark.accessibleName(), QStringLiteral("Tavix"));
        EXPECT_EQ(mark.size(), QSize(ds4PxCeil(48), ds4PxCeil(48)));
    }
    Ds4Environment::instance().setScale(1.0);
}

} // namespace
} // namespace tavix::ds4::test

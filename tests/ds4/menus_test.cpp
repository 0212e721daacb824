// The menu: keyboard wrap, filtering, the single choice, placement near the
// window edges, row colours and the pop-up button.
#include "ds4/menus.h"
#include "ds4_fixture.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace tavix::ds4::test {
namespace {

using Entry = TavixContextMenuEntry;

// The list index is the model index used by the tests: 0 Cut, 1 Copy (disabled), 2 the divider, 3
// Paste, and 4 Delete with the danger tone.
QList<Entry> sample()
{
    return {Entry::action(1, QStringLiteral("Cut")), Entry::action(2, QStringLiteral("Copy"), false, false),
            Entry::separator(), Entry::action(3, QStringLiteral("Paste")),
            Entry::action(4, QStringLiteral("Delete"), false, true, TavixContextMenuActionTone::danger)};
}

// -1 means nothing is highlighted: down then goes to the first action and up goes to the last.
// Down from Cut skips the disabled Copy and the divider to land on Paste. Moving past either end
// wraps around.
TEST(Ds4MenuModelTest, ArrowsWrapOverEnabledShownActions)
{
    struct Case {
        const char *name;
        int start;
        int delta;
        int expected;
    };
    const Case cases[] = {
        {"down from nothing", -1, 1, 0},
        {"up from nothing reaches the last", -1, -1, 4},
        {"down skips disabled and divider", 0, 1, 3},
        {"down from the last wraps", 4, 1, 0},
        {"up from the first wraps", 0, -1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Ds4MenuModel m(sample());
        m.setHighlighted(c.start);
        m.move(c.delta);
        EXPECT_EQ(m.highlighted(), c.expected);
    }
    // A model with only a disabled action and a divider has nothing to land on. So moving keeps -1
    // and choosing gives nothing back.
    Ds4MenuModel none({Entry::action(1, QStringLiteral("A"), false, false), Entry::separator()});
    none.move(1);
    EXPECT_EQ(none.highlighted(), -1);
    EXPECT_FALSE(none.choose(0));
}

// The query is stored lower-cased. "p" matches Copy and Paste, but Copy is disabled, so the
// highlight goes to Paste at 3. While filtering, dividers and non-matching rows are hidden. A
// query that matches nothing, or clearing it, leaves no highlight, and clearing shows the divider
// again.
TEST(Ds4MenuModelTest, FilterHighlightsFirstMatchAndHidesDividers)
{
    Ds4MenuModel m(sample());
    m.setQuery(QStringLiteral("P"));
    EXPECT_EQ(m.query(), QStringLiteral("p"));
    EXPECT_EQ(m.highlighted(), 3) << "Copy matches but is disabled";
    EXPECT_FALSE(m.isShown(2));
    EXPECT_FALSE(m.isShown(0));
    m.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(m.highlighted(), -1);
    m.setQuery({});
    EXPECT_EQ(m.highlighted(), -1);
    EXPECT_TRUE(m.isShown(2));
}

// Choosing a disabled row fails. The first valid choice returns its id, and after that every
// choice fails, even an enabled one.
TEST(Ds4MenuModelTest, OnlyTheFirstChoiceCounts)
{
    Ds4MenuModel m(sample());
    EXPECT_FALSE(m.choose(1)) << "disabled";
    EXPECT_EQ(m.choose(3), QVariant(3));
    EXPECT_FALSE(m.choose(0));
}

// The viewport is 800x600. At (790,590) a 200x150 menu fits neither right nor below, so it flips
// to 790-200=590 and 590-150=440. A menu 584 tall fits neither below nor above y=100, so it is
// clamped to y=8. A 700-wide menu at x=150 flips to -550 and is then clamped to 8.
TEST(Ds4MenuPlacementTest, FlipsAndStaysInside)
{
    const QSizeF vp(800, 600);
    EXPECT_EQ(ds4PlaceMenu(vp, {100, 100}, {200, 150}), QPointF(100, 100));
    EXPECT_EQ(ds4PlaceMenu(vp, {790, 590}, {200, 150}), QPointF(590, 440)) << "up and to the left";
    EXPECT_EQ(ds4PlaceMenu(vp, {100, 100}, {200, 584}), QPointF(100, 8));
    EXPECT_EQ(ds4PlaceMenu(vp, {150, 100}, {200, 150}), QPointF(150, 100));
    EXPECT_EQ(ds4PlaceMenu(vp, {150, 100}, {700, 150}), QPointF(8, 100)) << "flipped left then clamped";
}

// As this test reads the flags (danger, highlighted, enabled), a danger row looks like a normal
// row until it is highlighted. Then it shows the danger colour on fillHover, while a highlighted
// normal row is white on accent. A disabled row uses textQuaternary.
TEST(Ds4MenuColorsTest, DangerLooksNormalUntilHighlighted)
{
    const Ds4Colors &c = Ds4Theme::forAppearance(Ds4Appearance::dark).colors();
    EXPECT_EQ(ds4MenuItemColors(c, true, false, true).text, ds4MenuItemColors(c, false, false, true).text);
    EXPECT_EQ(ds4MenuItemColors(c, true, true, true).text, QColor(c.danger));
    EXPECT_EQ(ds4MenuItemColors(c, true, true, true).background, QColor(c.fillHover));
    EXPECT_EQ(ds4MenuItemColors(c, false, true, true).text, QColor(Qt::white));
    EXPECT_EQ(ds4MenuItemColors(c, false, true, true).background, QColor(c.accent));
    EXPECT_EQ(ds4MenuItemColors(c, false, false, false).text, QColor(c.textQuaternary));
}

// Every menu opens at window point (790,590), near the bottom-right corner, and each value it
// reports is added to `results`. TearDown deletes any routes still attached to the window before
// the base teardown runs.
class Ds4MenuRouteTest : public Ds4Test {
protected:
    void SetUp() override
    {
        Ds4Test::SetUp();
        window.resize(800, 600);
        showActive(&window);
    }
    void TearDown() override
    {
        for (auto *r : Ds4OverlayRoute::routesOf(&window))
            delete r;
        Ds4Test::TearDown();
    }
    Ds4OverlayRoute *open(const QList<Entry> &entries, const QString &filter = {})
    {
        return showDs4Menu(
            &window, window.mapToGlobal(QPoint(790, 590)), entries, [this](const QVariant &v) { results.append(v); },
            filter);
    }
    QWidget window;
    QList<QVariant> results;
};

// Opened at the corner, the content ends exactly at (790,590), so it flipped up and to the left.
// Up from nothing reaches Delete, and Space chooses it.
TEST_F(Ds4MenuRouteTest, OpensUpLeftAndChoosesWithKeys)
{
    auto *route = open(sample());
    const QRect r = route->contentRect();
    EXPECT_EQ(r.right() + 1, 790);
    EXPECT_EQ(r.bottom() + 1, 590);
    QWidget *focus = QApplication::focusWidget();
    key(focus, QEvent::KeyPress, Qt::Key_Up);
    key(focus, QEvent::KeyPress, Qt::Key_Space);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], QVariant(4));
}

// Two clicks on Paste's row report only one value, since the model accepts just the first choice.
TEST_F(Ds4MenuRouteTest, DoubleClickReturnsOnlyTheFirstValue)
{
    auto *route = open(sample());
    QWidget *row = route->findChild<QWidget *>(QStringLiteral("ds4-menu-item-3"));
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    EXPECT_EQ(results, QList<QVariant>{QVariant(3)});
}

// With a filter field, the field takes focus and a typed space goes into the text instead of
// choosing. "m 7" matches only "Item 7", and Return chooses that highlight.
TEST_F(Ds4MenuRouteTest, FilterFieldTakesSpaceAndReturnChoosesHighlight)
{
    QList<Entry> entries;
    for (int i = 0; i < 9; ++i)
        entries.append(Entry::action(i, QStringLiteral("Item %1").arg(i)));
    auto *route = open(entries, QStringLiteral("Filter"));
    auto *field = route->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("m 7"));
    EXPECT_EQ(field->text(), QStringLiteral("m 7"));
    EXPECT_TRUE(results.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(results, QList<QVariant>{QVariant(7)});

    results.clear();
    route = open(entries, QStringLiteral("Filter"));
    field = route->findChild<QLineEdit *>();
    // With no match, Return chooses nothing. Escape then closes the menu and reports an invalid
    // QVariant as the dismissal.
    QTest::keyClicks(field, QStringLiteral("none"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(results.isEmpty());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(results.size(), 1);
    EXPECT_FALSE(results[0].isValid());
}

// The filter field appears only above eight choices. The menu opens with its top-left at the
// button's bottom-left. While it is open, a second click is ignored. Escape runs the done
// callback, which clears the button's open state.
TEST_F(Ds4MenuRouteTest, PopUpButtonFilterAboveEightChoicesAndOpenState)
{
    for (int n : {8, 9}) {
        SCOPED_TRACE(n);
        QList<QVariant> choices;
        for (int i = 0; i < n; ++i)
            choices.append(i);
        Ds4OverlayRoute *route = nullptr;
        auto *button = new Ds4PopUpButton(QStringLiteral("Choose"), [&](Ds4PopUpButton *b, auto done) {
            route = showDs4PopUpMenu(
                b, [](const QVariant &v) { return v.toString(); }, 2, choices, [done](const QVariant &) { done(); });
        });
        button->setParent(&window);
        button->move(20, 20);
        button->show();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        ASSERT_TRUE(route);
        EXPECT_TRUE(button->isOpen());
        EXPECT_EQ(route->contentRect().topLeft(), QPoint(20, 20 + button->height()));
        EXPECT_EQ(route->findChild<QLineEdit *>() != nullptr, n > 8);
        auto *again = route;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(route, again) << "a second press while open is ignored";
        key(QApplication::focusWidget(), QEvent::KeyPress, Qt::Key_Escape);
        EXPECT_FALSE(button->isOpen());
        // The route and button are deleted at the end of each pass, so the next pass starts with
        // no menu open.
        delete route;
        delete button;
    }
}

// Outside a design-system scope the platform menu is used. Its labels are
// drawn in their tone's colour: a danger action in red, a normal one near
// white, a disabled one grey whatever its tone.
TEST_F(Ds4MenuRouteTest, FallbackMenuDrawsEachLabelInItsToneColour)
{
    struct Case {
        const char *name;
        bool enabled;
        TavixContextMenuActionTone tone;
        QRgb expected;
    };
    const Case cases[] = {
        {"normal", true, TavixContextMenuActionTone::normal, 0xF3F6FA},
        {"danger", true, TavixContextMenuActionTone::danger, 0xE06C75},
        {"danger, disabled", false, TavixContextMenuActionTone::danger, 0x7C8695},
        {"normal, disabled", false, TavixContextMenuActionTone::normal, 0x7C8695},
    };
    QList<Entry> entries;
    for (const Case &c : cases)
        entries.append(Entry::action(QString::fromLatin1(c.name), QStringLiteral("Remove from playlist"), false,
                                     c.enabled, c.tone));
    // The window is outside any design-system scope, so showTavixContextMenu falls back to the
    // platform QMenu.
    ASSERT_FALSE(Ds4Scope::contains(&window));
    showTavixContextMenu(&window, window.mapToGlobal(QPoint(20, 20)), entries, [](const QVariant &) {});
    auto *menu = window.findChild<QMenu *>();
    ASSERT_TRUE(menu);
    // Pending events are processed so the menu is laid out and painted before it is grabbed.
    QCoreApplication::processEvents();
    const QImage image = menu->grab().toImage();
    const QColor surface = QColor::fromRgb(0x171C23);
    const auto distance = [](const QColor &a, const QColor &b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    // Action i matches case i because the entries were added in case order with no dividers.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(tavixFallbackMenuLabelColor(cases[i].enabled, cases[i].tone), QColor::fromRgb(cases[i].expected));
        // The ink of the label: the pixel of the row farthest from the surface.
        const QRect row = menu->actionGeometry(menu->actions().at(i));
        QColor ink = surface;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                if (const QColor px = image.pixelColor(x, y); distance(px, surface) > distance(ink, surface))
                    ink = px;
        // The tolerance of 24 per channel allows for antialiased text, whose darkest pixel may not
        // hit the exact colour.
        EXPECT_LE(distance(ink, QColor::fromRgb(cases[i].expected)), 24) << ink.name().toStdString();
    }
    // The menu is closed and its events flushed so nothing is left open when the fixture tears
    // down.
    menu->close();
    QCoreApplication::processEvents();
}

// Menus grow with the shell zoom: rows, the filter field and the width limits
// are design units, so a zoomed menu keeps its text inside its rows.
TEST_F(Ds4MenuRouteTest, MenuMetricsFollowTheZoom)
{
    // At the smallest, normal and largest zoom, rows and the filter bar are ds4PxCeil(28) high.
    // The width stays between 160 and 232 design units, with one pixel of room for rounding, and a
    // body-font line fits in a row.
    for (const double zoom : {Ds4Environment::kMinScale, 1.0, Ds4Environment::kMaxScale}) {
        SCOPED_TRACE(zoom);
        Ds4Environment::instance().setScale(zoom);
        Ds4MenuBody body(sample(), QStringLiteral("Filter"), 232, {}, {});
        EXPECT_EQ(body.row(0)->height(), ds4PxCeil(28));
        EXPECT_EQ(body.filterField()->parentWidget()->height(), ds4PxCeil(28));
        EXPECT_GE(body.sizeHint().width(), ds4PxCeil(160) - 1);
        EXPECT_LE(body.sizeHint().width(), ds4PxCeil(232));
        const QFontMetricsF fm(ds4Font(Ds4Type::body));
        EXPECT_GE(body.row(0)->height(), fm.height()) << "the label fits its row";
    }
    // A menu built at one zoom follows a change to another.
    Ds4Environment::instance().setScale(1.0);
    Ds4MenuBody body(sample(), QString(), 232, {}, {});
    Ds4Environment::instance().setScale(1.4);
    EXPECT_EQ(body.row(0)->height(), ds4PxCeil(28));
}

// Metrics depend on size and the boolean variant; at mini size the variant makes the button 22
// tall instead of 20.
TEST(Ds4PopUpButtonMetricsTest, BySizeAndVariant)
{
    EXPECT_EQ(Ds4PopUpButton::metrics(Ds4ControlSize::mini, false).height, 20);
    EXPECT_EQ(Ds4PopUpButton::metrics(Ds4ControlSize::mini, true).height, 22);
    EXPECT_EQ(Ds4PopUpButton::metrics(Ds4ControlSize::small, false).radius, 6);
    EXPECT_EQ(Ds4PopUpButton::metrics(Ds4ControlSize::large, true).padLeft, 10);
}

} // namespace
} // namespace tavix::ds4::test

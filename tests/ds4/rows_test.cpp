// Tree rows, selectable, navigation and toggle rows, the layer stack and the
// media items: presses, selection, keyboard and the chevron's turn.
#include "ds4/rows.h"
#include "ds4/tiles.h"
#include "ds4_fixture.h"

#include <QLabel>
#include <QTest>

namespace tavix::ds4::test {
namespace {

TEST(Ds4RowFrameTest, BackgroundRulesInOrder)
{
    // Colours come straight from the light theme, with no widget involved.
    const Ds4Colors &c = Ds4Theme::forAppearance(Ds4Appearance::light).colors();
    struct Case {
        bool selected, pressed, expanded, flat, hovered;
        QColor want;
    };
    // The order of precedence is selected, then pressed, then expanded (unless flat), then
    // hovered, then transparent.
    const Case cases[] = {
        {true, true, true, false, true, c.accentSubtle}, // selected wins over everything
        {false, true, true, false, true, c.fillPressed}, // then pressed
        {false, false, true, false, true, c.fill},       // then expanded (not flat)
        {false, false, true, true, true, c.surfaceAlt},  // a flat expanded row only hovers
        {false, false, false, false, true, c.surfaceAlt}, {false, false, false, false, false, Qt::transparent},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.selected << k.pressed << k.expanded << k.flat << k.hovered);
        EXPECT_EQ(ds4RowFrameBackground(c, k.selected, k.pressed, k.expanded, k.flat, k.hovered), k.want);
    }
}

class Ds4RowsTest : public Ds4Test {
protected:
    // These helpers use fixed ids s1 and g1, which show up in the object names checked below.
    static Ds4TreeChildRow::Fields child(Ds4TreeItemStatus status = Ds4TreeItemStatus::none)
    {
        Ds4TreeChildRow::Fields f;
        f.id = QStringLiteral("s1");
        f.title = QStringLiteral("Amazing grace");
        f.status = status;
        return f;
    }
    static Ds4TreeRow::Fields group(bool leaf = false)
    {
        Ds4TreeRow::Fields f;
        f.id = QStringLiteral("g1");
        f.title = QStringLiteral("Sunday");
        f.leaf = leaf;
        return f;
    }
};

TEST_F(Ds4RowsTest, PressSelectsAtOnceAndAQuickSecondPressActs)
{
    struct Case {
        int gapMs;
        bool keyboard;
        int doubles;
    };
    // Gaps of 200 and 274 ms count as a double press, and 275 and 300 ms by mouse do not. A Return
    // key press counts the same as a click.
    const Case cases[] = {{200, false, 1}, {300, false, 0}, {200, true, 1}, {274, true, 1}, {275, false, 0}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.gapMs << (k.keyboard ? " keys" : " mouse"));
        // A fresh row is built for each case, so no earlier press can pair up with these.
        Ds4TreeChildRow row(child());
        row.resize(240, 28);
        int taps = 0, doubles = 0;
        row.setOnTap([&] { ++taps; });
        row.onDoubleTap = [&] { ++doubles; };
        // A press is either Return or a left click at (40, 14), inside the 240x28 row.
        auto press = [&] {
            if (k.keyboard)
                QTest::keyClick(&row, Qt::Key_Return);
            else
                QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(40, 14));
        };
        press();
        EXPECT_EQ(taps, 1) << "selected at once, nothing waits for a second press";
        clock.advance(k.gapMs);
        press();
        EXPECT_EQ(taps, 2);
        EXPECT_EQ(doubles, k.doubles);
    }
}

TEST_F(Ds4RowsTest, SecondaryPressReportsPositionWithoutSelecting)
{
    for (bool withTap : {true, false}) {
        SCOPED_TRACE(withTap);
        Ds4TreeChildRow row(child());
        row.resize(240, 28);
        int taps = 0;
        QPoint at;
        if (withTap)
            row.setOnTap([&] { ++taps; });
        row.onSecondaryTap = [&](const QPoint &p) { at = p; };
        // A right press reports its point mapped to global coordinates and does not call the tap
        // handler.
        QTest::mousePress(&row, Qt::RightButton, {}, QPoint(50, 10));
        EXPECT_EQ(at, row.mapToGlobal(QPoint(50, 10)));
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(50, 10));
        EXPECT_EQ(taps, withTap ? 1 : 0);
        // Whether the row takes focus follows whether a tap handler exists.
        EXPECT_EQ(row.focusPolicy() != Qt::NoFocus, withTap) << "a row without a tap handler is not interactive";
    }
}

TEST_F(Ds4RowsTest, ChildRowLabelsAndBar)
{
    struct Case {
        Ds4TreeItemStatus status;
        const char *label;
    };
    // none and current give the title alone. live and next add a suffix after a comma.
    const Case cases[] = {{Ds4TreeItemStatus::none, "Amazing grace"},
                          {Ds4TreeItemStatus::current, "Amazing grace"},
                          {Ds4TreeItemStatus::live, "Amazing grace, live"},
                          {Ds4TreeItemStatus::next, "Amazing grace, up next"}};
    for (const Case &k : cases) {
        Ds4TreeChildRow row(child(k.status));
        EXPECT_EQ(row.accessibleName(), QString::fromUtf8(k.label));
        EXPECT_EQ(row.objectName(), QStringLiteral("ds4-tree-child-s1"));
    }
    auto f = child();
    // Without a groupColor there is no bar, so barRect is empty.
    EXPECT_TRUE(Ds4TreeChildRow(f).barRect().isEmpty());
    f.groupColor = QColor(Qt::blue);
    for (bool indented : {false, true}) {
        f.indented = indented;
        Ds4TreeChildRow row(f);
        row.resize(240, 28);
        // The bar is 4x14 at y = 7, centred in the 28-pixel height (7 + 14 + 7). It sits at x =
        // 26, or 30 when indented.
        EXPECT_EQ(row.barRect(), QRectF(indented ? 30 : 26, 7, 4, 14));
    }
}

TEST_F(Ds4RowsTest, ChevronTogglesWithoutSelectingTheRow)
{
    Ds4TreeRow row(group());
    row.resize(240, 28);
    int taps = 0, toggles = 0;
    row.setOnTap([&] { ++taps; });
    // toggle() is the chevron's own pressable, named with the row id g1.
    Ds4Pressable *toggle = row.toggle();
    EXPECT_EQ(toggle->objectName(), QStringLiteral("ds4-tree-row-toggle-g1"));
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Expand Sunday"));
    // Without a toggle handler the chevron is only drawn: the press selects the row.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    row.setOnToggle([&] {
        ++toggles;
        row.setExpanded(!row.isExpanded());
    });
    clock.advance(400);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(taps, 1) << "the chevron's press is its own";
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Collapse Sunday"));
    // Space on the chevron works like a click, and the handler collapses the row again.
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(row.isExpanded());

    Ds4TreeRow leaf(group(true));
    EXPECT_TRUE(leaf.toggle()->isHidden()) << "a leaf keeps an empty slot";
}

TEST_F(Ds4RowsTest, ChevronTurnsOnTheSpringAndKeepsItsVelocity)
{
    Ds4TreeRow row(group());
    row.resize(240, 28);
    row.show();
    // chevronTurn is 0 when collapsed and 1 when expanded.
    EXPECT_EQ(row.chevronTurn(), 0);
    row.setExpanded(true);
    clock.advance(80);
    const double mid = row.chevronTurn();
    EXPECT_GT(mid, 0.05);
    EXPECT_LT(mid, 1);
    // Toggled back mid-flight: it turns back from where it is, not from 1.
    row.setExpanded(false);
    clock.advance(16);
    // Reversed after 16 ms, it stays above 0.8 of mid because the forward velocity is kept.
    EXPECT_GT(row.chevronTurn(), mid * 0.8) << "the forward velocity carries over";
    clock.advance(1000);
    EXPECT_EQ(row.chevronTurn(), 0);

    Ds4Environment::instance().setReducedMotionOverride(true);
    row.setExpanded(true);
    EXPECT_EQ(row.chevronTurn(), 1) << "reduced motion turns at once";
}

TEST_F(Ds4RowsTest, SelectableRowTapsHoversAndShowsTheBar)
{
    auto *label = new QLabel(QStringLiteral("Row"));
    Ds4SelectableRow row(label, 28, 8, QMargins(8, 0, 8, 0));
    row.resize(200, 28);
    row.show();
    const Ds4Colors &c = ds4ColorsOf(&row);
    // A synthetic enter event makes the row hovered without moving a real mouse.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&row, &enter);
    EXPECT_EQ(row.currentFill(), QColor(Qt::transparent)) << "no hover without a tap handler";
    int taps = 0;
    // onTap is a plain field, yet the fill changes to surfaceAlt as soon as it is set, because the
    // row is still hovered.
    row.onTap = [&] { ++taps; };
    EXPECT_EQ(row.currentFill(), QColor(c.surfaceAlt));
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 14));
    EXPECT_EQ(taps, 1);
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(20, 14));
    // Releasing at x = 400, past the 200-pixel width, cancels the tap.
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(400, 14));
    EXPECT_EQ(taps, 1) << "released outside: no tap";
    EXPECT_FALSE(row.selectedBar()->isVisible());
    row.setSelected(true);
    EXPECT_EQ(row.currentFill(), QColor(c.accentSubtle));
    EXPECT_TRUE(row.selectedBar()->isVisible());
    // The selected bar is 2x16 at the left edge, centred in 28 (6 + 16 + 6).
    EXPECT_EQ(row.selectedBar()->geometry(), QRect(0, 6, 2, 16));
    // Selecting the row also sets the label's font to DemiBold.
    EXPECT_EQ(label->font().weight(), QFont::DemiBold) << "labels take the selected row's weight";
}

TEST_F(Ds4RowsTest, NavRowFillFollowsState)
{
    Ds4NavRow row(QStringLiteral("songs"), 0, QStringLiteral("Songs"), false);
    row.resize(180, 28);
    const Ds4Colors &c = ds4ColorsOf(&row);
    EXPECT_EQ(row.objectName(), QStringLiteral("ds4-nav-row-songs"));
    int taps = 0;
    row.setOnTap([&] { ++taps; });
    struct Case {
        bool selected;
        std::optional<Ds4PressState> state;
        QColor fill;
    };
    // A nullopt state forces nothing and gives transparent. Forced hover gives surfaceAlt, and
    // forced press gives fillPressed. When selected, accentSubtle overrides the press.
    const Case cases[] = {
        {false, std::nullopt, Qt::transparent},
        {false, Ds4PressState{true, false, false, true}, c.surfaceAlt},
        {false, Ds4PressState{true, true, false, true}, c.fillPressed},
        {true, Ds4PressState{true, true, false, true}, c.accentSubtle},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.selected << bool(k.state));
        row.setSelected(k.selected);
        row.setDisplayState(k.state);
        EXPECT_EQ(row.targetFill(), k.fill);
        // isVisibleTo(&row) is used because the row is never shown.
        EXPECT_EQ(row.selectedBar()->isVisibleTo(&row), k.selected);
    }
    // Forcing is cleared before the key press, so Space goes through the real tap path.
    row.setDisplayState(std::nullopt);
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_EQ(taps, 1);
}

TEST_F(Ds4RowsTest, ToggleRowReportsTheInvertedValue)
{
    Ds4ToggleRow row(QStringLiteral("Loop"), QStringLiteral("Start again"), false);
    row.resize(240, 36);
    row.show();
    std::vector<bool> reported;
    EXPECT_NE(row.focusPolicy(), Qt::NoFocus) << "always enabled, even before a handler is set";
    // This click happens before any handler is set, so nothing is recorded for it.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 10)); // no handler yet: nothing to report
    // The handler writes the reported value back, so each press reports the inverse of the current
    // value: false becomes true, then true becomes false.
    row.onChanged = [&](bool v) {
        reported.push_back(v);
        row.setValue(v);
    };
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    // Changing from false to true slides the knob, which sits between 0 and 1 at 40 ms and at 1
    // once settled.
    row.setValue(true);
    clock.advance(40);
    EXPECT_GT(row.knobPosition(), 0);
    EXPECT_LT(row.knobPosition(), 1) << "the knob slides";
    clock.advance(1000);
    EXPECT_EQ(row.knobPosition(), 1);
}

TEST_F(Ds4RowsTest, LayerRowsClearOnlyWhenOccupied)
{
    int textCleared = 0, mediaCleared = 0, headerText = 0;
    // Text has a current item, "Verse 1", while Media has std::nullopt. The next two callbacks are
    // the header text clear and one that is not checked.
    Ds4LayerStack stack(
        {{QStringLiteral("Text"), QStringLiteral("F1"), 0, QStringLiteral("Verse 1"), [&] { ++textCleared; }},
         {QStringLiteral("Media"), QString(), 0, std::nullopt, [&] { ++mediaCleared; }}},
        [&] { ++headerText; }, [] {});
    stack.resize(460, 120);
    stack.show();
    auto *text = stack.findChild<Ds4Pressable *>(QStringLiteral("ds4-layer-clear-Text"));
    auto *media = stack.findChild<Ds4Pressable *>(QStringLiteral("ds4-layer-clear-Media"));
    ASSERT_TRUE(text && media);
    ASSERT_NE(stack.findChild<QWidget *>(QStringLiteral("ds4-layer-Media")), nullptr);
    EXPECT_EQ(media->accessibleName(), QStringLiteral("Clear Media"));
    // The Media clear button cannot be pressed, so clicking it leaves mediaCleared at 0.
    EXPECT_FALSE(media->isInteractive()) << "an empty layer has nothing to clear";
    QTest::mouseClick(media, Qt::LeftButton);
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_EQ(mediaCleared, 0);
    EXPECT_EQ(textCleared, 1);
    // The header's text-clear button is found by object name.
    QTest::mouseClick(stack.findChild<QWidget *>(QStringLiteral("ds4-layer-stack-clear-text")), Qt::LeftButton);
    EXPECT_EQ(headerText, 1);
}

TEST_F(Ds4RowsTest, ClearAllArmsOnAFirstPressAndFiresOnTheSecond)
{
    // The armed caption mentions the shortcut only when one is given.
    EXPECT_EQ(clearAllArmedLabel(), QStringLiteral("Press again to clear all"));
    EXPECT_EQ(clearAllArmedLabel(QStringLiteral("Ctrl+K")), QStringLiteral("Press Ctrl+K again to clear all"));
    int cleared = 0;
    Ds4ClearAllButton button([&] { ++cleared; }, QStringLiteral("Ctrl+K"));
    showActive(&button);
    Ds4HoldButton *hold = button.holdButton();
    EXPECT_EQ(hold->objectName(), QStringLiteral("ds4-layer-stack-clear-all"));
    // The first click only arms the button and changes its caption. Events are processed so that
    // any queued work runs before the check.
    QTest::mouseClick(hold, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(button.caption(), QStringLiteral("Press Ctrl+K again to clear all"));
    clock.advance(300);
    // A second click 300 ms later fires the clear once and empties the caption.
    QTest::mouseClick(hold, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(button.caption(), QString());
}

// The three tile kinds share the press model and the idle border.
TEST_F(Ds4RowsTest, MediaItemsShareTheTilePressModel)
{
    Ds4MediaCard::Fields f;
    f.title = QStringLiteral("clip.mp4");
    f.duration = QStringLiteral("0:42");
    // unique_ptr frees both widgets when the test ends.
    auto card = std::make_unique<Ds4MediaCard>(f);
    card->resize(168, card->heightForWidth(168));
    auto tile = std::make_unique<Ds4MediaTile>(f);
    // Both are cast to the shared Ds4TileBody base so that one loop covers them.
    for (Ds4TileBody *body : {static_cast<Ds4TileBody *>(card.get()), static_cast<Ds4TileBody *>(tile.get())}) {
        SCOPED_TRACE(body->objectName().toStdString());
        int taps = 0, doubles = 0;
        QObject::connect(body, &Ds4Pressable::tapped, [&] { ++taps; });
        body->onDoubleTap = [&] { ++doubles; };
        // Two clicks 200 ms apart count as two taps and one double press, as for tree rows.
        QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(20, 20));
        clock.advance(200);
        QTest::mouseClick(body, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(taps, 2);
        EXPECT_EQ(doubles, 1);
        EXPECT_TRUE(body->drawsSeparatorBorder());
        clock.advance(1000);
    }
    // The tile has a fixed size of 108x82, with a 100x56 picture inset 4 pixels from the top left.
    EXPECT_EQ(tile->size(), QSize(108, 82));
    EXPECT_EQ(tile->pictureRect(), QRectF(4, 4, 100, 56));
    EXPECT_TRUE(card->checkBadgeRect().isEmpty());
    const QRectF pic = card->pictureRect();
    // The duration badge sits 4 pixels inside the picture's bottom-right corner.
    EXPECT_EQ(pic.bottom() - card->durationBadgeRect().bottom(), 4);
    EXPECT_EQ(pic.right() - card->durationBadgeRect().right(), 4);
    f.selected = true;
    Ds4MediaCard selected(f);
    selected.resize(168, selected.heightForWidth(168));
    // A selected card shows an 18x18 check badge at (8, 8) and drops the separator border.
    EXPECT_EQ(selected.checkBadgeRect(), QRectF(8, 8, 18, 18));
    EXPECT_FALSE(selected.drawsSeparatorBorder());
}

TEST_F(Ds4RowsTest, ToolbarGroupIsAPillOfTools)
{
    // A group of two tools is 36 pixels high, with 2 pixels between them.
    Ds4ToolbarGroup group({new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b"))});
    group.adjustSize();
    EXPECT_EQ(group.height(), 36);
    EXPECT_EQ(group.layout()->spacing(), 2);
}

} // namespace
} // namespace tavix::ds4::test

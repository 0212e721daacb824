// Transport bar, zoom control, preview monitor and monitor message.
#include "ds4/assets.h"
#include "ds4/monitors.h"
#include "ds4_fixture.h"

#include <QTest>

namespace tavix::ds4::test {
namespace {

// Adds nothing to Ds4Test, so every test here runs with its setup unchanged.
class Ds4MonitorsTest : public Ds4Test {};

TEST_F(Ds4MonitorsTest, TransportButtonsFollowTheirCallbacks)
{
    // Each case says which of the three transport callbacks is given, so each button can be
    // checked both with and without its handler.
    struct Case {
        bool previous, go, next;
    };
    // The cases are all three given, all but previous, previous only, and none at all.
    const Case cases[] = {{true, true, true}, {false, true, true}, {true, false, false}, {false, false, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.previous << k.go << k.next);
        // The lambdas capture these counters by reference, so the counters must outlive the bar,
        // which is destroyed at the end of each pass.
        int previous = 0, go = 0, next = 0;
        Ds4TransportBar::Fields f;
        f.goLabel = QStringLiteral("Go");
        f.goDetail = QStringLiteral("Verse 3");
        if (k.previous)
            f.onPrevious = [&] { ++previous; };
        if (k.go)
            f.onGo = [&] { ++go; };
        if (k.next)
            f.onNext = [&] { ++next; };
        Ds4TransportBar bar(f);
        bar.resize(360, 60);
        bar.show();
        // The static_casts assume previousButton() and goButton() return these concrete classes,
        // because the accessors only hand back Ds4Pressable pointers and glyphColor and
        // currentFill belong to the subclasses.
        auto *prev = static_cast<Ds4TransportStepButton *>(bar.previousButton());
        auto *goButton = static_cast<Ds4TransportGoButton *>(bar.goButton());
        EXPECT_EQ(prev->objectName(), QStringLiteral("ds4-transport-previous"));
        // The accessible name joins goLabel and goDetail with a comma and a space, so "Go" and
        // "Verse 3" give "Go, Verse 3".
        EXPECT_EQ(goButton->accessibleName(), QStringLiteral("Go, Verse 3"));
        // Every button is clicked even when it has no handler, so the counts below prove that a
        // button without a callback calls nothing.
        for (Ds4Pressable *b : {bar.previousButton(), bar.goButton(), bar.nextButton()})
            QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(previous, k.previous ? 1 : 0);
        EXPECT_EQ(go, k.go ? 1 : 0);
        EXPECT_EQ(next, k.next ? 1 : 0);
        const Ds4Colors &c = ds4ColorsOf(&bar);
        // With a previous handler the glyph uses c.text, and without one it uses c.textQuaternary,
        // so a step button with nothing to do is drawn fainter.
        EXPECT_EQ(prev->glyphColor(), k.previous ? QColor(c.text) : QColor(c.textQuaternary));
        // An idle Go button with a handler is filled with accent, and without one it falls back to
        // the neutral fill.
        EXPECT_EQ(goButton->currentFill(), k.go ? QColor(c.accent) : QColor(c.fill));
        // The tooltips are fixed text and are the same whether or not a callback was given.
        EXPECT_EQ(prev->toolTip(), QStringLiteral("Previous slide"));
        EXPECT_EQ(bar.nextButton()->toolTip(), QStringLiteral("Next slide"));
    }
}

TEST_F(Ds4MonitorsTest, GoButtonColoursByState)
{
    Ds4TransportGoButton go(QStringLiteral("Go"), {}, 0);
    // The empty handler makes the button interactive, so the accent colours below apply instead of
    // the plain fill.
    go.setOnTap([] {});
    const Ds4Colors &c = ds4ColorsOf(&go);
    // The Ds4PressState fields are given by position, and only the first two change, stepping from
    // idle to hover to pressed.
    const std::pair<Ds4PressState, QColor> cases[] = {{{false, false, false, true}, c.accent},
                                                      {{true, false, false, true}, c.accentHover},
                                                      {{true, true, false, true}, c.accentPressed}};
    for (const auto &[state, fill] : cases) {
        // setDisplayState forces a state without sending mouse events, so currentFill can be read
        // for each state directly.
        go.setDisplayState(state);
        EXPECT_EQ(go.currentFill(), fill);
    }
}

// The caller keeps the zoom level: it steps it, clamps it and leaves out the
// callback of a button at a limit. The control must call exactly what it got.
TEST_F(Ds4MonitorsTest, ZoomStepsThroughTheCallerAndDisablesAtLimits)
{
    // Zoom levels in percent. Index 2 (100%) is both the starting level and the level that reset
    // returns to.
    const QList<int> steps{50, 75, 100, 150, 200};
    int at = 2;
    Ds4ZoomControl *control = nullptr;
    // fields is recursive: each callback moves at, rebuilds Fields from the new index and pushes
    // them into the control with setFields. The callbacks go through control, which is set only
    // after zoom is built, so no callback may run before then.
    std::function<Ds4ZoomControl::Fields()> fields = [&] {
        Ds4ZoomControl::Fields f;
        f.label = QStringLiteral("%1%").arg(steps[at]);
        // At index 0 onZoomOut stays empty, and the control must show that as a zoom-out button
        // that cannot be pressed.
        if (at > 0)
            f.onZoomOut = [&] { --at, control->setFields(fields()); };
        if (at < steps.size() - 1)
            f.onZoomIn = [&] { ++at, control->setFields(fields()); };
        // Reset is always given, so the value button can be pressed at every level.
        f.onReset = [&] { at = 2, control->setFields(fields()); };
        return f;
    };
    Ds4ZoomControl zoom(fields());
    control = &zoom;
    zoom.show();
    struct Case {
        Ds4Pressable *button;
        const char *label;
        bool outEnabled, inEnabled;
    };
    // The cases run in order from index 2. Two zoom-ins reach 200%, and a third press does
    // nothing. Reset goes back to 100%. Two zoom-outs then reach 50%, and a last press at that
    // limit also does nothing.
    const Case cases[] = {
        {zoom.zoomInButton(), "150%", true, true},  {zoom.zoomInButton(), "200%", true, false},
        {zoom.zoomInButton(), "200%", true, false}, // at the limit a press does nothing
        {zoom.valueButton(), "100%", true, true},   {zoom.zoomOutButton(), "75%", true, true},
        {zoom.zoomOutButton(), "50%", false, true}, {zoom.zoomOutButton(), "50%", false, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.label);
        QTest::mouseClick(k.button, Qt::LeftButton);
        EXPECT_EQ(zoom.label(), QString::fromLatin1(k.label));
        EXPECT_EQ(zoom.zoomOutButton()->isInteractive(), k.outEnabled);
        EXPECT_EQ(zoom.zoomInButton()->isInteractive(), k.inEnabled);
    }
    // The value button is at least 36 pixels wide, whatever its label.
    EXPECT_GE(zoom.valueButton()->sizeHint().width(), 36);
}

TEST_F(Ds4MonitorsTest, PreviewMonitorFramesItsPicture)
{
    // ratio is the requested aspect ratio. The expected heights show that 0 and -1 both fall back
    // to 16:9.
    struct Case {
        double ratio;
        bool compact;
        double pictureHeight;
        double chipInset;
    };
    // At a width of 320 the picture is 312 wide, so 16:9 gives 312 * 9 / 16 = 175.5 and 4:3 gives
    // 312 * 3 / 4 = 234. Compact mode moves the chip from 8 to 4 pixels in from the picture's
    // corner.
    const Case cases[] = {{0, false, 312 * 9.0 / 16, 8}, {-1, true, 312 * 9.0 / 16, 4}, {4.0 / 3, false, 234, 8}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.ratio << k.compact);
        Ds4PreviewMonitor::Fields f;
        f.id = QStringLiteral("program");
        f.picture = new QWidget;
        f.tally = Ds4Tally::live;
        f.label = QStringLiteral("Program");
        f.aspectRatio = k.ratio;
        f.compact = k.compact;
        Ds4PreviewMonitor m(f);
        // The monitor is sized from its own heightForWidth, so the height checked below is the
        // height it asks for.
        m.resize(320, m.heightForWidth(320));
        m.show();
        EXPECT_EQ(m.objectName(), QStringLiteral("ds4-preview-monitor-program"));
        EXPECT_DOUBLE_EQ(m.pictureRect().height(), k.pictureHeight);
        // The picture widget is placed exactly on pictureRect, rounded to whole pixels.
        EXPECT_EQ(m.picture()->geometry(), m.pictureRect().toRect());
        EXPECT_EQ(m.chipRect().topLeft() - m.pictureRect().topLeft(), QPointF(k.chipInset, k.chipInset));
        // The height is the picture height plus fixed extras of 8, 6 and 16, rounded up. For 16:9
        // that is 175.5 + 30 = 205.5, which becomes 206.
        EXPECT_EQ(m.height(), int(std::ceil(k.pictureHeight + 8 + 6 + 16)));
    }
}

TEST_F(Ds4MonitorsTest, PreviewMonitorIsPressableOnlyWithAHandler)
{
    Ds4PreviewMonitor::Fields f;
    f.id = QStringLiteral("p");
    f.picture = new QWidget;
    f.label = QStringLiteral("Preview");
    Ds4PreviewMonitor m(f);
    m.resize(320, m.heightForWidth(320));
    m.show();
    // No handler was given, so the monitor starts out non-interactive.
    EXPECT_FALSE(m.isInteractive());
    EXPECT_TRUE(m.accessibleName().isEmpty()) << "no semantics of its own";
    int presses = 0;
    // Adding a handler later turns on the monitor's own accessible name, built from the label
    // followed by " monitor".
    m.setOnPressed([&] { ++presses; });
    EXPECT_EQ(m.accessibleName(), QStringLiteral("Preview monitor"));
    // A press over the picture reaches the monitor.
    QTest::mouseClick(&m, Qt::LeftButton, {}, m.pictureRect().center().toPoint());
    EXPECT_EQ(presses, 1);
    // Setting the tally to preview recolours the frame with previewFill.
    m.setTally(Ds4Tally::preview, true);
    EXPECT_EQ(m.frame()->style().color, QColor(ds4ColorsOf(&m).previewFill));
}

TEST_F(Ds4MonitorsTest, MonitorMessageContentAndScale)
{
    // An error message with an action shows the error marker child and uses a mini-sized action
    // button.
    Ds4MonitorMessage::Fields f;
    f.isError = true;
    f.message = QStringLiteral("Not connected");
    f.actionLabel = QStringLiteral("Retry");
    int actions = 0;
    f.onAction = [&] { ++actions; };
    Ds4MonitorMessage error(f);
    // Children are found by object name, so these names are part of what the tests depend on.
    EXPECT_NE(error.findChild<QWidget *>(QStringLiteral("ds4-monitor-error")), nullptr);
    auto *action = error.findChild<Ds4Button *>(QStringLiteral("ds4-monitor-action"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->size(), Ds4ControlSize::mini);
    error.resize(400, 300);
    error.show();
    // At 400x300 the content fits at full size, and the scale stays at 1 instead of growing to
    // fill the space.
    EXPECT_EQ(error.contentScale(), 1) << "never scaled up";
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(actions, 1);
    // Halving only the width, at the full hinted height, should give a scale of about 0.5, within
    // 0.02.
    error.resize(error.sizeHint().width() / 2, error.sizeHint().height());
    EXPECT_NEAR(error.contentScale(), 0.5, 0.02) << "scaled down to fit";

    // A non-error message with an icon shows no error marker and a small action button, and
    // alwaysDark forces the dark theme on its children.
    Ds4MonitorMessage::Fields quiet;
    quiet.icon = Ds4Glyph::eye;
    quiet.actionLabel = QStringLiteral("Open");
    quiet.alwaysDark = true;
    Ds4MonitorMessage dark(quiet);
    EXPECT_EQ(dark.findChild<QWidget *>(QStringLiteral("ds4-monitor-error")), nullptr);
    // No onAction is set here, yet the action button still exists because actionLabel is set.
    auto *open = dark.findChild<Ds4Button *>(QStringLiteral("ds4-monitor-action"));
    EXPECT_EQ(open->size(), Ds4ControlSize::small);
    EXPECT_EQ(ds4ThemeOf(open).appearance(), Ds4Appearance::dark) << "dark whatever the ambient theme";
}

TEST_F(Ds4MonitorsTest, OnAirBarIsAnnounced)
{
    // The four strings are passed in order. Only the object name, the accessible name and the
    // 24-pixel height hint are checked.
    Ds4OnAirBar bar(QStringLiteral("Amazing grace"), QStringLiteral("Verse 2"), QStringLiteral("10:42"),
                    QStringLiteral("Main"));
    EXPECT_EQ(bar.objectName(), QStringLiteral("ds4-on-air-bar"));
    EXPECT_EQ(bar.accessibleName(), QStringLiteral("On air"));
    EXPECT_EQ(bar.sizeHint().height(), 24);
}

} // namespace
} // namespace tavix::ds4::test

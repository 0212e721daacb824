/*
 * Tests the main-window side of the host in two layers. First, MainWindowGeometry's static helpers
 * are checked against tables of inputs: placement text decoding and encoding, the on-screen test,
 * and validation of size and fade arguments. Then a fixture shows a real TavixMainWindow and
 * drives it through a QtMainWindowChannel that holds the window's address. Each channel call must
 * either change the window as its arguments say, or refuse and leave the window as it was. The
 * last test deletes the window before using the channel, and each call it tries answers nothing or
 * false.
 */
#include "host/main_window.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace tavix::host;

namespace {

TEST(MainWindowGeometry, DecodesOnlyWellFormedPlacements)
{
    // A row gives a placement text and whether decode should accept it. Only accepted rows carry
    // the expected zoom flag and frame. The rows show the accepted form: four numbers, optionally
    // more, then "|z" followed by exactly 0 or 1. A fractional or negative origin is accepted.
    // Refused are: a missing suffix, "Z", "z2", "z01", a zero or negative size, three numbers, a
    // word or nan, and a bar inside the numbers.
    const struct {
        const char *text;
        bool valid;
        bool zoomed;
        QRectF frame;
    } cases[] = {
        {"120 180 1280 800 0 0 1920 1055 |z1", true, true, {120, 180, 1280, 800}},
        {"120 180 1280 800 |z0", true, false, {120, 180, 1280, 800}},
        {"-10.5 20 300 200|z0", true, false, {-10.5, 20, 300, 200}},
        {"120 180 1280 800 ", false},
        {"120 180 1280 800 |z2", false},
        {"120 180 1280 800 |Z1", false},
        {"120 180 1280 800 |z01", false},
        {"120 180 0 800 |z0", false},
        {"120 180 1280 |z0", false},
        {"a 180 1280 800 |z0", false},
        {"1|2 180 1280 800 |z0", false},
        {"nan 180 1280 800 |z0", false},
        {"120 180 1280 -800 |z0", false},
    };
    // Rows marked invalid leave zoomed and frame value-initialised, and the continue below keeps
    // them from being compared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = MainWindowGeometry::decode(QString::fromLatin1(c.text));
        // This is an ASSERT, not an EXPECT. If a valid row were refused, d would be empty and the
        // dereferences below would be undefined, so the test stops here instead.
        ASSERT_EQ(d.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(d->zoomed, c.zoomed);
        EXPECT_EQ(d->frame, c.frame);
    }
    // The descriptor is the text before the bar, kept verbatim with its trailing space. For "120
    // 180 1280 800 0 0 1920 1055 |z1" it is "120 180 1280 800 0 0 1920 1055 ".
    const auto d = MainWindowGeometry::decode("120 180 1280 800 0 0 1920 1055 |z1");
    EXPECT_EQ(d->descriptor, "120 180 1280 800 0 0 1920 1055 ");
    // encode writes x, y, width and height, then a space, then "|z" and 1 or 0. That output
    // decodes back to the same rectangle, as the next line checks.
    EXPECT_EQ(MainWindowGeometry::encode(QRect(1, -2, 30, 40), true), "1 -2 30 40 |z1");
    EXPECT_EQ(MainWindowGeometry::decode(MainWindowGeometry::encode(QRect(1, -2, 30, 40), false))->frame,
              QRectF(1, -2, 30, 40));
}

// A frame counts as visible only if one screen overlaps it by at least 160 wide and 120 high.
TEST(MainWindowGeometry, VisibleNeedsAnOverlapOf160By120)
{
    const QList<QRectF> screens{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    EXPECT_TRUE(MainWindowGeometry::placementVisible({100, 100, 800, 600}, screens));
    // Frame 1760,960 800x600 on screen 0,0 1920x1080 overlaps 1920-1760 = 160 wide and 1080-960 =
    // 120 high. That is exactly the minimum, so it passes.
    EXPECT_TRUE(MainWindowGeometry::placementVisible({1760, 960, 800, 600}, screens)); // 160 x 120 on the first
    // The overlap here is 100 by 900. The height is ample, but 100 is below the 160 width, so the
    // frame is not visible.
    EXPECT_FALSE(MainWindowGeometry::placementVisible({1820, 0, 100, 900}, {{0, 0, 1920, 1080}}));
    EXPECT_FALSE(MainWindowGeometry::placementVisible({5000, 5000, 800, 600}, screens));
    // With no screens at all, no frame can be visible.
    EXPECT_FALSE(MainWindowGeometry::placementVisible({0, 0, 800, 600}, {}));
}

TEST(MainWindowGeometry, ValidatesSizeAndFadeArguments)
{
    // centredSize accepts width and height given as int or double. It refuses a width of 0.5, a
    // width given as a string, and an argument that is not a map.
    EXPECT_EQ(MainWindowGeometry::centredSize(QVariantMap{{"width", 1280}, {"height", 800.0}}), QSizeF(1280, 800));
    EXPECT_FALSE(MainWindowGeometry::centredSize(QVariantMap{{"width", 0.5}, {"height", 600}}));
    EXPECT_FALSE(MainWindowGeometry::centredSize(QVariantMap{{"width", "1280"}, {"height", 600}}));
    EXPECT_FALSE(MainWindowGeometry::centredSize(QVariant(1280)));

    // fade needs both keys. An opacity of 1.5, a negative duration or a missing duration is
    // refused. durationSeconds is the milliseconds over 1000, so 200 gives 0.2.
    const auto f = MainWindowGeometry::fade(QVariantMap{{"opacity", 1}, {"durationMs", 200}});
    ASSERT_TRUE(f);
    EXPECT_DOUBLE_EQ(f->durationSeconds, 0.2);
    EXPECT_FALSE(MainWindowGeometry::fade(QVariantMap{{"opacity", 1.5}, {"durationMs", 200}}));
    EXPECT_FALSE(MainWindowGeometry::fade(QVariantMap{{"opacity", 1}, {"durationMs", -1}}));
    EXPECT_FALSE(MainWindowGeometry::fade(QVariantMap{{"opacity", 1}}));
}

// Members are initialised in declaration order, so the window exists before the channel takes its
// address. area is read from the primary screen when the fixture is built.
struct ChannelFixture : ::testing::Test {
    TavixMainWindow window;
    QtMainWindowChannel channel{&window};
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    void SetUp() override
    {
        // Each test starts from a small frame 10 pixels inside the available area. This geometry
        // is known, on screen, and different from anything the tests apply.
        window.setGeometry(area.x() + 10, area.y() + 10, 300, 200);
        window.show();
        // The ASSERT in SetUp aborts the test if the window is never exposed, so no channel call
        // runs against an unmapped window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(ChannelFixture, PlacementRoundTripsAndRefusesOffScreenFrames)
{
    // The placement is built from the available area's origin, so it lies on screen whatever the
    // desktop layout is.
    const QString placement = QStringLiteral("%1 %2 400 300 |z0").arg(area.x() + 20).arg(area.y() + 30);
    EXPECT_TRUE(channel.applyPlacement(placement));
    EXPECT_EQ(window.geometry(), QRect(area.x() + 20, area.y() + 30, 400, 300));
    // getPlacement gives back exactly the applied text, including " |z0", so encode and the
    // applied form agree.
    EXPECT_EQ(channel.getPlacement(), placement);

    const QRect before = window.geometry();
    // These are three refusals: a frame far past any screen, a zoom flag of 2, and a variant that
    // is not a string. None of them may move the window.
    EXPECT_FALSE(channel.applyPlacement(QStringLiteral("90000 90000 400 300 |z0")));
    EXPECT_FALSE(channel.applyPlacement(QStringLiteral("1 1 400 300 |z2")));
    EXPECT_FALSE(channel.applyPlacement(QVariant(42)));
    EXPECT_EQ(window.geometry(), before);
}

TEST_F(ChannelFixture, CentredSizeIsClampedToTheScreen)
{
    // A size larger than the screen is clamped, so the window ends up filling exactly the
    // available area.
    EXPECT_TRUE(channel.applyCentred(QVariantMap{{"width", 5000}, {"height", 5000}}));
    EXPECT_EQ(window.geometry(), area);
    // A size that fits is kept as given and centred horizontally on the available area.
    EXPECT_TRUE(channel.applyCentred(QVariantMap{{"width", 200.0}, {"height", 100}}));
    EXPECT_EQ(window.geometry().size(), QSize(200, 100));
    EXPECT_EQ(window.geometry().center().x(), area.center().x());
    EXPECT_FALSE(channel.applyCentred(QVariantMap{{"width", 0.5}, {"height", 600}}));
}

TEST_F(ChannelFixture, LaunchModeFixesTheSizeAndRefusesMaximise)
{
    // setLaunchMode takes a variant, and only a real boolean switches the mode.
    channel.setLaunchMode(QStringLiteral("yes")); // not a boolean: ignored
    EXPECT_FALSE(window.isInLaunchMode());
    channel.setLaunchMode(true);
    EXPECT_TRUE(window.isInLaunchMode());
    // Equal minimum and maximum sizes mean the window cannot be resized while in launch mode.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // Zooming is refused in launch mode, so the window stays unmaximised.
    window.zoom();
    EXPECT_FALSE(window.isMaximized());
    channel.setLaunchMode(false);
    // Leaving launch mode releases the fixed size again.
    EXPECT_NE(window.minimumSize(), window.maximumSize());
}

// The launch card turns into the operator window without the window ever
// being hidden: a hide unmaps it, and the screen shows bare until it is back.
TEST_F(ChannelFixture, LaunchModeChangesTheButtonsWithoutHidingTheWindow)
{
    // The QPointer goes null if the native window is destroyed. The ASSERT inside the loop uses
    // this to catch a window that was recreated instead of changed.
    QPointer<QWindow> native = window.windowHandle();
    ASSERT_TRUE(native);
    const WId id = window.winId();
    int hides = 0;
    // Only changes to invisible are counted, so any hide during a mode switch shows up as a
    // non-zero count.
    QObject::connect(native, &QWindow::visibleChanged, [&](bool visible) { hides += visible ? 0 : 1; });
    // The mode is switched on and off twice, so each direction is checked starting from a window
    // that has already been switched.
    for (bool on : {true, false, true, false}) {
        SCOPED_TRACE(on);
        channel.setLaunchMode(on);
        // Queued events run here, so a deferred hide or a recreation would have happened before
        // the checks below.
        QCoreApplication::processEvents();
        EXPECT_EQ(hides, 0);
        EXPECT_TRUE(window.isVisible());
        ASSERT_TRUE(native) << "the native window was replaced";
        EXPECT_EQ(window.windowHandle(), native);
        EXPECT_EQ(window.winId(), id);
        // The widget and its native window agree on the buttons offered.
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowMinMaxButtonsHint), !on);
        EXPECT_EQ(native->flags().testFlag(Qt::WindowMinMaxButtonsHint), !on);
        // The fullscreen button hint follows the same rule as the min/max buttons: offered only
        // outside launch mode.
        EXPECT_EQ(native->flags().testFlag(Qt::WindowFullscreenButtonHint), !on);
    }
}

TEST_F(ChannelFixture, FadeRepliesAfterTheAnimationOrAtOnceForBadInput)
{
    std::optional<bool> answer;
    // An opacity of 2 is out of range, so the callback runs with false before fade returns.
    channel.fade(QVariantMap{{"opacity", 2}, {"durationMs", 10}}, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);

    answer.reset();
    channel.fade(QVariantMap{{"opacity", 0.5}, {"durationMs", 20}}, [&](bool ok) { answer = ok; });
    // A valid fade does not answer synchronously. The callback fires only once the animation has
    // finished, and the test waits for it for up to 2000 ms.
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 2000));
    EXPECT_EQ(answer, true);
    // The tolerance of 0.01 allows for rounding in the opacity the window reports.
    EXPECT_NEAR(window.windowOpacity(), 0.5, 0.01);
}

TEST(MainWindowChannelWithoutWindow, AnswersNoneAndFalse)
{
    // The window is created on the heap so it can be deleted while the channel built on it stays
    // alive.
    auto *window = new TavixMainWindow;
    QtMainWindowChannel channel(window);
    // The window goes before any call. Every call below must see that it is gone rather than touch
    // the deleted object.
    delete window;
    EXPECT_FALSE(channel.getPlacement());
    EXPECT_FALSE(channel.applyCentred(QVariantMap{{"width", 100}, {"height", 100}}));
    std::optional<bool> answer;
    // With no window, fade answers false at once, even for arguments that are otherwise valid.
    channel.fade(QVariantMap{{"opacity", 1}, {"durationMs", 0}}, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
}

} // namespace

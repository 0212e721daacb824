// Projector window mode and the presentation channel: which screen a
// rectangle covers, and the begin/end bookkeeping on real (offscreen) widgets.
#include "host/presentation_channel_qt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>

using namespace tavix;
using namespace tavix::host;

TEST(ProjectorWindowMode, ARectangleCoversTheScreenItOverlapsMost)
{
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1920, 1080);
    const QRect above(0, -1080, 1920, 1080);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *name;
        QRectF rect;
        QList<QRect> screens;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"second display to the right", {1920, 0, 1920, 1080}, {left, right}, right},
        {"primary display", {0, 0, 1920, 1080}, {left, right}, left},
        {"display above the primary", {0, -1080, 1920, 1080}, {left, above}, above},
        {"larger overlap wins", {1000, 0, 1920, 1080}, {left, right}, right},
        {"equal overlaps: the earlier screen", {960, 0, 1920, 1080}, {left, right}, left},
        {"equal overlaps, order reversed", {960, 0, 1920, 1080}, {right, left}, right},
        {"outside every display", {5000, 5000, 100, 100}, {left, right}, std::nullopt},
        {"touching edge only", {3840, 0, 100, 100}, {left, right}, std::nullopt},
        {"zero width", {0, 0, 0, 1080}, {left}, std::nullopt},
        {"negative height", {0, 0, 1920, -1}, {left}, std::nullopt},
        {"NaN", {nan, 0, 1920, 1080}, {left}, std::nullopt},
        {"infinite size", {0, 0, inf, 1080}, {left}, std::nullopt},
        {"no screens", {0, 0, 1920, 1080}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProjectorWindowMode::screenFrameForRect(c.rect, c.screens), c.expected);
    }
}

TEST(ProjectorWindowMode, BeginAndEndPairUpAcrossWindows)
{
    ProjectorWindowMode mode;
    QWidget first;
    QWidget second;
    const Qt::WindowFlags original = first.windowFlags();

    mode.begin(&first);
    mode.begin(&second);
    EXPECT_EQ(mode.activeSessions(), 2);
    EXPECT_TRUE(first.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(first.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A second begin for one window keeps the flags it had before the first.
    mode.begin(&first);
    mode.end(&first);
    EXPECT_EQ(first.windowFlags(), original);
    EXPECT_FALSE(mode.isInProjectorMode(&first));
    EXPECT_TRUE(mode.isInProjectorMode(&second));
    EXPECT_EQ(mode.activeSessions(), 2);

    mode.end(&second);
    mode.end(nullptr);
    EXPECT_EQ(mode.activeSessions(), 0);
    // Ending with nothing begun: the count stays at 0, the window leaves the on-top state.
    QWidget never;
    never.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    mode.end(&never);
    EXPECT_EQ(mode.activeSessions(), 0);
    EXPECT_FALSE(never.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A freed window leaves the map; the count stays raised until its end.
    auto *gone = new QWidget;
    mode.begin(gone);
    delete gone;
    EXPECT_FALSE(mode.isInProjectorMode(gone));
    EXPECT_EQ(mode.activeSessions(), 1);
}

TEST(ProjectorWindowMode, CoverTakesTheWholeScreenAndKeepsItsTarget)
{
    ProjectorWindowMode mode;
    QWidget window;
    window.setGeometry(10, 10, 200, 100);
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    mode.begin(&window);

    // Part of the screen still gets the whole screen.
    const QRectF request(screen.x() + 10.0, screen.y() + 20.0, screen.width() / 2.0, screen.height() / 2.0);
    EXPECT_TRUE(mode.cover(&window, request));
    EXPECT_EQ(window.geometry(), screen);
    EXPECT_EQ(mode.target(&window), request);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Refused rectangles leave window and target alone.
    for (const QRectF bad : {QRectF(0, 0, 0, 0), QRectF(1e6, 1e6, 10, 10),
                             QRectF(std::numeric_limits<double>::quiet_NaN(), 0, 100, 100)}) {
        EXPECT_FALSE(mode.cover(&window, bad));
        EXPECT_EQ(window.geometry(), screen);
        EXPECT_EQ(mode.target(&window), request);
    }

    // A window not in projector mode is moved the same way but keeps its flags.
    QWidget plain;
    const auto flags = plain.windowFlags();
    EXPECT_TRUE(mode.cover(&plain, QRectF(screen)));
    EXPECT_EQ(plain.geometry(), screen);
    EXPECT_EQ(plain.windowFlags(), flags);
    EXPECT_FALSE(mode.cover(nullptr, QRectF(screen)));

    // Screens changing: windows with a target are covered again.
    window.setGeometry(0, 0, 50, 50);
    mode.screensChanged();
    EXPECT_EQ(window.geometry(), screen);
}

TEST(QtPresentationChannel, FindsWindowsByTheirNativeNumber)
{
    ProjectorWindowMode mode;
    QtPresentationChannel channel(mode);
    QWidget window;
    window.show();
    const qint64 number = static_cast<qint64>(window.winId());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    channel.beginProjectorMode({{"windowId", number}});
    EXPECT_TRUE(mode.isInProjectorMode(&window));
    // Integers and doubles are both numbers for the rectangle.
    EXPECT_TRUE(channel.coverDisplay({{"windowId", number},
                                      {"x", screen.x()},
                                      {"y", 0.0},
                                      {"width", screen.width()},
                                      {"height", screen.height() * 1.0}}));
    EXPECT_EQ(window.geometry(), screen);
    // Missing numbers count as 0: an empty rectangle.
    EXPECT_FALSE(channel.coverDisplay({{"windowId", number}, {"x", 0}, {"y", 0}}));

    // An unknown window: begin and end still count; cover answers false.
    channel.beginProjectorMode({{"windowId", number + 12345}});
    EXPECT_EQ(mode.activeSessions(), 2);
    EXPECT_FALSE(
        channel.coverDisplay({{"windowId", number + 12345}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 100}}));
    channel.endProjectorMode({{"windowId", number + 12345}});
    channel.endProjectorMode({{"windowId", number}});
    EXPECT_EQ(mode.activeSessions(), 0);
    EXPECT_FALSE(mode.isInProjectorMode(&window));

    // A window id that is not an integer means "no id".
    EXPECT_EQ(core::PresentationArguments::windowId({{"windowId", 12.0}}), std::nullopt);
    EXPECT_EQ(core::PresentationArguments::windowId(OJson::array()), std::nullopt);
}

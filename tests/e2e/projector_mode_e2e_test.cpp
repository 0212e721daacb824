// Projector mode on a real X server: the output program with the real
// window manager and presentation channel over a native window. The program
// changes the window's style while it sets itself up, and projector mode
// changes it again; each change gives the widget a new native window, so the
// number the program holds must still reach it.
#include "support/fake_multi_window.h"

#include "host/presentation_channel_qt.h"
#include "output/output_window_program.h"
#include "output/view/output_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace tavix;

namespace {

class ProjectorModeOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through run_with_x.sh)";
        windows.actAsOutputWindow();
    }

    core::SystemClock &clock = core::SystemClock::instance();
    host::ProjectorWindowMode mode;
    host::QtPresentationChannel presentation{mode};
    test::FakeMultiWindowFacility windows;
};

} // namespace

TEST_F(ProjectorModeOnX, TheOutputWindowEntersProjectorModeAndIsCoveredAgainWhenScreensChange)
{
    output::OutputWindow window(live::ManagedOutputRole::audience, clock);
    output::QtOutputWindowManager windowManager(&window);
    output::OutputWindowProgram program(
        live::ManagedOutputRole::audience,
        {windows, windowManager, presentation, clock,
         [&window](const output::OutputConfigure &configure) { window.applyContent(configure); }});
    program.start();
    ASSERT_TRUE(program.state().ready);
    ASSERT_TRUE(program.state().windowNumber);
    EXPECT_TRUE(mode.isInProjectorMode(&window));
    EXPECT_EQ(mode.activeSessions(), 1);

    // A part of the screen is asked for; projector mode covers all of it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRectF asked(screen.x() + 100.0, screen.y() + 50.0, screen.width() / 2.0, screen.height() / 2.0);
    windows.own->deliver(QStringLiteral("projector.configure"), {{"x", asked.x()},
                                                                 {"y", asked.y()},
                                                                 {"width", asked.width()},
                                                                 {"height", asked.height()},
                                                                 {"applyDisplay", true},
                                                                 {"title", "On the projector"}});
    ASSERT_TRUE(program.state().shown);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(mode.target(&window), asked);
    EXPECT_EQ(window.geometry(), screen);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));

    // The displays change: the window is put back over its screen.
    window.setGeometry(screen.x() + 10, screen.y() + 10, 200, 100);
    QTest::qWait(50);
    mode.screensChanged();
    EXPECT_EQ(window.geometry(), screen);

    // Closing leaves projector mode on the same window.
    windows.own->deliver(QStringLiteral("projector.close"));
    EXPECT_FALSE(mode.isInProjectorMode(&window));
    EXPECT_EQ(mode.activeSessions(), 0);
}

TEST_F(ProjectorModeOnX, TheChannelKeepsFindingAWindowWhoseNativeWindowWasReplaced)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto *window = new QWidget;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const qint64 number = static_cast<qint64>(window->winId());

    presentation.beginProjectorMode({{"windowId", number}});
    ASSERT_TRUE(mode.isInProjectorMode(window));
    // A later change of style replaces the native window of a shown widget on X.
    window->setWindowFlags(window->windowFlags() | Qt::NoDropShadowWindowHint);
    window->show();
    ASSERT_NE(static_cast<qint64>(window->winId()), number);
    const OJson cover = {{"windowId", number},
                         {"x", screen.x()},
                         {"y", screen.y()},
                         {"width", screen.width()},
                         {"height", screen.height()}};
    EXPECT_TRUE(presentation.coverDisplay(cover));
    EXPECT_EQ(window->geometry(), screen);
    presentation.endProjectorMode({{"windowId", number}});
    EXPECT_FALSE(mode.isInProjectorMode(window));
    EXPECT_EQ(mode.activeSessions(), 0);

    // Once the widget is gone its old number finds nothing.
    delete window;
    EXPECT_FALSE(presentation.coverDisplay(cover));
}

// The output window on the offscreen platform: the hover close button, the
// window manager over a real widget, and the test hooks the benchmark reads.
#include "../output/mocks/output_window_fakes.h"
#include "support/fake_clock.h"

#include "output/view/output_hover_close_button.h"
#include "output/view/output_test_hooks.h"
#include "output/view/output_window.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using namespace tavix;
using namespace tavix::test;
using output::OutputHoverCloseButton;
using output::OutputWindow;

namespace {

// Each test gets a fresh 800×450 audience window that runs on the fake clock. The window is shown
// and exposed before the test body runs, so geometry and mouse events act on a visible widget.
class OutputWindowTest : public ::testing::Test {
protected:
    OutputWindowTest() : window(live::ManagedOutputRole::audience, clock)
    {
        window.resize(800, 450);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    OutputHoverCloseButton &button() { return *window.closeButton(); }
    void moveTo(QPoint at) { QTest::mouseMove(&window, at); }

    // The clock is declared before the window, so it is constructed first and already exists when
    // the window's constructor takes it.
    FakeClock clock;
    OutputWindow window;
};

} // namespace

TEST_F(OutputWindowTest, TheCloseButtonShowsOnMovementAndHidesAfterThreeQuietSeconds)
{
    EXPECT_EQ(button().objectName(), QStringLiteral("output-close-button"));
    EXPECT_EQ(button().accessibleName(), QStringLiteral("Close this output"));
    // 800 − 24 − 36 = 740, so the button is a 36-pixel square set 24 pixels in from the top-right
    // corner of the 800-wide window.
    EXPECT_EQ(button().geometry(), QRect(800 - 24 - 36, 24, 36, 36));
    EXPECT_FALSE(button().isShown());
    // While hidden the button lets mouse events pass through it, so a press reaches whatever lies
    // beneath.
    EXPECT_TRUE(button().testAttribute(Qt::WA_TransparentForMouseEvents));

    // Moving every second keeps it up.
    for (int second = 0; second < 5; ++second) {
        moveTo(QPoint(100 + second * 10, 100));
        EXPECT_TRUE(button().isShown());
        // Each one-second advance stays under the quiet limit, and the next move starts the count
        // again.
        clock.advance(1000);
    }
    EXPECT_TRUE(button().isShown());
    // Once shown, the button takes mouse events again.
    EXPECT_FALSE(button().testAttribute(Qt::WA_TransparentForMouseEvents));
    // The last move was followed by 1000 ms, so after 1999 more the pointer has been still for
    // 2999 ms and the button stays. The next 1 ms reaches 3000 ms and hides it.
    clock.advance(1999);
    EXPECT_TRUE(button().isShown());
    clock.advance(1);
    EXPECT_FALSE(button().isShown());
    EXPECT_EQ(button().opacity(), 0.0); // reduced motion in tests: no fade

    // Leaving the window hides it at once.
    moveTo(QPoint(10, 10));
    ASSERT_TRUE(button().isShown());
    button().pointerLeft();
    EXPECT_FALSE(button().isShown());
    // pointerLeft must also cancel the pending hide, so no timer is left waiting on the fake
    // clock.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(OutputWindowTest, PressingTheShownButtonRunsTheCloseAction)
{
    int closes = 0;
    window.setCloseAction([&] { ++closes; });
    // Hidden: the press goes nowhere.
    QTest::mouseClick(&button(), Qt::LeftButton);
    // The button was hidden and transparent for mouse events, so the click did not run the action.
    EXPECT_EQ(closes, 0);
    // A move shows the button, and only then does a click run the action, exactly once.
    moveTo(QPoint(400, 200));
    QTest::mouseClick(&button(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    // It is a button to assistive technology.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&button());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
}

TEST_F(OutputWindowTest, TheWindowManagerActsOnTheRealWidget)
{
    // QtOutputWindowManager is built over the fixture's widget, so each call is checked against
    // real window state and not a fake.
    output::QtOutputWindowManager wm(&window);
    bool ready = false;
    wm.waitUntilReadyToShow([&] { ready = true; });
    // The window is already exposed, so the callback has run by the time waitUntilReadyToShow
    // returns.
    EXPECT_TRUE(ready);
    ASSERT_TRUE(wm.windowNumber().has_value());
    // The window number is the widget's native window id.
    EXPECT_EQ(*wm.windowNumber(), static_cast<qint64>(window.winId()));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect placed(10, 21, 640, 360);
    const struct {
        const char *name;
        QRectF bounds;
        std::optional<QRect> geometry; // none: refused, the window stays put
    } cases[] = {
        {"rounded to whole pixels", QRectF(10.4, 20.6, 640, 360), placed},
        {"NaN", QRectF(nan, 0, 640, 360), std::nullopt},
        {"infinite", QRectF(0, 0, inf, 360), std::nullopt},
        {"zero width", QRectF(0, 0, 0, 360), std::nullopt},
        {"off every screen", QRectF(1e12, 1e12, 1e12, 1e12), std::nullopt},
        {"past the int range", QRectF(-1e12, -1e12, 2e12, 2e12), screen},
        {"larger than the screens", QRectF(0, 0, 1e9, 1e9), screen},
    };
    // Each case starts from placed, so a refused request must leave the geometry exactly at
    // placed. In the rounding case, 10.4 becomes 10 and 20.6 becomes 21, which lands on placed.
    // Bounds past the int range, or larger than every screen, are clamped to the primary screen's
    // geometry.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.setGeometry(placed);
        // setBounds returns true only when it moved the window.
        EXPECT_EQ(wm.setBounds(c.bounds), c.geometry.has_value());
        EXPECT_EQ(window.geometry(), c.geometry.value_or(placed));
    }
    // Restore a known geometry before the window-flag checks.
    window.setGeometry(placed);

    EXPECT_TRUE(wm.setAlwaysOnTop(true));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible()); // new flags did not leave it hidden
    EXPECT_TRUE(wm.setAlwaysOnTop(false));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    wm.setTitleBarHidden();
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    wm.setHasShadow(false);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    wm.setOpacity(0.0);
    EXPECT_EQ(window.windowOpacity(), 0.0);
    wm.hide();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(OutputWindowTest, TestHooksReportEachNewTokenOnceAndGrabTheFrame)
{
    // The program runs against fakes. Its content reaches the real window only through the
    // applyContent callback, and installOutputTestHooks ties the program to that window.
    FakeOutputWindowManager wm;
    FakePresentationChannel presentation;
    FakeMultiWindowFacility windows;
    windows.actAsOutputWindow();
    output::OutputWindowProgram program(
        live::ManagedOutputRole::audience,
        {windows, wm, presentation, clock, [this](const output::OutputConfigure &c) { window.applyContent(c); }});
    program.start();
    output::installOutputTestHooks(program, window);

    // Collects, in order, the arguments of every output.framePainted call sent on the main
    // channel.
    auto paintedCalls = [&] {
        std::vector<OJson> calls;
        for (const auto &call : windows.main->calls)
            if (call.method == QLatin1String("output.framePainted"))
                calls.push_back(call.arguments);
        return calls;
    };
    // Wall-clock microseconds taken before the configure is delivered, giving a lower bound for
    // paintedAtUs.
    const auto before =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    windows.own->deliver(QStringLiteral("projector.configure"),
                         {{"hostWindowId", "0"}, {"activationToken", "1700000000000001"}, {"title", "One"}});
    // Two repaints under one activation token must give a single report.
    window.repaint();
    window.repaint();
    auto calls = paintedCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["role"], "audience");
    EXPECT_EQ(calls[0]["activationToken"], "1700000000000001");
    ASSERT_TRUE(calls[0]["paintedAtUs"].is_number_integer());
    EXPECT_GE(calls[0]["paintedAtUs"].get<qint64>(), before);

    // A new token, this time without hostWindowId, followed by one repaint gives the second
    // report.
    windows.own->deliver(QStringLiteral("projector.configure"),
                         {{"activationToken", "1700000000000002"}, {"title", "Two"}});
    window.repaint();
    EXPECT_EQ(paintedCalls().size(), 2u);

    // The grabFrame answer is the last reply on the own channel, with the PNG base64-encoded in
    // its png field.
    windows.own->deliver(QStringLiteral("output.grabFrame"));
    const auto &grab = windows.own->replies.back().second;
    ASSERT_TRUE(grab.ok);
    ASSERT_TRUE(grab.value["png"].is_string());
    const QImage image = QImage::fromData(
        QByteArray::fromBase64(QByteArray::fromStdString(grab.value["png"].get<std::string>())), "PNG");
    // The PNG is in device pixels: the window size times the device pixel ratio.
    EXPECT_EQ(image.size(), window.size() * window.devicePixelRatio());
}

TEST_F(OutputWindowTest, DiagnosticsRefreshTwiceASecondWhileOnAndOnlyForTheAudience)
{
    output::OutputConfigure configure;
    configure.diagnosticsEnabled = true;
    configure.diagnosticsShortcut = QStringLiteral("Ctrl+Shift+D");
    // For the audience role, enabling diagnostics creates the overlay and starts its timer. The
    // card shows the window size and the configured shortcut.
    window.applyContent(configure);
    ASSERT_TRUE(window.diagnostics());
    EXPECT_TRUE(window.diagnosticsTimerRunning());
    EXPECT_EQ(window.diagnostics()->card.subtitle, QStringLiteral("800×450"));
    EXPECT_EQ(window.diagnostics()->card.shortcutLabel, QStringLiteral("Ctrl+Shift+D"));

    // The refresh follows the window's size.
    window.resize(960, 540);
    // Advancing exactly one refresh interval runs one refresh, which reads the new 960×540 size.
    clock.advance(OutputWindow::kDiagnosticsRefreshMs);
    EXPECT_EQ(window.diagnostics()->card.subtitle, QStringLiteral("960×540"));
    EXPECT_TRUE(window.diagnosticsTimerRunning());
    // Grabbing paints the window with the overlay on, so the paint path runs with a card present.
    const QImage frame = window.grab().toImage();
    EXPECT_FALSE(frame.isNull());

    // Switching it off clears the overlay with the same configure.
    configure.diagnosticsEnabled = false;
    // The same configure object, with only the flag cleared.
    window.applyContent(configure);
    EXPECT_FALSE(window.diagnostics());
    EXPECT_FALSE(window.diagnosticsTimerRunning());

    // A stage-role window on the same clock gets the enabled configure but is expected to have
    // neither an overlay nor a timer.
    OutputWindow stage(live::ManagedOutputRole::stage, clock);
    configure.diagnosticsEnabled = true;
    stage.applyContent(configure);
    EXPECT_FALSE(stage.diagnostics());
    EXPECT_FALSE(stage.diagnosticsTimerRunning());
}

// The operator window on a real X server: turning the launch card into the
// operator window must keep the one native window mapped. An unmapped
// window leaves the screen bare (black under Xvfb) until it is mapped and
// painted again.
#include "host/main_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tavix;

namespace {

// Counts the times the X server took the window off the screen: Qt reports
// an unmap as an expose event after which the window is no longer exposed.
class UnmapCounter : public QObject {
public:
    explicit UnmapCounter(QWindow *window) : m_window(window) { window->installEventFilter(this); }
    int unmaps = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && !m_window->isExposed())
            ++unmaps;
        return false;
    }

private:
    QWindow *m_window;
};

} // namespace

TEST(MainWindowOnX, LeavingLaunchModeKeepsTheWindowOnTheScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through run_with_x.sh)";
    host::TavixMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Starting…")));
    window.placeAsLaunchWindow();
    window.setLaunchMode(true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPointer<QWindow> native = window.windowHandle();
    ASSERT_TRUE(native);
    const WId id = window.winId();
    UnmapCounter counter(native);

    // The hand-over's order: minimum size, launch mode off, the placement.
    window.setMinimumSize(960, 640);
    window.setLaunchMode(false);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed(area.x() + 40, area.y() + 30, 1280, 800);
    window.setGeometry(placed);
    // The server handles requests in order: once the new size has come back,
    // any unmap from the launch-mode change has come back too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.geometry().size() == placed.size(); }, 5000));
    QCoreApplication::processEvents();

    EXPECT_EQ(counter.unmaps, 0);
    ASSERT_TRUE(native) << "the native window was replaced";
    EXPECT_EQ(window.windowHandle(), native);
    EXPECT_TRUE(native->isExposed());
    EXPECT_EQ(window.winId(), id);
    EXPECT_TRUE(native->flags().testFlag(Qt::WindowMinMaxButtonsHint));
    EXPECT_FALSE(window.isInLaunchMode());
}

// The operator window's life: what starts when the shell shows, the window
// state mirrored into the layout, and a close sequence that runs once and
// never waits more than five seconds for the backup.
#include "core/layout/app_layout_controller.h"
#include "shell/shell_lifecycle.h"
#include "support/fake_clock.h"

#include <QFutureInterface>
#include <QTest>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

// Window double that logs each prevent-close switch and each close in calls, so tests can assert
// the exact order. Setting failPreventCloseOff makes switching interception off throw, after the
// call has already been logged.
class FakeWindow final : public ShellWindowManager {
public:
    QStringList calls;
    bool maximized = false;
    bool fullScreen = false;
    bool failPreventCloseOff = false;
    void setPreventClose(bool on) override
    {
        calls.append(on ? "prevent-close on" : "prevent-close off");
        if (!on && failPreventCloseOff)
            throw std::runtime_error("window manager gone");
    }
    bool isMaximized() const override { return maximized; }
    bool isFullScreen() const override { return fullScreen; }
    void close() override { calls.append("close"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    // Builds a fresh lifecycle and destroys any earlier one. The two starters append to started in
    // the order the lifecycle runs them. The flush wrapper counts each call before delegating to
    // the case's flush, so flushes shows how many times a backup flush was asked for.
    ShellWindowLifecycle &make(std::function<QFuture<void>()> flush)
    {
        lifecycle = std::make_unique<ShellWindowLifecycle>(
            ShellWindowLifecycle::Dependencies{window, layout, clock, [this] { started.append("remote control"); },
                                               [this] { started.append("cloud backup"); },
                                               [this, flush] {
                                                   ++flushes;
                                                   return flush();
                                               }});
        return *lifecycle;
    }
    tavix::test::FakeClock clock;
    FakeWindow window;
    // The layout controller is driven by the same fake clock as the lifecycle.
    core::AppLayoutController layout{nullptr, clock};
    QStringList started;
    int flushes = 0;
    std::unique_ptr<ShellWindowLifecycle> lifecycle;
};

TEST_F(LifecycleTest, StartInterceptsCloseAndCopiesTheWindowState)
{
    window.maximized = true;
    auto &life = make([] { return QtFuture::makeReadyFuture(); });
    life.start();
    // A second start must not run either starter again or switch interception on twice, as the
    // expectations below require.
    life.start();
    EXPECT_EQ(started, (QStringList{"remote control", "cloud backup"}));
    EXPECT_EQ(window.calls, QStringList{"prevent-close on"});
    EXPECT_TRUE(layout.state().windowMaximized);
    EXPECT_FALSE(layout.state().windowFullScreen);
    // After start, the layout follows the window only when onWindowStateChanged is called. Here
    // maximized goes false and fullScreen goes true.
    window.maximized = false;
    window.fullScreen = true;
    life.onWindowStateChanged();
    EXPECT_FALSE(layout.state().windowMaximized);
    EXPECT_TRUE(layout.state().windowFullScreen);
}

TEST_F(LifecycleTest, CloseRunsOnceWhateverTheBackupDoes)
{
    const struct {
        const char *name;
        std::function<QFuture<void>()> flush;
        std::int64_t waitMs; // before the window may close
    } cases[] = {
        {"nothing to flush", [] { return QtFuture::makeReadyFuture(); }, 0},
        {"flush throws", []() -> QFuture<void> { throw std::runtime_error("no backup"); }, 0},
        {"flush fails",
         [] { return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("offline"))); }, 0},
        {"flush never ends",
         [] {
             QFutureInterface<void> pending;
             pending.reportStarted();
             return pending.future();
         },
         5000},
    };
    // Each case gets a new lifecycle but shares the window and clock. calls and flushes are reset
    // so counts are per case; started keeps growing, but no case checks it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window.calls.clear();
        flushes = 0;
        auto &life = make(c.flush);
        life.start();
        int closedSignals = 0;
        QObject::connect(&life, &ShellWindowLifecycle::closed, [&] { ++closedSignals; });
        // Two requests before the close finishes and one after it must still give one flush and
        // one closed signal.
        life.requestClose();
        life.requestClose();
        // Lets queued work from a ready, failing or throwing flush run, so those three cases close
        // here without moving the clock.
        QCoreApplication::processEvents();
        // For the flush that never ends, the window stays open through 4999 ms of fake time and
        // may close only at the 5000 ms mark.
        if (c.waitMs > 0) {
            clock.advance(c.waitMs - 1);
            EXPECT_FALSE(window.calls.contains("close"));
            clock.advance(1);
        }
        QTest::qWait(5);
        life.requestClose();
        EXPECT_EQ(flushes, 1);
        EXPECT_EQ(closedSignals, 1);
        EXPECT_EQ(window.calls, (QStringList{"prevent-close on", "prevent-close off", "close"}));
        EXPECT_TRUE(life.isClosing());
    }
}

TEST_F(LifecycleTest, CloseIsTriedEvenWhenInterceptionCannotBeSwitchedOff)
{
    // Switching interception off throws, yet close must still be the last call logged.
    window.failPreventCloseOff = true;
    auto &life = make([] { return QtFuture::makeReadyFuture(); });
    life.start();
    life.requestClose();
    EXPECT_EQ(window.calls.last(), "close");
}

TEST_F(LifecycleTest, AFlushThatEndsInTimeClosesAtOnce)
{
    QFutureInterface<void> pending;
    pending.reportStarted();
    auto &life = make([&] { return pending.future(); });
    life.start();
    life.requestClose();
    // 1200 ms is inside the 5000 ms limit and the flush is still pending, so no close yet.
    clock.advance(1200);
    EXPECT_FALSE(window.calls.contains("close"));
    // Finishing the flush must close the window on the event loop without waiting for the limit.
    pending.reportFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.calls.contains("close"); }, 2000));
    // Running past the limit after the close must not fire a second close from the timeout.
    clock.advance(10000);
    EXPECT_EQ(window.calls.count("close"), 1);
}

} // namespace
} // namespace tavix::shell

#pragma once
// The launch hand-over: turns the small launch window into the operator window
// once the boot is done. It fades the launch card out, sets the minimum size,
// leaves launch mode, restores the saved placement (or centres a 1280 x 800
// window), maximises when asked, shows the application and fades it in.
//
// The placement work shares one 3 s deadline and every later step has a 3 s
// limit of its own, so a slow or silent host can never keep the operator from
// the application. A step that outlives its deadline is abandoned: late
// continuations check the finished flag and stop instead of moving the window
// under the operator.
//
// Everything runs on the UI thread; waits are timers of the injected clock.
#include "core/clock.h"
#include "host/main_window_channel.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::app {

enum class LaunchPlace { restoreSaved, centredDefault };

struct LaunchTarget {
    LaunchPlace place = LaunchPlace::centredDefault;
    bool maximize = false;
    bool operator==(const LaunchTarget &) const = default;
    QString toString() const;
};

// restoreSaved when a non-empty saved placement was applied, else centredDefault.
LaunchTarget chooseLaunchTarget(bool maximize, const std::optional<QString> &savedPlacement, bool applied);

inline constexpr int kHandOverDeadlineMs = 3000;
inline constexpr QSize kMinimumWindowSize{960, 640};
inline constexpr QSize kDefaultWindowSize{1280, 800};
inline constexpr double kMinimumOpacity = 0.01;
inline constexpr int kFadeOutMs = 120;
inline constexpr int kFadeInMs = 200;
inline constexpr int kFadeStepMs = 16;
inline constexpr int kOpacityRequestLimitMs = 500;

// The client of "tavix/main_window". Never throws: without a channel, or when
// a call fails, answers none or false.
class MainWindowPlacement {
public:
    explicit MainWindowPlacement(host::MainWindowChannel *channel) : m_channel(channel) {}

    std::optional<QString> getPlacement();
    bool applyPlacement(const QString &placement);
    bool applyCentred(QSize size = kDefaultWindowSize);
    void setLaunchMode(bool on);
    // Calls `done` with true when the host animated the window.
    void fade(double opacity, int durationMs, std::function<void(bool)> done);

private:
    host::MainWindowChannel *m_channel;
};

// The window operations the hand-over uses. Completion callbacks may never be
// called (a host that does not answer); the hand-over's limits cover that.
class DesktopLaunchWindow {
public:
    virtual ~DesktopLaunchWindow() = default;
    virtual void setOpacity(double opacity, std::function<void()> done) = 0;
    virtual void setLaunchModeOff(std::function<void()> done) = 0;
    virtual void setMinSize() = 0;
    virtual void maximize() = 0;
    virtual void applyPlacement(const QString &placement, std::function<void(bool)> done) = 0;
    virtual void applyCentred(std::function<void(bool)> done) = 0;
    virtual void animateOpacity(double opacity, int durationMs, std::function<void(bool)> done) = 0;
    virtual void resizeAndCentre(QSize size) = 0;
};

struct LaunchPreferences {
    QString mainWindowPlacement;
    bool openWindowMaximized = false;
};

// Shows the application; calls its argument once the app has been shown.
using ShowAppAction = std::function<void(std::function<void()>)>;

// Runs the hand-over and calls `done` with whether the host placed the window
// (a restored placement or the centred default).
void runLaunchHandOver(bool reducedMotion, const LaunchPreferences &preferences, ShowAppAction showApp,
                       std::shared_ptr<DesktopLaunchWindow> window, core::Clock &clock,
                       std::function<void(bool placed)> done);

} // namespace tavix::app

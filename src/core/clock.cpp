/*
 * Wall-clock time and one-shot QTimer timers behind the Clock interface. SystemClock::instance is
 * the shared object for callers that pass no clock. Each singleShot call returns a QtTimer that
 * owns its QTimer, so dropping the handle stops the timer.
 */
#include "core/clock.h"

#include <chrono>

namespace tavix::core {

namespace {

class QtTimer final : public Clock::Timer {
public:
    QtTimer(std::int64_t delayMs, std::function<void()> callback) : m_callback(std::move(callback))
    {
        m_timer.setSingleShot(true);
        // The callback may destroy this timer; it runs from a copy so nothing
        // it needs goes away under it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto callback = m_callback;
            callback();
        });
        // A negative delay is raised to 0, so the timer fires on the next event-loop pass.
        m_timer.start(static_cast<int>(std::max<std::int64_t>(0, delayMs)));
    }
    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    std::function<void()> m_callback;
    QTimer m_timer;
};

} // namespace

std::int64_t SystemClock::nowMs() const
{
    using namespace std::chrono;
    // The system clock can step back or forward when the wall time is adjusted.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::nowUs() const
{
    using namespace std::chrono;
    // Reads microseconds directly instead of using the base class's nowMs() * 1000, so two calls
    // within the same millisecond can still differ.
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Clock::Timer> SystemClock::singleShot(std::int64_t delayMs, std::function<void()> callback)
{
    return std::make_unique<QtTimer>(delayMs, std::move(callback));
}

SystemClock &SystemClock::instance()
{
    // A function-local static is built once, on the first call.
    static SystemClock clock;
    return clock;
}

} // namespace tavix::core

#pragma once
// Time and timers behind an interface, so debounces and deadlines are tested
// with a fake clock that advances by hand instead of sleeping.
//
// Threading: a Clock is used from the thread that created it (the UI thread).
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavix::core {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the Unix epoch.
    virtual std::int64_t nowMs() const = 0;
    // Microseconds since the Unix epoch (slide ids and media keys use these).
    virtual std::int64_t nowUs() const { return nowMs() * 1000; }

    // A one-shot timer. Destroying or cancelling the handle stops it; a timer
    // that fired is spent. The callback runs on the clock's thread.
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };
    virtual std::unique_ptr<Timer> singleShot(std::int64_t delayMs, std::function<void()> callback) = 0;
};

// Wall-clock time and QTimer.
class SystemClock final : public Clock {
public:
    std::int64_t nowMs() const override;
    std::int64_t nowUs() const override;
    std::unique_ptr<Timer> singleShot(std::int64_t delayMs, std::function<void()> callback) override;

    // The process-wide instance, for code that is not handed a clock.
    static SystemClock &instance();
};

} // namespace tavix::core

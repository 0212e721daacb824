#pragma once
// Animation drivers on the environment's clock (Ds4Environment::clock()).
//
// Frames are one-shot timers of the core Clock, 16 ms apart, so a test that
// installs a FakeClock moves every animation by advancing time — no sleeps,
// no QTimer. Each driver calls its callback on every frame; owners repaint.
//
//  - Ds4Animator: one double toward a target with a Ds4Motion, keeping its
//    velocity when the target changes mid-flight (the design's Ds4Spring).
//  - Ds4Timeline: a 0..1 controller over a fixed duration, run forward or in
//    reverse from any value (the hold button's hold and window bars, fades).
//  - Ds4DecorationAnimator: a control's background box, animating colour,
//    border and radius over 120 ms ease-out (the design's Ds4StateBox).
//
// UI thread only. Destroying a driver stops it.
#include "ds4/motion.h"

#include <QColor>
#include <cstdint>
#include <functional>
#include <memory>

namespace tavix::core {
class Clock;
}

namespace tavix::ds4 {

// A repeating frame callback while started.
class Ds4Ticker {
public:
    static constexpr int kFrameMs = 16;
    explicit Ds4Ticker(std::function<void(double nowMs)> onFrame);
    ~Ds4Ticker();
    Ds4Ticker(const Ds4Ticker &) = delete;
    Ds4Ticker &operator=(const Ds4Ticker &) = delete;
    // Schedules the next frame no later than `maxDelayMs` (frames land exactly
    // on a deadline an owner asks for, so completion times are exact).
    void start(double maxDelayMs = kFrameMs);
    void stop();
    bool isActive() const;
    static double nowMs();

private:
    std::function<void(double)> m_onFrame;
    std::unique_ptr<struct Ds4TickerTimer> m_timer;
};

class Ds4Animator {
public:
    // `onChange` runs after each change of value (frame or jump).
    explicit Ds4Animator(double initial, std::function<void()> onChange = {});

    // Read at the clock's current time, between frames too.
    double value() const;
    double velocity() const; // units per second
    double target() const { return m_target; }
    bool isAnimating() const { return m_ticker.isActive(); }

    // Moves toward `target` with `motion`, starting from the current value and
    // velocity. An instant motion (0 ms curve) jumps without a frame.
    void animateTo(double target, const Ds4Motion &motion);
    // Jumps and stops.
    void setValue(double value);

private:
    void frame(double nowMs);
    double m_value;
    double m_velocity = 0;
    double m_target;
    double m_startMs = 0;
    std::unique_ptr<Ds4Simulation> m_sim;
    std::function<void()> m_onChange;
    Ds4Ticker m_ticker;
};

class Ds4Timeline {
public:
    enum class Status { dismissed, forward, reverse, completed };
    Ds4Timeline(double durationMs, std::function<void()> onTick = {});

    // Read at the clock's current time, between frames too.
    double value() const;
    Status status() const { return m_status; }
    bool isAnimating() const { return m_ticker.isActive(); }
    double durationMs() const { return m_durationMs; }
    // Applies from the next run.
    void setDurationMs(double durationMs) { m_durationMs = durationMs; }
    void setCurve(const Ds4Cubic &curve) { m_curve = curve; }
    double curvedValue() const { return m_curve.transform(m_value); }

    // Runs to 1 (forward) or 0 (reverse) at the rate of one duration per full
    // sweep, from `from` when given, else from the current value.
    void forward(std::optional<double> from = {});
    void reverse(std::optional<double> from = {});
    void stop();
    void reset(); // stop and set 0

    // Called once when a forward run reaches 1 (status completed) or a reverse
    // run reaches 0 (status dismissed).
    std::function<void(Status)> onStatus;

private:
    void run(double target, std::optional<double> from);
    void frame(double nowMs);
    double m_durationMs;
    double m_value = 0;
    double m_target = 0;
    double m_fromValue = 0;
    double m_startMs = 0;
    Status m_status = Status::dismissed;
    Ds4Cubic m_curve = Ds4Cubic::linear();
    std::function<void()> m_onTick;
    Ds4Ticker m_ticker;
};

// A background box: fill, border and radius (design units).
struct Ds4Decoration {
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    double radius = 0;
    bool operator==(const Ds4Decoration &) const = default;
    static Ds4Decoration lerp(const Ds4Decoration &a, const Ds4Decoration &b, double t);
};

class Ds4DecorationAnimator {
public:
    explicit Ds4DecorationAnimator(std::function<void()> onTick = {});
    // The first call sets at once; later changes animate over 120 ms ease-out.
    void setTarget(const Ds4Decoration &target);
    Ds4Decoration current() const;
    const Ds4Decoration &target() const { return m_to; }
    bool isAnimating() const { return m_timeline.isAnimating(); }

private:
    bool m_initialised = false;
    Ds4Decoration m_from, m_to;
    Ds4Timeline m_timeline;
};

QColor ds4LerpColor(const QColor &a, const QColor &b, double t);

} // namespace tavix::ds4

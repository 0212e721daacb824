/*
 * Drives animations from the environment's core clock. Ds4Ticker turns one-shot clock timers into
 * a frame callback, and Ds4Animator and Ds4Timeline each own a ticker whose frame handler re-arms
 * it until the motion ends. Ds4Animator samples a Ds4Simulation from its start time, live between
 * frames too, while Ds4Timeline moves a 0..1 value linearly at one duration per full sweep.
 * Ds4DecorationAnimator runs a timeline under a from/to pair of decorations blended by
 * Ds4Decoration::lerp and ds4LerpColor.
 */
#include "ds4/animation.h"

#include "core/clock.h"
#include "ds4/environment.h"

#include <algorithm>
#include <cmath>

namespace tavix::ds4 {

// An empty timer means no frame is pending.
struct Ds4TickerTimer {
    std::unique_ptr<core::Clock::Timer> timer;
};

Ds4Ticker::Ds4Ticker(std::function<void(double)> onFrame)
    : m_onFrame(std::move(onFrame)), m_timer(std::make_unique<Ds4TickerTimer>())
{}

Ds4Ticker::~Ds4Ticker()
{
    // Cancels a pending frame so the timer's callback, which captures this, cannot run after
    // destruction.
    stop();
}

double Ds4Ticker::nowMs()
{
    return double(Ds4Environment::instance().clock().nowUs()) / 1000.0;
}

void Ds4Ticker::start(double maxDelayMs)
{
    // The delay is the smaller of the request and one frame, rounded up and at least 1 ms:
    // start(40) waits 16, start(3.2) waits 4, start(0) waits 1. Rounding up keeps a frame from
    // landing before a requested deadline.
    const auto delay = std::max<std::int64_t>(1, std::int64_t(std::ceil(std::min<double>(maxDelayMs, kFrameMs))));
    m_timer->timer = Ds4Environment::instance().clock().singleShot(delay, [this] {
        // The timer is released before the callback so isActive reads false inside it, and a
        // start() made from the frame installs a fresh timer that is not wiped afterwards.
        m_timer->timer.reset();
        m_onFrame(nowMs());
    });
}

void Ds4Ticker::stop()
{
    if (m_timer->timer) {
        m_timer->timer->cancel();
        m_timer->timer.reset();
    }
}

bool Ds4Ticker::isActive() const
{
    return m_timer->timer && m_timer->timer->isActive();
}

// --- Ds4Animator ---

Ds4Animator::Ds4Animator(double initial, std::function<void()> onChange)
    : m_value(initial), m_target(initial), m_onChange(std::move(onChange)), m_ticker([this](double now) { frame(now); })
{}

double Ds4Animator::value() const
{
    // While a frame is pending the simulation is sampled at the current clock time; otherwise the
    // value stored by the last frame or jump is returned.
    if (m_sim && m_ticker.isActive())
        return m_sim->x(Ds4Ticker::nowMs() - m_startMs);
    return m_value;
}

double Ds4Animator::velocity() const
{
    if (m_sim && m_ticker.isActive())
        return m_sim->dx(Ds4Ticker::nowMs() - m_startMs);
    return m_velocity;
}

void Ds4Animator::animateTo(double target, const Ds4Motion &motion)
{
    // Ignores a repeat of the same target while moving or when already resting on it.
    if (target == m_target && (m_ticker.isActive() || m_value == target))
        return;
    m_target = target;
    const auto *curve = std::get_if<Ds4CurveMotion>(&motion);
    // A zero or negative curve duration jumps through setValue with no frame.
    if (curve && curve->durationMs <= 0) {
        setValue(target);
        return;
    }
    // Continue from where the motion is now, at its current speed.
    const double x = value(), v = velocity();
    // value() and velocity() are read before m_sim is replaced, so a retarget mid-flight starts
    // from the old motion's position and speed.
    m_value = x;
    m_velocity = v;
    m_sim = std::make_unique<Ds4Simulation>(motion, x, v, target);
    m_startMs = Ds4Ticker::nowMs();
    m_ticker.start();
}

void Ds4Animator::setValue(double value)
{
    m_ticker.stop();
    m_sim.reset();
    m_target = value;
    m_velocity = 0;
    // Target and velocity are still reset, but onChange runs only when the value actually changed.
    if (m_value == value)
        return;
    m_value = value;
    if (m_onChange)
        m_onChange();
}

void Ds4Animator::frame(double nowMs)
{
    if (!m_sim)
        return;
    const double elapsed = nowMs - m_startMs;
    // On completion the value snaps to m_target and the ticker is not re-armed, so isAnimating
    // turns false.
    if (m_sim->isDone(elapsed)) {
        m_value = m_target; // snap to the end
        m_velocity = 0;
        m_sim.reset();
    } else {
        m_value = m_sim->x(elapsed);
        m_velocity = m_sim->dx(elapsed);
        // Re-arming here is what keeps the animation running.
        m_ticker.start();
    }
    if (m_onChange)
        m_onChange();
}

// --- Ds4Timeline ---

Ds4Timeline::Ds4Timeline(double durationMs, std::function<void()> onTick)
    : m_durationMs(durationMs), m_onTick(std::move(onTick)), m_ticker([this](double now) { frame(now); })
{}

double Ds4Timeline::value() const
{
    if (!m_ticker.isActive())
        return m_value;
    // Run length scales with distance: with 200 ms duration, 0.25 to 1 takes 0.75 × 200 = 150 ms,
    // and 75 ms in gives 0.25 + 0.75 × 0.5 = 0.625.
    const double total = std::abs(m_target - m_fromValue) * m_durationMs;
    const double elapsed = Ds4Ticker::nowMs() - m_startMs;
    if (total <= 0 || elapsed >= total)
        return m_target;
    return m_fromValue + (m_target - m_fromValue) * (elapsed / total);
}

void Ds4Timeline::forward(std::optional<double> from)
{
    run(1, from);
}
void Ds4Timeline::reverse(std::optional<double> from)
{
    run(0, from);
}

void Ds4Timeline::stop()
{
    // Freezes at the live value; status is left as it was.
    m_value = value();
    m_ticker.stop();
}

void Ds4Timeline::reset()
{
    m_ticker.stop();
    // Notifies only when the value moved, and never calls onStatus.
    const bool changed = m_value != 0;
    m_value = 0;
    m_status = Status::dismissed;
    if (changed && m_onTick)
        m_onTick();
}

void Ds4Timeline::run(double target, std::optional<double> from)
{
    m_value = value(); // a run started mid-flight continues from where it is
    m_ticker.stop();
    if (from)
        m_value = std::clamp(*from, 0.0, 1.0);
    m_target = target;
    m_fromValue = m_value;
    m_startMs = Ds4Ticker::nowMs();
    m_status = target > 0 ? Status::forward : Status::reverse;
    const double total = std::abs(m_target - m_fromValue) * m_durationMs;
    // A zero-length run completes at once through frame, so onTick and onStatus still fire.
    if (total <= 0) {
        frame(m_startMs);
        return;
    }
    // The first frame is asked for no later than the run's end, so a run shorter than a frame
    // still ends on time.
    m_ticker.start(total);
    if (m_onTick)
        m_onTick();
}

void Ds4Timeline::frame(double nowMs)
{
    const double total = std::abs(m_target - m_fromValue) * m_durationMs;
    const double elapsed = nowMs - m_startMs;
    if (total <= 0 || elapsed >= total) {
        m_value = m_target;
        m_status = m_target > 0 ? Status::completed : Status::dismissed;
        if (m_onTick)
            m_onTick();
        if (onStatus)
            onStatus(m_status);
        return;
    }
    m_value = m_fromValue + (m_target - m_fromValue) * (elapsed / total);
    if (m_onTick)
        m_onTick();
    // The next frame is capped at the remaining time so the completing frame lands on the
    // deadline.
    m_ticker.start(total - elapsed);
}

// --- decorations ---

QColor ds4LerpColor(const QColor &a, const QColor &b, double t)
{
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    // Interpolate premultiplied so a fade to transparent does not darken.
    const float aa = a.alphaF(), ba = b.alphaF();
    const float oa = mix(aa, ba);
    // Fully transparent at this t yields transparent black and avoids dividing by zero.
    if (oa <= 0)
        return QColor(0, 0, 0, 0);
    QColor out;
    // Blends premultiplied channels and divides by the blended alpha: opaque red to transparent at
    // t = 0.5 gives alpha 0.5 and red (0.5 + 0)/0.5 = 1.
    out.setRgbF(mix(a.redF() * aa, b.redF() * ba) / oa, mix(a.greenF() * aa, b.greenF() * ba) / oa,
                mix(a.blueF() * aa, b.blueF() * ba) / oa, oa);
    return out;
}

Ds4Decoration Ds4Decoration::lerp(const Ds4Decoration &a, const Ds4Decoration &b, double t)
{
    Ds4Decoration d;
    d.fill = ds4LerpColor(a.fill, b.fill, t);
    d.border = ds4LerpColor(a.border, b.border, t);
    d.borderWidth = a.borderWidth + (b.borderWidth - a.borderWidth) * t;
    // A pill radius cannot be blended numerically, so it switches at the halfway point.
    d.radius = (ds4IsPill(a.radius) || ds4IsPill(b.radius)) ? (t < 0.5 ? a.radius : b.radius)
                                                            : a.radius + (b.radius - a.radius) * t;
    return d;
}

Ds4DecorationAnimator::Ds4DecorationAnimator(std::function<void()> onTick)
    : m_timeline(Ds4Motions::kStateBoxMs, std::move(onTick))
{
    // The timeline runs linearly; easing applies only where current() reads curvedValue.
    m_timeline.setCurve(Ds4Cubic::easeOut());
}

void Ds4DecorationAnimator::setTarget(const Ds4Decoration &target)
{
    if (m_initialised && target == m_to)
        return;
    if (!m_initialised) {
        m_initialised = true;
        // The first target is taken at once without animating.
        m_from = m_to = target;
        return;
    }
    // Blending from current() makes a mid-fade change start from what is on screen; the timeline
    // restarts from 0.
    m_from = current();
    m_to = target;
    m_timeline.forward(0.0);
}

Ds4Decoration Ds4DecorationAnimator::current() const
{
    if (!m_timeline.isAnimating())
        return m_to;
    return Ds4Decoration::lerp(m_from, m_to, m_timeline.curvedValue());
}

} // namespace tavix::ds4

/*
 * Holds the countdown timer, the operator message and the functions that format and advance the
 * countdown, plus the controller that owns one ProductionRuntimeState. Every change builds a new
 * state through copyWith and hands it to assign, which stores it and emits changed(), so observers
 * always read a whole state. A running timer keeps its end instant in endAtMs, and the time left
 * is derived from it on each tick or pause rather than counted down step by step, so a late tick
 * still shows the right value. The ticker is rescheduled at the start of each tick against a fixed
 * due time.
 */
#include "live/production_runtime.h"

#include <algorithm>
#include <limits>

namespace tavix::live {

namespace {

// Bounds for setTimerDurationMinutes; 180 minutes is 10800000 ms, so the multiplication by 60000
// cannot overflow.
constexpr std::int64_t kMinMinutes = 1;
constexpr std::int64_t kMaxMinutes = 180;

// a + b and a - b, held at the int64 range instead of wrapping.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    // On overflow the sign of b tells which end was passed: adding a positive b can only overflow
    // upward.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

std::int64_t saturatingSub(std::int64_t a, std::int64_t b)
{
    std::int64_t out = 0;
    // Subtracting a negative b can only overflow upward, e.g. 0 - INT64_MIN gives INT64_MAX.
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

QString padded(std::int64_t n)
{
    // Pads to at least two digits but never cuts, so 123 minutes stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

CountdownTimerState CountdownTimerState::copyWith(std::optional<std::int64_t> initialDurationMs_,
                                                  std::optional<std::int64_t> remainingMs_,
                                                  std::optional<std::int64_t> endAtMs_, std::optional<bool> isRunning_,
                                                  std::optional<bool> countUpPastZero_, bool clearEndAtMs) const
{
    CountdownTimerState t = *this;
    t.initialDurationMs = initialDurationMs_.value_or(initialDurationMs);
    t.remainingMs = remainingMs_.value_or(remainingMs);
    // An absent endAtMs_ means "keep", so clearEndAtMs is the only way to set endAtMs to nothing;
    // it wins over a passed endAtMs_.
    t.endAtMs = clearEndAtMs ? std::nullopt : (endAtMs_ ? endAtMs_ : endAtMs);
    t.isRunning = isRunning_.value_or(isRunning);
    t.countUpPastZero = countUpPastZero_.value_or(countUpPastZero);
    return t;
}

RuntimeMessageState RuntimeMessageState::copyWith(bool visible_, std::optional<QString> text_,
                                                  std::optional<RuntimeMessageVariant> variant_,
                                                  std::optional<std::int64_t> shownAtMs_) const
{
    RuntimeMessageState m = *this;
    // visible has no "keep" option and is set on every copy, while the other fields keep their old
    // values when absent.
    m.visible = visible_;
    if (text_)
        m.text = *text_;
    if (variant_)
        m.variant = *variant_;
    if (shownAtMs_)
        m.shownAtMs = shownAtMs_;
    return m;
}

ProductionRuntimeState ProductionRuntimeState::copyWith(std::optional<RuntimeMessageState> message_,
                                                        std::optional<std::int64_t> nowMs_,
                                                        std::optional<CountdownTimerState> timer_) const
{
    ProductionRuntimeState s = *this;
    if (message_)
        s.message = *message_;
    if (nowMs_)
        s.nowMs = *nowMs_;
    if (timer_)
        s.timer = *timer_;
    return s;
}

QString formatCountdown(std::int64_t ms, bool hours)
{
    // Division truncates toward zero, so -(ms / 1000) is the floor of -ms /
    // 1000 without negating ms (which would overflow at the int64 minimum).
    std::int64_t seconds = ms >= 0 ? ms / 1000 + (ms % 1000 != 0 ? 1 : 0) : -(ms / 1000);
    // Capped at 86400 s, which shows as "1440:00" without hours and "24:00:00" with them.
    seconds = std::clamp<std::int64_t>(seconds, 0, kCountdownLimitMs / 1000);
    const QString prefix = ms < 0 ? QStringLiteral("+") : QString();
    if (!hours)
        return prefix + padded(seconds / 60) + QLatin1Char(':') + padded(seconds % 60);
    return prefix + QString::number(seconds / 3600) + QLatin1Char(':') + padded(seconds / 60 % 60) + QLatin1Char(':') +
           padded(seconds % 60);
}

CountdownTimerState advanceCountdown(const CountdownTimerState &timer, std::int64_t nowMs)
{
    if (!timer.isRunning || !timer.endAtMs)
        return timer;
    // While counting up, the time left may fall to -24 h; 30 s past the end gives -30000.
    const std::int64_t lower = timer.countUpPastZero ? -kCountdownLimitMs : 0;
    // A duration set below the lower bound (only possible through copyWith)
    // must not turn the clamp around.
    const std::int64_t upper = std::max(lower, timer.initialDurationMs);
    // Example: duration 300000, end 1000000, now 1200000 gives -200000, clamped to 0 without
    // count-up and to -200000 with it.
    const std::int64_t remaining = std::clamp(saturatingSub(*timer.endAtMs, nowMs), lower, upper);
    // Reaching zero without count-up stops the timer, drops the end instant and pins the time left
    // at 0, so startTimer refuses until a reset or a new duration.
    if (remaining <= 0 && !timer.countUpPastZero)
        return timer.copyWith(std::nullopt, 0, std::nullopt, false, std::nullopt, true);
    return timer.copyWith(std::nullopt, remaining);
}

ProductionRuntimeController::ProductionRuntimeController(core::Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{
    // nowMs holds a real instant from the start, and the first due time is counted from here.
    m_state.nowMs = m_clock.nowMs();
    m_nextTickAtMs = m_state.nowMs;
    scheduleTick();
}

ProductionRuntimeController::~ProductionRuntimeController() = default;

void ProductionRuntimeController::assign(ProductionRuntimeState next)
{
    m_state = std::move(next);
    emit changed();
}

void ProductionRuntimeController::scheduleTick()
{
    // Due times are counted from the start, so a late callback does not push
    // every later tick back; after a long stall (a suspended machine) the
    // count starts again from now instead of catching up tick by tick.
    const std::int64_t now = m_clock.nowMs();
    m_nextTickAtMs = saturatingAdd(m_nextTickAtMs, kTickMs);
    // Example: due at 5000, the callback runs at 9000 after a stall; 6000 <= 9000, so the next
    // tick is at 10000 rather than at 6000, 7000 and so on.
    if (m_nextTickAtMs <= now)
        m_nextTickAtMs = saturatingAdd(now, kTickMs);
    // Assigning to m_ticker releases the previous timer object.
    m_ticker = m_clock.singleShot(m_nextTickAtMs - now, [this] { tick(); });
}

void ProductionRuntimeController::tick()
{
    // Scheduling first keeps the next tick on its due time however long the listeners of changed()
    // take.
    scheduleTick();
    const std::int64_t now = m_clock.nowMs();
    assign(m_state.copyWith(std::nullopt, now, advanceCountdown(m_state.timer, now)));
}

void ProductionRuntimeController::startTimer()
{
    const CountdownTimerState &t = m_state.timer;
    if (t.isRunning || (t.remainingMs <= 0 && !t.countUpPastZero))
        return;
    const std::int64_t now = m_clock.nowMs();
    // The end instant is now plus the time left, so a paused timer resumes where it stopped;
    // saturatingAdd keeps a huge value from wrapping.
    assign(m_state.copyWith(std::nullopt, now,
                            t.copyWith(std::nullopt, std::nullopt, saturatingAdd(now, t.remainingMs), true)));
}

void ProductionRuntimeController::pauseTimer()
{
    if (!m_state.timer.isRunning)
        return;
    const std::int64_t now = m_clock.nowMs();
    // Advancing first captures the time left at this instant before the end instant is dropped;
    // otherwise the value from the last tick, up to a second old, would be kept.
    const CountdownTimerState advanced = advanceCountdown(m_state.timer, now);
    assign(m_state.copyWith(std::nullopt, now,
                            advanced.copyWith(std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, true)));
}

void ProductionRuntimeController::resetTimer()
{
    const CountdownTimerState &t = m_state.timer;
    // Restores the time left to the set duration and stops; countUpPastZero is kept as it is.
    assign(m_state.copyWith(std::nullopt, m_clock.nowMs(),
                            t.copyWith(std::nullopt, t.initialDurationMs, std::nullopt, false, std::nullopt, true)));
}

void ProductionRuntimeController::setTimerDurationMinutes(std::int64_t minutes)
{
    // Example: 0 becomes 1 minute (60000 ms) and 500 becomes 180 minutes (10800000 ms); the
    // duration and the time left both take the new value.
    const std::int64_t ms = std::clamp(minutes, kMinMinutes, kMaxMinutes) * 60000;
    assign(m_state.copyWith(std::nullopt, std::nullopt,
                            m_state.timer.copyWith(ms, ms, std::nullopt, false, std::nullopt, true)));
}

void ProductionRuntimeController::setCountUpPastZero(bool value)
{
    const CountdownTimerState &t = m_state.timer;
    // Turning count-up on leaves the time left alone; turning it off keeps any end instant, so a
    // running timer that is already past zero stops at its next advance.
    const std::optional<std::int64_t> remaining =
        !value && t.remainingMs < 0 ? std::optional<std::int64_t>(0) : std::nullopt;
    assign(m_state.copyWith(std::nullopt, std::nullopt,
                            t.copyWith(std::nullopt, remaining, std::nullopt, std::nullopt, value)));
}

void ProductionRuntimeController::showMessage(const QString &text, RuntimeMessageVariant variant)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Each show stamps a new shown instant, even when the text is the same.
    assign(m_state.copyWith(m_state.message.copyWith(true, trimmed, variant, m_clock.nowMs())));
}

void ProductionRuntimeController::hideMessage()
{
    assign(m_state.copyWith(m_state.message.copyWith(false)));
}

} // namespace tavix::live

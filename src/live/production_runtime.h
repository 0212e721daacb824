#pragma once
// The show's one countdown timer and the one short operator message that the
// outputs can show, with the instant of the last tick. The output scenes turn
// them into labels and an overlay; the stage display shows the timer.
//
// The controller renews `nowMs` once a second on its clock (one state change
// per second whether or not the countdown runs), so everything that shows a
// clock or a running timer follows without its own timer. Nothing is stored:
// a restart starts with a fresh five-minute timer and no message.
//
// Durations and instants are clamped where they are combined, so no value a
// caller passes in (negative, enormous) makes the arithmetic overflow.
//
// Threading: UI thread only (the ticker fires on the clock's thread).
#include "core/clock.h"
#include "live/output_scene.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tavix::live {

struct CountdownTimerState {
    static constexpr std::int64_t kDefaultDurationMs = 300000;

    std::int64_t initialDurationMs = kDefaultDurationMs;
    std::int64_t remainingMs = kDefaultDurationMs; // negative while counting up past zero
    std::optional<std::int64_t> endAtMs;           // when the countdown reaches zero while running
    bool isRunning = false;
    bool countUpPastZero = false;

    CountdownTimerState copyWith(std::optional<std::int64_t> initialDurationMs = {},
                                 std::optional<std::int64_t> remainingMs = {}, std::optional<std::int64_t> endAtMs = {},
                                 std::optional<bool> isRunning = {}, std::optional<bool> countUpPastZero = {},
                                 bool clearEndAtMs = false) const;
    bool operator==(const CountdownTimerState &) const = default;
};

struct RuntimeMessageState {
    QString text;
    RuntimeMessageVariant variant = RuntimeMessageVariant::info;
    bool visible = false;
    std::optional<std::int64_t> shownAtMs;

    RuntimeMessageState copyWith(bool visible, std::optional<QString> text = {},
                                 std::optional<RuntimeMessageVariant> variant = {},
                                 std::optional<std::int64_t> shownAtMs = {}) const;
    bool operator==(const RuntimeMessageState &) const = default;
};

struct ProductionRuntimeState {
    std::int64_t nowMs = 0; // the instant of the last tick or change
    CountdownTimerState timer;
    RuntimeMessageState message;

    ProductionRuntimeState copyWith(std::optional<RuntimeMessageState> message = {},
                                    std::optional<std::int64_t> nowMs = {},
                                    std::optional<CountdownTimerState> timer = {}) const;
    bool operator==(const ProductionRuntimeState &) const = default;
};

// Seconds shown are capped at 24 hours.
inline constexpr std::int64_t kCountdownLimitMs = 86400000;

// The timer's text: "05:00", "+01:01" when counting up past zero, "123:45"
// past 99 minutes; with hours "1:00:00". Whole seconds round up while
// counting down and down while counting up, capped at 24 hours.
QString formatCountdown(std::int64_t ms, bool hours = false);

// The countdown as it stands at `nowMs`. Unchanged unless running with an end
// time; stops at zero unless counting up, and never counts up past 24 hours
// or above its set duration.
CountdownTimerState advanceCountdown(const CountdownTimerState &timer, std::int64_t nowMs);

class ProductionRuntimeController : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kTickMs = 1000;

    // Starts the one-second ticker on `clock`, which must outlive this object.
    explicit ProductionRuntimeController(core::Clock &clock, QObject *parent = nullptr);
    ~ProductionRuntimeController() override;

    const ProductionRuntimeState &state() const { return m_state; }

    // Nothing while running, or at zero (or below) without count-up.
    void startTimer();
    // Nothing unless running; keeps the time left at this instant.
    void pauseTimer();
    void resetTimer();
    // Clamped to 1..180 minutes; stops the timer (nowMs unchanged).
    void setTimerDurationMinutes(std::int64_t minutes);
    // Turning count-up off brings a negative remaining time back to zero.
    void setCountUpPastZero(bool value);
    // The trimmed text; nothing for blank text.
    void showMessage(const QString &text, RuntimeMessageVariant variant);
    // Keeps text, variant and shown time for the next show.
    void hideMessage();

signals:
    void changed();

private:
    void assign(ProductionRuntimeState next);
    void scheduleTick();
    void tick();

    core::Clock &m_clock;
    ProductionRuntimeState m_state;
    std::int64_t m_nextTickAtMs = 0;
    std::unique_ptr<core::Clock::Timer> m_ticker;
};

} // namespace tavix::live

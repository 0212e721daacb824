#pragma once
// The live-key guard: keys that change what the audience sees at once
// (clearing layers, black, the logo hold) do not run on a plain press. The
// operator holds the key for one second, or, for the clearing commands,
// releases it and presses it again within one second.
//
//   idle --press--> holding --1 s, key still down--> idle (runs once)
//                   holding --early release, hold-only--> idle ("too short")
//                   holding --early release, second press allowed--> armed
//   armed --second press within 1 s--> idle (runs at once)
//   armed --1 s--> idle
// A second guarded key while one is held is ignored. cancel() (the window lost
// focus, the program left the foreground) returns to idle at once, so a key
// released in the background cannot leave the guard waiting.
//
// The guard only counts time and keys; the list of guarded commands is fixed
// by id and does not follow the commands' safety levels ("presentation.goLive"
// runs on the first press). Its state lets buttons show that a key is being
// held or that a second press is awaited.
//
// Keys are integers naming the physical key (the listener passes the native
// scan code, or the Qt key when there is none): X11 may report a key's press
// and release under different Qt keys when Shift changes in between.
//
// Threads: UI thread only; the one timer runs on the injected clock.
#include "core/clock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::commands {

enum class LiveKeyRule {
    holdOnly,          // held for 1 s
    holdOrSecondPress, // held for 1 s, or released and pressed again within 1 s
};

enum class LiveKeyPhase { idle, holding, armed };

struct LiveKeyGuardState {
    std::optional<QString> commandId;
    LiveKeyPhase phase = LiveKeyPhase::idle;
    std::optional<QString> keyLabel; // how the pressed keys are shown, for hints

    bool holding(const QString &id) const { return phase == LiveKeyPhase::holding && commandId == id; }
    bool armed(const QString &id) const { return phase == LiveKeyPhase::armed && commandId == id; }
    bool operator==(const LiveKeyGuardState &) const = default;
};

enum class LiveKeyPress { ignored, ran, started };
enum class LiveKeyRelease { none, tooShort, armed };

// None for a command that runs on the first press.
std::optional<LiveKeyRule> liveKeyRuleFor(const QString &commandId);
// The action in hints, lower case: "clear all", "toggle the logo", "go to
// black" / "bring the slide back" (by `blackOn`), else the title without a
// leading "Toggle ".
QString liveActionName(const QString &commandId, const QString &title, std::optional<bool> blackOn = std::nullopt);

class LiveKeyGuard : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kHoldMs = 1000;
    static constexpr std::int64_t kSecondPressMs = 1000;

    // `isKeyDown` answers whether the key is down now.
    using KeyDownTest = std::function<bool(int key)>;
    LiveKeyGuard(core::Clock &clock, KeyDownTest isKeyDown, QObject *parent = nullptr);
    ~LiveKeyGuard() override;

    const LiveKeyGuardState &state() const { return m_state; }

    // None when the command has no rule: the caller runs it itself.
    // Otherwise the guard has taken the key and runs `run` later, or not.
    std::optional<LiveKeyPress> press(const QString &commandId, int key, std::function<void()> run,
                                      const QString &keyLabel);
    LiveKeyRelease release(int key);
    void cancel();

signals:
    void changed();

private:
    void setState(LiveKeyGuardState state);
    void backToIdle();

    core::Clock &m_clock;
    KeyDownTest m_isKeyDown;
    LiveKeyGuardState m_state;
    std::optional<int> m_heldKey;
    std::unique_ptr<core::Clock::Timer> m_timer;
};

} // namespace tavix::commands

#pragma once
// The long-lived services the main window starts once the shell is first
// built: the account session restore, the daily usage check-in and the update
// check. The account, check-in and update clients belong to the account and
// cloud code; start-up sees them only through these small interfaces, and
// the application context adapts whatever implements them.
//
// The maker's web service is reached only through a configured check-in URL
// (a build setting; empty by default). With no URL, or while a capture mode
// is set for the run, there is no endpoint and nothing is ever sent.
//
// Threads: UI thread only. Timers come from the injected Clock.
#include "core/clock.h"
#include "core/library/library_services.h"
#include "core/log.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::app {

// Loads the saved account session and sets the account state to signed in or
// signed out. Not awaited by the caller.
class AccountSessionRestorer {
public:
    virtual ~AccountSessionRestorer() = default;
    virtual void restore() = 0;
};

// A service started once per run; the caller relies on no result.
class StartableService {
public:
    virtual ~StartableService() = default;
    virtual void start() = 0;
};

// The configured check-in URL, trimmed; an empty text or one that does not
// parse gives none.
std::optional<QUrl> checkinEndpointFrom(const QString &configured);
// The update endpoint beside the configured check-in URL: same scheme, host
// and port, path "/update", nothing else kept. None for an empty text, a text
// that does not parse, or a URL without a scheme or host.
std::optional<QUrl> updateEndpointFrom(const QString &configured);

// The check-in URL this build was configured with ("" when none).
QString configuredCheckinUrl();

// Runs `run` first `firstDelayMs` after start, then every `periodMs`, while
// there is an endpoint and something to run. Without an endpoint, start()
// does nothing: no timer, no request. start() runs once; later calls do
// nothing.
class ScheduledService final : public StartableService {
public:
    using Run = std::function<void(const QUrl &endpoint)>;
    ScheduledService(std::optional<QUrl> endpoint, core::Clock &clock, std::int64_t firstDelayMs, std::int64_t periodMs,
                     Run run);

    void start() override;
    bool isScheduled() const { return m_timer && m_timer->isActive(); }
    const std::optional<QUrl> &endpoint() const { return m_endpoint; }

private:
    void schedule(std::int64_t delayMs);

    std::optional<QUrl> m_endpoint;
    core::Clock &m_clock;
    std::int64_t m_firstDelayMs;
    std::int64_t m_periodMs;
    Run m_run;
    bool m_started = false;
    std::unique_ptr<core::Clock::Timer> m_timer;
};

// The check-in: first 30 s after start, then hourly (the check-in itself
// decides whether today's was already delivered).
inline constexpr std::int64_t kUsageCheckinFirstDelayMs = 30'000;
inline constexpr std::int64_t kUsageCheckinPeriodMs = 60 * 60'000;
// The update check: first 10 s after start, then every 6 hours.
inline constexpr std::int64_t kUpdateCheckFirstDelayMs = 10'000;
inline constexpr std::int64_t kUpdateCheckPeriodMs = 6 * 60 * 60'000;

// The account as start-up sees it while no account service is attached: no
// saved session can be read, so it stays signed out and emits no event.
class SignedOutAccount final : public core::AccountService, public AccountSessionRestorer {
    Q_OBJECT
public:
    using core::AccountService::AccountService;
    std::optional<core::AccountSession> session() const override { return std::nullopt; }
    void restore() override {}
};

// What the shell entry starts, in this order, each once and none awaited.
struct ShellServices {
    std::function<void()> startLibrarySelector;
    AccountSessionRestorer *account = nullptr;
    StartableService *usageCheckin = nullptr;
    StartableService *updateCheck = nullptr;
};

} // namespace tavix::app

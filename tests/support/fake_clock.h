#pragma once
// A clock that stands still until a test moves it. Timers due at or before the
// new time fire in due order (ties in creation order) during advance(); a
// timer scheduled by a callback fires in the same advance() when it falls due.
#include "core/clock.h"

#include <map>
#include <memory>

namespace tavix::test {

class FakeClock final : public core::Clock {
public:
    explicit FakeClock(std::int64_t startMs = 1'700'000'000'000) : m_nowUs(startMs * 1000) {}

    std::int64_t nowMs() const override { return m_nowUs / 1000; }
    std::int64_t nowUs() const override { return m_nowUs; }
    std::unique_ptr<Timer> singleShot(std::int64_t delayMs, std::function<void()> callback) override;

    void advance(std::int64_t ms);
    void advanceUs(std::int64_t us);
    void setNowMs(std::int64_t ms) { m_nowUs = ms * 1000; }
    // Timers still waiting.
    int pendingTimers() const { return static_cast<int>(m_queue.size()); }
    // Fires everything due now without moving time.
    void flush() { advance(0); }

private:
    struct Entry;
    class FakeTimer;
    friend class FakeTimer;

    std::int64_t m_nowUs;
    std::uint64_t m_nextSeq = 0;
    // Keyed by (due time in us, sequence) so equal deadlines keep creation order.
    std::map<std::pair<std::int64_t, std::uint64_t>, std::shared_ptr<Entry>> m_queue;
};

} // namespace tavix::test

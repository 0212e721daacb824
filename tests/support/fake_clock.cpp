/*
 * Provides a test clock whose time moves only on advance, advanceUs or setNowMs. Each singleShot
 * queues an Entry keyed by due time and sequence, and returns a FakeTimer that shares it. Their
 * shared active flag keeps timer and queue agreeing on cancellation.
 */
#include "support/fake_clock.h"

namespace tavix::test {

struct FakeClock::Entry {
    std::function<void()> callback;
    bool active = true;
};

class FakeClock::FakeTimer final : public core::Clock::Timer {
public:
    FakeTimer(FakeClock *clock, std::pair<std::int64_t, std::uint64_t> key, std::shared_ptr<Entry> entry)
        : m_clock(clock), m_key(key), m_entry(std::move(entry))
    {}
    // Dropping the timer handle cancels it.
    ~FakeTimer() override { cancel(); }
    void cancel() override
    {
        if (m_entry->active) {
            m_entry->active = false;
            m_clock->m_queue.erase(m_key);
        }
    }
    bool isActive() const override { return m_entry->active; }

private:
    FakeClock *m_clock;
    std::pair<std::int64_t, std::uint64_t> m_key;
    std::shared_ptr<Entry> m_entry;
};

std::unique_ptr<core::Clock::Timer> FakeClock::singleShot(std::int64_t delayMs, std::function<void()> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->callback = std::move(callback);
    // A negative delay clamps to 0, so such a timer fires on the next flush.
    const auto key = std::make_pair(m_nowUs + std::max<std::int64_t>(0, delayMs) * 1000, m_nextSeq++);
    m_queue.emplace(key, entry);
    return std::make_unique<FakeTimer>(this, key, entry);
}

void FakeClock::advance(std::int64_t ms)
{
    advanceUs(ms * 1000);
}

void FakeClock::advanceUs(std::int64_t us)
{
    const std::int64_t target = m_nowUs + us;
    // The head is reread on every pass, so a timer scheduled by a callback also fires if it is due
    // by target. Example: from 0, advance(10) with two timers at 5 ms fires both in creation order
    // at 5000 µs, then ends at 10000.
    while (!m_queue.empty() && m_queue.begin()->first.first <= target) {
        auto it = m_queue.begin();
        auto entry = it->second;
        m_nowUs = std::max(m_nowUs, it->first.first);
        m_queue.erase(it);
        entry->active = false;
        entry->callback();
    }
    m_nowUs = target;
}

} // namespace tavix::test

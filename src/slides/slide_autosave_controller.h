#pragma once
// Turns a stream of edits into few, ordered saves. Every edit hands over the
// newest value; once edits pause for the debounce (700 ms) the latest value is
// saved once. Two saves never run at the same time, a failed save keeps its
// value and is retried after the debounce, and flush() forces a save before
// the editor closes or switches slides.
//
// The controller knows nothing of slides or storage: the editor passes the
// save function and the callbacks. A save is asynchronous: the save function
// gets the value and a completion to call exactly once, with nullptr on
// success or the error.
//
// flush() never hangs the caller: when the save it waits for (or starts) has
// not finished after kFlushLimitMs, it reports false; the save itself still
// completes normally later.
//
// Threading: everything, completions included, runs on the clock's thread.
#include "core/clock.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavix::slides {

template <class T> class SlideAutosaveController {
public:
    using Completion = std::function<void(std::exception_ptr error)>;
    using SaveFn = std::function<void(const T &value, Completion done)>;

    struct Callbacks {
        std::function<void(bool saving)> onSavingChanged;
        std::function<void(std::exception_ptr error)> onError;
        std::function<void()> onIdle;
    };

    static constexpr std::int64_t kDebounceMs = 700;
    static constexpr std::int64_t kFlushLimitMs = 5000;

    SlideAutosaveController(core::Clock &clock, SaveFn save, Callbacks callbacks = {},
                            std::int64_t debounceMs = kDebounceMs)
        : m_s(std::make_shared<State>(clock, std::move(save), std::move(callbacks), debounceMs))
    {}
    ~SlideAutosaveController() { dispose(); }
    SlideAutosaveController(const SlideAutosaveController &) = delete;
    SlideAutosaveController &operator=(const SlideAutosaveController &) = delete;

    // Records the newest value and restarts the debounce. Ignored after dispose.
    void markDirty(T value)
    {
        if (m_s->disposed)
            return;
        m_s->pending = std::move(value);
        schedule(m_s);
    }

    // Saves now. done(true) when, at the end, nothing is left unsaved; false
    // when the save failed, the controller is disposed, or the wait ran out.
    void flush(std::function<void(bool)> done = {}) { flushState(m_s, std::move(done)); }

    // Stops everything. A running save finishes, but nothing new starts.
    void dispose()
    {
        m_s->disposed = true;
        m_s->timer.reset();
        resolveWaiters(m_s);
    }

    bool isSaving() const { return m_s->saving; }
    bool hasPending() const { return m_s->pending.has_value(); }
    bool isDisposed() const { return m_s->disposed; }

private:
    struct Waiter {
        std::function<void(bool)> done;
        std::unique_ptr<core::Clock::Timer> deadline;
        bool answered = false;
    };
    struct State {
        State(core::Clock &c, SaveFn s, Callbacks cb, std::int64_t d)
            : clock(c), save(std::move(s)), callbacks(std::move(cb)), debounceMs(d)
        {}
        core::Clock &clock;
        SaveFn save;
        Callbacks callbacks;
        std::int64_t debounceMs;
        std::unique_ptr<core::Clock::Timer> timer;
        // A replaced timer is kept one generation so a timer is never
        // destroyed inside its own callback.
        std::unique_ptr<core::Clock::Timer> retiredTimer;
        std::optional<T> pending;
        bool saving = false;
        bool disposed = false;
        // Flushes waiting for the running save to end.
        std::vector<std::shared_ptr<Waiter>> waiters;
    };
    using StatePtr = std::shared_ptr<State>;

    static void answer(const std::shared_ptr<Waiter> &w, bool result)
    {
        if (w->answered)
            return;
        w->answered = true;
        if (w->deadline)
            w->deadline->cancel();
        if (w->done)
            w->done(result);
    }

    static std::shared_ptr<Waiter> makeWaiter(const StatePtr &s, std::function<void(bool)> done)
    {
        auto w = std::make_shared<Waiter>();
        w->done = std::move(done);
        if (!w->done)
            return w;
        std::weak_ptr<Waiter> weak = w;
        w->deadline = s->clock.singleShot(kFlushLimitMs, [weak] {
            if (auto w = weak.lock())
                answer(w, false);
        });
        return w;
    }

    static void schedule(const StatePtr &s)
    {
        s->retiredTimer = std::move(s->timer);
        if (s->retiredTimer)
            s->retiredTimer->cancel();
        std::weak_ptr<State> weak = s;
        s->timer = s->clock.singleShot(s->debounceMs, [weak] {
            if (auto s = weak.lock())
                flushState(s, {});
        });
    }

    static void resolveWaiters(const StatePtr &s)
    {
        auto waiters = std::move(s->waiters);
        s->waiters.clear();
        for (auto &w : waiters)
            answer(w, !s->pending.has_value());
    }

    static void flushState(const StatePtr &s, std::function<void(bool)> done)
    {
        if (s->disposed) {
            if (done)
                done(false);
            return;
        }
        if (s->timer)
            s->timer->cancel();
        if (s->saving) {
            // A value that arrives meanwhile is saved by the debounce that the
            // running save schedules; this flush does not start a second save.
            s->waiters.push_back(makeWaiter(s, std::move(done)));
            return;
        }
        if (!s->pending) {
            if (done)
                done(true);
            return;
        }
        T value = std::move(*s->pending);
        s->pending.reset();
        s->saving = true;
        if (s->callbacks.onSavingChanged)
            s->callbacks.onSavingChanged(true);

        auto self = makeWaiter(s, std::move(done));
        auto finished = std::make_shared<bool>(false);
        std::weak_ptr<State> weak = s;
        auto value_ = std::make_shared<T>(std::move(value));
        Completion completion = [weak, self, finished, value_](std::exception_ptr error) {
            if (*finished)
                return;
            *finished = true;
            auto s = weak.lock();
            if (!s) {
                answer(self, false);
                return;
            }
            if (error && !s->pending)
                s->pending = std::move(*value_);
            if (error && s->callbacks.onError)
                s->callbacks.onError(error);
            const bool result = !error && !s->pending;
            s->saving = false;
            if (s->callbacks.onSavingChanged)
                s->callbacks.onSavingChanged(false);
            if (!s->disposed && s->pending)
                schedule(s);
            else if (s->callbacks.onIdle)
                s->callbacks.onIdle();
            answer(self, result);
            resolveWaiters(s);
        };
        try {
            s->save(*value_, completion);
        } catch (...) {
            completion(std::current_exception());
        }
    }

    StatePtr m_s;
};

} // namespace tavix::slides

#pragma once
// Which media files are here. After a restore from the backup the rows exist
// at once but the files arrive one by one; whatever shows a file asks this
// registry instead of polling the disk itself. Paths can be
//   untested -> present or absent (cached)
//   pending  (a download is under way; never "here" until markArrived)
// One periodic disk check (every second) serves every listener, and runs
// only while some listened path is known to be absent.
//
// An absent state is cached only while someone listens to the path; a
// present state stays cached.
//
// Threading: the UI thread only. Listeners are called on it and may add or
// remove listeners while being called.
#include "core/clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tavix::core {

class MediaPresence {
public:
    using Listener = std::function<void()>;
    using ListenerId = quint64;
    using ExistsTest = std::function<bool(const QString &path)>;

    // exists: the file test used for immediate answers and the periodic check
    // (default: a regular file exists at the path).
    explicit MediaPresence(Clock &clock = SystemClock::instance(), ExistsTest exists = {},
                           std::int64_t pollIntervalMs = 1000);
    ~MediaPresence();
    MediaPresence(const MediaPresence &) = delete;
    MediaPresence &operator=(const MediaPresence &) = delete;

    // The registry of this process (each window is its own process).
    static MediaPresence &instance();

    // True for an empty path; false while pending; else the cached state or
    // one synchronous test, remembered.
    bool isHere(const QString &path);
    bool isPending(const QString &path) const;

    // Marks paths as expected; calls the listeners of each newly pending path.
    void markPending(const QSet<QString> &paths);
    // The download of path finished: re-tests it and tells its listeners when
    // it was pending or its state changed. A file still missing is watched.
    void markArrived(const QString &path);

    // Ignored (answers 0) for an empty path.
    ListenerId addListener(const QString &path, Listener listener);
    void removeListener(const QString &path, ListenerId id);

    // For tests and diagnostics: whether the periodic check is running.
    bool isPolling() const { return m_timer != nullptr; }
    // Runs one tick of the periodic check now.
    void checkNow() { check(); }

private:
    void remember(const QString &path, bool present);
    void watchDisk(const QString &path);
    void check();
    void stopPollWhenNothingMissing();
    void notify(const QString &path);
    bool hasMissingListened() const;
    void schedule();

    Clock &m_clock;
    ExistsTest m_exists;
    std::int64_t m_pollIntervalMs;
    std::map<QString, bool> m_known;
    QSet<QString> m_pending;
    std::map<QString, std::vector<std::pair<ListenerId, Listener>>> m_listeners;
    std::unique_ptr<Clock::Timer> m_timer;
    bool m_checking = false;
    ListenerId m_nextId = 1;
};

// Calls back once, the first time any of the paths is here (at the latest on
// the next event-loop turn when one already is). Cancelled by cancel() or by
// destruction. Threading: the UI thread.
class MediaArrivalWatch {
public:
    MediaArrivalWatch(MediaPresence &presence, const QStringList &paths, std::function<void()> onArrival);
    ~MediaArrivalWatch();
    MediaArrivalWatch(const MediaArrivalWatch &) = delete;
    MediaArrivalWatch &operator=(const MediaArrivalWatch &) = delete;

    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    void fire();

    MediaPresence &m_presence;
    std::vector<std::pair<QString, MediaPresence::ListenerId>> m_listeners;
    std::function<void()> m_onArrival;
    bool m_cancelled = false;
    // Guards the queued first call against a watch that is gone.
    std::unique_ptr<QObject> m_context;
};

} // namespace tavix::core

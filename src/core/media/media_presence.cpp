/*
 * Answers whether media files are on disk and tells listeners when that changes. isHere checks the
 * pending set first, then the m_known cache, then the exists test. markPending and markArrived
 * bracket files being written, which read as absent meanwhile. One clock timer polls missing paths
 * that have listeners and stops once none are missing. MediaArrivalWatch listens on several paths
 * and runs its callback once, on the first arrival.
 */
#include "core/media/media_presence.h"

#include <QFileInfo>
#include <QTimer>

namespace tavix::core {

MediaPresence::MediaPresence(Clock &clock, ExistsTest exists, std::int64_t pollIntervalMs)
    : m_clock(clock),
      m_exists(exists ? std::move(exists) : ExistsTest([](const QString &p) { return QFileInfo(p).isFile(); })),
      m_pollIntervalMs(pollIntervalMs)
{}

MediaPresence::~MediaPresence() = default;

MediaPresence &MediaPresence::instance()
{
    static MediaPresence presence;
    return presence;
}

// An empty path counts as present; a pending path counts as absent even when it is already on
// disk.
bool MediaPresence::isHere(const QString &path)
{
    if (path.isEmpty())
        return true;
    if (m_pending.contains(path))
        return false;
    if (auto it = m_known.find(path); it != m_known.end())
        return it->second;
    const bool present = m_exists(path);
    remember(path, present);
    return present;
}

bool MediaPresence::isPending(const QString &path) const
{
    return m_pending.contains(path);
}

// An absent result is cached only for a path with listeners, where the poll will correct it;
// otherwise it is dropped, so the next isHere tests the disk again.
void MediaPresence::remember(const QString &path, bool present)
{
    if (present) {
        m_known[path] = true;
    } else if (m_listeners.count(path)) {
        m_known[path] = false;
    } else {
        m_known.erase(path);
    }
}

void MediaPresence::notify(const QString &path)
{
    auto it = m_listeners.find(path);
    if (it == m_listeners.end())
        return;
    // A copy: listeners may add or remove listeners while being called.
    const auto listeners = it->second;
    for (const auto &[id, listener] : listeners)
        listener();
}

// All paths are added before any listener is called, so a listener sees the whole new pending set.
void MediaPresence::markPending(const QSet<QString> &paths)
{
    QStringList added;
    for (const QString &path : paths) {
        if (path.isEmpty() || m_pending.contains(path))
            continue;
        m_pending.insert(path);
        added << path;
    }
    for (const QString &path : added)
        notify(path);
}

void MediaPresence::markArrived(const QString &path)
{
    const bool wasPending = m_pending.remove(path);
    std::optional<bool> before;
    if (auto it = m_known.find(path); it != m_known.end())
        before = it->second;
    const bool present = m_exists(path);
    remember(path, present);
    if (!present)
        watchDisk(path);
    // Listeners hear of it when the path leaves pending or its presence differs from the cache.
    // Example: cached true, now absent, gives a notify and, with listeners, starts the poll.
    if (wasPending || before != std::optional<bool>(present))
        notify(path);
}

MediaPresence::ListenerId MediaPresence::addListener(const QString &path, Listener listener)
{
    // An empty path gets no listener and id 0.
    if (path.isEmpty())
        return 0;
    const ListenerId id = m_nextId++;
    m_listeners[path].emplace_back(id, std::move(listener));
    // Tests the disk only when the path is not pending and not already cached.
    if (!m_pending.contains(path) && !m_known.count(path))
        remember(path, m_exists(path));
    watchDisk(path);
    return id;
}

void MediaPresence::removeListener(const QString &path, ListenerId id)
{
    auto it = m_listeners.find(path);
    if (it == m_listeners.end())
        return;
    auto &list = it->second;
    std::erase_if(list, [id](const auto &entry) { return entry.first == id; });
    if (!list.empty())
        return;
    m_listeners.erase(it);
    // Once a missing path loses its last listener, its cached absence is dropped, and the poll may
    // stop.
    if (auto known = m_known.find(path); known != m_known.end() && !known->second) {
        m_known.erase(known);
        stopPollWhenNothingMissing();
    }
}

bool MediaPresence::hasMissingListened() const
{
    for (const auto &[path, listeners] : m_listeners) {
        auto it = m_known.find(path);
        if (it != m_known.end() && !it->second)
            return true;
    }
    return false;
}

void MediaPresence::watchDisk(const QString &path)
{
    // A poll starts only when none is running and the path has listeners and is known to be
    // missing.
    if (m_timer || !m_listeners.count(path))
        return;
    auto it = m_known.find(path);
    if (it == m_known.end() || it->second)
        return;
    schedule();
}

void MediaPresence::schedule()
{
    m_timer = m_clock.singleShot(m_pollIntervalMs, [this] {
        // The timer is cleared first so that a listener adding a missing path can schedule a new
        // poll; the !m_timer check then keeps a second one from starting.
        m_timer.reset();
        check();
        if (!m_timer && hasMissingListened())
            schedule();
    });
}

void MediaPresence::check()
{
    // m_checking stops a listener from re-entering the check.
    if (m_checking)
        return;
    m_checking = true;
    // Missing paths are collected first because listeners called below may change m_listeners.
    QStringList missing;
    for (const auto &[path, listeners] : m_listeners) {
        auto it = m_known.find(path);
        if (it != m_known.end() && !it->second)
            missing << path;
    }
    for (const QString &path : missing) {
        bool present = false;
        try {
            present = m_exists(path);
        } catch (...) {
            present = false;
        }
        // Looked up again after the test, since an earlier notify may have removed or changed the
        // entry.
        auto it = m_known.find(path);
        if (!present || it == m_known.end() || it->second)
            continue;
        it->second = true;
        // A pending file may be on disk half-written: its listeners hear of
        // it only when the restore marks it arrived.
        if (!m_pending.contains(path))
            notify(path);
    }
    m_checking = false;
    stopPollWhenNothingMissing();
}

void MediaPresence::stopPollWhenNothingMissing()
{
    if (m_timer && !hasMissingListened())
        m_timer.reset();
}

// Skips empty and repeated paths. A listener fires only if the path reads as here, so not while
// pending.
MediaArrivalWatch::MediaArrivalWatch(MediaPresence &presence, const QStringList &paths, std::function<void()> onArrival)
    : m_presence(presence), m_onArrival(std::move(onArrival)), m_context(std::make_unique<QObject>())
{
    QSet<QString> seen;
    bool anyHere = false;
    for (const QString &path : paths) {
        if (path.isEmpty() || seen.contains(path))
            continue;
        seen.insert(path);
        const auto id = m_presence.addListener(path, [this, path] {
            if (!m_cancelled && m_presence.isHere(path))
                fire();
        });
        m_listeners.emplace_back(path, id);
        anyHere = anyHere || m_presence.isHere(path);
    }
    if (anyHere)
        QTimer::singleShot(0, m_context.get(), [this] {
            if (!m_cancelled)
                fire();
        });
}

MediaArrivalWatch::~MediaArrivalWatch()
{
    cancel();
}

void MediaArrivalWatch::fire()
{
    // The callback is copied and cancel runs first, so it fires at most once and all listeners are
    // gone before it runs.
    auto callback = m_onArrival;
    cancel();
    if (callback)
        callback();
}

void MediaArrivalWatch::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    for (const auto &[path, id] : m_listeners)
        m_presence.removeListener(path, id);
    m_listeners.clear();
}

} // namespace tavix::core

#include "core/deadline.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace tavix::core {

void runWithLimit(Clock &clock, std::int64_t limitMs, const std::function<void(Done)> &op,
                  std::function<void(bool)> then)
{
    struct Race {
        bool settled = false;
        std::unique_ptr<Clock::Timer> timer;
        std::function<void(bool)> then;
    };
    auto race = std::make_shared<Race>();
    race->then = std::move(then);
    auto settle = [race](bool completed) {
        if (std::exchange(race->settled, true))
            return;
        auto next = std::move(race->then);
        race->timer.reset(); // breaks the timer -> race cycle
        next(completed);
    };
    race->timer = clock.singleShot(std::max<std::int64_t>(0, limitMs), [settle] { settle(false); });
    // The op may complete on a worker (a store write's continuation): settle
    // on the calling thread, which owns the timer and the race.
    QThread *origin = QThread::currentThread();
    auto complete = [settle, origin] {
        QCoreApplication *app = QCoreApplication::instance();
        if (QThread::currentThread() == origin || !app || app->thread() != origin)
            return settle(true);
        QMetaObject::invokeMethod(
            app, [settle] { settle(true); }, Qt::QueuedConnection);
    };
    try {
        op(complete);
    } catch (const std::exception &e) {
        devLog(QStringLiteral("A timed step failed: ") + QString::fromUtf8(e.what()));
        settle(false);
    }
}

} // namespace tavix::core

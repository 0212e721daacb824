#include "core/deadline.h"

#include "core/log.h"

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
    try {
        op([settle] { settle(true); });
    } catch (const std::exception &e) {
        devLog(QStringLiteral("A timed step failed: ") + QString::fromUtf8(e.what()));
        settle(false);
    }
}

} // namespace tavix::core

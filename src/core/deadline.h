#pragma once
// Waits that give up. Start-up, hand-over and exit steps must never hang on a
// host or service that does not answer: each is raced against a timer.
#include "core/clock.h"

#include <functional>

namespace tavix::core {

using Done = std::function<void()>;

// Runs `op`, handing it a completion. `then` runs exactly once: with true when
// op completed within limitMs, with false when the limit came first (or op
// threw). A late completion is ignored. UI thread only.
void runWithLimit(Clock &clock, std::int64_t limitMs, const std::function<void(Done)> &op,
                  std::function<void(bool completed)> then);

} // namespace tavix::core

#pragma once
#include "core/continue_on.h"

namespace tavix::core::internal {
using core::continueOn;
} // namespace tavix::core::internal

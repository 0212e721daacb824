#pragma once
// Continuing a future on the UI thread, for an object that may be gone by
// the time the future finishes (see core/continue_on.h).
#include "core/continue_on.h"

namespace tavix::live::internal {

// fn(finishedFuture) runs on context's thread unless context has been
// destroyed; what fn returns or throws becomes the returned future's result
// or failure.
template <class T, class F> auto thenOnUi(QFuture<T> future, QObject *context, F fn)
{
    return core::continueOn(context, std::move(future), std::move(fn));
}

} // namespace tavix::live::internal

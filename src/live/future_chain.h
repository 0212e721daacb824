#pragma once
// Sequencing asynchronous steps on a QObject's thread: chainOn runs a step
// that itself returns a future once the source has finished, and the
// returned future finishes with that step's future. A failure of the source
// or of either step fails the returned future; a context deleted on the way
// cancels it. Built on core::continueOn, so every step runs later from the
// event loop on the context's thread.
//
// Threads: call on the context's thread.
#include "core/continue_on.h"

#include <QPointer>
#include <memory>

namespace tavix::live {

namespace detail {

template <class R> void settleFrom(const std::shared_ptr<QPromise<R>> &p, QFuture<R> done)
{
    try {
        done.waitForFinished(); // rethrows the step's failure
        if (done.isCanceled())
            p->future().cancel();
        else if constexpr (!std::is_void_v<R>)
            p->addResult(done.result());
    } catch (...) {
        p->setException(std::current_exception());
    }
    p->finish();
}

template <class T, class F> auto invokeStep(F &fn, QFuture<T> &done)
{
    if constexpr (std::is_void_v<T>)
        return fn();
    else
        return fn(done.result());
}

template <class T, class F> struct StepResult {
    using type = decltype([] {
        if constexpr (std::is_void_v<T>)
            return std::type_identity<std::invoke_result_t<F>>{};
        else
            return std::type_identity<std::invoke_result_t<F, const T &>>{};
    }())::type;
};

template <class> struct FutureValue;
template <class R> struct FutureValue<QFuture<R>> {
    using type = R;
};

} // namespace detail

// fn(result) (fn() for a void source) returns QFuture<R>; the result is a
// QFuture<R> that finishes with it.
template <class T, class F> auto chainOn(QObject *context, QFuture<T> source, F fn)
{
    using Next = typename detail::StepResult<T, F>::type;
    using R = typename detail::FutureValue<Next>::type;
    auto p = std::make_shared<QPromise<R>>();
    p->start();
    QFuture<R> out = p->future();
    QPointer<QObject> ctx(context);
    core::continueOn(context, std::move(source), [p, ctx, fn = std::move(fn)](QFuture<T> done) mutable {
        try {
            done.waitForFinished();
            if (done.isCanceled() || !ctx) {
                p->future().cancel();
                p->finish();
                return;
            }
            QFuture<R> next = detail::invokeStep<T>(fn, done);
            core::continueOn(ctx.data(), std::move(next), [p](QFuture<R> d) { detail::settleFrom<R>(p, d); });
        } catch (...) {
            p->setException(std::current_exception());
            p->finish();
        }
    });
    return out;
}

} // namespace tavix::live

#pragma once
// The one way to continue a QFuture on a QObject's thread.
//
// NOTE: Qt 6.4's then(context, ...) and onFailed(context, ...) assert when
// the context is deleted before the source future finishes (a controller
// replaced on a library switch while its query runs); release builds drop
// the continuation and its future never ends. A QFuture also keeps only one
// continuation in Qt 6.4: a second then() on the same future silently
// replaces the first. So never use then(context, ...); use these.
//
// Both watch the source with a QFutureWatcher that is a child of the
// context: any number of them may watch one future, and the continuation
// goes away with the context, whose returned future then ends cancelled.
// The continuation always runs later from the event loop, never inside the
// call, even when the source has already finished.
//
// Threads: call them on the context's thread (the watcher becomes its child);
// the source may finish on any thread.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavix::core {

namespace detail {

template <class R> struct ContinuationState {
    QPromise<R> promise;
    bool claimed = false; // the continuation has started; it settles the promise
};

// Runs body(done, promise) on context's thread once source has finished; a
// context deleted before that cancels the returned future.
template <class R, class T, class Body> QFuture<R> postContinuation(QObject *context, QFuture<T> source, Body body)
{
    Q_ASSERT_X(context && context->thread() == QThread::currentThread(), "core::continueOn",
               "call on the context's thread");
    auto state = std::make_shared<ContinuationState<R>>();
    QFuture<R> out = state->promise.future();
    state->promise.start();
    auto *watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QObject::destroyed, [state] {
        if (state->claimed)
            return;
        state->promise.future().cancel();
        state->promise.finish();
    });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, state, body = std::move(body)]() mutable {
                         // The body may delete the context, and the watcher with it.
                         state->claimed = true;
                         const QFuture<T> done = watcher->future();
                         watcher->deleteLater();
                         try {
                             body(done, state->promise);
                         } catch (...) {
                             state->promise.setException(std::current_exception());
                         }
                         state->promise.finish();
                     });
    watcher->setFuture(std::move(source));
    return out;
}

} // namespace detail

// fn(QFuture<T> finished) runs on context's thread, also after a failure or
// a cancellation of the source; its result (or its exception) becomes the
// returned future's.
template <class T, class F>
auto continueOn(QObject *context, QFuture<T> source, F fn) -> QFuture<std::invoke_result_t<F, QFuture<T>>>
{
    using R = std::invoke_result_t<F, QFuture<T>>;
    return detail::postContinuation<R>(context, std::move(source),
                                       [fn = std::move(fn)](QFuture<T> done, QPromise<R> &promise) mutable {
                                           if constexpr (std::is_void_v<R>)
                                               fn(done);
                                           else
                                               promise.addResult(fn(done));
                                       });
}

// Like QFuture::then(context, fn): fn(result) (fn() for a void future) runs on
// context's thread; a failed source passes its exception on and a cancelled
// one cancels the returned future, without calling fn.
template <class T, class F> auto continueWithResult(QObject *context, QFuture<T> source, F fn)
{
    using R = decltype([] {
        if constexpr (std::is_void_v<T>)
            return std::type_identity<std::invoke_result_t<F>>{};
        else
            return std::type_identity<std::invoke_result_t<F, const T &>>{};
    }())::type;
    return detail::postContinuation<R>(context, std::move(source),
                                       [fn = std::move(fn)](QFuture<T> done, QPromise<R> &promise) mutable {
                                           done.waitForFinished(); // rethrows the source's failure
                                           if (done.isCanceled()) {
                                               promise.future().cancel();
                                               return;
                                           }
                                           if constexpr (std::is_void_v<T>) {
                                               if constexpr (std::is_void_v<R>)
                                                   fn();
                                               else
                                                   promise.addResult(fn());
                                           } else {
                                               if constexpr (std::is_void_v<R>)
                                                   fn(done.result());
                                               else
                                                   promise.addResult(fn(done.result()));
                                           }
                                       });
}

} // namespace tavix::core

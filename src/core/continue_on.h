#pragma once
// QFuture continuations that run on a QObject's thread and survive the
// object going away first.
//
// NOTE: Qt 6.4's then(context, ...) and onFailed(context, ...) assert when
// the context is deleted before the source future finishes (a controller
// replaced on a library switch while its query runs). Use these instead:
// the continuation is posted to the object and simply dropped with it, and
// the returned future then ends cancelled.
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tavix::core {

namespace detail {

// Posts body(done, promise) to context once source has finished; a context
// that is gone by then cancels the returned future.
template <class R, class T, class Body> QFuture<R> postContinuation(QObject *context, QFuture<T> source, Body body)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> out = promise->future();
    promise->start();
    QPointer<QObject> guard(context);
    source.then([guard, promise, body = std::move(body)](QFuture<T> done) mutable {
        if (!guard) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        QMetaObject::invokeMethod(
            guard.data(),
            [promise, body, done]() mutable {
                try {
                    body(done, *promise);
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
    });
    return out;
}

} // namespace detail

// fn(QFuture<T> finished) runs on context's thread; its result (or its
// exception) becomes the returned future's.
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

#pragma once
// QFuture continuations that run on a QObject's thread and survive the
// object going away first.
//
// NOTE: Qt 6.4's then(context, ...) asserts when the context is deleted
// before the source future finishes (a controller replaced on a library
// switch while its query runs). Here the continuation is posted to the
// object instead, and simply dropped with it: the returned future then ends
// cancelled.
#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <memory>
#include <type_traits>

namespace tavix::core::internal {

// fn(QFuture<T> finished) runs on context's thread; its result (or its
// exception) becomes the returned future's.
template <class T, class F>
auto continueOn(QObject *context, QFuture<T> source, F fn) -> QFuture<std::invoke_result_t<F, QFuture<T>>>
{
    using R = std::invoke_result_t<F, QFuture<T>>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> out = promise->future();
    promise->start();
    QPointer<QObject> guard(context);
    source.then([guard, promise, fn](QFuture<T> done) mutable {
        if (!guard) {
            promise->future().cancel();
            promise->finish();
            return;
        }
        QMetaObject::invokeMethod(
            guard.data(),
            [promise, fn, done]() mutable {
                try {
                    if constexpr (std::is_void_v<R>)
                        fn(done);
                    else
                        promise->addResult(fn(done));
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
    });
    return out;
}

} // namespace tavix::core::internal

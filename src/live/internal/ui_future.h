#pragma once
// Continuing a future on the UI thread, for an object that may be gone by
// the time the future finishes.
//
// NOTE: Qt 6.4's QFuture::then(context, ...) and onFailed(context, ...) assert
// that the context is still alive when the future finishes (a debug abort; in
// release the continuation is dropped). A controller destroyed while its
// settings write is queued would trip it. thenOnUi checks the guard on the UI
// thread instead: a dead context cancels the returned future.
#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <exception>
#include <memory>
#include <type_traits>

namespace tavix::live::internal {

// Calls fn(finishedFuture) on the application's thread, unless context has
// been destroyed. fn reads the result (result() / waitForFinished() rethrow a
// failure); what fn returns or throws becomes the returned future's result or
// failure.
template <class T, class F> auto thenOnUi(QFuture<T> future, QObject *context, F fn)
{
    using R = std::invoke_result_t<F, QFuture<T>>;
    auto promise = std::make_shared<QPromise<R>>();
    promise->start();
    QFuture<R> out = promise->future();
    QPointer<QObject> guard(context);
    future.then([promise, guard, fn = std::move(fn)](QFuture<T> done) mutable {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [promise, guard, fn = std::move(fn), done]() mutable {
                if (!guard)
                    return; // the promise's destructor cancels the future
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

} // namespace tavix::live::internal

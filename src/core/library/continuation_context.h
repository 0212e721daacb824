#pragma once
// NOTE: Qt 6.4 asserts when the context object given to QFuture::then or
// onFailed is destroyed before the future finishes (release builds drop the
// continuation, so a waiter never hears back). UI-thread objects whose
// futures may outlive them therefore continue in the application object's
// context and check a QPointer to themselves first.
#include <QCoreApplication>
#include <QObject>

namespace tavix::core {

inline QObject *continuationContext()
{
    return QCoreApplication::instance();
}

} // namespace tavix::core

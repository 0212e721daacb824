#pragma once
// The multi-window facility: the main window creates output windows (each a
// child process of its own), lists them, and calls methods on them; every
// window, the main one included, can install a handler for calls arriving on
// its own channel. The Qt implementation lives in the host module; tests use
// fakes.
//
// Calls are asynchronous and answered exactly once through the reply
// callback, on the caller's (UI) thread. A window that goes away answers its
// pending calls with an error ("window-closed"); nothing here ever throws.
//
// Threading: UI thread only.
#include "core/json.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tavix::core {

// Outcome of one method call: a value (JSON null for "no reply value") or an
// error with a text code and a message.
struct WindowMethodResult {
    bool ok = true;
    OJson value;
    QString errorCode;
    QString errorMessage;

    static WindowMethodResult success(OJson value = nullptr) { return {true, std::move(value), {}, {}}; }
    static WindowMethodResult failure(QString code, QString message)
    {
        return {false, nullptr, std::move(code), std::move(message)};
    }
};

using WindowReply = std::function<void(const WindowMethodResult &)>;
using WindowMethodHandler =
    std::function<void(const QString &method, const OJson &arguments, const WindowReply &reply)>;

// One window of the facility, seen from the process that holds the handle.
class WindowController {
public:
    virtual ~WindowController() = default;
    // Stable id of the window within this run (text; the main window is "0").
    virtual QString windowId() const = 0;
    // Calls `method` on the window; `reply` runs once, with an error when the
    // window is gone, never answers a malformed call, or its handler failed.
    virtual void invokeMethod(const QString &method, const OJson &arguments, WindowReply reply) = 0;
    // Handler for calls that the window sends to this side.
    virtual void setMethodHandler(WindowMethodHandler handler) = 0;
};

class MultiWindowFacility {
public:
    virtual ~MultiWindowFacility() = default;
    // Creates a hidden window running the output-window program with the
    // given creation argument (the window-argument JSON text). The handle is
    // usable at once; calls wait until the window has connected.
    virtual std::shared_ptr<WindowController> createWindow(const QString &argument) = 0;
    // Ids of every window that is still open (excluding the main window).
    virtual QStringList windowIds() const = 0;
    // A handle on another window by id (inside an output window: the main
    // window, whose id arrives as "hostWindowId"); none when unknown.
    virtual std::shared_ptr<WindowController> windowById(const QString &id) = 0;
    // This process's own window (the main window, or inside an output window
    // that window), whose handler receives calls from the other side; none
    // when the process has no such handle.
    virtual std::shared_ptr<WindowController> currentWindow() = 0;
    // While a handler runs for a call that came from another window: that
    // window's id, as the facility authenticated it (not what the call's
    // arguments claim). Empty outside such a call.
    virtual QString callingWindowId() const { return {}; }
};

} // namespace tavix::core

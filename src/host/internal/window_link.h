#pragma once
// One end of the socket between the main window and an output window: sends
// calls and matches their replies by id, hands incoming calls to a handler and
// sends its answers back. Framing and message shapes: window_frames.h.
//
// A protocol violation or a closed socket ends the link: every call still
// waiting is answered with "window-closed" and closed() is emitted once.
//
// Threading: UI thread only. Replies and handler calls run from the socket's
// readyRead, never re-entrantly from call().
#include "core/windows/multi_window.h"
#include "host/internal/window_frames.h"

#include <QObject>
#include <QPointer>

#include <map>

class QLocalSocket;

namespace tavix::host::internal {

inline constexpr const char *kWindowClosedError = "window-closed";

class WindowLink : public QObject {
    Q_OBJECT
public:
    // Takes the connected socket over (it becomes a child of the link).
    // With an authenticator, the first frame is a hello that it must accept
    // before anything else is read; it runs once.
    using Authenticator = std::function<bool(WindowLink &link, const OJson &hello)>;
    WindowLink(QLocalSocket *socket, Authenticator authenticator, QObject *parent = nullptr);
    ~WindowLink() override;

    void call(const QString &method, const OJson &arguments, core::WindowReply reply);
    void setHandler(core::WindowMethodHandler handler) { m_handler = std::move(handler); }
    // Sends one frame as it is (the hello).
    void sendRaw(const OJson &message);
    // Ends the link (idempotent): pending calls fail, closed() follows.
    void close();
    bool isOpen() const { return !m_closed; }
    // Writes what is buffered, waiting at most `timeoutMs` (for the last
    // replies before the process ends).
    void flush(int timeoutMs);
    bool isAuthenticated() const { return !m_authenticator; }
    // Native descriptor of the socket, -1 once closed.
    qintptr socketDescriptor() const;

signals:
    void closed();

private:
    void onReadyRead();
    // False when the message breaks the protocol.
    bool dispatch(const OJson &message);

    QLocalSocket *m_socket;
    Authenticator m_authenticator;
    FrameReader m_reader;
    core::WindowMethodHandler m_handler;
    std::map<qint64, core::WindowReply> m_pending;
    qint64 m_nextId = 1;
    bool m_closed = false;
};

} // namespace tavix::host::internal

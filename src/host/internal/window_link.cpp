/*
 * Runs one end of a length-prefixed JSON link over a local socket. Outgoing calls get increasing
 * ids and wait in m_pending until a reply with the same id arrives. Incoming calls go to the
 * installed handler with a one-shot reply that writes the answer back. Bytes flow from the socket
 * into the FrameReader, then through a one-time authenticator, then into dispatch, and until the
 * authenticator accepts the first frame both the reader limit and the socket buffer are held to
 * hello size. Closing by request, disconnect, socket error or protocol violation aborts the
 * socket, fails each pending call with window-closed and emits closed once.
 */
#include "host/internal/window_link.h"

#include "core/log.h"

#include <QLocalSocket>

namespace tavix::host::internal {

namespace {

core::WindowMethodResult replyResult(const OJson &message)
{
    // Any "error" key makes a failure. A missing or non-string code or message comes out empty,
    // and find on an error that is not an object returns end, so both texts are empty then.
    if (message.contains("error")) {
        const OJson &error = message["error"];
        auto text = [&](const char *key) {
            const auto it = error.find(key);
            return it != error.end() && it->is_string() ? core::qs(*it) : QString();
        };
        return core::WindowMethodResult::failure(text("code"), text("message"));
    }
    // Only reached when dispatch saw a "result" key, since any "error" key takes the branch above.
    return core::WindowMethodResult::success(message["result"]);
}

} // namespace

WindowLink::WindowLink(QLocalSocket *socket, Authenticator authenticator, QObject *parent)
    : QObject(parent), m_socket(socket), m_authenticator(std::move(authenticator))
{
    // Reparenting makes the socket live and die with the link.
    m_socket->setParent(this);
    // Until the peer has proven itself it gets room for its hello and no more.
    if (m_authenticator) {
        // Limits both layers: the reader rejects a larger declared length, and the socket buffers
        // at most one hello plus its 4-byte length.
        m_reader.setMaxFrameBytes(kMaxHelloBytes);
        m_socket->setReadBufferSize(kMaxHelloBytes + 4);
    }
    connect(m_socket, &QLocalSocket::readyRead, this, &WindowLink::onReadyRead);
    connect(m_socket, &QLocalSocket::disconnected, this, &WindowLink::close);
    // OperationError reports an operation attempted in a socket state that does not permit it, not
    // a broken connection, so only other errors end the link.
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        if (error != QLocalSocket::OperationError)
            close();
    });
    // Bytes that arrived before the link existed.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &WindowLink::onReadyRead, Qt::QueuedConnection);
}

WindowLink::~WindowLink()
{
    // Callers still get their answer when the owner goes first.
    auto pending = std::exchange(m_pending, {});
    // Marking the link closed first makes the reply lambdas built in dispatch drop writes during
    // teardown. No closed() is emitted from the destructor.
    m_closed = true;
    for (auto &[id, reply] : pending)
        reply(core::WindowMethodResult::failure(QString::fromLatin1(kWindowClosedError),
                                                QStringLiteral("The window closed before it answered.")));
}

qintptr WindowLink::socketDescriptor() const
{
    return m_closed ? -1 : m_socket->socketDescriptor();
}

void WindowLink::flush(int timeoutMs)
{
    if (m_closed)
        return;
    m_socket->flush();
    // Blocks the UI thread, for at most timeoutMs, only when bytes remain after the non-blocking
    // flush.
    if (m_socket->bytesToWrite() > 0)
        m_socket->waitForBytesWritten(timeoutMs);
}

void WindowLink::sendRaw(const OJson &message)
{
    // No id and no pending entry, so no reply is expected; it is dropped once the link is closed.
    if (!m_closed)
        m_socket->write(encodeFrame(message));
}

void WindowLink::call(const QString &method, const OJson &arguments, core::WindowReply reply)
{
    if (m_closed) {
        // Answer on the next turn so the caller never sees its reply inside call().
        QMetaObject::invokeMethod(
            this,
            [reply = std::move(reply)] {
                reply(core::WindowMethodResult::failure(QString::fromLatin1(kWindowClosedError),
                                                        QStringLiteral("The window is closed.")));
            },
            Qt::QueuedConnection);
        return;
    }
    // Ids start at 1 and only grow, so a late reply to an earlier call can never match a newer
    // one.
    const qint64 id = m_nextId++;
    // Registered before writing, so a reply read in any later readyRead finds it.
    m_pending.emplace(id, std::move(reply));
    OJson message = {{"id", id}, {"method", method}, {"args", arguments}};
    m_socket->write(encodeFrame(message));
}

void WindowLink::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_authenticator = nullptr;
    // abort() closes at once and discards unsent bytes. Any disconnected or error signal it raises
    // comes back to close(), which returns early because m_closed is already set.
    m_socket->abort();
    // The map is swapped out before replies run, so a reply that calls into the link, or reaches
    // close() again, cannot disturb the loop.
    auto pending = std::exchange(m_pending, {});
    // A reply may delete the link. alive then turns null, and closed() is skipped instead of being
    // emitted from a dead object.
    QPointer<WindowLink> alive(this);
    for (auto &[id, reply] : pending)
        reply(core::WindowMethodResult::failure(QString::fromLatin1(kWindowClosedError),
                                                QStringLiteral("The window closed before it answered.")));
    if (alive)
        emit closed();
}

void WindowLink::onReadyRead()
{
    if (m_closed)
        return;
    // The authenticator, handlers and replies may close or delete the link mid-loop, so both are
    // checked before each frame.
    QPointer<WindowLink> alive(this);
    while (alive && !m_closed) {
        // Whole frames already buffered are taken before any more bytes are read from the socket.
        auto message = m_reader.take();
        if (!message) {
            if (m_reader.broken()) {
                core::devLog(QStringLiteral("window link: oversized, too deep or malformed frame, dropping the peer"));
                close();
                return;
            }
            // Nothing more in the socket: wait for the next readyRead.
            if (m_socket->bytesAvailable() == 0)
                return;
            if (!m_authenticator) {
                m_reader.append(m_socket->readAll());
                continue;
            }
            // Before the hello is accepted read only what it may fill; the
            // rest waits in the socket for a peer we know.
            const qint64 room = kMaxHelloBytes + 4 - m_reader.buffered();
            // The reader holds at most kMaxHelloBytes + 4 bytes, one largest hello with its length
            // prefix. For example, with a 4096-byte limit and a 100-byte hello plus prefix already
            // buffered, room is 4100 - 104 = 3996.
            if (room <= 0)
                return;
            m_reader.append(m_socket->read(room));
            continue;
        }
        if (m_authenticator) {
            // Taken out before it runs, so it runs at most once and a close() from inside it finds
            // it already gone.
            const auto authenticate = std::exchange(m_authenticator, nullptr);
            if (!authenticate(*this, *message)) {
                if (alive)
                    close();
                return;
            }
            // The limits are lifted only after acceptance; a read buffer size of 0 means unbounded
            // in Qt. The loop continues so frames already buffered behind the hello are parsed
            // under the full limit.
            m_reader.setMaxFrameBytes(kMaxFrameBytes);
            m_socket->setReadBufferSize(0);
            continue;
        }
        // A malformed message ends the link, unlike an unknown method, which the handler answers
        // with an error.
        if (!dispatch(*message)) {
            core::devLog(QStringLiteral("window link: message is neither a call nor a reply, dropping the peer"));
            if (alive)
                close();
            return;
        }
    }
}

bool WindowLink::dispatch(const OJson &message)
{
    if (!message.is_object())
        return false;
    const auto idIt = message.find("id");
    // Calls and replies both need an integer id; a float or string id is a protocol violation.
    if (idIt == message.end() || !idIt->is_number_integer())
        return false;
    const qint64 id = idIt->get<qint64>();

    const auto methodIt = message.find("method");
    if (methodIt != message.end()) {
        if (!methodIt->is_string())
            return false;
        const auto argsIt = message.find("args");
        // Missing args become null JSON.
        const OJson arguments = argsIt != message.end() ? *argsIt : OJson();
        QPointer<WindowLink> self(this);
        // Shared between copies of the reply, so the first answer wins and later ones are dropped.
        // A reply after the link closed or was deleted is dropped too.
        auto answered = std::make_shared<bool>(false);
        core::WindowReply reply = [self, id, answered](const core::WindowMethodResult &result) {
            if (*answered || !self || self->m_closed)
                return;
            *answered = true;
            OJson out = {{"id", id}};
            if (result.ok)
                out["result"] = result.value;
            else
                out["error"] = {{"code", result.errorCode}, {"message", result.errorMessage}};
            self->m_socket->write(encodeFrame(out));
        };
        // Even with no handler the call gets an answer, so the peer's pending entry is cleared.
        if (!m_handler) {
            reply(core::WindowMethodResult::failure(QStringLiteral("not-implemented"),
                                                    QStringLiteral("No handler is installed.")));
            return true;
        }
        const auto handler = m_handler; // the handler may replace itself
        // Only std::exception is caught. If the handler already replied before throwing, the error
        // reply is dropped by the answered flag.
        try {
            handler(core::qs(*methodIt), arguments, reply);
        } catch (const std::exception &error) {
            // A failing handler answers with an error instead of taking the window down.
            reply(core::WindowMethodResult::failure(QStringLiteral("handler-failed"), QString::fromUtf8(error.what())));
        }
        return true;
    }

    // Without "method", a message counts as a reply only with "result" or with an "error" that is
    // an object.
    const bool isReply = message.contains("result") || (message.contains("error") && message["error"].is_object());
    if (!isReply)
        return false;
    const auto pending = m_pending.find(id);
    if (pending == m_pending.end())
        return true; // late or unknown: nothing waits for it
    // Erased before the reply runs, so a reply that calls back into the link sees a consistent
    // map.
    auto reply = std::move(pending->second);
    m_pending.erase(pending);
    reply(replyResult(message));
    return true;
}

} // namespace tavix::host::internal

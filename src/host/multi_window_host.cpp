/*
 * Lets the main process open extra windows as child processes, and lets each side call methods on
 * the other's window. The host listens on a local socket and starts each child with its server
 * name, window id and one-time token on the command line. It accepts the child's link only when
 * the first message carries that id and token and the socket peer is the launched process. Calls
 * made before a link is ready are queued and sent in order once it is. A closed window answers
 * every pending and later call with the closed error. QtMultiWindowChild is the other end.
 */
#include "host/multi_window_host.h"

#include "core/log.h"
#include "host/internal/window_link.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace tavix::host {

using core::WindowMethodResult;
using internal::WindowLink;

namespace {

// Fills bytes/4 random 32-bit words and answers twice as many hex digits as bytes: 16 gives a
// 32-digit name suffix, 32 gives a 64-digit token.
QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toHex());
}

WindowMethodResult closedResult()
{
    return WindowMethodResult::failure(QString::fromLatin1(internal::kWindowClosedError),
                                       QStringLiteral("The window is closed."));
}

WindowMethodResult noHandlerResult()
{
    return WindowMethodResult::failure(QStringLiteral("not-implemented"), QStringLiteral("No handler is installed."));
}

// Runs `work` on the next turn of the event loop, so a reply never arrives
// inside the call that asked for it.
void later(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// An empty first argument answers false, so a window whose token was cleared after use never
// authenticates again. Otherwise every position is compared and the differences are OR-ed, with no
// early exit.
bool sameToken(const QString &a, const QString &b)
{
    // Constant time over the expected length: the token is a secret.
    if (a.size() != b.size() || a.isEmpty())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
}

struct PeerCredentials {
    qint64 pid = 0;
    uid_t uid = 0;
};

// Asks the kernel through SO_PEERCRED which process and user sit at the other end of a connected
// Unix socket. A negative descriptor or a failing call answers none.
std::optional<PeerCredentials> peerCredentials(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return PeerCredentials{credentials.pid, credentials.uid};
}

// A call made before a link could carry it, kept with its reply until the link comes or the window
// closes.
struct QueuedCall {
    QString method;
    OJson arguments;
    core::WindowReply reply;
};

class QProcessChild final : public ChildProcess {
public:
    QProcessChild(const QString &program, const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        connect(&m_process, &QProcess::finished, this, &ChildProcess::exited);
        // A program that never starts emits no finished signal, so exited is sent here; its owner
        // then closes the window.
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                emit exited();
        });
        m_process.start(program, arguments);
    }
    ~QProcessChild() override
    {
        // Ends a running child with terminate, then kill after 300 ms, blocking for about 600 ms
        // at most.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(300))
                m_process.kill();
            m_process.waitForFinished(300);
        }
    }
    qint64 processId() const override { return m_process.processId(); }
    void terminate() override { m_process.terminate(); }
    void kill() override { m_process.kill(); }

private:
    QProcess m_process;
};

} // namespace

std::unique_ptr<ChildProcess> startChildProcess(const QString &program, const QStringList &arguments)
{
    return std::make_unique<QProcessChild>(program, arguments);
}

// ---------------------------------------------------------------------------
// Main side

struct QtMultiWindowHost::HostedWindow {
    QString id;
    QString token; // cleared once used
    std::unique_ptr<ChildProcess> process;
    // Set only by a successful authenticate. As a QPointer it turns null when the link object is
    // deleted.
    QPointer<WindowLink> link;
    std::vector<QueuedCall> queued;
    core::WindowMethodHandler handler;
    // Set once by closeWindow or the destructor. From then on every handle answers with the closed
    // error instead of queuing.
    bool closed = false;
};

namespace {

// The host's handle on one child window. windowById makes a fresh one each time, and all of them
// share the same HostedWindow, so they share one queue and one handler.
class HostedWindowHandle final : public core::WindowController {
public:
    explicit HostedWindowHandle(std::shared_ptr<QtMultiWindowHost::HostedWindow> window) : m_window(std::move(window))
    {}
    QString windowId() const override { return m_window->id; }
    void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override
    {
        // A missing reply becomes a no-op, so the code below can always call it.
        if (!reply)
            reply = [](const WindowMethodResult &) {};
        if (m_window->closed) {
            later([reply] { reply(closedResult()); });
            return;
        }
        // Calls wait in the queue until the link has authenticated; authenticate then sends them
        // in order.
        if (m_window->link && m_window->link->isAuthenticated())
            m_window->link->call(method, arguments, std::move(reply));
        else
            m_window->queued.push_back({method, arguments, std::move(reply)});
    }
    void setMethodHandler(core::WindowMethodHandler handler) override { m_window->handler = std::move(handler); }

private:
    std::shared_ptr<QtMultiWindowHost::HostedWindow> m_window;
};

// This process's own window: calls on it go to its own handler.
class LocalWindowHandle final : public core::WindowController {
public:
    explicit LocalWindowHandle(QString id) : m_id(std::move(id)) {}
    QString windowId() const override { return m_id; }
    void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override
    {
        if (!reply)
            reply = [](const WindowMethodResult &) {};
        // The handler is copied when the call is made, so replacing it later does not change calls
        // already posted.
        later([handler = m_handler, method, arguments, reply = std::move(reply)] {
            if (handler)
                handler(method, arguments, reply);
            else
                reply(noHandlerResult());
        });
    }
    void setMethodHandler(core::WindowMethodHandler handler) override { m_handler = std::move(handler); }
    const core::WindowMethodHandler &handler() const { return m_handler; }

private:
    QString m_id;
    core::WindowMethodHandler m_handler;
};

} // namespace

QtMultiWindowHost::QtMultiWindowHost(MultiWindowHostOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_server(new QLocalServer(this)),
      m_mainWindow(std::make_shared<LocalWindowHandle>(QString::fromLatin1(kMainWindowId)))
{
    if (m_options.program.isEmpty())
        m_options.program = QCoreApplication::applicationFilePath();
    if (!m_options.launcher)
        m_options.launcher = startChildProcess;
    // Only this user may connect. The random name keeps one run's server apart from another's.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &QtMultiWindowHost::onNewConnection);
    const QString name = QStringLiteral("tavix-%1").arg(randomHex(16));
    // A failed listen is only logged; createWindow then hands out windows that are closed from the
    // start.
    if (!m_server->listen(name))
        core::devLog(QStringLiteral("multi-window: cannot listen on %1: %2").arg(name, m_server->errorString()));
}

QtMultiWindowHost::~QtMultiWindowHost()
{
    // The map is emptied first. Queued calls are answered at once, not on a later turn, and
    // windowClosed is not emitted. Destroying each process object ends its child.
    auto windows = std::exchange(m_windows, {});
    for (auto &[id, window] : windows) {
        window->closed = true;
        for (auto &call : std::exchange(window->queued, {}))
            call.reply(closedResult());
        if (window->link)
            window->link->close();
        window->process.reset();
    }
}

bool QtMultiWindowHost::isListening() const
{
    return m_server->isListening();
}

QString QtMultiWindowHost::serverName() const
{
    return m_server->fullServerName();
}

std::shared_ptr<core::WindowController> QtMultiWindowHost::createWindow(const QString &argument)
{
    auto window = std::make_shared<HostedWindow>();
    // Ids come from a counter, so this host never reuses an id.
    window->id = QString::number(m_nextId++);
    auto handle = std::make_shared<HostedWindowHandle>(window);
    // Without a server the child could never connect. So no process is started, and the handle
    // answers closed.
    if (!isListening()) {
        window->closed = true;
        return handle;
    }
    window->token = randomHex(32);
    m_windows.emplace(window->id, window);
    QStringList arguments{QStringLiteral("--window-args"), argument};
    // The child gets its window argument plus the server name, token and id it needs to connect
    // back.
    arguments += ChildLinkArguments{m_server->fullServerName(), window->token, window->id}.toCommandLine();
    window->process = m_options.launcher(m_options.program, arguments);
    // A launcher that gives no process closes the window at once; the caller still gets a handle
    // that answers closed.
    if (!window->process) {
        closeWindow(window);
        return handle;
    }
    std::weak_ptr<HostedWindow> weak = window;
    connect(window->process.get(), &ChildProcess::exited, this, [this, weak] {
        if (auto w = weak.lock()) {
            // Deleting the sender inside its own signal is not safe.
            if (w->process)
                w->process.release()->deleteLater();
            closeWindow(w);
        }
    });
    // A child that hangs before it connects would otherwise hold its calls
    // (and its process) for ever.
    QTimer::singleShot(m_options.connectTimeoutMs, this, [this, weak] {
        // Only a window that is still open and has no link is ended; one that connected in time is
        // left alone.
        if (auto w = weak.lock(); w && !w->closed && !w->link)
            endUnconnectedWindow(w);
    });
    return handle;
}

QStringList QtMultiWindowHost::windowIds() const
{
    QStringList ids;
    for (const auto &[id, window] : m_windows)
        ids << id;
    return ids;
}

std::shared_ptr<core::WindowController> QtMultiWindowHost::windowById(const QString &id)
{
    if (id == QLatin1String(kMainWindowId))
        return m_mainWindow;
    // Closed windows have been removed from the map, so their ids answer null here, as unknown ids
    // do.
    const auto it = m_windows.find(id);
    if (it == m_windows.end())
        return nullptr;
    return std::make_shared<HostedWindowHandle>(it->second);
}

std::shared_ptr<core::WindowController> QtMultiWindowHost::currentWindow()
{
    return m_mainWindow;
}

void QtMultiWindowHost::onNewConnection()
{
    // Every pending connection is taken, since one signal may stand for several.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        auto *link = new WindowLink(
            socket, [this](WindowLink &self, const OJson &hello) { return authenticate(&self, hello); }, this);
        connect(link, &WindowLink::closed, link, &QObject::deleteLater);
        // A peer that never proves itself is not kept waiting for ever.
        QTimer::singleShot(m_options.helloTimeoutMs, link, [link] {
            if (!link->isAuthenticated())
                link->close();
        });
    }
}

bool QtMultiWindowHost::authenticate(WindowLink *link, const OJson &hello)
{
    if (!hello.is_object())
        return false;
    const auto idIt = hello.find("windowId");
    const auto tokenIt = hello.find("token");
    if (idIt == hello.end() || !idIt->is_string() || tokenIt == hello.end() || !tokenIt->is_string())
        return false;
    const auto it = m_windows.find(core::qs(*idIt));
    if (it == m_windows.end())
        return false;
    const auto window = it->second;
    // A recorded link or a cleared token makes any second hello for the same window fail.
    if (window->closed || window->link || !sameToken(window->token, core::qs(*tokenIt)))
        return false;
    const auto peer = peerCredentials(link->socketDescriptor());
    // The token alone is not enough. The peer must run as this user and must be the very process
    // launched for this window.
    if (!peer || peer->uid != geteuid() || !window->process || peer->pid != window->process->processId()) {
        core::devLog(
            QStringLiteral("multi-window: a peer with the token of window %1 is not its process").arg(window->id));
        return false;
    }
    // The token is used up and the link recorded before any call is sent.
    window->token.clear();
    window->link = link;
    std::weak_ptr<HostedWindow> weak = window;
    QPointer<QtMultiWindowHost> host(this);
    link->setHandler(
        [weak, host, id = window->id](const QString &method, const OJson &arguments, const core::WindowReply &reply) {
            const auto w = weak.lock();
            // A call from the child goes to the window's own handler, else to the main window's;
            // with neither it answers not-implemented.
            core::WindowMethodHandler handler = w ? w->handler : nullptr;
            if (!handler && host)
                handler = static_cast<LocalWindowHandle *>(host->m_mainWindow.get())->handler();
            if (!handler)
                return reply(noHandlerResult());
            // Handlers may ask who is calling (a window may only speak for itself).
            const QString outer = host ? host->m_callingWindowId : QString();
            // The caller's id is set around the handler and the previous value restored
            // afterwards, so nested calls see the right id. Only the synchronous part of the
            // handler sees it; a reply sent later does not.
            if (host)
                host->m_callingWindowId = id;
            handler(method, arguments, reply);
            if (host)
                host->m_callingWindowId = outer;
        });
    connect(link, &WindowLink::closed, this, [this, weak] {
        if (auto w = weak.lock())
            closeWindow(w);
    });
    // Calls queued before authentication are sent in the order they were made.
    for (auto &call : std::exchange(window->queued, {}))
        link->call(call.method, call.arguments, std::move(call.reply));
    return true;
}

void QtMultiWindowHost::closeWindow(const std::shared_ptr<HostedWindow> &window)
{
    // The flag makes a second close return at once.
    if (window->closed)
        return;
    window->closed = true;
    m_windows.erase(window->id);
    // Unlike the handles' closed replies, these queued replies run at once, inside this call.
    for (auto &call : std::exchange(window->queued, {}))
        call.reply(closedResult());
    if (window->link)
        window->link->close();
    // A child whose socket closed ends by itself; its process object stays
    // until then (the exited handler releases it).
    if (window->process) {
        // The process object outlives the window. It is parented to the host and deleted when the
        // child exits, or else together with the host.
        ChildProcess *process = window->process.release();
        process->setParent(this);
        connect(process, &ChildProcess::exited, process, &QObject::deleteLater);
    }
    emit windowClosed(window->id);
}

void QtMultiWindowHost::endUnconnectedWindow(const std::shared_ptr<HostedWindow> &window)
{
    core::devLog(QStringLiteral("multi-window: window %1 did not connect within %2 ms, ending its process")
                     .arg(window->id)
                     .arg(m_options.connectTimeoutMs));
    // closeWindow hands the process to this object until it exits; the kill
    // timer dies with it.
    ChildProcess *process = window->process.get();
    closeWindow(window);
    if (!process)
        return;
    // The QPointer checks that the process object still exists after terminate before a kill is
    // scheduled killGraceMs later. The timer is parented to that object, so it does not fire once
    // the object is gone.
    QPointer<ChildProcess> alive(process);
    process->terminate();
    if (alive)
        QTimer::singleShot(m_options.killGraceMs, process, [process] { process->kill(); });
}

// ---------------------------------------------------------------------------
// Child side

std::optional<ChildLinkArguments> ChildLinkArguments::fromCommandLine(const QStringList &arguments)
{
    // Each flag takes the argument that follows it. A flag that is missing or comes last gives an
    // empty value, and any empty value answers none. Example: "--window-server s --window-token t
    // --window-id 3" gives server s, token t and id 3.
    ChildLinkArguments result;
    auto value = [&](const QString &name) {
        const qsizetype i = arguments.indexOf(name);
        return i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    };
    result.serverName = value(QStringLiteral("--window-server"));
    result.token = value(QStringLiteral("--window-token"));
    result.windowId = value(QStringLiteral("--window-id"));
    if (result.serverName.isEmpty() || result.token.isEmpty() || result.windowId.isEmpty())
        return std::nullopt;
    return result;
}

QStringList ChildLinkArguments::toCommandLine() const
{
    // The inverse of fromCommandLine; createWindow appends these after the window argument.
    return {QStringLiteral("--window-server"), serverName, QStringLiteral("--window-token"), token,
            QStringLiteral("--window-id"),     windowId};
}

// Shared by both of the child's handles, and weakly by the link's handler. gone is set once the
// host is unreachable or the child is being destroyed, and every call after that answers closed.
struct QtMultiWindowChild::State {
    QPointer<WindowLink> link;
    bool gone = false;
    std::vector<QueuedCall> queued;
    core::WindowMethodHandler handler;
};

namespace {

// The main window as the child sees it: calls go over the socket.
class HostWindowHandle final : public core::WindowController {
public:
    explicit HostWindowHandle(std::shared_ptr<QtMultiWindowChild::State> state) : m_state(std::move(state)) {}
    QString windowId() const override { return QString::fromLatin1(kMainWindowId); }
    void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override
    {
        if (!reply)
            reply = [](const WindowMethodResult &) {};
        // Calls go out once the socket has connected and are queued before that. After the
        // connection is lost they answer closed on the next turn of the loop.
        if (m_state->gone)
            later([reply] { reply(closedResult()); });
        else if (m_state->link)
            m_state->link->call(method, arguments, std::move(reply));
        else
            m_state->queued.push_back({method, arguments, std::move(reply)});
    }
    // There is one channel to the main window: its calls reach the same handler.
    void setMethodHandler(core::WindowMethodHandler handler) override { m_state->handler = std::move(handler); }

private:
    std::shared_ptr<QtMultiWindowChild::State> m_state;
};

class ChildOwnWindowHandle final : public core::WindowController {
public:
    ChildOwnWindowHandle(QString id, std::shared_ptr<QtMultiWindowChild::State> state)
        : m_id(std::move(id)), m_state(std::move(state))
    {}
    QString windowId() const override { return m_id; }
    void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override
    {
        if (!reply)
            reply = [](const WindowMethodResult &) {};
        // The handler is looked up when the call runs, not when it was made.
        later([state = m_state, method, arguments, reply = std::move(reply)] {
            if (state->handler)
                state->handler(method, arguments, reply);
            else
                reply(noHandlerResult());
        });
    }
    void setMethodHandler(core::WindowMethodHandler handler) override { m_state->handler = std::move(handler); }

private:
    QString m_id;
    std::shared_ptr<QtMultiWindowChild::State> m_state;
};

} // namespace

QtMultiWindowChild::QtMultiWindowChild(ChildLinkArguments arguments, QObject *parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_state(std::make_shared<State>()),
      m_own(std::make_shared<ChildOwnWindowHandle>(m_arguments.windowId, m_state)),
      m_host(std::make_shared<HostWindowHandle>(m_state))
{}

QtMultiWindowChild::~QtMultiWindowChild()
{
    // Marked gone first, so a call made from one of the replies below answers closed instead of
    // being queued again.
    m_state->gone = true;
    for (auto &call : std::exchange(m_state->queued, {}))
        call.reply(closedResult());
    delete m_state->link;
}

void QtMultiWindowChild::connectToHost()
{
    auto *socket = new QLocalSocket(this);
    // Runs at most once. It marks the host unreachable, answers the queued calls with the closed
    // error, then emits disconnected.
    auto goneNow = [this] {
        if (m_state->gone)
            return;
        m_state->gone = true;
        for (auto &call : std::exchange(m_state->queued, {}))
            call.reply(closedResult());
        emit disconnected();
    };
    // Queued: a missing server fails inside connectToServer, before the
    // program's event loop runs, and a quit asked for then is lost.
    connect(
        socket, &QLocalSocket::errorOccurred, this,
        [this, goneNow] {
            // Socket errors count only before the link exists; after that, the link's closed
            // signal reports the loss.
            if (!m_state->link)
                goneNow();
        },
        Qt::QueuedConnection);
    connect(socket, &QLocalSocket::connected, this, [this, socket, goneNow] {
        // This side has no authenticator: the child proves itself to the host, not the other way
        // round.
        auto *link = new WindowLink(socket, nullptr, this);
        m_state->link = link;
        std::weak_ptr<State> weak = m_state;
        link->setHandler([weak](const QString &method, const OJson &arguments, const core::WindowReply &reply) {
            const auto state = weak.lock();
            if (state && state->handler)
                state->handler(method, arguments, reply);
            else
                reply(noHandlerResult());
        });
        connect(link, &WindowLink::closed, this, goneNow);
        // The hello is the first message on the link and goes before any queued call, since the
        // host authenticates on it.
        link->sendRaw({{"windowId", m_arguments.windowId}, {"token", m_arguments.token}});
        for (auto &call : std::exchange(m_state->queued, {}))
            link->call(call.method, call.arguments, std::move(call.reply));
    });
    socket->connectToServer(m_arguments.serverName);
}

void QtMultiWindowChild::flush(int timeoutMs)
{
    if (m_state->link)
        m_state->link->flush(timeoutMs);
}

bool QtMultiWindowChild::isConnected() const
{
    return m_state->link && m_state->link->isOpen();
}

std::shared_ptr<core::WindowController> QtMultiWindowChild::createWindow(const QString &)
{
    // A child cannot open windows; only the host launches them.
    return nullptr;
}

QStringList QtMultiWindowChild::windowIds() const
{
    // Only the child's own id is listed; the main window is reached through windowById with the
    // main id.
    return {m_arguments.windowId};
}

std::shared_ptr<core::WindowController> QtMultiWindowChild::windowById(const QString &id)
{
    if (id == QLatin1String(kMainWindowId))
        return m_host;
    if (id == m_arguments.windowId)
        return m_own;
    // Any other id, such as a sibling window's, answers null.
    return nullptr;
}

std::shared_ptr<core::WindowController> QtMultiWindowChild::currentWindow()
{
    return m_own;
}

} // namespace tavix::host

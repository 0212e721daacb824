#pragma once
// The multi-window facility over local sockets, for both sides.
//
// Main side (QtMultiWindowHost): listens on a local server whose name is random
// per run and reachable by this user only. createWindow starts the program
// again (`--window-args <argument> --window-server <name> --window-token
// <token> --window-id <id>`); the child connects and proves itself in its
// first frame with the one-time token (32 random bytes in hex). A peer is
// accepted only with the right token for a window still waiting, from this
// user (SO_PEERCRED uid) and from the process that was started for it (pid);
// anything else is dropped. Before that a peer may send one small frame (the
// hello) and nothing more. Calls made before the child has connected wait for
// it, up to connectTimeoutMs from its start: a child that has not proven
// itself by then is ended (terminated, killed if it lingers). A window closes
// when its socket closes, its process ends or it never connects; its calls
// then fail with "window-closed".
//
// Child side (QtMultiWindowChild): connects, sends the hello and links its own
// window's handler to the socket; disconnected() tells the program to quit.
//
// Threading: UI thread only; nothing here blocks it.
#include "core/windows/multi_window.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

class QLocalServer;

namespace tavix::host {

namespace internal {
class WindowLink;
}

// The main window's id, as output windows address it ("hostWindowId").
inline constexpr const char *kMainWindowId = "0";

// A started child process as the host sees it.
class ChildProcess : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The operating system's process id; 0 when it did not start.
    virtual qint64 processId() const = 0;
    // Asks the process to end (SIGTERM).
    virtual void terminate() = 0;
    // Ends it without asking (SIGKILL), for a process that ignored terminate.
    virtual void kill() { terminate(); }
signals:
    // The process ended (exit or crash), or failed to start.
    void exited();
};

using ChildLauncher =
    std::function<std::unique_ptr<ChildProcess>(const QString &program, const QStringList &arguments)>;

// Starts the program with QProcess, output passed through to ours.
std::unique_ptr<ChildProcess> startChildProcess(const QString &program, const QStringList &arguments);

struct MultiWindowHostOptions {
    QString program;               // empty: QCoreApplication::applicationFilePath()
    ChildLauncher launcher;        // empty: startChildProcess
    int helloTimeoutMs = 10'000;   // a connected peer must prove itself within this
    int connectTimeoutMs = 10'000; // a started child must have proven itself within this
    int killGraceMs = 2'000;       // from terminate to kill for a child that never connected
};

class QtMultiWindowHost final : public QObject, public core::MultiWindowFacility {
    Q_OBJECT
public:
    explicit QtMultiWindowHost(MultiWindowHostOptions options = {}, QObject *parent = nullptr);
    ~QtMultiWindowHost() override;

    // False when the server could not listen; createWindow then hands out
    // windows that fail every call.
    bool isListening() const;
    QString serverName() const;

    std::shared_ptr<core::WindowController> createWindow(const QString &argument) override;
    QStringList windowIds() const override;
    std::shared_ptr<core::WindowController> windowById(const QString &id) override;
    std::shared_ptr<core::WindowController> currentWindow() override;
    QString callingWindowId() const override { return m_callingWindowId; }

    struct HostedWindow;

signals:
    void windowClosed(const QString &id);

private:
    void onNewConnection();
    bool authenticate(internal::WindowLink *link, const OJson &hello);
    void closeWindow(const std::shared_ptr<HostedWindow> &window);
    void endUnconnectedWindow(const std::shared_ptr<HostedWindow> &window);

    MultiWindowHostOptions m_options;
    QLocalServer *m_server;
    int m_nextId = 1;
    std::map<QString, std::shared_ptr<HostedWindow>> m_windows;
    std::shared_ptr<core::WindowController> m_mainWindow;
    QString m_callingWindowId;
};

// What the child reads off its command line.
struct ChildLinkArguments {
    QString serverName;
    QString token;
    QString windowId;
    // None unless all three are present and non-empty.
    static std::optional<ChildLinkArguments> fromCommandLine(const QStringList &arguments);
    QStringList toCommandLine() const;
};

class QtMultiWindowChild final : public QObject, public core::MultiWindowFacility {
    Q_OBJECT
public:
    explicit QtMultiWindowChild(ChildLinkArguments arguments, QObject *parent = nullptr);
    ~QtMultiWindowChild() override;

    // Connects and sends the hello. Install the handler on currentWindow()
    // first: calls may arrive as soon as the host has accepted us.
    void connectToHost();
    bool isConnected() const;
    // Sends what is still buffered (replies written just before the program
    // ends), waiting at most `timeoutMs`.
    void flush(int timeoutMs = 500);

    // An output window creates no windows.
    std::shared_ptr<core::WindowController> createWindow(const QString &argument) override;
    QStringList windowIds() const override;
    std::shared_ptr<core::WindowController> windowById(const QString &id) override;
    std::shared_ptr<core::WindowController> currentWindow() override;

    struct State;

signals:
    // The socket closed or never opened; the program should end. Never
    // emitted from inside connectToHost.
    void disconnected();

private:
    ChildLinkArguments m_arguments;
    std::shared_ptr<State> m_state;
    std::shared_ptr<core::WindowController> m_own;
    std::shared_ptr<core::WindowController> m_host;
};

} // namespace tavix::host

// The multi-window facility over a real local socket, both sides in this
// process: the host "starts" a child through a launcher that records its
// command line, and the test plays the child with QtMultiWindowChild or with a
// raw socket when it needs to misbehave.
#include "host/internal/window_frames.h"
#include "host/multi_window_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>

using namespace tavix;
using namespace tavix::host;
using core::WindowMethodResult;

namespace {

// A ChildProcess with no process behind it. kill always reports the exit. terminate reports the
// exit only when not told to ignore it; otherwise only kill can end it. The terminated and killed
// flags let tests see which of the two the host used.
class FakeChild final : public ChildProcess {
public:
    explicit FakeChild(qint64 pid, bool ignoresTerminate = false) : m_pid(pid), m_ignoresTerminate(ignoresTerminate) {}
    qint64 processId() const override { return m_pid; }
    void terminate() override
    {
        terminated = true;
        if (!m_ignoresTerminate)
            emit exited();
    }
    void kill() override
    {
        killed = true;
        emit exited();
    }
    // Reports the process as ending on its own, without terminate or kill having been called.
    void exitNow() { emit exited(); }

    bool terminated = false;
    bool killed = false;

private:
    qint64 m_pid;
    bool m_ignoresTerminate;
};

// `depth` arrays around a number, as JSON text.
QByteArray nestedArrays(int depth)
{
    // nestedArrays(3) gives "[[[1]]]", which is 2*depth+1 bytes. A depth of 100,000 is therefore
    // 200,001 bytes.
    return QByteArray(depth, '[') + '1' + QByteArray(depth, ']');
}

QByteArray rawFrame(const QByteArray &json)
{
    // The frame is a 4-byte big-endian length followed by the bytes exactly as given. For "[1]"
    // the header is 00 00 00 03. This lets tests send JSON text that no OJson value would produce.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(json.size()), frame.data());
    return frame + json;
}

bool waitFor(const std::function<bool()> &condition)
{
    // The wait is bounded at five seconds and spins the event loop meanwhile, so socket and timer
    // work keeps moving while a test waits.
    return QTest::qWaitFor(condition, 5000);
}

// Collects replies in arrival order.
struct Replies {
    std::vector<std::pair<QString, WindowMethodResult>> got;
    core::WindowReply as(const QString &tag)
    {
        // The callback captures this. The Replies object must therefore outlive every reply the
        // host can still deliver, including those delivered while the host is being destroyed.
        return [this, tag](const WindowMethodResult &result) { got.emplace_back(tag, result); };
    }
};

// The launcher never starts anything. It records the program and arguments, then hands the host a
// FakeChild using the pid and terminate behaviour the fields hold at that moment.
class MultiWindowHostTest : public ::testing::Test {
protected:
    MultiWindowHostTest()
    {
        options.program = QStringLiteral("/nonexistent/tavix");
        options.launcher = [this](const QString &program, const QStringList &arguments) {
            launchedProgram = program;
            launchedArguments = arguments;
            auto child = std::make_unique<FakeChild>(childPid, childIgnoresTerminate);
            lastChild = child.get();
            return child;
        };
        // The host is built last, once options holds the launcher. It reads its options when
        // constructed.
        host = std::make_unique<QtMultiWindowHost>(options);
    }

    // A new host with the options as they are now.
    void restartHost()
    {
        // The old host is destroyed before the new one is built. Tests call this after changing
        // options, because a running host does not see later changes.
        host.reset();
        host = std::make_unique<QtMultiWindowHost>(options);
    }

    // This parses the arguments of the most recent launch and dereferences the result unchecked.
    // It is only meaningful after createWindow.
    ChildLinkArguments childArguments() const { return *ChildLinkArguments::fromCommandLine(launchedArguments); }

    // A child side that echoes every call back with its method name.
    std::unique_ptr<QtMultiWindowChild> connectEchoChild(ChildLinkArguments arguments)
    {
        auto child = std::make_unique<QtMultiWindowChild>(arguments);
        child->currentWindow()->setMethodHandler(
            [](const QString &method, const OJson &args, const core::WindowReply &reply) {
                // Echoing the method and args lets a test compare exactly what crossed the link,
                // number types included.
                reply(WindowMethodResult::success({{"method", method}, {"args", args}}));
            });
        child->connectToHost();
        return child;
    }

    MultiWindowHostOptions options;
    // The child side is played inside this test process, so its peer is this process. The impostor
    // test shows that a pid other than the launched one is refused.
    qint64 childPid = QCoreApplication::applicationPid();
    bool childIgnoresTerminate = false;
    QString launchedProgram;
    QStringList launchedArguments;
    FakeChild *lastChild = nullptr;
    // Declared last, so it is destroyed first, while the fields its launcher and callbacks use
    // still exist.
    std::unique_ptr<QtMultiWindowHost> host;
};

} // namespace

TEST_F(MultiWindowHostTest, StartsTheProgramWithItsArgumentAndAOneTimeToken)
{
    ASSERT_TRUE(host->isListening());
    const auto window = host->createWindow(QStringLiteral(R"({"type":"external-output","role":"stage"})"));
    ASSERT_TRUE(window);
    EXPECT_EQ(launchedProgram, QStringLiteral("/nonexistent/tavix"));
    ASSERT_GE(launchedArguments.size(), 2);
    // The first argument names the option, and the second is the window's JSON passed through
    // unchanged. The link details that follow are read back with ChildLinkArguments.
    EXPECT_EQ(launchedArguments.at(0), QStringLiteral("--window-args"));
    EXPECT_EQ(launchedArguments.at(1), QStringLiteral(R"({"type":"external-output","role":"stage"})"));
    const auto link = childArguments();
    EXPECT_EQ(link.serverName, host->serverName());
    EXPECT_EQ(link.windowId, window->windowId());
    // The token is 64 characters.
    EXPECT_EQ(link.token.size(), 64);
    EXPECT_EQ(host->windowIds(), QStringList{window->windowId()});

    // Each window gets its own id and token.
    const QString firstToken = link.token;
    const auto second = host->createWindow(QStringLiteral("{}"));
    EXPECT_NE(second->windowId(), window->windowId());
    EXPECT_NE(childArguments().token, firstToken);
}

TEST_F(MultiWindowHostTest, CallsTravelBothWaysAndEarlyCallsWaitForTheChild)
{
    const auto window = host->createWindow(QStringLiteral("{}"));
    Replies replies;
    // Made before the child exists: answered once it has connected.
    window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("early")));

    // The call queued before the child existed is delivered once the child connects and sends its
    // hello.
    auto child = connectEchoChild(childArguments());
    ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
    ASSERT_TRUE(replies.got[0].second.ok);
    EXPECT_EQ(replies.got[0].second.value["method"], "projector.ready");

    const OJson configure = {{"x", 1920.0}, {"width", 1920}, {"title", "Amazing Grace"}};
    window->invokeMethod(QStringLiteral("projector.configure"), configure, replies.as(QStringLiteral("configure")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 2; }));
    EXPECT_EQ(replies.got[1].second.value["args"], configure);
    // 1920.0 arrives still as a floating-point number, not turned into an integer on the way.
    EXPECT_TRUE(replies.got[1].second.value["args"]["x"].is_number_float());

    // The child calls the main window; the window's own handler answers first,
    // the main window's handler when the window has none.
    // The handler learns which window is calling, whatever the call claims.
    std::vector<QString> seen;
    QString caller;
    host->currentWindow()->setMethodHandler([&](const QString &method, const OJson &, const core::WindowReply &reply) {
        seen.push_back(QStringLiteral("main:") + method);
        // callingWindowId is read inside the handler. The check after the reply shows it is empty
        // again outside a call.
        caller = host->callingWindowId();
        reply(WindowMethodResult::success({{"closed", true}}));
    });
    const auto mainFromChild = child->windowById(QString::fromLatin1(kMainWindowId));
    ASSERT_TRUE(mainFromChild);
    mainFromChild->invokeMethod(QStringLiteral("output.requestClose"), {{"role", "audience"}},
                                replies.as(QStringLiteral("request")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 3; }));
    EXPECT_EQ(replies.got[2].second.value, (OJson{{"closed", true}}));
    EXPECT_EQ(caller, window->windowId());
    EXPECT_TRUE(host->callingWindowId().isEmpty());

    // Now that this window has its own handler, calls from its child reach it instead of the main
    // handler. The seen list confirms the main handler did not run for framePainted.
    window->setMethodHandler([&](const QString &method, const OJson &, const core::WindowReply &reply) {
        seen.push_back(QStringLiteral("window:") + method);
        reply(WindowMethodResult::failure(QStringLiteral("busy"), QStringLiteral("Not now.")));
    });
    mainFromChild->invokeMethod(QStringLiteral("output.framePainted"), nullptr, replies.as(QStringLiteral("painted")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 4; }));
    // A handler that throws answers with an error; the link stays up.
    child->currentWindow()->setMethodHandler(
        [](const QString &, const OJson &args, const core::WindowReply &) { (void)args.at("missing"); });
    window->invokeMethod(QStringLiteral("projector.configure"), OJson::object(), replies.as(QStringLiteral("thrown")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 5; }));
    EXPECT_EQ(replies.got[4].second.errorCode, QStringLiteral("handler-failed"));
    EXPECT_TRUE(child->isConnected());
    // The earlier busy reply is checked only here. It must carry the failure code and message the
    // window handler gave.
    EXPECT_FALSE(replies.got[3].second.ok);
    EXPECT_EQ(replies.got[3].second.errorCode, QStringLiteral("busy"));
    EXPECT_EQ(replies.got[3].second.errorMessage, QStringLiteral("Not now."));
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("main:output.requestClose"),
                                          QStringLiteral("window:output.framePainted")}));
}

TEST_F(MultiWindowHostTest, RepliesFindTheirCallsWhateverTheOrder)
{
    const auto window = host->createWindow(QStringLiteral("{}"));
    auto child = std::make_unique<QtMultiWindowChild>(childArguments());
    std::vector<core::WindowReply> held;
    QStringList seen;
    child->currentWindow()->setMethodHandler([&](const QString &method, const OJson &, const core::WindowReply &reply) {
        seen << method;
        // The slow call's reply is held, so the fast call is answered first. Replies are matched
        // to calls by id, not by arrival order.
        if (method == QLatin1String("slow")) {
            held.push_back(reply);
            return;
        }
        reply(WindowMethodResult::success(OJson(method.toStdString())));
        // Answering twice is ignored.
        reply(WindowMethodResult::success("again"));
    });
    child->connectToHost();

    Replies replies;
    window->invokeMethod(QStringLiteral("slow"), nullptr, replies.as(QStringLiteral("slow")));
    window->invokeMethod(QStringLiteral("fast"), nullptr, replies.as(QStringLiteral("fast")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 1 && held.size() == 1; }));
    EXPECT_EQ(replies.got[0].first, QStringLiteral("fast"));
    EXPECT_EQ(replies.got[0].second.value, "fast");
    // Calling the held reply later still reaches the slow call's callback.
    held[0](WindowMethodResult::success("slow"));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 2; }));
    EXPECT_EQ(replies.got[1].first, QStringLiteral("slow"));
    EXPECT_EQ(replies.got[1].second.value, "slow");
    // Running events after both replies confirms that the second "again" answers added nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(replies.got.size(), 2u);

    // A call nobody waits for still goes out.
    window->invokeMethod(QStringLiteral("note"), nullptr, {});
    ASSERT_TRUE(waitFor([&] { return seen.last() == QLatin1String("note"); }));
}

TEST_F(MultiWindowHostTest, ImpostorsAreDroppedAndTheWindowKeepsWaiting)
{
    struct Case {
        const char *name;
        bool wrongToken;
        bool wrongWindowId;
        qint64 pid; // the pid the host believes it started
    };
    // Three ways a connecting child can fail to match its window: a changed token, another
    // window's id, or a pid other than the one the launcher returned. Each case creates its own
    // window with a call waiting on it.
    const Case cases[] = {
        {"wrong token", true, false, QCoreApplication::applicationPid()},
        {"token of another window", false, true, QCoreApplication::applicationPid()},
        {"not the started process", false, false, QCoreApplication::applicationPid() + 1},
    };
    Replies replies;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        childPid = c.pid;
        const auto window = host->createWindow(QStringLiteral("{}"));
        window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("ready")));
        ChildLinkArguments arguments = childArguments();
        if (c.wrongToken)
            arguments.token[0] = arguments.token[0] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
        if (c.wrongWindowId)
            arguments.windowId = QStringLiteral("999");
        auto impostor = connectEchoChild(arguments);
        bool dropped = false;
        QObject::connect(impostor.get(), &QtMultiWindowChild::disconnected, [&] { dropped = true; });
        ASSERT_TRUE(waitFor([&] { return dropped; }));
        // Running events lets any wrongly delivered reply arrive before the check that none did.
        QCoreApplication::processEvents();
        EXPECT_TRUE(replies.got.empty());
        EXPECT_TRUE(host->windowIds().contains(window->windowId()));
    }
    // The calls still waiting are answered when the host goes.
    host.reset();
    // Destroying the host answers the three waiting calls synchronously. Nothing waits between the
    // reset and this count.
    ASSERT_EQ(replies.got.size(), std::size(cases));
    for (const auto &[tag, result] : replies.got)
        EXPECT_EQ(result.errorCode, QStringLiteral("window-closed"));
}

TEST_F(MultiWindowHostTest, TheTokenWorksOnce)
{
    const auto window = host->createWindow(QStringLiteral("{}"));
    const auto arguments = childArguments();
    auto child = connectEchoChild(arguments);
    Replies replies;
    window->invokeMethod(QStringLiteral("a"), nullptr, replies.as(QStringLiteral("a")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 1; }));

    // A second child using the same window id and token is dropped. The first link keeps working,
    // as the later call "b" shows.
    auto second = connectEchoChild(arguments);
    bool dropped = false;
    QObject::connect(second.get(), &QtMultiWindowChild::disconnected, [&] { dropped = true; });
    ASSERT_TRUE(waitFor([&] { return dropped; }));
    window->invokeMethod(QStringLiteral("b"), nullptr, replies.as(QStringLiteral("b")));
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 2; }));
    EXPECT_TRUE(replies.got[1].second.ok);
}

TEST_F(MultiWindowHostTest, GarbageFromAnAcceptedChildClosesItsWindow)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    QByteArray oversized(4, Qt::Uninitialized);
    // The header declares one byte more than kMaxFrameBytes and sends no body, so the host must
    // refuse on the header alone.
    qToBigEndian(quint32(internal::kMaxFrameBytes + 1), oversized.data());
    QByteArray notJson(4, Qt::Uninitialized);
    // The declared length 3 matches "{{{" exactly, so only the JSON content is wrong.
    qToBigEndian(quint32(3), notJson.data());
    notJson += "{{{";
    const Case cases[] = {
        {"oversized frame", oversized},
        {"malformed JSON", notJson},
        {"neither call nor reply", internal::encodeFrame(OJson{{"hello", "again"}})},
        {"call without an id", internal::encodeFrame(OJson{{"method", "x"}})},
        {"call whose args nest 100,000 deep",
         rawFrame(R"({"id":1,"method":"output.framePainted","args":)" + nestedArrays(100'000) + "}")},
        // The host's call is the first on this link: id 1.
        {"reply whose result nests 100,000 deep", rawFrame(R"({"id":1,"result":)" + nestedArrays(100'000) + "}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = host->createWindow(QStringLiteral("{}"));
        const auto arguments = childArguments();
        QLocalSocket raw;
        raw.connectToServer(arguments.serverName);
        ASSERT_TRUE(raw.waitForConnected(5000));
        // A correct hello, built from the launch arguments, is sent first so the host accepts this
        // socket as the window's child.
        raw.write(internal::encodeFrame(OJson{{"windowId", arguments.windowId}, {"token", arguments.token}}));
        Replies replies;
        window->invokeMethod(QStringLiteral("projector.configure"), nullptr, replies.as(QStringLiteral("pending")));
        // The call reaching the raw socket shows the hello was accepted.
        ASSERT_TRUE(waitFor([&] { return raw.bytesAvailable() > 0; }));
        raw.write(c.bytes);
        // The bad frame closes the window. Its waiting call fails with window-closed, the window
        // leaves the list, and the host closes the socket.
        ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
        EXPECT_FALSE(replies.got[0].second.ok);
        EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
        EXPECT_FALSE(host->windowIds().contains(window->windowId()));
        EXPECT_TRUE(waitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    }
}

TEST_F(MultiWindowHostTest, APeerThatHasNotProvenItselfGetsOneSmallFrame)
{
    // Only the size limit may drop these peers, not the hello timeout.
    options.helloTimeoutMs = 600'000;
    restartHost();
    struct Case {
        const char *name;
        bool rightToken;        // the whole hello, padded past the limit
        quint32 declaredLength; // else only a frame header asking for this much
    };
    // 8 KiB of padding. The third case relies on it to push an otherwise correct hello past
    // kMaxHelloBytes.
    const QByteArray padding(8 * 1024, 'x');
    const Case cases[] = {
        {"a header that asks for 1 MiB", false, 1024 * 1024},
        {"a header just past the hello limit", false, quint32(internal::kMaxHelloBytes + 1)},
        {"the right hello padded past the limit", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = host->createWindow(QStringLiteral("{}"));
        const auto arguments = childArguments();
        QLocalSocket raw;
        raw.connectToServer(arguments.serverName);
        ASSERT_TRUE(raw.waitForConnected(5000));
        if (c.rightToken) {
            raw.write(internal::encodeFrame(OJson{
                {"windowId", arguments.windowId}, {"token", arguments.token}, {"padding", padding.toStdString()}}));
        } else {
            QByteArray head(4, Qt::Uninitialized);
            qToBigEndian(c.declaredLength, head.data());
            raw.write(head);
        }
        // Each peer must be disconnected by the size check alone, since the hello timeout was
        // pushed out to ten minutes.
        EXPECT_TRUE(waitFor([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
        // The window still waits for its real child.
        EXPECT_TRUE(host->windowIds().contains(window->windowId()));
    }
}

TEST_F(MultiWindowHostTest, CallsRightBehindTheHelloStillArrive)
{
    // Calls made before the child connects go out right after its hello, in
    // the same burst, together far larger than a hello may be.
    const auto window = host->createWindow(QStringLiteral("{}"));
    std::vector<OJson> arrived;
    host->currentWindow()->setMethodHandler([&](const QString &, const OJson &args, const core::WindowReply &reply) {
        arrived.push_back(args);
        reply(WindowMethodResult::success());
    });
    // The child is built but not connected yet, so the three calls below queue until its hello.
    QtMultiWindowChild child(childArguments());
    const auto mainWindow = child.windowById(QString::fromLatin1(kMainWindowId));
    // Each call carries 256 KiB, so the three together come to 768 KiB.
    const OJson big = {{"text", std::string(256 * 1024, 'a')}};
    Replies replies;
    for (int i = 0; i < 3; ++i)
        mainWindow->invokeMethod(QStringLiteral("output.framePainted"), big, replies.as(QString::number(i)));
    child.connectToHost();
    ASSERT_TRUE(waitFor([&] { return replies.got.size() == 3; }));
    for (const auto &[tag, result] : replies.got)
        EXPECT_TRUE(result.ok) << tag.toStdString();
    ASSERT_EQ(arrived.size(), 3u);
    // The last queued call arrives with its arguments intact.
    EXPECT_EQ(arrived[2], big);
}

TEST_F(MultiWindowHostTest, AChildThatNeverConnectsIsEndedAfterTheBound)
{
    // With 50 ms bounds, a child that never connects is told to terminate and, if it ignores that,
    // is killed after the grace time.
    options.connectTimeoutMs = 50;
    options.killGraceMs = 50;
    restartHost();
    struct Case {
        const char *name;
        bool ignoresTerminate;
    };
    for (const Case c : {Case{"ends when asked", false}, Case{"ignores the request", true}}) {
        SCOPED_TRACE(c.name);
        childIgnoresTerminate = c.ignoresTerminate;
        const auto window = host->createWindow(QStringLiteral("{}"));
        // The QPointer goes null once the host deletes the FakeChild, which the wait below uses to
        // see the process object released.
        QPointer<FakeChild> process = lastChild;
        QStringList closed;
        // The connection is removed at the end of each pass, because the lambda captures closed,
        // which lives only for that pass.
        const auto connection =
            QObject::connect(host.get(), &QtMultiWindowHost::windowClosed, [&](const QString &id) { closed << id; });
        Replies replies;
        window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("ready")));
        ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
        EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
        // windowClosed is emitted exactly once, with this window's id.
        EXPECT_EQ(closed, QStringList{window->windowId()});
        EXPECT_TRUE(host->windowIds().isEmpty());
        // The process object goes once the process has ended; one that
        // ignores terminate ends only by the kill.
        ASSERT_TRUE(waitFor([&] { return !process; }));
        QObject::disconnect(connection);
    }
}

TEST_F(MultiWindowHostTest, AChildThatConnectedInTimeOutlivesTheBound)
{
    options.connectTimeoutMs = 50;
    restartHost();
    const auto window = host->createWindow(QStringLiteral("{}"));
    FakeChild *process = lastChild;
    auto child = connectEchoChild(childArguments());
    ASSERT_TRUE(waitFor([&] { return child->isConnected(); }));
    // Waiting well past the 50 ms bound spins the event loop, so any timer still armed for this
    // child would have fired by now.
    QTest::qWait(200);
    Replies replies;
    window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("ready")));
    ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
    EXPECT_TRUE(replies.got[0].second.ok);
    // The window still answers, and terminate was never asked for.
    EXPECT_FALSE(process->terminated);
}

TEST_F(MultiWindowHostTest, AWindowThatGoesAwayFailsItsCalls)
{
    struct Case {
        const char *name;
        bool processExits; // else the child's socket closes
    };
    for (const Case c : {Case{"process exits", true}, Case{"socket closes", false}}) {
        SCOPED_TRACE(c.name);
        const auto window = host->createWindow(QStringLiteral("{}"));
        FakeChild *process = lastChild;
        auto child = std::make_unique<QtMultiWindowChild>(childArguments());
        bool handlerRan = false;
        child->currentWindow()->setMethodHandler(
            [&](const QString &, const OJson &, const core::WindowReply &) { handlerRan = true; }); // never answers
        child->connectToHost();
        Replies replies;
        window->invokeMethod(QStringLiteral("projector.close"), nullptr, replies.as(QStringLiteral("pending")));
        ASSERT_TRUE(waitFor([&] { return handlerRan; }));

        if (c.processExits)
            process->exitNow();
        else
            child.reset();
        ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
        EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
        EXPECT_TRUE(host->windowIds().isEmpty());

        // Later calls fail too, on a later turn rather than inside the call.
        window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("late")));
        // Right after the call, no new reply has arrived. The failure comes only from the wait
        // below.
        EXPECT_EQ(replies.got.size(), 1u);
        ASSERT_TRUE(waitFor([&] { return replies.got.size() == 2; }));
        EXPECT_EQ(replies.got[1].second.errorCode, QStringLiteral("window-closed"));
    }
}

TEST_F(MultiWindowHostTest, TheChildEndsWhenTheHostGoes)
{
    host->createWindow(QStringLiteral("{}"));
    auto child = connectEchoChild(childArguments());
    bool ended = false;
    QObject::connect(child.get(), &QtMultiWindowChild::disconnected, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return child->isConnected(); }));
    Replies replies;
    // Destroying the host closes the child's link, and calls the child makes afterwards fail with
    // window-closed.
    host.reset();
    ASSERT_TRUE(waitFor([&] { return ended; }));
    child->windowById(QString::fromLatin1(kMainWindowId))
        ->invokeMethod(QStringLiteral("output.requestClose"), nullptr, replies.as(QStringLiteral("after")));
    ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
    EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
}

TEST(MultiWindowChild, EndsWhenThereIsNoHost)
{
    // No server listens under this name. The token "ab" and the window id "1" are never checked,
    // because the connection itself fails.
    QtMultiWindowChild child({QStringLiteral("tavix-no-such-server-0123"), QStringLiteral("ab"), QStringLiteral("1")});
    bool ended = false;
    QObject::connect(&child, &QtMultiWindowChild::disconnected, [&] { ended = true; });
    child.connectToHost();
    // Not yet: a program connects before its event loop runs, and a quit
    // asked for before then would be lost.
    EXPECT_FALSE(ended);
    EXPECT_TRUE(waitFor([&] { return ended; }));
}

TEST(MultiWindowChild, DropsAHostWhoseFrameNestsTooDeep)
{
    struct Case {
        const char *name;
        QByteArray json;
    };
    // The child's call to the main window is the first on its link: id 1.
    const Case cases[] = {
        {"call whose args nest 100,000 deep",
         R"({"id":1,"method":"projector.configure","args":)" + nestedArrays(100'000) + "}"},
        {"reply whose result nests 100,000 deep", R"({"id":1,"result":)" + nestedArrays(100'000) + "}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QLocalServer server;
        // The name includes this process's pid, so parallel runs do not share a server.
        // removeServer first clears any leftover socket of the same name.
        const QString name = QStringLiteral("tavix-test-deep-%1").arg(QCoreApplication::applicationPid());
        QLocalServer::removeServer(name);
        ASSERT_TRUE(server.listen(name));
        // The plain QLocalServer never checks or answers the hello. The child still reports itself
        // connected once the socket is up, so the test can send it frames directly.
        QtMultiWindowChild child({server.fullServerName(), QStringLiteral("ab"), QStringLiteral("1")});
        bool handled = false;
        child.currentWindow()->setMethodHandler([&](const QString &, const OJson &, const core::WindowReply &reply) {
            handled = true;
            reply(WindowMethodResult::success());
        });
        bool ended = false;
        QObject::connect(&child, &QtMultiWindowChild::disconnected, [&] { ended = true; });
        Replies replies;
        child.windowById(QString::fromLatin1(kMainWindowId))
            ->invokeMethod(QStringLiteral("output.framePainted"), nullptr, replies.as(QStringLiteral("painted")));
        child.connectToHost();
        ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }));
        QLocalSocket *peer = server.nextPendingConnection();
        ASSERT_TRUE(waitFor([&] { return child.isConnected(); }));
        peer->write(rawFrame(c.json));
        // The child drops the link without running its handler, and its own waiting call to the
        // main window fails with window-closed.
        ASSERT_TRUE(waitFor([&] { return ended; }));
        EXPECT_FALSE(handled);
        ASSERT_EQ(replies.got.size(), 1u);
        EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
    }
}

TEST(MultiWindowHostProcess, AChildThatExitsBeforeConnectingClosesItsWindow)
{
    // A real process: the host's own launcher, a program that ends at once.
    QtMultiWindowHost host({.program = QStringLiteral("/bin/true")});
    const auto window = host.createWindow(QStringLiteral("{}"));
    Replies replies;
    window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("ready")));
    ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
    EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
    EXPECT_TRUE(host.windowIds().isEmpty());

    QtMultiWindowHost missing({.program = QStringLiteral("/nonexistent/tavix")});
    // A program that cannot be started also ends with the window removed from the list.
    const auto never = missing.createWindow(QStringLiteral("{}"));
    EXPECT_TRUE(waitFor([&] { return missing.windowIds().isEmpty(); }));
}

TEST(MultiWindowHostProcess, AChildThatNeverConnectsIsKilled)
{
    // A real process that hangs before connecting and shrugs off SIGTERM.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("hang.sh"));
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes its pid to a file, ignores SIGTERM, and execs sleep. exec keeps the
        // same pid, so the recorded pid is the one the host must end.
        file.write(QStringLiteral("#!/bin/sh\necho $$ > '%1'\ntrap '' TERM\nexec sleep 60\n").arg(pidFile).toUtf8());
        // The owner needs execute permission so the host can run the script as a program.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The designated initialisers leave every other option at its default. There is 300 ms to
    // connect, then 100 ms between terminate and kill.
    QtMultiWindowHost host({.program = script, .connectTimeoutMs = 300, .killGraceMs = 100});
    const auto window = host.createWindow(QStringLiteral("{}"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo(pidFile).size() > 0; }));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The pid is read only once the file has content, so the shell has already written it.
    const pid_t pid = file.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);

    Replies replies;
    window->invokeMethod(QStringLiteral("projector.ready"), nullptr, replies.as(QStringLiteral("ready")));
    ASSERT_TRUE(waitFor([&] { return !replies.got.empty(); }));
    EXPECT_EQ(replies.got[0].second.errorCode, QStringLiteral("window-closed"));
    EXPECT_TRUE(host.windowIds().isEmpty());
    // Gone and reaped, not merely asked to end.
    EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0; }));
}

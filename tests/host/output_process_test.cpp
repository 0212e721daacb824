// The whole road on this machine: the host starts the real program as an
// output window (offscreen), the child proves itself, answers ready, takes a
// configure, hands back its frame and ends when asked to close.
#include "host/multi_window_host.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;

namespace {

// Collects one asynchronous reply. The lambda from reply() stores the result and raises done,
// which answered() polls. It captures this, so the Answer must outlive the call it is handed to.
struct Answer {
    bool done = false;
    core::WindowMethodResult result;
    core::WindowReply reply()
    {
        return [this](const core::WindowMethodResult &r) {
            result = r;
            done = true;
        };
    }
};

// Spins the Qt event loop through qWaitFor until the reply has arrived or 15 seconds pass. It
// returns false on timeout, so ASSERT_TRUE on it stops the test before an unset result is read.
bool answered(Answer &answer)
{
    return QTest::qWaitFor([&] { return answer.done; }, 15000);
}

} // namespace

TEST(OutputProcess, StartsConfiguresGrabsAndClosesARealOutputWindow)
{
    const QString program = QStringLiteral(TAVIX_EXECUTABLE);
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    // The hook variable is set just before createWindow and removed right after it, limiting it to
    // that one call.
    qputenv("TAVIX_OUTPUT_TEST_HOOKS", "1");
    host::QtMultiWindowHost host({.program = program});
    std::vector<OJson> painted;
    // Calls from the child to the main window land here. Each output.framePainted argument object
    // is recorded, and every method is answered with success so the child is never left waiting.
    host.currentWindow()->setMethodHandler(
        [&](const QString &method, const OJson &arguments, const core::WindowReply &reply) {
            if (method == QLatin1String("output.framePainted"))
                painted.push_back(arguments);
            reply(core::WindowMethodResult::success());
        });
    const auto window = host.createWindow(QStringLiteral(R"({"type":"external-output","role":"stage"})"));
    qunsetenv("TAVIX_OUTPUT_TEST_HOOKS");

    Answer ready;
    // projector.ready takes no arguments (a JSON null). The expected value echoes the role given
    // when the window was created.
    window->invokeMethod(QStringLiteral("projector.ready"), nullptr, ready.reply());
    ASSERT_TRUE(answered(ready));
    ASSERT_TRUE(ready.result.ok) << ready.result.errorCode.toStdString();
    EXPECT_EQ(ready.result.value, (OJson{{"ready", true}, {"role", "stage"}}));

    Answer configure;
    // The configure reply carries only a null value. Painting is reported separately through
    // output.framePainted, so the test waits on painted rather than on this reply.
    window->invokeMethod(QStringLiteral("projector.configure"),
                         {{"x", 0.0},
                          {"y", 0.0},
                          {"width", 640.0},
                          {"height", 360.0},
                          {"applyDisplay", true},
                          {"hostWindowId", host.currentWindow()->windowId()},
                          {"activationToken", "1700000000000123"},
                          {"body", "Amazing grace"}},
                         configure.reply());
    ASSERT_TRUE(answered(configure));
    EXPECT_TRUE(configure.result.ok);
    EXPECT_TRUE(configure.result.value.is_null());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.empty(); }, 15000));
    // The activation token sent in configure comes back in the first painted notice, together with
    // the role.
    EXPECT_EQ(painted[0]["activationToken"], "1700000000000123");
    EXPECT_EQ(painted[0]["role"], "stage");

    Answer grab;
    window->invokeMethod(QStringLiteral("output.grabFrame"), nullptr, grab.reply());
    ASSERT_TRUE(answered(grab));
    ASSERT_TRUE(grab.result.ok);
    // The frame arrives as a base64 string under "png". get<std::string> throws if that key is
    // missing or is not a string. A non-null image of positive width shows that real pixels were
    // encoded.
    const QImage frame = QImage::fromData(
        QByteArray::fromBase64(QByteArray::fromStdString(grab.result.value["png"].get<std::string>())), "PNG");
    EXPECT_FALSE(frame.isNull());
    EXPECT_GT(frame.width(), 0);

    Answer close;
    window->invokeMethod(QStringLiteral("projector.close"), nullptr, close.reply());
    ASSERT_TRUE(answered(close));
    EXPECT_TRUE(close.result.ok);
    // The process ends and the window leaves the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.windowIds().isEmpty(); }, 15000));
}

TEST(OutputProcess, EndsWhenTheMainWindowCannotBeReached)
{
    // Started against a server that does not exist, the output program must
    // end on its own rather than idle with a hidden window.
    const QString program = QStringLiteral(TAVIX_EXECUTABLE);
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    // The program is started directly, not through the host. The offscreen platform needs no
    // display, and forwarded channels put the child's output in the test log.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // The server name points at nothing that exists, so the child cannot reach a main window.
    process.start(program,
                  {QStringLiteral("--window-args"), QStringLiteral(R"({"type":"external-output","role":"audience"})"),
                   QStringLiteral("--window-server"), QStringLiteral("tavix-no-such-server-4f2a"),
                   QStringLiteral("--window-token"), QStringLiteral("ab"), QStringLiteral("--window-id"),
                   QStringLiteral("1")});
    ASSERT_TRUE(process.waitForStarted(15000));
    // A hung child is killed so it does not outlive the test. ended still records the hang. After
    // a kill the exit status is not NormalExit, so both expectations fail in that case.
    const bool ended = process.waitForFinished(15000);
    if (!ended) {
        process.kill();
        process.waitForFinished(3000);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
}

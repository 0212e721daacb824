// The output road end to end: the coordinator opens a real `tavix` output
// process, slides go live through the transport and are read back as painted
// pictures; a killed output process comes back; close requests are honoured
// only for the registered window.
#include "output_harness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <csignal>

namespace tavix::e2e {
namespace {

using live::ManagedOutputRole;

// The centre of the picture, where no text is drawn on these slides.
QRgb centre(const QImage &image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Neither slide's colour: both red and blue well present.
bool isMix(QRgb p)
{
    return qRed(p) > 60 && qBlue(p) > 60 && std::abs(qRed(p) - qBlue(p)) < 150;
}

class OutputWindowE2E : public ::testing::Test {
protected:
    void SetUp() override { RecordProperty("platform", QGuiApplication::platformName().toStdString()); }

    std::unique_ptr<OutputHarness> start(int fadeMs)
    {
        auto h = std::make_unique<OutputHarness>(QStringLiteral(TAVIX_EXECUTABLE), fadeMs);
        EXPECT_TRUE(h->assignAudienceDisplay()) << "no display was found";
        return h;
    }
};

TEST_F(OutputWindowE2E, GoLivePaintsTheSlideAndFadesToTheNext)
{
    // Long enough that several grabs (a full-screen PNG each) fall inside it.
    auto h = start(1500);
    ASSERT_TRUE(h->openAudience()) << h->coordinator->outputErrorFor(ManagedOutputRole::audience)
                                          .value_or(QStringLiteral("no error"))
                                          .toStdString();

    const auto red = h->goLive(0);
    ASSERT_TRUE(red);
    ASSERT_TRUE(h->waitFor([&] { return h->paintedFor(*red).has_value(); })) << "the red slide was never painted";
    ASSERT_TRUE(h->waitFor([&] {
        const QImage frame = h->grabFrame();
        return !frame.isNull() && colourDistance(centre(frame), OutputHarness::kRed) < 40;
    })) << "the red slide did not settle";
    EXPECT_EQ(h->paintedFor(*red)->role, "audience");

    const auto blue = h->goLive(1);
    ASSERT_TRUE(blue);
    ASSERT_NE(*blue, *red);
    // Grab through the fade: a picture between the two slides shows up on the
    // way, and the blue one at the end.
    bool sawMix = false;
    bool settledBlue = h->waitFor([&] {
        const QImage frame = h->grabFrame();
        if (frame.isNull())
            return false;
        sawMix = sawMix || isMix(centre(frame));
        return colourDistance(centre(frame), OutputHarness::kBlue) < 40;
    });
    EXPECT_TRUE(settledBlue) << "the blue slide did not settle";
    EXPECT_TRUE(sawMix) << "no picture from the middle of the fade";
    const auto painted = h->paintedFor(*blue);
    ASSERT_TRUE(painted);
    EXPECT_GE(painted->paintedAtUs, blue->toLongLong()) << "painted before it went live";
}

TEST_F(OutputWindowE2E, KilledOutputProcessComesBackWithTheLiveSlide)
{
    auto h = start(0);
    ASSERT_TRUE(h->openAudience());
    const auto red = h->goLive(0);
    ASSERT_TRUE(red);
    ASSERT_TRUE(h->waitFor([&] { return h->paintedFor(*red).has_value(); }));

    const QString oldId = h->coordinator->windowIdFor(ManagedOutputRole::audience).value_or(QString());
    qint64 oldPid = 0;
    for (const auto &c : h->launched)
        if (c.windowId == oldId)
            oldPid = c.pid;
    ASSERT_GT(oldPid, 0);
    const int paintedBefore = h->facility->painted.size();
    const std::int64_t killedAtUs = nowUs();
    ASSERT_EQ(::kill(static_cast<pid_t>(oldPid), SIGKILL), 0);

    const bool back = h->waitFor(
        [&] {
            const auto id = h->coordinator->windowIdFor(ManagedOutputRole::audience);
            if (!id || *id == oldId || !h->coordinator->isOutputActive(ManagedOutputRole::audience))
                return false;
            for (int i = paintedBefore; i < h->facility->painted.size(); ++i)
                if (h->facility->painted[i].activationToken == *red)
                    return true;
            return false;
        },
        5000);
    ASSERT_TRUE(back) << "no new output window painted the live slide";
    const double seconds = (nowUs() - killedAtUs) / 1e6;
    RecordProperty("recoverySeconds", QString::number(seconds, 'f', 3).toStdString());
    EXPECT_LT(seconds, 2.0);
    EXPECT_TRUE(h->outputs.state().audienceOutput().enabled);
    EXPECT_LT(colourDistance(centre(h->grabFrame()), OutputHarness::kRed), 40);
}

// What one bad configure must not do to a real output window: blank it, move
// it where no one sees it, or stall it. Read from the X server's own screen,
// which shows what the audience would see.
TEST_F(OutputWindowE2E, BadConfiguresLeaveTheAudiencePictureOnScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "reads the X screen";
    host::QtMultiWindowHost host({.program = QStringLiteral(TAVIX_EXECUTABLE)});
    const auto window = host.createWindow(QStringLiteral(R"({"type":"external-output","role":"audience"})"));
    const auto call = [&](const OJson &arguments) {
        std::optional<core::WindowMethodResult> answer;
        window->invokeMethod(QStringLiteral("projector.configure"), arguments,
                             [&](const core::WindowMethodResult &r) { answer = r; });
        // Generous: a stalled window takes tens of seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 15000)) << "no answer";
        return answer.value_or(core::WindowMethodResult::failure(QStringLiteral("no-answer"), QString()));
    };
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect frame = screen->geometry();
    // Away from the slide's words and the close button.
    const auto onScreen = [&] {
        return screen->grabWindow(0, frame.x() + 40, frame.bottom() - 80, 40, 40).toImage().pixel(20, 20);
    };
    const auto slide = [](const QString &id, std::int64_t argb, int elements) {
        OJson json = colourSlide(id, 0, argb).toJson();
        json["elements"] = OJson::array();
        for (int i = 0; i < elements; ++i)
            json["elements"].push_back({{"id", std::string(1, 'e').append(std::to_string(i))},
                                        {"type", "text"},
                                        {"text", "x"},
                                        {"rect", {{"x", 0.9}, {"y", 0.1}, {"w", 0.01}, {"h", 0.01}}}});
        return json;
    };
    const OJson display = {{"x", frame.x()},           {"y", frame.y()},       {"width", frame.width()},
                           {"height", frame.height()}, {"applyDisplay", true}, {"slidesLayerActive", true}};
    OJson good = display;
    good.update({{"slide", slide(QStringLiteral("red"), OutputHarness::kRed, 1)}, {"activationToken", "1"}});
    ASSERT_TRUE(call(good).ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return colourDistance(onScreen(), OutputHarness::kRed) < 40; }, 5000))
        << "the first slide never showed";

    OJson farOff = {{"x", 1e12}, {"y", 1e12}, {"width", 1e12}, {"height", 1e12}, {"applyDisplay", true}};
    farOff.update({{"slidesLayerActive", true},
                   {"slide", slide(QStringLiteral("blue"), OutputHarness::kBlue, 1)},
                   {"activationToken", "2"}});
    OJson huge = display;
    // Kept small enough for the link to carry quickly; the cuts themselves are
    // tested with the reader.
    huge.update({{"slide", slide(QStringLiteral("green"), 0xFF10A010, 20000)},
                 {"body", std::string(8 * 1024 * 1024, 'w')},
                 {"activationToken", "3"}});
    const struct {
        const char *name;
        OJson arguments;
        bool accepted;
        std::int64_t shows;
    } cases[] = {
        {"arguments that are not a map", OJson::array({"projector"}), false, OutputHarness::kRed},
        {"a rectangle 1e12 away", farOff, true, OutputHarness::kBlue},
        {"8 MiB of text and 20,000 elements", huge, true, 0xFF10A010},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call(c.arguments).ok, c.accepted);
        EXPECT_TRUE(QTest::qWaitFor([&] { return colourDistance(onScreen(), c.shows) < 40; }, 5000))
            << "on screen: " << std::hex << onScreen();
    }

    std::optional<core::WindowMethodResult> closed;
    window->invokeMethod(QStringLiteral("projector.close"), nullptr,
                         [&](const core::WindowMethodResult &r) { closed = r; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.windowIds().isEmpty(); }, 15000));
}

// A second peer that the host accepts as a window: this process plays it.
class InProcessChild final : public host::ChildProcess {
public:
    qint64 processId() const override { return QCoreApplication::applicationPid(); }
    void terminate() override { emit exited(); }
};

TEST_F(OutputWindowE2E, CloseRequestIsHonouredOnlyForTheRegisteredWindow)
{
    auto h = start(0);
    ASSERT_TRUE(h->openAudience());
    const QString audienceId = h->coordinator->windowIdFor(ManagedOutputRole::audience).value_or(QString());

    // Another window on the same host asks to close the audience output.
    std::optional<host::ChildLinkArguments> link;
    h->launchOverride = [&](const QString &, const QStringList &arguments) -> std::unique_ptr<host::ChildProcess> {
        link = host::ChildLinkArguments::fromCommandLine(arguments);
        return std::make_unique<InProcessChild>();
    };
    auto other = h->facility->createWindow(QStringLiteral(R"({"type":"external-output","role":"stage"})"));
    ASSERT_TRUE(link);
    host::QtMultiWindowChild peer(*link);
    peer.currentWindow()->setMethodHandler([](const QString &, const OJson &, const core::WindowReply &reply) {
        reply(core::WindowMethodResult::success());
    });
    peer.connectToHost();
    ASSERT_TRUE(h->waitFor([&] { return peer.isConnected(); }));
    auto mainWindow = peer.windowById(QString::fromLatin1(host::kMainWindowId));
    ASSERT_TRUE(mainWindow);

    const auto ask = [&](const QString &windowId) {
        std::optional<core::WindowMethodResult> answer;
        mainWindow->invokeMethod(QStringLiteral("output.requestClose"),
                                 {{"role", "audience"}, {"windowId", windowId.toStdString()}},
                                 [&](const core::WindowMethodResult &r) { answer = r; });
        EXPECT_TRUE(h->waitFor([&] { return answer.has_value(); }));
        return answer.value_or(core::WindowMethodResult::failure(QStringLiteral("no-answer"), QString())).value;
    };

    EXPECT_EQ(ask(other->windowId()), (OJson{{"closed", false}}));
    EXPECT_TRUE(h->coordinator->isOutputActive(ManagedOutputRole::audience));
    // Naming the audience window from another window is not enough.
    EXPECT_EQ(ask(audienceId), (OJson{{"closed", false}}));
    EXPECT_TRUE(h->coordinator->isOutputActive(ManagedOutputRole::audience));

    // The audience window's own close button is honoured.
    auto audience = h->facility->windowById(audienceId);
    ASSERT_TRUE(audience);
    audience->invokeMethod(QStringLiteral("output.pressClose"), nullptr, [](const core::WindowMethodResult &) {});
    EXPECT_TRUE(h->waitFor([&] { return !h->coordinator->isOutputActive(ManagedOutputRole::audience); }));
    EXPECT_FALSE(h->outputs.state().audienceOutput().enabled);
    EXPECT_TRUE(h->waitFor([&] { return !h->host().windowIds().contains(audienceId); }))
        << "the audience process did not close";
}

} // namespace
} // namespace tavix::e2e

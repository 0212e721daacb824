/*
 * Builds the operator side of the output road from real controllers held as members, and wraps the
 * real host in ProbedFacility so that the coordinator's handler on the main window is reached only
 * through MainWindow, which takes each "output.framePainted" report into ProbedFacility::painted.
 * The harness's launcher records a LaunchedChild for every output process, pairing its pid with
 * the window id from the link arguments. A test assigns the audience display, opens the audience
 * window, then calls goLive and waits on painted reports (paintedFor) or grabbed pictures
 * (grabFrame). The destructor asks the coordinator to close its output windows before anything is
 * torn down.
 */
#pragma once
// The operator window's side of the output road, made of the real components: the
// transport and runtime, the output state, the coordinator and the local-socket
// window facility starting real `tavix` output processes. Shared by the
// end-to-end tests and the go-live benchmark.
//
// The output process runs with TAVIX_OUTPUT_TEST_HOOKS=1: it answers
// "output.grabFrame" with the last painted picture as base64 PNG and reports
// every painted activation to the main window with "output.framePainted"
// {"role", "activationToken", "paintedAtUs"}. Those reports are taken off the
// main window's channel here, before the coordinator's handler sees the call.
#include "core/clock.h"
#include "core/windows/multi_window.h"
#include "host/multi_window_host.h"
#include "live/audience_layers.h"
#include "live/display_settings.h"
#include "live/mocks/fake_transport_sources.h"
#include "live/output_management.h"
#include "live/output_scene_controllers.h"
#include "live/output_window_coordinator.h"
#include "live/presentation_runtime.h"
#include "live/production_runtime.h"
#include "live/qt_screen_source.h"
#include "live/service_transport.h"
#include "live/service_workflow.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tavix::e2e {

// paintedAtUs comes from the reporting process and receivedAtUs from this process's wall clock;
// role and token stay empty and paintedAtUs 0 when the report's arguments are not an object.
struct FramePainted {
    QString role;
    QString activationToken;
    std::int64_t paintedAtUs = 0;
    std::int64_t receivedAtUs = 0;
};

// The real facility, with the painted-frame reports of the output windows
// taken off the main window's channel.
class ProbedFacility final : public core::MultiWindowFacility {
public:
    // Only a reference is kept, so the inner facility must outlive this wrapper; in OutputHarness
    // m_host is declared before facility and is therefore destroyed after it.
    explicit ProbedFacility(core::MultiWindowFacility &inner) : m_inner(inner) {}

    // Only the current (main) window is wrapped; windows created or looked up here come back
    // unwrapped.
    std::shared_ptr<core::WindowController> createWindow(const QString &argument) override
    {
        return m_inner.createWindow(argument);
    }
    QStringList windowIds() const override { return m_inner.windowIds(); }
    std::shared_ptr<core::WindowController> windowById(const QString &id) override { return m_inner.windowById(id); }
    QString callingWindowId() const override { return m_inner.callingWindowId(); }
    // The wrapper is made once, on the first call that finds a current window, and the same one is
    // returned afterwards, so a handler set through it stays behind the report filter; with no
    // current window nothing is made and null is returned.
    std::shared_ptr<core::WindowController> currentWindow() override
    {
        auto own = m_inner.currentWindow();
        if (!own)
            return nullptr;
        if (!m_main)
            m_main = std::make_shared<MainWindow>(own, this);
        return m_main;
    }

    // Every report so far, in arrival order.
    QList<FramePainted> painted;
    // Called synchronously for each report, right after it is appended to painted.
    std::function<void(const FramePainted &)> onPainted;

private:
    class MainWindow final : public core::WindowController {
    public:
        MainWindow(std::shared_ptr<core::WindowController> inner, ProbedFacility *owner)
            : m_inner(std::move(inner)), m_owner(owner)
        {
            // An empty handler is installed at once so reports are taken off even before the
            // coordinator sets its own handler; until then every other method is answered with
            // success.
            install({});
        }
        QString windowId() const override { return m_inner->windowId(); }
        void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override
        {
            m_inner->invokeMethod(method, arguments, std::move(reply));
        }
        // A new handler never replaces the filter: it is wrapped again, so framePainted keeps
        // being intercepted.
        void setMethodHandler(core::WindowMethodHandler handler) override { install(std::move(handler)); }

    private:
        void install(core::WindowMethodHandler handler)
        {
            // Only the owner pointer is captured, not this wrapper; the ProbedFacility must
            // outlive the handler installed on the inner window.
            ProbedFacility *owner = m_owner;
            m_inner->setMethodHandler([owner, handler](const QString &method, const OJson &arguments,
                                                       const core::WindowReply &reply) {
                // The report is answered here and never reaches the coordinator's handler.
                if (method == QLatin1String("output.framePainted")) {
                    FramePainted f;
                    f.role = arguments.is_object() ? QString::fromStdString(arguments.value("role", std::string()))
                                                   : QString();
                    f.activationToken = arguments.is_object()
                                            ? QString::fromStdString(arguments.value("activationToken", std::string()))
                                            : QString();
                    f.paintedAtUs = arguments.is_object() ? arguments.value("paintedAtUs", std::int64_t(0)) : 0;
                    // Wall-clock milliseconds scaled to microseconds, so the resolution is one
                    // millisecond: 5 ms becomes 5000 µs.
                    f.receivedAtUs = QDateTime::currentMSecsSinceEpoch() * 1000;
                    owner->painted.append(f);
                    if (owner->onPainted)
                        owner->onPainted(f);
                    return reply(core::WindowMethodResult::success());
                }
                // Any other method goes to the installed handler, or is answered with success when
                // there is none.
                if (handler)
                    return handler(method, arguments, reply);
                reply(core::WindowMethodResult::success());
            });
        }

        std::shared_ptr<core::WindowController> m_inner;
        ProbedFacility *m_owner;
    };

    core::MultiWindowFacility &m_inner;
    std::shared_ptr<MainWindow> m_main;
};

// A started output process.
struct LaunchedChild {
    // 0 when no process was started.
    qint64 pid = 0;
    QString windowId;
    std::int64_t startedAtUs = 0;
};

inline std::int64_t nowUs()
{
    return core::SystemClock::instance().nowUs();
}

// Resident memory of a process in kB, from /proc/<pid>/status; 0 when gone.
inline qint64 residentKb(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Solid-colour slides: the painted picture says which slide is up.
inline slides::Slide colourSlide(const QString &id, int order, std::int64_t argb)
{
    auto s = slides::Slide::create(order, id);
    s.id = id;
    s.background.colorValue = argb;
    return s;
}

class OutputHarness {
public:
    // ARGB values; colourDistance ignores the alpha byte when comparing.
    static constexpr std::int64_t kRed = 0xFFE01010;
    static constexpr std::int64_t kBlue = 0xFF1010E0;

    // program: the `tavix` executable.
    explicit OutputHarness(const QString &program, int fadeMs = 0)
    {
        // Set in this process's environment before the host exists, and so before any output
        // process is started.
        qputenv("TAVIX_OUTPUT_TEST_HOOKS", "1");
        host::MultiWindowHostOptions options;
        options.program = program;
        options.launcher = [this](const QString &prog, const QStringList &arguments) {
            // std::exchange clears the override before calling it, so it serves exactly one launch
            // and later windows get real processes again.
            if (launchOverride)
                return std::exchange(launchOverride, {})(prog, arguments);
            LaunchedChild child;
            child.startedAtUs = nowUs();
            // The window id is empty when the arguments do not parse; it is what lets a test find
            // the pid of the coordinator's window.
            const auto link = host::ChildLinkArguments::fromCommandLine(arguments);
            child.windowId = link ? link->windowId : QString();
            auto process = host::startChildProcess(prog, arguments);
            child.pid = process ? process->processId() : 0;
            launched.append(child);
            return process;
        };
        m_host = std::make_unique<host::QtMultiWindowHost>(options);
        // The host must exist first: the facility keeps a reference to it.
        facility = std::make_unique<ProbedFacility>(*m_host);

        slides::SlideDeck deck = slides::SlideDeck::create(QStringLiteral("deck-e2e"), QStringLiteral("Colours"));
        deck.slides = {colourSlide(QStringLiteral("red"), 0, kRed), colourSlide(QStringLiteral("blue"), 1, kBlue)};
        decks.deck = deck;
        live::PresentationRef open;
        open.id = QStringLiteral("pres-e2e");
        open.deckId = deck.id;
        open.kind = live::PresentationKind::presentation;
        // fadeMs above 0 gives a fade of that length; 0 or less gives a plain cut.
        open.transition = fadeMs > 0 ? live::PresentationTransition{live::PresentationTransitionType::fade, fadeMs}
                                     : live::PresentationTransition{live::PresentationTransitionType::cut, 0};
        workflow.openPresentation(open);

        coordinator = std::make_unique<live::OutputWindowCoordinator>(live::OutputWindowCoordinator::Dependencies{
            *facility, clock, screens, outputs, displaySettings, runtime, workflow, feed, {}});
        // Without this the coordinator would not learn that a killed process's window is gone.
        QObject::connect(m_host.get(), &host::QtMultiWindowHost::windowClosed, coordinator.get(),
                         [this](const QString &id) { coordinator->onWindowGone(id); });
        coordinator->init();
    }

    ~OutputHarness()
    {
        bool allowed = false;
        // Waits at most 4 s for the coordinator to allow exit and ignores a timeout; the
        // coordinator is then reset before the other members it refers to.
        coordinator->closeOutputWindowsBeforeExit([&] { allowed = true; });
        (void)QTest::qWaitFor([&] { return allowed; }, 4000);
        coordinator.reset();
    }

    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }

    // The displays are read and the audience sits on the first one (under a
    // one-screen X server the operator's own screen is the only choice).
    bool assignAudienceDisplay()
    {
        // Displays are discovered asynchronously; false if none appear within the default 5 s.
        if (!waitFor([&] { return !outputs.state().discoveredDisplays.isEmpty(); }))
            return false;
        outputs.assignDisplay(live::ManagedOutputRole::audience, outputs.state().discoveredDisplays.first().id);
        return outputs.state().displayForRole(live::ManagedOutputRole::audience).has_value();
    }

    bool openAudience(int timeoutMs = 10000)
    {
        coordinator->toggleOutputWindow(live::ManagedOutputRole::audience);
        return waitFor([&] { return coordinator->isOutputActive(live::ManagedOutputRole::audience); }, timeoutMs);
    }

    // Selects the slide and takes it live; the live activation token.
    std::optional<QString> goLive(int index)
    {
        // QList::value gives a default-constructed slide for an index out of range, which then
        // fails the live slideId check below and yields nullopt.
        const auto slide = decks.deck->slides.value(index);
        auto done = transport.selectAndPreviewSlide(slide, true);
        if (!waitFor([&] { return done.isFinished(); }))
            return std::nullopt;
        // The returned token is read from the runtime only after the transport's future finishes
        // and only if that slide is the live one.
        const auto &live = runtime.state().liveContent;
        if (!live || live->slideId != slide.id)
            return std::nullopt;
        return live->activationToken;
    }

    std::optional<FramePainted> paintedFor(const QString &token) const
    {
        // The first report with the token, in arrival order.
        for (const auto &f : facility->painted)
            if (f.activationToken == token)
                return f;
        return std::nullopt;
    }

    std::shared_ptr<core::WindowController> audienceWindow()
    {
        const auto id = coordinator->windowIdFor(live::ManagedOutputRole::audience);
        // Looked up on the host directly, so the controller is not wrapped.
        return id ? m_host->windowById(*id) : nullptr;
    }

    // The audience window's last painted picture; null when it did not answer.
    QImage grabFrame(int timeoutMs = 3000)
    {
        auto window = audienceWindow();
        if (!window)
            return {};
        std::optional<core::WindowMethodResult> answer;
        // The reply writes into a local by reference; waitFor spins the event loop until it
        // arrives or the timeout passes.
        window->invokeMethod(QStringLiteral("output.grabFrame"), OJson::object(),
                             [&](const core::WindowMethodResult &r) { answer = r; });
        if (!waitFor([&] { return answer.has_value(); }, timeoutMs) || !answer->ok)
            return {};
        const OJson &v = answer->value;
        std::string b64;
        // The picture may come as a bare string or as an object's "png" field; any other shape
        // leaves b64 empty, giving a null image.
        if (v.is_string())
            b64 = v.get<std::string>();
        else if (v.is_object() && v.contains("png") && v["png"].is_string())
            b64 = v["png"].get<std::string>();
        return QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(b64)), "PNG");
    }

    host::QtMultiWindowHost &host() { return *m_host; }

    // Declaration order is construction order: each controller below takes references to members
    // declared above it, so moving one up can hand it an unconstructed member.
    core::SystemClock &clock = core::SystemClock::instance();
    live::QtScreenSource screens;
    live::OutputManagementController outputs;
    live::DisplaySettingsController displaySettings{nullptr, outputs, screens, clock};
    live::PresentationRuntimeController runtime{clock};
    live::ServiceWorkflowController workflow;
    live::LiveOnSelectController liveOnSelect{nullptr};
    live::test::FakeDecks decks;
    live::test::FakeSong song;
    live::ServiceTransportController transport{runtime, workflow, outputs, liveOnSelect, decks, song, clock};
    live::ProductionRuntimeController production{clock};
    live::AudienceLayerController layers{clock};
    live::AudienceOutputSceneController audienceScene{runtime, layers, production};
    live::OutputSceneControllersFeed feed{audienceScene, nullptr};
    QList<LaunchedChild> launched;
    // Used once, for the next window instead of a `tavix` process.
    host::ChildLauncher launchOverride;

private:
    // Declared before facility and coordinator, so destruction runs coordinator, facility, then
    // host, keeping the facility's host reference valid.
    std::unique_ptr<host::QtMultiWindowHost> m_host;

public:
    std::unique_ptr<ProbedFacility> facility;
    std::unique_ptr<live::OutputWindowCoordinator> coordinator;
};

// How close a pixel is to an ARGB colour (largest channel difference).
inline int colourDistance(QRgb pixel, std::int64_t argb)
{
    // Only red, green and blue are compared; a pixel (200, 30, 16) against kRed (224, 16, 16)
    // gives max(24, 14, 0) = 24, inside the tests' limit of 40.
    const QColor want = QColor::fromRgba(static_cast<QRgb>(argb));
    return std::max({std::abs(qRed(pixel) - want.red()), std::abs(qGreen(pixel) - want.green()),
                     std::abs(qBlue(pixel) - want.blue())});
}

} // namespace tavix::e2e

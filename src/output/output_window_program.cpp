#include "output/output_window_program.h"

#include "core/log.h"
#include "live/output_close_request.h"
#include "live/output_window_messages.h"

#include <cmath>

namespace tavix::output {

namespace {

bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

bool within(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

OJson windowIdArgument(qint64 number)
{
    return {{"windowId", number}};
}

} // namespace

OutputWindowProgram::OutputWindowProgram(live::ManagedOutputRole role, Dependencies dependencies, QObject *parent)
    : QObject(parent), m_role(role), m_deps(std::move(dependencies))
{}

OutputWindowProgram::~OutputWindowProgram()
{
    // The native engine and video controllers are not part of this build;
    // disposal only has projector mode left to end.
    endProjectorMode();
}

void OutputWindowProgram::start()
{
    if (auto window = m_deps.windows.currentWindow()) {
        QPointer<OutputWindowProgram> self(this);
        window->setMethodHandler([self](const QString &method, const OJson &arguments, const core::WindowReply &reply) {
            if (self)
                self->handleMethodCall(method, arguments, reply);
            else
                reply(core::WindowMethodResult::success());
        });
    }
    initWindow();
}

void OutputWindowProgram::setState(const std::function<void(OutputWindowState &)> &change)
{
    OutputWindowState next = m_state;
    change(next);
    m_state = std::move(next);
    emit changed();
}

void OutputWindowProgram::whenReady(std::function<void()> work)
{
    if (m_state.ready)
        work();
    else
        m_readyWaiters.push_back(std::move(work));
}

void OutputWindowProgram::initWindow()
{
    OutputWindowManager &wm = m_deps.windowManager;
    wm.ensureInitialized();
    QPointer<OutputWindowProgram> self(this);
    wm.waitUntilReadyToShow([self] {
        if (!self || self->m_state.ready)
            return;
        OutputWindowManager &wm = self->m_deps.windowManager;
        self->prepareHiddenWindow();
        wm.setBackgroundColor(QColor(0, 0, 0, 0));
        wm.setTitleBarHidden();
        wm.setHasShadow(false);
        wm.setResizable(false);
        wm.setMinimizable(false);
        wm.setMaximizable(false);
        // NOTE: read only now. A change of window style may replace the
        // native window, and a number read before it names a window that is
        // gone: projector mode would find nothing to act on.
        const auto number = wm.windowNumber();
        self->setState([&](OutputWindowState &s) { s.windowNumber = number; });
        // The native projector engine and video layers would start here for
        // the audience role; this build draws everything itself and has none.
        self->enableProjectorMode();
        self->setState([](OutputWindowState &s) { s.ready = true; });
        // Waiters may queue more waiters only while not ready, so this runs each once.
        const auto waiters = std::exchange(self->m_readyWaiters, {});
        for (const auto &work : waiters) {
            if (!self)
                return;
            work();
        }
    });
}

void OutputWindowProgram::prepareHiddenWindow()
{
    if (m_state.hiddenPrepared)
        return;
    m_deps.windowManager.hide();
    m_deps.windowManager.setOpacity(0.0);
    setState([](OutputWindowState &s) { s.hiddenPrepared = true; });
}

void OutputWindowProgram::enableProjectorMode()
{
    if (m_state.projectorModeEnabled || !m_state.windowNumber)
        return;
    m_deps.presentation.beginProjectorMode(windowIdArgument(*m_state.windowNumber));
    setState([](OutputWindowState &s) { s.projectorModeEnabled = true; });
}

void OutputWindowProgram::endProjectorMode()
{
    if (!m_state.projectorModeEnabled)
        return;
    if (m_state.windowNumber)
        m_deps.presentation.endProjectorMode(windowIdArgument(*m_state.windowNumber));
    m_state.projectorModeEnabled = false; // no signal: also runs from the destructor
}

void OutputWindowProgram::handleMethodCall(const QString &method, const OJson &arguments,
                                           const core::WindowReply &reply)
{
    if (method == QLatin1String(live::kProjectorReadyMethod)) {
        const QString role = live::managedOutputRoleName(m_role);
        whenReady([reply, role] { reply(core::WindowMethodResult::success({{"ready", true}, {"role", role}})); });
        return;
    }
    if (method == QLatin1String(live::kProjectorConfigureMethod)) {
        configure(arguments, reply);
        return;
    }
    if (method == QLatin1String(live::kProjectorCloseMethod)) {
        closeSelf();
        reply(core::WindowMethodResult::success());
        return;
    }
    if (m_extraHandler && m_extraHandler(method, arguments, reply))
        return;
    reply(core::WindowMethodResult::success());
}

void OutputWindowProgram::configure(const OJson &arguments, const core::WindowReply &reply)
{
    // Every configure carries the whole picture, so one that is not a map
    // would blank the window: it is refused and the last picture stays.
    if (!arguments.is_object()) {
        core::devLog(QStringLiteral("output: a configure that is not a map was ignored"));
        reply(core::WindowMethodResult::failure(QStringLiteral("invalid_args"),
                                                QStringLiteral("The configure arguments must be a map.")));
        return;
    }
    const OutputConfigure read = readOutputConfigure(arguments, m_deps.clock);
    if (read.hostWindowId)
        setState([&](OutputWindowState &s) { s.hostWindowId = read.hostWindowId; });
    const quint64 sequence = ++m_configureSequence;

    QPointer<OutputWindowProgram> self(this);
    auto store = [self, sequence, read, reply] {
        // A closed window, or one that stored a later configure meanwhile,
        // keeps what it has.
        if (!self || self->m_state.closed || sequence < self->m_storedSequence) {
            reply(core::WindowMethodResult::success());
            return;
        }
        self->m_storedSequence = sequence;
        self->setState([&](OutputWindowState &s) {
            s.configured = true;
            s.content = read;
            s.width = read.width;
            s.height = read.height;
            s.displayScaleFactor = read.displayScaleFactor;
        });
        if (self->m_deps.applyContent)
            self->m_deps.applyContent(read);
        // The diagnostics overlay and the native projection sync (audience
        // role) would follow here; neither is part of this build.
        reply(core::WindowMethodResult::success());
    };

    if (m_state.closed) {
        reply(core::WindowMethodResult::success());
        return;
    }
    if (read.applyDisplay && read.x && read.y && read.width && read.height) {
        whenReady([self, read, store] {
            if (!self)
                return store();
            // Full-screen style first, then windowed style; they differ only
            // in an attempt at native full screen that this program never makes.
            if (!self->applyDisplayRect(read) && self)
                self->applyDisplayRect(read);
            store();
        });
        return;
    }
    store();
}

bool OutputWindowProgram::applyDisplayRect(const OutputConfigure &configure)
{
    const QRectF rect(*configure.x, *configure.y, *configure.width, *configure.height);
    if (!isFinite(rect) || rect.width() <= 0 || rect.height() <= 0)
        return true;
    if (m_state.lastAppliedRect && within(*m_state.lastAppliedRect, rect, 0.5))
        return true;
    if (m_state.closed)
        return true;
    OutputWindowManager &wm = m_deps.windowManager;
    prepareHiddenWindow();
    if (m_state.inNativeFullScreen) {
        wm.setFullScreen(false);
        setState([](OutputWindowState &s) { s.inNativeFullScreen = false; });
    }
    enableProjectorMode();
    bool covered = false;
    if (m_state.windowNumber)
        covered = m_deps.presentation.coverDisplay({{"windowId", *m_state.windowNumber},
                                                    {"x", rect.x()},
                                                    {"y", rect.y()},
                                                    {"width", rect.width()},
                                                    {"height", rect.height()}});
    if (!covered) {
        if (!wm.setBounds(rect) || !wm.setAlwaysOnTop(true))
            return false;
    }
    wm.setSkipTaskbar(false);
    if (!m_state.projectorModeEnabled)
        wm.setVisibleOnAllWorkspaces(true);
    const bool firstShow = !m_state.shown;
    if (firstShow) {
        wm.show();
        wm.setOpacity(1.0);
    }
    if (configure.activateWindow)
        wm.focus();
    setState([&](OutputWindowState &s) {
        s.shown = true;
        s.lastAppliedRect = rect;
    });
    return true;
}

void OutputWindowProgram::closeSelf()
{
    if (m_state.closed)
        return;
    // The engine shutdown and the video clear come first where those
    // controllers exist; this build has neither.
    endProjectorMode();
    setState([](OutputWindowState &s) { s.closed = true; });
    m_deps.windowManager.close();
}

void OutputWindowProgram::requestClose()
{
    if (m_state.closed)
        return;
    const auto own = m_deps.windows.currentWindow();
    const OJson arguments = {{"role", live::managedOutputRoleName(m_role)},
                             {"windowId", own ? OJson(own->windowId()) : OJson()}};
    QPointer<OutputWindowProgram> self(this);
    const bool sent = callHost(QString::fromLatin1(live::kOutputRequestCloseMethod), arguments,
                               [self](const core::WindowMethodResult &result) {
                                   if (self && live::outputMustCloseItself(result.ok ? result.value : OJson()))
                                       self->closeSelf();
                               });
    if (!sent)
        closeSelf();
}

bool OutputWindowProgram::callHost(const QString &method, const OJson &arguments, core::WindowReply reply)
{
    if (!m_state.hostWindowId)
        return false;
    const auto host = m_deps.windows.windowById(*m_state.hostWindowId);
    if (!host)
        return false;
    if (!reply)
        reply = [](const core::WindowMethodResult &) {};
    host->invokeMethod(method, arguments, std::move(reply));
    return true;
}

} // namespace tavix::output

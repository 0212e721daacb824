/*
 * Manages projector output windows per role (audience and stage) for the main window. The registry
 * holds each role's window handle, active flag, error text and recovery guard, and the scene feed
 * merges both scene controllers' change signals into one. The coordinator opens a window on an
 * operator toggle (create or reuse a handle, poll until it reports ready, then push a forced
 * configure) and re-assesses every active role on each output or scene change, syncing, stopping
 * or recovering it. It also reopens windows whose configure failed or which disappeared, answers
 * close requests from the output windows themselves, and, before exit, closes every window and
 * polls for a bounded time until they are gone. Screen changes are debounced into a display
 * refresh that restores saved assignments once.
 */
#include "live/output_window_coordinator.h"

#include "core/log.h"
#include "live/output_close_request.h"
#include "live/output_window_messages.h"

#include <QPromise>

#include <algorithm>

namespace tavix::live {

namespace {

// Reasons passed to activate's fail when the readiness loop or the first forced configure does not
// succeed.
const QString kNotReady = QStringLiteral("Projector output window did not become ready.");
const QString kNotConfigured = QStringLiteral("Projector output window could not be configured.");

// An already finished future, so early-return paths give callers something to await that resolves
// at once.
QFuture<void> readyVoid()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

} // namespace

// ---------------------------------------------------------------------------
// Registry

OutputWindowRegistry::Handle OutputWindowRegistry::controllerFor(ManagedOutputRole role) const
{
    // A null handle means no window is registered for the role.
    const auto it = m_controllers.find(role);
    return it == m_controllers.end() ? nullptr : it->second;
}

void OutputWindowRegistry::setController(ManagedOutputRole role, Handle handle)
{
    m_controllers[role] = std::move(handle);
}

OutputWindowRegistry::Handle OutputWindowRegistry::removeController(ManagedOutputRole role)
{
    const auto it = m_controllers.find(role);
    if (it == m_controllers.end())
        return nullptr;
    // The handle is moved out before erasing, so the caller receives it; an absent role yields
    // null.
    Handle removed = std::move(it->second);
    m_controllers.erase(it);
    return removed;
}

bool OutputWindowRegistry::isActive(ManagedOutputRole role) const
{
    const auto it = m_active.find(role);
    // A role that was never marked counts as inactive.
    return it != m_active.end() && it->second;
}

void OutputWindowRegistry::markActive(ManagedOutputRole role, bool value)
{
    m_active[role] = value;
}

std::optional<QString> OutputWindowRegistry::errorFor(ManagedOutputRole role) const
{
    const auto it = m_errors.find(role);
    return it == m_errors.end() ? std::nullopt : std::optional<QString>(it->second);
}

void OutputWindowRegistry::setError(ManagedOutputRole role, const std::optional<QString> &error)
{
    // nullopt removes the entry instead of storing an empty message, so errorFor then reports no
    // error.
    if (error)
        m_errors[role] = *error;
    else
        m_errors.erase(role);
}

bool OutputWindowRegistry::beginRecovery(ManagedOutputRole role)
{
    // set::insert reports false when the role is already present, so only the first caller
    // proceeds and a second recover for the same role returns at once.
    return m_recovering.insert(role).second;
}

void OutputWindowRegistry::endRecovery(ManagedOutputRole role)
{
    m_recovering.erase(role);
}

void OutputWindowRegistry::clearRoleState(ManagedOutputRole role)
{
    // Only the active flag and error are reset; the handle and the recovery guard are left as they
    // are.
    m_active[role] = false;
    m_errors.erase(role);
}

// ---------------------------------------------------------------------------
// Scene feed

OutputSceneControllersFeed::OutputSceneControllersFeed(const AudienceOutputSceneController &audience,
                                                       const StageOutputSceneController *stage, QObject *parent)
    : OutputSceneFeed(parent), m_audience(audience), m_stage(stage)
{
    // Both controllers feed one changed signal, so the coordinator reacts to either scene.
    connect(&audience, &AudienceOutputSceneController::changed, this, &OutputSceneFeed::changed);
    if (stage)
        connect(stage, &StageOutputSceneController::changed, this, &OutputSceneFeed::changed);
}

std::optional<ManagedOutputScene> OutputSceneControllersFeed::sceneFor(ManagedOutputRole role) const
{
    // Without a stage controller the stage scene is nullopt; every other role reads the audience
    // scene.
    if (role == ManagedOutputRole::stage)
        return m_stage ? std::optional<ManagedOutputScene>(m_stage->scene()) : std::nullopt;
    return m_audience.scene();
}

// ---------------------------------------------------------------------------
// Coordinator

struct OutputWindowCoordinator::ExitRun {
    std::function<void()> allowExit;
    QStringList windowIds;
    int pendingCloses = 0;
    bool polling = false;
    std::int64_t pollStartMs = 0;
    // Holds the pending stop or poll timer of the exit run; each new single-shot is assigned here.
    std::unique_ptr<core::Clock::Timer> timer;
};

OutputWindowCoordinator::OutputWindowCoordinator(Dependencies d, QObject *parent)
    : QObject(parent), m_facility(d.facility), m_clock(d.clock), m_screens(d.screens), m_outputs(d.outputs),
      m_displaySettings(d.displaySettings), m_runtime(d.runtime), m_workflow(d.workflow), m_scenes(d.scenes),
      m_performanceProfile(std::move(d.performanceProfile)), m_diagnosticsShortcut(std::move(d.diagnosticsShortcut)),
      m_sync(d.clock)
{}

OutputWindowCoordinator::~OutputWindowCoordinator()
{
    // dispose returns early once m_disposed is set, so an explicit dispose followed by destruction
    // tears down only once.
    dispose();
}

void OutputWindowCoordinator::init()
{
    // init after dispose does nothing.
    if (m_disposed)
        return;
    m_screenListener = std::make_unique<OutputScreenChangeListener>(m_screens, [this] { onScreensChanged(); });
    m_connections.push_back(
        connect(&m_outputs, &OutputManagementController::changed, this, [this] { onStateChanged(); }));
    m_connections.push_back(connect(&m_scenes, &OutputSceneFeed::changed, this, [this] { onStateChanged(); }));
    // Snapshot of the overlay preference, so onDisplayPreferencesChanged can ignore preference
    // changes that leave this flag alone.
    m_showDiagnostics = m_displaySettings.state().preferences.showProjectorDiagnosticsOverlay;
    m_connections.push_back(connect(&m_displaySettings, &DisplaySettingsController::changed, this,
                                    [this] { onDisplayPreferencesChanged(); }));
    if (auto own = m_facility.currentWindow()) {
        // The handler can outlive the coordinator, so it checks through a QPointer and, once the
        // coordinator is gone, replies a bare success.
        QPointer<OutputWindowCoordinator> self(this);
        own->setMethodHandler([self](const QString &method, const OJson &arguments, const core::WindowReply &reply) {
            if (self)
                self->handleHostCall(method, arguments, reply);
            else
                reply(core::WindowMethodResult::success());
        });
    }
    // Starts the first display discovery; the returned future is not awaited.
    refreshDisplays();
}

void OutputWindowCoordinator::dispose()
{
    if (m_disposed)
        return;
    // Set first, so any callback that runs during or after teardown sees it and returns early.
    m_disposed = true;
    m_debounce.reset();
    m_readyTimers.clear();
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_sync.dispose();
    m_screenListener.reset();
    // The main window's handler stays installed: it answers close requests
    // with "not closed" from now on, so an output window closes itself.
}

void OutputWindowCoordinator::notify()
{
    if (!m_disposed)
        emit changed();
}

std::optional<QString> OutputWindowCoordinator::displayDetectionError() const
{
    // kChooseADisplayFirst is set by activate when a role has no display; it is a prompt, not a
    // detection failure, so this getter hides it.
    if (m_detectionError == kChooseADisplayFirst)
        return std::nullopt;
    return m_detectionError;
}

std::optional<QString> OutputWindowCoordinator::windowIdFor(ManagedOutputRole role) const
{
    const auto handle = m_registry.controllerFor(role);
    return handle ? std::optional<QString>(handle->windowId()) : std::nullopt;
}

ManagedOutputWindowState OutputWindowCoordinator::windowState(ManagedOutputRole role) const
{
    // The display comes from the output assignment, the scene from the feed.
    return {role, m_outputs.state().displayForRole(role), m_scenes.sceneFor(role)};
}

// ---------------------------------------------------------------------------
// Displays

QFuture<void> OutputWindowCoordinator::refreshDisplays()
{
    // A refresh already in flight makes this call return a finished future at once, not one tied
    // to the running refresh.
    if (m_disposed || m_refreshing)
        return readyVoid();
    m_refreshing = true;
    // Clearing the old error and notifying lets observers see a refresh in progress.
    m_detectionError.reset();
    notify();
    // Shared so the promise outlives this call and can be finished from the refresh callback.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QPointer<OutputWindowCoordinator> self(this);
    OutputDisplayRefreshService::refresh(m_screens, m_clock, [self, promise](const OutputDisplayRefreshResult &r) {
        const auto finish = [promise] { promise->finish(); };
        // If the coordinator is gone or disposed, the future is still finished so nobody waits for
        // ever.
        if (!self || self->m_disposed)
            return finish();
        self->m_detectionError = r.error;
        self->m_outputs.setDiscoveredDisplays(r.displays, r.primaryDisplayId, r.hostDisplayId);
        // Saved assignments are restored from the first refresh result only, never again.
        if (!self->m_restoredSavedAssignments) {
            self->m_restoredSavedAssignments = true;
            self->m_displaySettings.restoreSavedAssignments(r.displays);
        }
        // Re-checked after the calls above; if disposal happened in between, m_refreshing stays
        // set and no notification goes out.
        if (!self->m_disposed) {
            self->m_refreshing = false;
            self->notify();
        }
        finish();
    });
    return promise->future();
}

void OutputWindowCoordinator::onScreensChanged()
{
    if (m_disposed)
        return;
    // Each screen change re-arms the single m_debounce slot; the refresh itself runs from the
    // timer callback.
    m_debounce = m_clock.singleShot(kScreenDebounceMs, [this] {
        if (!m_disposed)
            refreshDisplays();
    });
}

// ---------------------------------------------------------------------------
// Keeping open windows in step

void OutputWindowCoordinator::onStateChanged()
{
    if (m_disposed)
        return;
    // For each active role the outcome is one of: stop, recover, sync or nothing.
    for (const auto role : kManagedOutputRoles) {
        if (!m_registry.isActive(role))
            continue; // a switched-on role without a window waits for the operator's toggle
        const auto desired = windowState(role);
        const auto assignment = m_outputs.state().assignmentFor(role);
        // A role switched off or left without a display is stopped with syncProvider false, since
        // the output state already says it is off.
        if (!assignment.enabled || !desired.display) {
            stop(role, false);
            continue;
        }
        // Active but without a handle: recovery reopens the window.
        if (!m_registry.controllerFor(role)) {
            recover(role, QStringLiteral("controller missing during sync"));
            continue;
        }
        // Only an assessment with a relevant change against what was last synced triggers a
        // configure.
        const auto assessment = m_sync.assess(desired, false);
        if (assessment.hasRelevantChange())
            requestSync(assessment);
    }
}

void OutputWindowCoordinator::requestSync(const OutputWindowSyncAssessment &assessment)
{
    // m_sync receives three callbacks: the sync runner, a cancelled check and an active-role
    // check; each goes through the QPointer so a destroyed coordinator reads as failed, cancelled
    // or inactive.
    QPointer<OutputWindowCoordinator> self(this);
    m_sync.requestSync(
        assessment,
        [self](const OutputWindowSyncAssessment &a, OutputSyncOptions options) {
            if (!self) {
                // A finished future holding false, so the sync service sees a failed attempt
                // rather than a dangling call.
                QPromise<bool> p;
                p.start();
                p.addResult(false);
                p.finish();
                return p.future();
            }
            return self->trySyncFuture(a, options);
        },
        [self] { return !self || self->m_disposed; },
        [self](ManagedOutputRole role) { return self && self->isOutputActive(role); }, {});
}

void OutputWindowCoordinator::onDisplayPreferencesChanged()
{
    const bool show = m_displaySettings.state().preferences.showProjectorDiagnosticsOverlay;
    if (show == m_showDiagnostics)
        return;
    m_showDiagnostics = show;
    // The snapshot is updated even after dispose, but no sync is sent then.
    if (m_disposed)
        return;
    // Only the audience window draws the diagnostics overlay.
    const auto state = windowState(ManagedOutputRole::audience);
    if (m_registry.isActive(ManagedOutputRole::audience) && state.display)
        requestSync(m_sync.assess(state, true));
}

QFuture<bool> OutputWindowCoordinator::trySyncFuture(const OutputWindowSyncAssessment &assessment,
                                                     OutputSyncOptions options)
{
    // Adapts the callback-based trySync to the QFuture<bool> that m_sync expects.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    trySync(assessment, options, [promise](bool ok) {
        promise->addResult(ok);
        promise->finish();
    });
    return promise->future();
}

void OutputWindowCoordinator::trySync(const OutputWindowSyncAssessment &a, OutputSyncOptions options, Done done)
{
    // options.requestFocus is not read: the configure map never asks the
    // window to take focus.
    const ManagedOutputRole role = a.state.role;
    const bool reportErrors = options.reportErrors;
    // A forced sync (used while opening, before the role is marked active) skips the active check;
    // otherwise inactive roles are not configured.
    if (!options.force && !m_registry.isActive(role))
        return done(false);
    const Handle handle = m_registry.controllerFor(role);
    if (!handle || !a.state.display)
        return done(false);

    OutputConfigureContext context;
    context.role = role;
    context.display = *a.state.display;
    // A window whose display was reassigned moves onto the new display: the
    // operator reassigning an open output expects it to follow, so a changed
    // display is applied like a forced sync.
    context.applyDisplay = options.force || a.displayChanged();
    if (const auto own = m_facility.currentWindow())
        context.hostWindowId = own->windowId();
    // Both providers are optional: without a profile provider the context keeps its default,
    // without a shortcut provider the shortcut is empty.
    if (m_performanceProfile)
        context.performanceProfile = m_performanceProfile();
    context.projectorDiagnosticsOverlayEnabled = m_displaySettings.state().preferences.showProjectorDiagnosticsOverlay;
    context.diagnosticsShortcut = m_diagnosticsShortcut ? m_diagnosticsShortcut() : QString();
    const OJson message = buildProjectorConfigureMessage(context, a.state.scene);

    QPointer<OutputWindowCoordinator> self(this);
    handle->invokeMethod(QString::fromLatin1(kProjectorConfigureMethod), message,
                         [self, role, reportErrors, done](const core::WindowMethodResult &result) {
                             if (result.ok)
                                 return done(true);
                             // Failures are escalated only with reportErrors; activate's forced
                             // sync passes false, so a failed first configure ends in activate's
                             // fail instead of starting a recovery.
                             if (self && reportErrors && !self->m_disposed) {
                                 core::devLog(
                                     QStringLiteral("output %1: configure failed: %2 %3")
                                         .arg(managedOutputRoleName(role), result.errorCode, result.errorMessage));
                                 // The error is shown as rebinding while recover closes this
                                 // window and opens a new one.
                                 self->m_registry.setError(role, kRebindingOutputWindow);
                                 self->notify();
                                 self->recover(role, QStringLiteral("projector.configure failed"));
                             }
                             done(false);
                         });
}

// ---------------------------------------------------------------------------
// Opening, recovering, stopping

QFuture<void> OutputWindowCoordinator::toggleOutputWindow(ManagedOutputRole role)
{
    if (m_registry.isActive(role)) {
        // Toggling an active role is the operator switching it off; syncProvider true also
        // disables it in output management.
        stop(role, true);
        return readyVoid();
    }
    // A second toggle while the window is still opening would start a second
    // readiness loop on the same window; the first one decides.
    if (m_opening.count(role))
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QPointer<OutputWindowCoordinator> self(this);
    activate(role, QStringLiteral("operator_toggle"), true, true, [self, role, promise](bool ok) {
        // A role error set by activate's fail is kept; otherwise a generic one is set. For a role
        // with no display, activate sets only m_detectionError, so the role also gets
        // kFailedToOpenOutputWindow here.
        if (!ok && self && !self->m_disposed && !self->m_registry.errorFor(role)) {
            self->m_registry.setError(role, kFailedToOpenOutputWindow);
            self->notify();
        }
        // The future finishes on success and failure alike; the outcome is read from the registry.
        promise->finish();
    });
    return promise->future();
}

void OutputWindowCoordinator::activate(ManagedOutputRole role, const QString &reason, bool reportErrors,
                                       bool enableOutput, Done done)
{
    const auto display = m_outputs.state().displayForRole(role);
    if (!display) {
        if (reportErrors && !m_disposed) {
            m_detectionError = kChooseADisplayFirst;
            notify();
        }
        return done(false);
    }
    core::devLog(QStringLiteral("output %1: opening (%2)").arg(managedOutputRoleName(role), reason));

    // Opening the audience window while only a preview exists takes that preview live with the
    // active presentation's transition, so the new window has content.
    if (role == ManagedOutputRole::audience) {
        const auto &runtime = m_runtime.state();
        if (!runtime.liveContent && runtime.previewContent)
            m_runtime.goLive(
                {m_workflow.state().activePresentation.transition, QStringLiteral("output_window_activate")},
                PresentationOutputChannel::audience);
    }

    QPointer<OutputWindowCoordinator> self(this);
    // fail clears the opening mark so a later toggle may retry, and reports the error only when
    // asked to.
    const auto fail = [self, role, reportErrors, done](const QString &why) {
        if (self) {
            self->m_opening.erase(role);
            core::devLog(QStringLiteral("output %1: %2").arg(managedOutputRoleName(role), why));
            if (reportErrors && !self->m_disposed) {
                self->m_registry.setError(role, kFailedToOpenOutputWindow);
                self->notify();
            }
        }
        done(false);
    };

    Handle handle = m_registry.controllerFor(role);
    // A handle left by a failed opening is reused, unless its window has
    // gone meanwhile: a dead window would fail every later toggle.
    if (handle && !m_facility.windowIds().contains(handle->windowId()))
        handle.reset();
    if (!handle)
        handle = m_facility.createWindow(outputWindowCreationArgument(role));
    if (!handle)
        return fail(QStringLiteral("window could not be created"));
    // Registered before readiness, so stop, recover and onWindowGone can find it, and a failed
    // opening leaves it for reuse.
    m_registry.setController(role, handle);
    // Blocks further toggles for this role until fail or a successful configure clears it.
    m_opening.insert(role);

    waitReady(role, handle, 0, [self, role, display, enableOutput, done, fail](bool ready) {
        // Without the coordinator, fail's bookkeeping cannot run, so done is called directly.
        if (!self)
            return done(false);
        if (!ready)
            return fail(kNotReady);
        auto state = self->windowState(role);
        // Falls back to the display found at the start if the assignment disappeared while
        // waiting.
        if (!state.display)
            state.display = display;
        const auto assessment = self->m_sync.assess(state, true);
        self->trySync(assessment, {.force = true, .reportErrors = false},
                      [self, role, assessment, enableOutput, done, fail](bool configured) {
                          if (!self)
                              return done(false);
                          if (!configured)
                              return fail(kNotConfigured);
                          self->m_opening.erase(role);
                          // Recording the assessment makes the next onStateChanged treat only
                          // later changes as relevant.
                          self->m_sync.recordSyncedAssessment(assessment);
                          // Disposed while opening: the window is configured but the role is not
                          // marked active; the result still counts as success.
                          if (self->m_disposed)
                              return done(true);
                          // Recovery passes enableOutput false, since it runs only while the
                          // output is already enabled.
                          if (enableOutput)
                              self->m_outputs.setOutputEnabled(role, true);
                          // NDI audience output is not part of this build.
                          self->m_detectionError.reset();
                          self->m_registry.markActive(role, true);
                          self->m_registry.setError(role, std::nullopt);
                          self->notify();
                          // Anything that changed while the window opened
                          // (the preview that just went live, say) follows now.
                          self->onStateChanged();
                          done(true);
                      });
    });
}

void OutputWindowCoordinator::waitReady(ManagedOutputRole role, const Handle &handle, int attempt, Done done)
{
    // Attempts count from 0, so at most kReadyAttempts ready calls are made.
    if (m_disposed || attempt >= kReadyAttempts)
        return done(false);
    QPointer<OutputWindowCoordinator> self(this);
    // The facility holds the first call until the child has connected, so the
    // polls count from the connection. A child that never connects (hung at
    // start) would hold the opening for ever: its first answer is bounded.
    auto answered = std::make_shared<bool>(false);
    // Only the first call gets a reply timeout. The shared answered flag lets whichever of timeout
    // and reply comes first call done; the other returns.
    if (attempt == 0) {
        m_readyTimers[role] = m_clock.singleShot(kFirstReadyReplyTimeoutMs, [answered, done] {
            if (*answered)
                return;
            *answered = true;
            done(false);
        });
    }
    handle->invokeMethod(QString::fromLatin1(kProjectorReadyMethod), OJson::object(),
                         [self, role, handle, attempt, done, answered](const core::WindowMethodResult &result) {
                             if (*answered)
                                 return; // timed out meanwhile
                             *answered = true;
                             if (!self)
                                 return done(false);
                             // The reply arrived, so the pending timeout or poll timer for the
                             // role is dropped.
                             self->m_readyTimers.erase(role);
                             // Ready means a successful reply that isProjectorReadyReply accepts
                             // for this role; anything else waits kReadyPollMs and tries again.
                             if (result.ok && isProjectorReadyReply(result.value, role))
                                 return done(true);
                             if (attempt + 1 >= kReadyAttempts || self->m_disposed)
                                 return done(false);
                             self->m_readyTimers[role] =
                                 self->m_clock.singleShot(kReadyPollMs, [self, role, handle, attempt, done] {
                                     if (self)
                                         self->waitReady(role, handle, attempt + 1, done);
                                     else
                                         done(false);
                                 });
                         });
}

void OutputWindowCoordinator::recover(ManagedOutputRole role, const QString &reason)
{
    if (!m_registry.beginRecovery(role))
        return;
    core::devLog(QStringLiteral("output %1: recovering (%2)").arg(managedOutputRoleName(role), reason));
    // Drops the role's sync state so the reopened window is assessed afresh.
    m_sync.clearRole(role);
    // The old handle is removed before activate, so a new window is created rather than the failed
    // one reused; the close reply is ignored.
    if (const Handle old = m_registry.removeController(role))
        old->invokeMethod(QString::fromLatin1(kProjectorCloseMethod), OJson::object(),
                          [](const core::WindowMethodResult &) {});
    const auto assignment = m_outputs.state().assignmentFor(role);
    // A role switched off or without a display is not reopened, only marked inactive.
    if (!assignment.enabled || !m_outputs.state().displayForRole(role)) {
        if (!m_disposed) {
            m_registry.markActive(role, false);
            notify();
        }
        // The guard is released on every path, so a later recover can run.
        m_registry.endRecovery(role);
        return;
    }
    QPointer<OutputWindowCoordinator> self(this);
    // Errors are handled here instead of in activate: on failure the output is disabled in output
    // management, so onStateChanged does not keep trying, and the error reads as a failed
    // recovery.
    activate(role, QStringLiteral("recovery:") + reason, false, false, [self, role](bool ok) {
        if (!self)
            return;
        if (!ok && !self->m_disposed) {
            self->m_outputs.setOutputEnabled(role, false);
            self->m_registry.markActive(role, false);
            self->m_registry.setError(role, kFailedToRecoverOutputWindow);
            self->notify();
        }
        self->m_registry.endRecovery(role);
    });
}

void OutputWindowCoordinator::stop(ManagedOutputRole role, bool syncProvider, std::function<void()> onClosed)
{
    // Sync and registry state are cleared before the close reply arrives, so the role counts as
    // stopped at once.
    m_sync.clearRole(role);
    const Handle handle = m_registry.removeController(role);
    if (syncProvider)
        m_outputs.setOutputEnabled(role, false);
    if (!m_disposed) {
        m_registry.clearRoleState(role);
        notify();
    }
    // With no window, onClosed runs at once, so the exit countdown still decrements.
    if (!handle) {
        if (onClosed)
            onClosed();
        return;
    }
    handle->invokeMethod(QString::fromLatin1(kProjectorCloseMethod), OJson::object(),
                         [onClosed](const core::WindowMethodResult &) {
                             if (onClosed)
                                 onClosed();
                         });
}

void OutputWindowCoordinator::onWindowGone(const QString &windowId)
{
    if (m_disposed)
        return;
    for (const auto role : kManagedOutputRoles) {
        const Handle handle = m_registry.controllerFor(role);
        // Only active roles are recovered; a role still opening is skipped.
        if (!handle || handle->windowId() != windowId || !m_registry.isActive(role))
            continue;
        m_registry.setError(role, kRebindingOutputWindow);
        notify();
        recover(role, QStringLiteral("window closed"));
    }
}

// ---------------------------------------------------------------------------
// Calls from the output windows

void OutputWindowCoordinator::handleHostCall(const QString &method, const OJson &arguments,
                                             const core::WindowReply &reply)
{
    // Calls that are not close requests get a bare success.
    const auto request = outputCloseRequest(method, arguments);
    if (!request)
        return reply(core::WindowMethodResult::success());
    const ManagedOutputRole role = request->role;
    // A window may only close itself: the id it names must be the one the
    // facility authenticated for this call, else any output window could
    // switch off another role by naming its id.
    const QString caller = m_facility.callingWindowId();
    const bool fromNamedWindow = !caller.isEmpty() && request->windowId == caller;
    if (!m_disposed && fromNamedWindow && m_registry.isActive(role) &&
        outputCloseRequestIsFor(windowIdFor(role), request->windowId)) {
        stop(role, true);
        return reply(core::WindowMethodResult::success(OJson{{"closed", true}}));
    }
    reply(core::WindowMethodResult::success(OJson{{"closed", false}}));
}

// ---------------------------------------------------------------------------
// Exit

void OutputWindowCoordinator::closeOutputWindowsBeforeExit(std::function<void()> allowExit)
{
    if (m_exitRun) {
        // Already exiting: this caller is let go with the first one.
        m_exitRun->allowExit = [first = std::move(m_exitRun->allowExit), allowExit] {
            if (first)
                first();
            if (allowExit)
                allowExit();
        };
        return;
    }
    std::vector<ManagedOutputRole> roles;
    QStringList ids;
    // Ids are snapshotted now; exitPoll later checks these against the facility's open windows.
    for (const auto role : kManagedOutputRoles) {
        if (const auto handle = m_registry.controllerFor(role)) {
            roles.push_back(role);
            ids << handle->windowId();
        }
    }
    if (roles.empty()) {
        if (allowExit)
            allowExit();
        return;
    }

    auto run = std::make_shared<ExitRun>();
    run->allowExit = std::move(allowExit);
    run->windowIds = ids;
    run->pendingCloses = static_cast<int>(roles.size());
    m_exitRun = run;
    // If some close reply never comes, polling starts after kExitStopMs anyway; the polling flag
    // makes a second start a no-op.
    run->timer = m_clock.singleShot(kExitStopMs, [this] { exitStartPolling(); });
    // The weak pointer and identity check keep a late close reply from touching a run that has
    // already ended.
    std::weak_ptr<ExitRun> weak = run;
    for (const auto role : roles) {
        stop(role, false, [this, weak] {
            auto r = weak.lock();
            // With two windows pendingCloses starts at 2; the first reply leaves 1 and the second
            // reaches 0 and starts polling.
            if (r && r == m_exitRun && --r->pendingCloses == 0)
                exitStartPolling();
        });
    }
}

void OutputWindowCoordinator::exitStartPolling()
{
    if (!m_exitRun || m_exitRun->polling)
        return;
    m_exitRun->polling = true;
    // Polling is bounded from this moment by kExitPollLimitMs.
    m_exitRun->pollStartMs = m_clock.nowMs();
    exitPoll();
}

void OutputWindowCoordinator::exitPoll()
{
    if (!m_exitRun)
        return;
    const QStringList open = m_facility.windowIds();
    const auto &ids = m_exitRun->windowIds;
    // Polling continues while any snapshotted window is still listed, until the limit is reached.
    const bool anyOpen = std::any_of(ids.begin(), ids.end(), [&](const QString &id) { return open.contains(id); });
    if (anyOpen && m_clock.nowMs() - m_exitRun->pollStartMs < kExitPollLimitMs) {
        m_exitRun->timer = m_clock.singleShot(kExitPollMs, [this] { exitPoll(); });
        return;
    }
    // The run is taken out before allowExit runs, so a closeOutputWindowsBeforeExit made from
    // within it starts a new run instead of chaining onto this finished one.
    const auto run = std::move(m_exitRun);
    m_exitRun.reset();
    if (run->allowExit)
        run->allowExit();
}

} // namespace tavix::live

#pragma once
// The operator window's owner of the output windows.
//
// A window is opened only by the operator's toggle (or reopened by a
// recovery): a role that is switched on and has a display merely becomes
// eligible. Opening creates the window (or reuses the handle left by an
// opening that failed), asks it "projector.ready" up to 12 times 50 ms apart,
// counted from the child's connection because the facility holds calls until
// then (the first answer is awaited 10 s at most), and sends the first forced
// "projector.configure". From then on every
// change of the output state or of the role's scene goes through the sync
// service, which decides what is worth sending. A configure that fails, or a
// window that goes away on its own, starts a recovery: the old window is
// closed and a new one opened; when that fails too the role is switched off.
//
// On exit every open window is asked to close together (1.5 s at most), then
// the window list is polled every 25 ms for at most 1.5 s, and the exit is
// always allowed; the roles' on/off flags stay as they were.
//
// Not wired here because they do not exist in this build yet: the NDI
// audience output controller (made on opening the audience window when NDI is
// enabled), the native engine and video controllers (created and shut down
// with the coordinator).
//
// Threading: UI thread only. Every facility reply and timer comes back on it.
#include "core/clock.h"
#include "core/settings/general_settings.h"
#include "core/windows/multi_window.h"
#include "live/display_settings.h"
#include "live/output_management.h"
#include "live/output_scene.h"
#include "live/output_scene_controllers.h"
#include "live/output_window_sync.h"
#include "live/presentation_runtime.h"
#include "live/screen_source.h"
#include "live/service_workflow.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace tavix::live {

inline const QString kFailedToOpenOutputWindow = QStringLiteral("Failed to open output window.");
inline const QString kRebindingOutputWindow = QStringLiteral("Rebinding output window...");
inline const QString kFailedToRecoverOutputWindow = QStringLiteral("Failed to recover output window.");
inline const QString kChooseADisplayFirst = QStringLiteral("Choose a display first.");

// Per role: the window handle, whether the window is active (opened, answered
// and configured once), the last error shown, and whether a recovery runs.
class OutputWindowRegistry {
public:
    using Handle = std::shared_ptr<core::WindowController>;

    Handle controllerFor(ManagedOutputRole role) const;
    void setController(ManagedOutputRole role, Handle handle);
    // The removed handle, null when there was none.
    Handle removeController(ManagedOutputRole role);
    bool isActive(ManagedOutputRole role) const;
    void markActive(ManagedOutputRole role, bool value);
    std::optional<QString> errorFor(ManagedOutputRole role) const;
    void setError(ManagedOutputRole role, const std::optional<QString> &error);
    // False when a recovery already runs for the role.
    bool beginRecovery(ManagedOutputRole role);
    void endRecovery(ManagedOutputRole role);
    bool isRecovering(ManagedOutputRole role) const { return m_recovering.count(role) > 0; }
    // Not active, no error; the handle is kept.
    void clearRoleState(ManagedOutputRole role);

private:
    std::map<ManagedOutputRole, Handle> m_controllers;
    std::map<ManagedOutputRole, bool> m_active;
    std::map<ManagedOutputRole, QString> m_errors;
    std::set<ManagedOutputRole> m_recovering;
};

// Where the coordinator reads each role's current scene; changed() whenever
// either scene may have changed.
class OutputSceneFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<ManagedOutputScene> sceneFor(ManagedOutputRole role) const = 0;
signals:
    void changed();
};

// The audience and stage scene controllers as the coordinator's feed. The
// stage controller may be absent (it reads a library's slides): the stage
// then has no scene.
class OutputSceneControllersFeed final : public OutputSceneFeed {
    Q_OBJECT
public:
    // The controllers must outlive the feed.
    OutputSceneControllersFeed(const AudienceOutputSceneController &audience, const StageOutputSceneController *stage,
                               QObject *parent = nullptr);
    std::optional<ManagedOutputScene> sceneFor(ManagedOutputRole role) const override;

private:
    const AudienceOutputSceneController &m_audience;
    const StageOutputSceneController *m_stage;
};

class OutputWindowCoordinator : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadyAttempts = 12;
    static constexpr std::int64_t kReadyPollMs = 50;
    static constexpr std::int64_t kFirstReadyReplyTimeoutMs = 10000;
    static constexpr std::int64_t kScreenDebounceMs = 250;
    static constexpr std::int64_t kExitStopMs = 1500;
    static constexpr std::int64_t kExitPollMs = 25;
    static constexpr std::int64_t kExitPollLimitMs = 1500;

    // Everything must outlive the coordinator. performanceProfile may be empty
    // (balanced).
    struct Dependencies {
        core::MultiWindowFacility &facility;
        core::Clock &clock;
        ScreenSource &screens;
        OutputManagementController &outputs;
        DisplaySettingsController &displaySettings;
        PresentationRuntimeController &runtime;
        const ServiceWorkflowController &workflow;
        OutputSceneFeed &scenes;
        std::function<core::PerformanceProfile()> performanceProfile;
        // The key label of "output.toggleDiagnostics" ("" when it has none);
        // may be empty.
        std::function<QString()> diagnosticsShortcut;
    };

    explicit OutputWindowCoordinator(Dependencies deps, QObject *parent = nullptr);
    ~OutputWindowCoordinator() override;

    // Watches the screens, the output state, the scenes and the display
    // preferences, answers close requests on the main window's channel, and
    // starts the first display refresh.
    void init();
    // Stops watching and sending; open windows stay open.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    // Finishes when the displays have been read (at once when disposed or a
    // refresh already runs).
    QFuture<void> refreshDisplays();
    // Closes an active window (switching the role off), else opens one.
    QFuture<void> toggleOutputWindow(ManagedOutputRole role);

    bool isOutputActive(ManagedOutputRole role) const { return m_registry.isActive(role); }
    std::optional<QString> outputErrorFor(ManagedOutputRole role) const { return m_registry.errorFor(role); }
    // The detection error, except "Choose a display first." (an opening error).
    std::optional<QString> displayDetectionError() const;
    bool isRefreshingDisplays() const { return m_refreshing; }
    // The registered window's id for the role, none without a window.
    std::optional<QString> windowIdFor(ManagedOutputRole role) const;

    // The exit sequence; allowExit runs exactly once, at the latest about 3 s
    // later. The shell calls it from its exit or main-window close path.
    void closeOutputWindowsBeforeExit(std::function<void()> allowExit);

    // A window of the facility went away (its process ended). The facility
    // interface reports no such event, so whoever owns the real facility
    // forwards it here; a window that is still the active one of its role is
    // recovered.
    void onWindowGone(const QString &windowId);

    // The answer to a call arriving on the main window's channel: null for
    // anything but a close request, else {"closed": bool}.
    void handleHostCall(const QString &method, const OJson &arguments, const core::WindowReply &reply);

    OutputWindowSyncService &syncService() { return m_sync; }

signals:
    // Any of the values above changed.
    void changed();

private:
    using Handle = OutputWindowRegistry::Handle;
    using Done = std::function<void(bool)>;

    ManagedOutputWindowState windowState(ManagedOutputRole role) const;
    void notify();
    void onStateChanged();
    void onDisplayPreferencesChanged();
    void onScreensChanged();

    void activate(ManagedOutputRole role, const QString &reason, bool reportErrors, bool enableOutput, Done done);
    void waitReady(ManagedOutputRole role, const Handle &handle, int attempt, Done done);
    void trySync(const OutputWindowSyncAssessment &assessment, OutputSyncOptions options, Done done);
    QFuture<bool> trySyncFuture(const OutputWindowSyncAssessment &assessment, OutputSyncOptions options);
    void recover(ManagedOutputRole role, const QString &reason);
    // onClosed runs when the window answered "projector.close" (at once
    // without a window).
    void stop(ManagedOutputRole role, bool syncProvider, std::function<void()> onClosed = {});
    void requestSync(const OutputWindowSyncAssessment &assessment);
    void exitStartPolling();
    void exitPoll();

    core::MultiWindowFacility &m_facility;
    core::Clock &m_clock;
    ScreenSource &m_screens;
    OutputManagementController &m_outputs;
    DisplaySettingsController &m_displaySettings;
    PresentationRuntimeController &m_runtime;
    const ServiceWorkflowController &m_workflow;
    OutputSceneFeed &m_scenes;
    std::function<core::PerformanceProfile()> m_performanceProfile;
    std::function<QString()> m_diagnosticsShortcut;

    OutputWindowRegistry m_registry;
    OutputWindowSyncService m_sync;
    std::vector<QMetaObject::Connection> m_connections;
    std::unique_ptr<OutputScreenChangeListener> m_screenListener;
    std::unique_ptr<core::Clock::Timer> m_debounce;
    std::map<ManagedOutputRole, std::unique_ptr<core::Clock::Timer>> m_readyTimers;
    std::set<ManagedOutputRole> m_opening;
    std::optional<QString> m_detectionError;
    bool m_showDiagnostics = false;
    bool m_disposed = false;
    bool m_refreshing = false;
    bool m_restoredSavedAssignments = false;
    struct ExitRun;
    std::shared_ptr<ExitRun> m_exitRun;
};

} // namespace tavix::live

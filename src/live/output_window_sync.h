#pragma once
// Decides per output role whether a new desired state is worth sending and
// when: display changes go at once, content changes are coalesced and sent
// 40 ms after the last one. Signatures are recorded only after a successful
// send, so a failed send is retried by the next request carrying any change.
#include "core/clock.h"
#include "live/output_management.h"
#include "live/output_scene.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tavix::live {

struct ManagedOutputWindowState {
    ManagedOutputRole role = ManagedOutputRole::audience;
    std::optional<OutputDisplayInfo> display;
    std::optional<ManagedOutputScene> scene;
};

struct OutputWindowSyncAssessment {
    ManagedOutputWindowState state;
    bool force = false;
    QString displaySignature;
    QString contentSignature;
    std::optional<QString> previousDisplaySignature;
    std::optional<QString> previousContentSignature;

    bool displayChanged() const { return previousDisplaySignature != displaySignature; }
    bool contentChanged() const { return previousContentSignature != contentSignature; }
    bool hasRelevantChange() const { return force || displayChanged() || contentChanged(); }
};

// How one "projector.configure" is sent.
struct OutputSyncOptions {
    bool force = false;        // also to an output that is not active, its display applied
    bool requestFocus = false; // ask the window to take focus (the configure never does yet)
    bool reportErrors = true;  // a failure sets the output's error and starts a recovery
};

struct OutputWindowSyncDiagnostics {
    int assessments = 0;
    int forcedSyncs = 0;
    int skippedIdenticalSyncs = 0;
    int debouncedRequests = 0;
    int coalescedRequests = 0;
    int flushes = 0;
    int attempts = 0;
    int successfulSyncs = 0;
    bool operator==(const OutputWindowSyncDiagnostics &) const = default;
};

QString outputDisplaySignature(const std::optional<OutputDisplayInfo> &display);
QString managedOutputSceneContentSignature(const std::optional<ManagedOutputScene> &scene);
bool managedOutputSceneHasDynamicVideo(const std::optional<ManagedOutputScene> &scene);

class OutputWindowSyncService : public QObject {
    Q_OBJECT
public:
    // (assessment, options) -> sent successfully
    using TrySync = std::function<QFuture<bool>(const OutputWindowSyncAssessment &, OutputSyncOptions)>;
    using IsDisposed = std::function<bool()>;
    using IsOutputActive = std::function<bool(ManagedOutputRole)>;
    using Trace = std::function<void(const QString &)>;

    static constexpr std::int64_t kDebounceMs = 40;

    explicit OutputWindowSyncService(core::Clock &clock, QObject *parent = nullptr);
    ~OutputWindowSyncService() override;

    OutputWindowSyncAssessment assess(const ManagedOutputWindowState &state, bool force);
    void requestSync(const OutputWindowSyncAssessment &assessment, TrySync trySync, IsDisposed isDisposed,
                     IsOutputActive isOutputActive, Trace trace = {});
    void recordSyncedAssessment(const OutputWindowSyncAssessment &assessment);
    void clearRole(ManagedOutputRole role);
    void dispose();

    OutputWindowSyncDiagnostics diagnostics(ManagedOutputRole role) const;

private:
    struct RoleState {
        std::optional<QString> lastDisplaySignature;
        std::optional<QString> lastContentSignature;
        std::optional<OutputWindowSyncAssessment> pending;
        std::unique_ptr<core::Clock::Timer> timer;
        OutputWindowSyncDiagnostics diagnostics;
    };

    void attemptSync(const OutputWindowSyncAssessment &assessment, bool force, const TrySync &trySync,
                     const Trace &trace);
    void flush(ManagedOutputRole role, TrySync trySync, IsDisposed isDisposed, Trace trace);

    core::Clock &m_clock;
    std::map<ManagedOutputRole, RoleState> m_roles;
};

} // namespace tavix::live

#pragma once
// The operator window's picture of the connected displays and of which display
// each output role (audience, stage) uses.
//
// The state keeps three rules:
// - a role is on only while its display is connected;
// - a display serves at most one role;
// - when displays come and go the stage simply loses a display that vanished,
//   while the audience falls back to a default display: the first one that is
//   neither the primary display nor the one holding the operator's main
//   window. With no such display it has none. The audience never lands on the
//   operator's own screen, and an audience output that was on when its display
//   vanished is switched off and left without a display rather than moved
//   onto another screen behind the operator's back.
//
// Only the main window holds this state; nothing of it is stored here (saved
// choices are DisplaySettingsController's).
//
// Threading: UI thread only.
#include "core/clock.h"
#include "live/screen_source.h"

#include <QObject>
#include <QString>
#include <map>
#include <optional>

namespace tavix::live {

enum class ManagedOutputRole { audience = 0, stage = 1 };
inline constexpr ManagedOutputRole kManagedOutputRoles[] = {ManagedOutputRole::audience, ManagedOutputRole::stage};
QString managedOutputRoleName(ManagedOutputRole role); // "audience", "stage"

enum class OutputSceneSource { liveAudience = 0, stageConfidence = 1 };

struct ManagedOutputAssignment {
    QString id; // "output_audience", "output_stage"
    ManagedOutputRole role = ManagedOutputRole::audience;
    std::optional<QString> displayId;
    bool enabled = false;
    OutputSceneSource source = OutputSceneSource::liveAudience;

    // No display, off.
    static ManagedOutputAssignment defaultFor(ManagedOutputRole role);
    ManagedOutputAssignment withDisplay(const std::optional<QString> &display) const;
    ManagedOutputAssignment withEnabled(bool on) const;

    bool operator==(const ManagedOutputAssignment &) const = default;
};

struct OutputDisplayInfo {
    QString id;
    QString name;            // " (Primary)" appended for the primary display
    QString resolutionLabel; // "3840 x 2160"
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<double> scaleFactor;
    bool isPrimary = false;
    bool operator==(const OutputDisplayInfo &) const = default;
};

struct OutputManagementState {
    QList<OutputDisplayInfo> discoveredDisplays;
    std::map<ManagedOutputRole, ManagedOutputAssignment> assignments;

    static OutputManagementState initial();

    ManagedOutputAssignment assignmentFor(ManagedOutputRole role) const;
    // The role's display while it is connected.
    std::optional<OutputDisplayInfo> displayForRole(ManagedOutputRole role) const;
    ManagedOutputAssignment audienceOutput() const { return assignmentFor(ManagedOutputRole::audience); }
    ManagedOutputAssignment stageOutput() const { return assignmentFor(ManagedOutputRole::stage); }
    std::optional<OutputDisplayInfo> assignedAudienceDisplay() const
    {
        return displayForRole(ManagedOutputRole::audience);
    }
    std::optional<OutputDisplayInfo> assignedStageDisplay() const { return displayForRole(ManagedOutputRole::stage); }
    bool hasDisplay(const QString &id) const;

    bool operator==(const OutputManagementState &) const = default;
};

class OutputManagementController : public QObject {
    Q_OBJECT
public:
    explicit OutputManagementController(QObject *parent = nullptr);

    const OutputManagementState &state() const { return m_state; }

    // Switching on needs a connected display; without one the role stays off.
    void setOutputEnabled(ManagedOutputRole role, bool enabled);
    // A blank id clears the role and switches it off; an id that is not
    // connected is ignored; a display taken from the other role leaves that
    // role with no display and off.
    void assignDisplay(ManagedOutputRole role, const std::optional<QString> &displayId);
    void assignStageDisplay(const std::optional<QString> &displayId)
    {
        assignDisplay(ManagedOutputRole::stage, displayId);
    }
    // A new display list. hostDisplayId is the display that holds the
    // operator's main window (never an audience default). Emits nothing when
    // the list and the assignments come out the same.
    void setDiscoveredDisplays(const QList<OutputDisplayInfo> &displays,
                               const std::optional<QString> &primaryDisplayId = std::nullopt,
                               const std::optional<QString> &hostDisplayId = std::nullopt);

signals:
    void changed();

private:
    void assign(OutputManagementState next);

    OutputManagementState m_state = OutputManagementState::initial();
};

struct OutputDisplayRefreshResult {
    QList<OutputDisplayInfo> displays;
    std::optional<QString> primaryDisplayId; // only when it is one of displays
    std::optional<QString> hostDisplayId;    // only when it is one of displays
    std::optional<QString> error;
    bool operator==(const OutputDisplayRefreshResult &) const = default;
};

// Reads the displays from a screen source and names them for the operator.
// Stateless.
class OutputDisplayRefreshService {
public:
    static constexpr std::int64_t kListTimeoutMs = 2000;
    static constexpr std::int64_t kPrimaryTimeoutMs = 1000;

    // Answers through done exactly once, on the UI thread, never with a
    // failure: a slow source gives no displays and "Display detection timed
    // out.", a failing one "Could not read connected displays.". An answer
    // that arrives after its time-out is ignored.
    static void refresh(ScreenSource &source, core::Clock &clock,
                        std::function<void(const OutputDisplayRefreshResult &)> done);

    static QList<OutputDisplayInfo> buildProjectorDisplays(const QList<ScreenDescriptor> &displays,
                                                           const std::optional<QString> &primaryDisplayId);
    // "Display 2" for a name (or, without one, an id) ending in DISPLAY2 in any
    // case; else the trimmed name; else "Display <index + 1>".
    static QString displayName(const ScreenDescriptor &display, int index);
    // Pixel resolution: size times the scale factor, rounded half away from zero.
    static QString resolutionLabel(const ScreenDescriptor &display);
};

} // namespace tavix::live

#pragma once
// The operator's display choices, remembered across launches and display
// changes, and their restore.
//
// STORED FORM
// One global document under "outputs.display_preferences" (the computer's,
// not a library's), keys in this order:
//   {"audienceDisplay": {"id","name","resolutionLabel","isPrimary"} or null,
//    "stageDisplay": ... or null,
//    "restoreOnLaunch": true unless stored as the boolean false,
//    "showProjectorDiagnosticsOverlay": true only for the boolean true}
// A saved display is a description of the display as it was when chosen: its
// id, its operator-facing name (with " (Primary)" when it was primary), its
// resolution label and the primary flag. Reading is lenient field by field;
// a missing or unreadable document reads as the defaults.
//
// RESTORE
// Whenever the displays are read (at start and after every screen change) the
// saved display of each role is looked up among the connected ones, first by
// id, then by name and resolution label together (the first listed wins), and
// assigned back; a matched role is switched on, a saved role without a match
// is cleared and switched off. The saved choice itself stays stored, so a
// display that is plugged back in regains its role. Roles without a saved
// display keep what the output state gave them. No window is opened here.
//
// Threading: UI thread; the store answers on its worker and the results come
// back here by queued continuation.
#include "core/clock.h"
#include "core/json.h"
#include "live/output_management.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::live {

struct SavedDisplayPreference {
    QString id;
    QString name;
    QString resolutionLabel;
    bool isPrimary = false;

    static SavedDisplayPreference fromDisplay(const OutputDisplayInfo &display);
    static SavedDisplayPreference fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const SavedDisplayPreference &) const = default;
};

struct DisplayAssignmentPreferences {
    std::optional<SavedDisplayPreference> audienceDisplay;
    std::optional<SavedDisplayPreference> stageDisplay;
    bool restoreOnLaunch = true;
    bool showProjectorDiagnosticsOverlay = false;

    std::optional<SavedDisplayPreference> savedFor(ManagedOutputRole role) const
    {
        return role == ManagedOutputRole::stage ? stageDisplay : audienceDisplay;
    }

    // Never throws: every field falls back on its own.
    static DisplayAssignmentPreferences fromJson(const OJson &json);
    OJson toJson() const;
    bool operator==(const DisplayAssignmentPreferences &) const = default;
};

struct MissingSavedDisplayAssignment {
    ManagedOutputRole role = ManagedOutputRole::audience;
    SavedDisplayPreference saved;
    bool operator==(const MissingSavedDisplayAssignment &) const = default;
};

struct DisplayAssignmentRestoreSummary {
    std::optional<OutputDisplayInfo> audienceMatch;
    std::optional<OutputDisplayInfo> stageMatch;
    QList<MissingSavedDisplayAssignment> missing; // audience first
    bool operator==(const DisplayAssignmentRestoreSummary &) const = default;
};

class DisplayAssignmentPreferencesService {
public:
    // The first connected display with the saved id, else the first with the
    // saved name and resolution label.
    static std::optional<OutputDisplayInfo> matchSavedDisplay(const QList<OutputDisplayInfo> &connected,
                                                              const std::optional<SavedDisplayPreference> &saved);
    static DisplayAssignmentRestoreSummary summarize(const QList<OutputDisplayInfo> &connected,
                                                     const DisplayAssignmentPreferences &preferences);
};

struct DisplaySettingsState {
    DisplayAssignmentPreferences preferences;
    bool isLoadingPreferences = true;
    bool isRefreshingDisplays = false;
    std::optional<QString> refreshError;
    bool operator==(const DisplaySettingsState &) const = default;
};

class DisplaySettingsController : public QObject {
    Q_OBJECT
public:
    // database may be null (a window without a store): the defaults stay in
    // memory. Loading starts at once.
    DisplaySettingsController(core::TavixDatabase *database, OutputManagementController &outputs, ScreenSource &screens,
                              core::Clock &clock, QObject *parent = nullptr);

    const DisplaySettingsState &state() const { return m_state; }
    // The connected displays against the saved choices, for the displays page.
    DisplayAssignmentRestoreSummary restoreSummary() const;

    // Every operation below first waits until the preferences are loaded.
    void restoreSavedAssignments(const QList<OutputDisplayInfo> &connected);
    // Saves the display for the role (forgetting it for the other role) and
    // assigns it in the output state.
    void assignDisplay(ManagedOutputRole role, const OutputDisplayInfo &display);
    void clearAssignment(ManagedOutputRole role);
    void setRestoreOnLaunch(bool value);
    void setProjectorDiagnosticsOverlay(bool value);
    void toggleProjectorDiagnosticsOverlay();
    // Reads the displays again, hands them to the output state and restores
    // the saved choices. A request while one runs is folded into one more run
    // after it, so a screen change during a refresh is never lost.
    void refreshDisplays();

    // Refreshes now and after every screen event of the source.
    void start();

signals:
    void changed();
    // The store failed to write the document; the state keeps the change.
    void saveFailed(const QString &message);

private:
    void assign(DisplaySettingsState next);
    void whenLoaded(std::function<void()> action);
    void finishLoading(const std::optional<DisplayAssignmentPreferences> &loaded);
    void save(const DisplayAssignmentPreferences &preferences);
    void runRefresh();

    core::TavixDatabase *m_database;
    OutputManagementController &m_outputs;
    QPointer<ScreenSource> m_screens;
    core::Clock &m_clock;
    DisplaySettingsState m_state;
    QList<std::function<void()>> m_waiting;
    bool m_refreshAgain = false;
    bool m_started = false;
};

} // namespace tavix::live

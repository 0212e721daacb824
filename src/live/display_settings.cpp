/*
 * Loads the operator's display-role preferences from the settings store once, keeps them in a
 * DisplaySettingsState and writes every later change back while updating the output state at once.
 * Each public operation goes through whenLoaded, which holds actions until finishLoading has run,
 * so a choice made during loading works on the loaded preferences rather than on the defaults.
 * Display refreshes go through runRefresh: it hands the new displays to
 * OutputManagementController, restores the saved assignments against them and, when a request
 * arrived meanwhile, runs once more. DisplayAssignmentPreferencesService does the matching of
 * saved displays against connected ones without touching any state.
 */
#include "live/display_settings.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "core/log.h"
#include "core/settings/settings_keys.h"

namespace tavix::live {

namespace {

// A missing field (null pointer) or any non-object value, including the null that savedJson
// writes, reads as no saved display.
std::optional<SavedDisplayPreference> savedPreference(const OJson *value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    return SavedDisplayPreference::fromJson(*value);
}

// nullopt is stored as JSON null, which savedPreference reads back as nullopt, so an empty role
// survives a round trip.
OJson savedJson(const std::optional<SavedDisplayPreference> &saved)
{
    return saved ? saved->toJson() : OJson(nullptr);
}

} // namespace

SavedDisplayPreference SavedDisplayPreference::fromDisplay(const OutputDisplayInfo &display)
{
    return {display.id, display.name, display.resolutionLabel, display.isPrimary};
}

// Each field falls back on its own: a missing or non-string field gives an empty string, and a
// non-object document gives an all-empty preference.
SavedDisplayPreference SavedDisplayPreference::fromJson(const OJson &json)
{
    SavedDisplayPreference p;
    if (!json.is_object())
        return p;
    p.id = core::jsonString(json, "id").value_or(QString());
    p.name = core::jsonString(json, "name").value_or(QString());
    p.resolutionLabel = core::jsonString(json, "resolutionLabel").value_or(QString());
    p.isPrimary = core::jsonIsTrue(json, "isPrimary");
    return p;
}

OJson SavedDisplayPreference::toJson() const
{
    return OJson{{"id", id}, {"name", name}, {"resolutionLabel", resolutionLabel}, {"isPrimary", isPrimary}};
}

DisplayAssignmentPreferences DisplayAssignmentPreferences::fromJson(const OJson &json)
{
    DisplayAssignmentPreferences p;
    if (!json.is_object())
        return p;
    p.audienceDisplay = savedPreference(core::jsonField(json, "audienceDisplay"));
    p.stageDisplay = savedPreference(core::jsonField(json, "stageDisplay"));
    // The two flags default the way the struct does (restore on, overlay off), so an empty object
    // reads the same as default-constructed preferences.
    p.restoreOnLaunch = core::jsonNotFalse(json, "restoreOnLaunch");
    p.showProjectorDiagnosticsOverlay = core::jsonIsTrue(json, "showProjectorDiagnosticsOverlay");
    return p;
}

OJson DisplayAssignmentPreferences::toJson() const
{
    return OJson{{"audienceDisplay", savedJson(audienceDisplay)},
                 {"stageDisplay", savedJson(stageDisplay)},
                 {"restoreOnLaunch", restoreOnLaunch},
                 {"showProjectorDiagnosticsOverlay", showProjectorDiagnosticsOverlay}};
}

std::optional<OutputDisplayInfo>
DisplayAssignmentPreferencesService::matchSavedDisplay(const QList<OutputDisplayInfo> &connected,
                                                       const std::optional<SavedDisplayPreference> &saved)
{
    if (!saved)
        return std::nullopt;
    // The whole list is searched by id before any name comparison, so an id match later in the
    // list beats a name-and-label match earlier in it.
    for (const auto &d : connected)
        if (d.id == saved->id)
            return d;
    // Reached only when no id matched; name and resolution label must both be equal, and the first
    // such display wins.
    for (const auto &d : connected)
        if (d.name == saved->name && d.resolutionLabel == saved->resolutionLabel)
            return d;
    return std::nullopt;
}

DisplayAssignmentRestoreSummary
DisplayAssignmentPreferencesService::summarize(const QList<OutputDisplayInfo> &connected,
                                               const DisplayAssignmentPreferences &preferences)
{
    DisplayAssignmentRestoreSummary s;
    s.audienceMatch = matchSavedDisplay(connected, preferences.audienceDisplay);
    s.stageMatch = matchSavedDisplay(connected, preferences.stageDisplay);
    // A role counts as missing only when something is saved for it and nothing matched; a role
    // with nothing saved is neither matched nor missing.
    if (preferences.audienceDisplay && !s.audienceMatch)
        s.missing.append({ManagedOutputRole::audience, *preferences.audienceDisplay});
    if (preferences.stageDisplay && !s.stageMatch)
        s.missing.append({ManagedOutputRole::stage, *preferences.stageDisplay});
    return s;
}

// ---- controller ----

DisplaySettingsController::DisplaySettingsController(core::TavixDatabase *database, OutputManagementController &outputs,
                                                     ScreenSource &screens, core::Clock &clock, QObject *parent)
    : QObject(parent), m_database(database), m_outputs(outputs), m_screens(&screens), m_clock(clock)
{
    // Without a store, loading ends inside the constructor, so whenLoaded runs every later action
    // at once.
    if (!m_database) {
        finishLoading(std::nullopt);
        return;
    }
    // The read's answer arrives later on this object's thread; until then isLoadingPreferences
    // stays true and operations queue in m_waiting.
    core::continueOn(
        this, m_database->readSettingsDocument<DisplayAssignmentPreferences>(core::settings_keys::displayPreferences),
        [this](QFuture<DisplayAssignmentPreferences> read) {
            try {
                // result() rethrows a failure of the store, which the handler below turns into
                // loading with the defaults.
                finishLoading(read.result());
            } catch (const std::exception &error) {
                // The store itself failed: work on with the defaults.
                core::devLog(QStringLiteral("display preferences: read failed: ") + QString::fromUtf8(error.what()));
                finishLoading(std::nullopt);
            }
        });
}

// Every state change passes through here, so changed() fires once per assignment even when nothing
// differs.
void DisplaySettingsController::assign(DisplaySettingsState next)
{
    m_state = std::move(next);
    emit changed();
}

// With nullopt the preferences already in memory stay, which are the defaults when called from the
// constructor.
void DisplaySettingsController::finishLoading(const std::optional<DisplayAssignmentPreferences> &loaded)
{
    auto next = m_state;
    if (loaded)
        next.preferences = *loaded;
    next.isLoadingPreferences = false;
    assign(std::move(next));
    // The queue is swapped out before running, so an action that calls whenLoaded again runs at
    // once instead of appending to the list being iterated.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &action : waiting)
        action();
}

void DisplaySettingsController::whenLoaded(std::function<void()> action)
{
    if (m_state.isLoadingPreferences)
        m_waiting.append(std::move(action));
    else
        action();
}

// The state changes before the write starts and keeps the change even if the write fails; the
// failure surfaces only through saveFailed.
void DisplaySettingsController::save(const DisplayAssignmentPreferences &preferences)
{
    auto next = m_state;
    next.preferences = preferences;
    next.isLoadingPreferences = false;
    assign(std::move(next));
    if (!m_database)
        return;
    core::continueOn(this, m_database->writeSettingsDocument(core::settings_keys::displayPreferences, preferences),
                     [this](QFuture<void> write) {
                         try {
                             // The continuation runs after the write has finished, so this does
                             // not block; it only rethrows the store's failure.
                             write.waitForFinished();
                         } catch (const std::exception &error) {
                             const QString message = QString::fromUtf8(error.what());
                             core::devLog(QStringLiteral("display preferences: write failed: ") + message);
                             emit saveFailed(message);
                         }
                     });
}

DisplayAssignmentRestoreSummary DisplaySettingsController::restoreSummary() const
{
    // Uses the displays the output state already knows rather than reading them again.
    return DisplayAssignmentPreferencesService::summarize(m_outputs.state().discoveredDisplays, m_state.preferences);
}

void DisplaySettingsController::restoreSavedAssignments(const QList<OutputDisplayInfo> &connected)
{
    // connected is copied into the action because it may run later, once loading ends.
    whenLoaded([this, connected] {
        const auto &prefs = m_state.preferences;
        // With restore switched off nothing is assigned here at all, also not after screen
        // changes, since every refresh calls this.
        if (!prefs.restoreOnLaunch)
            return;
        const auto summary = DisplayAssignmentPreferencesService::summarize(connected, prefs);
        const auto restore = [&](ManagedOutputRole role, const std::optional<OutputDisplayInfo> &match) {
            // Roles with nothing saved keep what the output state gave them; a saved role without
            // a match is assigned no display, and only a matched role is switched on.
            if (!prefs.savedFor(role))
                return;
            m_outputs.assignDisplay(role, match ? std::optional<QString>(match->id) : std::nullopt);
            if (match)
                m_outputs.setOutputEnabled(role, true);
        };
        restore(ManagedOutputRole::audience, summary.audienceMatch);
        restore(ManagedOutputRole::stage, summary.stageMatch);
    });
}

void DisplaySettingsController::assignDisplay(ManagedOutputRole role, const OutputDisplayInfo &display)
{
    whenLoaded([this, role, display] {
        auto prefs = m_state.preferences;
        const auto saved = SavedDisplayPreference::fromDisplay(display);
        // mine and other refer into the local copy, which save then stores as a whole.
        auto &mine = role == ManagedOutputRole::stage ? prefs.stageDisplay : prefs.audienceDisplay;
        auto &other = role == ManagedOutputRole::stage ? prefs.audienceDisplay : prefs.stageDisplay;
        mine = saved;
        // One display cannot be saved for both roles: assigning audience display "A" to the stage
        // drops the audience's saved "A". The audience role's assignment in the output state is
        // not changed here.
        if (other && other->id == saved.id)
            other.reset();
        save(prefs);
        m_outputs.assignDisplay(role, display.id);
    });
}

void DisplaySettingsController::clearAssignment(ManagedOutputRole role)
{
    whenLoaded([this, role] {
        auto prefs = m_state.preferences;
        (role == ManagedOutputRole::stage ? prefs.stageDisplay : prefs.audienceDisplay).reset();
        save(prefs);
        m_outputs.assignDisplay(role, std::nullopt);
    });
}

void DisplaySettingsController::setRestoreOnLaunch(bool value)
{
    whenLoaded([this, value] {
        auto prefs = m_state.preferences;
        prefs.restoreOnLaunch = value;
        save(prefs);
    });
}

void DisplaySettingsController::setProjectorDiagnosticsOverlay(bool value)
{
    whenLoaded([this, value] {
        auto prefs = m_state.preferences;
        prefs.showProjectorDiagnosticsOverlay = value;
        save(prefs);
    });
}

void DisplaySettingsController::toggleProjectorDiagnosticsOverlay()
{
    whenLoaded([this] {
        auto prefs = m_state.preferences;
        // The flip reads the preferences inside the queued action, so two toggles queued during
        // loading flip the loaded value twice.
        prefs.showProjectorDiagnosticsOverlay = !prefs.showProjectorDiagnosticsOverlay;
        save(prefs);
    });
}

void DisplaySettingsController::refreshDisplays()
{
    whenLoaded([this] {
        // At most one refresh runs; any number of requests during it fold into this one flag, so
        // three screen events during a refresh give one more run.
        if (m_state.isRefreshingDisplays) {
            m_refreshAgain = true;
            return;
        }
        runRefresh();
    });
}

void DisplaySettingsController::runRefresh()
{
    // If the screen source has been destroyed nothing is read and the busy flag is left as it was.
    if (!m_screens)
        return;
    auto next = m_state;
    next.isRefreshingDisplays = true;
    next.refreshError.reset();
    assign(std::move(next));

    OutputDisplayRefreshService::refresh(
        *m_screens, m_clock, [self = QPointer<DisplaySettingsController>(this)](const OutputDisplayRefreshResult &r) {
            if (!self)
                return;
            // The output state receives the new displays first, then the saved choices are
            // restored against the same list, and only then is the busy flag cleared.
            self->m_outputs.setDiscoveredDisplays(r.displays, r.primaryDisplayId, r.hostDisplayId);
            self->restoreSavedAssignments(r.displays);
            auto done = self->m_state;
            done.isRefreshingDisplays = false;
            done.refreshError = r.error;
            self->assign(std::move(done));
            // The flag is reset before the new run, so a request arriving during that run sets it
            // again.
            if (std::exchange(self->m_refreshAgain, false))
                self->runRefresh();
        });
}

void DisplaySettingsController::start()
{
    // Repeated calls do nothing, so the screen signal is connected once and a screen event never
    // starts two refreshes.
    if (m_started)
        return;
    m_started = true;
    if (m_screens)
        connect(m_screens, &ScreenSource::screensChanged, this, &DisplaySettingsController::refreshDisplays);
    refreshDisplays();
}

} // namespace tavix::live

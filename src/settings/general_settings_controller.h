#pragma once
// GeneralSettingsController: the one owner of the general settings document
// for the whole program (not per library). It loads the document once when
// created and replaces its state on every change, then writes the whole
// document back ("general.settings"). There is no debounce: each change is
// one write, in the order the changes were made.
//
// Every setter first waits for the load to end, so a change made while
// loading is applied on top of the stored document instead of the defaults;
// the state is replaced (changed() emitted) before the write starts. A load
// that failed makes every later setter fail with the same error. Without a
// database (output windows) the state starts at the defaults and changes stay
// in memory.
//
// Threads: UI thread only. Results of the database arrive by queued
// continuation on this object's thread.
#include "core/database/tavix_database.h"
#include "core/settings/general_settings.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

namespace tavix::settings {

using core::AppearanceTheme;
using core::GeneralSettings;
using core::NdiFrameRatePreset;
using core::NdiResolutionPreset;
using core::PerformanceProfile;

struct GeneralSettingsState {
    GeneralSettings settings;

    GeneralSettingsState copyWith(std::optional<GeneralSettings> next = {}) const { return {next.value_or(settings)}; }
    bool operator==(const GeneralSettingsState &) const = default;
};

class GeneralSettingsController : public QObject {
    Q_OBJECT
public:
    // db may be null (no database in this process).
    explicit GeneralSettingsController(core::TavixDatabase *db, QObject *parent = nullptr);

    const GeneralSettingsState &state() const { return m_state; }
    const GeneralSettings &settings() const { return m_state.settings; }
    bool isLoaded() const { return m_loaded; }
    // Ends when the first load has ended (failed, when it failed).
    QFuture<void> loaded() const { return m_loadFuture; }

    // Each completes when the new document has been stored (at once without
    // a database) and fails with the write's (or the load's) error.
    QFuture<void> setBoothMode(bool on);
    QFuture<void> toggleBoothMode();
    QFuture<void> setAppearanceTheme(AppearanceTheme theme);
    QFuture<void> setShowTooltips(bool on);
    QFuture<void> setOpenWindowMaximized(bool on);
    QFuture<void> setReopenLastActivity(bool on);
    QFuture<void> setRestoreWorkspaceLayout(bool on);
    QFuture<void> setPerformanceProfile(PerformanceProfile profile);
    QFuture<void> setNdiAudienceEnabled(bool on);
    QFuture<void> setNdiSenderName(const QString &name); // not trimmed
    QFuture<void> setNdiResolutionPreset(NdiResolutionPreset preset);
    QFuture<void> setNdiFrameRatePreset(NdiFrameRatePreset preset);
    QFuture<void> setAudioDeviceId(const std::optional<QString> &deviceId); // none: system default
    QFuture<void> setAudioVolume(double volume);                            // not clamped here
    // None leaves the stored placement; the stored text again writes nothing.
    QFuture<void> setMainWindowPlacement(const std::optional<QString> &placement);

signals:
    void changed();

private:
    // change returns the new document, or nullopt for "nothing to do".
    using Change = std::function<std::optional<GeneralSettings>(const GeneralSettings &)>;
    QFuture<void> apply(Change change);
    void whenLoaded(std::function<void(std::exception_ptr)> then);

    QPointer<core::TavixDatabase> m_db;
    GeneralSettingsState m_state;
    bool m_loaded = false;
    std::exception_ptr m_loadError;
    QFuture<void> m_loadFuture;
    QList<std::function<void(std::exception_ptr)>> m_waiting;
};

} // namespace tavix::settings

/*
 * Keeps the general settings in memory, loads them once at construction, and funnels every setter
 * through apply. apply waits for the load, computes the next document from the current one, swaps
 * it in, emits changed() and starts the database write. The load's outcome is kept in m_loaded and
 * m_loadError for good, and callbacks queued in m_waiting before it ends run once when it does, in
 * queue order. Each setter is a small change function that edits fields on a copy of the current
 * document.
 */
#include "settings/general_settings_controller.h"

#include "core/continue_on.h"

#include <QPromise>

namespace tavix::settings {

GeneralSettingsController::GeneralSettingsController(core::TavixDatabase *db, QObject *parent)
    : QObject(parent), m_db(db)
{
    // The promise is started before any work, so loaded() returns a running future while the load
    // is still in flight.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_loadFuture = promise->future();
    // done records the outcome before it runs the waiters, so any later whenLoaded call sees
    // m_loaded set and runs at once instead of queuing.
    const auto done = [this, promise](std::exception_ptr error) {
        m_loaded = true;
        m_loadError = error;
        if (error)
            promise->setException(error);
        promise->finish();
        // Taking the list out leaves m_waiting empty, so each queued callback runs exactly once.
        const auto waiting = std::exchange(m_waiting, {});
        for (const auto &then : waiting)
            then(error);
    };
    if (!m_db) {
        // Without a database the load ends at once with no error and the state keeps its defaults,
        // so setters run without waiting.
        done(nullptr);
        return;
    }
    // The continuation runs on this object's thread. If the load failed, result() rethrows the
    // error, which is then kept and passed to the loaded() future and to every waiter.
    core::continueOn(this, core::getGeneralSettings(*m_db), [this, done](QFuture<GeneralSettings> f) {
        try {
            const GeneralSettings loaded = f.result();
            // changed() fires before done runs the waiters, so listeners see the stored document
            // before queued setters apply their edits on top of it.
            m_state = m_state.copyWith(loaded);
            emit changed();
            done(nullptr);
        } catch (...) {
            done(std::current_exception());
        }
    });
}

void GeneralSettingsController::whenLoaded(std::function<void(std::exception_ptr)> then)
{
    if (m_loaded)
        then(m_loadError);
    else
        m_waiting.append(std::move(then));
}

QFuture<void> GeneralSettingsController::apply(Change change)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    whenLoaded([this, change = std::move(change), promise](std::exception_ptr loadError) {
        const auto fail = [promise](std::exception_ptr e) {
            promise->setException(e);
            promise->finish();
        };
        if (loadError)
            return fail(loadError);
        // change sees the state as it is now, after the load and every earlier change, so changes
        // queued during the load apply in the order they were made.
        const std::optional<GeneralSettings> next = change(m_state.settings);
        // nullopt means there is nothing to change: no signal, no write, and the returned future
        // completes without error.
        if (!next) {
            promise->finish();
            return;
        }
        m_state = m_state.copyWith(*next);
        emit changed();
        if (!m_db) {
            promise->finish();
            return;
        }
        // Not tied to this object: the caller learns about the write even if
        // the controller goes first.
        core::setGeneralSettings(*m_db, *next).then([promise, fail](QFuture<void> f) {
            try {
                // waitForFinished rethrows a failed write's exception, which the catch hands to
                // fail.
                f.waitForFinished();
                promise->finish();
            } catch (...) {
                fail(std::current_exception());
            }
        });
    });
    return result;
}

QFuture<void> GeneralSettingsController::setBoothMode(bool on)
{
    return apply([on](GeneralSettings s) {
        s.appearance = s.appearance.copyWith(std::nullopt, on);
        return s;
    });
}

QFuture<void> GeneralSettingsController::toggleBoothMode()
{
    return apply([](GeneralSettings s) {
        // The flip is computed from the state at apply time, not at call time, so two toggles
        // queued during the load end at the loaded value.
        s.appearance = s.appearance.copyWith(std::nullopt, !s.appearance.booth);
        return s;
    });
}

QFuture<void> GeneralSettingsController::setAppearanceTheme(AppearanceTheme theme)
{
    return apply([theme](GeneralSettings s) {
        s.appearance = s.appearance.copyWith(theme);
        return s;
    });
}

QFuture<void> GeneralSettingsController::setShowTooltips(bool on)
{
    return apply([on](GeneralSettings s) {
        s.showTooltips = on;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setOpenWindowMaximized(bool on)
{
    return apply([on](GeneralSettings s) {
        s.openWindowMaximized = on;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setReopenLastActivity(bool on)
{
    return apply([on](GeneralSettings s) {
        s.reopenLastActivity = on;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setRestoreWorkspaceLayout(bool on)
{
    return apply([on](GeneralSettings s) {
        s.restoreWorkspaceLayout = on;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setPerformanceProfile(PerformanceProfile profile)
{
    return apply([profile](GeneralSettings s) {
        s.performanceProfile = profile;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setNdiAudienceEnabled(bool on)
{
    return apply([on](GeneralSettings s) {
        s.ndiOutput.audienceEnabled = on;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setNdiSenderName(const QString &name)
{
    return apply([name](GeneralSettings s) {
        s.ndiOutput.senderName = name;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setNdiResolutionPreset(NdiResolutionPreset preset)
{
    return apply([preset](GeneralSettings s) {
        s.ndiOutput.resolutionPreset = preset;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setNdiFrameRatePreset(NdiFrameRatePreset preset)
{
    return apply([preset](GeneralSettings s) {
        s.ndiOutput.frameRatePreset = preset;
        return s;
    });
}

QFuture<void> GeneralSettingsController::setAudioDeviceId(const std::optional<QString> &deviceId)
{
    return apply([deviceId](GeneralSettings s) {
        // The third argument is true exactly when deviceId is absent, and the volume is passed as
        // nullopt.
        s.audio = s.audio.copyWith(deviceId, std::nullopt, !deviceId.has_value());
        return s;
    });
}

QFuture<void> GeneralSettingsController::setAudioVolume(double volume)
{
    return apply([volume](GeneralSettings s) {
        s.audio = s.audio.copyWith(std::nullopt, volume);
        return s;
    });
}

QFuture<void> GeneralSettingsController::setMainWindowPlacement(const std::optional<QString> &placement)
{
    return apply([placement](GeneralSettings s) -> std::optional<GeneralSettings> {
        // If the current placement is "p", calling with "p" or with none returns nullopt, so
        // nothing is emitted or written.
        if (!placement || s.mainWindowPlacement == placement)
            return std::nullopt;
        s.mainWindowPlacement = placement;
        return s;
    });
}

} // namespace tavix::settings

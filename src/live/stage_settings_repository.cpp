/*
 * Implements the two stage display settings stores. The in-memory one keeps a single copy and
 * answers every call with a future that is already finished. The database one hands reads and
 * writes for one library to readStageDisplaySettings, writeStageDisplaySettings and
 * writeStageVideoDeviceId. Both report a settings save through announceSaved, which sets
 * lastSaved() before saved() is emitted. Video device writes do not go through announceSaved.
 */
#include "live/stage_settings_repository.h"

#include "core/continue_on.h"
#include "core/errors.h"
#include "live/live_settings.h"

namespace tavix::live {

InMemoryStageDisplaySettingsRepository::InMemoryStageDisplaySettingsRepository(StageDisplaySettings initial,
                                                                               QObject *parent)
    : StageDisplaySettingsRepository(parent), m_current(std::move(initial))
{}

QFuture<StageDisplaySettings> InMemoryStageDisplaySettingsRepository::load()
{
    return QtFuture::makeReadyFuture(m_current);
}

QFuture<void> InMemoryStageDisplaySettingsRepository::saveSettings(const StageDisplaySettings &settings)
{
    // The copy is stored before announceSaved, so a saved() listener that calls load() already
    // gets the new settings.
    m_current = settings;
    announceSaved(settings);
    return QtFuture::makeReadyFuture();
}

QFuture<void> InMemoryStageDisplaySettingsRepository::saveVideoDevice(const std::optional<QString> &)
{
    return QtFuture::makeReadyFuture();
}

DatabaseStageDisplaySettingsRepository::DatabaseStageDisplaySettingsRepository(core::TavixDatabase &db,
                                                                               std::optional<QString> libraryId,
                                                                               QObject *parent)
    : StageDisplaySettingsRepository(parent), m_db(db), m_libraryId(std::move(libraryId))
{
    // An id that is only whitespace counts as no library, so saveSettings fails with the operator
    // sentence instead of writing under a blank id.
    if (m_libraryId && m_libraryId->trimmed().isEmpty())
        m_libraryId.reset();
}

QFuture<StageDisplaySettings> DatabaseStageDisplaySettingsRepository::load()
{
    // Reading never fails: a database error reads as the defaults too.
    return core::continueOn(this, readStageDisplaySettings(m_db, m_libraryId), [](QFuture<StageDisplaySettings> read) {
        // waitForFinished rethrows a failed read's exception, which is swallowed here. That
        // failure, like a read that ends with no result, falls through to the defaults below.
        try {
            read.waitForFinished();
            if (read.resultCount() > 0)
                return read.result();
        } catch (...) {
        }
        return StageDisplaySettings{};
    });
}

QFuture<void> DatabaseStageDisplaySettingsRepository::saveSettings(const StageDisplaySettings &settings)
{
    if (!m_libraryId)
        return QtFuture::makeExceptionalFuture(std::make_exception_ptr(
            core::UserFacingError(QStringLiteral("The stage layout was not saved: no library is open yet."))));
    // The callback captures settings by value, so what it announces does not depend on the
    // caller's object still existing when the write finishes.
    return core::continueWithResult(this, writeStageDisplaySettings(m_db, settings, m_libraryId),
                                    [this, settings] { announceSaved(settings); });
}

QFuture<void> DatabaseStageDisplaySettingsRepository::saveVideoDevice(const std::optional<QString> &deviceId)
{
    // This method never calls announceSaved itself, so a camera choice change updates neither
    // lastSaved() nor emits saved() from here.
    return writeStageVideoDeviceId(m_db, deviceId);
}

} // namespace tavix::live

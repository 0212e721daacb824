#pragma once
// Where the stage display settings of one library are read and written. The
// main window uses the database repository (one document per library under
// "outputs.stage_display_settings", the camera choice computer-wide under
// "outputs.stage_video_device", see live_settings.h); anything without a
// database uses the in-memory one.
//
// load() delivers what is stored (never fails: unusable documents read as the
// defaults); saved() follows every successful save. A save the store refuses
// fails its future and emits nothing.
//
// NOTE: before the library registry has loaded there is no library to write
// to. Saving then fails with a sentence for the operator instead of dropping
// the change while looking successful.
//
// Threads: UI thread only.
#include "live/stage_settings.h"

#include <QFuture>
#include <QObject>

#include <optional>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::live {

class StageDisplaySettingsRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QFuture<StageDisplaySettings> load() = 0;
    virtual QFuture<void> saveSettings(const StageDisplaySettings &settings) = 0;
    // Null or empty removes the choice.
    virtual QFuture<void> saveVideoDevice(const std::optional<QString> &deviceId) = 0;

    // The settings of the last successful save (the defaults before one).
    const StageDisplaySettings &lastSaved() const { return m_lastSaved; }

signals:
    // A save succeeded; lastSaved() holds what was saved.
    void saved();

protected:
    void announceSaved(const StageDisplaySettings &settings)
    {
        m_lastSaved = settings;
        emit saved();
    }

private:
    StageDisplaySettings m_lastSaved;
};

class InMemoryStageDisplaySettingsRepository final : public StageDisplaySettingsRepository {
    Q_OBJECT
public:
    explicit InMemoryStageDisplaySettingsRepository(StageDisplaySettings initial = {}, QObject *parent = nullptr);

    QFuture<StageDisplaySettings> load() override;
    QFuture<void> saveSettings(const StageDisplaySettings &settings) override;
    QFuture<void> saveVideoDevice(const std::optional<QString> &deviceId) override;

    const StageDisplaySettings &current() const { return m_current; }

private:
    StageDisplaySettings m_current;
};

class DatabaseStageDisplaySettingsRepository final : public StageDisplaySettingsRepository {
    Q_OBJECT
public:
    // libraryId: the settings workspace of the library; none while the
    // library registry loads. The database must outlive this object.
    DatabaseStageDisplaySettingsRepository(core::TavixDatabase &db, std::optional<QString> libraryId,
                                           QObject *parent = nullptr);

    QFuture<StageDisplaySettings> load() override;
    QFuture<void> saveSettings(const StageDisplaySettings &settings) override;
    QFuture<void> saveVideoDevice(const std::optional<QString> &deviceId) override;

    const std::optional<QString> &libraryId() const { return m_libraryId; }

private:
    core::TavixDatabase &m_db;
    std::optional<QString> m_libraryId;
};

} // namespace tavix::live

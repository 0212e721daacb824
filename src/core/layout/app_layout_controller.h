#pragma once
// Owns the shell's AppLayoutState: restores it at start from
// "shell.layout_settings" as far as the general settings allow, and writes
// it back 180 ms after the last change of a lasting value.
//
// Order of writes: a write never runs before the first load has ended, so a
// change made while loading cannot overwrite the stored document before it
// was read; after a failed load nothing is written for the rest of the run.
// A change less than 180 ms before the program quits is not lost: the
// pending write is flushed when the application is about to quit (and by
// flushPendingSave(), which the exit hook may call and wait on).
//
// Threads: UI thread only. Timers come from the injected Clock.
#include "core/clock.h"
#include "core/database/tavix_database.h"
#include "core/layout/app_layout_state.h"
#include "core/log.h"

#include <QFuture>
#include <QObject>
#include <memory>

namespace tavix::core {

// Where the layout is kept. The database form reads the general settings'
// restoreWorkspaceLayout and reopenLastActivity and the layout document.
class AppLayoutStorage {
public:
    struct Loaded {
        bool restoreWorkspaceLayout = true;
        bool reopenLastActivity = true;
        AppLayoutSettings settings;
    };
    virtual ~AppLayoutStorage() = default;
    virtual QFuture<Loaded> load() = 0;
    virtual QFuture<void> save(const AppLayoutSettings &settings) = 0;
};

class DatabaseAppLayoutStorage final : public AppLayoutStorage {
public:
    explicit DatabaseAppLayoutStorage(TavixDatabase *db) : m_db(db) {}
    QFuture<Loaded> load() override;
    QFuture<void> save(const AppLayoutSettings &settings) override;

private:
    TavixDatabase *m_db;
};

class AppLayoutController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPersistDelayMs = 180;

    // Without storage (no database) the defaults stay and nothing is saved.
    // The first load starts at once.
    AppLayoutController(std::unique_ptr<AppLayoutStorage> storage, Clock &clock, QObject *parent = nullptr,
                        Logger log = defaultLogger());
    ~AppLayoutController() override;

    const AppLayoutState &state() const { return m_state; }
    bool isFirstLoadDone() const { return m_loadDone; }
    // Ends (with the load's error, if any) when the first load has ended.
    QFuture<void> firstLoad() const { return m_firstLoad; }

    // Lasting values: each change is saved, debounced.
    void selectActivity(ActivityId activity); // also shows the side bar
    void setSideBarWidth(double width);
    void setRightBarWidth(double width);
    void setMediaBinHeight(double height); // 96..320
    void toggleMediaBin();
    void toggleAudioSection();
    void toggleSideBar();
    void togglePanel();
    void toggleRightBar();
    void setSideBarVisible();
    void setPanelVisible();
    void setRightBarVisible();
    void resetZoom();
    void zoomIn();                                // +0.1, 0.7..1.4
    void zoomOut();                               // -0.1, 0.7..1.4
    void setThumbnailZoom(double value);          // 0..1
    void setEditorInspectorWidth(double width);   // 260..520
    void setEditorInspectorHeight(double height); // 220..520

    // Running state only, never saved.
    void setWindowMaximized(bool maximized);
    void setWindowFullScreen(bool fullScreen);
    void hideOverlay();
    void showQuickOpen();
    void showCommandPalette();
    void setQuickOpenQuery(const QString &query);
    void setCommandQuery(const QString &query);

    // Writes a pending change now. The future ends when it is stored (at
    // once when nothing is pending).
    QFuture<void> flushPendingSave();

signals:
    void changed();
    void firstLoadFinished();

private:
    void setState(const AppLayoutState &state);
    void change(const AppLayoutState &state); // setState + schedule a save
    void persist();

    std::unique_ptr<AppLayoutStorage> m_storage;
    Clock &m_clock;
    Logger m_log;
    AppLayoutState m_state;
    QFuture<void> m_firstLoad;
    bool m_loadDone = false;
    bool m_loadFailed = false;
    bool m_saveAfterLoad = false;
    std::unique_ptr<Clock::Timer> m_timer;
};

} // namespace tavix::core

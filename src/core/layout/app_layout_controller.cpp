/*
 * Holds the application's layout state, loads it once from the settings database and writes
 * changes back after a delay. The constructor starts the first load, and its continuation merges
 * the stored settings into the current state through restoreLayoutState. The continuation then
 * runs any save that was asked for in the meantime. Persisted setters copy the state and go
 * through change(), which emits changed() and restarts the delay timer. persist() waits for the
 * load and never writes after a failed one, and flushPendingSave(), also run at quit, writes a
 * pending save at once.
 */
#include "core/layout/app_layout_controller.h"

#include "core/continue_on.h"
#include "core/database/settings_rows.h"
#include "core/library/library_errors.h"
#include "core/settings/general_settings.h"
#include "core/settings/settings_keys.h"

#include <QCoreApplication>
#include <algorithm>

namespace tavix::core {

QFuture<AppLayoutStorage::Loaded> DatabaseAppLayoutStorage::load()
{
    // Both documents in one job: a missing or unreadable one gives its defaults.
    return m_db->run([](SqlConnection &c) {
        Loaded loaded;
        GeneralSettings general;
        if (const auto json = settings_detail::decodeObject(settings_rows::read(c, settings_keys::generalSettings))) {
            try {
                general = GeneralSettings::fromJson(*json);
            } catch (...) {
                // An unreadable document reads as its default, like every settings reader.
            }
        }
        // Only these two flags are taken from the general settings; they tell restoreLayoutState
        // whether to restore the workspace and the last activity.
        loaded.restoreWorkspaceLayout = general.restoreWorkspaceLayout;
        loaded.reopenLastActivity = general.reopenLastActivity;
        // Unlike the general document, a throw from this parse is not caught in the job. It fails
        // the future, and the constructor's continuation then marks the first load failed.
        if (const auto layout = settings_detail::decodeObject(settings_rows::read(c, settings_keys::appLayoutSettings)))
            loaded.settings = AppLayoutSettings::fromJson(*layout);
        return loaded;
    });
}

QFuture<void> DatabaseAppLayoutStorage::save(const AppLayoutSettings &settings)
{
    return m_db->writeSettingsDocument(settings_keys::appLayoutSettings, settings);
}

AppLayoutController::AppLayoutController(std::unique_ptr<AppLayoutStorage> storage, Clock &clock, QObject *parent,
                                         Logger log)
    : QObject(parent), m_storage(std::move(storage)), m_clock(clock), m_log(std::move(log))
{
    // Without storage there is nothing to load or save: the load counts as done at once, change()
    // schedules nothing and no quit hook is connected.
    if (!m_storage) {
        m_loadDone = true;
        m_firstLoad = QtFuture::makeReadyFuture();
        return;
    }
    m_firstLoad = continueOn(this, m_storage->load(), [this](QFuture<AppLayoutStorage::Loaded> done) {
        AppLayoutStorage::Loaded loaded;
        try {
            loaded = done.result();
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            if (m_log)
                m_log(errorLogLine(error));
            m_loadDone = true;
            // This flag stops persist() and flushPendingSave() from writing, so a layout that
            // could not be read is never overwritten.
            m_loadFailed = true;
            emit firstLoadFinished();
            std::rethrow_exception(error); // the first load stays failed
        }
        // The current m_state is passed in together with the stored settings and the two flags, so
        // edits made during the load reach restoreLayoutState.
        setState(
            restoreLayoutState(m_state, loaded.settings, loaded.restoreWorkspaceLayout, loaded.reopenLastActivity));
        m_loadDone = true;
        emit firstLoadFinished();
        // A save asked for before the load ended, by persist() or flushPendingSave(), only set
        // this flag; it runs now with the restored state.
        if (m_saveAfterLoad)
            persist();
    });
    // At quit, a save still waiting on its timer is written at once instead of being dropped.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushPendingSave(); });
}

AppLayoutController::~AppLayoutController() = default;

void AppLayoutController::setState(const AppLayoutState &state)
{
    // Equal states stop here, so a setter that changes nothing emits no changed() signal.
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}

void AppLayoutController::change(const AppLayoutState &state)
{
    setState(state);
    // The timer restarts on every call, even when setState found nothing new. Dragging a width
    // through many values therefore writes once, kPersistDelayMs after the last value.
    if (!m_storage)
        return;
    // Replacing the handle cancels the pending write.
    m_timer = m_clock.singleShot(kPersistDelayMs, [this] { persist(); });
}

void AppLayoutController::persist()
{
    // A save before the first load ends is deferred until the load continuation calls persist
    // again, so the stored layout is read before anything is written over it.
    if (!m_loadDone) {
        m_saveAfterLoad = true;
        return;
    }
    m_saveAfterLoad = false;
    if (m_loadFailed)
        return;
    // Continued on the application, not on this controller: the last save at
    // exit may fail after the controller is gone, and is logged all the same.
    continueOn(QCoreApplication::instance(), m_storage->save(AppLayoutSettings::fromState(m_state)),
               [log = m_log](QFuture<void> saved) {
                   try {
                       saved.waitForFinished();
                   } catch (...) {
                       if (log)
                           log(errorLogLine(std::current_exception()));
                   }
               });
}

QFuture<void> AppLayoutController::flushPendingSave()
{
    // Nothing is pending when no timer was set, or when the timer has already fired and run
    // persist().
    if (!m_timer || !m_timer->isActive() || !m_storage)
        return QtFuture::makeReadyFuture();
    m_timer.reset();
    if (!m_loadDone || m_loadFailed) {
        // Before the load ends, the save is handed to the load continuation; after a failed load
        // it is dropped.
        m_saveAfterLoad = !m_loadDone;
        return QtFuture::makeReadyFuture();
    }
    // The store's future is returned as it is, so a failure reaches the caller and is not logged
    // here, unlike in persist().
    return m_storage->save(AppLayoutSettings::fromState(m_state));
}

void AppLayoutController::selectActivity(ActivityId activity)
{
    AppLayoutState s = m_state;
    s.selectedActivity = activity;
    // Choosing an activity also shows the side bar.
    s.isSideBarVisible = true;
    change(s);
}

void AppLayoutController::setSideBarWidth(double width)
{
    AppLayoutState s = m_state;
    s.sideBarWidth = width;
    change(s);
}

void AppLayoutController::setRightBarWidth(double width)
{
    AppLayoutState s = m_state;
    s.rightBarWidth = width;
    change(s);
}

void AppLayoutController::setMediaBinHeight(double height)
{
    AppLayoutState s = m_state;
    s.mediaBinHeight = std::clamp(height, layout_limits::kMediaBinMin, layout_limits::kMediaBinMax);
    change(s);
}

void AppLayoutController::toggleMediaBin()
{
    AppLayoutState s = m_state;
    s.isMediaBinVisible = !s.isMediaBinVisible;
    change(s);
}

void AppLayoutController::toggleAudioSection()
{
    AppLayoutState s = m_state;
    s.isAudioSectionOpen = !s.isAudioSectionOpen;
    change(s);
}

void AppLayoutController::toggleSideBar()
{
    AppLayoutState s = m_state;
    s.isSideBarVisible = !s.isSideBarVisible;
    change(s);
}

void AppLayoutController::togglePanel()
{
    AppLayoutState s = m_state;
    s.isPanelVisible = !s.isPanelVisible;
    change(s);
}

void AppLayoutController::toggleRightBar()
{
    AppLayoutState s = m_state;
    s.isRightBarVisible = !s.isRightBarVisible;
    change(s);
}

void AppLayoutController::setSideBarVisible()
{
    AppLayoutState s = m_state;
    s.isSideBarVisible = true;
    change(s);
}

void AppLayoutController::setPanelVisible()
{
    AppLayoutState s = m_state;
    s.isPanelVisible = true;
    change(s);
}

void AppLayoutController::setRightBarVisible()
{
    AppLayoutState s = m_state;
    s.isRightBarVisible = true;
    change(s);
}

void AppLayoutController::resetZoom()
{
    AppLayoutState s = m_state;
    s.zoomLevel = 1.0;
    change(s);
}

void AppLayoutController::zoomIn()
{
    AppLayoutState s = m_state;
    // Each step is 0.1: from 1.0, zoomIn gives 1.1, and repeated steps stop at kZoomMax.
    s.zoomLevel = std::clamp(s.zoomLevel + 0.1, layout_limits::kZoomMin, layout_limits::kZoomMax);
    change(s);
}

void AppLayoutController::zoomOut()
{
    AppLayoutState s = m_state;
    s.zoomLevel = std::clamp(s.zoomLevel - 0.1, layout_limits::kZoomMin, layout_limits::kZoomMax);
    change(s);
}

void AppLayoutController::setThumbnailZoom(double value)
{
    AppLayoutState s = m_state;
    s.thumbnailZoom = std::clamp(value, layout_limits::kThumbnailZoomMin, layout_limits::kThumbnailZoomMax);
    change(s);
}

void AppLayoutController::setEditorInspectorWidth(double width)
{
    AppLayoutState s = m_state;
    s.editorInspectorWidth = std::clamp(width, layout_limits::kInspectorWidthMin, layout_limits::kInspectorWidthMax);
    change(s);
}

void AppLayoutController::setEditorInspectorHeight(double height)
{
    AppLayoutState s = m_state;
    s.editorInspectorHeight =
        std::clamp(height, layout_limits::kInspectorHeightMin, layout_limits::kInspectorHeightMax);
    change(s);
}

void AppLayoutController::setWindowMaximized(bool maximized)
{
    // Window mode, overlays and query text go through setState only. They emit changed() but
    // schedule no save of their own.
    AppLayoutState s = m_state;
    s.windowMaximized = maximized;
    setState(s);
}

void AppLayoutController::setWindowFullScreen(bool fullScreen)
{
    AppLayoutState s = m_state;
    s.windowFullScreen = fullScreen;
    setState(s);
}

void AppLayoutController::hideOverlay()
{
    AppLayoutState s = m_state;
    s.overlay = OverlayType::none;
    setState(s);
}

void AppLayoutController::showQuickOpen()
{
    AppLayoutState s = m_state;
    s.overlay = OverlayType::quickOpen;
    // Opening quick open starts from an empty query; showCommandPalette does the same with its own
    // query.
    s.quickOpenQuery.clear();
    setState(s);
}

void AppLayoutController::showCommandPalette()
{
    AppLayoutState s = m_state;
    s.overlay = OverlayType::commandPalette;
    s.commandQuery.clear();
    setState(s);
}

void AppLayoutController::setQuickOpenQuery(const QString &query)
{
    AppLayoutState s = m_state;
    s.quickOpenQuery = query;
    setState(s);
}

void AppLayoutController::setCommandQuery(const QString &query)
{
    AppLayoutState s = m_state;
    s.commandQuery = query;
    setState(s);
}

} // namespace tavix::core

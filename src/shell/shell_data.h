#pragma once
// The shell's derived data, kept current: watches the layout, the service
// workflow and its deck and playlist watches, the presentation runtime, the
// active song, the output state and scenes, and the active library's
// libraries, playlists, presentations and media, and recomputes the plain
// view data of shell_view_data.h whenever one of them changes. Each piece
// emits its own signal, and only when its value changed, so a view rebuilds
// only for what it shows.
//
// Sources of the open collection's items follow the active collection: a
// folder watches its presentations, a category the presentations of its
// types (the "recent" category the recent list), a playlist its entries.
// Everything subscribes again when the library changes. The media lists (12
// newest, 2000 at most) are read once per library and on refreshMedia().
//
// The right panel follows the production runtime's one-second tick only
// while the selected output may show a video.
//
// Threads: UI thread only; repository watches deliver on this object.
#include "shell/shell_view_data.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace tavix::core {
class AppLayoutController;
class RecentPresentationsController;
class QueryWatch;
} // namespace tavix::core
namespace tavix::songs {
class ActiveSongController;
}
namespace tavix::live {
class AudienceOutputSceneController;
class LiveOnSelectController;
class OutputManagementController;
class ProductionRuntimeController;
class StageOutputSceneController;
} // namespace tavix::live

namespace tavix::shell {

class ActiveLibrary;

class ShellDataController : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecentMediaLimit = 12;
    static constexpr int kManagedMediaLimit = 2000;

    using MediaQuery = std::function<QFuture<QList<core::MediaItemRecord>>(int limit)>;

    // Everything must outlive the controller. stageScene and mediaItems may
    // be null/empty (no stage scene; no media).
    struct Dependencies {
        const core::AppLayoutController &layout;
        const live::ServiceWorkflowController &workflow;
        const live::PresentationRuntimeController &runtime;
        const live::ServiceWorkflowWatches &watches;
        const songs::ActiveSongController &song;
        ActiveLibrary &library;
        const live::OutputManagementController &outputs;
        const live::AudienceOutputSceneController &audienceScene;
        const live::StageOutputSceneController *stageScene;
        const live::LiveOnSelectController &liveOnSelect;
        const live::ProductionRuntimeController &production;
        MediaQuery mediaItems;
    };

    explicit ShellDataController(Dependencies deps, QObject *parent = nullptr);
    ~ShellDataController() override;

    // Null while loading.
    const std::optional<QList<core::ContentLibrary>> &libraries() const { return m_libraries; }
    const std::optional<QList<core::ContentPlaylist>> &playlists() const { return m_playlists; }
    TavixSidebarPrimaryDestination primaryDestination() const { return m_destination; }
    bool canCreateItem() const { return m_canCreate; }
    const Watched<QList<TavixSidebarUpcomingItemData>> &upcomingItems() const { return m_items; }
    const TavixWorkspaceViewData &workspace() const { return m_workspace; }
    const TavixRightPanelViewData &rightPanel() const { return m_rightPanel; }
    const TavixTopBarContextData &topBar() const { return m_topBar; }
    bool isLive() const { return m_live; }
    const QList<core::MediaItemRecord> &recentMedia() const { return m_recentMedia; }
    const QList<core::MediaItemRecord> &managedMedia() const { return m_managedMedia; }

    // Loads the open collection's items again (the sidebar's retry).
    void retryCollectionItems();
    // Reads the media lists again (after an import or delete).
    void refreshMedia();

signals:
    void librariesChanged();
    void playlistsChanged();
    void upcomingItemsChanged();
    void workspaceChanged();
    void rightPanelChanged();
    void topBarChanged();
    void liveChanged();

private:
    void onLibraryChanged();
    void watchLists();
    void followCollection(bool force);
    void onItemsSource(const Watched<QList<TavixSidebarUpcomingItemData>> &items);
    void recomputeItems();
    void recomputeSmall();
    void recomputeWorkspace();
    void recomputeRightPanel();
    void recomputeAll();
    void makeRecentController();

    Dependencies m_deps;
    QPointer<QObject> m_listsScope;
    QPointer<QObject> m_sourceScope;
    std::optional<UpcomingSource> m_source;
    Watched<QList<core::ContentPresentation>> m_sourcePresentations;
    Watched<QList<core::ContentPlaylistEntryRecord>> m_sourceEntries;
    std::unique_ptr<core::RecentPresentationsController> m_recent;
    int m_mediaGeneration = 0;

    std::optional<QList<core::ContentLibrary>> m_libraries;
    std::optional<QList<core::ContentPlaylist>> m_playlists;
    TavixSidebarPrimaryDestination m_destination = TavixSidebarPrimaryDestination::library;
    bool m_canCreate = false;
    Watched<QList<TavixSidebarUpcomingItemData>> m_items;
    TavixWorkspaceViewData m_workspace;
    TavixRightPanelViewData m_rightPanel;
    TavixTopBarContextData m_topBar;
    bool m_live = false;
    bool m_followsTicks = false;
    QList<core::MediaItemRecord> m_recentMedia;
    QList<core::MediaItemRecord> m_managedMedia;
};

} // namespace tavix::shell

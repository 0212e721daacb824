/*
 * ShellDataController turns signals from layout, workflow, runtime, deck and playlist watches, the
 * active song, outputs, scenes and the active library into four view snapshots: top bar, sidebar
 * items, workspace and right panel. Each recompute builds its snapshot from the current state and
 * emits its change signal only when the result differs from the stored one. Watches on the
 * library's folders and playlists, and on whatever the active collection shows, hang off scope
 * objects. Those scopes are deleted and rebuilt when the library or the collection changes. Media
 * lists are read asynchronously, and a generation counter discards replies from earlier refreshes.
 */
#include "shell/shell_data.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/library/recent_presentations.h"
#include "live/output_scene_controllers.h"
#include "live/production_runtime.h"
#include "live/service_transport.h"
#include "shell/active_library.h"
#include "songs/active_song.h"

namespace tavix::shell {

namespace {

// Enough to tell whether the sidebar has anything new to draw.
QString itemsSignature(const Watched<QList<TavixSidebarUpcomingItemData>> &items)
{
    // Status and error lead the signature, so a move from loading to ready or a new error message
    // counts as a change even when the items stay the same.
    QStringList parts{QString::number(int(items.status)), items.error};
    for (const auto &item : items.value) {
        // The shown presentation may be null; empty strings then stand in for its id, type and
        // update time.
        const core::ContentPresentation *p = item.shownPresentation();
        parts << item.id << item.title << QString::number(item.isActive) << (p ? p->id : QString())
              << (p ? QString::number(int(p->type)) : QString()) << (p ? QString::number(p->updatedAt) : QString());
    }
    // The separator keeps neighbouring fields from running together, so "ab" then "c" differs from
    // "a" then "bc".
    return parts.join(QChar(1));
}

} // namespace

ShellDataController::ShellDataController(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    // The selected activity feeds both the sidebar destination in the top bar and the item list.
    connect(&m_deps.layout, &core::AppLayoutController::changed, this, [this] {
        recomputeSmall();
        recomputeItems();
    });
    // followCollection(false) rebuilds the source watches only when the collection's source
    // differs; otherwise it just recomputes items.
    connect(&m_deps.workflow, &live::ServiceWorkflowController::changed, this, [this] {
        followCollection(false);
        if (m_recent) {
            const auto &open = m_deps.workflow.state().activePresentation;
            const auto &active = m_deps.workflow.state().activeCollection;
            // The recent list is told what is open and whether the open collection is the recent
            // category.
            m_recent->openPresentationChanged(
                {open.id, open.deckId, open.isEmpty(),
                 active && active->kind == live::WorkflowCollectionKind::category &&
                     active->id == core::libraryCategoryId(core::LibraryCategory::recent)});
        }
        recomputeAll();
    });
    connect(&m_deps.runtime, &live::PresentationRuntimeController::changed, this, [this] {
        recomputeSmall();
        recomputeWorkspace();
        recomputeRightPanel();
    });
    connect(&m_deps.watches, &live::ServiceWorkflowWatches::activeDeckChanged, this, [this] {
        recomputeWorkspace();
        recomputeRightPanel();
    });
    connect(&m_deps.watches, &live::ServiceWorkflowWatches::activePlaylistEntriesChanged, this,
            &ShellDataController::recomputeWorkspace);
    connect(&m_deps.song, &songs::ActiveSongController::changed, this, &ShellDataController::recomputeWorkspace);
    connect(&m_deps.outputs, &live::OutputManagementController::changed, this,
            &ShellDataController::recomputeRightPanel);
    connect(&m_deps.audienceScene, &live::AudienceOutputSceneController::changed, this,
            &ShellDataController::recomputeRightPanel);
    // The stage scene controller is optional; without it the right panel follows only the audience
    // scene.
    if (m_deps.stageScene)
        connect(m_deps.stageScene, &live::StageOutputSceneController::changed, this,
                &ShellDataController::recomputeRightPanel);
    connect(&m_deps.liveOnSelect, &live::LiveOnSelectController::changed, this,
            &ShellDataController::recomputeRightPanel);
    // Production ticks are frequent, so the right panel follows them only while the scene it shows
    // may play video; recomputeRightPanel sets m_followsTicks.
    connect(&m_deps.production, &live::ProductionRuntimeController::changed, this, [this] {
        if (m_followsTicks)
            recomputeRightPanel();
    });
    connect(&m_deps.library, &ActiveLibrary::libraryChanged, this, &ShellDataController::onLibraryChanged);
    // A new session key needs a new recent controller and fresh media lists.
    connect(&m_deps.library, &ActiveLibrary::sessionKeyChanged, this, [this] {
        makeRecentController();
        refreshMedia();
    });

    // The recent controller is made first because following a recent source reads m_recent. The
    // lists are watched before recomputeAll so that canCreateItem sees them.
    makeRecentController();
    watchLists();
    followCollection(true);
    refreshMedia();
    recomputeAll();
}

ShellDataController::~ShellDataController() = default;

void ShellDataController::makeRecentController()
{
    // Resetting drops the old controller together with its connection. With no database, m_recent
    // stays null and a recent source then shows no items.
    m_recent.reset();
    core::TavixDatabase *db = m_deps.library.database();
    if (!db)
        return;
    m_recent = std::make_unique<core::RecentPresentationsController>(db, m_deps.library.scope().settingsWorkspaceId(),
                                                                     &m_deps.library.content());
    connect(m_recent.get(), &core::RecentPresentationsController::changed, this, [this] {
        // The source is unchanged, so only a forced follow reloads the recent list.
        if (m_source && m_source->kind == UpcomingSource::Kind::recent)
            followCollection(true);
    });
    if (m_source && m_source->kind == UpcomingSource::Kind::recent)
        followCollection(true);
}

void ShellDataController::onLibraryChanged()
{
    watchLists();
    followCollection(true);
    recomputeAll();
}

void ShellDataController::watchLists()
{
    // The previous scope and its watches go before new ones are made, and both lists return to
    // unset until the first callback arrives.
    delete m_listsScope;
    m_libraries.reset();
    m_playlists.reset();
    if (!m_deps.library.contentRepository()) {
        // Without a database the lists are empty, not loading.
        m_libraries = QList<core::ContentLibrary>();
        m_playlists = QList<core::ContentPlaylist>();
        return;
    }
    m_listsScope = new QObject(this);
    m_deps.library.content().watchLibraries(m_listsScope, [this](const QList<core::ContentLibrary> &list) {
        m_libraries = list;
        emit librariesChanged();
        recomputeSmall();
    });
    m_deps.library.content().watchPlaylists(m_listsScope, [this](const QList<core::ContentPlaylist> &list) {
        m_playlists = list;
        emit playlistsChanged();
        recomputeSmall();
    });
}

void ShellDataController::followCollection(bool force)
{
    const UpcomingSource source = upcomingSourceFor(m_deps.workflow.state().activeCollection);
    // An unforced call with the same source keeps the existing watches and only rebuilds the
    // items.
    if (!force && m_source && *m_source == source) {
        recomputeItems();
        return;
    }
    m_source = source;
    delete m_sourceScope;
    // Both values go back to their default state, so nothing from the previous source is shown
    // under the new one.
    m_sourcePresentations = {};
    m_sourceEntries = {};
    ActiveLibraryContent &content = m_deps.library.content();
    const bool hasStore = m_deps.library.contentRepository() != nullptr;

    const auto onPresentations = [this](const QList<core::ContentPresentation> &list) {
        m_sourcePresentations = {WatchStatus::ready, list, {}};
        recomputeItems();
        recomputeWorkspace();
    };
    // A failure keeps the last loaded value next to the message. For a playlist source the failure
    // is recorded on the entries, otherwise on the presentations.
    const auto onFailed = [this](const QString &message) {
        if (m_source && m_source->kind == UpcomingSource::Kind::playlist)
            m_sourceEntries = {WatchStatus::failed, m_sourceEntries.value, message};
        else
            m_sourcePresentations = {WatchStatus::failed, m_sourcePresentations.value, message};
        recomputeItems();
    };

    m_sourceScope = new QObject(this);
    core::QueryWatch *watch = nullptr;
    switch (source.kind) {
    case UpcomingSource::Kind::none:
        break;
    case UpcomingSource::Kind::library:
        if (hasStore)
            watch = content.watchPresentationsForLibrary(source.id, m_sourceScope, onPresentations);
        break;
    case UpcomingSource::Kind::presentationTypes:
        if (hasStore)
            watch = content.watchPresentationsOfTypes(source.types, m_sourceScope, onPresentations);
        break;
    case UpcomingSource::Kind::recent:
        // Recent presentations are not watched here: the current list is read once, and the
        // changed connection in makeRecentController forces a re-follow.
        if (m_recent) {
            if (auto list = m_recent->recentPresentations())
                m_sourcePresentations = {WatchStatus::ready, *list, {}};
        }
        break;
    case UpcomingSource::Kind::playlist:
        if (hasStore)
            watch = content.watchEntriesForPlaylist(source.id, m_sourceScope,
                                                    [this](const QList<core::ContentPlaylistEntryRecord> &list) {
                                                        m_sourceEntries = {WatchStatus::ready, list, {}};
                                                        recomputeItems();
                                                        recomputeWorkspace();
                                                    });
        break;
    }
    // Only a watch that was actually made gets a failure hook; the none and recent sources have
    // none.
    if (watch)
        connect(watch, &core::QueryWatch::failed, m_sourceScope, onFailed);
    // Without a store, any real source shows as ready and empty instead of loading forever.
    if (!hasStore && source.kind != UpcomingSource::Kind::none) {
        m_sourcePresentations = {WatchStatus::ready, {}, {}};
        m_sourceEntries = {WatchStatus::ready, {}, {}};
    }
    recomputeItems();
}

void ShellDataController::retryCollectionItems()
{
    followCollection(true);
}

void ShellDataController::refreshMedia()
{
    // Each refresh takes a new generation. A reply carrying an older number is dropped, so a slow
    // first read cannot overwrite a later one.
    const int generation = ++m_mediaGeneration;
    m_recentMedia.clear();
    m_managedMedia.clear();
    if (!m_deps.mediaItems)
        return;
    // A read that fails leaves the list empty; the cards then show slides
    // without their media pictures.
    const auto read = [this, generation](int limit, auto apply) {
        QFuture<QList<core::MediaItemRecord>> future;
        // A synchronous throw from the reader leaves that list empty.
        try {
            future = m_deps.mediaItems(limit);
        } catch (const std::exception &) {
            return;
        }
        core::continueOn(this, future, [this, generation, apply](QFuture<QList<core::MediaItemRecord>> done) {
            if (generation != m_mediaGeneration)
                return;
            try {
                apply(done.result());
            } catch (const std::exception &) {
                return;
            }
            recomputeWorkspace();
            recomputeRightPanel();
        });
    };
    // The two reads are independent; each one that succeeds recomputes both the workspace and the
    // right panel.
    read(kRecentMediaLimit,
         [this](const QList<core::MediaItemRecord> &items) { m_recentMedia = recentVisualMedia(items); });
    read(kManagedMediaLimit, [this](const QList<core::MediaItemRecord> &items) { m_managedMedia = items; });
}

void ShellDataController::recomputeItems()
{
    const auto &wf = m_deps.workflow.state();
    // With nothing open, no sidebar item is marked as the open one.
    const std::optional<QString> openId =
        wf.activePresentation.isEmpty() ? std::nullopt : std::optional(wf.activePresentation.id);
    Watched<QList<TavixSidebarUpcomingItemData>> items;
    if (!m_source || m_source->kind == UpcomingSource::Kind::none)
        items = {WatchStatus::ready, {}, {}};
    else if (m_source->kind == UpcomingSource::Kind::playlist)
        items = upcomingItemsFromEntries(m_sourceEntries, wf.activePlaylistEntryId, openId);
    else
        items = upcomingItemsFromPresentations(m_sourcePresentations, openId);
    // The signatures are compared before the move. The workspace is recomputed on a change because
    // it reads m_items.
    const bool changed = itemsSignature(items) != itemsSignature(m_items);
    m_items = std::move(items);
    if (changed) {
        emit upcomingItemsChanged();
        recomputeWorkspace();
    }
}

void ShellDataController::recomputeSmall()
{
    const auto &wf = m_deps.workflow.state();
    const core::ActivityId activity = m_deps.layout.state().selectedActivity;
    const auto destination = sidebarPrimaryDestination(activity, wf.activeCollection);
    const bool canCreate = shell::canCreateItem(wf.activeCollection, destination, m_libraries, m_playlists);
    const TavixTopBarContextData top = topBarContext(activity, m_deps.runtime.state());
    const bool live = runtimeIsLive(m_deps.runtime.state());
    // The destination and the create flag travel with the top bar: the
    // toolbar shows both.
    const bool topChanged = !(top == m_topBar) || destination != m_destination || canCreate != m_canCreate;
    m_destination = destination;
    m_canCreate = canCreate;
    m_topBar = top;
    if (topChanged)
        emit topBarChanged();
    // Live state has its own signal, separate from the top bar.
    if (live != m_live) {
        m_live = live;
        emit liveChanged();
    }
}

void ShellDataController::recomputeWorkspace()
{
    WorkspaceInputs in;
    in.workflow = m_deps.workflow.state();
    in.deck = m_deps.watches.activeDeck();
    in.runtime = m_deps.runtime.state();
    in.managedMedia = m_managedMedia;
    in.slotList = m_deps.song.state().slotList;
    in.song = m_deps.song.state().song;
    in.sidebarItems = m_items;
    in.playlistEntries = m_deps.watches.activePlaylistEntries();
    // The slot list follows the deck watch through the active song; until it
    // caught up, a loaded deck is shown slide by slide.
    if (in.deck.status == WatchStatus::ready && in.deck.value && in.slotList.isEmpty() &&
        !in.deck.value->slides.isEmpty())
        in.slotList = songs::activeSongSlotsFor(in.deck.value, std::nullopt, std::nullopt);
    TavixWorkspaceViewData data = buildWorkspaceViewData(in);
    // The full equality check keeps repeated signals from emitting an unchanged workspace.
    if (data == m_workspace)
        return;
    m_workspace = std::move(data);
    emit workspaceChanged();
}

void ShellDataController::recomputeRightPanel()
{
    RightPanelInputs in;
    in.outputs = m_deps.outputs.state();
    in.runtime = m_deps.runtime.state();
    in.audienceScene = m_deps.audienceScene.scene();
    if (m_deps.stageScene)
        in.stageScene = m_deps.stageScene->scene();
    const auto &deck = m_deps.watches.activeDeck();
    if (deck.status == WatchStatus::ready)
        in.deck = deck.value;
    in.recentMedia = m_recentMedia;
    in.managedMedia = m_managedMedia;
    in.liveOnSelect = m_deps.liveOnSelect.enabled();
    in.nowMs = m_deps.production.state().nowMs;

    // The scene that decides tick following is the one for the selected output channel. The stage
    // scene is wrapped in optional so both branches have one type.
    const bool stage = in.runtime.selectedOutputChannel == live::PresentationOutputChannel::stage;
    const auto &scene = stage ? std::optional<live::ManagedOutputScene>(in.stageScene) : in.audienceScene;
    m_followsTicks = scene && sceneMayShowVideo(*scene);

    TavixRightPanelViewData data = buildRightPanelViewData(in);
    if (data == m_rightPanel)
        return;
    m_rightPanel = std::move(data);
    emit rightPanelChanged();
}

void ShellDataController::recomputeAll()
{
    // Items come before the workspace because buildWorkspaceViewData reads m_items.
    recomputeSmall();
    recomputeItems();
    recomputeWorkspace();
    recomputeRightPanel();
}

} // namespace tavix::shell

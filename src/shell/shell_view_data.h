#pragma once
// The plain view data the operator window draws, derived from the service
// workflow, the presentation runtime, the output state and the content and
// media stores. Everything here is a pure function of its inputs: the
// ShellDataController (shell_data.h) gathers the inputs and calls these on
// every change; widgets only draw the results.
//
// Three views are served: the items of the open collection (left rail), the
// header and cards of the show workspace, and the monitor data of the right
// control panel (which output is selected, whether it may show a video and
// how far that video has played).
#include "core/content/content_model.h"
#include "core/layout/app_layout_state.h"
#include "core/media/media_item.h"
#include "live/output_management.h"
#include "live/output_scene.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "live/service_workflow_watches.h"
#include "slides/slide.h"
#include "songs/song.h"
#include "songs/song_slots.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tavix::shell {

template <class T> using Watched = live::Watched<T>;
using live::WatchStatus;

// ---- small values ----

enum class TavixSidebarPrimaryDestination { library, playlists, media, scripture };

// media and scripture for their activities; else playlists while a playlist
// is the active collection; else library.
TavixSidebarPrimaryDestination sidebarPrimaryDestination(core::ActivityId activity,
                                                         const std::optional<live::WorkflowCollectionRef> &active);

// Whether "new item" has somewhere to go: an active folder or playlist, or
// the primary destination's list is loaded (non-null) and not empty.
bool canCreateItem(const std::optional<live::WorkflowCollectionRef> &active, TavixSidebarPrimaryDestination destination,
                   const std::optional<QList<core::ContentLibrary>> &libraries,
                   const std::optional<QList<core::ContentPlaylist>> &playlists);

struct TavixTopBarContextData {
    core::ActivityId activity = core::ActivityId::tavix;
    bool hasPreview = false;
    bool operator==(const TavixTopBarContextData &) const = default;
};
TavixTopBarContextData topBarContext(core::ActivityId activity, const live::PresentationRuntimeState &runtime);

// Something counts as live for the tally border and the toolbar while the
// runtime holds live content or a live slide id.
bool runtimeIsLive(const live::PresentationRuntimeState &runtime);

// ---- the items of the open collection ----

struct TavixSidebarUpcomingItemData {
    QString id; // presentation id (folder and category items) or entry id (playlist items)
    live::WorkflowCollectionKind kind = live::WorkflowCollectionKind::library;
    QString title;
    std::optional<core::ContentPresentation> presentation;
    std::optional<core::ContentPlaylistEntryRecord> entry;
    bool isPresentationItem = true;
    bool isActive = false;

    // The presentation shown by the item (its own, else its entry's).
    const core::ContentPresentation *shownPresentation() const;
};

// Items of a folder or category source. Loading and failure pass through.
Watched<QList<TavixSidebarUpcomingItemData>>
upcomingItemsFromPresentations(const Watched<QList<core::ContentPresentation>> &source,
                               const std::optional<QString> &openPresentationId);
// Items of a playlist, header entries included.
Watched<QList<TavixSidebarUpcomingItemData>>
upcomingItemsFromEntries(const Watched<QList<core::ContentPlaylistEntryRecord>> &source,
                         const std::optional<QString> &activeEntryId, const std::optional<QString> &openPresentationId);

// What the items are read from for a collection.
struct UpcomingSource {
    enum class Kind { none, library, presentationTypes, recent, playlist };
    Kind kind = Kind::none;
    QString id; // folder or playlist id
    QSet<core::PresentationType> types;
    bool operator==(const UpcomingSource &) const = default;
};
UpcomingSource upcomingSourceFor(const std::optional<live::WorkflowCollectionRef> &collection);

// ---- the show workspace ----

enum class TavixWorkspaceCardState { neutral, selected, preview, live };
enum class TavixWorkspaceCardStyle { standard, media, black };

struct TavixWorkspaceCardData {
    QString key; // the song slot key
    QString label;
    TavixWorkspaceCardState state = TavixWorkspaceCardState::neutral;
    TavixWorkspaceCardStyle style = TavixWorkspaceCardStyle::standard;
    slides::Slide slide;
    QString deckId;
    std::optional<QString> previewImagePath;
    std::optional<QString> previewVideoPath;
    bool isEnabled = true;
    songs::SongSlot slot;
    bool operator==(const TavixWorkspaceCardData &) const = default;
};

inline const QString kWorkspaceEmptyTitle = QStringLiteral("No presentation open");
inline const QString kWorkspaceEmptyMessage = QStringLiteral(
    "Pick an item in the playlist, open a presentation from the library, or start a new one. Nothing reaches the "
    "audience until you go live.");

struct TavixWorkspaceViewData {
    QString headline;
    QString subline;
    QList<TavixWorkspaceCardData> cards;
    QString emptyTitle = kWorkspaceEmptyTitle;
    QString emptyMessage = kWorkspaceEmptyMessage;
    bool isLoading = false;
    bool hasPresentation = false;
    QString presentationTitle;
    std::optional<QString> loadError;

    bool hasPrimaryContent() const { return !cards.isEmpty(); }
    bool operator==(const TavixWorkspaceViewData &) const = default;
};

// media: a visible picture or video element with a file, or a background
// picture or video path; black: no elements on an opaque black background;
// else standard.
TavixWorkspaceCardStyle workspaceCardStyle(const slides::Slide &slide);

struct ShowHeaderInputs {
    std::optional<QString> title;
    std::optional<QString> author;
    std::optional<QString> kindLabel;
    std::optional<int> slideCount;
    std::optional<QString> collectionName;
    std::optional<int> position;
    std::optional<int> count;
    bool onAir = false;
};
// (headline, subline); blank inputs count as none.
std::pair<QString, QString> showWorkspaceHeader(const ShowHeaderInputs &in);
// The label of the first of songs, scripture, announcements, presentations
// that lists the type; none for countdown, media and no type.
std::optional<QString> showHeaderKindLabel(const std::optional<core::PresentationType> &type);
// The reason the open deck could not be read, in words.
std::optional<QString> workspaceDeckLoadError(const Watched<std::optional<slides::SlideDeck>> &deck);

struct WorkspaceInputs {
    live::ServiceWorkflowState workflow;
    Watched<std::optional<slides::SlideDeck>> deck;
    live::PresentationRuntimeState runtime;
    QList<core::MediaItemRecord> managedMedia;
    QList<songs::SongSlot> slotList;
    std::optional<songs::Song> song;
    Watched<QList<TavixSidebarUpcomingItemData>> sidebarItems;
    // The active playlist's entries (for "item n of m").
    Watched<QList<core::ContentPlaylistEntryRecord>> playlistEntries;
};
TavixWorkspaceViewData buildWorkspaceViewData(const WorkspaceInputs &in);

// ---- the right control panel ----

struct TavixRightPanelViewData {
    std::optional<live::ManagedOutputScene> audienceScene;
    live::ManagedOutputScene stageScene;
    double monitorAspectRatio = 16.0 / 9.0;
    bool showsVideoScrubber = false;
    double videoProgress = 0;
    bool canGoLive = false;
    bool canStepBack = false;
    bool canStepForward = false;
    bool isLive = false;
    bool canRetrigger = false;
    bool canToggleLogo = false;
    bool liveOnSelect = false;
    live::ManagedOutputRole selectedRole = live::ManagedOutputRole::audience;
    bool operator==(const TavixRightPanelViewData &) const = default;
};

// The start of an activation, in ms: the trailing run of ten or more digits
// (else the whole trimmed text) as an integer; above 9999999999999 it is
// microseconds. None for empty or unreadable text.
std::optional<std::int64_t> activationTokenMs(const QString &token);
// How far a video has played, 0..1; none without autoplay, a positive
// duration or a readable token.
std::optional<double> playbackProgress(const QString &token, bool autoplay, std::optional<std::int64_t> durationMs,
                                       bool loop, std::int64_t nowMs);
// The scene's media layer is a video, or its slide has a background video
// or a visible video element with a file.
bool sceneMayShowVideo(const live::ManagedOutputScene &scene);
// Backgrounds that name a library item by key only get the item's file path,
// in the slide and in every preload slide; the scene is returned unchanged
// when nothing needed it.
live::ManagedOutputScene withMediaPathsResolved(const live::ManagedOutputScene &scene,
                                                const QHash<QString, core::MediaItemRecord> &mediaByKey);
// 16/9 for a stage-confidence scene, else the slide's positive aspect, else
// the display's, else 16/9.
double monitorAspectRatio(const std::optional<live::ManagedOutputScene> &scene,
                          const std::optional<live::OutputDisplayInfo> &display);

struct RightPanelInputs {
    live::OutputManagementState outputs;
    live::PresentationRuntimeState runtime;
    std::optional<live::ManagedOutputScene> audienceScene;
    live::ManagedOutputScene stageScene;
    std::optional<slides::SlideDeck> deck;
    QList<core::MediaItemRecord> recentMedia;
    QList<core::MediaItemRecord> managedMedia;
    bool liveOnSelect = false;
    std::int64_t nowMs = 0;
};
TavixRightPanelViewData buildRightPanelViewData(const RightPanelInputs &in);

// The library's visual items, newest first (the limit applies before).
QList<core::MediaItemRecord> recentVisualMedia(const QList<core::MediaItemRecord> &items);

} // namespace tavix::shell

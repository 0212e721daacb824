#pragma once
// What the catalogue's handlers act on.
//
// Every handler looks its collaborators up through these accessors at the
// moment it runs, so after a library switch it reaches the new library's
// controllers. The program fills the accessors where it composes itself
// (src/app); tests fill them with fakes. An empty accessor, or one answering
// null, means the subsystem that owns that work is not in this program: the
// handler then answers as the catalogue says when there is nothing to act on
// ("Resolve a scripture passage first.", "Select a media item first."), or,
// where the catalogue has no such words, blocked with kNotAvailableMessage.
//
// The small interfaces below are what the commands need of subsystems that
// sit above this module (the shell, media, scripture and import workspaces,
// the window); those subsystems implement them.
//
// Threads: UI thread only. Futures returned here must finish on the UI thread.
#include "core/commands/command_types.h"
#include "core/media/media_item.h"
#include "live/presentation_runtime.h"
#include "settings/setup_pages.h"
#include "slides/slide.h"
#include "songs/song_slots.h"

#include <QFuture>
#include <functional>
#include <optional>

namespace tavix::core {
class AppLayoutController;
class AppNavigationActions;
} // namespace tavix::core
namespace tavix::live {
class AudienceLayerController;
class DisplaySettingsController;
class ServiceWorkflowController;
} // namespace tavix::live
namespace tavix::settings {
class GeneralSettingsController;
}

namespace tavix::commands {

class ModalActionController;
class PanelFocusController;
class ShortcutContextController;
class WorkspaceSearchController;

inline const QString kNotAvailableMessage = QStringLiteral("Not available in this version.");

// The service transport of the open presentation.
class CueTransport {
public:
    virtual ~CueTransport() = default;
    virtual QFuture<void> previewSelected() = 0;
    virtual QFuture<void> previous() = 0;
    virtual QFuture<void> next() = 0;
    // On the runtime's selected output channel.
    virtual QFuture<void> goLive() = 0;
    virtual QFuture<void> retriggerCurrentLive() = 0;
    // None: the runtime's selected output channel.
    virtual QFuture<void> clearLive(std::optional<live::PresentationOutputChannel> channel) = 0;
    // The open deck (none when nothing is open) and its song slots in order.
    virtual QFuture<std::optional<slides::SlideDeck>> activeDeck() = 0;
    virtual QFuture<QList<songs::SongSlot>> activeSlots() = 0;
};

// The shell's actions on the live outputs.
class ShellCommandActions {
public:
    virtual ~ShellCommandActions() = default;
    // Clears both channels and the audience overlay layers; callers do not wait.
    virtual void clearAll() = 0;
    // A black frame on the runtime's selected output channel, stashing what
    // was live there.
    virtual void sendBlackFrame() = 0;
};

// The media workspace.
class MediaCommandActions {
public:
    virtual ~MediaCommandActions() = default;
    // Lets the operator pick files; the items imported (none when cancelled).
    virtual QFuture<QList<core::MediaItemRecord>> importMedia() = 0;
    virtual std::optional<core::MediaItemRecord> selectedItem() const = 0;
    // True when the selected Show cue took the item as its background.
    virtual QFuture<bool> setAsBackground(const core::MediaItemRecord &item) = 0;
    virtual void sendToAudienceMediaLayer(const core::MediaItemRecord &item) = 0;
    // The library's pictures and videos, most recent first, as loaded now
    // (empty while loading or after a failure).
    virtual QList<core::MediaItemRecord> recentVisualMedia() const = 0;
};

enum class ScriptureCommand { preview, goLive, addToService, createSlides };

// The scripture workspace's actions on the passage it has resolved.
class ScriptureCommandActions {
public:
    struct Outcome {
        bool error = false;
        std::optional<QString> message;
    };
    virtual ~ScriptureCommandActions() = default;
    virtual bool hasResolvedPassage() const = 0;
    // Runs the action on the resolved passage; its outcome is read afterwards.
    virtual QFuture<void> run(ScriptureCommand command) = 0;
    virtual Outcome lastOutcome() const = 0;
};

// The ProPresenter import of the Setup data page.
class ProPresenterImportActions {
public:
    virtual ~ProPresenterImportActions() = default;
    virtual bool isBusy() const = 0;
    // Lets the operator choose a folder or file and scans it.
    virtual QFuture<void> pickSource() = 0;
};

// The operator window as the window manager sees it.
class FullScreenWindow {
public:
    virtual ~FullScreenWindow() = default;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
};

struct CommandEnvironment {
    template <class T> using Get = std::function<T *()>;

    Get<core::AppLayoutController> layout;
    Get<const core::AppNavigationActions> navigation;
    // The section Setup shows.
    std::function<settings::SettingsSection()> settingsSection;
    // Brings a command into view on the keyboard shortcuts page.
    std::function<void(const QString &commandId)> focusShortcutCommand;
    std::function<core::CommandContextSnapshot()> activeContext;
    Get<const PanelFocusController> panelFocus;
    Get<const ModalActionController> modalActions;
    Get<const WorkspaceSearchController> workspaceSearch;
    Get<ShortcutContextController> shortcutContext;

    Get<live::PresentationRuntimeController> runtime;
    Get<const live::ServiceWorkflowController> workflow;
    Get<CueTransport> transport;
    Get<live::AudienceLayerController> audienceLayers;
    Get<live::DisplaySettingsController> displaySettings;
    Get<settings::GeneralSettingsController> generalSettings;

    Get<ShellCommandActions> shell;
    Get<MediaCommandActions> media;
    Get<ScriptureCommandActions> scripture;
    Get<ProPresenterImportActions> proPresenter;
    Get<FullScreenWindow> window;
};

} // namespace tavix::commands

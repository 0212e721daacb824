#pragma once
// TavixShellActions: the one way the operator window, the command palette and
// the remote control act on the show. It owns no show state: every operation
// reads the controllers it needs at the moment it is called and forwards to
// them (service workflow, transport, runtime, audience layers, navigation,
// the two editor sessions, the presentations of the active library). The only
// value it keeps is where an editor was opened from, so closing the editor
// can return there.
//
// This half selects, previews, sends live, clears, opens presentations and
// collections, opens and closes the editors and sets the open presentation's
// transition; TavixShellContentActions (shell_content_actions.h) creates,
// renames, deletes and moves content and lands the operator on the result
// through the opening operations here.
//
// Every "nothing happens" below is silent: no message, no exception, no state
// change. Failures of the controllers and repositories called reach the
// caller through the returned future. Operations are not serialised: two
// quick calls may interleave at their waits, and the later write wins.
//
// Threads: UI thread only; continuations come back to this object.
#include "core/clock.h"
#include "core/content/content_model.h"
#include "core/layout/app_navigation.h"
#include "live/output_management.h"
#include "live/output_scene.h"
#include "live/service_workflow.h"
#include "slides/slide.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace tavix::core {
class PresentationsRepository;
}
namespace tavix::slides {
class SlideEditorSessionController;
}
namespace tavix::live {
class AudienceLayerController;
class LiveOnSelectController;
class PresentationRuntimeController;
class ServiceTransportController;
class StageEditorSessionController;
} // namespace tavix::live

namespace tavix::shell {

// Scripture and lyrics open as presentations; the other types as themselves.
live::PresentationKind presentationKindFor(core::PresentationType type);
// The title trimmed, "Untitled item" when that is empty.
QString presentationDisplayTitle(const core::ContentPresentation &presentation);
// The reference the workflow opens for a presentation.
live::PresentationRef presentationRefFor(const core::ContentPresentation &presentation, const QString &title,
                                         const QString &subtitle,
                                         const std::optional<live::WorkflowCollectionRef> &collection);
// The name a folder shows as a collection: "Unsorted" for the default folder.
QString libraryCollectionName(const core::ContentLibrary &library);

// The operator's range for a transition duration; the content store keeps
// its own, wider clamp on what it writes.
inline constexpr int kOperatorTransitionMinMs = 120;
inline constexpr int kOperatorTransitionMaxMs = 2000;

class TavixShellActions : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the actions. `presentations` answers the active
    // library's repository (null without a database).
    struct Dependencies {
        live::ServiceWorkflowController &workflow;
        live::PresentationRuntimeController &runtime;
        live::ServiceTransportController &transport;
        live::AudienceLayerController &layers;
        const live::LiveOnSelectController &liveOnSelect;
        core::AppLayoutController &layout;
        core::AppNavigationActions navigation;
        slides::SlideEditorSessionController &slideEditor;
        live::StageEditorSessionController &stageEditor;
        std::function<core::PresentationsRepository *()> presentations;
        core::Clock &clock;
        // Opens Setup on the stage display section (or, without one, Setup).
        std::function<void()> openStageDisplaySettings;
    };

    explicit TavixShellActions(Dependencies deps, QObject *parent = nullptr);
    ~TavixShellActions() override;

    // Selection, preview and live. Selecting also takes the slide live while
    // live-on-select is on.
    QFuture<void> selectSlide(const slides::Slide &slide);
    // A slot of the open song by its key; nothing when no slot has it.
    QFuture<void> selectSlot(const QString &slotKey);
    void selectOutput(live::ManagedOutputRole role);
    // Clears both channels and every audience layer; does not wait.
    void clearAll();
    // A black frame live on the operator's selected output channel.
    void sendBlackFrame();

    // Opening presentations and collections.
    void openPlaylistEntry(const core::ContentPlaylistEntryRecord &record, const core::ContentPlaylist &playlist);
    void openLibraryPresentation(const core::ContentLibrary &library, const core::ContentPresentation &presentation);
    // Only while the active collection is a category; true when it opened.
    bool openCategoryPresentation(const core::ContentPresentation &presentation);
    void focusPlaylist(const core::ContentPlaylist &playlist);
    void focusLibrary(const core::ContentLibrary &library);
    // Nothing for a category that lists no presentation types.
    void focusCategory(core::LibraryCategory category);
    // Shared with the content actions: open under a given collection.
    void openPlaylistEntryForCollection(const live::WorkflowCollectionRef &collection,
                                        const core::ContentPlaylistEntryRecord &record, const QString &subtitle);
    void openLibraryPresentationForCollection(const live::WorkflowCollectionRef &collection,
                                              const core::ContentPresentation &presentation, const QString &subtitle);

    // Navigation.
    void openSettings();
    void openStageDisplaySettings();
    void openAudio();
    void openMedia();

    // Editors. openSlide opens the slide editor on the slide (in deckId, else
    // the open presentation's deck); the runtime selection follows unless the
    // deck is an unlisted one (scripture scratch deck, templates).
    void openSlide(const slides::Slide &slide, const std::optional<QString> &deckId);
    // Without a scene, the stage display settings instead.
    void openStageEditor(const std::optional<live::ManagedOutputScene> &stageScene);
    void closeSlideEditor();
    void closeStageEditor();
    // The activity to return to when the editor closes (none: stay).
    std::optional<core::ActivityId> editorReturnActivity() const { return m_editorReturnActivity; }

    // The open presentation's transition, stored with the presentation and
    // then shown by the workflow. Durations are clamped to 120..2000 ms; a
    // value equal to the current one writes nothing; nothing without an open
    // presentation.
    QFuture<void> setActivePresentationTransitionDuration(int durationMs);
    QFuture<void> setActivePresentationTransitionType(live::PresentationTransitionType type);

    // The given deck id trimmed, else the fallback as stored when it is not
    // blank, else none.
    static std::optional<QString> resolveSlideActionDeckId(const std::optional<QString> &deckId,
                                                           const std::optional<QString> &fallback);

    const Dependencies &dependencies() const { return m_deps; }
    // Opening and closing through the workflow, with the runtime reset that
    // goes with it.
    void openPresentation(const std::optional<live::WorkflowCollectionRef> &collection,
                          const live::PresentationRef &presentation,
                          const std::optional<QString> &playlistEntryId = std::nullopt);
    void openCollection(const live::WorkflowCollectionRef &collection);
    void closePresentation();

signals:
    void editorReturnActivityChanged();

private:
    using TransitionRule =
        std::function<std::optional<live::PresentationTransition>(const live::PresentationTransition &)>;
    QFuture<void> updateActivePresentationTransition(TransitionRule rule);
    void rememberEditorOrigin();
    void returnFromEditor();
    void setEditorReturnActivity(std::optional<core::ActivityId> activity);

    Dependencies m_deps;
    std::optional<core::ActivityId> m_editorReturnActivity;
};

} // namespace tavix::shell

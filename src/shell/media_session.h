#pragma once
// The media activity of the running program: the active library's media
// activity controller with its import status (both made anew when the
// library changes, which clears the selection and the import failures),
// the media actions that change slides and the audience layers, and what
// the media views read beside them: whether the items have loaded, the slide
// a background would go to, the open deck's slide count and the media key
// live on the audience media layer.
//
// The file dialog and the video thumbnail maker come from the program (the
// desktop and the host); without a picker an import answers nothing.
//
// Threads: UI thread only. Imports run on the thread pool (see
// core/media/media_activity.h).
#include "core/media/media_activity.h"
#include "live/media_activity_actions.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::core {
class AppLayoutController;
class TavixDatabase;
} // namespace tavix::core
namespace tavix::live {
class ServiceWorkflowWatches;
}

namespace tavix::shell {

class ActiveLibrary;

enum class MediaLoadStatus { loading, ready, failed };

class ShellMediaSession : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the session; database may be null (nothing loads).
    struct Dependencies {
        core::TavixDatabase *database;
        ActiveLibrary &library;
        core::AppLayoutController &layout;
        live::PresentationRuntimeController &runtime;
        const live::ServiceWorkflowController &workflow;
        live::ServiceWorkflowWatches &watches;
        live::AudienceLayerController &layers;
        core::MediaStorageService storage;
        // The transport's previewSelected.
        std::function<QFuture<void>()> refreshPreview;
        // Makes a video's thumbnail on the import's worker; may be empty.
        core::MediaImportService::ThumbnailMaker thumbnails = {};
        // The active scripture template; empty while the scripture workspace
        // is not in this program (backgrounds then reach its scratch deck only).
        std::function<QFuture<slides::DeckSlide>()> activeScriptureTemplate = {};
    };
    explicit ShellMediaSession(Dependencies deps, QObject *parent = nullptr);
    ~ShellMediaSession() override;

    // The active library's controllers (never null after construction).
    core::MediaActivityController &activity() const { return *m_activity; }
    core::MediaImportStatusController &importStatus() const { return *m_importStatus; }
    live::MediaActivityActions &actions() { return m_actions; }

    MediaLoadStatus loadStatus() const { return m_status; }
    // The slide setting media as background would change; none without one.
    const std::optional<live::MediaSlideTarget> &slideTarget() const { return m_target; }
    int deckSlideCount() const { return m_deckSlideCount; }
    bool targetsScriptureTemplate() const { return m_actions.targetsScriptureTemplate(); }
    // The key of the item on the audience media layer.
    std::optional<QString> liveMediaKey() const;
    // The focused item, else none.
    std::optional<core::MediaItemRecord> focusedItem() const { return m_activity->state().focusedItem(); }

    void setFilePicker(core::MediaFilePicker *picker) { m_picker = picker; }
    // Lets the operator pick files and imports them; the imported items
    // (none when dismissed or without a picker).
    QFuture<QList<core::MediaItemRecord>> importMedia();
    // Loads the items and counts again, tracking loadStatus().
    QFuture<void> reload();

signals:
    // Any value above changed (the controllers also emit their own).
    void changed();

private:
    void makeLibraryControllers();
    void scheduleTargetRefresh();
    void refreshTarget();

    Dependencies m_deps;
    live::MediaActivityActions m_actions;
    std::unique_ptr<core::MediaImportStatusController> m_importStatus;
    std::unique_ptr<core::MediaActivityController> m_activity;
    MediaLoadStatus m_status = MediaLoadStatus::loading;
    quint64 m_loadGeneration = 0;
    std::optional<live::MediaSlideTarget> m_target;
    int m_deckSlideCount = 0;
    quint64 m_targetGeneration = 0;
    bool m_targetQueued = false;
    core::MediaFilePicker *m_picker = nullptr;
    QString m_librarySeen; // session key and workspace the controllers serve
};

} // namespace tavix::shell

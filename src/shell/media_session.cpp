/*
 * Builds the active library's media controllers and reports, through one changed() signal, whether
 * their items have loaded and which slide a media background would go to. The constructor makes
 * the controllers and rebuilds them whenever the session key or workspace pair changes. reload()
 * drops answers from calls that a later call overtook. Runtime, workflow, deck and layout changes
 * are folded by a zero-delay timer into one refreshTarget(), which asks for the target and then
 * the slide count and emits only when the result differs.
 */
#include "shell/media_session.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/media/video_probe.h"
#include "live/service_workflow_watches.h"
#include "shell/active_library.h"

#include <QTimer>

namespace tavix::shell {

namespace {

// The future's value, or `fallback` when it failed or was cancelled.
template <class T> T resultOr(const QFuture<T> &done, T fallback)
{
    // result() rethrows a failed future's stored exception, so it is caught here; resultCount()
    // guards a finished future that carries no result.
    try {
        if (!done.isCanceled() && done.resultCount() > 0)
            return done.result();
    } catch (const std::exception &) {
    }
    return fallback;
}

} // namespace

// m_actions gets pointers into m_deps, which is declared first and so is already built; the
// scripture check reads the layout on every call, not once.
ShellMediaSession::ShellMediaSession(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)),
      m_actions(
          live::MediaActivityActions::Dependencies{
              &m_deps.library.slides(),
              &m_deps.workflow,
              &m_deps.runtime,
              &m_deps.layers,
              m_deps.refreshPreview,
              [this] { return m_deps.layout.state().selectedActivity == core::ActivityId::scripture; },
              m_deps.activeScriptureTemplate,
          },
          this)
{
    // Made before any connection, so activity() and importStatus() are never null.
    makeLibraryControllers();
    // A switch changes the session key; the registry's first load changes
    // only the scope (the rows of the library instead of those without one).
    const auto follow = [this] {
        // For example a key "a" reads "a|" before the registry loads and "a|w" after, which
        // rebuilds; a repeat of either signal with nothing new does not.
        const QString seen =
            m_deps.library.sessionKey() + u'|' + m_deps.library.scope().settingsWorkspaceId().value_or(QString());
        if (seen != m_librarySeen)
            makeLibraryControllers();
    };
    connect(&m_deps.library, &ActiveLibrary::sessionKeyChanged, this, follow);
    connect(&m_deps.library, &ActiveLibrary::libraryChanged, this, follow);
    // liveMediaKey() reads the layers, so their changes are passed on.
    connect(&m_deps.layers, &live::AudienceLayerController::changed, this, &ShellMediaSession::changed);
    // The slide target follows the selection, the open deck and its slides.
    connect(&m_deps.runtime, &live::PresentationRuntimeController::changed, this,
            &ShellMediaSession::scheduleTargetRefresh);
    connect(&m_deps.workflow, &live::ServiceWorkflowController::changed, this,
            &ShellMediaSession::scheduleTargetRefresh);
    connect(&m_deps.watches, &live::ServiceWorkflowWatches::activeDeckChanged, this,
            &ShellMediaSession::scheduleTargetRefresh);
    connect(&m_deps.layout, &core::AppLayoutController::changed, this, &ShellMediaSession::scheduleTargetRefresh);
    scheduleTargetRefresh();
}

ShellMediaSession::~ShellMediaSession() = default;

void ShellMediaSession::makeLibraryControllers()
{
    // The old controllers go only after the new ones are in place, so a
    // widget reading activity() in its changed() slot never sees a gap.
    auto oldActivity = std::move(m_activity);
    auto oldStatus = std::move(m_importStatus);

    // Copied into locals so the import function captures values and not this, since imports run on
    // the thread pool.
    const QString workspace = m_deps.library.scope().settingsWorkspaceId().value_or(QString());
    m_librarySeen = m_deps.library.sessionKey() + u'|' + workspace;
    core::TavixDatabase *db = m_deps.database;
    const core::MediaStorageService storage = m_deps.storage;
    const auto thumbnails = m_deps.thumbnails;
    m_importStatus = std::make_unique<core::MediaImportStatusController>(
        [db, workspace, storage, thumbnails](const QStringList &paths,
                                             const std::function<void(const core::MediaImportProgress &)> &onProgress,
                                             const std::function<bool()> &isCancelled) {
            const core::MediaImportService service(
                db, workspace, storage, [](const QString &path) { return core::probeVideoMetadata(path); }, thumbnails);
            return service.importBatch(paths, onProgress, isCancelled);
        });
    m_activity = std::make_unique<core::MediaActivityController>(db, workspace, storage, m_importStatus.get());
    connect(m_importStatus.get(), &core::MediaImportStatusController::changed, this, &ShellMediaSession::changed);
    connect(m_activity.get(), &core::MediaActivityController::changed, this, &ShellMediaSession::changed);
    m_status = MediaLoadStatus::loading;
    emit changed();
    // release() hands the object to deleteLater, so the unique_ptr does not delete it too and it
    // lives until control returns to the event loop.
    if (oldActivity)
        oldActivity.release()->deleteLater();
    if (oldStatus)
        oldStatus.release()->deleteLater();
    // Without a database no reload runs and the status stays loading.
    if (db)
        reload();
}

QFuture<void> ShellMediaSession::reload()
{
    if (!m_deps.database) {
        m_status = MediaLoadStatus::failed;
        emit changed();
        return QtFuture::makeReadyFuture();
    }
    // A later call raises the counter, so with calls 1 and 2 in flight, 1 finishing finds 2 and
    // returns.
    const quint64 generation = ++m_loadGeneration;
    // Only a failed status goes back to loading; a ready list stays ready while it reloads.
    if (m_status == MediaLoadStatus::failed) {
        m_status = MediaLoadStatus::loading;
        emit changed();
    }
    return core::continueOn(this, m_activity->reload(), [this, generation](QFuture<void> done) {
        if (generation != m_loadGeneration)
            return;
        try {
            done.waitForFinished();
            m_status = MediaLoadStatus::ready;
        } catch (const std::exception &) {
            m_status = MediaLoadStatus::failed;
        }
        emit changed();
    });
}

std::optional<QString> ShellMediaSession::liveMediaKey() const
{
    const auto &media = m_deps.layers.state().media;
    if (!media)
        return std::nullopt;
    return media->mediaKey;
}

QFuture<QList<core::MediaItemRecord>> ShellMediaSession::importMedia()
{
    if (!m_picker)
        return QtFuture::makeReadyFuture(QList<core::MediaItemRecord>());
    return m_activity->importMedia(*m_picker);
}

// std::exchange sets the flag and returns the old value, so a second call in the same turn finds
// true and returns.
void ShellMediaSession::scheduleTargetRefresh()
{
    // Several changes in one turn (select, preview, deck reload) ask once.
    if (std::exchange(m_targetQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refreshing, so a change during the refresh can queue another.
        m_targetQueued = false;
        refreshTarget();
    });
}

void ShellMediaSession::refreshTarget()
{
    // A newer refresh makes both steps of this one return early.
    const quint64 generation = ++m_targetGeneration;
    core::continueOn(
        this, m_actions.slideTarget(), [this, generation](QFuture<std::optional<live::MediaSlideTarget>> done) {
            if (generation != m_targetGeneration)
                return;
            // An unreadable deck offers no target.
            const std::optional<live::MediaSlideTarget> target =
                resultOr(done, std::optional<live::MediaSlideTarget>());
            core::continueOn(this, m_actions.deckSlideCount(), [this, generation, target](QFuture<int> count) {
                if (generation != m_targetGeneration)
                    return;
                // A failed count reads as 0.
                const int n = resultOr(count, 0);
                // Emits only when the count, the presence of a target, or its deck and slide
                // differ.
                const bool same = m_deckSlideCount == n && bool(m_target) == bool(target) &&
                                  (!target || (m_target->deckId == target->deckId && m_target->slide == target->slide));
                m_target = target;
                m_deckSlideCount = n;
                if (!same)
                    emit changed();
            });
        });
}

} // namespace tavix::shell

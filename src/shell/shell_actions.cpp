/*
 * Turns operator commands from the shell into calls on the transport, runtime, workflow, layers,
 * navigation and editor objects held in the dependencies. Playlist, library and category entry
 * points build a collection reference, a title and a subtitle, then reach openPresentation, which
 * switches to the show activity, opens the item in the workflow and then resets selection and
 * preview. Opening an editor records the activity it came from in m_editorReturnActivity, and
 * closing it navigates back there. A transition change reads the stored presentation, applies a
 * rule, writes the result back, and only after the write updates the workflow if that presentation
 * is still open.
 */
#include "shell/shell_actions.h"

#include "core/content/content_repository.h"
#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "live/audience_layers.h"
#include "live/presentation_runtime.h"
#include "live/service_transport.h"
#include "live/stage_editor_session.h"
#include "slides/slide_editor_session_controller.h"
#include "songs/song_slots.h"

#include <QDateTime>

namespace tavix::shell {

live::PresentationKind presentationKindFor(core::PresentationType type)
{
    using T = core::PresentationType;
    using K = live::PresentationKind;
    // Scripture and lyrics items play as plain presentations; the return after the switch covers a
    // value outside the listed cases.
    switch (type) {
    case T::song:
        return K::song;
    case T::announcement:
        return K::announcement;
    case T::countdown:
        return K::countdown;
    case T::media:
        return K::media;
    case T::presentation:
    case T::scripture:
    case T::lyrics:
        return K::presentation;
    }
    return K::presentation;
}

QString presentationDisplayTitle(const core::ContentPresentation &presentation)
{
    const QString title = presentation.title.trimmed();
    // Whitespace-only titles fall back to the placeholder, so a displayed title is never blank.
    return title.isEmpty() ? QStringLiteral("Untitled item") : title;
}

live::PresentationRef presentationRefFor(const core::ContentPresentation &presentation, const QString &title,
                                         const QString &subtitle,
                                         const std::optional<live::WorkflowCollectionRef> &collection)
{
    live::PresentationRef ref;
    ref.id = presentation.id;
    ref.deckId = presentation.deckId;
    ref.title = title;
    ref.subtitle = subtitle;
    ref.kind = presentationKindFor(presentation.type);
    ref.transition =
        live::PresentationTransition::fromPersistence(presentation.transition.type, presentation.transition.durationMs);
    ref.collection = collection;
    return ref;
}

QString libraryCollectionName(const core::ContentLibrary &library)
{
    // The default library row is shown under a fixed name instead of its stored one.
    return core::schema::isDefaultLibraryRowId(library.id) ? QStringLiteral("Unsorted") : library.name;
}

TavixShellActions::TavixShellActions(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

TavixShellActions::~TavixShellActions() = default;

// ---- selection, preview and live ----

QFuture<void> TavixShellActions::selectSlide(const slides::Slide &slide)
{
    // Whether selecting also goes live is read from the live-on-select setting at the moment of
    // the call.
    return m_deps.transport.selectAndPreviewSlide(slide, m_deps.liveOnSelect.enabled());
}

QFuture<void> TavixShellActions::selectSlot(const QString &slotKey)
{
    // goLive is captured before the slots load, so a setting change while waiting does not affect
    // this selection.
    const bool goLive = m_deps.liveOnSelect.enabled();
    return core::continueWithResult(this, m_deps.transport.activeSlots(),
                                    [this, slotKey, goLive](const QList<songs::SongSlot> &slotList) {
                                        const int index = songs::resolveSlotIndex(slotList, slotKey);
                                        // An unknown slot key resolves to a negative index and
                                        // ends in a ready future with nothing selected.
                                        if (index < 0)
                                            return QtFuture::makeReadyFuture();
                                        return m_deps.transport.selectAndPreviewSlot(slotList.at(index), goLive);
                                    })
        .unwrap();
}

void TavixShellActions::selectOutput(live::ManagedOutputRole role)
{
    // Every role other than audience maps to the stage channel.
    m_deps.runtime.selectOutputChannel(role == live::ManagedOutputRole::audience
                                           ? live::PresentationOutputChannel::audience
                                           : live::PresentationOutputChannel::stage);
}

void TavixShellActions::clearAll()
{
    // Both channels' live output is cleared first, then each audience layer in turn.
    m_deps.transport.clearLive(live::PresentationOutputChannel::audience);
    m_deps.transport.clearLive(live::PresentationOutputChannel::stage);
    m_deps.layers.clearMedia();
    m_deps.layers.clearProps();
    m_deps.layers.clearMessage();
    m_deps.layers.clearAnnouncement();
}

void TavixShellActions::sendBlackFrame()
{
    const live::PresentationRef open = m_deps.workflow.state().activePresentation;
    // The frame goes to whichever output channel is selected now and is labelled with the open
    // presentation.
    const live::PresentationOutputChannel channel = m_deps.runtime.state().selectedOutputChannel;
    // The same id names the slide, the frame and the blackOut call.
    const QString slideId = slides::generateSlideId(QStringLiteral("black"));

    slides::Slide slide;
    slide.id = slideId;
    slide.order = 0;
    slide.name = QStringLiteral("Black");
    slide.aspectRatio = 16.0 / 9.0;
    slide.background.colorValue = 0xFF000000;
    slide.background.imageFit = slides::SlideBackgroundImageFit::fill;
    slide.updatedAt = m_deps.clock.nowMs();

    live::PresentationFrame frame;
    const QString title = open.title.trimmed();
    // Without an open presentation title the frame's slide name falls back to "Black".
    frame.slideName = title.isEmpty() ? QStringLiteral("Black") : title;
    frame.label = QStringLiteral("Black frame");
    frame.slideId = slideId;
    // An empty id stands for none in a frame.
    frame.presentationId = open.id.trimmed();
    frame.deckId = open.deckId.trimmed();
    frame.slideJson = slide.toJson();
    // The activation token is the clock's nowUs value as text, while updatedAt above uses nowMs.
    frame.activationToken = QString::number(m_deps.clock.nowUs());
    m_deps.runtime.blackOut(channel, frame, slideId);
}

// ---- opening ----

void TavixShellActions::openPresentation(const std::optional<live::WorkflowCollectionRef> &collection,
                                         const live::PresentationRef &presentation,
                                         const std::optional<QString> &playlistEntryId)
{
    m_deps.navigation.openTavix();
    m_deps.workflow.openPresentation(presentation, collection, playlistEntryId);
    // Selection and preview are reset after the workflow switches items, so none carries over from
    // the previous item.
    m_deps.runtime.resetSelectionAndPreview();
}

void TavixShellActions::openCollection(const live::WorkflowCollectionRef &collection)
{
    m_deps.navigation.openTavix();
    m_deps.workflow.openCollection(collection);
}

void TavixShellActions::closePresentation()
{
    m_deps.workflow.closePresentation();
    m_deps.runtime.resetSelectionAndPreview();
}

void TavixShellActions::openPlaylistEntry(const core::ContentPlaylistEntryRecord &record,
                                          const core::ContentPlaylist &playlist)
{
    // Entries without a presentation record are ignored; the playlist name serves as both
    // collection name and subtitle.
    if (!record.presentation)
        return;
    openPlaylistEntryForCollection({playlist.id, playlist.name, live::WorkflowCollectionKind::playlist}, record,
                                   playlist.name);
}

void TavixShellActions::openPlaylistEntryForCollection(const live::WorkflowCollectionRef &collection,
                                                       const core::ContentPlaylistEntryRecord &record,
                                                       const QString &subtitle)
{
    if (!record.presentation)
        return;
    // The entry's own display title is preferred; the presentation's title, or the placeholder, is
    // the fallback.
    QString title = record.displayTitle().trimmed();
    if (title.isEmpty())
        title = presentationDisplayTitle(*record.presentation);
    // The playlist entry id is passed on so the workflow knows which entry was opened.
    openPresentation(collection, presentationRefFor(*record.presentation, title, subtitle, collection),
                     record.entry.id);
}

void TavixShellActions::openLibraryPresentation(const core::ContentLibrary &library,
                                                const core::ContentPresentation &presentation)
{
    openLibraryPresentationForCollection({library.id, library.name, live::WorkflowCollectionKind::library},
                                         presentation, library.name);
}

void TavixShellActions::openLibraryPresentationForCollection(const live::WorkflowCollectionRef &collection,
                                                             const core::ContentPresentation &presentation,
                                                             const QString &subtitle)
{
    openPresentation(collection,
                     presentationRefFor(presentation, presentationDisplayTitle(presentation), subtitle, collection));
}

bool TavixShellActions::openCategoryPresentation(const core::ContentPresentation &presentation)
{
    const auto &active = m_deps.workflow.state().activeCollection;
    // Only while a category collection is open; otherwise nothing opens and false is returned.
    if (!active || active->kind != live::WorkflowCollectionKind::category)
        return false;
    openLibraryPresentationForCollection(*active, presentation, active->name);
    return true;
}

void TavixShellActions::focusPlaylist(const core::ContentPlaylist &playlist)
{
    openCollection({playlist.id, playlist.name, live::WorkflowCollectionKind::playlist});
}

void TavixShellActions::focusLibrary(const core::ContentLibrary &library)
{
    // Focusing a library uses the Unsorted name for the default library, whereas opening one of
    // its presentations passes library.name unchanged.
    openCollection({library.id, libraryCollectionName(library), live::WorkflowCollectionKind::library});
}

void TavixShellActions::focusCategory(core::LibraryCategory category)
{
    // A category for which libraryCategoryTypes yields nothing is not opened.
    if (!core::libraryCategoryTypes(category))
        return;
    openCollection({core::libraryCategoryId(category), core::libraryCategoryLabel(category),
                    live::WorkflowCollectionKind::category});
}

// ---- navigation ----

void TavixShellActions::openSettings()
{
    m_deps.navigation.openSettings();
}

void TavixShellActions::openStageDisplaySettings()
{
    // Falls back to the general settings page when no stage display callback was supplied.
    if (m_deps.openStageDisplaySettings)
        m_deps.openStageDisplaySettings();
    else
        m_deps.navigation.openSettings();
}

void TavixShellActions::openAudio()
{
    m_deps.navigation.openAudio();
}

void TavixShellActions::openMedia()
{
    m_deps.navigation.openMedia();
}

// ---- editors ----

void TavixShellActions::setEditorReturnActivity(std::optional<core::ActivityId> activity)
{
    // The change signal fires only on an actual change.
    if (activity == m_editorReturnActivity)
        return;
    m_editorReturnActivity = activity;
    emit editorReturnActivityChanged();
}

void TavixShellActions::rememberEditorOrigin()
{
    const core::ActivityId activity = m_deps.layout.state().selectedActivity;
    // Leaving from any other activity records it as the place to return to.
    if (activity != core::ActivityId::tavix) {
        setEditorReturnActivity(activity);
        return;
    }
    // From the show activity with an editor already open, the first editor's
    // origin is kept.
    if (!m_deps.slideEditor.state() && !m_deps.stageEditor.state())
        setEditorReturnActivity(std::nullopt);
}

void TavixShellActions::returnFromEditor()
{
    // The origin is copied and cleared before navigating, so it is used once; a later close
    // without a fresh origin stays where it is.
    const std::optional<core::ActivityId> back = m_editorReturnActivity;
    setEditorReturnActivity(std::nullopt);
    if (back)
        m_deps.navigation.openActivity(*back);
}

std::optional<QString> TavixShellActions::resolveSlideActionDeckId(const std::optional<QString> &deckId,
                                                                   const std::optional<QString> &fallback)
{
    // An explicit deck id wins and is returned trimmed; the fallback is returned as given when it
    // is not blank.
    if (deckId && !deckId->trimmed().isEmpty())
        return deckId->trimmed();
    if (fallback && !fallback->trimmed().isEmpty())
        return fallback;
    return std::nullopt;
}

void TavixShellActions::openSlide(const slides::Slide &slide, const std::optional<QString> &deckId)
{
    rememberEditorOrigin();
    m_deps.navigation.openTavix();
    // Opening the slide editor closes the stage editor, and openStageEditor does the reverse, so
    // at most one of them is open.
    m_deps.stageEditor.close();
    // Slides of unlisted decks open without changing the runtime's selection.
    if (!deckId || !core::isUnlistedDeckId(*deckId))
        m_deps.runtime.selectSlide(slide.id, std::nullopt);
    const auto resolved = resolveSlideActionDeckId(deckId, m_deps.workflow.state().activePresentation.deckId);
    // Without any deck id the editor is not opened, though navigation and selection have already
    // happened.
    if (!resolved)
        return;
    m_deps.slideEditor.open(*resolved, slide.id);
}

void TavixShellActions::openStageEditor(const std::optional<live::ManagedOutputScene> &stageScene)
{
    // Without a stage scene the stage display settings open instead and no origin is recorded.
    if (!stageScene) {
        openStageDisplaySettings();
        return;
    }
    rememberEditorOrigin();
    m_deps.navigation.openTavix();
    m_deps.slideEditor.close();
    const live::ManagedOutputScene &s = *stageScene;
    // The overlay variant is passed by its name string.
    m_deps.stageEditor.open({s.title, s.body, s.subtitle, s.statusLabel, s.clockLabel, s.timerLabel, s.overlayMessage,
                             live::runtimeMessageVariantName(s.overlayVariant), s.overlayVisible});
}

void TavixShellActions::closeSlideEditor()
{
    m_deps.slideEditor.close();
    // Closing either editor returns to the recorded origin, if there is one.
    returnFromEditor();
}

void TavixShellActions::closeStageEditor()
{
    m_deps.stageEditor.close();
    returnFromEditor();
}

// ---- transition of the open presentation ----

QFuture<void> TavixShellActions::setActivePresentationTransitionDuration(int durationMs)
{
    // The duration is clamped to the operator range first, so a request above the maximum stores
    // the maximum.
    const int clamped = std::clamp(durationMs, kOperatorTransitionMinMs, kOperatorTransitionMaxMs);
    return updateActivePresentationTransition(
        [clamped](const live::PresentationTransition &t) -> std::optional<live::PresentationTransition> {
            // A rule returns nullopt for no change, which skips the write.
            if (t.durationMs == clamped)
                return std::nullopt;
            return t.copyWith(clamped);
        });
}

QFuture<void> TavixShellActions::setActivePresentationTransitionType(live::PresentationTransitionType type)
{
    return updateActivePresentationTransition(
        [type](const live::PresentationTransition &t) -> std::optional<live::PresentationTransition> {
            if (t.type == type)
                return std::nullopt;
            return t.copyWith(std::nullopt, type);
        });
}

QFuture<void> TavixShellActions::updateActivePresentationTransition(TransitionRule rule)
{
    const live::PresentationRef open = m_deps.workflow.state().activePresentation;
    const QString id = open.id.trimmed();
    core::PresentationsRepository *repository = m_deps.presentations ? m_deps.presentations() : nullptr;
    // Nothing happens without an open presentation, a non-blank id, and a repository provider that
    // yields a repository.
    if (open.isEmpty() || id.isEmpty() || !repository)
        return QtFuture::makeReadyFuture();
    return core::continueWithResult(
               this, repository->getPresentation(id),
               [this, repository, id, open, rule](const std::optional<core::ContentPresentation> &record) {
                   if (!record)
                       return QtFuture::makeReadyFuture();
                   const auto stored = live::PresentationTransition::fromPersistence(record->transition.type,
                                                                                     record->transition.durationMs);
                   // The store may hold a clamped form of what the operator
                   // chose; what the workflow shows counts as current too.
                   const bool sameRecord = open.id == record->id;
                   std::optional<live::PresentationTransition> next = rule(stored);
                   // The write is skipped when the stored transition already matches, or when this
                   // record is the open one and its shown transition already matches.
                   if (!next || (sameRecord && !rule(open.transition)))
                       return QtFuture::makeReadyFuture();
                   core::ContentPresentation::Changes changes;
                   // The new transition is stored as its storage key and duration.
                   changes.transition = core::StoredTransition{next->storageKey(), next->durationMs};
                   const live::PresentationTransition shown = *next;
                   // The workflow is updated only after the write completes, with the id compared
                   // in trimmed form.
                   return core::continueWithResult(
                       this, repository->updatePresentation(record->copyWith(changes)), [this, shown, id] {
                           // Only while the same presentation is still open.
                           if (m_deps.workflow.state().activePresentation.id.trimmed() == id)
                               m_deps.workflow.setActivePresentationTransition(shown);
                       });
               })
        .unwrap();
}

} // namespace tavix::shell

/*
 * Implements the stage label helpers and the two scene controllers. Each controller connects to
 * the changed signals of its inputs in its constructor, computes once straight away, and on every
 * signal or setter call rebuilds its scene through the derivation functions and emits changed. The
 * stage controller also follows a deck: when the wanted deck id differs from the one it watches,
 * it ends the old watch and starts a new one, whose deliveries feed the scene.
 */
#include "live/output_scene_controllers.h"

#include "live/output_scene_derivation.h"

namespace tavix::live {

QString stageTimerLabel(const CountdownTimerState &timer, StageTimerFormat format)
{
    // A stopped timer with its full duration left counts as untouched and shows nothing; a stopped
    // timer with time used still shows its remaining time.
    if (!timer.isRunning && timer.remainingMs == timer.initialDurationMs)
        return {};
    // Only hmmss asks formatCountdown for the form with hours; every other format uses the short
    // form.
    return formatCountdown(timer.remainingMs, format == StageTimerFormat::hmmss);
}

QString stageTimerEndsLabel(const CountdownTimerState &timer, const QTimeZone &zone)
{
    // Both a running timer and a known end time are needed; a stopped timer shows no end even if
    // it once had one.
    if (!timer.isRunning || !timer.endAtMs)
        return {};
    // A running timer with negative remaining time has passed zero, so it reads Ended with the
    // same end time.
    return (timer.remainingMs < 0 ? QStringLiteral("Ended ") : QStringLiteral("Ends ")) +
           formatStageClock(*timer.endAtMs, zone);
}

QString stageNotesText(const StageLook &look, const StageDisplaySettings &settings)
{
    return look.slideNotes.isEmpty() ? settings.notesText : look.slideNotes;
}

core::AppearanceSettings effectiveAppearance(const core::GeneralSettings &settings)
{
    return settings.appearance;
}

StageLook baseStageLook(const ProductionRuntimeState &production, bool booth, const QTimeZone &zone)
{
    StageLook look;
    look.clockLabel = formatStageClock(production.nowMs, zone);
    look.timerName = QStringLiteral("Service");
    look.timerEndsLabel = stageTimerEndsLabel(production.timer, zone);
    // The sent time appears only while the message is visible and has a recorded time; otherwise
    // messageSentLabel keeps its default.
    if (production.message.visible && production.message.shownAtMs)
        look.messageSentLabel = formatStageClock(*production.message.shownAtMs, zone);
    look.booth = booth;
    return look;
}

// ---- audience ------------------------------------------------------------------

AudienceOutputSceneController::AudienceOutputSceneController(const PresentationRuntimeController &runtime,
                                                             const AudienceLayerController &layers,
                                                             const ProductionRuntimeController &production,
                                                             QObject *parent)
    : QObject(parent), m_runtime(runtime), m_layers(layers), m_production(production)
{
    connect(&runtime, &PresentationRuntimeController::changed, this, &AudienceOutputSceneController::recompute);
    connect(&layers, &AudienceLayerController::changed, this, &AudienceOutputSceneController::recompute);
    connect(&production, &ProductionRuntimeController::changed, this, &AudienceOutputSceneController::recompute);
    // Computes once now so scene() reflects the inputs before any of them first emits.
    recompute();
}

void AudienceOutputSceneController::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    recompute();
}

void AudienceOutputSceneController::recompute()
{
    const ProductionRuntimeState &production = m_production.state();
    // The audience uses the 12-hour clock label and the default countdown form, whatever the stage
    // timer format is.
    m_scene = deriveAudienceOutputScene(m_runtime.state(), formatOutputClockLabel(production.nowMs, m_zone),
                                        m_layers.state(), formatCountdown(production.timer.remainingMs));
    emit changed();
}

// ---- stage -----------------------------------------------------------------------

StageOutputSceneController::StageOutputSceneController(const PresentationRuntimeController &runtime,
                                                       const ServiceWorkflowController &workflow,
                                                       const ProductionRuntimeController &production,
                                                       slides::SlidesRepository &slides,
                                                       const songs::ActiveSongController *activeSong, QObject *parent)
    : QObject(parent), m_runtime(runtime), m_workflow(workflow), m_production(production), m_slides(slides),
      m_activeSong(activeSong)
{
    // Runtime and workflow changes can change which deck is wanted, so they recheck the deck
    // before rebuilding; production and song changes only rebuild.
    auto follow = [this] {
        followDeck();
        recompute();
    };
    connect(&runtime, &PresentationRuntimeController::changed, this, follow);
    connect(&workflow, &ServiceWorkflowController::changed, this, follow);
    connect(&production, &ProductionRuntimeController::changed, this, &StageOutputSceneController::recompute);
    if (activeSong)
        connect(activeSong, &songs::ActiveSongController::changed, this, &StageOutputSceneController::recompute);
    // Starts the first deck watch, if any deck is wanted, and computes the first scene.
    follow();
}

void StageOutputSceneController::setStageSettings(const StageDisplaySettings &settings)
{
    m_stageSettings = settings;
    recompute();
}

void StageOutputSceneController::setBooth(bool booth)
{
    m_booth = booth;
    recompute();
}

void StageOutputSceneController::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    recompute();
}

std::optional<QString> StageOutputSceneController::wantedDeckId() const
{
    const PresentationRuntimeState &runtime = m_runtime.state();
    // The live frame's deck is used only while a slide id is live and the frame names a non-blank
    // deck.
    if (runtime.liveSlideId) {
        const std::optional<PresentationFrame> frame = audienceLiveFrame(runtime);
        if (frame && !frame->deckId.trimmed().isEmpty())
            return frame->deckId;
    }
    // Nothing live (or a frame without a deck, like the black frame): the
    // open deck, which is also the one most likely to go live next.
    return m_workflow.state().activeDeckId();
}

void StageOutputSceneController::followDeck()
{
    const std::optional<QString> deckId = wantedDeckId();
    // m_deckId is doubly optional so the first call always proceeds: an empty outer value means
    // nothing was chosen yet, while an empty inner value (no deck wanted) is a remembered choice
    // later calls can match. Example: two calls that both want deck A start only one watch.
    if (m_deckId && *m_deckId == deckId)
        return;
    m_deckId = deckId;
    // Deleting the scope ends the old watch and the QPointer then reads null; the old deck is
    // dropped so it never stands for the new id.
    delete m_deckScope; // stops the previous watch
    m_deck.reset();
    // With no deck wanted no watch starts, m_deck stays empty and the scene shows nothing live.
    if (!deckId)
        return;
    // A fresh child scope per deck, parented to this controller so it goes away with it.
    m_deckScope = new QObject(this);
    // The watch delivers nothing while the deck is missing: the scene then
    // says nothing is live rather than failing.
    m_slides.watchDeck(*deckId, m_deckScope, [this](const slides::SlideDeck &deck) {
        // Each delivery replaces the stored deck and rebuilds the scene.
        m_deck = deck;
        recompute();
    });
}

void StageOutputSceneController::recompute()
{
    const ProductionRuntimeState &production = m_production.state();
    StageSceneInputs in;
    in.clockLabel = formatOutputClockLabel(production.nowMs, m_zone);
    in.deck = m_deck;
    in.look = baseStageLook(production, m_booth, m_zone);
    in.messageText = production.message.text;
    in.messageVariant = production.message.variant;
    in.messageVisible = production.message.visible;
    in.runtime = m_runtime.state();
    in.stageSettings = m_stageSettings;
    // Without a song controller both songSlots and song stay unset.
    if (m_activeSong) {
        const songs::ActiveSongState &song = m_activeSong->state();
        // No slots means no deck loaded there yet: none, so the deck's own
        // order is used.
        if (!song.slotList.isEmpty())
            in.songSlots = song.slotList;
        // The song is passed on even when it has no slots yet.
        in.song = song.song;
    }
    // Unlike the audience, the stage timer follows the stage settings' format and is blank for an
    // untouched timer.
    in.timerLabel = stageTimerLabel(production.timer, m_stageSettings.timerFormat);
    in.workflow = m_workflow.state();
    // The derivation reads only in, so everything it needs is gathered first.
    m_scene = deriveStageOutputScene(in);
    emit changed();
}

} // namespace tavix::live

#pragma once
// The audience and stage scenes kept current: each controller watches its
// inputs, calls the pure derivation (output_scene_derivation.h) on every
// change and emits changed(). No equality check is made here: every input
// change is a new scene, and the output window sync decides by signature
// whether anything worth sending changed. The production runtime ticks once a
// second, so both scenes are recomputed at least that often.
//
// Inputs that live above this module (the stage settings in force, the
// appearance setting) are handed in through setters by whoever owns them.
//
// Threading: UI thread only; the deck watch delivers on this object's thread.
#include "core/settings/general_settings.h"
#include "live/audience_layers.h"
#include "live/output_scene.h"
#include "live/presentation_runtime.h"
#include "live/production_runtime.h"
#include "live/service_workflow.h"
#include "live/stage_settings.h"
#include "slides/slides_repository.h"
#include "songs/active_song.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <optional>

namespace tavix::live {

// "" for a timer that was never touched (not running, full duration left);
// otherwise the countdown text, with hours for the hmmss format.
QString stageTimerLabel(const CountdownTimerState &timer, StageTimerFormat format);
// "Ends 21:05", or "Ended 21:05" once past zero; "" unless running with an
// end time.
QString stageTimerEndsLabel(const CountdownTimerState &timer, const QTimeZone &zone = QTimeZone::systemTimeZone());
// The look's notes when it has any, else the layout's own notes text.
QString stageNotesText(const StageLook &look, const StageDisplaySettings &settings);

// The appearance the outputs follow. This build has no capture mode, so it is
// the stored appearance setting as it is.
core::AppearanceSettings effectiveAppearance(const core::GeneralSettings &settings);

// The stage look before the live position is filled in: clock, timer name and
// end, when the message was sent, the booth flag.
StageLook baseStageLook(const ProductionRuntimeState &production, bool booth,
                        const QTimeZone &zone = QTimeZone::systemTimeZone());

class AudienceOutputSceneController : public QObject {
    Q_OBJECT
public:
    // The inputs must outlive this object.
    AudienceOutputSceneController(const PresentationRuntimeController &runtime, const AudienceLayerController &layers,
                                  const ProductionRuntimeController &production, QObject *parent = nullptr);

    // None when there is nothing to show.
    const std::optional<ManagedOutputScene> &scene() const { return m_scene; }
    // Time zone of the clock label (the system's unless a test sets one).
    void setTimeZone(const QTimeZone &zone);

signals:
    void changed();

private:
    void recompute();

    const PresentationRuntimeController &m_runtime;
    const AudienceLayerController &m_layers;
    const ProductionRuntimeController &m_production;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::optional<ManagedOutputScene> m_scene;
};

class StageOutputSceneController : public QObject {
    Q_OBJECT
public:
    // The inputs must outlive this object; `activeSong` may be null (no song
    // information: the deck's own slide order is used).
    StageOutputSceneController(const PresentationRuntimeController &runtime, const ServiceWorkflowController &workflow,
                               const ProductionRuntimeController &production, slides::SlidesRepository &slides,
                               const songs::ActiveSongController *activeSong, QObject *parent = nullptr);

    const ManagedOutputScene &scene() const { return m_scene; }
    // The deck of the live slide, none while it loads or nothing is live.
    const std::optional<slides::SlideDeck> &deck() const { return m_deck; }

    // The stage settings in force (the layout the stage screen shows).
    void setStageSettings(const StageDisplaySettings &settings);
    // The booth flag of the effective appearance.
    void setBooth(bool booth);
    void setTimeZone(const QTimeZone &zone);

signals:
    void changed();

private:
    // The deck to read the live slide from: the audience live frame's deck,
    // else the open presentation's, so opening another presentation while a
    // slide is live keeps the live slide on the stage.
    std::optional<QString> wantedDeckId() const;
    void followDeck();
    void recompute();

    const PresentationRuntimeController &m_runtime;
    const ServiceWorkflowController &m_workflow;
    const ProductionRuntimeController &m_production;
    slides::SlidesRepository &m_slides;
    const songs::ActiveSongController *m_activeSong;
    StageDisplaySettings m_stageSettings;
    bool m_booth = false;
    QTimeZone m_zone = QTimeZone::systemTimeZone();

    std::optional<std::optional<QString>> m_deckId; // outer: nothing watched yet
    QPointer<QObject> m_deckScope;
    std::optional<slides::SlideDeck> m_deck;
    ManagedOutputScene m_scene;
};

} // namespace tavix::live

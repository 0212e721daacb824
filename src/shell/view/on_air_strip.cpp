/*
 * Shows the on-air bar while the presentation runtime has live content or a live slide id. It
 * rebuilds the bar's texts whenever the runtime, workflow, production, workspace or right-panel
 * state changes. rebuild is the only path for this: it advances the OnAirClock, reports the top
 * inset, hides the strip when nothing is live, and otherwise gathers the slot position, video
 * progress and outputs into the labels it hands to the bar. reportInset delivers inset changes one
 * event-loop turn later and drops values that are no longer the latest.
 */
#include "shell/view/on_air_strip.h"

#include "ds4/monitors.h"
#include "live/audience_layer_views.h"
#include "live/production_runtime.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"
#include "shell/show_workspace_model.h"
#include "songs/song_slots.h"

#include <QTimer>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

Ds4OnAirStrip::Ds4OnAirStrip(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-on-air-strip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The bar starts with empty texts. The rebuild at the end of the constructor fills them in.
    m_bar = new Ds4OnAirBar(QString(), QString(), QString(), QString());
    column->addWidget(m_bar);
    const TavixShellActions::Dependencies &a = m_context.actions.dependencies();
    connect(&a.runtime, &live::PresentationRuntimeController::changed, this, &Ds4OnAirStrip::rebuild);
    connect(&a.workflow, &live::ServiceWorkflowController::changed, this, &Ds4OnAirStrip::rebuild);
    connect(&m_context.production, &live::ProductionRuntimeController::changed, this, &Ds4OnAirStrip::rebuild);
    connect(&m_context.data, &ShellDataController::workspaceChanged, this, &Ds4OnAirStrip::rebuild);
    connect(&m_context.data, &ShellDataController::rightPanelChanged, this, &Ds4OnAirStrip::rebuild);
    rebuild();
}

void Ds4OnAirStrip::rebuild()
{
    const TavixShellActions::Dependencies &a = m_context.actions.dependencies();
    const live::PresentationRuntimeState &runtime = a.runtime.state();
    const bool onAir = runtime.liveContent.has_value() || runtime.liveSlideId.has_value();
    // The clock is updated even when nothing is on air. The inset follows whether the clock
    // returns a value, not onAir itself.
    const std::optional<std::int64_t> elapsed = m_clock.update(onAir, m_context.production.state().nowMs);
    reportInset(elapsed ? kHeight : 0);
    setVisible(onAir);
    if (!onAir)
        return;

    const live::PresentationRef &open = a.workflow.state().activePresentation;
    QList<songs::SongSlot> slotList;
    for (const TavixWorkspaceCardData &card : m_context.data.workspace().cards)
        slotList.append(card.slot);
    const std::optional<live::PresentationFrame> &frame = runtime.liveContent;
    // Prefers the live slot key and falls back to the live slide id when there is none.
    const int slotIndex =
        songs::resolveSlotIndex(slotList, runtime.liveSlotKey ? runtime.liveSlotKey : runtime.liveSlideId);
    const bool belongs = open.kind != live::PresentationKind::none && frame && frame->presentationId == open.id;
    // A slot number is given only when the live frame belongs to the open presentation and its
    // slot was found. It is 1-based, so index 2 shows as 3.
    const std::optional<int> slotNumber = belongs && slotIndex >= 0 ? std::optional(slotIndex + 1) : std::nullopt;

    std::optional<OnAirVideoState> video;
    if (frame) {
        const std::optional<slides::Slide> slide = live::decodeSceneSlide(frame->slideJson);
        const SlideBadges badges = slideBadges(slide ? &*slide : nullptr, m_context.data.managedMedia());
        if (badges.hasVideo) {
            const TavixRightPanelViewData &panel = m_context.data.rightPanel();
            std::optional<double> progress;
            // Progress is read only while the right panel has the audience role selected and shows
            // its scrubber. Otherwise the video state carries a duration and no progress.
            if (panel.selectedRole == live::ManagedOutputRole::audience && panel.showsVideoScrubber)
                progress = panel.videoProgress;
            video = OnAirVideoState{badges.durationMs, progress};
        }
    }
    m_labels = onAirLabels(int(slotList.size()), frame, slotNumber, open.title, video);
    m_elapsed = formatOnAirElapsed(elapsed.value_or(0));
    m_outputs = onAirOutputsLabel(runtime.activeOutputSceneByChannel);
    m_bar->setTexts(m_labels.headline, m_labels.detail, m_elapsed, m_outputs);
}

// Equal values are ignored. A change is emitted from a queued call, and only if no later report
// has replaced it by then.
void Ds4OnAirStrip::reportInset(double inset)
{
    if (m_lastInset == inset)
        return;
    m_lastInset = inset;
    // After the frame, and only if this is still the latest value.
    QTimer::singleShot(0, this, [this, inset] {
        if (m_lastInset == inset)
            emit topInsetChanged(inset);
    });
}

} // namespace tavix::shell

/*
 * Each controller operation copies m_state, edits the copy and hands it to assign(), which
 * replaces the state and emits changed() once. Every write to a live channel goes through
 * liveWrite(), which gives the frame an activation token when it has none, sets the channel's
 * active scene, copies audience writes into the four live fields, and installs the black-out map
 * its caller built. blackOut() and releaseBlack() work as a pair: the first stashes what was live,
 * once per black-out, and the second restores it with a fresh token through setLiveFrame(), which
 * drops the stash.
 */
#include "live/presentation_runtime.h"

#include <algorithm>

namespace tavix::live {

QString presentationOutputChannelName(PresentationOutputChannel channel)
{
    // Any channel other than stage, audience included, is named "audience".
    return channel == PresentationOutputChannel::stage ? QStringLiteral("stage") : QStringLiteral("audience");
}

std::optional<ActiveOutputScene> PresentationRuntimeState::activeSceneFor(PresentationOutputChannel channel) const
{
    // The lookup returns a copy, and returns nullopt for a channel that never went live or was
    // cleared by clearLive().
    const auto it = activeOutputSceneByChannel.find(channel);
    if (it == activeOutputSceneByChannel.end())
        return std::nullopt;
    return it->second;
}

bool isBlackOn(const PresentationRuntimeState &state, PresentationOutputChannel channel)
{
    // A channel with a stash counts as black whatever frame it is showing now.
    if (state.isBlackedOut(channel))
        return true;
    const auto scene = state.activeSceneFor(channel);
    // This catches a black frame put live through setLiveFrame() or goLive(), which leaves no
    // stash behind.
    return scene && scene->frame.slideId.startsWith(QLatin1String("black_"));
}

PresentationRuntimeController::PresentationRuntimeController(core::Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{}

void PresentationRuntimeController::assign(PresentationRuntimeState next)
{
    // assign() does not compare next with the current state, so every call emits changed(), even
    // when nothing differs.
    m_state = std::move(next);
    emit changed();
}

// NOTE: output windows tell a new activation of the same slide from a repeated
// sync by this token, so two activations must never share one. Two go-lives in
// the same microsecond (or a clock stepped back) would, so the token is
// the wall-clock microseconds, bumped past the previous token when needed.
QString PresentationRuntimeController::freshToken()
{
    // Example: with a last token of 1000 and the clock at 1000, the token is 1001. With the clock
    // at 1500 it is 1500. If the clock then steps back to 900, the token is 1501.
    m_lastTokenUs = std::max(m_clock.nowUs(), m_lastTokenUs + 1);
    return QString::number(m_lastTokenUs);
}

void PresentationRuntimeController::selectSlide(const QString &slideId, const std::optional<QString> &slotKey)
{
    // Every operation edits a copy of the state, so m_state is only ever replaced whole, inside
    // assign().
    auto next = m_state;
    next.selectedSlideId = slideId;
    next.selectedSlotKey = slotKey;
    assign(std::move(next));
}

void PresentationRuntimeController::clearSelectedSlide()
{
    auto next = m_state;
    next.selectedSlideId.reset();
    next.selectedSlotKey.reset();
    assign(std::move(next));
}

void PresentationRuntimeController::stagePreview(const PresentationFrame &frame, const QString &slideId,
                                                 const std::optional<QString> &slotKey)
{
    auto next = m_state;
    next.previewContent = frame;
    next.previewSlideId = slideId;
    next.previewSlotKey = slotKey;
    assign(std::move(next));
}

void PresentationRuntimeController::clearPreview()
{
    auto next = m_state;
    next.previewContent.reset();
    next.previewSlideId.reset();
    next.previewSlotKey.reset();
    assign(std::move(next));
}

void PresentationRuntimeController::resetSelectionAndPreview()
{
    auto next = m_state;
    next.selectedSlideId.reset();
    next.selectedSlotKey.reset();
    next.previewContent.reset();
    next.previewSlideId.reset();
    next.previewSlotKey.reset();
    assign(std::move(next));
}

void PresentationRuntimeController::selectOutputChannel(PresentationOutputChannel channel)
{
    auto next = m_state;
    next.selectedOutputChannel = channel;
    assign(std::move(next));
}

void PresentationRuntimeController::markLiveSlot(const std::optional<QString> &slotKey)
{
    auto next = m_state;
    next.liveSlotKey = slotKey;
    assign(std::move(next));
}

void PresentationRuntimeController::goLive(const PendingTransitionMetadata &transition,
                                           PresentationOutputChannel channel)
{
    // Without a preview the method returns before assign(), so changed() is not emitted.
    if (!m_state.previewContent)
        return;
    auto next = m_state;
    // The preview stays staged and keeps its own token. Only the live copy gets a new one, so
    // taking the same preview live twice gives two distinct activations.
    const PresentationFrame frame = m_state.previewContent->copyWith(freshToken());
    next.activeOutputSceneByChannel[channel] = ActiveOutputScene{frame};
    // A stage go-live updates only the stage's active scene and leaves the audience live fields
    // alone.
    if (channel == PresentationOutputChannel::audience) {
        next.liveSlideId = m_state.previewSlideId;
        next.liveSlotKey = m_state.previewSlotKey;
        next.liveContent = frame;
        next.pendingTransition = transition;
    }
    // Lifting the stash here means a later releaseBlack() on this channel does nothing.
    next.blackoutByChannel.erase(channel);
    assign(std::move(next));
}

void PresentationRuntimeController::liveWrite(std::map<PresentationOutputChannel, BlackoutStash> blackouts,
                                              PresentationOutputChannel channel, const PresentationFrame &frame,
                                              const std::optional<QString> &slideId,
                                              const std::optional<QString> &slotKey,
                                              const std::optional<PendingTransitionMetadata> &transition)
{
    auto next = m_state;
    // A frame that already has a token keeps it. releaseBlack() passes one stamped by
    // freshToken(), while blackOut() may pass a frame with an empty token, which gets one here.
    const PresentationFrame live = frame.activationToken.isEmpty() ? frame.copyWith(freshToken()) : frame;
    next.activeOutputSceneByChannel[channel] = ActiveOutputScene{live};
    if (channel == PresentationOutputChannel::audience) {
        next.liveSlideId = slideId;
        next.liveSlotKey = slotKey;
        next.liveContent = live;
        next.pendingTransition = transition;
    }
    // The whole map is replaced. setLiveFrame() passes it without this channel's entry, and
    // blackOut() passes it with the new stash added.
    next.blackoutByChannel = std::move(blackouts);
    assign(std::move(next));
}

void PresentationRuntimeController::setLiveFrame(const PresentationFrame &frame, const std::optional<QString> &slideId,
                                                 const std::optional<QString> &slotKey,
                                                 const std::optional<PendingTransitionMetadata> &transition,
                                                 PresentationOutputChannel channel)
{
    auto blackouts = m_state.blackoutByChannel;
    // Putting any frame live lifts the channel's black-out. The stash is discarded, not restored.
    blackouts.erase(channel);
    liveWrite(std::move(blackouts), channel, frame, slideId, slotKey, transition);
}

void PresentationRuntimeController::clearLive(PresentationOutputChannel channel)
{
    auto next = m_state;
    // Clearing a channel also drops its stash, so a following releaseBlack() is a no-op.
    next.activeOutputSceneByChannel.erase(channel);
    next.blackoutByChannel.erase(channel);
    if (channel == PresentationOutputChannel::audience) {
        next.liveSlideId.reset();
        next.liveSlotKey.reset();
        next.liveContent.reset();
        next.pendingTransition.reset();
    }
    assign(std::move(next));
}

void PresentationRuntimeController::blackOut(PresentationOutputChannel channel, const PresentationFrame &blackFrame,
                                             const QString &slideId)
{
    auto blackouts = m_state.blackoutByChannel;
    // Only the first black-out stashes. A second black keeps the original stash, so a release
    // returns to the content shown before any black, not to the earlier black frame.
    if (!blackouts.count(channel)) {
        BlackoutStash stash;
        // This is nullopt when the channel had nothing live; releaseBlack() then empties the
        // channel instead of restoring it.
        stash.scene = m_state.activeSceneFor(channel);
        if (channel == PresentationOutputChannel::audience) {
            stash.liveSlideId = m_state.liveSlideId;
            stash.liveSlotKey = m_state.liveSlotKey;
        }
        blackouts[channel] = std::move(stash);
    }
    // On the audience channel the live slide id becomes the black slide id, and both the live slot
    // key and the pending transition are cleared.
    liveWrite(std::move(blackouts), channel, blackFrame, slideId, std::nullopt, std::nullopt);
}

void PresentationRuntimeController::releaseBlack(PresentationOutputChannel channel,
                                                 const std::optional<PendingTransitionMetadata> &transition)
{
    const auto it = m_state.blackoutByChannel.find(channel);
    if (it == m_state.blackoutByChannel.end())
        return;
    // The stash is copied out of the map, because clearLive() and setLiveFrame() replace m_state,
    // and that map, before they finish.
    const BlackoutStash stash = it->second;
    if (!stash.scene) {
        clearLive(channel);
        return;
    }
    // The fresh token makes the output windows treat the restored scene as a new activation rather
    // than a repeated sync. setLiveFrame() also removes the stash.
    setLiveFrame(stash.scene->frame.copyWith(freshToken()), stash.liveSlideId, stash.liveSlotKey, transition, channel);
}

void PresentationRuntimeController::onLibrarySessionKeyChanged(const std::optional<QString> &key)
{
    const auto previous = m_librarySessionKey;
    m_librarySessionKey = key;
    // Examples: nullopt to "A" does not reset; "A" to "A" does not reset; "A" to "B" resets; "A"
    // to nullopt resets.
    if (previous && previous != key)
        resetSelectionAndPreview();
}

} // namespace tavix::live

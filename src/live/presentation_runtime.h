#pragma once
// What is selected, staged in preview and live on each output channel of the
// open library, with the transition of the last audience change and the
// black-out stash of each channel.
//
// The controller holds no timers and draws nothing: every operation computes a
// new immutable state from the current one and assigns it once, emitting
// changed() once. Operations with nothing to act on leave the state as it is
// and emit nothing. Nothing here is stored; a restart starts empty.
//
// The four live fields of the state (liveSlideId, liveSlotKey, liveContent,
// pendingTransition) mirror the audience channel only. A stage change never
// touches them: the audience is still showing what they describe.
//
// Threading: UI thread only.
#include "core/clock.h"
#include "slides/presentation_frame.h"
#include "slides/presentation_transition.h"

#include <QObject>
#include <QString>
#include <map>
#include <optional>

namespace tavix::live {

enum class PresentationOutputChannel { audience = 0, stage = 1 };

QString presentationOutputChannelName(PresentationOutputChannel channel); // "audience", "stage"

// The live frame of one channel.
struct ActiveOutputScene {
    PresentationFrame frame;
    bool operator==(const ActiveOutputScene &) const = default;
};

// The transition of a live change and who asked for it ("service_transport",
// "output_window_activate", "toggle_black").
struct PendingTransitionMetadata {
    PresentationTransition transition;
    QString source;

    QString transitionKey() const { return transition.storageKey(); }
    bool operator==(const PendingTransitionMetadata &) const = default;
};

// What a channel showed before it was blacked out. The two ids are filled for
// the audience channel only.
struct BlackoutStash {
    std::optional<ActiveOutputScene> scene;
    std::optional<QString> liveSlideId;
    std::optional<QString> liveSlotKey;
    bool operator==(const BlackoutStash &) const = default;
};

struct PresentationRuntimeState {
    std::optional<QString> selectedSlideId;
    std::optional<QString> previewSlideId;
    std::optional<QString> liveSlideId;
    std::optional<QString> selectedSlotKey;
    std::optional<QString> previewSlotKey;
    std::optional<QString> liveSlotKey;
    std::optional<PresentationFrame> previewContent;
    std::optional<PresentationFrame> liveContent;
    std::optional<PendingTransitionMetadata> pendingTransition;
    PresentationOutputChannel selectedOutputChannel = PresentationOutputChannel::audience;
    std::map<PresentationOutputChannel, ActiveOutputScene> activeOutputSceneByChannel;
    std::map<PresentationOutputChannel, BlackoutStash> blackoutByChannel;

    std::optional<ActiveOutputScene> activeSceneFor(PresentationOutputChannel channel) const;
    std::optional<ActiveOutputScene> activeAudienceScene() const
    {
        return activeSceneFor(PresentationOutputChannel::audience);
    }
    bool isBlackedOut(PresentationOutputChannel channel) const { return blackoutByChannel.count(channel) > 0; }

    bool operator==(const PresentationRuntimeState &) const = default;
};

// True when the channel is blacked out, or its live frame is a black frame sent
// without a stash (slide id beginning "black_").
bool isBlackOn(const PresentationRuntimeState &state, PresentationOutputChannel channel);

class PresentationRuntimeController : public QObject {
    Q_OBJECT
public:
    explicit PresentationRuntimeController(core::Clock &clock, QObject *parent = nullptr);

    const PresentationRuntimeState &state() const { return m_state; }

    void selectSlide(const QString &slideId, const std::optional<QString> &slotKey);
    void clearSelectedSlide();
    void stagePreview(const PresentationFrame &frame, const QString &slideId, const std::optional<QString> &slotKey);
    void clearPreview();
    void resetSelectionAndPreview();
    void selectOutputChannel(PresentationOutputChannel channel);
    void markLiveSlot(const std::optional<QString> &slotKey);

    // Takes the preview live on the channel with a fresh activation token;
    // lifts the channel's black-out. Nothing without a preview.
    void goLive(const PendingTransitionMetadata &transition,
                PresentationOutputChannel channel = PresentationOutputChannel::audience);
    // Puts the frame live (keeping a non-empty token) and lifts the black-out.
    void setLiveFrame(const PresentationFrame &frame, const std::optional<QString> &slideId,
                      const std::optional<QString> &slotKey, const std::optional<PendingTransitionMetadata> &transition,
                      PresentationOutputChannel channel = PresentationOutputChannel::audience);
    void clearLive(PresentationOutputChannel channel);
    // Stashes what is live (a second black-out keeps the first stash) and puts
    // the black frame live.
    void blackOut(PresentationOutputChannel channel, const PresentationFrame &blackFrame, const QString &slideId);
    // Brings the stashed scene back, or empties the channel when nothing was
    // live before the black. Nothing without a stash.
    void releaseBlack(PresentationOutputChannel channel, const std::optional<PendingTransitionMetadata> &transition);

    // The library session key changed: a switch from one library to another
    // drops selection and preview; live scenes and stashes survive.
    void onLibrarySessionKeyChanged(const std::optional<QString> &key);

signals:
    void changed();

private:
    void assign(PresentationRuntimeState next);
    QString freshToken();
    void liveWrite(std::map<PresentationOutputChannel, BlackoutStash> blackouts, PresentationOutputChannel channel,
                   const PresentationFrame &frame, const std::optional<QString> &slideId,
                   const std::optional<QString> &slotKey, const std::optional<PendingTransitionMetadata> &transition);

    core::Clock &m_clock;
    PresentationRuntimeState m_state;
    std::int64_t m_lastTokenUs = 0;
    std::optional<QString> m_librarySessionKey;
};

} // namespace tavix::live

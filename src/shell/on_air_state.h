#pragma once
// Whether anything is on air, and what the on-air strip says about it.
//
// Anything on air: a live slide, an active output scene on either
// channel, or an audience layer that shows something (a visible message, a
// prop, a media item, a live frame; never the announcement layer). Library
// switching and deletion wait or refuse while it is true.
//
// Threads: UI thread only.
#include "core/library/library_services.h"
#include "live/audience_layers.h"
#include "live/presentation_runtime.h"

namespace tavix::shell {

bool isAnythingOnAir(const live::PresentationRuntimeState &runtime, const live::AudienceLayerState &layers);

// How long the output has been on air without a break, measured on the
// production runtime's one-second instants (no timer of its own).
class OnAirClock {
public:
    // Not on air: forgets the start and answers none. On air: the start is
    // the first instant seen on air; answers the time since, never negative.
    std::optional<std::int64_t> update(bool onAir, std::int64_t nowMs);
    std::optional<std::int64_t> startedAtMs() const { return m_startedAtMs; }

private:
    std::optional<std::int64_t> m_startedAtMs;
};

// "01:02:05"; hours grow past two digits ("100:00:00").
QString formatOnAirElapsed(std::int64_t elapsedMs);
// "Audience", "Stage" or "Audience · Stage" for the channels with an active
// scene; "Audience" for none.
QString onAirOutputsLabel(const std::map<live::PresentationOutputChannel, live::ActiveOutputScene> &channels);

// The live slide's video: its duration and how far it has played (0..1).
struct OnAirVideoState {
    std::optional<std::int64_t> durationMs;
    std::optional<double> progress;
};
struct OnAirLabels {
    QString headline;
    QString detail;
    bool operator==(const OnAirLabels &) const = default;
};
// The strip's two texts: the open presentation's title and "name · slide n
// of count" when the live frame is a slot of it; else the slide's name (or
// "On air") over the video text or the frame's label.
OnAirLabels onAirLabels(int slotCount, const std::optional<live::PresentationFrame> &frame,
                        std::optional<int> slotNumber, const QString &title,
                        const std::optional<OnAirVideoState> &video);

// The answer kept current from the runtime and the audience layers.
class RuntimeOnAirMonitor final : public core::OnAirMonitor {
    Q_OBJECT
public:
    // Both must outlive the monitor.
    RuntimeOnAirMonitor(const live::PresentationRuntimeController &runtime, const live::AudienceLayerController &layers,
                        QObject *parent = nullptr);
    bool isAnythingOnAir() const override { return m_onAir; }

private:
    void update();

    const live::PresentationRuntimeController &m_runtime;
    const live::AudienceLayerController &m_layers;
    bool m_onAir = false;
};

} // namespace tavix::shell

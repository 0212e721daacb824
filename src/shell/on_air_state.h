#pragma once
// Whether anything is on air: a live slide, an active output scene on either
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

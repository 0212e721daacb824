#include "shell/on_air_state.h"

namespace tavix::shell {

bool isAnythingOnAir(const live::PresentationRuntimeState &runtime, const live::AudienceLayerState &layers)
{
    if (runtime.liveSlideId || !runtime.activeOutputSceneByChannel.empty())
        return true;
    // A message counts only while shown; a prop whatever its visibility; the
    // media layer whenever it holds an item; a live frame even without text.
    if (layers.message && layers.messageVisible)
        return true;
    if (layers.props || layers.media)
        return true;
    return runtime.liveContent.has_value();
}

RuntimeOnAirMonitor::RuntimeOnAirMonitor(const live::PresentationRuntimeController &runtime,
                                         const live::AudienceLayerController &layers, QObject *parent)
    : core::OnAirMonitor(parent), m_runtime(runtime), m_layers(layers)
{
    m_onAir = shell::isAnythingOnAir(runtime.state(), layers.state());
    connect(&runtime, &live::PresentationRuntimeController::changed, this, &RuntimeOnAirMonitor::update);
    connect(&layers, &live::AudienceLayerController::changed, this, &RuntimeOnAirMonitor::update);
}

void RuntimeOnAirMonitor::update()
{
    const bool onAir = shell::isAnythingOnAir(m_runtime.state(), m_layers.state());
    if (onAir == m_onAir)
        return;
    m_onAir = onAir;
    emit anythingOnAirChanged(onAir);
}

} // namespace tavix::shell

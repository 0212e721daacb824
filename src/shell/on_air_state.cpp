/*
 * Decides whether anything reaches the audience and turns the on-air state into the strip's texts.
 * isAnythingOnAir reads the runtime first and then the inspector's layer list. The clock keeps
 * only its start and is fed instants by its caller; the formatters are plain functions of their
 * inputs. RuntimeOnAirMonitor caches the answer, recomputes it on every runtime or layer change
 * and signals only when it flips.
 */
#include "shell/on_air_state.h"

#include "core/utils.h"
#include "shell/output_inspector.h"
#include "shell/show_workspace_model.h"

#include <algorithm>

namespace tavix::shell {

bool isAnythingOnAir(const live::PresentationRuntimeState &runtime, const live::AudienceLayerState &layers)
{
    // A live slide or any active output scene settles it without looking at the layers.
    if (runtime.liveSlideId || !runtime.activeOutputSceneByChannel.empty())
        return true;
    // A message counts only while shown; a prop whatever its visibility; the
    // media layer whenever it holds an item; a live frame even without text.
    const QList<InspectorLayer> shown = inspectorLayers(layers, runtime);
    // The inspector list fills text only for layers that show something, and never for
    // announcements.
    return std::any_of(shown.begin(), shown.end(), [](const InspectorLayer &l) { return l.text.has_value(); });
}

std::optional<std::int64_t> OnAirClock::update(bool onAir, std::int64_t nowMs)
{
    if (!onAir) {
        // Leaving air forgets the start, so the next stretch counts from zero.
        m_startedAtMs.reset();
        return std::nullopt;
    }
    if (!m_startedAtMs)
        m_startedAtMs = nowMs;
    // A clock step backwards clamps to 0: start 5000, now 4000 gives 0.
    return std::max<std::int64_t>(0, nowMs - *m_startedAtMs);
}

QString formatOnAirElapsed(std::int64_t elapsedMs)
{
    // Whole seconds only: 3725000 ms is 3725 s, giving "01:02:05"; the width of two pads without
    // cutting, so 360000 s shows "100:00:00".
    const std::int64_t seconds = std::max<std::int64_t>(0, elapsedMs) / 1000;
    const auto two = [](std::int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
}

QString onAirOutputsLabel(const std::map<live::PresentationOutputChannel, live::ActiveOutputScene> &channels)
{
    QStringList parts;
    if (channels.count(live::PresentationOutputChannel::audience))
        parts.append(QStringLiteral("Audience"));
    if (channels.count(live::PresentationOutputChannel::stage))
        parts.append(QStringLiteral("Stage"));
    return parts.isEmpty() ? QStringLiteral("Audience") : parts.join(QStringLiteral(" · "));
}

OnAirLabels onAirLabels(int slotCount, const std::optional<live::PresentationFrame> &frame,
                        std::optional<int> slotNumber, const QString &title,
                        const std::optional<OnAirVideoState> &video)
{
    const QString name = frame ? frame->slideName.trimmed() : QString();
    QString videoText;
    if (video) {
        QStringList parts{QStringLiteral("Video slide")};
        if (video->durationMs) {
            const QString total = formatMediaDuration(*video->durationMs);
            if (video->progress) {
                // Progress is clamped to 0..1: 0.25 of 120000 ms is 30000 ms played.
                const double played = double(*video->durationMs) * std::clamp(*video->progress, 0.0, 1.0);
                parts.append(formatMediaDuration(std::llround(played)) + QStringLiteral(" / ") + total);
            } else {
                parts.append(total);
            }
        }
        videoText = parts.join(QStringLiteral(" · "));
    }
    const QString trimmedTitle = title.trimmed();
    // Without a slot number of at least 1 and a non-blank title, the headline falls back to the
    // slide name.
    if (!slotNumber || *slotNumber < 1 || trimmedTitle.isEmpty()) {
        const QString label = frame ? frame->label.trimmed() : QString();
        return {name.isEmpty() ? QStringLiteral("On air") : name, !videoText.isEmpty() ? videoText : label};
    }
    // Video text replaces the slot text.
    if (!videoText.isEmpty())
        return {trimmedTitle, videoText};
    QStringList parts;
    if (!name.isEmpty())
        parts.append(name);
    parts.append(QStringLiteral("slide %1 of %2").arg(*slotNumber).arg(slotCount));
    return {trimmedTitle, parts.join(QStringLiteral(" · "))};
}

RuntimeOnAirMonitor::RuntimeOnAirMonitor(const live::PresentationRuntimeController &runtime,
                                         const live::AudienceLayerController &layers, QObject *parent)
    : core::OnAirMonitor(parent), m_runtime(runtime), m_layers(layers)
{
    // Initial answer, set without a signal.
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

/*
 * Turns the configured check-in URL into the check-in and update endpoints, and runs the timer
 * loop behind ScheduledService. start() arms one single-shot timer through the injected Clock for
 * the first delay. Each time it fires, it arms the next one for the period and then calls run with
 * the endpoint, so the chain keeps going.
 */
#include "app/background_services.h"

namespace tavix::app {

std::optional<QUrl> checkinEndpointFrom(const QString &configured)
{
    const QString text = configured.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> updateEndpointFrom(const QString &configured)
{
    const QString text = configured.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    QUrl update;
    update.setScheme(url.scheme());
    update.setHost(url.host());
    update.setPort(url.port());
    update.setPath(QStringLiteral("/update"));
    return update;
}

QString configuredCheckinUrl()
{
#ifdef TAVIX_CHECKIN_ENDPOINT_URL
    return QStringLiteral(TAVIX_CHECKIN_ENDPOINT_URL);
#else
    return {};
#endif
}

ScheduledService::ScheduledService(std::optional<QUrl> endpoint, core::Clock &clock, std::int64_t firstDelayMs,
                                   std::int64_t periodMs, Run run)
    : m_endpoint(std::move(endpoint)), m_clock(clock), m_firstDelayMs(firstDelayMs), m_periodMs(periodMs),
      m_run(std::move(run))
{}

void ScheduledService::start()
{
    // The flag is set even when there is no endpoint or run, so a later call never schedules.
    if (std::exchange(m_started, true))
        return;
    if (!m_endpoint || !m_run)
        return;
    schedule(m_firstDelayMs);
}

void ScheduledService::schedule(std::int64_t delayMs)
{
    m_timer = m_clock.singleShot(delayMs, [this] {
        // The next run is planned before this one, so a run that throws or
        // takes long cannot end the schedule.
        schedule(m_periodMs);
        try {
            m_run(*m_endpoint);
        } catch (const std::exception &e) {
            core::devLog(QStringLiteral("Scheduled request failed: ") + QString::fromUtf8(e.what()));
        }
    });
}

} // namespace tavix::app

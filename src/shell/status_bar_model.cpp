/*
 * Turns raw values into status bar labels and the zoom buttons' enabled states, and samples this
 * process's memory. The free functions keep no state. RuntimePerformanceSampler chains single-shot
 * clock timers: start runs sampleNow, which reads, plans the next read 1000 ms later and emits
 * sampled; a failed read drops the timer and emits failed. m_timer being set is what marks the
 * sampler as running.
 */
#include "shell/status_bar_model.h"

#include "core/layout/app_layout_state.h"

#include <QDateTime>
#include <QFile>
#include <cmath>
#include <unistd.h>

namespace tavix::shell {

QString formatPerfMemory(std::optional<std::int64_t> bytes)
{
    constexpr std::int64_t kGiB = 1073741824;
    constexpr double kMiB = 1048576;
    if (!bytes || *bytes <= 0)
        return QStringLiteral("--");
    if (*bytes >= kGiB)
        return QString::number(double(*bytes) / double(kGiB), 'f', 1) + QStringLiteral(" GB");
    return QString::number(std::llround(double(*bytes) / kMiB)) + QStringLiteral(" MB");
}

QString formatStatusClockLabel(std::int64_t epochMs)
{
    const QTime time = QDateTime::fromMSecsSinceEpoch(epochMs).time();
    const int hour = time.hour();
    // Hour 0 shows as 12 AM, 12 as 12 PM, 13 as 1 PM.
    const int twelve = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2:%3 %4")
        .arg(twelve, 2, 10, QChar(u'0'))
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.second(), 2, 10, QChar(u'0'))
        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

double stepThumbnailZoom(double current, bool larger)
{
    // The epsilon keeps a value already on a tenth from being taken as above it: 0.3 times 10 is
    // 3.0000000000000004, floor gives 3, so larger gives 0.4. 0.35 larger gives floor(3.5)+1 = 4,
    // that is 0.4; smaller gives ceil(3.5)-1 = 3, that is 0.3.
    const double tenths = larger ? std::floor(current * 10 + 0.000001) + 1 : std::ceil(current * 10 - 0.000001) - 1;
    return std::clamp(tenths / 10.0, 0.0, 1.0);
}

QString zoomPercentLabel(double value)
{
    // 0.7 gives "70%", 1.25 gives "125%".
    return QString::number(std::llround(value * 100)) + u'%';
}

QString statusContextLabel(const std::optional<QString> &collectionName, const QString &workspaceLabel)
{
    // A blank or whitespace-only collection name falls back to the workspace label.
    const QString name = collectionName ? collectionName->trimmed() : QString();
    return name.isEmpty() ? workspaceLabel.trimmed() : name;
}

ZoomButtons thumbnailZoomButtons(double thumbnailZoom)
{
    // Each button goes off within a millionth of its end.
    return {thumbnailZoom > 0.000001, thumbnailZoom < 0.999999};
}

ZoomButtons interfaceZoomButtons(double zoomLevel)
{
    // A hair of slack: 0.7 reached by ten steps of 0.1 is not exactly 0.7.
    return {zoomLevel > core::layout_limits::kZoomMin + 1e-9, zoomLevel < core::layout_limits::kZoomMax - 1e-9};
}

RuntimePerformanceSampler::RuntimePerformanceSampler(core::Clock &clock,
                                                     std::function<std::optional<std::int64_t>()> readResidentBytes,
                                                     QObject *parent)
    : QObject(parent), m_clock(clock), m_read(std::move(readResidentBytes))
{
    // An empty function would throw when called, so the statm reader takes its place.
    if (!m_read)
        m_read = &RuntimePerformanceSampler::readProcessResidentBytes;
}

RuntimePerformanceSampler::~RuntimePerformanceSampler() = default;

void RuntimePerformanceSampler::start()
{
    // A second start makes no second read and no second chain of timers.
    if (m_timer)
        return;
    sampleNow();
}

void RuntimePerformanceSampler::stop()
{
    // isRunning reads false after this.
    m_timer.reset();
}

void RuntimePerformanceSampler::sampleNow()
{
    const auto bytes = m_read();
    if (!bytes) {
        m_timer.reset();
        emit failed();
        return;
    }
    // The next read is planned before anyone hears of this one, so a
    // listener that stops the sampler stops it for good.
    m_timer = m_clock.singleShot(1000, [this] { sampleNow(); });
    emit sampled({std::nullopt, std::nullopt, *bytes});
}

std::optional<std::int64_t> RuntimePerformanceSampler::readProcessResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The second field of statm is the resident page count; simplified drops the trailing newline
    // and repeated spaces first.
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qlonglong pages = fields.at(1).toLongLong(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!ok || pageSize <= 0)
        return std::nullopt;
    // For example 2000 pages of 4096 bytes give 8192000 bytes.
    return std::int64_t(pages) * pageSize;
}

} // namespace tavix::shell

#pragma once
// What the status bar shows: the wall clock, where the operator is working,
// the program's resident memory, and the two zoom controls' values and
// limits. The memory is sampled once a second while someone listens.
//
// Threads: UI thread only.
#include "core/clock.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tavix::shell {

inline constexpr double kStatusBarHeight = 28;

// "--" for none or not above 0; from 1 GiB "1.5 GB" (one decimal); below
// that whole megabytes, "700 MB".
QString formatPerfMemory(std::optional<std::int64_t> bytes);
// The local time on a 12-hour clock: "09:05:07 AM", "12:30:00 AM".
QString formatStatusClockLabel(std::int64_t epochMs);
// The next tenth up (larger) or down, within 0..1 (0.35 larger gives 0.4).
double stepThumbnailZoom(double current, bool larger);
// "<n>%" of a 0..1 (or 0.7..1.4) zoom value.
QString zoomPercentLabel(double value);
// The open collection's trimmed name, else the trimmed library label.
QString statusContextLabel(const std::optional<QString> &collectionName, const QString &workspaceLabel);

struct ZoomButtons {
    bool canDecrease = false;
    bool canIncrease = false;
    bool operator==(const ZoomButtons &) const = default;
};
ZoomButtons thumbnailZoomButtons(double thumbnailZoom);
ZoomButtons interfaceZoomButtons(double zoomLevel);

// One reading of the program's own use of the machine. Only memory is
// measured; CPU and GPU show "--".
struct RuntimePerformanceSample {
    std::optional<double> cpuLoad;
    std::optional<double> gpuLoad;
    std::optional<std::int64_t> memoryBytes;
};

// Reads the resident set size of this process once a second, the first at
// start(), until stop(). A read that fails ends the sampling with failed().
class RuntimePerformanceSampler : public QObject {
    Q_OBJECT
public:
    // `readResidentBytes` returns none when it cannot read; empty uses
    // /proc/self/statm.
    explicit RuntimePerformanceSampler(core::Clock &clock,
                                       std::function<std::optional<std::int64_t>()> readResidentBytes = {},
                                       QObject *parent = nullptr);
    ~RuntimePerformanceSampler() override;

    void start();
    void stop();
    bool isRunning() const { return m_timer != nullptr; }

    // The resident set size of this process from /proc/self/statm.
    static std::optional<std::int64_t> readProcessResidentBytes();

signals:
    void sampled(const tavix::shell::RuntimePerformanceSample &sample);
    void failed();

private:
    void sampleNow();

    core::Clock &m_clock;
    std::function<std::optional<std::int64_t>()> m_read;
    std::unique_ptr<core::Clock::Timer> m_timer;
};

} // namespace tavix::shell

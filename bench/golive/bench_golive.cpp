// Go-live latency: from ServiceTransportController::goLive in this process to
// the output process's "output.framePainted" report of that activation token
// (its first paint of the new slide), over 200 go-lives with a cut and with a
// 320 ms fade; the output process's ready time from its start; its resident
// memory.
//
// The waits run the event loop as the program does, without the 10 ms sleeps
// between checks of QTest::qWaitFor, which held back the debounce timer and
// the painted report by up to that much. TAVIX_GOLIVE_PROGRAM names another
// `tavix` to start as the output process (an earlier build, to compare).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb bench_golive [go-lives]
#include "e2e/output_harness.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavix;
using namespace tavix::e2e;

namespace {

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(
        std::clamp(p * static_cast<double>(v.size() - 1) + 0.5, 0.0, static_cast<double>(v.size() - 1)));
    return v[i];
}

// Runs the event loop until condition holds, waking for every event.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake; // an event at the deadline at the latest
    wake.setSingleShot(true);
    wake.start(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QString outputProgram()
{
    const QString other = qEnvironmentVariable("TAVIX_GOLIVE_PROGRAM");
    return other.isEmpty() ? QStringLiteral(TAVIX_EXECUTABLE) : other;
}

bool run(const char *name, int fadeMs, int count)
{
    OutputHarness h(outputProgram(), fadeMs);
    if (!h.assignAudienceDisplay()) {
        std::printf("%s: no display\n", name);
        return false;
    }
    if (!h.openAudience(20000)) {
        std::printf("%s: the output window did not open: %s\n", name,
                    qPrintable(h.coordinator->outputErrorFor(live::ManagedOutputRole::audience).value_or("?")));
        return false;
    }
    const std::int64_t activeAtUs = nowUs();
    const LaunchedChild child = h.launched.value(0);

    std::vector<double> latenciesMs;
    int missed = 0;
    for (int i = 0; i < count; ++i) {
        const auto slide = h.decks.deck->slides.value(i % 2);
        auto staged = h.transport.selectAndPreviewSlide(slide, false);
        waitUntil([&] { return staged.isFinished(); }, 5000);
        const std::int64_t t0 = nowUs();
        auto live = h.transport.goLive();
        waitUntil([&] { return live.isFinished(); }, 5000);
        const auto token = h.runtime.state().liveContent ? h.runtime.state().liveContent->activationToken : QString();
        if (!waitUntil([&] { return h.paintedFor(token).has_value(); }, 3000)) {
            ++missed;
            continue;
        }
        latenciesMs.push_back((h.paintedFor(token)->paintedAtUs - t0) / 1000.0);
        // Let a fade finish before the next change.
        QTest::qWait(fadeMs > 0 ? fadeMs + 50 : 20);
    }
    const qint64 rssKb = residentKb(child.pid);
    std::printf("%s: go-lives %zu (missed %d): p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", name, latenciesMs.size(),
                missed, percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.95),
                latenciesMs.empty() ? 0.0 : *std::max_element(latenciesMs.begin(), latenciesMs.end()));
    std::printf("%s: output window ready %.0f ms after its process started; output process RSS %lld kB\n", name,
                (activeAtUs - child.startedAtUs) / 1000.0, static_cast<long long>(rssKb));
    std::fflush(stdout);
    return missed == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    std::printf("platform %s, %d go-lives per run\n", qPrintable(QGuiApplication::platformName()), count);
    const bool cut = run("cut", 0, count);
    const bool fade = run("fade 320 ms", 320, count);
    return cut && fade ? 0 : 1;
}

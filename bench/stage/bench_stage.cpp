// Stage display paint timings on one core at 1920 x 1080: the speaker and
// band layouts in flow mode (current and next stacked and fitted together)
// with clock, countdown, progress and a booth message. Cold: the text-fit
// cache is cleared before each frame (a new slide); warm: the clock ticks
// over an unchanged slide. Prints median and p95 in milliseconds; the goal is
// under 8 ms per frame.
#include "core/fonts/shipped_fonts.h"
#include "live/stage_display.h"
#include "live/stage_layout_library.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace tavix;
using namespace tavix::live;

namespace {

struct Figures {
    double median;
    double p95;
};

// One untimed warm-up call comes first. With 60 runs, the median is index 30 and p95 is index
// floor(57.0) = 57; with 120 runs they are 60 and 114.
Figures measure(int runs, const std::function<void()> &work)
{
    std::vector<double> ms;
    work(); // warm-up
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))]};
}

void print(const char *name, Figures f)
{
    QTextStream(stdout) << QStringLiteral("%1: median %2, p95 %3 ms per frame\n")
                               .arg(QLatin1String(name))
                               .arg(f.median, 0, 'f', 3)
                               .arg(f.p95, 0, 'f', 3);
}

// A fixed stage-confidence scene: four lyric lines, a two-line subtitle, a visible booth message,
// and current and next names with ARGB colours. The layout comes from the built-in preset.
ManagedOutputScene scene(StageLayoutPreset preset)
{
    ManagedOutputScene s;
    s.role = ManagedOutputRole::stage;
    s.kind = ManagedOutputSceneKind::stageConfidence;
    s.title = QStringLiteral("Sunday Service");
    s.body = QStringLiteral("When peace like a river attendeth my way\nWhen sorrows like sea billows roll\n"
                            "Whatever my lot, Thou hast taught me to say\nIt is well, it is well with my soul");
    s.subtitle = QStringLiteral("It is well with my soul\nIt is well, it is well with my soul");
    s.timerLabel = QStringLiteral("12:34");
    s.overlayMessage = QStringLiteral("Two more songs, then the offering");
    s.overlayVisible = true;
    s.stageSettings = builtInStageLayout(preset);
    s.stageLook.currentName = QStringLiteral("Verse 1");
    s.stageLook.currentColor = 0xFF4BA3FF;
    s.stageLook.nextName = QStringLiteral("Chorus");
    s.stageLook.nextColor = 0xFFFFB224;
    s.stageLook.slideIndex = 3;
    s.stageLook.slideCount = 12;
    s.stageLook.clockLabel = QStringLiteral("10:41");
    s.stageLook.timerName = QStringLiteral("Service");
    s.stageLook.timerEndsLabel = QStringLiteral("Ends 11:15");
    s.stageLook.messageSentLabel = QStringLiteral("10:40");
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    core::registerShippedFonts();
    // One premultiplied 1920 x 1080 image is painted into for every frame of both layouts.
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRectF box(0, 0, 1920, 1080);
    // The speaker figures use the presenter preset, and the band figures use the currentNext
    // preset.
    for (const auto &[name, preset] :
         {std::pair{"speaker", StageLayoutPreset::presenter}, std::pair{"band", StageLayoutPreset::currentNext}}) {
        const ManagedOutputScene s = scene(preset);
        int tick = 0;
        // Each call copies the scene and sets the clock to "10:00" through "10:59", using tick %
        // 60 padded to two digits. Successive frames differ only in the clock.
        const auto paint = [&] {
            ManagedOutputScene next = s;
            next.stageLook.clockLabel = QStringLiteral("10:%1").arg(tick++ % 60, 2, 10, QLatin1Char('0'));
            QPainter p(&frame);
            paintStageDisplay(p, box, next);
        };
        // Clearing the fit cache before each paint makes every timed frame redo the text fitting,
        // as a new slide would.
        print(QStringLiteral("stage %1 1080p flow, cold fit").arg(QLatin1String(name)).toUtf8().constData(),
              measure(60, [&] {
                  clearStageFitCache();
                  paint();
              }));
        // The warm run keeps the cache that the cold run left behind, and ticks the clock for 120
        // frames.
        print(QStringLiteral("stage %1 1080p flow, warm").arg(QLatin1String(name)).toUtf8().constData(),
              measure(120, paint));
    }
    return 0;
}

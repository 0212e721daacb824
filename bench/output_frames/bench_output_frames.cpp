// Frame times of the drawn audience output: 1080p fade and slide-left
// transitions painted in software into a QImage at 60 Hz steps, and the
// off-screen frame renderer's cost per format. Prints figures.
#include "core/fonts/shipped_fonts.h"
#include "live/managed_output_frame_renderer.h"
#include "output/drawn_output_content.h"
#include "slides/slide.h"
#include "slides/slide_element.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tavix;

namespace {

// Time moves only when the benchmark says so.
class SteppedClock final : public core::Clock {
public:
    // nowMs only reports m_now, so the drawn content sees time move solely through advance(), and
    // every timed paint in the transition loop lands exactly 16 ms after the one before it.
    std::int64_t nowMs() const override { return m_now; }
    // No timer is returned and the callback is dropped, so nothing scheduled through this clock
    // ever runs; the benchmark drives the transition by painting and advancing instead.
    std::unique_ptr<Timer> singleShot(std::int64_t, std::function<void()>) override { return nullptr; }
    void advance(std::int64_t ms) { m_now += ms; }

private:
    std::int64_t m_now = 1'700'000'000'000;
};

// Builds a slide with the given id, background colour and picture, holding one text element whose
// id is the slide id plus "-t", so two slides built here never share element ids.
slides::Slide benchSlide(const QString &id, std::int64_t colour, const QString &picture, const QString &text)
{
    slides::Slide slide = slides::Slide::create(0);
    slide.id = id;
    slide.background.colorValue = colour;
    slide.background.imagePath = picture;
    auto element = std::make_shared<slides::TextSlideElement>();
    element->id = id + QStringLiteral("-t");
    element->text = text;
    element->rect = {0.08, 0.25, 0.84, 0.5};
    slide.elements = {element};
    return slide;
}

// over counts frames above 16.7 ms, about one 60 Hz frame; frames counts only the timed frames
// passed to summarise, and the transition loop keeps first frames out of those.
struct Figures {
    double p50 = 0, p95 = 0, max = 0;
    int over = 0;
    int frames = 0;
    double firstFrameP50 = 0; // the frame that paints the incoming scene
};

// The vector is taken by value, so sorting leaves the caller's copy untouched; an empty input
// returns every figure at zero.
Figures summarise(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.frames = int(ms.size());
    // Upper median: for 36 frames this is index 18, the 19th smallest.
    f.p50 = ms[ms.size() / 2];
    // Index floor(size × 0.95), clamped to the last element: 36 frames give index 34, one frame
    // gives index 0.
    f.p95 = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    f.max = ms.back();
    f.over = int(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 16.7; }));
    return f;
}

// preloaded: the first configure carries the incoming slide in its preload
// list and the window prepares it while idle, as between two go-lives.
Figures runTransition(live::PresentationTransitionType type, const QString &picture, int rounds, bool preloaded = false)
{
    // A fresh clock per call, so each transition type starts from the same time.
    SteppedClock clock;
    std::vector<double> times;
    std::vector<double> firstFrames;
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QString lyric = QStringLiteral("Amazing grace how sweet the sound\nthat saved a wretch like me");
    // Each round starts from a new DrawnOutputContent, and the first and incoming slides are
    // rebuilt each time.
    for (int round = 0; round < rounds; ++round) {
        output::DrawnOutputContent content(live::ManagedOutputRole::audience, clock);
        output::OutputConfigure a;
        a.slide = benchSlide(QStringLiteral("a"), 0xFF1E3A8A, picture, lyric);
        a.activationToken = QStringLiteral("1");
        a.slidesLayerActive = true;
        a.transition = {type, 600};
        // b is copied before a's preload list is set, so b shares a's layer flag and 600 ms
        // transition and differs only in slide and token; b carries no preload.
        output::OutputConfigure b = a;
        b.slide = benchSlide(QStringLiteral("b"), 0xFFB45309, picture, lyric.toUpper());
        b.activationToken = QStringLiteral("2");
        if (preloaded)
            a.preloadSlides = {b.slide.value()};
        content.apply(a);
        {
            // The idle picture of the first slide, as a window shows it.
            QPainter painter(&target);
            content.paint(painter, QRectF(0, 0, 1920, 1080));
        }
        // Drains all preparation work before the transition starts, so none of it falls inside the
        // timed frames.
        while (content.prepareAhead()) {
        }
        content.apply(b);
        QElapsedTimer timer;
        bool first = true;
        // A 600 ms transition at 16 ms steps spans about 38 paints per round; the content itself
        // decides when the animation is over.
        while (content.isAnimating()) {
            // The timer is restarted per frame, so it covers only opening the painter, the paint
            // and ending it, not the clock step.
            timer.start();
            QPainter painter(&target);
            content.paint(painter, QRectF(0, 0, 1920, 1080));
            // Ending the painter before the timer is read keeps the painter's finishing work
            // inside the figure.
            painter.end();
            const double ms = timer.nsecsElapsed() / 1e6;
            // The first paint after apply(b) is where the incoming scene is first drawn, so it is
            // kept apart from the steady frames.
            if (first)
                firstFrames.push_back(ms);
            else
                times.push_back(ms);
            first = false;
            // The clock advances after the paint, so the first paint happens at the same instant b
            // was applied.
            clock.advance(16);
        }
    }
    Figures f = summarise(times);
    // Only the median of the first frames is kept; p95 and max describe the later frames alone.
    f.firstFrameP50 = summarise(firstFrames).p50;
    return f;
}

void printTransition(const char *name, const Figures &f)
{
    std::printf("%-12s frames %4d  p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms  over 16.7 ms: %d"
                "  (first frame, incoming scene painted: p50 %6.2f ms)\n",
                name, f.frames, f.p50, f.p95, f.max, f.over, f.firstFrameP50);
}

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform the caller chose and falls back to offscreen otherwise.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Fonts are registered before any text is laid out, so every figure uses the same typefaces.
    core::registerShippedFonts();
    QTemporaryDir dir;
    // A 1920 × 1080 background picture so the slides decode and scale one.
    QImage picture(1920, 1080, QImage::Format_RGB32);
    // A full-size gradient gives a PNG that must really be decoded and scaled, unlike a flat fill.
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qRgb(x * 255 / 1920, y * 255 / 1080, 128);
    }
    const QString picturePath = dir.filePath(QStringLiteral("background.png"));
    picture.save(picturePath, "PNG");

    constexpr int kRounds = 5;
    std::printf("Drawn output transitions, 1920x1080 software, 600 ms at 16 ms steps, %d rounds\n", kRounds);
    printTransition("fade", runTransition(live::PresentationTransitionType::fade, picturePath, kRounds));
    printTransition("slide-left", runTransition(live::PresentationTransitionType::slideLeft, picturePath, kRounds));
    printTransition("fade, incoming slide prepared ahead",
                    runTransition(live::PresentationTransitionType::fade, picturePath, kRounds, true));

    live::ManagedOutputScene scene;
    const slides::Slide slide =
        benchSlide(QStringLiteral("s"), 0xFF1E3A8A, picturePath, QStringLiteral("Amazing grace how sweet the sound"));
    // The frame renderer takes the slide as JSON together with its id, unlike DrawnOutputContent,
    // which takes the Slide itself.
    scene.slide = slide.toJson();
    scene.slideId = slide.id;
    scene.messageLayer =
        live::AudienceMessageLayerContent{QStringLiteral("Please silence your phones"), {}, {}, {}, "m"};
    // One renderer serves every format in turn, which is why each format gets its own untimed
    // warm-up call.
    live::PaintedManagedOutputFrameRenderer renderer;
    {
        // A settled window repainted (an expose): one scene painted afresh.
        SteppedClock clock;
        output::DrawnOutputContent content(live::ManagedOutputRole::audience, clock);
        output::OutputConfigure c;
        c.slide = slide;
        c.activationToken = QStringLiteral("1");
        c.slidesLayerActive = true;
        content.apply(c);
        QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> times;
        QElapsedTimer timer;
        // Twenty paints of unchanged content with the clock never moved, so each paint shows the
        // same settled scene.
        for (int i = 0; i < 20; ++i) {
            timer.start();
            QPainter painter(&target);
            content.paint(painter, QRectF(0, 0, 1920, 1080));
            painter.end();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        const Figures f = summarise(times);
        std::printf("Settled window repaint     p50 %6.2f ms  p95 %6.2f ms\n", f.p50, f.p95);
    }
    std::printf("Frame renderer, one scene (slide with picture, message), 30 frames each\n");
    const struct {
        const char *name;
        live::ManagedOutputFrameFormat format;
        QSizeF size;
    } formats[] = {
        {"png 1920x1080", live::ManagedOutputFrameFormat::png, {1920, 1080}},
        {"rgba 1920x1080", live::ManagedOutputFrameFormat::rgba8888, {1920, 1080}},
        {"bgra 1920x1080", live::ManagedOutputFrameFormat::bgra8888, {1920, 1080}},
        {"rgba 1280x720", live::ManagedOutputFrameFormat::rgba8888, {1280, 720}},
        {"rgba 960x540", live::ManagedOutputFrameFormat::rgba8888, {960, 540}},
    };
    for (const auto &f : formats) {
        // This call is left out of the times, so first-use work for this format and size does not
        // count.
        renderer.renderSceneFrame(scene, f.format, f.size, false); // warm the caches
        std::vector<double> times;
        QElapsedTimer timer;
        for (int i = 0; i < 30; ++i) {
            timer.start();
            const auto frame = renderer.renderSceneFrame(scene, f.format, f.size, false);
            times.push_back(timer.nsecsElapsed() / 1e6);
            // A missing frame is reported, but its time is still recorded.
            if (!frame)
                std::printf("  no frame!\n");
        }
        const Figures s = summarise(times);
        std::printf("%-16s p50 %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", f.name, s.p50, s.p95, s.max);
    }
    return 0;
}

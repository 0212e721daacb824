// Slide painter timings on one core: a 1080p slide with a background picture
// and ten elements, a text-heavy lyric slide with auto-fit (cold: fit cache
// cleared before each frame; warm: cached), and 200 thumbnails at 192x108.
// Prints median and p95 in milliseconds.
#include "core/fonts/shipped_fonts.h"
#include "core/media/media_presence.h"
#include "slides/slide_canvas.h"
#include "slides/text_layout.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <functional>
#include <vector>

using namespace tavix;
using namespace tavix::slides;

namespace {

// Both are milliseconds, taken from the sorted times of one measure call.
struct Figures {
    double median;
    double p95;
};

// Runs work once untimed, then times each of runs calls separately; runs must be at least one, as
// the result indexes the sorted times.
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
    // For 200 runs the median is index 100 and p95 is index 190.
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))]};
}

// unit defaults to per-frame times; the thumbnail batch passes its own units.
void print(const char *name, Figures f, const char *unit = "ms per frame")
{
    QTextStream(stdout) << QStringLiteral("%1: median %2, p95 %3 %4\n")
                               .arg(QLatin1String(name))
                               .arg(f.median, 0, 'f', 3)
                               .arg(f.p95, 0, 'f', 3)
                               .arg(QLatin1String(unit));
}

TextSlideElement text(const QString &id, const QString &content, SlideRect rect, double size)
{
    TextSlideElement e;
    e.id = id;
    e.text = content;
    e.rect = rect;
    e.fontSize = size;
    return e;
}

// Eight numbered lines of one verse, joined with newlines, so the lyric slide has many lines to
// fit.
QString lyric(int verse)
{
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines
            << QStringLiteral("Verse %1 line %2: great is thy faithfulness, morning by morning").arg(verse).arg(i + 1);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char **argv)
{
    // Only sets offscreen when the caller has not chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    core::registerShippedFonts();

    QTemporaryDir dir;
    const QString backdrop = dir.filePath(QStringLiteral("backdrop.jpg"));
    const QString photo = dir.filePath(QStringLiteral("photo.png"));
    {
        // A 3840 × 2160 backdrop, so each 1080p paint must scale the picture down; it is saved as
        // JPEG at quality 85.
        QImage big(3840, 2160, QImage::Format_RGB32);
        QPainter p(&big);
        QLinearGradient g(0, 0, 3840, 2160);
        g.setColorAt(0, QColor(20, 40, 90));
        g.setColorAt(1, QColor(200, 90, 40));
        p.fillRect(big.rect(), g);
        p.end();
        big.save(backdrop, "JPG", 85);
        QImage small(800, 600, QImage::Format_RGB32);
        small.fill(QColor(90, 160, 90));
        small.save(photo);
    }

    // The callback answers true for every path, so each picture file is treated as present.
    core::MediaPresence presence(core::SystemClock::instance(), [](const QString &) { return true; });

    SlideCanvas full;
    full.presence = &presence;
    full.slide.background.imagePath = backdrop;
    // Four texts stacked 0.12 apart vertically, each 0.1 high, so they do not overlap.
    for (int i = 0; i < 4; ++i)
        full.slide.elements.append(
            makeElement(text(QStringLiteral("t%1").arg(i), QStringLiteral("Welcome to the evening service"),
                             {0.05, 0.05 + i * 0.12, 0.5, 0.1}, 48)));
    for (int i = 0; i < 2; ++i) {
        ImageSlideElement image;
        image.id = QStringLiteral("i%1").arg(i);
        image.filePath = photo;
        image.rect = {0.6, 0.05 + i * 0.45, 0.35, 0.4};
        image.cornerRadius = 24;
        // The first picture stays upright and the second is turned by 0.1, which the per-kind rows
        // below time apart.
        image.rotation = i * 0.1;
        full.slide.elements.append(makeElement(image));
    }
    for (int i = 0; i < 4; ++i) {
        ShapeSlideElement shape;
        shape.id = QStringLiteral("s%1").arg(i);
        shape.rect = {0.05 + i * 0.12, 0.7, 0.1, 0.2};
        // Even indexes are rectangles and odd ones ellipses; only the last shape is drawn at 0.7
        // opacity.
        shape.kind = i % 2 ? SlideShapeKind::ellipse : SlideShapeKind::rectangle;
        shape.cornerRadius = 20;
        shape.strokeWidth = 6;
        shape.strokeColorValue = 0xFF000000;
        shape.opacity = i == 3 ? 0.7 : 1.0;
        full.slide.elements.append(makeElement(shape));
    }
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // The painter is destroyed when the lambda returns, which ends painting inside the timed work.
    auto paintInto = [](const SlideCanvas &canvas, QImage &target) {
        QPainter p(&target);
        canvas.paint(p, QRectF(target.rect()));
    };
    print("1080p slide, background picture + 10 elements", measure(200, [&] { paintInto(full, frame); }));
    // Copies keep the same presence pointer, so every variant shares one MediaPresence.
    SlideCanvas backgroundOnly = full;
    backgroundOnly.slide.elements.clear();
    print("  of which the background picture alone", measure(200, [&] { paintInto(backgroundOnly, frame); }));
    SlideCanvas elementsOnly = full;
    elementsOnly.slide.background.imagePath.reset();
    print("  of which the ten elements on a colour", measure(200, [&] { paintInto(elementsOnly, frame); }));
    // The elements by kind, each on a colour.
    const struct {
        const char *name;
        int first;
        int count;
    } kinds[] = {{"    four texts", 0, 4},
                 {"    two rounded pictures, one turned", 4, 2},
                 {"    the upright picture", 4, 1},
                 {"    the turned picture", 5, 1},
                 {"    four outlined shapes", 6, 4}};
    for (const auto &kind : kinds) {
        SlideCanvas some = elementsOnly;
        // Offsets follow the append order above: 0–3 texts, 4–5 pictures, 6–9 shapes.
        some.slide.elements = elementsOnly.slide.elements.mid(kind.first, kind.count);
        print(kind.name, measure(200, [&] { paintInto(some, frame); }));
    }
    {
        SlideCanvas empty = elementsOnly;
        empty.slide.elements.clear();
        print("    the colour alone", measure(200, [&] { paintInto(empty, frame); }));
    }

    SlideCanvas lyrics;
    lyrics.presence = &presence;
    lyrics.slide.elements.append(makeElement(text(QStringLiteral("l"), lyric(1), {0.05, 0.1, 0.9, 0.8}, 72)));
    // The cache is cleared inside the timed work, so its clearing cost is counted in every cold
    // frame too.
    print("1080p lyric slide, auto-fit, fit cache cold", measure(100, [&] {
              clearTextFitCache();
              paintInto(lyrics, frame);
          }));
    print("1080p lyric slide, auto-fit, fit cache warm", measure(200, [&] { paintInto(lyrics, frame); }));

    // Odd indexes hold the lyric slide and even ones the full slide, each with an extra small
    // label, so thumbs[1] is a lyric thumbnail.
    std::vector<SlideCanvas> thumbs(200);
    for (int i = 0; i < 200; ++i) {
        thumbs[i].presence = &presence;
        thumbs[i].mode = SlideCanvasMode::thumbnail;
        thumbs[i].slide = i % 2 ? lyrics.slide : full.slide;
        thumbs[i].slide.elements.append(
            makeElement(text(QStringLiteral("n"), QStringLiteral("Slide %1").arg(i), {0.8, 0.9, 0.2, 0.1}, 24)));
    }
    QImage thumb(192, 108, QImage::Format_ARGB32_Premultiplied);
    // Only ten timed runs, since each run paints all 200 thumbnails.
    const Figures batch = measure(10, [&] {
        for (const SlideCanvas &c : thumbs)
            paintInto(c, thumb);
    });
    print("200 thumbnails 192x108 (whole batch)", batch, "ms per batch");
    // Per-thumbnail figures are the batch figures divided by 200, not separate measurements.
    print("thumbnail 192x108 (batch / 200)", {batch.median / 200, batch.p95 / 200}, "ms per thumbnail");
    print("single thumbnail 192x108, lyric slide", measure(500, [&] { paintInto(thumbs[1], thumb); }));
    return 0;
}

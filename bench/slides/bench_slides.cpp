// Figures for the slide store:
//   1. autosave of one slide in a 200-slide deck while five windows watch the
//      deck: time from the save until all five watchers have the new deck
//      (p50 / p99 over the runs), and the watcher deliveries per save;
//   2. decoding a 500-slide deck: JSON text -> SlideDeck, and reading it back
//      from the database (getDeck).
// Run: bench_slides [--quick]. Files go to a temporary folder.
#include "core/database/tavix_database.h"
#include "slides/sqlite_slides_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace tavix::slides;
using tavix::core::TavixDatabase;

namespace {

// Polls with 1 ms event-loop slices rather than blocking, so watcher callbacks queued to the main
// thread run while the save is pending.
template <class T> T await(QFuture<T> f)
{
    while (!f.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    f.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

// The index is rounded from p * (n - 1), and an empty list yields 0. For 100 runs, p = 0.99 gives
// round(98.01) = 98 and p = 0.5 gives round(49.5 + 0.5) = 50.
double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(std::min<qsizetype>(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5)));
}

// Each slide has four elements: a shape, an image, the element the created slide already had, and
// a text body. That order puts the text body at elements[3], which the autosave edit targets.
// Backgrounds cycle through 20 images via i % 20.
Slide richSlide(int i)
{
    Slide s = Slide::create(i, QStringLiteral("Slide %1").arg(i));
    TextSlideElement body;
    body.text = QStringLiteral("Verse %1\nline two of the verse\nline three").arg(i);
    body.rect = {0.1, 0.6, 0.8, 0.3};
    ImageSlideElement img;
    img.filePath = QStringLiteral("/media/images/bg_%1.jpg").arg(i % 20);
    img.crop = {0.1, 0.0, 0.1, 0.0};
    ShapeSlideElement bar;
    s.elements = {makeElement(bar), makeElement(img), s.elements[0], makeElement(body)};
    s.background.imageMediaKey = QStringLiteral("image_%1").arg(i % 20);
    s.background.imagePath = QStringLiteral("/media/images/bg_%1.jpg").arg(i % 20);
    return s;
}

// The id "deck_bench" is the one benchAutosave watches and updates.
SlideDeck deckOf(int n)
{
    SlideDeck d = SlideDeck::create(QStringLiteral("deck_bench"), QStringLiteral("Bench"));
    for (int i = 0; i < n; ++i)
        d.slides.append(richSlide(i));
    return d;
}

void benchAutosave(const QString &dir, int runs)
{
    auto db = TavixDatabase::openAtPath(dir + QStringLiteral("/autosave.db"), {});
    SqliteSlidesRepository repo(db.get(), QStringLiteral("lib"));
    // The deck is stored before any watcher subscribes.
    await(repo.upsertDeck(deckOf(200)));
    QObject context;
    int deliveries = 0;
    // All five watchers share one context object and one counter. The wait below relies on each
    // watcher getting the current deck once after subscribing.
    for (int w = 0; w < 5; ++w)
        repo.watchDeck(QStringLiteral("deck_bench"), &context, [&](const SlideDeck &) { ++deliveries; });
    while (deliveries < 5)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);

    // Slide 100 is read back from the store and then edited again on every run.
    Slide edited = await(repo.getDeck(QStringLiteral("deck_bench")))->slides[100];
    QList<double> saveMs, settleMs;
    int totalDeliveries = 0;
    for (int r = 0; r < runs; ++r) {
        // The text body's text is replaced with "edit r", so every save carries a change.
        edited = edited.updateElement(edited.elements[3]->id, [r](const SlideElementPtr &e) {
            return makeElement(elementAs<TextSlideElement>(e)->copyWith({.text = QStringLiteral("edit %1").arg(r)}));
        });
        // The counter is reset before the save. saveMs stops when updateSlide's future finishes,
        // and settleMs stops once five deliveries have arrived.
        deliveries = 0;
        QElapsedTimer t;
        t.start();
        await(repo.updateSlide(QStringLiteral("deck_bench"), edited));
        saveMs << t.nsecsElapsed() / 1e6;
        while (deliveries < 5)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        settleMs << t.nsecsElapsed() / 1e6;
        // Let late re-runs (the presentation write re-notifies) finish.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        totalDeliveries += deliveries;
    }
    std::printf("autosave, 200-slide deck, 5 watchers, %d saves:\n", runs);
    std::printf("  save committed (incl. presentation row): p50 %.2f ms  p99 %.2f ms\n", percentile(saveMs, 0.5),
                percentile(saveMs, 0.99));
    std::printf("  all 5 watchers have the new deck:       p50 %.2f ms  p95 %.2f ms  p99 %.2f ms\n",
                percentile(settleMs, 0.5), percentile(settleMs, 0.95), percentile(settleMs, 0.99));
    std::printf("  watcher deliveries per save: %.1f\n", double(totalDeliveries) / runs);
    db->close();
}

void benchDecode(const QString &dir, int runs)
{
    const SlideDeck deck = deckOf(500);
    // The deck is serialised once, so each timed run covers only JSON parsing plus
    // SlideDeck::fromJson.
    const std::string text = deck.toJson().dump();
    QList<double> parseMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const SlideDeck d = SlideDeck::fromJson(OJson::parse(text));
        parseMs << t.nsecsElapsed() / 1e6;
        // Aborts on a wrong slide count, so a broken decode is never reported as a time.
        if (d.slides.size() != 500)
            std::abort();
    }
    auto db = TavixDatabase::openAtPath(dir + QStringLiteral("/decode.db"), {});
    SqliteSlidesRepository repo(db.get(), QStringLiteral("lib"));
    await(repo.upsertDeck(deck));
    QList<double> readMs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Reads the deck stored just above back through the repository.
        const auto d = await(repo.getDeck(deck.id));
        readMs << t.nsecsElapsed() / 1e6;
        if (!d || d->slides.size() != 500)
            std::abort();
    }
    std::printf("decode of a 500-slide deck (%.1f MB of JSON), %d runs:\n", double(text.size()) / 1e6, runs);
    std::printf("  SlideDeck::fromJson(parse): p50 %.2f ms  p99 %.2f ms\n", percentile(parseMs, 0.5),
                percentile(parseMs, 0.99));
    std::printf("  getDeck from the database:  p50 %.2f ms  p99 %.2f ms\n", percentile(readMs, 0.5),
                percentile(readMs, 0.99));
    db->close();
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is built, so the bench needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    QTemporaryDir dir;
    benchAutosave(dir.path(), quick ? 10 : 100);
    benchDecode(dir.path(), quick ? 3 : 20);
    return 0;
}

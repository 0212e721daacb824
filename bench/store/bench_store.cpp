// Figures for the SQLite store:
//   1. open with 0 / 1,000 / 10,000 decks until the first settings read
//      (the open hook checks every deck's presentation at each start);
//   2. latency of a settings write issued right behind a long media search
//      (p50 / p99); the search runs on the read connection;
//   3. searchMedia over 100,000 media rows.
// Run: bench_store [--quick]. Files go to a temporary folder.
#include "core/database/tavix_database.h"
#include "core/settings/general_settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

using namespace tavix::core;

namespace {

// Blocks on waitForFinished without spinning the event loop, unlike the polling waits in the other
// benches.
template <class T> T await(QFuture<T> f)
{
    f.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return f.result();
}

// Sorts first, then rounds the index from p * (n - 1). With 7 runs, p = 0.5 gives round(3.5) = 4
// (integer truncation of 3.5 + 0.5), the fifth-smallest value.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0;
    const qsizetype i = std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values.at(i);
}

// Each deck gets one deck row and one presentation row, both inside a single transaction. The
// database is closed afterwards, so benchOpen always times a fresh open.
void seedDecks(const QString &path, int decks)
{
    auto db = TavixDatabase::openAtPath(path, [] {});
    await(db->run([decks](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < decks; ++i) {
                const QString id = QStringLiteral("deck_%1").arg(i);
                c.insert(SlideDeckValues::insert(id, QStringLiteral("Deck %1").arg(i), 1));
                c.insert(PresentationValues::insert(id, id, QStringLiteral("Deck %1").arg(i),
                                                    QStringLiteral("presentation"), 1, 1,
                                                    OptText(QStringLiteral("library_default"))));
            }
        });
    }));
    db->close();
}

void benchOpen(const QString &folder, int runs)
{
    std::printf("open until first settings read (median of %d runs)\n", runs);
    // Each deck count gets its own folder, so the 0-deck database never contains the decks seeded
    // for the larger counts.
    for (int decks : {0, 1000, 10000}) {
        const QString path = folder + QStringLiteral("/open_%1/tavix.db").arg(decks);
        seedDecks(path, decks);
        QList<double> ms;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            // The time covers opening plus the first settings read; close() falls outside it.
            auto db = TavixDatabase::openAtPath(path, [] {});
            await(getGeneralSettings(*db));
            ms << t.nsecsElapsed() / 1e6;
            db->close();
        }
        std::printf("  %6d decks: %8.2f ms\n", decks, percentile(ms, 0.5));
    }
}

const char *kWords[] = {"sunrise", "ocean",  "mountain", "worship", "grace",  "amazing",   "light",   "river",
                        "forest",  "candle", "cross",    "glory",   "praise", "morning",   "evening", "stars",
                        "clouds",  "bokeh",  "abstract", "motion",  "loop",   "countdown", "welcome", "easter"};

// Words are drawn with replacement, so a name can repeat a word.
QString words(QRandomGenerator &rng, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromLatin1(kWords[rng.bounded(int(std::size(kWords)))]);
    return out.join(QLatin1Char(' '));
}

// The fixed seed 42 gives the same rows on every run. Each name is three words plus its index, and
// each metadata text is eight words. All 100,000 inserts go into one transaction.
void seedMedia(TavixDatabase &db, int rows)
{
    await(db.run([rows](SqlConnection &c) {
        QRandomGenerator rng(42);
        c.transaction([&] {
            for (int i = 0; i < rows; ++i) {
                auto m = MediaItemValues::insert(QStringLiteral("image_%1").arg(i),
                                                 QStringLiteral("/media/images/%1.png").arg(i),
                                                 words(rng, 3) + QStringLiteral(" %1").arg(i), 1, 1);
                m.metadataText = words(rng, 8);
                c.insert(m);
            }
        });
    }));
}

void benchSearch(TavixDatabase &db, int runs)
{
    std::printf("searchMedia over 100,000 rows, limit 50 (p50 / p95 / p99 of %d runs)\n", runs);
    // The queries cover a whole word, "sun" as a prefix of sunrise, two words, the single letter
    // "a" (abstract, amazing and others), and "zzz", which matches no word in the list. The hits
    // printed come from the last run.
    for (const char *query : {"sunrise", "sun", "amazing grace", "a", "zzz"}) {
        QList<double> ms;
        int hits = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            hits = int(await(db.searchMedia(QString::fromLatin1(query), 50)).size());
            ms << t.nsecsElapsed() / 1e6;
        }
        std::printf("  %-14s %8.2f / %8.2f / %8.2f ms (%d hits)\n", query, percentile(ms, 0.5), percentile(ms, 0.95),
                    percentile(ms, 0.99), hits);
    }
}

void benchWriteDuringSearch(TavixDatabase &db, int runs)
{
    // A broad search (most rows match "a"-prefixed words, ranked, limit
    // 1000) is queued, then a settings write right behind it. The write goes
    // to the write connection, the search to the read connection.
    QList<double> searchMs, writeMs, writeAloneMs;
    // The timer starts before the search is queued, so writeMs covers the write's full wait behind
    // it. The search is awaited before the next run, so runs do not overlap.
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        auto search = db.searchMedia(QStringLiteral("a"), 1000);
        auto write = db.setRawAppSetting(QStringLiteral("bench.key"), QString::number(r));
        await(write);
        writeMs << t.nsecsElapsed() / 1e6;
        await(search);
    }
    // Sequential baselines: the same search alone, then the same write with nothing queued ahead
    // of it.
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        await(db.searchMedia(QStringLiteral("a"), 1000));
        searchMs << t.nsecsElapsed() / 1e6;
        t.restart();
        await(db.setRawAppSetting(QStringLiteral("bench.key"), QString::number(r)));
        writeAloneMs << t.nsecsElapsed() / 1e6;
    }
    std::printf("settings write issued behind a long search (%d runs)\n", runs);
    std::printf("  search alone:          p50 %8.2f ms  p95 %8.2f ms  p99 %8.2f ms\n", percentile(searchMs, 0.5),
                percentile(searchMs, 0.95), percentile(searchMs, 0.99));
    std::printf("  write alone:           p50 %8.2f ms  p95 %8.2f ms  p99 %8.2f ms\n", percentile(writeAloneMs, 0.5),
                percentile(writeAloneMs, 0.95), percentile(writeAloneMs, 0.99));
    std::printf("  write behind search:   p50 %8.2f ms  p95 %8.2f ms  p99 %8.2f ms\n", percentile(writeMs, 0.5),
                percentile(writeMs, 0.95), percentile(writeMs, 0.99));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    benchOpen(dir.path(), quick ? 3 : 7);

    auto db = TavixDatabase::openAtPath(dir.filePath(QStringLiteral("media/tavix.db")), [] {});
    QElapsedTimer t;
    t.start();
    // Seeding is timed, and the figure is printed before the search benches run.
    seedMedia(*db, 100000);
    std::printf("seeded 100,000 media rows in %.0f ms\n", t.nsecsElapsed() / 1e6);
    benchSearch(*db, quick ? 10 : 50);
    benchWriteDuringSearch(*db, quick ? 20 : 200);
    db->close();
    return 0;
}

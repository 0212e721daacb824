// Scripture figures: cold install of the shipped translations from the
// build's store and, for comparison, from the decoded bundle (the path taken
// without a store, and by restores), the warm start-up check, parse plus
// resolve of random references, and generation of the longest chapter
// (Psalm 119).
//
// Usage: scripture_bench [bundle path]   (defaults to the build's copy, which
// has the summary and the store beside it)
#include "core/database/bible_installs.h"
#include "core/database/tavix_database.h"
#include "scripture/bible_translation_importer.h"
#include "scripture/scripture_reference_parser.h"
#include "scripture/scripture_reference_resolver.h"
#include "scripture/scripture_slide_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tavix;
using namespace tavix::scripture;

namespace {

// Counts the stored verses of one version by running the query on the database worker and blocking
// on result(). It is also called once before a timer starts, so the schema already exists when
// timing begins.
qint64 verses(core::TavixDatabase &db, const QString &version)
{
    return db.run([version](core::SqlConnection &c) { return core::bible::countVersesForVersion(c, version); })
        .result();
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Nearest rank with no interpolation: the index is floor(p * n), clamped to n - 1. With the 5 warm
// runs, p = 0.5 gives index 2, the middle value.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // With no argument, the build's copy is used. That copy has the summary and the store beside
    // it.
    const QString bundle = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral(TAVIX_SHARE_DIR "/assets/bible/tavix_public_domain_bundle.json");
    QTemporaryDir dir;
    QElapsedTimer t;

    // A bundle path with nothing beside it: decoded and imported.
    const QString bare = dir.filePath("bare.json");
    // The copy sits alone in the temporary folder, so the importer finds nothing beside it and has
    // to decode the bundle.
    QFile::copy(bundle, bare);
    {
        // The scope closes and releases this database before the main one is opened.
        auto fresh = core::TavixDatabase::openAtPath(dir.filePath("from-bundle.db"), {});
        verses(*fresh, "KJV"); // open and create first
        t.start();
        // The importer gets an empty second argument and the bare path. waitForFinished blocks, so
        // the timer covers the whole install.
        BibleTranslationImporter(*fresh, {}, bare).ensureBundledPublicDomainTranslationsInstalled().waitForFinished();
        std::printf("cold install from the decoded bundle (%lld verses): %.0f ms\n",
                    verses(*fresh, "KJV") + verses(*fresh, "WEB"), ms(t));
        fresh->close();
    }

    auto db = core::TavixDatabase::openAtPath(dir.filePath("tavix.db"), {});
    verses(*db, "KJV"); // open and create first
    t.restart();
    // Same install on a fresh database, but through the original bundle path, where a store may
    // sit beside the bundle.
    BibleTranslationImporter(*db, {}, bundle).ensureBundledPublicDomainTranslationsInstalled().waitForFinished();
    std::printf("cold install (KJV %lld + WEB %lld verses, from the store when beside the bundle): %.0f ms\n",
                verses(*db, "KJV"), verses(*db, "WEB"), ms(t));

    std::vector<double> warm;
    // The translations are already installed here, so each run measures only the start-up check.
    // The median of 5 is index 2.
    for (int i = 0; i < 5; ++i) {
        t.restart();
        BibleTranslationImporter(*db, {}, bundle).ensureBundledPublicDomainTranslationsInstalled().waitForFinished();
        warm.push_back(ms(t));
    }
    std::printf("warm start-up check (summary read + counts), median of 5: %.0f ms\n", percentile(warm, 0.5));

    t.restart();
    // Only reading and decoding the bundle is timed here. result() blocks until the load finishes.
    const BibleSeedBundle parsed = BibleTranslationImporter(*db, {}, bundle).loadAssetBundle().result();
    const double readMs = ms(t);
    t.restart();
    // Normalisation runs only to be timed; its return value is dropped.
    for (const BibleTranslationSeed &seed : parsed.translations)
        normalizeBibleTranslation(seed, 0);
    std::printf("reading and decoding the bundle (no longer part of a warm start): %.0f ms, normalising: %.0f ms\n",
                readMs, ms(t));

    const auto &books = ScriptureBookCatalog::instance().books();
    QRandomGenerator rng(119);
    const ScriptureReferenceParser parser;
    const ScriptureReferenceResolver resolver(std::make_shared<DatabaseBibleVerseSource>(*db));
    std::vector<double> lookups;
    int found = 0;
    // Chapters are drawn from 1 to 39 and verses from 1 to 29, because bounded's upper end is
    // exclusive. Many references therefore fall outside real books, and found counts only
    // successful resolves. value() falls back to the book's name when the index is outside the
    // alias list.
    for (int i = 0; i < 10000; ++i) {
        const ScriptureBook &b = books[int(rng.bounded(books.size()))];
        QString text =
            b.aliases.value(int(rng.bounded(b.aliases.size())), b.name) + ' ' + QString::number(rng.bounded(1, 40));
        // Two draws in three add a verse. Half of those add a range end from v to v + 5, so v = 7
        // can give "7-12".
        if (rng.bounded(3) > 0) {
            const int v = int(rng.bounded(1, 30));
            text += ':' + QString::number(v);
            if (rng.bounded(2))
                text += '-' + QString::number(v + int(rng.bounded(0, 6)));
        }
        t.restart();
        const auto parsed = parser.parse(text);
        // A failed parse still records a time, but it covers parsing alone.
        if (parsed.reference) {
            auto r = resolver.resolve(*parsed.reference, QStringLiteral("KJV"));
            r.waitForFinished();
            found += r.result().isSuccess();
        }
        lookups.push_back(ms(t));
    }
    std::printf("parse + resolve of 10000 random references (%d found): p50 %.3f ms, p99 %.3f ms\n", found,
                percentile(lookups, 0.5), percentile(lookups, 0.99));

    // Psalm 119 is resolved once, outside any timing, so the loop below times only slide
    // generation.
    auto passage = resolver.resolve(*parser.parse("Psalm 119").reference, QStringLiteral("KJV"));
    passage.waitForFinished();
    const ScriptureResolvedPassage p = *passage.result().passage;
    const ScriptureSlideGenerator generator;
    std::vector<double> gen;
    qsizetype slides = 0;
    // The median of 20 sorted times is index 10.
    for (int i = 0; i < 20; ++i) {
        t.restart();
        slides = generator.buildSlides(p.verses, p.referenceLabel()).size();
        gen.push_back(ms(t));
    }
    std::printf("generation of Psalm 119 (%lld verses, %lld slides), median of 20: %.2f ms\n",
                qlonglong(p.verses.size()), qlonglong(slides), percentile(gen, 0.5));
    db->close();
    return 0;
}

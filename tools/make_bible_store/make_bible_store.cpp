// Makes the store of the shipped Bible translations from the bundle, after
// checking that the bundle's summary describes it (same SHA-256, same
// translations, same verse counts as the import keeps).
//
// Usage: make_bible_store <bundle.json> <bundle.summary.json> <store.sqlite>
// Exit status 0 when the store was written; 1, with the reason on standard
// error, when the summary does not match or anything fails.
#include "core/database/sql_connection.h"
#include "scripture/bible_translation_importer.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace tavix;
using namespace tavix::scripture;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

QString describe(const BibleBundleSummary &s)
{
    QStringList parts{QStringLiteral("sha256 ") + s.sha256};
    for (const auto &t : s.translations)
        parts << QStringLiteral("%1 %2").arg(t.version).arg(t.verseCount);
    return parts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_bible_store <bundle.json> <bundle.summary.json> <store.sqlite>\n");
        return 1;
    }
    const QString bundlePath = QString::fromLocal8Bit(argv[1]);
    const QString summaryPath = QString::fromLocal8Bit(argv[2]);
    const QString storePath = QString::fromLocal8Bit(argv[3]);
    try {
        const QByteArray bytes = readAll(bundlePath);
        QList<NormalizedBibleTranslation> translations;
        for (const BibleTranslationSeed &seed : BibleSeedBundle::fromBytes(bytes).translations)
            translations.append(normalizeBibleTranslation(seed, 0));
        const BibleBundleSummary actual = BibleBundleSummary::of(bytes, translations);
        const BibleBundleSummary committed = BibleBundleSummary::fromBytes(readAll(summaryPath));
        if (committed != actual) {
            std::fprintf(stderr,
                         "make_bible_store: %s does not describe %s\n  it says: %s\n  the bundle: %s\n"
                         "Run tools/make-bible-bundle.py --summary and commit the result.\n",
                         qPrintable(summaryPath), qPrintable(bundlePath), qPrintable(describe(committed)),
                         qPrintable(describe(actual)));
            return 1;
        }
        // Written aside and renamed, so an interrupted build leaves no half store.
        const QString partial = storePath + QStringLiteral(".partial");
        QFile::remove(partial);
        {
            core::SqlConnection c(partial);
            writeBibleBundleStore(c, actual.sha256, translations);
        }
        QFile::remove(storePath);
        if (!QFile::rename(partial, storePath))
            throw std::runtime_error("cannot move the store into place: " + storePath.toStdString());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_bible_store: %s\n", e.what());
        return 1;
    }
    return 0;
}

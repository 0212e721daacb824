#include "scripture/bible_translation_importer.h"

#include "core/clock.h"
#include "core/database/schema_ops.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "scripture/scripture_book_catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavix::scripture {

namespace {

constexpr int kInsertBatchSize = 500;

[[noreturn]] void seedWrongType(std::string_view key, const char *expected)
{
    throw std::runtime_error("Bible seed value \"" + std::string(key) + "\" is not " + expected + ".");
}

// Counts and numbers: missing or null is 0, a fraction is truncated, values
// beyond the 64-bit range saturate (normalisation then rejects them).
constexpr core::StrictJsonReader kBibleSeedJson{&seedWrongType};

template <class J> BibleSeedVerseRow rowFrom(const J &json)
{
    if (!json.is_object())
        throw std::runtime_error("Bible seed rows must be JSON objects.");
    return {core::jsonText(json, "book"), kBibleSeedJson.integer(json, "chapter", 0),
            kBibleSeedJson.integer(json, "verse", 0), core::jsonText(json, "verse_text")};
}

template <class J> BibleTranslationSeed seedFrom(const J &json)
{
    if (!json.is_object())
        throw std::runtime_error("Bible seed translations must be JSON objects.");
    BibleTranslationSeed seed{core::jsonText(json, "id"),
                              core::jsonText(json, "version"),
                              core::jsonText(json, "display_name"),
                              core::jsonText(json, "source"),
                              core::jsonIsTrue(json, "bundled"),
                              core::jsonIsTrue(json, "public_domain"),
                              {}};
    if (const auto it = json.find("rows"); it != json.end() && it->is_array()) {
        seed.rows.reserve(qsizetype(it->size()));
        for (const auto &row : *it)
            seed.rows.append(rowFrom(row));
    }
    return seed;
}

template <class J> BibleSeedBundle bundleFrom(const J &json)
{
    if (!json.is_object())
        throw core::UserFacingError(QStringLiteral("Bible seed bundle must be a JSON object."));
    BibleSeedBundle bundle;
    if (const auto it = json.find("translations"); it != json.end() && it->is_array()) {
        for (const auto &t : *it)
            bundle.translations.append(seedFrom(t));
    }
    return bundle;
}

QString collapseWhiteSpace(const QString &text)
{
    return text.simplified();
}

QString describeError(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Runs fn on the global thread pool. Unlike QtConcurrent::run, a continuation
// carries any exception through unchanged (not wrapped as unhandled).
template <class F> auto onThreadPool(F fn)
{
    return QtFuture::makeReadyFuture().then(QThreadPool::globalInstance(), std::move(fn));
}

} // namespace

BibleSeedVerseRow BibleSeedVerseRow::fromJson(const OJson &json)
{
    return rowFrom(json);
}
BibleSeedVerseRow BibleSeedVerseRow::fromJson(const nlohmann::json &json)
{
    return rowFrom(json);
}
BibleTranslationSeed BibleTranslationSeed::fromJson(const OJson &json)
{
    return seedFrom(json);
}
BibleTranslationSeed BibleTranslationSeed::fromJson(const nlohmann::json &json)
{
    return seedFrom(json);
}
BibleSeedBundle BibleSeedBundle::fromJson(const OJson &json)
{
    return bundleFrom(json);
}
BibleSeedBundle BibleSeedBundle::fromJson(const nlohmann::json &json)
{
    return bundleFrom(json);
}

BibleSeedBundle BibleSeedBundle::fromBytes(const QByteArray &bytes)
{
    // The unordered variant: key order means nothing here and it parses a
    // large bundle several times faster.
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw core::UserFacingError(QStringLiteral("Bible seed bundle must be a JSON object."));
    return bundleFrom(json);
}

NormalizedBibleTranslation normalizeBibleTranslation(const BibleTranslationSeed &seed, qint64 importedAtMs)
{
    const ScriptureBookCatalog &catalog = ScriptureBookCatalog::instance();
    const QString version = seed.version.trimmed();
    if (version.isEmpty())
        throw core::UserFacingError(QStringLiteral("Bible translation version is required."));
    QString displayName = seed.displayName.trimmed();
    if (displayName.isEmpty())
        displayName = version;

    struct Ordered {
        int bookIndex;
        NormalizedBibleRow row;
    };
    QList<Ordered> ordered;
    ordered.reserve(seed.rows.size());
    // Book names repeat tens of thousands of times; look each spelling up once.
    QHash<QString, const ScriptureBook *> bookBySpelling;
    for (const BibleSeedVerseRow &row : seed.rows) {
        const ScriptureBook *book = bookBySpelling.value(row.book, nullptr);
        if (!book) {
            book = catalog.bookForKey(ScriptureBookCatalog::normalizeBookToken(row.book));
            if (!book)
                throw core::UserFacingError(QStringLiteral("Unknown Bible book \"") + row.book +
                                            QStringLiteral("\" in ") + version + QLatin1Char('.'));
            bookBySpelling.insert(row.book, book);
        }
        // Verse numbers are ints everywhere downstream: larger ones are as
        // invalid as 0.
        constexpr qint64 kMax = std::numeric_limits<int>::max();
        if (row.chapter < 1 || row.verse < 1 || row.chapter > kMax || row.verse > kMax)
            throw core::UserFacingError(QStringLiteral("Invalid chapter/verse ") + QString::number(row.chapter) +
                                        QLatin1Char(':') + QString::number(row.verse) + QStringLiteral(" in ") +
                                        version + QLatin1Char('.'));
        const QString text = collapseWhiteSpace(row.verseText);
        if (text.isEmpty())
            continue;
        ordered.append({catalog.indexOf(book), {book->name, int(row.chapter), int(row.verse), text}});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered &a, const Ordered &b) {
        if (a.bookIndex != b.bookIndex)
            return a.bookIndex < b.bookIndex;
        if (a.row.chapter != b.row.chapter)
            return a.row.chapter < b.row.chapter;
        return a.row.verse < b.row.verse;
    });

    NormalizedBibleTranslation result;
    result.rows.reserve(ordered.size());
    qint64 distinct = 0;
    const Ordered *previous = nullptr;
    for (const Ordered &o : ordered) {
        if (!previous || previous->bookIndex != o.bookIndex || previous->row.chapter != o.row.chapter ||
            previous->row.verse != o.row.verse)
            ++distinct;
        previous = &o;
        result.rows.append(o.row);
    }
    result.distinctVerseCount = distinct;
    result.install = {version,      displayName,       seed.source.trimmed(),
                      seed.bundled, seed.publicDomain, qint64(result.rows.size()),
                      importedAtMs};
    return result;
}

BibleTranslationImporter::BibleTranslationImporter(core::TavixDatabase &db, core::Logger logger, QString assetPath,
                                                   const core::Clock *clock)
    : m_db(&db), m_logger(std::move(logger)), m_assetPath(std::move(assetPath)), m_clock(clock)
{}

QString BibleTranslationImporter::defaultAssetPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tavix/assets/bible/tavix_public_domain_bundle.json"));
}

QFuture<BibleSeedBundle> BibleTranslationImporter::loadAssetBundle()
{
    return onThreadPool([path = m_assetPath]() {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw core::FileSystemError(QStringLiteral("The Bible bundle could not be read."), path,
                                        file.errorString());
        return BibleSeedBundle::fromBytes(file.readAll());
    });
}

QFuture<void> BibleTranslationImporter::importBundle(const BibleSeedBundle &bundle)
{
    const qint64 now = m_clock ? m_clock->nowMs() : core::SystemClock::instance().nowMs();
    core::TavixDatabase *db = m_db;
    core::Logger logger = m_logger;
    return onThreadPool([bundle, now]() {
               QList<NormalizedBibleTranslation> normalized;
               for (const BibleTranslationSeed &seed : bundle.translations)
                   normalized.append(normalizeBibleTranslation(seed, now));
               return normalized;
           })
        .then(
            QtFuture::Launch::Sync,
            [db, logger](const QList<NormalizedBibleTranslation> &normalized) { return store(db, logger, normalized); })
        .unwrap();
}

QFuture<void> BibleTranslationImporter::store(core::TavixDatabase *db, const core::Logger &logger,
                                              const QList<NormalizedBibleTranslation> &translations)
{
    return db->run([translations, logger](core::SqlConnection &c) {
        const QString insertSql =
            QStringLiteral("INSERT OR IGNORE INTO bible_verses (version, book, chapter, verse, verse_text) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)");
        qint64 inserted = 0;
        c.transaction([&] {
            for (const NormalizedBibleTranslation &t : translations) {
                const QString &version = t.install.version;
                const qint64 before = core::bible::countVersesForVersion(c, version);
                for (qsizetype start = 0; start < t.rows.size(); start += kInsertBatchSize) {
                    const qsizetype end = std::min(t.rows.size(), start + kInsertBatchSize);
                    for (qsizetype i = start; i < end; ++i) {
                        const NormalizedBibleRow &r = t.rows[i];
                        c.execute(insertSql, {version, r.book, qint64(r.chapter), qint64(r.verse), r.text},
                                  {QStringLiteral("bible_verses")});
                    }
                }
                const qint64 after = core::bible::countVersesForVersion(c, version);
                inserted += after - before;
                core::BibleTranslationInstall install = t.install;
                install.rowCount = after;
                core::bible::upsertInstall(c, install);
            }
        });
        if (inserted > 0)
            core::schema::rebuildBibleFtsIndex(c);
        if (logger)
            logger(QStringLiteral("Bible import: %1 translation(s), %2 verse(s) added")
                       .arg(translations.size())
                       .arg(inserted));
    });
}

QFuture<void> BibleTranslationImporter::ensureBundledPublicDomainTranslationsInstalled()
{
    core::Logger logger = m_logger;
    core::TavixDatabase *db = m_db;
    const qint64 now = m_clock ? m_clock->nowMs() : core::SystemClock::instance().nowMs();

    // 1. Read and normalise the asset off the UI thread.
    QFuture<QList<NormalizedBibleTranslation>> normalized =
        loadAssetBundle().then(QtFuture::Launch::Sync, [now](const BibleSeedBundle &bundle) {
            QList<NormalizedBibleTranslation> list;
            for (const BibleTranslationSeed &seed : bundle.translations)
                list.append(normalizeBibleTranslation(seed, now));
            return list;
        });

    // 2. Count what is installed (the sample aside) and import only when some
    //    translation of the asset is short of what its import would keep.
    return normalized
        .then(QtFuture::Launch::Sync,
              [db, logger](const QList<NormalizedBibleTranslation> &translations) -> QFuture<void> {
                  return db
                      ->run([](core::SqlConnection &c) {
                          QHash<QString, qint64> counts;
                          const QString sampleKey = core::schema::kSampleBibleVersion.toUpper();
                          for (const core::BibleTranslationInstall &install : core::bible::installs(c)) {
                              const QString key = install.version.trimmed().toUpper();
                              if (key == sampleKey)
                                  continue;
                              counts.insert(key, core::bible::countVersesForVersion(c, install.version));
                          }
                          return counts;
                      })
                      .then(QtFuture::Launch::Sync,
                            [db, translations, logger](const QHash<QString, qint64> &counts) -> QFuture<void> {
                                const bool complete =
                                    std::all_of(translations.begin(), translations.end(), [&](const auto &t) {
                                        const QString key = t.install.version.trimmed().toUpper();
                                        return counts.contains(key) && counts.value(key) >= t.distinctVerseCount;
                                    });
                                if (complete)
                                    return QtFuture::makeReadyFuture();
                                if (logger)
                                    logger(QStringLiteral("Installing the shipped Bible translations"));
                                return store(db, logger, translations);
                            })
                      .unwrap();
              })
        .unwrap()
        .onFailed([logger](const std::exception &e) {
            if (logger)
                logger(QStringLiteral("Bible translations were not installed: ") + describeError(e));
        })
        .onFailed([logger]() {
            if (logger)
                logger(QStringLiteral("Bible translations were not installed: unknown error"));
        });
}

} // namespace tavix::scripture

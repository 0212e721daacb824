/*
 * Loads JSON bundles of Bible translations, normalises each one (book names resolved through the
 * catalog, chapter and verse checked, text collapsed, rows sorted into catalog order), and copies
 * the rows into bible_verses. Two sources feed the copy: a temporary staging table filled from the
 * decoded bundle, or a prebuilt SQLite store beside the asset, accepted only when its recorded
 * sha256 matches the summary's. Decoding runs on the global thread pool, and database work runs
 * through TavixDatabase::run, with futures chained so a failure skips the later steps. At startup
 * the summary's expected counts, or the decoded asset's, are compared with what is installed, and
 * the import runs only when some translation falls short.
 */
#include "scripture/bible_translation_importer.h"

#include "core/clock.h"
#include "core/database/schema_ops.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "scripture/scripture_book_catalog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavix::scripture {

namespace {

// Where decoded translations wait for their copy into the verse table.
// Temporary, so it belongs to the connection alone and leaves the library's
// schema as it is.
const QString kStagingTable = QStringLiteral("temp.bible_import");
// The schema name the store is attached under for its copy.
const QString kStoreSchema = QStringLiteral("shipped_bibles");

// Error hook for kBibleSeedJson; the message names the offending key and the type it expected.
[[noreturn]] void seedWrongType(std::string_view key, const char *expected)
{
    throw std::runtime_error("Bible seed value \"" + std::string(key) + "\" is not " + expected + ".");
}

// Counts and numbers: missing or null is 0, a fraction is truncated, values
// beyond the 64-bit range saturate (normalisation then rejects them).
constexpr core::StrictJsonReader kBibleSeedJson{&seedWrongType};

// Missing chapter or verse reads as 0, which normalizeBibleTranslation then rejects as below 1.
template <class J> BibleSeedVerseRow rowFrom(const J &json)
{
    if (!json.is_object())
        throw std::runtime_error("Bible seed rows must be JSON objects.");
    return {core::jsonText(json, "book"), kBibleSeedJson.integer(json, "chapter", 0),
            kBibleSeedJson.integer(json, "verse", 0), core::jsonText(json, "verse_text")};
}

// Missing or non-array rows give a seed with no rows rather than an error.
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

// A bundle without a translations array comes back empty.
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
    // Trims both ends and turns each inner run of whitespace into one space: "  In the\n beginning
    // " becomes "In the beginning".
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
    // The ready future has already finished, so its continuation is queued on the pool at once.
    return QtFuture::makeReadyFuture().then(QThreadPool::globalInstance(), std::move(fn));
}

// Copies one translation's rows from `source` (a table with the verse
// columns and an id that gives their order) and rewrites its install record
// with the stored count. Returns the number of rows added.
// NOTE: one statement for all the rows matters. FTS5 keeps what the insert
// trigger hands it in memory until the statement ends, whereas each
// statement of its own writes out a new index segment to merge later: row
// by row the same copy took about ten times as long.
qint64 copyTranslation(core::SqlConnection &c, const QString &source, core::BibleTranslationInstall install)
{
    // Counting before and after means rows that INSERT OR IGNORE skips are left out of the
    // returned number, yet the install record still gets the full stored count.
    const qint64 before = core::bible::countVersesForVersion(c, install.version);
    c.execute(QStringLiteral("INSERT OR IGNORE INTO bible_verses (version, book, chapter, verse, verse_text)\n"
                             "SELECT version, book, chapter, verse, verse_text FROM ") +
                  source + QStringLiteral("\nWHERE version = ?1 ORDER BY id"),
              {install.version}, {QStringLiteral("bible_verses")});
    const qint64 after = core::bible::countVersesForVersion(c, install.version);
    install.rowCount = after;
    core::bible::upsertInstall(c, install);
    return after - before;
}

void finishImport(core::SqlConnection &c, const core::Logger &logger, qsizetype translations, qint64 inserted)
{
    // The full-text index is rebuilt only when at least one verse was added.
    if (inserted > 0)
        core::schema::rebuildBibleFtsIndex(c);
    if (logger)
        logger(QStringLiteral("Bible import: %1 translation(s), %2 verse(s) added").arg(translations).arg(inserted));
}

// Gives the heap a large install left behind back to the system; the
// decoded bundle alone held tens of megabytes that would otherwise stay
// with the process for its whole run.
void returnFreedHeap()
{
#ifdef __GLIBC__
    // Has no effect on platforms without glibc.
    malloc_trim(0);
#endif
}

QByteArray readFile(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::FileSystemError(what + QStringLiteral(" could not be read."), path, file.errorString());
    // Reads the whole file into memory; only a failure to open throws.
    return file.readAll();
}

QFuture<QList<NormalizedBibleTranslation>> normalizedAsset(const QString &assetPath, qint64 importedAtMs)
{
    // Any throw from reading, parsing or normalising reaches the caller through the future.
    return onThreadPool([assetPath, importedAtMs]() {
        const BibleSeedBundle bundle =
            BibleSeedBundle::fromBytes(readFile(assetPath, QStringLiteral("The Bible bundle")));
        QList<NormalizedBibleTranslation> list;
        for (const BibleTranslationSeed &seed : bundle.translations)
            list.append(normalizeBibleTranslation(seed, importedAtMs));
        return list;
    });
}

QString besideAsset(const QString &assetPath, const QString &suffix)
{
    QString base = assetPath;
    // The match is case-sensitive: "x/bundle.json" with ".sqlite" gives "x/bundle.sqlite", while
    // "x/bundle.JSON" gives "x/bundle.JSON.sqlite".
    if (base.endsWith(QStringLiteral(".json")))
        base.chop(5);
    return base + suffix;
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
    // Parsing runs with exceptions disabled, so bad JSON arrives here as a discarded value and
    // gets the same sentence as a non-object.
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
    // A blank display name falls back to the trimmed version.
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
            // One unknown book refuses the whole translation, not just the row.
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
        // Rows are checked before blank text is dropped, so a blank row with verse 0 still throws.
        const QString text = collapseWhiteSpace(row.verseText);
        if (text.isEmpty())
            continue;
        ordered.append({catalog.indexOf(book), {book->name, int(row.chapter), int(row.verse), text}});
    }
    // The stable sort keeps duplicate references in input order, and every duplicate is kept.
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
        // Counts distinct references: Gen 1:1, Gen 1:1, Gen 1:2 gives three rows but 2 distinct.
        if (!previous || previous->bookIndex != o.bookIndex || previous->row.chapter != o.row.chapter ||
            previous->row.verse != o.row.verse)
            ++distinct;
        previous = &o;
        result.rows.append(o.row);
    }
    result.distinctVerseCount = distinct;
    // The row count here includes duplicates; copyTranslation later replaces it with the stored
    // count.
    result.install = {version,      displayName,       seed.source.trimmed(),
                      seed.bundled, seed.publicDomain, qint64(result.rows.size()),
                      importedAtMs};
    return result;
}

BibleBundleSummary BibleBundleSummary::fromBytes(const QByteArray &bytes)
{
    // Every problem yields the same single error, so callers cannot tell which check failed.
    const auto fail = [] { return std::runtime_error("the Bible bundle summary is malformed"); };
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw fail();
    BibleBundleSummary summary;
    const auto sha = json.find("sha256");
    if (sha == json.end() || !sha->is_string())
        throw fail();
    summary.sha256 = QString::fromStdString(sha->get<std::string>());
    // Exactly 64 lowercase hex digits; uppercase digits are rejected.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(summary.sha256).hasMatch())
        throw fail();
    const auto list = json.find("translations");
    if (list == json.end() || !list->is_array())
        throw fail();
    for (const auto &t : *list) {
        if (!t.is_object())
            throw fail();
        const auto version = t.find("version");
        const auto count = t.find("verse_count");
        // Each entry needs a string version and a non-negative integer verse_count.
        if (version == t.end() || !version->is_string() || count == t.end() || !count->is_number_integer() ||
            count->get<qint64>() < 0)
            throw fail();
        summary.translations.append({QString::fromStdString(version->get<std::string>()), count->get<qint64>()});
    }
    return summary;
}

BibleBundleSummary BibleBundleSummary::of(const QByteArray &assetBytes,
                                          const QList<NormalizedBibleTranslation> &translations)
{
    BibleBundleSummary summary;
    // toHex gives lowercase digits, so this digest passes the check in fromBytes.
    summary.sha256 = QString::fromLatin1(QCryptographicHash::hash(assetBytes, QCryptographicHash::Sha256).toHex());
    for (const NormalizedBibleTranslation &t : translations)
        summary.translations.append({t.install.version, t.distinctVerseCount});
    return summary;
}

QString bibleBundleSummaryPath(const QString &assetPath)
{
    return besideAsset(assetPath, QStringLiteral(".summary.json"));
}

QString bibleBundleStorePath(const QString &assetPath)
{
    return besideAsset(assetPath, QStringLiteral(".sqlite"));
}

void writeBibleBundleStore(core::SqlConnection &c, const QString &assetSha256,
                           const QList<NormalizedBibleTranslation> &translations)
{
    // One transaction holds all the writes; the plain CREATE TABLE statements mean the connection
    // must not already hold these tables.
    c.transaction([&] {
        c.executeScript(
            QStringLiteral("CREATE TABLE bundle (sha256 TEXT NOT NULL);\n"
                           "CREATE TABLE translations (position INTEGER PRIMARY KEY, version TEXT NOT NULL,\n"
                           "  display_name TEXT NOT NULL, source TEXT NOT NULL, is_bundled INTEGER NOT NULL,\n"
                           "  is_public_domain INTEGER NOT NULL);\n"
                           "CREATE TABLE verses (id INTEGER PRIMARY KEY, version TEXT NOT NULL, book TEXT NOT NULL,\n"
                           "  chapter INTEGER NOT NULL, verse INTEGER NOT NULL, verse_text TEXT NOT NULL);\n"
                           "CREATE INDEX verses_by_version ON verses (version, id);"));
        c.execute(QStringLiteral("INSERT INTO bundle (sha256) VALUES (?1)"), {assetSha256});
        // Starts at 0, so installFromStore reads the translations back in bundle order.
        qint64 position = 0;
        for (const NormalizedBibleTranslation &t : translations) {
            const core::BibleTranslationInstall &i = t.install;
            c.execute(QStringLiteral("INSERT INTO translations (position, version, display_name, source, is_bundled,"
                                     " is_public_domain) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                      {position++, i.version, i.displayName, i.source, core::toSql(i.isBundled),
                       core::toSql(i.isPublicDomain)});
            // The id primary key follows insertion order, so copyTranslation's ORDER BY id
            // reproduces the normalised order, served by the (version, id) index.
            for (const NormalizedBibleRow &r : t.rows)
                c.execute(QStringLiteral("INSERT INTO verses (version, book, chapter, verse, verse_text) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5)"),
                          {i.version, r.book, qint64(r.chapter), qint64(r.verse), r.text});
        }
    });
}

// clock may be null; nowMs then falls back to the system clock.
BibleTranslationImporter::BibleTranslationImporter(core::TavixDatabase &db, core::Logger logger, QString assetPath,
                                                   const core::Clock *clock)
    : m_db(&db), m_logger(std::move(logger)), m_assetPath(std::move(assetPath)), m_clock(clock)
{}

QString BibleTranslationImporter::defaultAssetPath()
{
    // Relative to the executable's folder, with the ".." removed by cleanPath.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/tavix/assets/bible/tavix_public_domain_bundle.json"));
}

QFuture<BibleSeedBundle> BibleTranslationImporter::loadAssetBundle()
{
    // The path is copied into the task so the task never reads the importer.
    return onThreadPool([path = m_assetPath]() {
        return BibleSeedBundle::fromBytes(readFile(path, QStringLiteral("The Bible bundle")));
    });
}

QFuture<void> BibleTranslationImporter::importBundle(const BibleSeedBundle &bundle)
{
    // The timestamp, database pointer and logger are taken now so the chain below never reads the
    // importer.
    const qint64 now = nowMs();
    core::TavixDatabase *db = m_db;
    core::Logger logger = m_logger;
    // Normalising on the pool keeps the caller free; if any translation fails, store is never
    // reached.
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
        qint64 inserted = 0;
        c.transaction([&] {
            // The staging table is temporary, so it exists only on this connection; IF NOT EXISTS
            // and the DELETE clear any rows left from an earlier run there.
            c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS bible_import (\n"
                                     "  id INTEGER PRIMARY KEY, version TEXT NOT NULL, book TEXT NOT NULL,\n"
                                     "  chapter INTEGER NOT NULL, verse INTEGER NOT NULL, verse_text TEXT NOT NULL)"));
            c.execute(QStringLiteral("DELETE FROM ") + kStagingTable);
            const QString stageSql = QStringLiteral("INSERT INTO ") + kStagingTable +
                                     QStringLiteral(" (version, book, chapter, verse, verse_text) "
                                                    "VALUES (?1, ?2, ?3, ?4, ?5)");
            // Every translation is staged before any copy, and staging ids follow this order,
            // which ORDER BY id in copyTranslation preserves.
            for (const NormalizedBibleTranslation &t : translations)
                for (const NormalizedBibleRow &r : t.rows)
                    c.execute(stageSql, {t.install.version, r.book, qint64(r.chapter), qint64(r.verse), r.text});
            for (const NormalizedBibleTranslation &t : translations)
                inserted += copyTranslation(c, kStagingTable, t.install);
            c.execute(QStringLiteral("DROP TABLE ") + kStagingTable);
        });
        // Runs after the commit; if the transaction throws, nothing is logged here and the future
        // fails.
        finishImport(c, logger, translations.size(), inserted);
    });
}

QFuture<void> BibleTranslationImporter::installFromStore(core::TavixDatabase *db, const core::Logger &logger,
                                                         const QString &storePath, const QString &assetSha256,
                                                         qint64 importedAtMs)
{
    return db->run([=](core::SqlConnection &c) {
        // NOTE: attaching a file that does not exist creates it.
        if (!QFileInfo::exists(storePath))
            throw std::runtime_error("the Bible store is missing");
        // ATTACH and DETACH cannot run inside a transaction.
        c.execute(QStringLiteral("ATTACH DATABASE ?1 AS ") + kStoreSchema, {storePath});
        // Detaches on every exit, thrown or not; a failed DETACH is logged instead of thrown,
        // since the guard runs during unwinding.
        const auto detach = qScopeGuard([&] {
            try {
                c.execute(QStringLiteral("DETACH DATABASE ") + kStoreSchema);
            } catch (const std::exception &e) {
                if (logger)
                    logger(QStringLiteral("The Bible store stayed attached: ") + describeError(e));
            }
        });
        const auto madeFrom =
            c.selectValue(QStringLiteral("SELECT sha256 FROM ") + kStoreSchema + QStringLiteral(".bundle"));
        // A missing or null hash reads as nothing and fails this comparison too.
        if (core::fromSql<std::optional<QString>>(madeFrom) != assetSha256)
            throw std::runtime_error("the Bible store was made from another bundle");
        QList<core::BibleTranslationInstall> installs;
        for (const core::SqlRecord &r :
             c.select(QStringLiteral("SELECT version, display_name, source, is_bundled, is_public_domain FROM ") +
                      kStoreSchema + QStringLiteral(".translations ORDER BY position")))
            installs.append({r.get<QString>(0), r.get<QString>(1), r.get<QString>(2), r.get<qint64>(3) != 0,
                             r.get<qint64>(4) != 0, 0, importedAtMs});
        qint64 inserted = 0;
        // The installs are read before this transaction opens; all translations commit together or
        // not at all.
        c.transaction([&] {
            for (const core::BibleTranslationInstall &install : installs)
                inserted += copyTranslation(c, kStoreSchema + QStringLiteral(".verses"), install);
        });
        finishImport(c, logger, installs.size(), inserted);
    });
}

QFuture<void> BibleTranslationImporter::installFromAsset(core::TavixDatabase *db, const core::Logger &logger,
                                                         const QString &assetPath, qint64 importedAtMs)
{
    // A decoding failure skips the store step and fails the returned future.
    return normalizedAsset(assetPath, importedAtMs)
        .then(QtFuture::Launch::Sync,
              [db, logger](const QList<NormalizedBibleTranslation> &translations) {
                  return store(db, logger, translations);
              })
        .unwrap();
}

qint64 BibleTranslationImporter::nowMs() const
{
    // A null clock means the system clock.
    return m_clock ? m_clock->nowMs() : core::SystemClock::instance().nowMs();
}

QFuture<void> BibleTranslationImporter::ensureBundledPublicDomainTranslationsInstalled()
{
    core::Logger logger = m_logger;
    core::TavixDatabase *db = m_db;
    const QString assetPath = m_assetPath;
    const qint64 now = nowMs();

    // What a complete install holds: the summary says so without the asset;
    // without a summary the asset is decoded (and kept for the import).
    struct Expectation {
        std::optional<BibleBundleSummary> summary;
        QList<NormalizedBibleTranslation> decoded;
        QList<BibleBundleSummary::Translation> translations() const
        {
            if (summary)
                return summary->translations;
            QList<BibleBundleSummary::Translation> list;
            for (const NormalizedBibleTranslation &t : decoded)
                list.append({t.install.version, t.distinctVerseCount});
            return list;
        }
    };
    // Any failure reading or checking the summary is logged and leaves both fields empty, which
    // sends the next step to the asset.
    QFuture<Expectation> expectation = onThreadPool([assetPath, logger]() {
        try {
            return Expectation{BibleBundleSummary::fromBytes(
                                   readFile(bibleBundleSummaryPath(assetPath), QStringLiteral("The summary"))),
                               {}};
        } catch (const std::exception &e) {
            if (logger)
                logger(QStringLiteral("Bible bundle summary not used (") + describeError(e) +
                       QStringLiteral("); reading the bundle"));
            return Expectation{};
        }
    });

    return expectation
        .then(QtFuture::Launch::Sync,
              [assetPath, now](const Expectation &e) -> QFuture<Expectation> {
                  if (e.summary)
                      return QtFuture::makeReadyFuture(e);
                  // Decoded translations are kept in the expectation so an import can reuse them
                  // without decoding the asset again.
                  return normalizedAsset(assetPath, now)
                      .then(QtFuture::Launch::Sync, [](const QList<NormalizedBibleTranslation> &decoded) {
                          return Expectation{{}, decoded};
                      });
              })
        .unwrap()
        .then(QtFuture::Launch::Sync,
              [db, logger, assetPath, now](const Expectation &expected) -> QFuture<void> {
                  // Count what is installed (the sample aside) and install only
                  // when some translation is short of what its import keeps.
                  return db
                      ->run([](core::SqlConnection &c) {
                          // Keys are the trimmed, upper-cased versions, so " kjv" and "KJV" count
                          // as one; the sample translation is never counted.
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
                            [db, logger, assetPath, now, expected](const QHash<QString, qint64> &counts) {
                                const auto wanted = expected.translations();
                                // Complete when each expected translation has at least its
                                // expected count: a summary KJV of 31,102 against 31,000 installed
                                // triggers the install. An empty expectation counts as complete.
                                const bool complete = std::all_of(wanted.begin(), wanted.end(), [&](const auto &t) {
                                    const QString key = t.version.trimmed().toUpper();
                                    return counts.contains(key) && counts.value(key) >= t.verseCount;
                                });
                                if (complete)
                                    return QtFuture::makeReadyFuture();
                                if (logger)
                                    logger(QStringLiteral("Installing the shipped Bible translations"));
                                QFuture<void> installed;
                                // Without a summary there is no hash to check a store against, so
                                // the decoded rows are staged directly.
                                if (!expected.summary)
                                    installed = store(db, logger, expected.decoded);
                                else
                                    installed =
                                        installFromStoreOrAsset(db, logger, assetPath, expected.summary->sha256, now);
                                // The heap is trimmed only after a successful install.
                                return installed.then(QtFuture::Launch::Sync, [] { returnFreedHeap(); });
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

QFuture<void> BibleTranslationImporter::installFromStoreOrAsset(core::TavixDatabase *db, const core::Logger &logger,
                                                                const QString &assetPath, const QString &assetSha256,
                                                                qint64 importedAtMs)
{
    return installFromStore(db, logger, bibleBundleStorePath(assetPath), assetSha256, importedAtMs)
        .then(QtFuture::Launch::Sync,
              [db, logger, assetPath, importedAtMs](QFuture<void> copied) {
                  try {
                      // Rethrows any std::exception from the store copy, which is then logged here
                      // and answered by a full import from the asset; other exception types are
                      // not caught here.
                      copied.waitForFinished();
                      return QtFuture::makeReadyFuture();
                  } catch (const std::exception &e) {
                      if (logger)
                          logger(QStringLiteral("Bible store not used (") + describeError(e) +
                                 QStringLiteral("); reading the bundle"));
                  }
                  return installFromAsset(db, logger, assetPath, importedAtMs);
              })
        .unwrap();
}

} // namespace tavix::scripture

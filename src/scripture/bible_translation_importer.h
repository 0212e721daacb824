#pragma once
// Filling the Bible verse table from translation bundles.
//
// THE BUNDLE FORMAT (the shipped asset and translations coming back from a
// backup are the same JSON document):
//
//   {"source_repo": "...", "generated_at": "...",        (read, not used)
//    "translations": [
//      {"id": "kjv", "version": "KJV", "display_name": "King James Version",
//       "source": "...", "bundled": true, "public_domain": true,
//       "rows": [{"book": "Genesis", "chapter": 1, "verse": 1,
//                 "verse_text": "In the beginning ..."}, ...]}]}
//
// Missing texts read as "", missing numbers as 0, a fractional number is
// truncated; the flags are true only for JSON true; a missing or non-array
// "translations"/"rows" means none; an element that is not an object, or a
// number field holding something else, rejects the document.
//
// IMPORTING normalises every translation first (books to the catalogue's
// display names, white space collapsed, empty texts dropped, rows sorted in
// canonical order), so a bad row rejects the whole bundle before anything is
// written; then one transaction stages the rows in a temporary table, copies
// each translation into the verse table with one INSERT OR IGNORE ... SELECT
// (rows already there are skipped) and rewrites each install record; when
// rows were added, the full-text index is rebuilt in one pass.
//
// THE SUMMARY beside the asset ("<name>.summary.json", written by
// tools/make-bible-bundle.py with the asset) holds the asset's SHA-256 and,
// per translation, the number of verses an import keeps (duplicate verses
// collapsed, empty texts dropped):
//
//   {"bundle": "<name>.json", "sha256": "<64 hex digits>",
//    "translations": [{"version": "KJV", "verse_count": 31102}, ...]}
//
// THE STORE beside the asset ("<name>.sqlite", made by the build from the
// asset with tools/make_bible_store, which refuses a summary that does not
// match the asset) holds the normalised rows, ready to be copied:
//
//   bundle(sha256)                         the asset it was made from
//   translations(position, version, display_name, source, is_bundled,
//                is_public_domain)          in asset order
//   verses(id, version, book, chapter, verse, verse_text)   canonical order
//
// THE START-UP CHECK installs the shipped asset when a translation of it is
// missing or incomplete. "Complete" compares the stored verse count with the
// summary's count, so a normal start reads one small file and runs count
// queries; the 11 MB asset is not even opened. A missing install is copied
// from the store (attached to the library's connection) when the store was
// made from the asset the summary describes; otherwise, or when the copy
// fails, the asset is decoded and imported as above. Without a usable
// summary the asset is decoded to learn the counts. The check never fails:
// problems are logged and start-up goes on with whatever is installed.
//
// Threading: call from the UI thread. Parsing and normalising run on the
// global thread pool, SQL on the database worker; futures finish there.
#include "core/database/bible_installs.h"
#include "core/log.h"

#include <QFuture>
#include <QList>
#include <QString>

namespace tavix::core {
class Clock;
class SqlConnection;
class TavixDatabase;
} // namespace tavix::core

namespace tavix::scripture {

struct BibleSeedVerseRow {
    QString book;
    qint64 chapter = 0;
    qint64 verse = 0;
    QString verseText;

    static BibleSeedVerseRow fromJson(const OJson &json);
    static BibleSeedVerseRow fromJson(const nlohmann::json &json);
};

struct BibleTranslationSeed {
    QString id;
    QString version;
    QString displayName;
    QString source;
    bool bundled = false;
    bool publicDomain = false;
    QList<BibleSeedVerseRow> rows;

    static BibleTranslationSeed fromJson(const OJson &json);
    static BibleTranslationSeed fromJson(const nlohmann::json &json);
};

struct BibleSeedBundle {
    QList<BibleTranslationSeed> translations;

    // Throws std::runtime_error for a document that breaks the format.
    static BibleSeedBundle fromJson(const OJson &json);
    static BibleSeedBundle fromJson(const nlohmann::json &json);
    // Decodes text; "Bible seed bundle must be a JSON object." when it is not one.
    static BibleSeedBundle fromBytes(const QByteArray &bytes);
};

// One stored verse row, ready for insertion.
struct NormalizedBibleRow {
    QString book; // catalogue display name
    int chapter = 0;
    int verse = 0;
    QString text;
};

struct NormalizedBibleTranslation {
    core::BibleTranslationInstall install; // rowCount: rows kept
    QList<NormalizedBibleRow> rows;        // canonical order
    // Rows that remain once duplicate verses collapse (what a complete install holds).
    qint64 distinctVerseCount = 0;
};

// Throws core::UserFacingError with "Bible translation version is required.",
// "Unknown Bible book \"<name>\" in <version>." or
// "Invalid chapter/verse <c>:<v> in <version>.".
NormalizedBibleTranslation normalizeBibleTranslation(const BibleTranslationSeed &seed, qint64 importedAtMs);

// The summary kept beside an asset (see THE SUMMARY above).
struct BibleBundleSummary {
    struct Translation {
        QString version;
        qint64 verseCount = 0;
        bool operator==(const Translation &) const = default;
    };
    QString sha256; // lower-case hex of the asset's bytes
    QList<Translation> translations;

    // Throws std::runtime_error for a document that is not a summary.
    static BibleBundleSummary fromBytes(const QByteArray &bytes);
    // What the summary of these asset bytes, normalised as given, must say.
    static BibleBundleSummary of(const QByteArray &assetBytes, const QList<NormalizedBibleTranslation> &translations);
    bool operator==(const BibleBundleSummary &) const = default;
};

// "<dir>/<name>.summary.json" and "<dir>/<name>.sqlite" for "<dir>/<name>.json".
QString bibleBundleSummaryPath(const QString &assetPath);
QString bibleBundleStorePath(const QString &assetPath);

// Writes the store of normalised translations into an empty database (the
// build's tool and tests make stores with it). Throws core::DatabaseError.
void writeBibleBundleStore(core::SqlConnection &c, const QString &assetSha256,
                           const QList<NormalizedBibleTranslation> &translations);

class BibleTranslationImporter {
public:
    // `db` must outlive every future (the importer need not). `clock` (may be
    // null) stamps installs.
    BibleTranslationImporter(core::TavixDatabase &db, core::Logger logger = core::defaultLogger(),
                             QString assetPath = defaultAssetPath(), const core::Clock *clock = nullptr);

    // <executable dir>/../share/tavix/assets/bible/tavix_public_domain_bundle.json
    static QString defaultAssetPath();

    // Start-up ("Loading Bibles…"): never fails.
    QFuture<void> ensureBundledPublicDomainTranslationsInstalled();
    QFuture<BibleSeedBundle> loadAssetBundle();
    // Fails with the normalisation errors (nothing written) or the database's.
    QFuture<void> importBundle(const BibleSeedBundle &bundle);

private:
    static QFuture<void> store(core::TavixDatabase *db, const core::Logger &logger,
                               const QList<NormalizedBibleTranslation> &translations);
    // Decodes, normalises and stores the asset.
    static QFuture<void> installFromAsset(core::TavixDatabase *db, const core::Logger &logger, const QString &assetPath,
                                          qint64 importedAtMs);
    // Copies every translation of the store; fails, having written nothing,
    // when the store is missing, unreadable or made from another asset.
    static QFuture<void> installFromStore(core::TavixDatabase *db, const core::Logger &logger, const QString &storePath,
                                          const QString &assetSha256, qint64 importedAtMs);
    // The store when it serves, else the asset.
    static QFuture<void> installFromStoreOrAsset(core::TavixDatabase *db, const core::Logger &logger,
                                                 const QString &assetPath, const QString &assetSha256,
                                                 qint64 importedAtMs);
    qint64 nowMs() const;

    core::TavixDatabase *m_db;
    core::Logger m_logger;
    QString m_assetPath;
    const core::Clock *m_clock;
};

} // namespace tavix::scripture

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
// written; then one transaction inserts the rows that are not there yet and
// rewrites each install record; when rows were added, the full-text index is
// rebuilt.
//
// THE START-UP CHECK installs the shipped asset when a translation of it is
// missing or incomplete. "Complete" compares the stored verse count with the
// number of rows the import would keep (after dropping empty texts and
// duplicate verses), so a complete install is recognised and a normal start
// runs only count queries. It never fails: problems are logged and start-up
// goes on with whatever is installed.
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

    core::TavixDatabase *m_db;
    core::Logger m_logger;
    QString m_assetPath;
    const core::Clock *m_clock;
};

} // namespace tavix::scripture

// Bundle reading, normalisation, import and the start-up check, on small
// bundles and on the shipped one.
#include "core/errors.h"
#include "scripture/bible_translation_importer.h"
#include "scripture/scripture_translation_inventory.h"
#include "scripture_test_util.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tavix::scripture;
using tavix::core::BibleTranslationInstall;
using tavix::core::SqlConnection;
using tavix::core::TavixDatabase;
using tavix::scripture::test::await;

namespace {

// Tests reading Bible seed bundles, normalising translations, importing them into the library
// database, and the start-up check that installs the bundled translations. Each translation is
// normalised before anything is written: books are mapped to catalogue names, text is collapsed,
// blank verses are dropped and rows are sorted in canonical order, so one bad row aborts a whole
// import. At start-up the importer compares the database with the bundle's summary file and writes
// only when the counts fall short. It installs from a prebuilt SQLite store when the store's
// recorded hash matches the bundle, and from the JSON otherwise, logging failures instead of
// throwing. ImporterTest gives each test a fresh database on a fake clock and collects the
// importer's log lines.
OJson row(const char *book, OJson chapter, OJson verse, const char *text)
{
    return OJson{{"book", book}, {"chapter", chapter}, {"verse", verse}, {"verse_text", text}};
}

// This translation has fields the normaliser must clean: a numeric id, a blank display name that
// falls back to the version, a source trimmed to "here", and public_domain given as text, which
// normalises to false.
OJson translation(const char *version, OJson rows)
{
    return OJson{{"id", 7},         {"version", version},     {"display_name", " "},    {"source", " here "},
                 {"bundled", true}, {"public_domain", "yes"}, {"rows", std::move(rows)}};
}

class ImporterTest : public ::testing::Test {
protected:
    // Each test gets its own database file in a temporary directory, and the fake clock supplies
    // the import times.
    void SetUp() override { db = TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock); }
    void TearDown() override { db->close(); }

    // Each call builds a new importer that appends to log. assetPath is the bundle the start-up
    // check reads; tests that call importBundle directly pass none.
    BibleTranslationImporter importer(const QString &assetPath = {})
    {
        return BibleTranslationImporter(
            *db, [this](const QString &line) { log << line; }, assetPath, &clock);
    }
    qint64 count(const QString &version) { return test::countVerses(*db, version); }
    // Returns one version's rows in id order, which is the order the import wrote them.
    QList<QStringList> stored(const QString &version)
    {
        return await(db->run([version](SqlConnection &c) {
            QList<QStringList> rows;
            for (const auto &r : c.select("SELECT book, chapter, verse, verse_text FROM bible_verses "
                                          "WHERE version = ?1 ORDER BY id",
                                          {version}))
                rows << QStringList{r.get<QString>(0), QString::number(r.get<qint64>(1)),
                                    QString::number(r.get<qint64>(2)), r.get<QString>(3)};
            return rows;
        }));
    }
    std::optional<BibleTranslationInstall> install(const QString &version)
    {
        for (const auto &i : await(db->run(tavix::core::bible::installs)))
            if (i.version == version)
                return i;
        return std::nullopt;
    }

    // Writes a bundle with its summary and, unless `store` is None, a store
    // beside it; returns the bundle's path. A Foreign store carries the
    // given rows but claims to be made from the bundle (so a test can tell
    // which of the two was installed); a Stale one was made from other
    // bytes; a Corrupt one is not a database.
    enum class Store { None, Foreign, Stale, Corrupt };
    QString shipped(const QString &name, const QByteArray &bundle, Store store = Store::None,
                    const QByteArray &storeRows = {})
    {
        const QString path = dir.write(name + ".json", bundle);
        // The summary's verse counts come from the same normalisation an import runs. The 0 stands
        // for the import time, which the summary does not carry.
        const auto normalize = [](const QByteArray &bytes) {
            QList<NormalizedBibleTranslation> list;
            for (const auto &seed : BibleSeedBundle::fromBytes(bytes).translations)
                list << normalizeBibleTranslation(seed, 0);
            return list;
        };
        const BibleBundleSummary summary = BibleBundleSummary::of(bundle, normalize(bundle));
        OJson translations = OJson::array();
        for (const auto &t : summary.translations)
            translations.push_back({{"version", t.version.toStdString()}, {"verse_count", t.verseCount}});
        dir.write(name + ".summary.json",
                  QByteArray::fromStdString(
                      OJson{{"sha256", summary.sha256.toStdString()}, {"translations", translations}}.dump()));
        // The store sits beside the bundle at the path bibleBundleStorePath derives, so
        // bundle_1.json pairs with bundle_1.sqlite.
        const QString storePath = bibleBundleStorePath(path);
        if (store == Store::Corrupt)
            dir.write(name + ".sqlite", "not a database, just bytes of the right sort of length........");
        else if (store != Store::None) {
            // A Stale store records the SHA-256 of other bytes, so its hash never equals the
            // bundle's. A Foreign store records the bundle's own hash over different rows.
            const QString sha = store == Store::Stale
                                    ? QString(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex())
                                    : summary.sha256;
            SqlConnection c(storePath);
            writeBibleBundleStore(c, sha, normalize(storeRows));
        }
        return path;
    }
    // Every verse row with its id, and every install record, in one text.
    QString everything()
    {
        return await(db->run([](SqlConnection &c) {
            QStringList lines;
            for (const auto &r : c.select("SELECT id, version, book, chapter, verse, verse_text FROM bible_verses "
                                          "ORDER BY id"))
                lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                             .arg(r.get<qint64>(0))
                             .arg(r.get<QString>(1), r.get<QString>(2))
                             .arg(r.get<qint64>(3))
                             .arg(r.get<qint64>(4))
                             .arg(r.get<QString>(5));
            for (const auto &i : tavix::core::bible::installs(c))
                lines << QString::fromStdString(i.toJson().dump());
            return lines.join('\n');
        }));
    }
    // Returns the ids of verses whose full-text entry matches the query, in ascending order.
    QList<qint64> search(const QString &words)
    {
        QList<qint64> ids;
        for (const auto &r : await(db->select("SELECT rowid FROM bible_verses_fts WHERE bible_verses_fts MATCH ?1 "
                                              "ORDER BY rowid",
                                              {words})))
            ids << r.get<qint64>(0);
        return ids;
    }

    tavix::test::TempDataDir dir;
    // The clock starts at a fixed value and moves only when a test advances it, so importedAt can
    // be compared exactly.
    tavix::test::FakeClock clock{1'750'000'000'000};
    std::unique_ptr<TavixDatabase> db;
    QStringList log;
};

TEST(BibleSeedBundle, ReadsTheFormatLeniently)
{
    const OJson json = {{"source_repo", "x"},
                        {"translations",
                         {{{"version", "V"},
                           {"bundled", 1},
                           {"rows", {{{"book", "Gen"}, {"chapter", 2.9}}, {{"verse", 3}, {"verse_text", nullptr}}}}},
                          {{"id", 12}, {"rows", "none"}}}}};
    // Fields of the wrong kind are coerced or defaulted: bundled given as 1 reads as false,
    // chapter 2.9 becomes 2, a missing verse becomes 0, a null text becomes empty, a numeric id
    // becomes its decimal text, and rows that are not an array become none. Only a wrong shape
    // throws: a top level that is not an object, invalid JSON, a translation or row that is not an
    // object, or a chapter given as text.
    const BibleSeedBundle b = BibleSeedBundle::fromJson(json);
    ASSERT_EQ(b.translations.size(), 2);
    EXPECT_FALSE(b.translations[0].bundled); // only JSON true counts
    ASSERT_EQ(b.translations[0].rows.size(), 2);
    EXPECT_EQ(b.translations[0].rows[0].chapter, 2);
    EXPECT_EQ(b.translations[0].rows[0].verse, 0);
    EXPECT_EQ(b.translations[0].rows[1].book, "");
    EXPECT_EQ(b.translations[1].id, "12");
    EXPECT_TRUE(b.translations[1].rows.isEmpty());
    EXPECT_TRUE(BibleSeedBundle::fromJson(OJson::object()).translations.isEmpty());

    const struct {
        const char *text;
    } broken[] = {{"[1, 2]"},
                  {"not json"},
                  {R"({"translations": [3]})"},
                  {R"({"translations": [{"rows": ["x"]}]})"},
                  {R"({"translations": [{"rows": [{"chapter": "3"}]}]})"}};
    for (const auto &c : broken) {
        SCOPED_TRACE(c.text);
        EXPECT_ANY_THROW(BibleSeedBundle::fromBytes(c.text));
    }
}

TEST(BibleNormalization, MapsBooksCollapsesTextAndSorts)
{
    BibleTranslationSeed seed = BibleTranslationSeed::fromJson(
        translation(" T1 ", {row("Psalms", 23, 1, "  The LORD\n is   my shepherd "), row("1 Sam", 1, 1, "Now"),
                             row("Song of Songs", 1, 1, "The song"), row("psalm", 22, 5, "x"),
                             row("Genesis", 1, 2, "   "), row("ps.", 23, 1, "again")}));
    const NormalizedBibleTranslation n = normalizeBibleTranslation(seed, 42);
    // The blank display name falls back to the trimmed version, and 42 is the import time passed
    // in. The row count is 5 because the blank Genesis verse is dropped.
    EXPECT_EQ(n.install, (BibleTranslationInstall{"T1", "T1", "here", true, false, 5, 42}));
    ASSERT_EQ(n.rows.size(), 5);
    QStringList order;
    for (const auto &r : n.rows)
        order << QStringLiteral("%1 %2:%3 %4").arg(r.book).arg(r.chapter).arg(r.verse).arg(r.text);
    // Rows sort by canonical book order, then chapter and verse, and duplicates keep their bundle
    // order. The two Psalm 23:1 rows count once, so there are 4 distinct verses.
    EXPECT_EQ(order, (QStringList{"1 Samuel 1:1 Now", "Psalm 22:5 x", "Psalm 23:1 The LORD is my shepherd",
                                  "Psalm 23:1 again", "Song of Solomon 1:1 The song"}));
    EXPECT_EQ(n.distinctVerseCount, 4);

    const struct {
        OJson translation;
        const char *message;
    } failures[] = {
        {translation("  ", OJson::array()), "Bible translation version is required."},
        {translation("T", {row("Genesis", 1, 1, "a"), row("Maccabees", 1, 1, "b")}),
         "Unknown Bible book \"Maccabees\" in T."},
        {translation("T", {OJson{{"book", "John"}, {"verse", 1}, {"verse_text", "a"}}}),
         "Invalid chapter/verse 0:1 in T."},
        {translation("T", {row("John", 3, 0, "a")}), "Invalid chapter/verse 3:0 in T."},
        {translation("T", {row("John", 3, 1e12, "a")}), "Invalid chapter/verse 3:1000000000000 in T."},
    };
    // Errors are UserFacingError sentences that name the translation. A missing chapter reads as
    // 0, and the verse 1e12 is printed in full.
    for (const auto &f : failures) {
        SCOPED_TRACE(f.message);
        try {
            normalizeBibleTranslation(BibleTranslationSeed::fromJson(f.translation), 0);
            ADD_FAILURE() << "no error";
        } catch (const tavix::core::UserFacingError &e) {
            EXPECT_EQ(e.sentence(), f.message);
        }
    }
}

TEST_F(ImporterTest, ImportsOnceAndRewritesInstallRecordsOnRepeat)
{
    const BibleSeedBundle bundle = BibleSeedBundle::fromJson(
        OJson{{"translations",
               {translation(
                    "A", {row("John", 3, 17, "second"), row("Psalms", 23, 1, "shepherd"), row("John", 3, 16, "first")}),
                translation("B", {row("Rev", 22, 21, "grace")})}}});
    await(importer().importBundle(bundle));
    // Rows are stored in canonical order, Psalm before John, whatever order the bundle gives them.
    EXPECT_EQ(stored("A"),
              (QList<QStringList>{
                  {"Psalm", "23", "1", "shepherd"}, {"John", "3", "16", "first"}, {"John", "3", "17", "second"}}));
    EXPECT_EQ(install("A")->rowCount, 3);
    EXPECT_EQ(install("A")->importedAt, 1'750'000'000'000);
    EXPECT_EQ(count("B"), 1);

    // The full-text index was rebuilt and finds the imported words.
    const auto hits = await(db->select("SELECT rowid FROM bible_verses_fts WHERE bible_verses_fts MATCH 'shepherd'"));
    EXPECT_EQ(hits.size(), 1);

    // A repeat import adds no verses but rewrites each install record with the new clock time.
    clock.advance(1000);
    await(importer().importBundle(bundle));
    EXPECT_EQ(count("A"), 3);
    EXPECT_EQ(install("A")->importedAt, 1'750'000'001'000);
    EXPECT_EQ(install("A")->rowCount, 3);
    // The last log line is the import summary, and it reports 0 added because every verse was
    // already stored.
    EXPECT_TRUE(log.last().contains("0 verse(s) added")) << log.join('\n').toStdString();
}

TEST_F(ImporterTest, ABadRowAbortsTheWholeBundleBeforeAnyWrite)
{
    const BibleSeedBundle bundle = BibleSeedBundle::fromJson(
        OJson{{"translations",
               {translation("A", {row("John", 3, 16, "first")}), translation("B", {row("Maccabees", 1, 1, "no")})}}});
    // B's unknown book is found during normalisation, before anything of A is written.
    try {
        await(importer().importBundle(bundle));
        ADD_FAILURE() << "import succeeded";
    } catch (const tavix::core::UserFacingError &e) {
        EXPECT_EQ(e.sentence(), "Unknown Bible book \"Maccabees\" in B.");
    }
    EXPECT_EQ(count("A"), 0);
    EXPECT_FALSE(install("A").has_value());
}

TEST_F(ImporterTest, StartUpSurvivesABrokenAssetAndLogsIt)
{
    const struct {
        const char *name;
        QByteArray content; // empty: no file at all
    } cases[] = {
        {"missing file", {}},
        {"not json", "{\"translations\": ["},
        {"not an object", "[]"},
        {"unknown book",
         R"({"translations":[{"version":"X","rows":[{"book":"Tobit","chapter":1,"verse":1,"verse_text":"a"}]}]})"},
        {"chapter 0",
         R"({"translations":[{"version":"X","rows":[{"book":"John","chapter":0,"verse":1,"verse_text":"a"}]}]})"},
        {"empty version", R"({"translations":[{"version":" ","rows":[]}]})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Empty content means the file is never written, so the importer meets a missing path.
        const QString path = c.content.isEmpty() ? dir.filePath("absent.json")
                                                 : dir.write(QString("bundle_%1.json").arg(c.name), c.content);
        // The start-up check swallows each failure and logs one line that starts with a fixed
        // prefix and ends with the error's sentence.
        EXPECT_NO_THROW(await(importer(path).ensureBundledPublicDomainTranslationsInstalled()));
        EXPECT_EQ(count("X"), 0);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.last().startsWith("Bible translations were not installed: ")) << log.last().toStdString();
    }
    EXPECT_TRUE(log.last().endsWith("Bible translation version is required."));
}

TEST_F(ImporterTest, StartUpRepairsAnIncompleteInstallAndThenLeavesItAlone)
{
    const QString path =
        dir.write("bundle.json",
                  R"({"translations":[{"version":"X","display_name":"Ex","bundled":true,"public_domain":true,"rows":[
            {"book":"John","chapter":3,"verse":16,"verse_text":"a"},
            {"book":"John","chapter":3,"verse":16,"verse_text":"duplicate"},
            {"book":"John","chapter":3,"verse":17,"verse_text":"  "},
            {"book":"John","chapter":3,"verse":18,"verse_text":"c"}]}]})");
    // Half installed, as after an interrupted earlier import.
    await(db->run([](SqlConnection &c) {
        c.execute("INSERT INTO bible_verses (version, book, chapter, verse, verse_text) VALUES ('X','John',3,16,'a')",
                  {}, {"bible_verses"});
    }));
    // The install record claims one row, matching the single inserted verse, while the bundle has
    // two verses worth keeping.
    test::upsertInstall(*db, {"X", "Ex", "", true, true, 1, 5});

    await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
    EXPECT_EQ(count("X"), 2); // the duplicate and the blank verse are not rows
    EXPECT_EQ(install("X")->rowCount, 2);
    const qint64 importedAt = install("X")->importedAt;

    // Complete now: the next start only counts (no write, no new record).
    clock.advance(60'000);
    // tablesChanged signals each write; processEvents delivers any queued notices before they are
    // counted.
    QSignalSpy writes(db.get(), &TavixDatabase::tablesChanged);
    await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(install("X")->importedAt, importedAt);
}

TEST_F(ImporterTest, FreshStartInstallsTheShippedTranslationsOnceAndHidesTheSample)
{
    // With nothing installed, only the sample translation is visible, and any preferred version
    // resolves to it.
    const auto before = await(ScriptureTranslationInventory::load(*db));
    EXPECT_TRUE(before.isSampleFallbackOnly());
    EXPECT_EQ(before.visibleVersions(), QStringList{"Tavix Sample"});
    EXPECT_EQ(before.resolvePreferredVersion(QString("KJV")), "Tavix Sample");

    await(importer(test::shippedBundlePath()).ensureBundledPublicDomainTranslationsInstalled());
    EXPECT_EQ(count("KJV"), 31102);
    EXPECT_EQ(count("WEB"), 31095);
    EXPECT_EQ(install("KJV")->rowCount, 31102);

    const auto after = await(ScriptureTranslationInventory::load(*db));
    EXPECT_TRUE(after.hidesSampleFallbackFromPrimaryList());
    EXPECT_FALSE(after.isSampleFallbackOnly());
    EXPECT_EQ(after.visibleVersions(), (QStringList{"KJV", "WEB"})); // sorted by display name
    EXPECT_EQ(after.bundledPublicDomainCount(), 3);                  // the sample counts too
    EXPECT_EQ(after.sampleInstall()->version, "Tavix Sample");

    clock.advance(60'000);
    // A second start with the clock moved writes nothing, so WEB keeps its first import time.
    QSignalSpy writes(db.get(), &TavixDatabase::tablesChanged);
    await(importer(test::shippedBundlePath()).ensureBundledPublicDomainTranslationsInstalled());
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(install("WEB")->importedAt, 1'750'000'000'000);
}

TEST(BibleBundleSummary, ReadsOnlyWellFormedSummaries)
{
    // A valid summary needs sha256 as 64 lower-case hex digits and a translations array of
    // objects, each with a version and a non-negative integer verse_count. Other keys, such as
    // bundle, are ignored.
    const std::string sha(64, 'a');
    const BibleBundleSummary s = BibleBundleSummary::fromBytes(QByteArray::fromStdString(
        R"({"bundle": "b.json", "sha256": ")" + sha +
        R"(", "translations": [{"version": "KJV", "verse_count": 31102}, {"version": "X", "verse_count": 0}]})"));
    EXPECT_EQ(s.sha256, QString::fromStdString(sha));
    EXPECT_EQ(s.translations, (QList<BibleBundleSummary::Translation>{{"KJV", 31102}, {"X", 0}}));

    const struct {
        const char *name;
        std::string text;
    } broken[] = {
        {"not json", "{"},
        {"not an object", "[]"},
        {"no hash", R"({"translations": []})"},
        {"short hash", R"({"sha256": "abc", "translations": []})"},
        {"upper-case hash", R"({"sha256": ")" + std::string(64, 'A') + R"(", "translations": []})"},
        {"no translations", R"({"sha256": ")" + sha + R"("})"},
        {"count as text", R"({"sha256": ")" + sha + R"(", "translations": [{"version": "K", "verse_count": "3"}]})"},
        {"negative count", R"({"sha256": ")" + sha + R"(", "translations": [{"version": "K", "verse_count": -1}]})"},
        {"no version", R"({"sha256": ")" + sha + R"(", "translations": [{"verse_count": 3}]})"},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.name);
        // Each broken form throws std::runtime_error.
        EXPECT_THROW(BibleBundleSummary::fromBytes(QByteArray::fromStdString(c.text)), std::runtime_error);
    }
}

TEST(BibleBundleSummary, CountsTheVersesAnImportKeeps)
{
    const auto seed = BibleTranslationSeed::fromJson(translation(
        " T ", {row("John", 3, 16, "a"), row("John", 3, 16, "again"), row("John", 3, 17, " "), row("Jn", 3, 18, "c")}));
    // The hash is the SHA-256 of the bundle bytes passed in, here "abc". T keeps two verses: the
    // repeated 3:16 counts once, the blank 3:17 is dropped, and "Jn" maps to John.
    const BibleBundleSummary s = BibleBundleSummary::of("abc", {normalizeBibleTranslation(seed, 0)});
    EXPECT_EQ(s.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(s.translations, (QList<BibleBundleSummary::Translation>{{"T", 2}}));
    // Both paths replace the .json suffix and keep the bundle's directory.
    EXPECT_EQ(bibleBundleSummaryPath("/a/b.json"), "/a/b.summary.json");
    EXPECT_EQ(bibleBundleStorePath("/a/b.json"), "/a/b.sqlite");
}

TEST_F(ImporterTest, AWarmStartTrustsTheSummaryAndLeavesTheBundleUnread)
{
    // The bundle beside the summary is not even JSON: a start that decoded
    // it would log a failure.
    const QString good = shipped("good", R"({"translations":[{"version":"X","rows":[
        {"book":"John","chapter":3,"verse":16,"verse_text":"a"},
        {"book":"John","chapter":3,"verse":17,"verse_text":"b"}]}]})");
    // unread.json is not JSON but carries good's summary, so a start can succeed without error
    // only by trusting that summary.
    const QString path = dir.write("unread.json", "{ not json");
    dir.write("unread.summary.json", tavix::test::TempDataDir::read(bibleBundleSummaryPath(good)));

    await(db->run([](SqlConnection &c) {
        c.execute("INSERT INTO bible_verses (version, book, chapter, verse, verse_text) VALUES ('X','John',3,16,'a')",
                  {}, {"bible_verses"});
    }));
    test::upsertInstall(*db, {"X", "X", "", true, true, 1, 5});
    // One verse short: the start must install, and so reads the bundle.
    await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
    // The logged failure shows that the invalid bundle was read once the stored count fell short.
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("Bible translations were not installed: ")) << log.join('\n').toStdString();

    // The notice of this write reaches the UI thread after its future: wait
    // for it, so that only the start's own writes are counted below.
    QSignalSpy ownWrite(db.get(), &TavixDatabase::tablesChanged);
    await(db->run([](SqlConnection &c) {
        c.execute("INSERT INTO bible_verses (version, book, chapter, verse, verse_text) VALUES ('X','John',3,17,'b')",
                  {}, {"bible_verses"});
    }));
    // If the notice has already arrived the wait is skipped; otherwise the test waits up to 5
    // seconds for it.
    ASSERT_TRUE(ownWrite.count() > 0 || ownWrite.wait(5000));
    log.clear();
    QSignalSpy writes(db.get(), &TavixDatabase::tablesChanged);
    // The database now holds the summary's two verses, so the start reads nothing, logs nothing
    // and writes nothing.
    await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(writes.count(), 0);
}

TEST_F(ImporterTest, InstallsFromTheStoreOnlyWhenItWasMadeFromTheBundle)
{
    const QByteArray bundle = R"({"translations":[{"version":"X","display_name":"Ex","rows":[
        {"book":"John","chapter":3,"verse":16,"verse_text":"from the bundle"}]}]})";
    const QByteArray storeRows = R"({"translations":[{"version":"X","display_name":"Ex","rows":[
        {"book":"John","chapter":3,"verse":16,"verse_text":"from the store"}]}]})";
    const struct {
        const char *name;
        Store store;
        const char *installed;
        const char *logged; // the line before the import's own, or ""
    } cases[] = {
        {"matching store", Store::Foreign, "from the store", ""},
        {"no store", Store::None, "from the bundle", "Bible store not used (the Bible store is missing)"},
        {"store of another bundle", Store::Stale, "from the bundle", "Bible store not used (the Bible store was made"},
        {"not a database", Store::Corrupt, "from the bundle", "Bible store not used ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh library database in its own directory, so no install from an
        // earlier case is present.
        tavix::test::TempDataDir library;
        db->close();
        db = TavixDatabase::openAtPath(library.filePath("tavix.db"), {}, &clock);
        log.clear();
        // The file name carries the Store value as a number, so each case writes its own bundle,
        // summary and store.
        const QString path = shipped(QString("bundle_%1").arg(int(c.store)), bundle, c.store, storeRows);

        // Only the Foreign store, whose hash matches, is used. The other cases fall back to the
        // bundle and log why the store was not used.
        await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
        EXPECT_EQ(stored("X"), (QList<QStringList>{{"John", "3", "16", c.installed}}));
        EXPECT_EQ(install("X")->rowCount, 1);
        EXPECT_EQ(install("X")->displayName, "Ex");
        // The full-text index must hold exactly the one installed row, whichever source it came
        // from.
        EXPECT_EQ(
            search("from"),
            QList<qint64>{await(db->select("SELECT id FROM bible_verses WHERE version = 'X'")).first().get<qint64>(0)});
        // The import's own summary line comes last, after any line about the store.
        EXPECT_TRUE(log.last().startsWith("Bible import: 1 translation(s), 1 verse(s) added"))
            << log.join('\n').toStdString();
        if (*c.logged) {
            EXPECT_TRUE(log.join('\n').contains(c.logged)) << log.join('\n').toStdString();
        }
        // Nothing stays attached to the library's connection.
        EXPECT_EQ(await(db->select("SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp')")).size(),
                  0);
    }
}

TEST_F(ImporterTest, TheBuiltStoreInstallsExactlyWhatTheBundleImportInstalls)
{
    await(importer(test::builtBundlePath()).ensureBundledPublicDomainTranslationsInstalled());
    // No "not used" line means the built bundle's store was used.
    EXPECT_FALSE(log.join('\n').contains("not used")) << log.join('\n').toStdString();
    const QString fromStore = everything();
    const QList<qint64> shepherd = search("shepherd");
    const QList<qint64> grace = search("grace AND truth");

    tavix::test::TempDataDir other;
    db->close();
    // A fresh database then imports the shipped bundle's JSON directly. With the clock unmoved,
    // both imports record the same time, so the full dumps, ids included, and the search results
    // must match exactly.
    db = TavixDatabase::openAtPath(other.filePath("tavix.db"), {}, &clock);
    await(importer().importBundle(await(importer(test::shippedBundlePath()).loadAssetBundle())));
    EXPECT_TRUE(everything() == fromStore);
    EXPECT_EQ(search("shepherd"), shepherd);
    EXPECT_EQ(search("grace AND truth"), grace);
    EXPECT_GT(shepherd.size(), 50);
}

TEST(ScriptureTranslationInventory, ResolvesThePreferredVersion)
{
    // A list of names alone gives installs with a fixed source. A preferred version is trimmed and
    // matched; an unknown or absent one is replaced by the first name, KJV, and an empty inventory
    // gives nothing.
    const auto inv = ScriptureTranslationInventory::fromVersionNames({"KJV", "WEB"});
    EXPECT_EQ(inv.installs.first().source, "Local Bible data");
    EXPECT_EQ(inv.resolvePreferredVersion(QString("  WEB ")), "WEB");
    EXPECT_EQ(inv.resolvePreferredVersion(QString("ASV")), "KJV");
    EXPECT_EQ(inv.resolvePreferredVersion(std::nullopt), "KJV");
    EXPECT_EQ(ScriptureTranslationInventory{}.resolvePreferredVersion(QString("KJV")), std::nullopt);
    // Without an inventory the preferred version passes through unchanged; with one it is resolved
    // as above.
    EXPECT_EQ(effectiveScriptureDefaultVersion(std::nullopt, QString("ASV")), "ASV");
    EXPECT_EQ(effectiveScriptureDefaultVersion(inv, QString("ASV")), "KJV");
}

} // namespace

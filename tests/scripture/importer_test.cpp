// Bundle reading, normalisation, import and the start-up check, on small
// bundles and on the shipped one.
#include "core/errors.h"
#include "scripture/bible_translation_importer.h"
#include "scripture/scripture_translation_inventory.h"
#include "scripture_test_util.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tavix::scripture;
using tavix::core::BibleTranslationInstall;
using tavix::core::SqlConnection;
using tavix::core::TavixDatabase;
using tavix::scripture::test::await;

namespace {

OJson row(const char *book, OJson chapter, OJson verse, const char *text)
{
    return OJson{{"book", book}, {"chapter", chapter}, {"verse", verse}, {"verse_text", text}};
}

OJson translation(const char *version, OJson rows)
{
    return OJson{{"id", 7},         {"version", version},     {"display_name", " "},    {"source", " here "},
                 {"bundled", true}, {"public_domain", "yes"}, {"rows", std::move(rows)}};
}

class ImporterTest : public ::testing::Test {
protected:
    void SetUp() override { db = TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock); }
    void TearDown() override { db->close(); }

    BibleTranslationImporter importer(const QString &assetPath = {})
    {
        return BibleTranslationImporter(
            *db, [this](const QString &line) { log << line; }, assetPath, &clock);
    }
    qint64 count(const QString &version) { return await(db->countBibleVersesForVersion(version)); }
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
        for (const auto &i : await(db->getBibleTranslationInstalls()))
            if (i.version == version)
                return i;
        return std::nullopt;
    }

    tavix::test::TempDataDir dir;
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
    EXPECT_EQ(n.install, (BibleTranslationInstall{"T1", "T1", "here", true, false, 5, 42}));
    ASSERT_EQ(n.rows.size(), 5);
    QStringList order;
    for (const auto &r : n.rows)
        order << QStringLiteral("%1 %2:%3 %4").arg(r.book).arg(r.chapter).arg(r.verse).arg(r.text);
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
    EXPECT_EQ(stored("A"),
              (QList<QStringList>{
                  {"Psalm", "23", "1", "shepherd"}, {"John", "3", "16", "first"}, {"John", "3", "17", "second"}}));
    EXPECT_EQ(install("A")->rowCount, 3);
    EXPECT_EQ(install("A")->importedAt, 1'750'000'000'000);
    EXPECT_EQ(count("B"), 1);

    // The full-text index was rebuilt and finds the imported words.
    const auto hits = await(db->select("SELECT rowid FROM bible_verses_fts WHERE bible_verses_fts MATCH 'shepherd'"));
    EXPECT_EQ(hits.size(), 1);

    clock.advance(1000);
    await(importer().importBundle(bundle));
    EXPECT_EQ(count("A"), 3);
    EXPECT_EQ(install("A")->importedAt, 1'750'000'001'000);
    EXPECT_EQ(install("A")->rowCount, 3);
    EXPECT_TRUE(log.last().contains("0 verse(s) added")) << log.join('\n').toStdString();
}

TEST_F(ImporterTest, ABadRowAbortsTheWholeBundleBeforeAnyWrite)
{
    const BibleSeedBundle bundle = BibleSeedBundle::fromJson(
        OJson{{"translations",
               {translation("A", {row("John", 3, 16, "first")}), translation("B", {row("Maccabees", 1, 1, "no")})}}});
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
        const QString path = c.content.isEmpty() ? dir.filePath("absent.json")
                                                 : dir.write(QString("bundle_%1.json").arg(c.name), c.content);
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
    await(db->upsertBibleTranslationInstall({"X", "Ex", "", true, true, 1, 5}));

    await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
    EXPECT_EQ(count("X"), 2); // the duplicate and the blank verse are not rows
    EXPECT_EQ(install("X")->rowCount, 2);
    const qint64 importedAt = install("X")->importedAt;

    // Complete now: the next start only counts (no write, no new record).
    clock.advance(60'000);
    QSignalSpy writes(db.get(), &TavixDatabase::tablesChanged);
    await(importer(path).ensureBundledPublicDomainTranslationsInstalled());
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(install("X")->importedAt, importedAt);
}

TEST_F(ImporterTest, FreshStartInstallsTheShippedTranslationsOnceAndHidesTheSample)
{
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
    QSignalSpy writes(db.get(), &TavixDatabase::tablesChanged);
    await(importer(test::shippedBundlePath()).ensureBundledPublicDomainTranslationsInstalled());
    QCoreApplication::processEvents();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(install("WEB")->importedAt, 1'750'000'000'000);
}

TEST(ScriptureTranslationInventory, ResolvesThePreferredVersion)
{
    const auto inv = ScriptureTranslationInventory::fromVersionNames({"KJV", "WEB"});
    EXPECT_EQ(inv.installs.first().source, "Local Bible data");
    EXPECT_EQ(inv.resolvePreferredVersion(QString("  WEB ")), "WEB");
    EXPECT_EQ(inv.resolvePreferredVersion(QString("ASV")), "KJV");
    EXPECT_EQ(inv.resolvePreferredVersion(std::nullopt), "KJV");
    EXPECT_EQ(ScriptureTranslationInventory{}.resolvePreferredVersion(QString("KJV")), std::nullopt);
    EXPECT_EQ(effectiveScriptureDefaultVersion(std::nullopt, QString("ASV")), "ASV");
    EXPECT_EQ(effectiveScriptureDefaultVersion(inv, QString("ASV")), "KJV");
}

} // namespace

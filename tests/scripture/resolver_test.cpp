// The resolver against a fake source (book-name mapping, request labels) and
// against a real database holding the shipped King James Version.
#include "scripture/bible_translation_importer.h"
#include "scripture/scripture_reference_parser.h"
#include "scripture/scripture_reference_resolver.h"
#include "scripture_test_util.h"
#include "support/temp_data_dir.h"

#include <QFile>
#include <QHash>
#include <gtest/gtest.h>

using namespace tavix::scripture;
using tavix::scripture::test::await;

namespace {

// Verses held in memory: version -> rows in insertion order.
class FakeVerseSource final : public BibleVerseSource {
public:
    // Verse rows are keyed by version. The lookups scan them in insertion order.
    QHash<QString, QList<ScriptureVerse>> rows;
    // Each query bumps this counter, so a test can prove that a path made no query at all.
    int calls = 0;

    // Lists each book once, in the order its first verse was inserted.
    QFuture<QStringList> getBibleBooks(const QString &version) override
    {
        ++calls;
        QStringList books;
        for (const auto &v : rows.value(version))
            if (!books.contains(v.book))
                books << v.book;
        return QtFuture::makeReadyFuture(books);
    }
    // Collects the distinct chapters of the book and sorts them ascending, whatever order the rows
    // were inserted in.
    QFuture<QList<int>> getBibleChapters(const QString &version, const QString &book) override
    {
        ++calls;
        QList<int> chapters;
        for (const auto &v : rows.value(version))
            if (v.book == book && !chapters.contains(v.chapter))
                chapters << v.chapter;
        std::sort(chapters.begin(), chapters.end());
        return QtFuture::makeReadyFuture(chapters);
    }
    // Keeps the verses from start to end, both included, in insertion order. Each method returns
    // an already finished future, so awaiting it never blocks.
    QFuture<QList<ScriptureVerse>> getBibleVerses(const QString &version, const QString &book, int chapter, int start,
                                                  int end) override
    {
        ++calls;
        QList<ScriptureVerse> out;
        for (const auto &v : rows.value(version))
            if (v.book == book && v.chapter == chapter && v.verse >= start && v.verse <= end)
                out << v;
        return QtFuture::makeReadyFuture(out);
    }
};

// A fixture reference that fails to parse throws. The test then stops instead of reading an empty
// optional.
ScriptureReference parse(const QString &text)
{
    const auto r = ScriptureReferenceParser().parse(text);
    if (!r.reference)
        throw std::runtime_error("test reference does not parse");
    return *r.reference;
}

TEST(ScriptureReferenceResolver, MapsCatalogueBooksToTheTranslationsNames)
{
    auto source = std::make_shared<FakeVerseSource>();
    // Here the translation names the book "Psalms", while the typed text says "Psalm". The
    // resolver must map the catalogue book to the translation's own name.
    source->rows["PSA"] = {{"PSA", "Psalms", 23, 1, "The LORD is my shepherd."},
                           {"PSA", "Psalms", 23, 2, "He maketh me to lie down."}};
    const ScriptureReferenceResolver resolver(source);

    const auto whole = await(resolver.resolve(parse("Psalm 23"), "PSA"));
    ASSERT_TRUE(whole.isSuccess()) << whole.message.toStdString();
    EXPECT_EQ(whole.message, "Psalms 23");
    // For a whole chapter, the request spans verse 1 to the last verse the translation holds, here
    // 2.
    EXPECT_EQ(whole.passage->request, (ScriptureLookupRequest{"PSA", "Psalms", 23, 1, 2, true}));
    EXPECT_EQ(whole.passage->verseText(), "1. The LORD is my shepherd.\n2. He maketh me to lie down.");

    const auto range = await(resolver.resolve(parse("ps 23:1-2"), "PSA"));
    ASSERT_TRUE(range.isSuccess());
    EXPECT_EQ(range.passage->referenceLabel(), "Psalms 23:1-2");
    // The plain label joins the range with a hyphen, and the display label joins it with an en
    // dash.
    EXPECT_EQ(range.passage->displayReferenceLabel(), "Psalms 23:1\u20132");

    // The counter is taken as a snapshot so the blank-version check can show that no source query
    // ran.
    const int before = source->calls;
    const auto blank = await(resolver.resolve(parse("Psalm 23"), "  "));
    EXPECT_EQ(blank.message, "Select a Bible version.");
    EXPECT_EQ(source->calls, before); // no query for a blank version
}

TEST(ScriptureReferenceResolver, PassesParseErrorsAndMissingVersionsThrough)
{
    auto source = std::make_shared<FakeVerseSource>();
    source->rows["V"] = {{"V", "John", 3, 16, "For God so loved the world."}};
    const ScriptureReferenceResolver resolver(source);
    const ScriptureReferenceParser parser;
    // Parse errors and absent or blank versions come back as messages before the source is
    // queried. The call count stays 0 until the last, valid call.
    EXPECT_EQ(await(resolveScripturePassage(parser.parse("Johnny 3"), QString("V"), resolver)).message,
              "Unknown book. Try a standard Bible book name or abbreviation.");
    EXPECT_EQ(await(resolveScripturePassage(parser.parse("John 3:16"), std::nullopt, resolver)).message,
              "Select a Bible version.");
    EXPECT_EQ(await(resolveScripturePassage(parser.parse("John 3:16"), QString(" "), resolver)).message,
              "Select a Bible version.");
    EXPECT_EQ(source->calls, 0);
    EXPECT_TRUE(await(resolveScripturePassage(parser.parse("John 3:16"), QString("V"), resolver)).isSuccess());
}

TEST(ScriptureLookupRequest, EqualRequestsCompareAndHashEqual)
{
    const ScriptureLookupRequest a{"KJV", "John", 3, 16, 18, false};
    ScriptureLookupRequest b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Equality includes the whole-chapter flag, so two requests that differ only in that flag are
    // unequal.
    b.wholeChapter = true;
    EXPECT_NE(a, b);
    EXPECT_EQ(formatScriptureReference("John", 3, 16, 16, false), "John 3:16");
    // With the whole-chapter flag and the trailing argument set, the verse span is left out of the
    // label.
    EXPECT_EQ(formatScriptureReference("John", 3, 1, 36, true, true), "John 3");
}

// One database for the suite, holding the King James Version from the
// shipped bundle (importing it once keeps the suite fast).
class KjvDatabase : public ::testing::Test {
protected:
    // Creates the temporary directory and the database once for the whole suite. They are held as
    // raw static pointers, which TearDownTestSuite frees. The bundle is cut down to KJV before
    // import, and the assertion checks that exactly one translation is left.
    static void SetUpTestSuite()
    {
        dir = new tavix::test::TempDataDir;
        db = tavix::core::TavixDatabase::openAtPath(dir->filePath("tavix.db"), {}).release();
        QFile file(test::shippedBundlePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        BibleSeedBundle bundle = BibleSeedBundle::fromBytes(file.readAll());
        bundle.translations.removeIf([](const BibleTranslationSeed &t) { return t.version != "KJV"; });
        ASSERT_EQ(bundle.translations.size(), 1);
        BibleTranslationImporter importer(*db, {});
        await(importer.importBundle(bundle));
    }
    // The database is closed and deleted before the directory, because its file lives inside that
    // directory.
    static void TearDownTestSuite()
    {
        db->close();
        delete db;
        delete dir;
    }

    // Builds a fresh resolver over the shared database for each call. The version is KJV unless
    // another is given.
    ScriptureResolveResult resolve(const QString &text, const QString &version = "KJV")
    {
        const ScriptureReferenceResolver resolver(std::make_shared<DatabaseBibleVerseSource>(*db));
        return await(resolver.resolve(parse(text), version));
    }

    static inline tavix::test::TempDataDir *dir = nullptr;
    static inline tavix::core::TavixDatabase *db = nullptr;
};

// One test, so the suite imports the translation once even when every test
// runs in its own process.
TEST_F(KjvDatabase, HoldsTheKingJamesVersionAndResolvesOrExplainsEachReference)
{
    // The shipped KJV holds 31102 verses in 66 books. The nineteenth book, at index 18, is named
    // "Psalm", so labels read "Psalm 119".
    EXPECT_EQ(test::countVerses(*db, "KJV"), 31102);
    const QStringList books = await(DatabaseBibleVerseSource(*db).getBibleBooks("KJV"));
    ASSERT_EQ(books.size(), 66);
    EXPECT_EQ(books.first(), "Genesis");
    EXPECT_EQ(books[18], "Psalm");
    EXPECT_EQ(books.last(), "Revelation");

    const auto r = resolve("John 3:16");
    ASSERT_TRUE(r.isSuccess());
    EXPECT_EQ(r.passage->verses.first().text,
              "For God so loved the world, that he gave his only begotten Son, that whosoever believeth in him "
              "should not perish, but have everlasting life.");
    EXPECT_EQ(r.passage->verses.first().version, "KJV");

    // A row with first and last left at 0 expects a failure, because success is compared with
    // first > 0. A row that succeeds carries the expected inclusive verse span.
    const struct {
        const char *reference;
        const char *version;
        const char *message;
        int first = 0, last = 0;
    } cases[] = {
        {"John 3:16", "KJV", "John 3:16", 16, 16},
        {"jn 3 16-18", "KJV", "John 3:16-18", 16, 18},
        {"John 3", "KJV", "John 3", 1, 36},
        {"Ps 119", "KJV", "Psalm 119", 1, 176},
        {"3 John 1:14", "KJV", "3 John 1:14", 14, 14},
        {"John 22", "KJV", "Chapter 22 was not found in John."},
        {"John 3:16-40", "KJV", "Verse not found for John 3:16-40."},
        {"John 3:37", "KJV", "Verse not found for John 3:37."},
        {"John 3:99999", "KJV", "Verse not found for John 3:99999."},
        {"Genesis 1", "Tavix Sample", "Book not found in Tavix Sample."},
        {"John 3:16", "Tavix Sample", "John 3:16", 16, 16},
        {"John 4", "Tavix Sample", "Chapter 4 was not found in John."},
        {"John 3", "NOPE", "Book not found in NOPE."},
        {"John 3:16", "kjv", "Book not found in kjv."}, // versions match exactly
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference);
        const ScriptureResolveResult r = resolve(c.reference, c.version);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.isSuccess(), c.first > 0);
        if (r.isSuccess()) {
            EXPECT_EQ(r.passage->request.startVerse, c.first);
            EXPECT_EQ(r.passage->request.endVerse, c.last);
            // Checks that every verse in the span came back. For example, 16 to 18 gives 18 - 16 +
            // 1 = 3 verses.
            EXPECT_EQ(r.passage->verses.size(), c.last - c.first + 1);
            // A success label without a colon, such as "Psalm 119", marks a whole-chapter request.
            // A label such as "John 3:16" does not.
            EXPECT_EQ(r.passage->request.wholeChapter, !QString(c.message).contains(':'));
        }
    }
}

} // namespace

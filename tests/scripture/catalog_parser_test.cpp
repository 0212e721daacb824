// The book catalogue, the two normalisers and the reference parser.
#include "scripture/scripture_reference_parser.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

using namespace tavix::scripture;

namespace {

// Tests the scripture book catalogue singleton, its two text normalisers, book matching, the book
// names a translation stores, and ScriptureReferenceParser. Input first goes through
// normalizeReferenceInput, which lower-cases it, turns dashes into hyphens and commas and dots
// into blanks, and collapses whitespace around the separators. matchInput then takes the longest
// alias followed by a blank, and the parser reads chapter and verse after it, reporting each
// failure as a ScriptureParseErrorCode with its fixed message. The catalog helper only saves
// repeating instance().
const ScriptureBookCatalog &catalog()
{
    return ScriptureBookCatalog::instance();
}

TEST(ScriptureBookCatalog, HoldsSixtySixBooksInCanonicalOrderWithDistinctKeys)
{
    const auto &books = catalog().books();
    ASSERT_EQ(books.size(), 66);
    EXPECT_EQ(books.first().id, "genesis");
    // Index 21 is zero-based, so this checks the 22nd book.
    EXPECT_EQ(books[21].id, "song-of-solomon");
    EXPECT_EQ(books[21].name, "Song of Solomon");
    EXPECT_EQ(books.last().id, "revelation");
    EXPECT_EQ(catalog().aliasEntryCount(), 295);

    // No key may name two books, or matching would depend on table order.
    QHash<QString, QString> owner;
    for (const ScriptureBook &b : books) {
        QStringList keys = b.aliases;
        keys << b.name;
        for (const QString &k : keys) {
            // Keys are compared after normalizeBookToken, so aliases that differ only in case,
            // spacing or a trailing dot count as the same key.
            const QString key = ScriptureBookCatalog::normalizeBookToken(k);
            EXPECT_TRUE(!owner.contains(key) || owner[key] == b.id) << key.toStdString();
            owner.insert(key, b.id);
        }
    }
}

TEST(ScriptureBookCatalog, GeneratesOrdinalAliases)
{
    const ScriptureBook *sam = catalog().bookById("1-samuel");
    ASSERT_NE(sam, nullptr);
    EXPECT_EQ(sam->name, "1 Samuel");
    // Each short form comes with both a digit ordinal and a spelled-out one, in exactly this
    // order.
    EXPECT_EQ(sam->aliases, (QStringList{"1 samuel", "first samuel", "1 sam", "1 sa", "first sam", "first sa"}));
    const ScriptureBook *john3 = catalog().bookById("3-john");
    ASSERT_NE(john3, nullptr);
    EXPECT_TRUE(john3->aliases.contains("third jhn"));
    EXPECT_EQ(catalog().bookForKey("song-of-solomon"), nullptr); // the id itself is no alias
}

TEST(ScriptureBookCatalog, NormalizesReferenceInput)
{
    const struct {
        const char *in;
        QString out;
    } cases[] = {
        {"Jn. 3:16", "jn 3:16"},
        {"Romans 8 : 28", "romans 8:28"},
        {"Romans 8:28 \u2013 30", "romans 8:28-30"},
        {"Romans 8:28\u201430", "romans 8:28-30"},
        {"Romans 8:28 \u2212 30", "romans 8:28-30"},
        {"John 3:16.", "john 3:16 "},
        {"  1   Cor\t13,4 ", "1 cor 13 4"},
        {"", ""},
    };
    // A trailing full stop becomes a blank that stays, because trimming happens before dots are
    // replaced. A comma between chapter and verse also becomes a blank, and runs of whitespace
    // shrink to one blank.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ScriptureBookCatalog::normalizeReferenceInput(QString::fromUtf8(c.in)), c.out);
    }
    EXPECT_EQ(ScriptureBookCatalog::normalizeBookToken("  1 Sam.  "), "1 sam");
    EXPECT_EQ(ScriptureBookCatalog::normalizeBookToken("Song  of\tSongs"), "song of songs");
    EXPECT_EQ(ScriptureBookCatalog::normalizeBookToken("Sam ."), "sam "); // trimmed before the dot goes
}

TEST(ScriptureBookCatalog, MatchesTheLongestAliasFollowedByABlank)
{
    const struct {
        const char *in;
        const char *bookId; // nullptr: no match
    } cases[] = {
        {"Jn. 3:16", "john"},
        {"1 Jn 1:9", "1-john"},
        {"1 john 3:16", "1-john"},
        {"First Cor 13", "1-corinthians"},
        {"first samuel 3", "1-samuel"},
        {"Ps 23", "psalm"},
        {"Song 2:1", "song-of-solomon"},
        {"song of songs 2", "song-of-solomon"},
        {"Revelation", "revelation"},
        {"john3:16", nullptr},
        {"III John 1", nullptr},
        {"1sam 3", nullptr},
    };
    // "john3:16" and "1sam 3" fail because an alias must be followed by a blank. "III John" fails
    // because roman numerals are not among the aliases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const auto m = catalog().matchInput(ScriptureBookCatalog::normalizeReferenceInput(c.in));
        if (!c.bookId) {
            EXPECT_FALSE(m.has_value());
            continue;
        }
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->book->id, c.bookId);
    }
}

TEST(ScriptureBookCatalog, ResolvesTheNameATranslationStores)
{
    const QStringList stored{"Genesis", "Psalms", "Song of Songs", "1 Sam", "John"};
    // A stored name that is the book's name or one of its aliases resolves to that stored
    // spelling. When no stored name qualifies, as with "Psalter", nothing is returned.
    EXPECT_EQ(catalog().resolveAvailableBookName("psalm", stored), "Psalms");
    EXPECT_EQ(catalog().resolveAvailableBookName("song-of-solomon", stored), "Song of Songs");
    EXPECT_EQ(catalog().resolveAvailableBookName("1-samuel", stored), "1 Sam");
    EXPECT_EQ(catalog().resolveAvailableBookName("exodus", stored), std::nullopt);
    EXPECT_EQ(catalog().resolveAvailableBookName("psalm", {"Psalter"}), std::nullopt);
}

TEST(ScriptureReferenceParser, ParsesTheThreeGrammarsAndReportsEachError)
{
    using Code = ScriptureParseErrorCode;
    using Kind = ScriptureReferenceKind;
    // Error cases set only in and error; label and kind keep their defaults and are not read for
    // them.
    const struct {
        const char *in;
        std::optional<Code> error;
        const char *label = ""; // on success
        Kind kind = Kind::chapterOnly;
    } cases[] = {
        {"", Code::emptyInput},
        {"   \t ", Code::emptyInput},
        {"Johnny 3:16", Code::unknownBook},
        {"Maccabees 1", Code::unknownBook},
        {"John", Code::missingChapter},
        {"John abc", Code::missingChapter},
        {"John 3:", Code::malformedVerseSyntax},
        {"John 3:16:1", Code::malformedVerseSyntax},
        {"John 3 16 17", Code::malformedVerseSyntax},
        {"John 3:16.", Code::malformedVerseSyntax},
        {"John 3:16-", Code::malformedVerseSyntax},
        {"John 0", Code::invalidChapter},
        {"John 0:1", Code::invalidChapter},
        {"John 0:0", Code::invalidChapter},
        {"John 99999999999999999999", Code::invalidChapter},
        {"John 99999999999:1", Code::invalidChapter},
        {"John 3:0", Code::invalidVerse},
        {"John 3:5-0", Code::invalidVerse},
        {"John 3:99999999999", Code::invalidVerse},
        {"John 3:1-99999999999", Code::invalidVerse},
        {"John 3:18-16", Code::reversedVerseRange},
        {"John 3:16-16", std::nullopt, "John 3:16-16", Kind::verseRange},
        {"jn 3 16", std::nullopt, "John 3:16", Kind::singleVerse},
        {"jn 3 16-18", std::nullopt, "John 3:16-18", Kind::verseRange},
        {"Ps 23", std::nullopt, "Psalm 23", Kind::chapterOnly},
        {"Romans 8:28 \u2013 30", std::nullopt, "Romans 8:28-30", Kind::verseRange},
        {"1 Cor 13:4\u20147", std::nullopt, "1 Corinthians 13:4-7", Kind::verseRange},
        {"song of songs 2:1", std::nullopt, "Song of Solomon 2:1", Kind::singleVerse},
        {"JOHN 3:16", std::nullopt, "John 3:16", Kind::singleVerse},
        {"John 3:99", std::nullopt, "John 3:99", Kind::singleVerse},
    };
    // On failure the message is the code's fixed sentence; on success it is the reference's label
    // with the canonical book name, so "jn 3 16-18" becomes "John 3:16-18". Overflowing numbers
    // give invalidChapter or invalidVerse rather than missingChapter, and a verse past the
    // chapter's end, such as John 3:99, is accepted.
    const ScriptureReferenceParser parser;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const ScriptureParseResult r = parser.parse(QString::fromUtf8(c.in));
        if (c.error) {
            EXPECT_FALSE(r.isSuccess());
            EXPECT_EQ(r.errorCode, c.error);
            EXPECT_EQ(r.message, scriptureParseErrorMessage(*c.error));
            continue;
        }
        ASSERT_TRUE(r.isSuccess()) << r.message.toStdString();
        EXPECT_FALSE(r.errorCode.has_value());
        EXPECT_EQ(r.message, c.label);
        EXPECT_EQ(r.reference->label(), c.label);
        EXPECT_EQ(r.reference->kind, c.kind);
    }
}

TEST(ScriptureReferenceParser, FillsTheReferenceFromTheCatalogue)
{
    // A single verse sets start and end to the same number; a chapter-only reference leaves both
    // unset.
    const auto single = ScriptureReferenceParser().parse("psalms 23 1").reference;
    ASSERT_TRUE(single);
    EXPECT_EQ(single->bookId, "psalm");
    EXPECT_EQ(single->bookName, "Psalm");
    EXPECT_EQ(single->chapter, 23);
    EXPECT_EQ(single->startVerse, 1);
    EXPECT_EQ(single->endVerse, 1);

    const auto chapter = ScriptureReferenceParser().parse("Gen 1").reference;
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->startVerse, std::nullopt);
    EXPECT_EQ(chapter->endVerse, std::nullopt);
}

TEST(ScriptureReferenceParser, NeverThrowsOnRandomText)
{
    // Random mixes of the characters the parser cares about, plus any code unit.
    const QString alphabet = QStringLiteral("0123456789:-., \t\u2013\u2014\u2212jJohnPsamlfirst1Song");
    // A fixed seed keeps the 20,000 inputs the same on every run.
    QRandomGenerator rng(20261214);
    const ScriptureReferenceParser parser;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = int(rng.bounded(24));
        for (int k = 0; k < length; ++k) {
            // About one character in eight is any code unit from 1 to 0xFFFE, which includes lone
            // surrogates.
            if (rng.bounded(8) == 0)
                text += QChar(char16_t(rng.bounded(1, 0xFFFF)));
            else
                text += alphabet.at(int(rng.bounded(alphabet.size())));
        }
        ScriptureParseResult r;
        // Assigning inside ASSERT_NO_THROW keeps the result for the checks that follow.
        ASSERT_NO_THROW(r = parser.parse(text)) << text.toStdString();
        // Exactly one of reference and error code, and always a message.
        EXPECT_NE(r.reference.has_value(), r.errorCode.has_value());
        EXPECT_FALSE(r.message.isEmpty());
    }
}

} // namespace

// The scripture lookup state: typed text and pickers kept in step, the
// corrections from what a translation has, the version choice, and the
// recents list.
#include "scripture/scripture_lookup.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tavix::scripture;

namespace {

// Returns the whole numbers from first to last, both included, and an empty list when first is
// greater than last. For example, range(1, 3) gives {1, 2, 3}. The tests use it as a chapter's
// verse numbers or a book's chapter numbers.
QList<int> range(int first, int last)
{
    QList<int> out;
    for (int i = first; i <= last; ++i)
        out.append(i);
    return out;
}

// This is the book list each reference is parsed against. It holds "1 John" beside "John", so a
// numbered book name sits next to the plain one it contains.
const QStringList kBooks{"Genesis", "Psalms", "John", "1 John"};

} // namespace

TEST(ScriptureLookup, TypingThenSynchronisingWithTheChapter)
{
    // Each row types a reference and then syncs against a chapter of `verses` verses. It then
    // checks the rewritten text, the verse span and the whole-chapter flag. Typed text that
    // already names the span keeps its hyphen, while text the controller writes out uses an en
    // dash.
    const struct {
        const char *name;
        QString typed;
        int verses; // in the chapter
        QString textAfter;
        std::optional<int> start, end;
        bool whole;
    } cases[] = {
        {"single verse keeps the text", "John 3:16", 36, "John 3:16", 16, 16, false},
        {"range typed with a hyphen stays", "John 3:16-18", 36, "John 3:16-18", 16, 18, false},
        {"shorthand is written out", "Jn 3:16-18", 36, "John 3:16–18", 16, 18, false},
        {"shorthand with blanks", "jn 3 16", 36, "John 3:16", 16, 16, false},
        {"range past the chapter is clamped", "John 3:40-45", 36, "John 3:36", 36, 36, false},
        {"end past the chapter is clamped", "jn 3:16-40", 36, "John 3:16–36", 16, 36, false},
        {"whole chapter", "ps 23", 6, "Psalms 23", 1, 6, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptureLookupController lookup;
        lookup.updateReferenceInput(c.typed, kBooks);
        // The streamed message dereferences the optional only when the assertion fails, which is
        // when an error is present, so the failure output shows the parser's message.
        ASSERT_FALSE(lookup.state().referenceError) << lookup.state().referenceError->toStdString();
        // Clamping happens here, not while typing. With 36 verses, "jn 3:16-40" becomes 16 to 36.
        // "John 3:40-45" has both ends past the chapter, so both collapse to 36 and the text
        // becomes "John 3:36".
        lookup.syncVerseSelection(range(1, c.verses));
        EXPECT_EQ(lookup.state().referenceInput, c.textAfter);
        EXPECT_EQ(lookup.state().startVerse, c.start);
        EXPECT_EQ(lookup.state().endVerse, c.end);
        EXPECT_EQ(lookup.state().wholeChapter, c.whole);
    }
}

TEST(ScriptureLookup, ErrorsKeepThePickersAndAnEmptyFieldClearsTheError)
{
    // Each bad text is paired with the error code it should raise. The test compares the shown
    // message through scriptureParseErrorMessage, not the code itself.
    const struct {
        const char *text;
        ScriptureParseErrorCode code;
    } bad[] = {
        {"Hezekiah 3", ScriptureParseErrorCode::unknownBook},
        {"John 3:16.", ScriptureParseErrorCode::malformedVerseSyntax},
        {"John", ScriptureParseErrorCode::missingChapter},
        {"John 3:18-16", ScriptureParseErrorCode::reversedVerseRange},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.text);
        ScriptureLookupController lookup;
        // A valid reference goes in first so that book and chapter hold John 3. The bad text that
        // follows must leave them untouched.
        lookup.updateReferenceInput("John 3:16", kBooks);
        lookup.updateReferenceInput(c.text, kBooks);
        EXPECT_EQ(lookup.state().referenceError, scriptureParseErrorMessage(c.code));
        EXPECT_EQ(lookup.state().selectedBook, QStringLiteral("John"));
        EXPECT_EQ(lookup.state().selectedChapter, 3);
        // A shown error stops the verse sync from rewriting the text.
        lookup.syncVerseSelection(range(1, 36));
        EXPECT_EQ(lookup.state().referenceInput, QString::fromUtf8(c.text));

        // Clearing the field removes the error, but the pickers still keep the last good book.
        lookup.updateReferenceInput("", kBooks);
        EXPECT_FALSE(lookup.state().referenceError);
        EXPECT_EQ(lookup.state().selectedBook, QStringLiteral("John"));
    }
}

TEST(ScriptureLookup, PickingBookAndChapter)
{
    ScriptureLookupController lookup;
    lookup.updateReferenceInput("John 3:16", kBooks);
    // Choosing a book drops the chapter because the old chapter may not exist in the new book. The
    // typed text is only rewritten once a chapter is known.
    lookup.setBook("Psalms");
    EXPECT_EQ(lookup.state().referenceInput, QStringLiteral("John 3:16")); // the text waits for a chapter
    EXPECT_FALSE(lookup.state().selectedChapter);
    // With no chapter selected, the first offered chapter is taken: 1 from {1, 2, 3}. The text is
    // then rewritten to name the book and chapter.
    lookup.ensureChapterSelection({1, 2, 3});
    EXPECT_EQ(lookup.state().selectedChapter, 1);
    EXPECT_EQ(lookup.state().referenceInput, QStringLiteral("Psalms 1"));
    // Picking a chapter with no verses typed selects the whole chapter.
    lookup.setChapter(23);
    EXPECT_TRUE(lookup.state().wholeChapter);
    EXPECT_EQ(lookup.state().referenceInput, QStringLiteral("Psalms 23"));
    // A chapter the book has is kept.
    lookup.ensureChapterSelection({1, 23});
    EXPECT_EQ(lookup.state().selectedChapter, 23);
}

TEST(ScriptureLookup, ATranslationWithoutTheBookClearsTheSelection)
{
    ScriptureLookupController lookup;
    // "1 John" parses against kBooks, but the translation offers only Genesis and John. The book,
    // chapter and verse selection are therefore all cleared.
    lookup.updateReferenceInput("1 John 4:8", kBooks);
    lookup.syncAvailableBooks({"Genesis", "John"});
    EXPECT_FALSE(lookup.state().selectedBook);
    EXPECT_FALSE(lookup.state().selectedChapter);
    EXPECT_FALSE(lookup.state().startVerse);
}

TEST(ScriptureLookup, VersionChoice)
{
    // Each row sets a starting version, then calls ensureVersion with the offered versions and a
    // workspace preference. An operator's choice comes from setVersion and an automatic choice
    // from ensureVersion. The preference " WEB " still matches WEB, so blanks around it do not
    // matter. A removed operator choice falls back to the first offered version and loses its
    // operator flag.
    const struct {
        const char *name;
        std::optional<QString> current;
        bool chosenByOperator;
        QStringList versions;
        std::optional<QString> preferred;
        std::optional<QString> expected;
        bool expectedChosen;
    } cases[] = {
        {"first available", std::nullopt, false, {"KJV", "WEB"}, std::nullopt, "KJV", false},
        {"workspace default wins over an automatic choice", "KJV", false, {"KJV", "WEB"}, " WEB ", "WEB", false},
        {"the operator's choice wins over the default", "KJV", true, {"KJV", "WEB"}, "WEB", "KJV", true},
        {"a removed choice falls back", "ASV", true, {"KJV", "WEB"}, std::nullopt, "KJV", false},
        {"an unknown default is ignored", "WEB", false, {"KJV", "WEB"}, "NIV", "WEB", false},
        {"nothing offered changes nothing", "KJV", true, {}, "WEB", "KJV", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptureLookupController lookup;
        // When there is no current version the controller starts empty, so only the second
        // ensureVersion call decides.
        if (c.current && c.chosenByOperator)
            lookup.setVersion(*c.current);
        else if (c.current)
            lookup.ensureVersion({*c.current}, std::nullopt); // an automatic choice
        lookup.ensureVersion(c.versions, c.preferred);
        EXPECT_EQ(lookup.state().selectedVersion, c.expected);
        EXPECT_EQ(lookup.state().hasUserSelectedVersion, c.expectedChosen);
    }
}

TEST(ScriptureLookup, SettledStateEmitsNothing)
{
    ScriptureLookupController lookup;
    lookup.updateReferenceInput("John 3:16", kBooks);
    lookup.ensureVersion({"KJV"}, std::nullopt);
    lookup.syncVerseSelection(range(1, 36));
    // The spy is attached after the state has settled, so it counts only the repeated calls below.
    // Each of them finds its input already satisfied; John's chapters 1 to 21 include the selected
    // 3.
    QSignalSpy spy(&lookup, &ScriptureLookupController::changed);
    lookup.ensureVersion({"KJV"}, std::nullopt);
    lookup.syncAvailableBooks(kBooks);
    lookup.ensureChapterSelection(range(1, 21));
    lookup.syncVerseSelection(range(1, 36));
    EXPECT_EQ(spy.count(), 0);
}

TEST(ScriptureRecents, NewestFirstOnePerLabelAtMostEight)
{
    ScriptureRecentsController recents;
    // Nine labels go into a list capped at eight, so "Psalms 1", the oldest, is dropped.
    for (int i = 1; i <= 9; ++i)
        recents.add({QStringLiteral("Psalms %1").arg(i), 3});
    ASSERT_EQ(recents.recents().size(), 8);
    EXPECT_EQ(recents.recents().first().label, QStringLiteral("Psalms 9"));
    EXPECT_EQ(recents.recents().last().label, QStringLiteral("Psalms 2"));
    // Re-adding a label that is already present moves it to the front and replaces its stored
    // value (3 becomes 4). It does not add a second entry, so the size stays 8.
    recents.add({QStringLiteral("Psalms 5"), 4});
    EXPECT_EQ(recents.recents().size(), 8);
    EXPECT_EQ(recents.recents().first(), (ScriptureRecent{QStringLiteral("Psalms 5"), 4}));
    EXPECT_EQ(std::count_if(recents.recents().begin(), recents.recents().end(),
                            [](const ScriptureRecent &r) { return r.label == u"Psalms 5"; }),
              1);
}

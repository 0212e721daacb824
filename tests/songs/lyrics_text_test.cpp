/*
 * Checks the lyrics text format for songs in both directions. parseSectionHeader and parseSongText
 * turn typed text into named sections of blank-line-separated slide blocks, and songToText writes
 * a deck and song back as that text. applySongText maps edited text onto the existing slides and
 * sections, keeping ids, looks and arrangement entries wherever a block still matches. The
 * LyricsApply fixture builds one deck and song in SetUp and writes its text once; each test edits
 * a copy of that text, applies it, and reads the factory's counter to see whether any slide was
 * created. renameSectionHeader is checked last, on one fixed text.
 */
#include "song_test_util.h"
#include "songs/lyrics_text.h"

#include <gtest/gtest.h>

using namespace tavix::songs;
using namespace tavix::songs::test;
using tavix::slides::Slide;

namespace {

// Wraps a literal as an engaged optional, so the expected names in the tables read as name(...)
// beside std::nullopt.
std::optional<QString> name(const char *n)
{
    return QString::fromUtf8(n);
}

// The counter is static and shared by every call in the process, so generated ids are sec_test_1,
// sec_test_2 and so on in call order; their numbers depend on test order, and the tests check only
// the sec_ prefix.
QString sectionIdGen()
{
    static int n = 0;
    return QStringLiteral("sec_test_") + QString::number(++n);
}

} // namespace

TEST(LyricsHeader, Grammar)
{
    struct Case {
        const char *line;
        std::optional<QString> name;
    };
    // A bracketed line gives its inner text trimmed, with further brackets and colons kept, and
    // fails when blank or unclosed. A bare line matches only a known word, optionally followed by
    // a space, a number and one colon, and comes back in title case: verse 2: gives Verse 2, while
    // Verse2, verses and Verse 2:: stay lyrics.
    const Case cases[] = {
        {"[Verse 1]", name("Verse 1")},
        {"  [  Bridge  ]  ", name("Bridge")},
        {"[ ]", std::nullopt},
        {"[]", std::nullopt},
        {"[Solo: guitar]", name("Solo: guitar")},
        {"[a]b]", name("a]b")},
        {"verse 2:", name("Verse 2")},
        {"CHORUS", name("Chorus")},
        {"chorus:", name("Chorus")},
        {"chorus :", name("Chorus")},
        {"pre-chorus", name("Pre-Chorus")},
        {"Prechorus 1", name("Prechorus 1")},
        {"Verse2", std::nullopt},
        {"Verse 2 x", std::nullopt},
        {"Verse 2::", std::nullopt},
        {"verses", std::nullopt},
        {"Hook 02", name("Hook 02")},
        {"Instrumental", name("Instrumental")},
        {"Refrain:", name("Refrain")},
        {"Amazing grace", std::nullopt},
        {"", std::nullopt},
        {"[Chorus", std::nullopt},
    };
    for (const Case &c : cases) {
        // One test body runs the whole table, so each failure prints the input line that caused
        // it.
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseSectionHeader(QString::fromUtf8(c.line)), c.name);
    }
}

TEST(LyricsParse, Sections)
{
    struct Case {
        const char *text;
        QList<ParsedSongSection> expected;
    };
    // A run of blank lines ends a block and counts as one. A header starts a section even with no
    // blocks, as [Intro] shows, and a bare header needs no blank line before it. Text before any
    // header goes to a nameless section. Trailing spaces and tabs are cut but leading ones stay, a
    // blank bracket header is plain lyrics, and blank-only text gives no sections.
    const QList<Case> cases = {
        {"Amazing grace\nhow sweet\n\nthat saved", {{std::nullopt, {"Amazing grace\nhow sweet", "that saved"}}}},
        {"[Verse 1]\na\n\n\n\nb\n[Chorus]\nc", {{name("Verse 1"), {"a", "b"}}, {name("Chorus"), {"c"}}}},
        {"[Intro]\n[Verse]\nx", {{name("Intro"), {}}, {name("Verse"), {"x"}}}},
        {"[ ]\nx", {{std::nullopt, {"[ ]\nx"}}}},
        {"la la\nChorus\nsing", {{std::nullopt, {"la la"}}, {name("Chorus"), {"sing"}}}},
        {"  lead  \t\n", {{std::nullopt, {"  lead"}}}},
        {"Verse2\nwords", {{std::nullopt, {"Verse2\nwords"}}}},
        {"[A]\n[B]", {{name("A"), {}}, {name("B"), {}}}},
        {"\n\n  \n", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSongText(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(LyricsParse, LineBreaksParseAlike)
{
    // The LF form is parsed once as the reference; each loop pass rewrites every LF as CRLF or a
    // lone CR and must parse to the same two sections.
    const QString lf = QStringLiteral("[Verse]\none\ntwo\n\nthree\n[Chorus]\nfour\n");
    const auto expected = parseSongText(lf);
    ASSERT_EQ(expected.size(), 2);
    for (const QString &brk : {QStringLiteral("\r\n"), QStringLiteral("\r")}) {
        // The break is traced as hex because CR and LF would not show in a printed trace.
        SCOPED_TRACE(brk.toUtf8().toHex().toStdString());
        QString other = lf;
        other.replace(QLatin1Char('\n'), brk);
        EXPECT_EQ(parseSongText(other), expected);
    }
    // Mixed breaks in one text, too.
    EXPECT_EQ(parseSongText(QStringLiteral("[Verse]\r\none\ntwo\r\rthree\r[Chorus]\r\nfour")), expected);
}

TEST(LyricsWrite, HeadersWhereTheSectionChanges)
{
    // As the expected text shows, each slide's words read as its id followed by words.
    QList<Slide> slides = textSlides({"a", "b", "c", "d", "e"});
    slides[3].elements.clear(); // d has no words
    Song song;
    // Chorus lists c, d and a, but a is also in Verse, and e is in no section. The expected text
    // shows slides written in deck order, with a header only where the owning section changes: a
    // appears once, under Verse, and e follows Chorus with no header of its own.
    song.sections = {section("v", "Verse 1", {"a", "b"}), section("c", "Chorus", {"c", "d", "a"})};
    EXPECT_EQ(songToText(song, slides),
              QStringLiteral("[Verse 1]\na words\n\nb words\n\n[Chorus]\nc words\n\n(no words)\n\ne words"));
    // With no sections, no headers are written and the blocks are only joined by blank lines.
    EXPECT_EQ(songToText(Song{}, slides.mid(0, 2)), QStringLiteral("a words\n\nb words"));
}

TEST(LyricsWrite, WordsComeFromTheFirstBoxWithWordsInAFormThatReadsBack)
{
    // The first text box holds only spaces, so it counts as having no words and the next box
    // supplies them.
    Slide s = textSlide("a", "  ");
    tavix::slides::TextSlideElement second;
    // Trailing spaces, the blank line and the CRLF are stripped and leading spaces kept. Without
    // this, the blank line would split these words into two slides when the text is read back.
    second.text = QStringLiteral("  one  \n\n  two\r\n");
    s.elements.append(tavix::slides::makeElement(second));
    EXPECT_EQ(slideWordsForText(s), QStringLiteral("  one\n  two"));
    // A slide whose words are all whitespace gives nullopt, not an empty string.
    EXPECT_FALSE(slideWordsForText(textSlide("b", " \n ")).has_value());

    Song song;
    song.sections = {section("v", "Verse", {"a"})};
    // Writing and then parsing must give back the same single block.
    const auto parsed = parseSongText(songToText(song, {s}));
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0].slides, QStringList{QStringLiteral("  one\n  two")});
}

// A song with a nameless lead-in slide, a verse, a chorus, an unsectioned
// slide after the chorus and the verse again further down.
class LyricsApply : public ::testing::Test {
protected:
    // Deck order is lead, v1, v2, c1, c2, loose, v3. lead and loose are in no section, Verse owns
    // v1, v2 and v3 across a gap, and Tag owns nothing, so Tag never appears in the written text.
    // loose gets its own background, so tests can see its look survive a words edit.
    void SetUp() override
    {
        slides = textSlides({"lead", "v1", "v2", "c1", "c2", "loose", "v3"});
        tavix::slides::SlideBackground bg;
        bg.colorValue = 0xFF112233;
        bg.imagePath = QStringLiteral("/media/sunrise.png");
        slides[5] = slides[5].copyWith({.background = bg});
        song.sections = {section("sec_v", "Verse", {"v1", "v2", "v3"}, 0xFF0078CC),
                         section("sec_c", "Chorus", {"c1", "c2"}, 0xFFB4009E), section("sec_t", "Tag", {}, 0xFF0891B2)};
        // Chorus appears twice and Tag once in the arrangement, so dropping a section must remove
        // each of its entries.
        song.arrangements = {{QStringLiteral("arr"), QStringLiteral("A"), {"sec_v", "sec_c", "sec_t", "sec_c"}}};
        song.defaultArrangementId = QStringLiteral("arr");
        text = songToText(song, slides);
    }

    std::optional<SongEdit> apply(const QString &t)
    {
        // New sections take their colours from the default presets and their ids from the shared
        // counter, and the factory counts every slide it makes.
        return applySongText(factory.factory(), slides, defaultSongSectionPresets(), song, t, sectionIdGen);
    }

    QList<Slide> slides;
    Song song;
    QString text;
    CountingFactory factory;
};

TEST_F(LyricsApply, TheWrittenTextIsAsExpected)
{
    EXPECT_EQ(text, QStringLiteral("lead words\n\n[Verse]\nv1 words\n\nv2 words\n\n[Chorus]\nc1 words\n\nc2 words\n\n"
                                   "loose words\n\n[Verse]\nv3 words"));
}

TEST_F(LyricsApply, UnchangedTextChangesNothing)
{
    // Applying the text exactly as written must return the same slides and create none.
    const auto edit = apply(text);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->slides, slides);
    // The empty Tag section is not in the text, so it goes, and with it its
    // arrangement entry; everything else is as it was.
    Song expected = song;
    expected.sections.removeLast();
    expected.arrangements[0].sectionIds = {"sec_v", "sec_c", "sec_c"};
    EXPECT_EQ(edit->song, expected);
    EXPECT_EQ(*factory.made, 0);
}

TEST_F(LyricsApply, EditingOneWordKeepsEveryId)
{
    QString edited = text;
    // Only c2's block changes. That slide must keep its id, its text element's id and its
    // updatedAt, and every other slide must compare equal.
    edited.replace(QStringLiteral("c2 words"), QStringLiteral("c2 wordz"));
    const auto edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    ASSERT_EQ(idsOf(edit->slides), idsOf(slides));
    for (int i = 0; i < slides.size(); ++i) {
        SCOPED_TRACE(i);
        if (slides[i].id == QLatin1String("c2")) {
            EXPECT_EQ(wordsOf(edit->slides[i]), QStringLiteral("c2 wordz"));
            EXPECT_EQ(edit->slides[i].elements[0]->id, slides[i].elements[0]->id);
            EXPECT_EQ(edit->slides[i].updatedAt, slides[i].updatedAt);
        } else {
            EXPECT_EQ(edit->slides[i], slides[i]);
        }
    }
    EXPECT_EQ(edit->song.sections[0], song.sections[0]);
    EXPECT_EQ(edit->song.sections[1], song.sections[1]);
}

TEST_F(LyricsApply, AnUnsectionedSlideKeepsItsIdLookAndPlaceWhenItsWordsChange)
{
    QString edited = text;
    edited.replace(QStringLiteral("loose words"), QStringLiteral("loose new"));
    const auto edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    ASSERT_EQ(idsOf(edit->slides), idsOf(slides));
    // Index 5 is loose, which sits after the Chorus blocks in the text.
    const Slide &loose = edit->slides[5];
    EXPECT_EQ(wordsOf(loose), QStringLiteral("loose new"));
    EXPECT_EQ(loose.background, slides[5].background);
    EXPECT_EQ(loose.name, slides[5].name);
    // Though its block follows the Chorus header, loose must not be taken into Chorus.
    for (const SongSection &s : edit->song.sections)
        EXPECT_FALSE(s.slideIds.contains(QStringLiteral("loose"))) << s.name.toStdString();
    EXPECT_EQ(*factory.made, 0);
    // The nameless lead-in too.
    edited.replace(QStringLiteral("lead words"), QStringLiteral("lead new"));
    const auto second = apply(edited);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->slides[0].id, QStringLiteral("lead"));
    EXPECT_EQ(wordsOf(second->slides[0]), QStringLiteral("lead new"));
}

TEST_F(LyricsApply, ANewBridgeGetsAFreshIdItsColourAndSpareSlidesFirst)
{
    // The lead-in is dropped (its slide becomes spare) and a bridge added.
    QString edited = text;
    // Dropping the lead-in frees slide lead. The first Bridge block reuses it, and the second
    // needs new_1 from the factory, giving eight slides with Bridge's two at indexes 6 and 7. Tag
    // is still dropped, leaving three sections.
    edited.remove(QStringLiteral("lead words\n\n"));
    edited += QStringLiteral("\n\n[Bridge]\nb one\n\nb two");
    const auto edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    ASSERT_EQ(edit->song.sections.size(), 3);
    const SongSection &bridge = edit->song.sections[2];
    EXPECT_TRUE(bridge.id.startsWith(QStringLiteral("sec_"))) << bridge.id.toStdString();
    EXPECT_NE(bridge.id, QStringLiteral("sec_v"));
    EXPECT_EQ(bridge.name, QStringLiteral("Bridge"));
    // This is the colour the default presets give a Bridge.
    EXPECT_EQ(bridge.color, 0xFF7500CC);
    EXPECT_EQ(bridge.slideIds, QStringList({QStringLiteral("lead"), QStringLiteral("new_1")}));
    EXPECT_EQ(wordsOf(edit->slides[6]), QStringLiteral("b one"));
    EXPECT_EQ(wordsOf(edit->slides[7]), QStringLiteral("b two"));
    // order is renumbered to match each slide's new position.
    for (int i = 0; i < edit->slides.size(); ++i)
        EXPECT_EQ(edit->slides[i].order, i);
}

TEST_F(LyricsApply, ANewSectionWithoutPresetsDefaultsToSlate)
{
    // No presets and no id generator are passed, so the new section gets the fallback colour and
    // the id still starts with sec_.
    const auto edit = applySongText(factory.factory(), slides, {}, song, text + QStringLiteral("\n\n[Bridge]\nx"));
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->song.sections.last().color, kFallbackSectionColor);
    EXPECT_TRUE(edit->song.sections.last().id.startsWith(QStringLiteral("sec_")));
}

TEST_F(LyricsApply, RemovingASectionRemovesItsSlidesAndArrangementEntries)
{
    QString edited = text;
    // loose follows the Chorus header, so it goes with Chorus. Both sec_c entries and the empty
    // Tag's entry leave the arrangement, but the arrangement and its default id remain.
    edited.remove(QStringLiteral("[Chorus]\nc1 words\n\nc2 words\n\nloose words\n\n"));
    const auto edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(idsOf(edit->slides), QStringList({"lead", "v1", "v2", "v3"}));
    ASSERT_EQ(edit->song.sections.size(), 1);
    EXPECT_EQ(edit->song.arrangements[0].sectionIds, QStringList{QStringLiteral("sec_v")});
    EXPECT_EQ(edit->song.defaultArrangementId, QStringLiteral("arr"));
}

TEST_F(LyricsApply, TypedSpellingMatchesButTheStoredOneStays)
{
    QString edited = text;
    // A bare, upper-case header with a colon still matches Chorus, and the stored name and colour
    // are unchanged.
    edited.replace(QStringLiteral("[Chorus]"), QStringLiteral("CHORUS:"));
    const auto edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->song.sections[1], song.sections[1]);
}

TEST_F(LyricsApply, AnEmptySectionTypedAgainKeepsItsIdAndColour)
{
    // [tag] matches the empty Tag section by name, ignoring case, so it keeps sec_t and its stored
    // spelling. Because Tag is used again, the arrangement stays exactly as it was.
    const auto edit = apply(text + QStringLiteral("\n\n[tag]\nt words"));
    ASSERT_TRUE(edit.has_value());
    ASSERT_EQ(edit->song.sections.size(), 3);
    EXPECT_EQ(edit->song.sections[2].id, QStringLiteral("sec_t"));
    EXPECT_EQ(edit->song.sections[2].name, QStringLiteral("Tag"));
    EXPECT_EQ(edit->song.arrangements[0].sectionIds, song.arrangements[0].sectionIds);
}

TEST_F(LyricsApply, ASectionSplitAcrossTheDeckStaysOneSection)
{
    // Verse appears twice in the text (v1 v2 ... v3); both blocks keep their
    // slides and the song keeps one Verse section listing all three.
    const auto edit = apply(text);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->song.sections[0].slideIds, QStringList({"v1", "v2", "v3"}));
    EXPECT_EQ(edit->slides[6].id, QStringLiteral("v3"));
}

TEST_F(LyricsApply, GrowingAndShrinkingASection)
{
    QString edited = text;
    // The new block gets new_1, placed right after v2 both in the deck and in Verse's slide list.
    edited.replace(QStringLiteral("v2 words"), QStringLiteral("v2 words\n\nv2b words"));
    auto edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(idsOf(edit->slides), QStringList({"lead", "v1", "v2", "new_1", "c1", "c2", "loose", "v3"}));
    EXPECT_EQ(edit->song.sections[0].slideIds, QStringList({"v1", "v2", "new_1", "v3"}));

    edited = text;
    // Removing v2's block deletes slide v2 from the deck.
    edited.remove(QStringLiteral("\n\nv2 words"));
    edit = apply(edited);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(idsOf(edit->slides), QStringList({"lead", "v1", "c1", "c2", "loose", "v3"}));
}

TEST_F(LyricsApply, OnlyHeadersAppliesNothing)
{
    // Text with no slide blocks (empty, whitespace only, or headers only) gives nullopt rather
    // than an edit.
    for (const char *t : {"", "[Verse]\n\n[Chorus]\n", "\n \n", "[Verse]"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(apply(QString::fromUtf8(t)).has_value());
    }
}

TEST(LyricsApplyWords, NoWordsSlidesStayAsTheyAre)
{
    QList<Slide> slides = textSlides({"a", "b"});
    tavix::slides::ImageSlideElement picture;
    picture.filePath = QStringLiteral("/media/p.png");
    // Slide b now holds only an image, so it is written as (no words).
    slides[1].elements = {tavix::slides::makeElement(picture)};
    Song song;
    song.sections = {section("v", "Verse", {"a", "b"})};
    const QString text = songToText(song, slides);
    EXPECT_EQ(text, QStringLiteral("[Verse]\na words\n\n(no words)"));
    CountingFactory f;
    auto edit = applySongText(f.factory(), slides, {}, song, text);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->slides, slides);

    // Words typed over the picture slide give it a text box instead of
    // replacing the slide.
    edit = applySongText(f.factory(), slides, {}, song, QStringLiteral("[Verse]\na words\n\nnow words"));
    ASSERT_TRUE(edit.has_value());
    const Slide &b = edit->slides[1];
    EXPECT_EQ(b.id, QStringLiteral("b"));
    ASSERT_EQ(b.elements.size(), 2);
    EXPECT_EQ(b.elements[0]->id, slides[1].elements[0]->id);
    EXPECT_EQ(wordsOf(b), QStringLiteral("now words"));

    // "(no words)" in a new place makes an empty slide.
    edit = applySongText(f.factory(), slides, {}, song, text + QStringLiteral("\n\n(no words)"));
    ASSERT_TRUE(edit.has_value());
    ASSERT_EQ(edit->slides.size(), 3);
    EXPECT_EQ(wordsOf(edit->slides[2]), QString());
}

TEST(LyricsApplyWords, TheBoxThatShowsTheWordsIsTheOneEdited)
{
    // The first box is empty text; the second holds a blank line and trailing spaces, so written
    // and stored words differ.
    Slide s = textSlide("a", QString());
    tavix::slides::TextSlideElement words;
    words.text = QStringLiteral("first\n\nsecond  ");
    s.elements.append(tavix::slides::makeElement(words));
    const QList<Slide> slides = {s, textSlide("b", "b words", 1)};
    Song song;
    song.sections = {section("v", "Verse", {"a", "b"})};
    const QString text = songToText(song, slides);
    // The written form drops the blank line and the trailing spaces.
    EXPECT_EQ(text, QStringLiteral("[Verse]\nfirst\nsecond\n\nb words"));

    CountingFactory f;
    // The box's text reduces to what was written, so its raw text is left as stored.
    auto edit = applySongText(f.factory(), slides, {}, song, text);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->slides, slides); // blank line and trailing blanks survive

    // Changing the words rewrites only the box that supplied them, storing the typed text; the
    // empty first box stays empty.
    edit = applySongText(f.factory(), slides, {}, song, QStringLiteral("[Verse]\nfirst\nsecond!\n\nb words"));
    ASSERT_TRUE(edit.has_value());
    const auto *empty = tavix::slides::elementAs<tavix::slides::TextSlideElement>(edit->slides[0].elements[0]);
    const auto *edited = tavix::slides::elementAs<tavix::slides::TextSlideElement>(edit->slides[0].elements[1]);
    EXPECT_EQ(empty->text, QString());
    EXPECT_EQ(edited->text, QStringLiteral("first\nsecond!"));
    EXPECT_EQ(edit->slides[1], slides[1]);
}

TEST(LyricsApplyWords, SectionsOfOneNameFollowTheirBlocksInDeckOrder)
{
    // Two "Chorus" sections whose song order is the reverse of the deck order.
    const QList<Slide> slides = textSlides({"x", "y"});
    Song song;
    // In the deck x comes before y, but the song lists the y section first.
    song.sections = {section("late", "Chorus", {"y"}), section("early", "Chorus", {"x"})};
    CountingFactory f;
    const auto edit = applySongText(f.factory(), slides, {}, song, songToText(song, slides));
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->slides, slides);
    ASSERT_EQ(edit->song.sections.size(), 2);
    // The sections come back in deck order, each keeping its own id and slide.
    EXPECT_EQ(edit->song.sections[0], song.sections[1]);
    EXPECT_EQ(edit->song.sections[1], song.sections[0]);
}

TEST(LyricsApplyWords, PlainDeckWithoutSong)
{
    const QList<Slide> slides = textSlides({"a", "b"});
    CountingFactory f;
    // There is no song and ids are fixed. The bare Verse header creates one section, which takes
    // both spare slides, gets the Verse preset colour and the id sec_fixed.
    const auto edit =
        applySongText(f.factory(), slides, defaultSongSectionPresets(), Song{},
                      QStringLiteral("Verse\na words\n\nb words"), [] { return QStringLiteral("sec_fixed"); });
    ASSERT_TRUE(edit.has_value());
    // The unmatched Verse takes the spare slides in deck order.
    EXPECT_EQ(idsOf(edit->slides), QStringList({"a", "b"}));
    ASSERT_EQ(edit->song.sections.size(), 1);
    EXPECT_EQ(edit->song.sections[0], section("sec_fixed", "Verse", {"a", "b"}, 0xFF0078CC));
}

TEST(LyricsApplyWords, LongLyricsRoundTrip)
{
    QList<Slide> slides;
    Song song;
    // 60 sections of 8 slides give 480 slides. Each slide holds six lines; trimmed drops the final
    // newline. A lossless round trip must leave both deck and song equal.
    for (int s = 0; s < 60; ++s) {
        SongSection sec = section(QStringLiteral("sec_%1").arg(s), QStringLiteral("Verse %1").arg(s + 1), {});
        for (int k = 0; k < 8; ++k) {
            const QString id = QStringLiteral("s_%1_%2").arg(s).arg(k);
            slides.append(textSlide(id, QStringLiteral("line %1\n").arg(k).repeated(6).trimmed(), int(slides.size())));
            sec.slideIds.append(id);
        }
        song.sections.append(sec);
    }
    CountingFactory f;
    const auto edit = applySongText(f.factory(), slides, {}, song, songToText(song, slides));
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->slides, slides);
    EXPECT_EQ(edit->song, song);
}

TEST(LyricsRename, RewritesTheRightHeader)
{
    // Chorus is used twice here: bracketed at the start and bare, as chorus:, at the end.
    const QString text = QStringLiteral("[Chorus]\na\n\n[Verse]\nb\n\nchorus:\nc");
    struct Case {
        int occurrence;
        const char *old;
        const char *expected;
    };
    // occurrence counts matching headers from zero, ignoring case, and the rewritten header is
    // always bracketed. Occurrence 1 turns chorus: into [Refrain]; occurrence 5 is out of range,
    // and the expected text shows the first match rewritten; an unmatched name leaves the text
    // unchanged.
    const Case cases[] = {
        {1, "Chorus", "[Chorus]\na\n\n[Verse]\nb\n\n[Refrain]\nc"},
        {0, "CHORUS", "[Refrain]\na\n\n[Verse]\nb\n\nchorus:\nc"},
        {5, "Chorus", "[Refrain]\na\n\n[Verse]\nb\n\nchorus:\nc"},
        {0, "Bridge", "[Chorus]\na\n\n[Verse]\nb\n\nchorus:\nc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.occurrence);
        EXPECT_EQ(renameSectionHeader(text, QString::fromUtf8(c.old), QStringLiteral("Refrain"), c.occurrence),
                  QString::fromUtf8(c.expected));
    }
}

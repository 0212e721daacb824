/*
 * Checks the RTF reader through a small parse helper. A table-driven test maps each reader rule to
 * the plain text it should produce. The other tests inspect the paragraphs and runs the parser
 * builds: per-run font, size, colour and bold, italic and underline; per-paragraph alignment, line
 * multiple and letter spacing; and the dominant-run and first-paragraph queries. Inputs that break
 * a hard limit, such as an overlong parameter or an out-of-range u code, are expected to give no
 * text at all rather than partial text.
 */
#include "pp7/rtf_reader.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

using namespace tavix::pp7;

namespace {

// Wraps the NUL-terminated literal in a QByteArray, so an embedded NUL would end the input early.
RtfText parse(const char *rtf)
{
    return parseRtf(QByteArray(rtf));
}

// One table row: name labels failures through SCOPED_TRACE, rtf is the input, and plain is the
// expected text as UTF-16, so non-ASCII expectations need no encoding step.
struct PlainCase {
    const char *name;
    const char *rtf;
    const char16_t *plain;
};

// Plain-text results of the reader's rules, one rule per row.
const PlainCase kPlainCases[] = {
    {"hex escapes through Windows-1252", R"({\rtf1 \'e9\'93\'94})", u"é“”"},
    {"unassigned Windows-1252 position kept", R"({\rtf1 \'81})", u"\u0081"},
    {"hex escape with a non-hex digit gives nothing", R"({\rtf1 a\'zzb})", u"ab"},
    {"hex escape cut off by the end", R"({\rtf1 a\'e)", u"ae"},
    {"u with uc1 drops one fallback", R"({\rtf1 \uc1\u8364?x})", u"€x"},
    {"negative u codes form a surrogate pair", R"({\rtf1 \uc0\u-10179\u-8694 })", u"\U0001F60A"},
    {"second adjacent u is the first's fallback", R"({\rtf1 \u8364\u8364})", u"€"},
    {"ignorable destination skipped", R"({\rtf1 a{\*\foo secret {nested}}b})", u"ab"},
    {"info group skipped", R"({\rtf1 {\info{\title T}}body})", u"body"},
    {"trailing empty paragraphs dropped", R"({\rtf1 one\par\par })", u"one"},
    {"empty paragraph in the middle kept", R"({\rtf1 one\par\par two})", u"one\n\ntwo"},
    {"line and tab", R"({\rtf1 a\line b\tab c})", u"a\nb\tc"},
    {"escaped braces and backslash reach the text", R"({\rtf1 \{x\}\\})", u"{x}\\"},
    {"no-break space and hyphen", R"({\rtf1 a\~b\_c})", u"a\u00A0b\u2011c"},
    {"backslash before a line feed ends the paragraph", "{\\rtf1 one\\\ntwo}", u"one\ntwo"},
    {"raw line breaks are formatting", "{\\rtf1 on\r\ne}", u"one"},
    {"unbalanced closing braces ignored", R"({\rtf1 a}}}b})", u"ab"},
    {"groups left open keep their text", R"({\rtf1 {a{b)", u"ab"},
    {"raw UTF-8 read as UTF-8",
     "{\\rtf1 Caf\xc3\xa9 \xc3\x9c"
     "ber}",
     u"Café Über"},
    {"lone high byte through the code page", "{\\rtf1 \xe4 \x93}", u"ä “"},
    {"only the header", R"({\rtf)", u""},
    {"upper-case header is not RTF", R"({\RTF1 text})", u""},
    {"not RTF at all", "plain text", u""},
    {"20-digit parameter fails the whole text", R"({\rtf1 a\fs12345678901234567890 b})", u""},
    {"u beyond 0x10FFFF fails the whole text", R"({\rtf1 a\u1114112 b})", u""},
    {"u below -65536 fails the whole text", R"({\rtf1 a\u-70000 b})", u""},
};

} // namespace

TEST(RtfReader, PlainText)
{
    for (const PlainCase &c : kPlainCases) {
        // SCOPED_TRACE names the row in any failure message, since every row otherwise reports the
        // same source line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.rtf).plainText(), QString::fromUtf16(c.plain));
    }
}

TEST(RtfReader, FontColourAndSizeReachTheRuns)
{
    // The colour table's leading semicolon leaves entry 0 empty, so cf1 selects white. fs120 is in
    // half-points, which gives the 60.0 size. The colour comes back with alpha FF in the top byte.
    const RtfText text = parse(R"({\rtf1\ansi{\fonttbl\f0\fnil HelveticaNeue;}{\colortbl;\red255\green255\blue255;})"
                               R"(\f0\fs120\cf1 Amazing grace\par How sweet})");
    ASSERT_EQ(text.paragraphs.size(), 2);
    ASSERT_EQ(text.paragraphs[0].runs.size(), 1);
    const RtfRun &run = text.paragraphs[0].runs[0];
    EXPECT_EQ(run.font, QStringLiteral("HelveticaNeue"));
    EXPECT_EQ(run.size, 60.0);
    EXPECT_EQ(run.color, 0xFFFFFFFFu);
    EXPECT_EQ(text.plainText(), QStringLiteral("Amazing grace\nHow sweet"));
}

TEST(RtfReader, FontTableEntriesInGroupsAndPanose)
{
    const RtfText text = parse(R"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1\fnil{\*\panose 02020603}Times New Roman;}})"
                               R"(\f1 x\f0 y\f7 z})");
    ASSERT_EQ(text.paragraphs.size(), 1);
    const auto &runs = text.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3);
    // The panose group inside entry f1 must not leak into the font name.
    EXPECT_EQ(runs[0].font, QStringLiteral("Times New Roman"));
    EXPECT_EQ(runs[1].font, QStringLiteral("Arial"));
    // f7 has no font-table entry, so its run carries no font.
    EXPECT_EQ(runs[2].font, std::nullopt);
}

TEST(RtfReader, StylesSplitRuns)
{
    const RtfText bold = parse(R"({\rtf1\fs40 \b bold\b0 plain})");
    // Toggling bold mid-text closes the current run and starts a new one, so two runs result.
    ASSERT_EQ(bold.paragraphs[0].runs.size(), 2);
    EXPECT_TRUE(bold.paragraphs[0].runs[0].bold);
    EXPECT_EQ(bold.paragraphs[0].runs[0].text, QStringLiteral("bold"));
    EXPECT_FALSE(bold.paragraphs[0].runs[1].bold);

    // plain turns off bold, italic and underline but keeps size and colour.
    const RtfText reset = parse(R"({\rtf1{\colortbl;\red10\green20\blue30;}\fs30\cf1\b\i\ul a\plain b})");
    const auto &runs = reset.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].bold && runs[0].italic && runs[0].underline);
    EXPECT_FALSE(runs[1].bold || runs[1].italic || runs[1].underline);
    // fs30 halves to 15 points, and cf1 packs red 10, green 20 and blue 30 as 0x0A, 0x14 and 0x1E
    // below the FF alpha byte.
    EXPECT_EQ(runs[1].size, 15.0);
    EXPECT_EQ(runs[1].color, 0xFF0A141Eu);

    // A closing brace restores the group's character style.
    const RtfText group = parse(R"({\rtf1 a{\b b}c})");
    ASSERT_EQ(group.paragraphs[0].runs.size(), 3);
    // sameStyle compares only style, so the runs before and after the bold group match even though
    // their text differs.
    EXPECT_TRUE(group.paragraphs[0].runs[0].sameStyle(group.paragraphs[0].runs[2]));
}

TEST(RtfReader, ColourTableEdges)
{
    // Index 0 and 1 are empty entries and index 2 is blue. cf1 (an empty entry), cf0 and the
    // out-of-range cf9 all give no colour, so only b differs and c and d merge into one run.
    const RtfText text = parse(R"({\rtf1{\colortbl;;\red0\green0\blue255;}\cf1 a\cf2 b\cf0 c\cf9 d})");
    const auto &runs = text.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3); // a, c and d share "no colour"
    EXPECT_EQ(runs[0].color, std::nullopt);
    EXPECT_EQ(runs[1].color, 0xFF0000FFu);
    EXPECT_EQ(runs[2].text, QStringLiteral("cd"));
    EXPECT_EQ(runs[2].color, std::nullopt);
}

TEST(RtfReader, FontSizes)
{
    // A bare fs gives 12 points, while fs0 gives no size at all rather than zero.
    EXPECT_EQ(parse(R"({\rtf1\fs a})").paragraphs[0].runs[0].size, 12.0);
    EXPECT_EQ(parse(R"({\rtf1\fs0 a})").paragraphs[0].runs[0].size, std::nullopt);
}

TEST(RtfReader, ParagraphProperties)
{
    // This gives two paragraphs, not three, because pard resets properties without ending a
    // paragraph. The expected values fit 360/240 = 1.5 for the line multiple and 40 twips / 20 = 2
    // points for the spacing.
    const RtfText text = parse(R"({\rtf1\qc\sl360\slmult1\expndtw40 one\par two\pard\qr three})");
    ASSERT_EQ(text.paragraphs.size(), 2);
    EXPECT_EQ(text.paragraphs[0].align, RtfAlign::center);
    EXPECT_EQ(text.paragraphs[0].lineMultiple, 1.5);
    EXPECT_EQ(text.paragraphs[0].letterSpacing, 2.0);
    // pard resets the properties the second paragraph ends with.
    EXPECT_EQ(text.paragraphs[1].align, RtfAlign::right);
    EXPECT_EQ(text.paragraphs[1].lineMultiple, std::nullopt);
    EXPECT_EQ(text.paragraphs[1].letterSpacing, std::nullopt);

    // slmult1 without an sl value gives no line multiple.
    EXPECT_EQ(parse(R"({\rtf1\slmult1 a})").paragraphs[0].lineMultiple, std::nullopt);
    // Paragraph properties outlive the group that set them.
    EXPECT_EQ(parse(R"({\rtf1{\qj}a})").paragraphs[0].align, RtfAlign::justify);
}

TEST(RtfReader, DominantRun)
{
    // The runs are ab (bold), " c d e" (plain) and fghi (italic). fghi wins with four characters
    // against six in the plain run, so the measure is not raw length.
    const RtfText text = parse(R"({\rtf1 \b ab\b0  c d e\par\i fghi})");
    ASSERT_TRUE(text.dominantRun());
    EXPECT_EQ(text.dominantRun()->text, QStringLiteral("fghi"));
    // A tie goes to the earlier run; a run of spaces still counts as first.
    EXPECT_EQ(parse(R"({\rtf1 \b ab\b0 cd})").dominantRun()->text, QStringLiteral("ab"));
    EXPECT_EQ(parse(R"({\rtf1 \b  \b0 })").dominantRun()->text, QStringLiteral(" "));
    // Only whitespace after the header gives no paragraphs, so both queries come back empty.
    EXPECT_FALSE(parse(R"({\rtf1 })").dominantRun());
    EXPECT_FALSE(parse(R"({\rtf1 })").firstParagraph());
}

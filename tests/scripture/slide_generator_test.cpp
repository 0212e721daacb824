// Verse splitting, wrapping, labels, placeholders and stable ids of the
// scripture slide generator.
#include "scripture/scripture_slide_generator.h"
#include "support/fake_clock.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tavix::scripture;
using tavix::slides::elementAs;
using tavix::slides::Slide;
using tavix::slides::TextSlideElement;

namespace {

// Every verse is in chapter 3, so labels read like "John 3:16" by default.
ScriptureVerse verse(int number, const QString &text, const QString &book = "John", const QString &version = "KJV")
{
    return {version, book, 3, number, text};
}

// A verse text whose numbered form ("<n>. " + text) wraps into exactly
// `lines` lines: ten-letter words fill a 32-unit line three at a time, and the
// first line holds the number and two words.
QString textForLines(int lines)
{
    // For example, textForLines(9) yields 2 + 3 × 8 = 26 words. "16. abcdefghij abcdefghij" is 25
    // units, a third word would make 36, and three words on a later line take exactly 32.
    QStringList words;
    for (int i = 0; i < 2 + 3 * (lines - 1); ++i)
        words << "abcdefghij";
    return words.join(' ');
}

// Returns an empty string when the element at the index is not a text element.
QString textOf(const Slide &slide, int index)
{
    const auto *t = elementAs<TextSlideElement>(slide.elements.at(index));
    return t ? t->text : QString();
}

TEST(ScriptureSlideGenerator, StableKeyIsTheThirtyOneBitFnvVariant)
{
    // A key is eight lowercase hex digits and depends only on the input string.
    EXPECT_EQ(stableScriptureKey("abc"), "1a47e90b");
    EXPECT_EQ(stableScriptureKey(""), "811c9dc5"); // the mask applies per code unit only
}

// Lines of up to 40 code units stay whole; longer ones are broken greedily at word boundaries into
// lines of at most 32.
TEST(ScriptureSlideGenerator, WrapsLongLinesGreedilyAndKeepsShortOnes)
{
    // The first line is 36 units and the second exactly 40, so neither is wrapped.
    const struct {
        QString line;
        QStringList expected;
    } cases[] = {
        {"3. Short verse text of thirty chars.", {"3. Short verse text of thirty chars."}},
        {QString(40, 'a').replace(20, 1, ' '), {QString(40, 'a').replace(20, 1, ' ')}},
        // 41 code units: wrapped at 32 from the left (40 stay whole, above).
        {"1. aaaa bbbb cccc dddd eeee ffff gggg hhh", {"1. aaaa bbbb cccc dddd eeee ffff", "gggg hhh"}},
        // A word longer than 32 stands alone, unbroken.
        {"1. " + QString(35, 'x') + " tail words here", {"1.", QString(35, 'x'), "tail words here"}},
        // White-space runs separate words like one blank.
        {"1. aaaa   bbbb cccc dddd eeee ffff gggg hhhh", {"1. aaaa bbbb cccc dddd eeee ffff", "gggg hhhh"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QStringList lines = wrapScriptureLine(c.line);
        EXPECT_EQ(lines, c.expected);
        for (const QString &l : lines) {
            // The 35-character word is longer than any limit and stands alone, so its line is
            // excluded from the length check.
            if (!l.contains(QString(35, 'x'))) {
                // The limit depends on the input line: 40 if it was kept whole, 32 if it was
                // wrapped.
                EXPECT_LE(l.size(), c.line.size() <= 40 ? 40 : 32);
            }
        }
    }
}

// Nine wrapped lines at four per slide give slides of 4, 4 and 1 lines, and each is labelled with
// its part out of 3.
TEST(ScriptureSlideGenerator, SplitsVersesIntoSlidesOfFourLinesWithPartLabels)
{
    const ScriptureSlideGenerator gen;
    const QList<ScriptureVerse> longVerse{verse(16, textForLines(9))};
    const auto plans = gen.planSlides(longVerse, "John 3:16");
    ASSERT_EQ(plans.size(), 3);
    const int lineCounts[] = {4, 4, 1};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plans[i].index, i);
        EXPECT_EQ(plans[i].label, QStringLiteral("John 3:16 (%1/3)").arg(i + 1));
        // The line count is the number of newlines plus one.
        EXPECT_EQ(plans[i].text.count('\n') + 1, lineCounts[i]);
    }
    // Only the first part carries the "16. " verse-number prefix.
    EXPECT_TRUE(plans[0].text.startsWith("16. "));
}

TEST(ScriptureSlideGenerator, LabelsFollowThePassageKind)
{
    const ScriptureSlideGenerator gen;
    // A single verse that fits keeps the passage label.
    EXPECT_EQ(gen.planSlides({verse(16, "For God so loved the world.")}, "John 3:16").first().label, "John 3:16");
    // Split over two slides it takes the translation's book name and parts.
    const auto split = gen.planSlides({verse(1, textForLines(5), "Psalms")}, "Psalm 23:1");
    ASSERT_EQ(split.size(), 2);
    // The label uses the verse's own book name, "Psalms", not the passage text "Psalm".
    EXPECT_EQ(split[0].label, "Psalms 3:1 (1/2)");
    EXPECT_EQ(split[1].label, "Psalms 3:1 (2/2)");
    // A range or a chapter gets one label per verse.
    const auto range = gen.planSlides({verse(16, "One."), verse(17, "Two.")}, "John 3:16-17");
    ASSERT_EQ(range.size(), 2);
    EXPECT_EQ(range[0].label, "John 3:16");
    EXPECT_EQ(range[1].label, "John 3:17");
    // A chapter passage with a single verse still gets a per-verse label, "John 3:1".
    EXPECT_EQ(gen.planSlides({verse(1, "One.")}, "John 3").first().label, "John 3:1");
    // No verses give no plans.
    EXPECT_TRUE(gen.planSlides({}, "John 3").isEmpty());
}

TEST(ScriptureSlideGenerator, NormalisesLineBreaksInsideAVerse)
{
    const ScriptureSlideGenerator gen;
    // CRLF pairs and lone CRs both count as line breaks; each line is trimmed, and empty or
    // whitespace-only lines are dropped.
    const auto plans = gen.planSlides({verse(2, "  first line\r\nsecond\r\r  \nthird  ")}, "John 3:2");
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].text, "2. first line\nsecond\nthird");
}

TEST(ScriptureSlideGenerator, BuildsSlidesFromTheClassicTemplate)
{
    // updatedAt is taken from this fixed fake time in milliseconds.
    tavix::test::FakeClock clock(1'800'000'000'000);
    const ScriptureSlideGenerator gen(&clock);
    // The padded version " KJV " shows up trimmed on the version element and in the key input
    // below.
    const auto slides = gen.buildSlides({verse(16, "For God so loved the world.", "John", " KJV ")}, "John 3:16");
    ASSERT_EQ(slides.size(), 1);
    const Slide &s = slides[0];
    EXPECT_TRUE(s.id.startsWith("scripture_slide_"));
    EXPECT_EQ(s.name, "John 3:16");
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(s.updatedAt, 1'800'000'000'000);
    ASSERT_EQ(s.elements.size(), 3);
    EXPECT_EQ(textOf(s, 0), "John 3:16");
    EXPECT_EQ(textOf(s, 1), "16. For God so loved the world.");
    EXPECT_EQ(textOf(s, 2), "KJV");
    // The key after the "scripture_slide_" prefix is shared by the slide id and its element ids.
    const QString key = s.id.mid(QStringLiteral("scripture_slide_").size());
    EXPECT_EQ(s.elements[0]->id, "scripture_ref_" + key);
    // The key hashes the label, plan index, slide text and version, joined by "|".
    EXPECT_EQ(key, stableScriptureKey("John 3:16|0|16. For God so loved the world.|KJV"));
    // Everything but the text comes from the template.
    const auto *body = elementAs<TextSlideElement>(s.elements[1]);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->fontSize, 92);
    EXPECT_EQ(body->lineHeight, 1.08);
    EXPECT_EQ(body->fontWeightValue, 700);
    EXPECT_EQ(s.background.colorValue, 0xFF000000);
}

TEST(ScriptureSlideGenerator, IdsAreStableAcrossRunsAndChangeWithTheTranslation)
{
    const ScriptureSlideGenerator gen;
    // One short verse and a six-line verse (4 + 2 lines) make 1 + 2 = 3 slides.
    const QList<ScriptureVerse> kjv{verse(16, "For God so loved the world."), verse(17, textForLines(6))};
    QList<ScriptureVerse> web = kjv;
    // Only the version differs between the two passages.
    for (auto &v : web)
        v.version = "WEB";
    const auto first = gen.buildSlides(kjv, "John 3:16-17");
    const auto again = gen.buildSlides(kjv, "John 3:16-17");
    const auto other = gen.buildSlides(web, "John 3:16-17");
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(again.size(), 3);
    ASSERT_EQ(other.size(), 3);
    QSet<QString> ids;
    for (int i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i].id, again[i].id);
        // The version feeds the key, so every slide and element id changes with the translation.
        EXPECT_NE(first[i].id, other[i].id);
        ids.insert(first[i].id);
        for (int e = 0; e < first[i].elements.size(); ++e) {
            EXPECT_EQ(first[i].elements[e]->id, again[i].elements[e]->id);
            EXPECT_NE(first[i].elements[e]->id, other[i].elements[e]->id);
        }
    }
    // All three slide ids are distinct, even though two come from the same verse.
    EXPECT_EQ(ids.size(), 3);
}

TEST(ScriptureSlideGenerator, FillsEveryPlaceholderOfACustomTemplate)
{
    // The classic template's elements are replaced by a placeholder banner and a shape, so no
    // element asks for the verse text.
    Slide tpl = builtInClassicScriptureSlide();
    TextSlideElement banner;
    banner.id = "banner";
    // Each occurrence of a placeholder is replaced, including the repeated {reference}.
    banner.text = "{reference} / {reference} ({version})";
    tavix::slides::ShapeSlideElement shape;
    shape.id = "bar";
    tpl.elements = {tavix::slides::makeElement(banner), tavix::slides::makeElement(shape)};
    EXPECT_FALSE(scriptureTemplateShowsVerse(tpl));
    EXPECT_TRUE(scriptureTemplateShowsVerse(builtInClassicScriptureSlide()));

    const auto slides = ScriptureSlideGenerator().buildSlides({verse(1, "One."), verse(2, "Two.")}, "John 3:1-2", tpl);
    ASSERT_EQ(slides.size(), 2); // one per plan even without "{verse}"
    EXPECT_EQ(textOf(slides[1], 0), "John 3:2 / John 3:2 (KJV)");
    // A non-text element is copied with an id made of its template id plus "_" and a suffix.
    EXPECT_TRUE(slides[1].elements[1]->id.startsWith("bar_"));
    EXPECT_EQ(slides[1].elements[1]->type(), tavix::slides::SlideElementType::shape);
    // A slide's order is its plan index.
    EXPECT_EQ(slides[1].order, 1);
}

} // namespace

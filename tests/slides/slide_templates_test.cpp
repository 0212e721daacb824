// Template pairing, idempotence, piece re-keying and deck copies.
#include "slides/slide_templates.h"

#include <gtest/gtest.h>

using namespace tavix::slides;

namespace {

// Builds a template box at height y with the given font size; its text is "sample <id>", which
// slideFromTemplate later copies into new slides.
SlideElementPtr box(const QString &id, double y, double size)
{
    TextSlideElement t;
    t.id = id;
    t.text = QStringLiteral("sample ") + id;
    t.rect = {0.1, y, 0.8, 0.2};
    t.fontSize = size;
    t.fontFamily = QStringLiteral("KRD Sans Slab");
    return makeElement(t);
}

// Builds a slide text with a small rect unlike any box's, so a test can tell whether a box's rect
// and size were applied; link sets the box id the text claims.
SlideElementPtr text(const QString &id, const QString &body, std::optional<QString> link = std::nullopt)
{
    TextSlideElement t;
    t.id = id;
    t.text = body;
    t.rect = {0.5, 0.5, 0.1, 0.1};
    t.templateBoxId = link;
    return makeElement(t);
}

// A template with one shape and two boxes: top at y 0.1 with size 80, and bottom at y 0.6 with
// size 40.
Slide templateSlide()
{
    Slide t = blankSlideTemplate(QStringLiteral("Lyrics"), QStringLiteral("slide_template_1_x_slide"));
    ShapeSlideElement bar;
    bar.id = QStringLiteral("bar");
    t.background.colorValue = 0xFF102030;
    // The shape comes first, so it is the piece copied into slides under a re-keyed id, ahead of
    // the texts.
    t.elements = {makeElement(bar), box("top", 0.1, 80), box("bottom", 0.6, 40)};
    return t;
}

// A fixed slide id makes the re-keyed template pieces predictable, for example tpl_bar_slide_s.
Slide slideWith(SlideElements elements)
{
    Slide s = Slide::create(0);
    s.id = QStringLiteral("slide_s");
    s.elements = std::move(elements);
    return s;
}

QStringList idsOf(const Slide &s)
{
    QStringList out;
    for (const auto &e : s.elements)
        out << e->id;
    return out;
}

} // namespace

TEST(SlideTemplates, ThreeTextsTwoBoxes)
{
    const Slide s = slideWith({text("t1", "One"), text("t2", "Two"), text("t3", "Three")});
    const Slide applied = applySlideTemplate(s, templateSlide(), "tplDeck");
    // Template pieces come first, re-keyed as tpl_<piece id>_<slide id>; the texts keep their own
    // ids and follow in slide order, taking boxes in template order.
    EXPECT_EQ(idsOf(applied), (QStringList{"tpl_bar_slide_s", "t1", "t2", "t3"}));
    const auto *first = elementAs<TextSlideElement>(applied.elements[1]);
    EXPECT_EQ(first->text, "One");
    // The first text takes the top box's size (80) and y (0.1) and records "top" as its link.
    EXPECT_EQ(first->fontSize, 80);
    EXPECT_EQ(first->rect.y, 0.1);
    EXPECT_EQ(first->templateBoxId, std::optional<QString>("top"));
    EXPECT_EQ(elementAs<TextSlideElement>(applied.elements[2])->fontSize, 40);
    // The third text found no box and stays as it was, on top.
    EXPECT_TRUE(applied.elements[3]->equals(*s.elements[2]));
    // The background comes from the template, and the template id is the one passed in.
    EXPECT_EQ(applied.background.colorValue, 0xFF102030);
    EXPECT_EQ(applied.templateId, std::optional<QString>("tplDeck"));
    EXPECT_EQ(applied.id, s.id);
}

TEST(SlideTemplates, UnpairedBoxesAreLeftOut)
{
    const Slide applied = applySlideTemplate(slideWith({text("t1", "Only")}), templateSlide(), "tpl");
    // With a single text only "top" gets used; the unpaired "bottom" box is not added as an empty
    // box.
    EXPECT_EQ(idsOf(applied), (QStringList{"tpl_bar_slide_s", "t1"}));
}

TEST(SlideTemplates, LinksPairFirstAndStaleLinksCountAsUnlinked)
{
    const Slide s = slideWith({text("a", "A", QStringLiteral("gone")), text("b", "B", QStringLiteral("bottom")),
                               text("c", "C", QStringLiteral("bottom"))});
    const Slide applied = applySlideTemplate(s, templateSlide(), "tpl");
    // b keeps "bottom" (first claimant), a's stale link lets it take "top",
    // c lost the claim and stays as it was.
    EXPECT_EQ(idsOf(applied), (QStringList{"tpl_bar_slide_s", "a", "b", "c"}));
    // a links to "gone", which no box has, so it counts as unlinked and takes the free "top" box.
    EXPECT_EQ(elementAs<TextSlideElement>(applied.elements[1])->templateBoxId, std::optional<QString>("top"));
    EXPECT_EQ(elementAs<TextSlideElement>(applied.elements[2])->templateBoxId, std::optional<QString>("bottom"));
    // c still carries its losing "bottom" link because it was left exactly as it was.
    EXPECT_EQ(elementAs<TextSlideElement>(applied.elements[3])->templateBoxId, std::optional<QString>("bottom"));
}

TEST(SlideTemplates, ApplyingTwiceIsIdempotent)
{
    // An image sits between the texts to show that non-text elements survive both passes.
    const Slide s = slideWith({text("t1", "One"), makeElement(ImageSlideElement()), text("t2", "Two")});
    const Slide once = applySlideTemplate(s, templateSlide(), "tpl");
    const Slide twice = applySlideTemplate(once, templateSlide(), "tpl");
    // Applying again gives the same look, and only the applied slide counts as following the
    // template.
    EXPECT_EQ(slideTemplateLook(once), slideTemplateLook(twice));
    EXPECT_TRUE(slideFollowsTemplate(once, templateSlide()));
    EXPECT_FALSE(slideFollowsTemplate(s, templateSlide()));
}

TEST(SlideTemplates, RetypedTextStillFollowsRestyledDoesNot)
{
    const Slide once = applySlideTemplate(slideWith({text("t1", "One")}), templateSlide(), "tpl");
    // Changing only the text keeps the slide following the template.
    const Slide retyped = once.updateElement("t1", [](const SlideElementPtr &e) {
        return makeElement(elementAs<TextSlideElement>(e)->copyWith({.text = QStringLiteral("Changed")}));
    });
    EXPECT_TRUE(slideFollowsTemplate(retyped, templateSlide()));
    // Moving the box breaks following, so the check compares layout and leaves text content alone.
    const Slide moved = once.updateElement("t1", [](const SlideElementPtr &e) { return e->withRect({0, 0, 1, 1}); });
    EXPECT_FALSE(slideFollowsTemplate(moved, templateSlide()));
}

TEST(SlideTemplates, SlideFromTemplateTakesSampleTexts)
{
    const Slide s = slideFromTemplate(templateSlide(), "tpl", 2, QStringLiteral("Verse"));
    EXPECT_EQ(s.order, 2);
    EXPECT_EQ(s.name, "Verse");
    ASSERT_EQ(s.elements.size(), 3);
    // The shape is re-keyed with the new slide's generated id.
    EXPECT_EQ(s.elements[0]->id, "tpl_bar_" + s.id);
    const auto *top = elementAs<TextSlideElement>(s.elements[1]);
    EXPECT_EQ(top->text, "sample top");
    EXPECT_EQ(top->templateBoxId, std::optional<QString>("top"));
    // The new slide's text takes the box's sample text and link but gets a fresh text_ id instead
    // of the box id.
    EXPECT_TRUE(top->id.startsWith("text_"));
    EXPECT_TRUE(slideFollowsTemplate(s, templateSlide()));
}

TEST(SlideTemplates, KeepTemplatePiecesRekeysToTheCopy)
{
    const Slide source = applySlideTemplate(slideWith({text("t1", "One")}), templateSlide(), "tpl");
    SlideElements fresh;
    for (const auto &e : source.elements)
        fresh.append(e->withId(generateSlideId("element")));
    Slide copy = source.copyWith({.elements = fresh, .id = QStringLiteral("slide_copy")});
    // Every element was given a fresh id; this call puts the template piece back under the copy's
    // id and restores the text's box link, while the text keeps its fresh id.
    copy = keepTemplatePieces(copy, source);
    EXPECT_EQ(copy.elements[0]->id, "tpl_bar_slide_copy");
    EXPECT_TRUE(copy.elements[1]->id.startsWith("element_"));
    EXPECT_EQ(elementAs<TextSlideElement>(copy.elements[1])->templateBoxId, std::optional<QString>("top"));
    // Different lengths: unchanged.
    const Slide other = copy.copyWith({.elements = SlideElements{}});
    // An element list of another length is returned unchanged, here still empty.
    EXPECT_TRUE(keepTemplatePieces(other, source).elements.isEmpty());
}

TEST(SlideTemplates, CopyDeckRenumbersAndRenews)
{
    Slide a = applySlideTemplate(slideWith({text("t1", "One")}), templateSlide(), "tpl");
    a.order = 7;
    Slide b = slideWith({text("t2", "Two")});
    b.id = QStringLiteral("slide_b");
    b.order = 9;
    // Orders 7 and 9 are renumbered to 0 and 1, and each copied slide gets a new id.
    const SlideDeck deck = copyDeck({a, b}, "deck2", "Copy", QStringLiteral("tpl"));
    EXPECT_EQ(deck.id, "deck2");
    EXPECT_EQ(deck.templateId, std::optional<QString>("tpl"));
    ASSERT_EQ(deck.slides.size(), 2);
    EXPECT_EQ(deck.slides[0].order, 0);
    EXPECT_EQ(deck.slides[1].order, 1);
    EXPECT_NE(deck.slides[0].id, a.id);
    // The template piece is re-keyed to the new slide id, and texts get fresh text_ ids.
    EXPECT_EQ(deck.slides[0].elements[0]->id, "tpl_bar_" + deck.slides[0].id);
    EXPECT_TRUE(deck.slides[0].elements[1]->id.startsWith("text_"));
}

TEST(SlideTemplates, BlankTemplateAndIds)
{
    // A blank template holds one text box with fixed rect, text and size, and a default
    // background.
    const Slide t = blankSlideTemplate("Blank", "slide_template_9_slide");
    ASSERT_EQ(t.elements.size(), 1);
    const auto *box = elementAs<TextSlideElement>(t.elements[0]);
    EXPECT_EQ(box->id, "template_text");
    EXPECT_EQ(box->rect, (SlideRect{0.1, 0.3, 0.8, 0.4}));
    EXPECT_EQ(box->text, "Text");
    EXPECT_EQ(box->fontSize, 72);
    EXPECT_EQ(t.background, SlideBackground{});
    // A slide_template_ deck id is recognized, while another template-like prefix is not.
    EXPECT_TRUE(isSlideTemplateDeckId("slide_template_1_2"));
    EXPECT_FALSE(isSlideTemplateDeckId("scripture_template_1"));
}

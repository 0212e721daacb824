// Frames, preloads, summaries and positions, plus the transition value.
#include "slides/presentation_transition.h"
#include "slides/slide_projection.h"

#include <gtest/gtest.h>

using namespace tavix::slides;
using tavix::live::PresentationTransition;
using tavix::live::PresentationTransitionType;

namespace {

// Builds a slide whose name is the id in upper case, so "a" shows up as "A" in frame names and
// position text; each given string becomes one text element, in order.
Slide slideWith(const QString &id, int order, QStringList texts = {})
{
    Slide s = Slide::create(order, id.toUpper());
    s.id = id;
    SlideElements elements;
    for (const auto &t : texts) {
        TextSlideElement e;
        e.text = t;
        elements.append(makeElement(e));
    }
    s.elements = elements;
    return s;
}

// Reduces slides to their ids in list order, so ordering checks compare plain string lists.
QStringList ids(const QList<Slide> &slides)
{
    QStringList out;
    for (const auto &s : slides)
        out << s.id;
    return out;
}

} // namespace

TEST(SlideProjection, OrderedSlidesLeaveTheDeckAlone)
{
    SlideDeck deck = SlideDeck::create("d", "D");
    // Orders 3, 0 and 2 sort ascending to y (0), z (2), x (3); the next check proves the result is
    // a new list and the deck's own slides keep their stored order.
    deck.slides = {slideWith("x", 3), slideWith("y", 0), slideWith("z", 2)};
    EXPECT_EQ(ids(buildOrderedSlides(deck)), (QStringList{"y", "z", "x"}));
    EXPECT_EQ(ids(deck.slides), (QStringList{"x", "y", "z"}));
}

TEST(SlideProjection, Preloads)
{
    const QList<Slide> slides{slideWith("a", 0), slideWith("b", 1), slideWith("c", 2), slideWith("d", 3),
                              slideWith("e", 4)};
    struct Case {
        QString id;
        QStringList expected;
    };
    // Preloads are at most three slides after the given one: a yields b, c, d; d has only e after
    // it; the last slide and an id not in the list both yield nothing.
    const Case cases[] = {{"a", {"b", "c", "d"}}, {"d", {"e"}}, {"e", {}}, {"zz", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(ids(buildPreloadSlides(c.id, slides)), c.expected);
    }
}

TEST(SlideProjection, BodySummary)
{
    // Text made only of spaces, a newline and a tab counts as no text and gives the placeholder.
    EXPECT_EQ(slideBodySummary(slideWith("a", 0, {" \n\t "})), "(No text content)");
    // The empty text is skipped, and the outer whitespace is trimmed while the inner newline
    // stays.
    EXPECT_EQ(slideBodySummary(slideWith("a", 0, {"", "  Word\nTwo  "})), "Word\nTwo");
    Slide shapes = slideWith("s", 0);
    shapes.elements = {makeElement(ShapeSlideElement())};
    EXPECT_EQ(slideBodySummary(shapes), "(No text content)");
    Slide hidden = slideWith("h", 0, {"Hidden"});
    // Hiding the only text element does not drop its text from the summary.
    hidden.elements[0] = makeElement(elementAs<TextSlideElement>(hidden.elements[0])->copyWith({.visible = false}));
    EXPECT_EQ(slideBodySummary(hidden), "Hidden");
}

TEST(SlideProjection, FrameFields)
{
    const QList<Slide> slides{slideWith("a", 4, {"Hello"}), slideWith("b", 5), slideWith("c", 6)};
    // No token and no preload list are passed, so the frame computes its own preloads and leaves
    // the token empty.
    const auto frame = buildPresentationFrame("deck1", slides, "pres1", slides[0]);
    EXPECT_EQ(frame.slideName, "A");
    EXPECT_EQ(frame.bodySummary, "Hello");
    // The label counts from one, so order 4 becomes "Slide 5".
    EXPECT_EQ(frame.label, "Slide 5");
    EXPECT_EQ(frame.slideId, "a");
    EXPECT_EQ(frame.presentationId, "pres1");
    EXPECT_EQ(frame.deckId, "deck1");
    EXPECT_EQ(frame.slideJson.dump(), slides[0].toJson().dump());
    // From slide a the computed preloads are b and c, the only slides after it; each is stored as
    // a JSON object with its id.
    ASSERT_EQ(frame.preloadSlides.size(), 2);
    EXPECT_EQ(frame.preloadSlides[1]["id"], "c");
    EXPECT_EQ(frame.activationToken, "");

    // Slide c has nothing after it, so a preload of a can only come from the explicit list, which
    // replaces the computed one.
    const auto explicitPreload =
        buildPresentationFrame("deck1", slides, "pres1", slides[2], "tok", QList<Slide>{slides[0]});
    ASSERT_EQ(explicitPreload.preloadSlides.size(), 1);
    EXPECT_EQ(explicitPreload.preloadSlides[0]["id"], "a");
    EXPECT_EQ(explicitPreload.activationToken, "tok");
    // copyWith swaps only the token; clearing it again gives a frame equal to the original, so
    // every other field came through unchanged.
    const auto live = frame.copyWith("123");
    EXPECT_EQ(live.activationToken, "123");
    EXPECT_EQ(live.copyWith(""), frame);
}

TEST(SlideProjection, DescribePosition)
{
    QList<Slide> slides;
    for (int i = 0; i < 8; ++i)
        slides << slideWith(QStringLiteral("s%1").arg(i), i);
    // The position is a one-based index over the count, a bullet, then the slide name: s2 sits at
    // index 2 of 8, which gives "3/8 • S2".
    EXPECT_EQ(describeSlidePosition(slides, QStringLiteral("s2")), QStringLiteral("3/8 \u2022 S2"));
    // No current slide reads "None", while an id that is not in the list reads "Unavailable".
    EXPECT_EQ(describeSlidePosition(slides, std::nullopt), "None");
    EXPECT_EQ(describeSlidePosition(slides, QStringLiteral("x")), "Unavailable");
}

TEST(PresentationTransitionValue, StorageAndDurations)
{
    struct Case {
        std::optional<QString> text;
        PresentationTransitionType type;
    };
    // Case and surrounding spaces are ignored, and both "SLIDE-LEFT" and "slideright" are
    // accepted; an unknown word or no text at all falls back to cut.
    const Case cases[] = {
        {QStringLiteral("  SLIDE-LEFT "), PresentationTransitionType::slideLeft},
        {QStringLiteral("slideright"), PresentationTransitionType::slideRight},
        {QStringLiteral("Dissolve"), PresentationTransitionType::dissolve},
        {QStringLiteral("wipe"), PresentationTransitionType::cut},
        {std::nullopt, PresentationTransitionType::cut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        EXPECT_EQ(tavix::live::presentationTransitionTypeFromStorage(c.text), c.type);
    }
    // Fade durations are held between 120 and 2000, so 50 rises to 120 and 9000 drops to 2000; cut
    // always reports 0, whatever value it stores.
    EXPECT_EQ((PresentationTransition{PresentationTransitionType::fade, 50}).duration(), 120);
    EXPECT_EQ((PresentationTransition{PresentationTransitionType::fade, 9000}).duration(), 2000);
    EXPECT_EQ((PresentationTransition{PresentationTransitionType::cut, 800}).duration(), 0);
    // With no stored duration, slide_right gets 320 ms, and its storage key comes back in the same
    // snake-case form it was read from.
    const auto stored = PresentationTransition::fromPersistence(QStringLiteral("slide_right"), std::nullopt);
    EXPECT_EQ(stored.durationMs, 320);
    EXPECT_EQ(stored.storageKey(), "slide_right");
    EXPECT_EQ(tavix::live::presentationTransitionTypeLabel(PresentationTransitionType::slideLeft), "Slide Left");
}

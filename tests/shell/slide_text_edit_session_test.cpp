// In-place slide text editing against a real slides store: the 220 ms
// debounce, what a commit stores (trimmed names, words as typed, nothing for
// a cleared name), fields that keep what the operator is typing, a save on
// going away, and an edit laid over the slide as stored when it is saved.
#include "shell/slide_text_edit_session.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace tavix::shell::test {
namespace {

// The session skips hidden boxes when it looks for the slide's text, so the visible flag decides
// which box a test edits.
slides::TextSlideElement textBox(const QString &text, bool visible = true)
{
    slides::TextSlideElement t;
    t.text = text;
    t.visible = visible;
    return t;
}

class SlideTextEditTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The slide is stored and then read back, so the session and later comparisons start from
        // the slide as the store returns it. Its first element is a hidden box and its second
        // holds the visible words.
        slides::SlideDeck deck = slides::SlideDeck::create(QStringLiteral("deck-1"), QStringLiteral("Deck"));
        slides::Slide s = slides::Slide::create(0, QStringLiteral("Verse"));
        s.id = QStringLiteral("slide-1");
        s.elements = {slides::makeElement(textBox(QStringLiteral("hidden"), false)),
                      slides::makeElement(textBox(QStringLiteral("Amazing grace")))};
        deck.slides.append(s);
        await(slidesRepo->upsertDeck(deck));
        slide = *await(slidesRepo->getSlide(QStringLiteral("slide-1")));
    }

    std::unique_ptr<SlideTextEditSession> makeSession()
    {
        // The save callback records each edit, starts the real save, keeps its future in pending
        // and returns it, so commit() can be awaited. The focus callback only counts calls.
        return std::make_unique<SlideTextEditSession>(
            SlideTextEditSession::Dependencies{
                clock,
                [this](const SlideTextEdit &edit) {
                    edits.append(edit);
                    pending.append(saveSlideTextEdit(&context, *slidesRepo, QStringLiteral("deck-1"), edit));
                    return pending.last();
                },
                [this] { ++focusCount; },
            },
            slide);
    }
    // Waits for every save started so far before reading, so the read sees the last write rather
    // than an older row.
    slides::Slide storedSlide()
    {
        for (auto &f : pending)
            await(f);
        return *await(slidesRepo->getSlide(QStringLiteral("slide-1")));
    }

    QObject context;
    slides::Slide slide;
    QList<SlideTextEdit> edits;
    QList<QFuture<void>> pending;
    int focusCount = 0;
};

TEST_F(SlideTextEditTest, TypingLetterByLetterSavesOnce220MsAfterTheLastKey)
{
    auto session = makeSession();
    EXPECT_EQ(session->body(), "Amazing grace") << "the first visible text box";
    QString typed = session->body();
    // Ten keys, each 200 ms after the last. Every gap is shorter than 220 ms, so each key restarts
    // the wait and nothing saves while typing.
    for (const QChar ch : QStringLiteral(" how sweet")) {
        typed.append(ch);
        session->setBody(typed);
        clock.advance(200);
    }
    EXPECT_TRUE(edits.isEmpty());
    // 200 ms had already passed after the final key; 19 more makes 219 and still no save. One more
    // reaches 220, and exactly one save happens.
    clock.advance(19);
    EXPECT_TRUE(edits.isEmpty());
    clock.advance(1);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(slideTextOf(storedSlide()), "Amazing grace how sweet");
}

// A name is trimmed, and a blank one keeps the stored name, while the words go in exactly as
// typed. When the only change is a blank name, or nothing changed, the save callback is never
// called.
TEST_F(SlideTextEditTest, CommitStoresTrimmedNamesAndWordsAsTyped)
{
    const struct {
        const char *name;
        QString title, body;
        QString storedName, storedText;
        bool saves;
    } cases[] = {
        {"name trimmed, words with their spaces", "  Chorus  ", "  sing  ", "Chorus", "  sing  ", true},
        {"cleared name keeps the old one, words still saved", "", "new words", "Verse", "new words", true},
        {"blank name alone saves nothing", "   ", "Amazing grace", "Verse", "Amazing grace", false},
        {"nothing changed", "Verse", "Amazing grace", "Verse", "Amazing grace", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        await(slidesRepo->updateSlide(QStringLiteral("deck-1"), slide)); // as it was
        auto session = makeSession();
        session->setTitle(c.title);
        session->setBody(c.body);
        await(session->commit());
        EXPECT_EQ(edits.size(), c.saves ? 1 : 0);
        const slides::Slide stored = storedSlide();
        EXPECT_EQ(stored.name, c.storedName);
        EXPECT_EQ(slideTextOf(stored), c.storedText);
        // The session goes before the lists are cleared, since going away can itself save.
        session.reset();
        edits.clear();
        pending.clear();
    }
}

TEST_F(SlideTextEditTest, FocusSelectsAndLeavingCommits)
{
    auto session = makeSession();
    // Taking the focus calls the focus callback once.
    session->setBodyFocus(true);
    EXPECT_EQ(focusCount, 1);
    session->setBody(QStringLiteral("Changed"));
    // Losing the focus saves at once and stops the timer, so the 500 ms below adds no second save.
    session->setBodyFocus(false);
    EXPECT_EQ(edits.size(), 1) << "losing the focus commits without waiting";
    clock.advance(500);
    EXPECT_EQ(edits.size(), 1) << "the timer was cancelled";
}

TEST_F(SlideTextEditTest, OutsideChangeUpdatesOnlyTheFieldNotBeingTyped)
{
    auto session = makeSession();
    QStringList replacedTitles, replacedBodies;
    QObject::connect(session.get(), &SlideTextEditSession::titleReplaced,
                     [&](const QString &t) { replacedTitles.append(t); });
    QObject::connect(session.get(), &SlideTextEditSession::bodyReplaced,
                     [&](const QString &t) { replacedBodies.append(t); });
    session->setBodyFocus(true);
    session->setBody(QStringLiteral("typing"));

    slides::Slide outside = applySlideTextEdit(
        slide, {slide.id, QStringLiteral("Bridge"), *slideTextElementId(slide), QStringLiteral("from elsewhere")});
    // A newer modification time is what lets the session take the outside slide. The focused body
    // keeps what is being typed, while the title follows and signals once.
    outside.updatedAt = slide.updatedAt + 10;
    session->didUpdateSlide(outside);
    EXPECT_EQ(session->title(), "Bridge");
    EXPECT_EQ(session->body(), "typing");
    EXPECT_EQ(replacedTitles, QStringList{"Bridge"});
    EXPECT_TRUE(replacedBodies.isEmpty());

    // The same modification time again changes nothing.
    outside.name = QStringLiteral("Ignored");
    // updatedAt is the same as on the slide already taken, so the new name is dropped.
    session->didUpdateSlide(outside);
    EXPECT_EQ(session->title(), "Bridge");
}

TEST_F(SlideTextEditTest, GoingAwayWithinTheDebounceStillSaves)
{
    auto session = makeSession();
    session->setBody(QStringLiteral("last words"));
    clock.advance(100);
    // This is 100 ms into the 220 ms wait. Destroying the session saves at once, and because its
    // timer goes with it, nothing saves later.
    session.reset();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(slideTextOf(storedSlide()), "last words");
    clock.advance(500);
    EXPECT_EQ(edits.size(), 1);
}

TEST_F(SlideTextEditTest, ABackgroundSetDuringTheDebounceIsKept)
{
    auto session = makeSession();
    session->setBody(QStringLiteral("new words"));
    // The media bin sets a background while the operator types.
    slides::Slide withBackground = slide;
    withBackground.background.colorValue = 0xFF2040C0;
    withBackground.background.imagePath = QStringLiteral("/media/sunrise.jpg");
    // The store now holds a background that the session's own copy lacks. The saved slide keeps it
    // only if the edit is laid over the stored slide rather than over that copy.
    await(slidesRepo->updateSlide(QStringLiteral("deck-1"), withBackground));
    clock.advance(SlideTextEditSession::kSaveDelayMs);
    ASSERT_EQ(edits.size(), 1);
    const slides::Slide stored = storedSlide();
    EXPECT_EQ(slideTextOf(stored), "new words");
    EXPECT_EQ(stored.background.colorValue, 0xFF2040C0);
    EXPECT_EQ(stored.background.imagePath, QStringLiteral("/media/sunrise.jpg"));
}

// The text element is the first visible text box. With only a hidden one there is none and the
// text is empty; with two visible ones, the first wins.
TEST(SlideTextElement, FirstVisibleTextBoxOrNone)
{
    slides::Slide s = slides::Slide::create(0);
    s.elements = {slides::makeElement(textBox("a", false))};
    EXPECT_FALSE(slideTextElementId(s).has_value()) << "only a hidden box: no text on this slide";
    EXPECT_EQ(slideTextOf(s), "");
    s.elements.append(slides::makeElement(textBox("b")));
    s.elements.append(slides::makeElement(textBox("c")));
    EXPECT_EQ(slideTextOf(s), "b");
}

} // namespace
} // namespace tavix::shell::test

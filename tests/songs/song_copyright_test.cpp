#include "song_test_util.h"
#include "songs/song_copyright.h"

#include <gtest/gtest.h>

using namespace tavix::songs;
using namespace tavix::songs::test;
using tavix::slides::Slide;
using tavix::slides::TextSlideElement;

TEST(SongCopyright, Line)
{
    struct Case {
        const char *year;
        const char *publisher;
        const char *number;
        std::optional<QString> line;
    };
    // The year and publisher follow "©", joined by a space, and the number follows " · CCLI Song #
    // ". Each part is trimmed first, and a blank part is left out together with its separator.
    // Example: " 2004 ", "", " 7 " trims to 2004 and 7, giving "© 2004 · CCLI Song # 7". When all
    // three are blank, tabs included, there is no line.
    const Case cases[] = {
        {"2004", "Example Music", "12345", QStringLiteral("© 2004 Example Music · CCLI Song # 12345")},
        {"", "", "12345", QStringLiteral("CCLI Song # 12345")},
        {"2004", "", "", QStringLiteral("© 2004")},
        {"", "  Example  ", "", QStringLiteral("© Example")},
        {" 2004 ", "", " 7 ", QStringLiteral("© 2004 · CCLI Song # 7")},
        {"", "", "", std::nullopt},
        {"  ", "\t", " ", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.year) + "|" + c.publisher + "|" + c.number);
        SongDetails d;
        d.copyrightYear = QString::fromUtf8(c.year);
        d.publisher = QString::fromUtf8(c.publisher);
        d.ccliNumber = QString::fromUtf8(c.number);
        // These fields are filled in to show that the line uses none of them.
        d.artist = QStringLiteral("Never shown");
        d.author = QStringLiteral("Never shown");
        d.notes = QStringLiteral("Never shown");
        EXPECT_EQ(songCopyrightLine(d), c.line);
    }
}

TEST(SongCopyright, ElementProperties)
{
    const Slide slide = textSlide("s_9", "words");
    const Slide staged = withCopyrightLine(slide, QStringLiteral("© 2004"));
    ASSERT_EQ(staged.elements.size(), 2);
    // The original element is kept first and unchanged, and the slide keeps its id, background and
    // update time; only the new element is added.
    EXPECT_TRUE(staged.elements[0]->equals(*slide.elements[0]));
    EXPECT_EQ(staged.id, slide.id);
    EXPECT_EQ(staged.background, slide.background);
    EXPECT_EQ(staged.updatedAt, slide.updatedAt);

    const auto *e = tavix::slides::elementAs<TextSlideElement>(staged.elements[1]);
    ASSERT_NE(e, nullptr);
    // The element's JSON, every key, as the output windows receive it.
    const OJson json = e->toJson();
    const OJson expected = {
        {"id", "s_9-copyright"},    {"type", "text"},        {"rotation", 0.0},      {"opacity", 1.0},
        {"visible", true},          {"locked", false},       {"lockRatio", false},   {"text", "© 2004"},
        {"fontFamily", "KRD Sans"}, {"fontSize", 24.0},      {"fontWeight", 400},    {"color", 0xB3FFFFFF},
        {"align", "left"},          {"lineHeight", 1.2},     {"letterSpacing", 0.0}, {"backgroundColor", 0},
        {"backgroundPadding", 8.0}, {"backgroundMedia", ""}, {"blurSigma", 0.0},     {"shadowColor", 0},
        {"shadowOffsetX", 0.0},     {"shadowOffsetY", 0.0},  {"italic", false},      {"underline", false},
        {"autoFit", true},
    };
    for (const auto &[key, value] : expected.items()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(json.contains(key));
        if (value.is_number_float()) {
            EXPECT_DOUBLE_EQ(json[key].get<double>(), value.get<double>());
        } else {
            EXPECT_EQ(json[key], value);
        }
    }
    // The element is not tied to a template box: the key is either absent or null.
    EXPECT_TRUE(!json.contains("templateBoxId") || json["templateBoxId"].is_null());
    EXPECT_EQ(e->rect, (tavix::slides::SlideRect{0.05, 0.9, 0.9, 0.06}));

    // Staging a staged copy again replaces the line instead of doubling it.
    const Slide twice = withCopyrightLine(staged, QStringLiteral("© 2005"));
    ASSERT_EQ(twice.elements.size(), 2);
    EXPECT_EQ(tavix::slides::elementAs<TextSlideElement>(twice.elements[1])->text, QStringLiteral("© 2005"));
}

TEST(SongCopyright, OnlyTheLastSlotIsStagedWithTheLine)
{
    Song song;
    song.details.copyrightYear = QStringLiteral("2004");
    song.sections = {section("V", "Verse", {"a"}), section("C", "Chorus", {"b"})};
    song.arrangements = {{QStringLiteral("r"), QStringLiteral("R"), {"V", "C", "C"}}};
    // Arrangement V, C, C gives the slots a, b, b, so slide b appears at positions 1 and 2.
    const auto slotList = buildSongSlots(textSlides({"a", "b"}), QStringLiteral("r"), song);
    ASSERT_EQ(slotList.size(), 3);

    struct Case {
        const char *label;
        int position;
        bool enabled;
        std::optional<Song> song;
        bool carriesLine;
    };
    Song blank = song;
    blank.details.copyrightYear = QStringLiteral("  ");
    // The line goes only on the last position, 2. Position 1 shows the same slide b and stays
    // plain. So does any slot when the setting is off, when the details are blank (a year of
    // spaces counts as none), or when there is no song.
    const QList<Case> cases = {
        {"last slot", 2, true, song, true},    {"earlier showing of the same slide", 1, true, song, false},
        {"first slot", 0, true, song, false},  {"setting off", 2, false, song, false},
        {"no credits", 2, true, blank, false}, {"no song", 2, true, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto staged = slideToStage(slotList, c.position, c.enabled, c.song);
        ASSERT_TRUE(staged.has_value());
        EXPECT_EQ(staged->elements.size(), c.carriesLine ? 2 : 1);
        // Without the line, the staged slide equals the slot's slide exactly.
        if (!c.carriesLine) {
            EXPECT_EQ(*staged, slotList[c.position].slide);
        }
    }
    // Positions past the end or below zero give no slide at all.
    EXPECT_FALSE(slideToStage(slotList, 3, true, song).has_value());
    EXPECT_FALSE(slideToStage(slotList, -1, true, song).has_value());
}

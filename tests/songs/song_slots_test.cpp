/*
 * Tests the functions that turn a slide deck, plus an optional song and arrangement id, into an
 * ordered list of slots. buildSongSlots plays the arrangement's sections and then the loose
 * slides, and gives a repeated slide the key "id~n". songSlotsFor and the active* helpers first
 * sort the deck or prune the song to it. resolveSlotIndex, slotAnchorIndex and stepCueSlot map
 * keys and a SlotCursor back to positions. activeArrangementIdFor picks which arrangement plays.
 */
#include "song_test_util.h"
#include "songs/song_slots.h"

#include <gtest/gtest.h>

using namespace tavix::songs;
using namespace tavix::songs::test;
using tavix::slides::Slide;
using tavix::slides::SlideDeck;

namespace {

QStringList keysOf(const QList<SongSlot> &slotList)
{
    QStringList keys;
    for (const SongSlot &s : slotList)
        keys.append(s.key());
    return keys;
}

QStringList sectionsOf(const QList<SongSlot> &slotList)
{
    QStringList names;
    // A slot outside any section shows as "-", so the expected section lists line up with the key
    // lists.
    for (const SongSlot &s : slotList)
        names.append(s.section ? s.section->id : QStringLiteral("-"));
    return names;
}

// Sections V = {a}, C = {b}, B = {c}; slide d in no section.
Song vcbSong()
{
    Song song;
    song.sections = {section("V", "Verse", {"a"}), section("C", "Chorus", {"b"}), section("B", "Bridge", {"c"})};
    // "gone" names only sections the song lacks, "empty" names none, and the default "bv" ends
    // with the missing X, so each fallback path has a case.
    song.arrangements = {
        {QStringLiteral("vcc"), QStringLiteral("VCC"), {"V", "C", "C"}},
        {QStringLiteral("gone"), QStringLiteral("Gone"), {"X", "Y"}},
        {QStringLiteral("empty"), QStringLiteral("Empty"), {}},
        {QStringLiteral("bv"), QStringLiteral("BV"), {"B", "V", "X"}},
    };
    song.defaultArrangementId = QStringLiteral("bv");
    return song;
}

} // namespace

TEST(SongSlots, PlainDeckHasOneSlotPerSlide)
{
    // With no arrangement id and no song, each slide becomes one slot with occurrence 0 and no
    // section.
    const auto slotList = buildSongSlots(textSlides({"a", "b", "c"}), std::nullopt, std::nullopt);
    EXPECT_EQ(keysOf(slotList), QStringList({"a", "b", "c"}));
    for (int i = 0; i < slotList.size(); ++i) {
        EXPECT_EQ(slotList[i].index, i);
        EXPECT_EQ(slotList[i].occurrence, 0);
        EXPECT_FALSE(slotList[i].section.has_value());
    }
    // An arrangement id with an empty song also yields the plain deck.
    EXPECT_EQ(keysOf(buildSongSlots(textSlides({"a"}), QStringLiteral("x"), Song{})), QStringList{"a"});
}

TEST(SongSlots, OrdersAndKeys)
{
    const QList<Slide> deck = textSlides({"a", "b", "c", "d"});
    const Song song = vcbSong();
    struct Case {
        const char *label;
        std::optional<QString> arrangement;
        QStringList keys;
        QStringList sections;
    };
    // Traces: "vcc" plays V (a), C (b), C again (b~1), then the loose d. The default "bv" plays B
    // (c) and V (a), skips the missing X, then plays d.
    const QList<Case> cases = {
        {"repeated chorus", QStringLiteral("vcc"), {"a", "b", "b~1", "d"}, {"V", "C", "C", "-"}},
        // The default leaves the chorus out and names a missing section.
        {"absent id plays the default", std::nullopt, {"c", "a", "d"}, {"B", "V", "-"}},
        {"deleted arrangement plays the default", QStringLiteral("nope"), {"c", "a", "d"}, {"B", "V", "-"}},
        {"empty id is the master order", QString(), {"a", "b", "c", "d"}, {"V", "C", "B", "-"}},
        {"arrangement without sections", QStringLiteral("empty"), {"a", "b", "c", "d"}, {"V", "C", "B", "-"}},
        // Unpruned, an arrangement of deleted sections plays only the loose slide.
        {"deleted sections", QStringLiteral("gone"), {"d"}, {"-"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const auto slotList = buildSongSlots(deck, c.arrangement, song);
        EXPECT_EQ(keysOf(slotList), c.keys);
        EXPECT_EQ(sectionsOf(slotList), c.sections);
        // Indexes count 0..n-1 in play order, not deck positions.
        for (int i = 0; i < slotList.size(); ++i)
            EXPECT_EQ(slotList[i].index, i);
    }
    const auto vcc = buildSongSlots(deck, QStringLiteral("vcc"), song);
    // The repeated chorus slot counts occurrence 1 yet carries the same slide as deck[1].
    EXPECT_EQ(vcc[2].occurrence, 1);
    EXPECT_EQ(vcc[2].slide, deck[1]);
}

TEST(SongSlots, DeletedSectionsFallBackToTheMasterOrder)
{
    const QList<Slide> deck = textSlides({"a", "b"});
    Song song = vcbSong();
    // With B emptied, a sits in V and b in C, so the deck has no loose slide for "gone" to play.
    song.sections[2].slideIds.clear();
    // Unpruned with no loose slides: the master order.
    EXPECT_EQ(keysOf(buildSongSlots(deck, QStringLiteral("gone"), song)), QStringList({"a", "b"}));

    // Through songSlotsFor pruning empties the arrangement: master order.
    SlideDeck d = SlideDeck::create(QStringLiteral("deck"), QStringLiteral("Deck"));
    d.slides = textSlides({"a", "b", "c", "d"});
    // The unpruned "gone" case above plays only d; here all four slides play in master order.
    EXPECT_EQ(keysOf(songSlotsFor(d, QStringLiteral("gone"), vcbSong())), QStringList({"a", "b", "c", "d"}));
}

TEST(SongSlots, SectionsPlayInDeckOrderAndSongSlotsForSortsTheDeck)
{
    SlideDeck d = SlideDeck::create(QStringLiteral("deck"), QStringLiteral("Deck"));
    // The orders run 1, 0, 2 in list order; songSlotsFor sorts them to a, b, z.
    d.slides = {textSlide("b", "b", 1), textSlide("a", "a", 0), textSlide("z", "z", 2)};
    Song song;
    song.sections = {section("S", "Verse", {"b", "a", "missing"})};
    song.arrangements = {{QStringLiteral("r"), QStringLiteral("R"), {"S", "S"}}};
    // The section lists b before a yet plays a, b in deck order, skips "missing", and keys the
    // second pass "~1"; z trails as a loose slide.
    EXPECT_EQ(keysOf(songSlotsFor(d, QStringLiteral("r"), song)), QStringList({"a", "b", "a~1", "b~1", "z"}));
}

TEST(SongSlots, ResolvingKeys)
{
    // The slots are a(0), b(1), b~1(2), d(3).
    const auto slotList = buildSongSlots(textSlides({"a", "b", "c", "d"}), QStringLiteral("vcc"), vcbSong());
    struct Case {
        std::optional<QString> key;
        int index;
    };
    // An unknown occurrence such as "b~2" falls back to that slide's first slot (1). An absent
    // key, an empty key, an unknown id or a key with no id gives -1.
    const Case cases[] = {
        {std::nullopt, -1},        {QStringLiteral("b~1"), 2}, {QStringLiteral("b"), 1}, {QStringLiteral("b~2"), 1},
        {QStringLiteral("x"), -1}, {QStringLiteral("d"), 3},   {QString(), -1},          {QStringLiteral("~1"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(resolveSlotIndex(slotList, c.key), c.index);
    }
    // Only the text before the first "~" is the slide id; other characters such as "_" stay.
    EXPECT_EQ(slideIdOfSlotKey(QStringLiteral("s~1~2")), QStringLiteral("s"));
    EXPECT_EQ(slideIdOfSlotKey(QStringLiteral("s_12")), QStringLiteral("s_12"));
}

TEST(SongSlots, AnchorAndCueSteps)
{
    const auto slotList = buildSongSlots(textSlides({"a", "b", "c"}), std::nullopt, std::nullopt);
    SlotCursor none;
    EXPECT_EQ(slotAnchorIndex(slotList, none), -1);
    // With no anchor the step counts from index 0 and clamps: +1 gives b, while -1 and 99 clamp to
    // a and c. An empty list gives no slot.
    EXPECT_EQ(stepCueSlot(slotList, none, 1)->key(), QStringLiteral("b"));
    EXPECT_EQ(stepCueSlot(slotList, none, -1)->key(), QStringLiteral("a"));
    EXPECT_EQ(stepCueSlot(slotList, none, 99)->key(), QStringLiteral("c"));
    EXPECT_FALSE(stepCueSlot({}, none, 1).has_value());

    SlotCursor both;
    both.previewSlotKey = QStringLiteral("c");
    both.selectedSlideId = QStringLiteral("a");
    EXPECT_EQ(stepCueSlot(slotList, both, 1)->key(), QStringLiteral("b")); // selection wins for the cue
    EXPECT_EQ(slotAnchorIndex(slotList, both), 2);                         // preview wins for the anchor

    SlotCursor liveOnly;
    liveOnly.liveSlideId = QStringLiteral("b");
    EXPECT_EQ(slotAnchorIndex(slotList, liveOnly), 1);
    liveOnly.selectedSlotKey = QStringLiteral("unknown");
    EXPECT_EQ(slotAnchorIndex(slotList, liveOnly), -1); // the first present key decides, even when it misses
    // With the unmatched key the cue step starts from index 0, so a step of 0 gives a.
    EXPECT_EQ(stepCueSlot(slotList, liveOnly, 0)->key(), QStringLiteral("a"));
}

TEST(ActiveSong, ArrangementChoice)
{
    Song song = vcbSong();
    struct Case {
        const char *label;
        std::optional<PlaylistEntryArrangement> entry;
        std::optional<Song> song;
        std::optional<QString> expected;
    };
    // An entry's id wins, even an empty one, which means master order. An entry without an id, or
    // no entry at all, falls back to the song's default "bv". No song gives no id.
    const QList<Case> cases = {
        {"entry choice", PlaylistEntryArrangement{QStringLiteral("vcc")}, song, QStringLiteral("vcc")},
        {"entry master order", PlaylistEntryArrangement{QString()}, song, QString()},
        {"entry without choice", PlaylistEntryArrangement{std::nullopt}, song, QStringLiteral("bv")},
        {"from the library", std::nullopt, song, QStringLiteral("bv")},
        {"no song", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(activeArrangementIdFor(c.entry, c.song), c.expected);
    }
}

TEST(ActiveSong, SongAndSlotsOfTheOpenDeck)
{
    SlideDeck d = SlideDeck::create(QStringLiteral("deck"), QStringLiteral("Deck"));
    d.slides = textSlides({"a", "b"});
    const Song song = vcbSong();

    EXPECT_FALSE(activeSongFor(std::nullopt, d).has_value());
    EXPECT_EQ(activeSongFor(song, std::nullopt), song);
    // Pruned to the two-slide deck, section B loses c, the only slide it listed.
    EXPECT_EQ(activeSongFor(song, d)->sections[2].slideIds, QStringList());

    // Without an open deck there are no slots.
    EXPECT_TRUE(activeSongSlotsFor(std::nullopt, std::nullopt, song).isEmpty());
    // The deck lacks d, so no loose slide trails the vcc order.
    EXPECT_EQ(keysOf(activeSongSlotsFor(d, QStringLiteral("vcc"), song)), QStringList({"a", "b", "b~1"}));
}

/*
 * Tests the Song model's JSON form and its helpers. Encoding must match a stored golden file and
 * round-trip through decode. Decode reads wrong-typed parts as defaults and rejects text that is
 * not a JSON object. Colours are written as unsigned 32-bit words. pruned and withSlideIdsMapped
 * follow changes to the deck's slides. Section presets give a colour for a section name and have
 * their own JSON rules.
 */
#include "songs/song.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavix::songs;

namespace {

// Covers every field: all the details, a section with the fallback colour, an arrangement that
// repeats sec_2 and names sec_gone, which is no section, and a default that exists. The notes hold
// non-ASCII characters to exercise UTF-8.
Song sampleSong()
{
    Song s;
    s.details.artist = QStringLiteral("Example Band");
    s.details.author = QStringLiteral("A. Writer");
    s.details.publisher = QStringLiteral("Example Music");
    s.details.copyrightYear = QStringLiteral("2004");
    s.details.ccliNumber = QStringLiteral("12345");
    s.details.notes = QStringLiteral("Capo 2 · “soft”");
    s.sections = {
        {QStringLiteral("sec_1"),
         QStringLiteral("Verse 1"),
         0xFF0078CC,
         {QStringLiteral("s_1"), QStringLiteral("s_2")}},
        {QStringLiteral("sec_2"), QStringLiteral("Chorus"), kFallbackSectionColor, {QStringLiteral("s_3")}},
    };
    s.arrangements = {
        {QStringLiteral("arr_1"),
         QStringLiteral("Sunday"),
         {QStringLiteral("sec_1"), QStringLiteral("sec_2"), QStringLiteral("sec_2"), QStringLiteral("sec_gone")}},
    };
    s.defaultArrangementId = QStringLiteral("arr_1");
    return s;
}

// The fixture text is trimmed, so a trailing newline in the file does not break the exact
// comparison with encode's output.
QString readFixture(const char *name)
{
    QFile f(QStringLiteral(TAVIX_TEST_DATA_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(f.readAll()).trimmed();
}

} // namespace

TEST(SongJson, EncodesTheGoldenDocument)
{
    EXPECT_EQ(sampleSong().encode(), readFixture("song_golden.json"));
}

TEST(SongJson, NoDefaultIsWrittenAsNullAndReadBack)
{
    // With no default the key is still written, as null and last, and the text decodes back to an
    // equal song.
    Song s = sampleSong().copyWith({.clearDefaultArrangement = true});
    const QString text = s.encode();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\"defaultArrangementId\":null}"))) << text.toStdString();
    EXPECT_EQ(Song::decode(text), s);
}

TEST(SongJson, RoundTripsEverySongWithIds)
{
    // The cases separate an empty default, QString(), from no default. They include a section with
    // an empty name, colour 0 and an empty slide id, and a non-ASCII name. The hash check requires
    // equal songs to hash equally after the round trip.
    const QList<Song> songs = {
        Song{},
        sampleSong(),
        sampleSong().copyWith({.defaultArrangementId = QString()}),
        Song{{}, {{QStringLiteral("x"), QString(), 0, {QString()}}}, {}, std::nullopt},
        Song{{}, {{QStringLiteral("x"), QStringLiteral("Ü"), 0xFFFFFFFF, {}}}, {{QStringLiteral("a"), {}, {}}}, {}},
    };
    for (int i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Song::decode(songs[i].encode()), songs[i]);
        EXPECT_EQ(qHash(*Song::decode(songs[i].encode())), qHash(songs[i]));
    }
}

TEST(SongJson, DecodesNoSongFromTextThatIsNoObject)
{
    // Absent, empty or whitespace text, broken JSON, and any JSON value other than an object all
    // decode to no song, while the empty object decodes to a default Song.
    const QList<std::optional<QString>> cases = {
        std::nullopt,
        QString(),
        QStringLiteral("   \n\t"),
        QStringLiteral("{"),
        QStringLiteral("not json"),
        QStringLiteral("[]"),
        QStringLiteral("7"),
        QStringLiteral("\"song\""),
        QStringLiteral("null"),
    };
    for (const auto &text : cases) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_FALSE(Song::decode(text).has_value());
    }
    EXPECT_EQ(Song::decode(QStringLiteral("{}")), Song{});
}

TEST(SongJson, ReadsWrongTypesAsTheirDefaults)
{
    struct Case {
        const char *json;
        Song expected;
    };
    // Builds an expected section with an empty name, the fallback colour unless one is given, and
    // no slides.
    const auto section = [](const char *id, std::int64_t color = kFallbackSectionColor, QStringList slides = {}) {
        return SongSection{QString::fromLatin1(id), QString(), color, slides};
    };
    // Sections with an empty id, or that are not objects, are dropped, but an id of one space is
    // kept as it is. A fractional colour falls back, while an integer keeps its low 32 bits, so -1
    // and 2^64-1 both read as 0xFFFFFFFF. Non-string slide ids are dropped, while "" stays.
    // Non-list sections or arrangements, an arrangement without an id, a non-string default and
    // non-object details are ignored. Wrong-typed detail fields read as empty, and unknown keys
    // such as v are skipped.
    const QList<Case> cases = {
        {R"({"sections":[{"id":""},{"id":"s1"},7]})", Song{{}, {section("s1")}, {}, {}}},
        {R"({"sections":[{"id":"s1","color":4278190080.0}]})", Song{{}, {section("s1")}, {}, {}}},
        {R"({"sections":[{"id":"s1","color":"red","name":5}]})", Song{{}, {section("s1")}, {}, {}}},
        // Signed 32-bit ARGB (opaque black) and out-of-range values keep their low 32 bits.
        {R"({"sections":[{"id":"s1","color":-16777216}]})", Song{{}, {section("s1", 0xFF000000)}, {}, {}}},
        {R"({"sections":[{"id":"s1","color":-1}]})", Song{{}, {section("s1", 0xFFFFFFFF)}, {}, {}}},
        {R"({"sections":[{"id":"s1","color":18446744073709551615}]})", Song{{}, {section("s1", 0xFFFFFFFF)}, {}, {}}},
        {R"({"sections":[{"id":"s1","slideIds":["a",1,"",null,"b"]}]})",
         Song{{}, {section("s1", kFallbackSectionColor, {"a", "", "b"})}, {}, {}}},
        {R"({"sections":{"id":"s1"},"arrangements":"x"})", Song{}},
        {R"({"sections":[{"id":" "}]})", Song{{}, {section(" ")}, {}, {}}},
        {R"({"arrangements":[{"id":"a","name":"A","sectionIds":["s",2]},{"name":"no id"}]})",
         Song{{}, {}, {{"a", "A", {"s"}}}, {}}},
        {R"({"defaultArrangementId":3})", Song{}},
        {R"({"defaultArrangementId":""})", Song{{}, {}, {}, QString()}},
        {R"({"details":"x"})", Song{}},
        {R"({"details":{"artist":1,"author":"B","notes":null}})", Song{{{}, "B", {}, {}, {}, {}}, {}, {}, {}}},
        {R"({"v":99,"details":{"ccliNumber":"1"}})", Song{{{}, {}, {}, {}, "1", {}}, {}, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const auto song = Song::decode(QString::fromUtf8(c.json));
        ASSERT_TRUE(song.has_value());
        EXPECT_EQ(*song, c.expected);
    }
}

TEST(SongJson, WritesColoursAsUnsignedArgbWords)
{
    Song s;
    s.sections = {{QStringLiteral("s"), QStringLiteral("n"), kFallbackSectionColor, {}}};
    EXPECT_TRUE(s.encode().contains(QStringLiteral("\"color\":4284179573")));
    // A -1 set in code is written as 4294967295, the same unsigned word that decoding -1 gives.
    s.sections[0].color = -1; // made in code, not decoded
    EXPECT_TRUE(s.encode().contains(QStringLiteral("\"color\":4294967295")));
}

TEST(SongModel, PrunedKeepsSectionsAndDropsWhatIsGone)
{
    const Song song = sampleSong();

    // Pruning against no slides empties every section's slide list but keeps the sections.
    // Arrangements keep only sections that exist, so sec_gone goes while the repeat of sec_2
    // stays, and a default naming an existing arrangement is kept.
    const Song empty = song.pruned({});
    ASSERT_EQ(empty.sections.size(), 2);
    EXPECT_TRUE(empty.sections[0].slideIds.isEmpty());
    EXPECT_TRUE(empty.sections[1].slideIds.isEmpty());
    EXPECT_EQ(empty.arrangements[0].sectionIds,
              QStringList({QStringLiteral("sec_1"), QStringLiteral("sec_2"), QStringLiteral("sec_2")}));
    EXPECT_EQ(empty.defaultArrangementId, QStringLiteral("arr_1"));
    EXPECT_EQ(empty.details, song.details);

    // Only ids in the given set survive, so sec_1 keeps s_2 and drops s_1.
    const Song some = song.pruned({QStringLiteral("s_2"), QStringLiteral("s_3")});
    EXPECT_EQ(some.sections[0].slideIds, QStringList{QStringLiteral("s_2")});

    // A default naming no arrangement is cleared by pruning.
    const Song orphan = song.copyWith({.defaultArrangementId = QStringLiteral("arr_x")}).pruned({});
    EXPECT_FALSE(orphan.defaultArrangementId.has_value());
}

TEST(SongModel, SlideIdsMappedDropsUnmappedIds)
{
    // Ids with a mapping are renamed, and ids without one, here s_2, are dropped. Arrangements and
    // the default do not refer to slides, so they stay unchanged.
    const Song mapped = sampleSong().withSlideIdsMapped(
        {{QStringLiteral("s_1"), QStringLiteral("n_1")}, {QStringLiteral("s_3"), QStringLiteral("n_3")}});
    EXPECT_EQ(mapped.sections[0].slideIds, QStringList{QStringLiteral("n_1")});
    EXPECT_EQ(mapped.sections[1].slideIds, QStringList{QStringLiteral("n_3")});
    EXPECT_EQ(mapped.arrangements, sampleSong().arrangements);
    EXPECT_EQ(mapped.defaultArrangementId, sampleSong().defaultArrangementId);
}

TEST(SongModel, CopyWithAndLookups)
{
    const Song song = sampleSong();
    // When both are given, clearDefaultArrangement wins over a new default.
    EXPECT_FALSE(song.copyWith({.defaultArrangementId = QStringLiteral("x"), .clearDefaultArrangement = true})
                     .defaultArrangementId.has_value());
    EXPECT_EQ(song.arrangementById(QStringLiteral("arr_1"))->name, QStringLiteral("Sunday"));
    EXPECT_FALSE(song.arrangementById(std::nullopt).has_value());
    EXPECT_FALSE(song.arrangementById(QStringLiteral("nope")).has_value());
    EXPECT_TRUE(song.hasSections());
    EXPECT_FALSE(Song{}.hasSections());
}

TEST(SectionPresets, ColourForName)
{
    const auto &builtIn = defaultSongSectionPresets();
    ASSERT_EQ(builtIn.size(), 12);
    struct Case {
        const char *name;
        std::int64_t color;
    };
    // Names are trimmed and compared without case, with an optional trailing number with or
    // without a space, so "Verse2" and "verse 10" get the Verse colour. "Pre-Chorus 2" gets a
    // colour other than Chorus. Solo, the empty name and a bare number get the fallback.
    const Case cases[] = {
        {"  CHORUS ", 0xFFB4009E}, {"Pre-Chorus 2", 0xFFE07B00},    {"Verse2", 0xFF0078CC},
        {"verse 10", 0xFF0078CC},  {"Solo", kFallbackSectionColor}, {"Bridge", 0xFF7500CC},
        {"Blank", 0xFF3A3A3A},     {"", kFallbackSectionColor},     {"2", kFallbackSectionColor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colorForSectionName(QString::fromLatin1(c.name), builtIn), c.color);
    }
    EXPECT_EQ(colorForSectionName(QStringLiteral("Chorus"), {}), kFallbackSectionColor);
    // An empty preset list stays empty, while no list at all means the twelve built-in presets.
    EXPECT_EQ(effectiveSectionPresets(QList<SongSectionPreset>{}).size(), 0);
    EXPECT_EQ(effectiveSectionPresets(std::nullopt).size(), 12);
    // The first matching preset wins.
    const QList<SongSectionPreset> own = {{QStringLiteral(" chorus"), 1}, {QStringLiteral("Chorus"), 2}};
    // Preset names are also trimmed and compared without case, so " chorus" matches, and because
    // it comes first its colour 1 is used.
    EXPECT_EQ(colorForSectionName(QStringLiteral("Chorus 3"), own), 1);
}

TEST(SectionPresets, JsonRules)
{
    struct Case {
        const char *json;
        std::optional<SongSectionPreset> expected;
    };
    // A preset needs a non-blank string name and an integer colour, and the name is kept
    // untrimmed. Anything else, including an array, gives no preset.
    const Case cases[] = {
        {R"({"name":" Hook ","color":4278190080})", SongSectionPreset{QStringLiteral(" Hook "), 0xFF000000}},
        {R"({"name":"  ","color":1})", std::nullopt},
        {R"({"name":"Hook","color":1.5})", std::nullopt},
        {R"({"name":"Hook"})", std::nullopt},
        {R"({"name":3,"color":1})", std::nullopt},
        {R"(["Hook",1])", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(SongSectionPreset::fromJson(OJson::parse(c.json)), c.expected);
    }
    const SongSectionPreset p{QStringLiteral("Tag"), 0xFF0891B2};
    // The colour is written back as an unsigned integer.
    EXPECT_EQ(QString::fromStdString(p.toJson().dump()), QStringLiteral(R"({"name":"Tag","color":4278751666})"));
}

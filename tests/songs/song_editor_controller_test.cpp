// The song editor controller over in-memory stores: what a flush writes,
// the blank hint, section and arrangement operations, and a words edit and a
// song operation started together both surviving. The recolour job on raw
// song JSON.
#include "songs/section_recolour.h"
#include "songs/song_editor_controller.h"

#include "memory_stores.h"
#include "song_test_util.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::songs;
using namespace tavix::songs::test;
using tavix::test::await;

namespace {

// Each test starts from a deck with slides a, b and c, and a song whose sections sv (a, b) and sc
// (c) have set colours. The editor is loaded before the test body runs.
class SongEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        slides::SlideDeck deck = slides::SlideDeck::create("deck1", "Amazing");
        deck.slides = textSlides({"a", "b", "c"});
        store.decks.insert(deck.id, deck);
        Song song;
        song.sections = {section("sv", "Verse 1", {"a", "b"}, 0xFF112233), section("sc", "Chorus", {"c"}, 0xFF445566)};
        core::ContentPresentation p;
        p.id = "p1";
        p.deckId = "deck1";
        p.title = "Amazing";
        p.type = core::PresentationType::song;
        p.song = core::SongDocument::decode(song.encode());
        presentations.rows.insert(p.id, p);
        await(editor.load("deck1"));
        // The load in SetUp also writes to the counters, so they are zeroed afterwards and each
        // test counts only the writes it causes.
        store.deckWrites = 0;
        presentations.updates = 0;
    }
    // Decodes the song as currently stored; a document that does not decode reads as an empty
    // Song.
    Song storedSong() const { return Song::decode(presentations.rows.value("p1").song->encode()).value_or(Song()); }

    MemoryPresentations presentations;
    MemorySlides store;
    // Declared after both stores, so they are constructed before the editor that is given them,
    // and destroyed after it.
    SongEditorController editor{{presentations, store}, "p1"};
};

} // namespace

TEST_F(SongEditorTest, LoadingShowsTheWordsWithTheirHeaders)
{
    EXPECT_TRUE(editor.state().loaded);
    // Each section's slides appear under a bracketed header, with a blank line between slides and
    // between sections.
    EXPECT_EQ(editor.state().text, QStringLiteral("[Verse 1]\na words\n\nb words\n\n[Chorus]\nc words"));
}

TEST_F(SongEditorTest, TypingStoresNothingAndAFlushWritesDeckAndSongOnce)
{
    // Edits change only the editor's state; nothing reaches either store until flush.
    editor.editText(editor.state().text + QStringLiteral("\n\n[Bridge]\nnew words"));
    editor.editText(editor.state().text + QStringLiteral("\nmore"));
    EXPECT_EQ(store.deckWrites, 0);
    EXPECT_EQ(presentations.updates, 0);
    await(editor.flush());
    // The two edits are written together in one deck write and one song update. This adds a fourth
    // slide for the new Bridge section and a third section.
    EXPECT_EQ(store.deckWrites, 1);
    EXPECT_EQ(presentations.updates, 1);
    EXPECT_EQ(store.decks.value("deck1").slides.size(), 4);
    EXPECT_EQ(storedSong().sections.size(), 3);
    // Nothing typed since: nothing more to write.
    await(editor.flush());
    // A flush with no edit since the last one writes nothing.
    EXPECT_EQ(store.deckWrites, 1);
}

TEST_F(SongEditorTest, WordsOfOnlyHeadersStoreNothingAndShowTheHint)
{
    // Headers with no words make no slides, so the flush stores nothing and asks for words through
    // the hint. Typing any words clears the hint at once, without a flush.
    editor.editText(QStringLiteral("[Verse 1]\n\n\n[Chorus]\n"));
    await(editor.flush());
    EXPECT_TRUE(editor.state().showBlankHint);
    EXPECT_EQ(store.deckWrites, 0);
    EXPECT_EQ(presentations.updates, 0);
    editor.editText(QStringLiteral("[Verse 1]\nx"));
    EXPECT_FALSE(editor.state().showBlankHint);
}

TEST_F(SongEditorTest, RenamingASectionRewritesItsHeaderAndKeepsColourAndSlides)
{
    // A name of only spaces is refused without an update; other names are trimmed before use.
    await(editor.renameSection("sc", "   "));
    EXPECT_EQ(presentations.updates, 0);
    await(editor.renameSection("sc", " Chorus 2 "));
    // The header in the editor text follows the new name.
    EXPECT_TRUE(editor.state().text.endsWith(QStringLiteral("[Chorus 2]\nc words")));
    const SongSection *renamed = storedSong().sectionById("sc");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->name, QStringLiteral("Chorus 2"));
    EXPECT_EQ(renamed->color, 0xFF445566);
    EXPECT_EQ(renamed->slideIds, QStringList{"c"});
    EXPECT_EQ(store.deckWrites, 0) << "renaming does not apply the words";
}

TEST_F(SongEditorTest, Arrangements)
{
    // A new arrangement gets an id starting with "arr" and starts with every section once, in song
    // order.
    const QString id = await(editor.addArrangement("Short"));
    EXPECT_TRUE(id.startsWith(QStringLiteral("arr")));
    ASSERT_TRUE(storedSong().arrangementById(id));
    EXPECT_EQ(storedSong().arrangementById(id)->sectionIds, (QStringList{"sv", "sc"}));
    const QString other = await(editor.addArrangement("Long"));
    // Making other the default lets the next two deletions show that deleting a non-default
    // arrangement keeps the default, and deleting the default clears it.
    await(editor.setDefaultArrangement(other));
    await(editor.deleteArrangement(id));
    EXPECT_EQ(storedSong().defaultArrangementId, other) << "deleting another keeps the default";
    await(editor.deleteArrangement(other));
    EXPECT_FALSE(storedSong().defaultArrangementId) << "deleting the default clears it";
}

TEST_F(SongEditorTest, AWordsEditAndAnArrangementChangeStartedTogetherBothSurvive)
{
    const QString arrangement = await(editor.addArrangement("Sunday"));
    editor.editText(editor.state().text + QStringLiteral("\n\n[Bridge]\nbridge words"));
    // Neither waits for the other.
    QFuture<void> words = editor.flush();
    // The three operations are started without awaiting each other, so the flush's song update
    // overlaps the two song operations. The checks below need all three changes in the one stored
    // song, and the fourth slide in the deck.
    QFuture<void> order = editor.setArrangementSections(arrangement, {"sc", "sv", "sc"});
    QFuture<void> details = editor.updateDetails({.artist = QStringLiteral("Example Choir")});
    await(words);
    await(order);
    await(details);
    const Song song = storedSong();
    EXPECT_EQ(song.sections.size(), 3) << "the words edit was lost";
    ASSERT_TRUE(song.arrangementById(arrangement));
    EXPECT_EQ(song.arrangementById(arrangement)->sectionIds, (QStringList{"sc", "sv", "sc"}))
        << "the arrangement change was lost";
    EXPECT_EQ(song.details.artist, QStringLiteral("Example Choir"));
    EXPECT_EQ(store.decks.value("deck1").slides.size(), 4);
}

TEST_F(SongEditorTest, ADamagedSongReadsAsWordsFromTheDeckAndLongWordsApply)
{
    // A song document whose parts have the wrong types.
    presentations.rows["p1"].song = core::SongDocument::decode(QStringLiteral("{\"sections\": 7, \"details\": []}"));
    // The document gives nothing usable, since sections is a number and details a list, so loading
    // shows the deck's slide words without headers.
    await(editor.load("deck1"));
    EXPECT_EQ(editor.state().text, QStringLiteral("a words\n\nb words\n\nc words"));
    QString words;
    // Builds about 100000 characters of lines, with a blank line after every fourth. The words
    // therefore split into many hundreds of slides, and the flush must still write them in one
    // deck write.
    for (int i = 0; words.size() < 100000; ++i)
        words +=
            QStringLiteral("line %1 of a very long song\n%2").arg(i).arg(i % 4 == 3 ? QStringLiteral("\n") : QString());
    editor.editText(words);
    await(editor.flush());
    EXPECT_EQ(store.deckWrites, 1);
    EXPECT_GT(store.decks.value("deck1").slides.size(), 100);
}

TEST(SectionRecolour, PatchesOnlyRetiredIntegerColoursAndKeepsUnknownKeys)
{
    // Each case gives the raw song JSON, whether any patch is returned, how many colours changed,
    // and the rewritten text.
    const struct {
        const char *name;
        std::optional<QString> json;
        bool patched;
        int changed;
        QString after;
    } cases[] = {
        {"absent", std::nullopt, false, 0, {}},
        {"blank", QString("  "), false, 0, {}},
        {"not JSON", QString("{\"sections\":"), false, 0, {}},
        {"not an object", QString("[1]"), false, 0, {}},
        {"sections not a list", QString("{\"sections\":3}"), false, 0, {}},
        {"no sections", QString("{\"v\":1}"), true, 0, "{\"v\":1}"},
        {"old chorus and tag, unknown keys kept",
         QString("{\"z\":1,\"sections\":[{\"id\":\"c\",\"color\":4291559503,\"x\":true},"
                 "{\"id\":\"t\",\"color\":4281245263},{\"id\":\"v\",\"color\":1}],\"a\":[]}"),
         true, 2,
         "{\"z\":1,\"sections\":[{\"id\":\"c\",\"color\":4289986718,\"x\":true},"
         "{\"id\":\"t\",\"color\":4278751666},{\"id\":\"v\",\"color\":1}],\"a\":[]}"},
        {"a fraction is no integer", QString("{\"sections\":[{\"color\":4291559503.0}]}"), true, 0,
         "{\"sections\":[{\"color\":4291559503.0}]}"},
    };
    // Input that is absent, blank, not JSON or not an object, or whose sections is not a list,
    // gives no patch. An object without sections gives a patch that changes nothing. Only integer
    // colours equal to a retired value are replaced. The colour 1 and the fractional number stay
    // as they are, and other keys keep their place in the output text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto patch = patchRetiredSectionColours(c.json);
        ASSERT_EQ(patch.has_value(), c.patched);
        if (!patch)
            continue;
        EXPECT_EQ(patch->changed, c.changed);
        EXPECT_EQ(patch->json, c.after);
    }
}

TEST(SectionRecolour, CountsAndApplies)
{
    MemoryPresentations presentations;
    // Stores a row of the given type and its raw song JSON separately, since the service reads the
    // two apart.
    const auto add = [&](const QString &id, core::PresentationType type, std::optional<QString> json) {
        core::ContentPresentation p;
        p.id = id;
        p.type = type;
        presentations.rows.insert(id, p);
        presentations.rawSongJson.insert(id, json);
    };
    const QString old = QStringLiteral("{\"sections\":[{\"id\":\"c\",\"color\":4291559503,\"k\":\"kept\"}]}");
    add("song", core::PresentationType::song, old);
    add("lyrics", core::PresentationType::lyrics, std::nullopt);
    add("deck", core::PresentationType::presentation, old);
    add("broken", core::PresentationType::song, old);
    // Reading the song JSON of "broken" fails, yet both runs below still complete and return their
    // tallies.
    presentations.failingSongJson.insert("broken");

    SectionRecolourService service(presentations, nullptr);
    // count only reads. apply then returns the same tally and rewrites only the song's colour,
    // keeping its unknown key.
    EXPECT_EQ(await(service.count()), (SectionRecolourCounts{1, 1, 1, 0, 1, false}));
    EXPECT_EQ(presentations.songJsonWrites, 0);
    EXPECT_EQ(await(service.apply()), (SectionRecolourCounts{1, 1, 1, 0, 1, false}));
    EXPECT_EQ(presentations.rawSongJson.value("song"),
              QStringLiteral("{\"sections\":[{\"id\":\"c\",\"color\":4289986718,\"k\":\"kept\"}]}"));
    EXPECT_EQ(presentations.rawSongJson.value("deck"), old) << "only songs and lyrics are touched";

    // A failed listing still resolves the future with a tally, rather than failing it.
    presentations.listFails = true;
    EXPECT_EQ(await(service.count()), (SectionRecolourCounts{0, 0, 0, 0, 1, true}));
}

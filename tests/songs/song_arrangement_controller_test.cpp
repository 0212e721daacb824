#include "songs/active_song.h"
#include "songs/song_arrangement_controller.h"
#include "songs/song_slots.h"

#include "core/content/content_repository.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace tavix::songs;
using tavix::core::ContentPresentation;
using tavix::core::SongDocument;

namespace {

// Lets continuations that come back to this thread run until the future is
// done (the store's futures finish on the database worker).
template <class T> T finish(QFuture<T> future)
{
    // Polls instead of blocking in waitForFinished, because continuations that must run on this
    // thread need the event loop pumped, or the future would never finish.
    while (!future.isFinished()) {
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    // For void futures waitForFinished is only reached once the future is done, so it returns at
    // once and serves to rethrow a stored exception.
    if constexpr (!std::is_void_v<T>)
        return future.result();
    else
        future.waitForFinished(); // rethrows a failure
}

// Two sections and two arrangements, with the short one as default. The full order repeats the
// chorus, so a test can tell which arrangement is in effect from the slots it yields.
Song twoArrangements()
{
    Song song;
    song.sections = {{QStringLiteral("sec_v"), QStringLiteral("Verse"), 0xFF0078CC, {}},
                     {QStringLiteral("sec_c"), QStringLiteral("Chorus"), 0xFFB4009E, {}}};
    song.arrangements = {{QStringLiteral("arr_short"), QStringLiteral("Short"), {QStringLiteral("sec_c")}},
                         {QStringLiteral("arr_full"),
                          QStringLiteral("Full"),
                          {QStringLiteral("sec_v"), QStringLiteral("sec_c"), QStringLiteral("sec_c")}}};
    song.defaultArrangementId = QStringLiteral("arr_short");
    return song;
}

// Stands in for the database: each call is recorded and answered with a ready future, so
// setArrangement completes without a worker thread.
class FakeStore final : public SongArrangementStore {
public:
    QFuture<void> setPlaylistEntryArrangement(const QString &entryId, const QString &arrangementId) override
    {
        entryWrites.append({entryId, arrangementId});
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::optional<ContentPresentation>> getPresentation(const QString &id) override
    {
        reads.append(id);
        // Hands back whatever presentation was assigned, which stays std::nullopt unless a test
        // sets one; MissingPresentationChangesNothing relies on that.
        return QtFuture::makeReadyFuture(presentation);
    }
    QFuture<void> updatePresentation(const ContentPresentation &p) override
    {
        updates.append(p);
        return QtFuture::makeReadyFuture();
    }

    std::optional<ContentPresentation> presentation;
    QList<QPair<QString, QString>> entryWrites;
    QStringList reads;
    QList<ContentPresentation> updates;
};

// Gives the id and the deck id the same value. With no JSON the presentation carries no song
// document, which drives the "presentation without song" case.
ContentPresentation presentationWith(const std::optional<QString> &songJson)
{
    ContentPresentation p;
    p.id = QStringLiteral("p1");
    p.deckId = QStringLiteral("p1");
    p.title = QStringLiteral("Amazing Grace");
    p.song = SongDocument::decode(songJson);
    return p;
}

} // namespace

TEST(SongArrangementController, WhereTheChoiceGoes)
{
    // One routing case: the target and choice fed in, then the entry writes expected, whether the
    // presentation was read, and the default expected in a stored update.
    struct Case {
        const char *label;
        ArrangementTarget target;
        std::optional<QString> choice;
        std::optional<QString> songJson;
        QList<QPair<QString, QString>> entryWrites;
        bool reads;
        // The nested optional separates three outcomes: an empty outer value means no update at
        // all, an empty inner value means the default was cleared, and inner text means it was
        // set.
        std::optional<std::optional<QString>> storedDefault; // absent: no update
    };
    const QString json = twoArrangements().encode();
    // An entry id of only spaces counts as no entry. An entry takes the choice without reading the
    // song, and the master order, meaning no choice, is written as empty text. Without an entry
    // the song's default is set or cleared. A presentation with no song, or no presentation id at
    // all, gets no update.
    const QList<Case> cases = {
        {"entry gets the choice",
         {QStringLiteral("e1"), QStringLiteral("p1")},
         QStringLiteral("arr_full"),
         json,
         {{QStringLiteral("e1"), QStringLiteral("arr_full")}},
         false,
         std::nullopt},
        {"entry gets the master order as empty text",
         {QStringLiteral("e1"), QStringLiteral("p1")},
         std::nullopt,
         json,
         {{QStringLiteral("e1"), QString()}},
         false,
         std::nullopt},
        {"blank entry id falls through to the song",
         {QStringLiteral("  "), QStringLiteral("p1")},
         QStringLiteral("arr_full"),
         json,
         {},
         true,
         std::optional<QString>(QStringLiteral("arr_full"))},
        {"library song gets a new default",
         {std::nullopt, QStringLiteral("p1")},
         QStringLiteral("arr_full"),
         json,
         {},
         true,
         std::optional<QString>(QStringLiteral("arr_full"))},
        {"master order clears the default",
         {std::nullopt, QStringLiteral("p1")},
         std::nullopt,
         json,
         {},
         true,
         std::optional<QString>()},
        {"presentation without song",
         {std::nullopt, QStringLiteral("p1")},
         QStringLiteral("arr_full"),
         std::nullopt,
         {},
         true,
         std::nullopt},
        {"nothing open", {std::nullopt, std::nullopt}, QStringLiteral("arr_full"), json, {}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        FakeStore store;
        store.presentation = presentationWith(c.songJson);
        // The lambda captures the case by reference, so the controller learns its target when
        // setArrangement runs, not at construction.
        SongArrangementController controller(store, [&c] { return c.target; });
        finish(controller.setArrangement(c.choice));
        EXPECT_EQ(store.entryWrites, c.entryWrites);
        EXPECT_EQ(!store.reads.isEmpty(), c.reads);
        ASSERT_EQ(store.updates.size(), c.storedDefault ? 1 : 0);
        if (c.storedDefault) {
            // Round-trips the stored document through encode and decode to compare it as a Song.
            // The arrangements and the title must come through unchanged, so only the default may
            // differ.
            const auto song = Song::decode(store.updates[0].song->encode());
            ASSERT_TRUE(song.has_value());
            EXPECT_EQ(song->defaultArrangementId, *c.storedDefault);
            EXPECT_EQ(song->arrangements, twoArrangements().arrangements);
            EXPECT_EQ(store.updates[0].title, QStringLiteral("Amazing Grace"));
        }
    }
}

// The fake's presentation stays empty here, so the read of p9 finds nothing and no update follows.
TEST(SongArrangementController, MissingPresentationChangesNothing)
{
    FakeStore store;
    SongArrangementController controller(store, [] { return ArrangementTarget{std::nullopt, QStringLiteral("p9")}; });
    finish(controller.setArrangement(QStringLiteral("arr_full")));
    EXPECT_EQ(store.reads, QStringList{QStringLiteral("p9")});
    EXPECT_TRUE(store.updates.isEmpty());
}

// The choice in a real database file, through the content repository.
class SongArrangementStorage : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override { close(); }

    // Opens the database file in the temporary folder with the fake clock, then builds the
    // repository and the store on top. close runs before every reopening, so each open starts from
    // fresh objects over the same file.
    void open()
    {
        db = tavix::core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {}, &clock);
        repo = std::make_unique<tavix::core::SqliteContentRepository>(db.get(), QStringLiteral("ws1"));
        // The repository fills both constructor roles.
        store = std::make_unique<ContentSongArrangementStore>(*repo, *repo);
    }
    // Resets in the reverse order of open, so the database is closed last.
    void close()
    {
        store.reset();
        repo.reset();
        if (db)
            db->close();
        db.reset();
    }

    // Reads the entry row straight from the playlist-entry table, bypassing the store.
    // std::nullopt means no row or no choice, while an empty QString is a stored master-order
    // choice.
    std::optional<QString> entryChoice(const QString &entryId)
    {
        const auto row = finish(db->playlistEntries().selectOne(QStringLiteral("WHERE id = ?1"), {entryId}));
        return row ? row->arrangementId : std::nullopt;
    }
    // Reads through the repository and decodes the song JSON. A missing presentation, a
    // presentation without a song, or JSON that does not decode all give std::nullopt.
    std::optional<Song> storedSong(const QString &presentationId)
    {
        const auto p = finish(repo->getPresentation(presentationId));
        return p && p->song ? Song::decode(p->song->encode()) : std::nullopt;
    }

    // Declared first, so the temporary folder is built before, and destroyed after, the members
    // that use its file.
    tavix::test::TempDataDir dir;
    tavix::test::FakeClock clock;
    std::unique_ptr<tavix::core::TavixDatabase> db;
    std::unique_ptr<tavix::core::SqliteContentRepository> repo;
    std::unique_ptr<ContentSongArrangementStore> store;
};

TEST_F(SongArrangementStorage, PlaylistEntryAndSongDefaultAreStoredApart)
{
    tavix::core::CreatePresentationOptions options;
    options.type = tavix::core::PresentationType::song;
    options.song = SongDocument::decode(twoArrangements().encode());
    const ContentPresentation song = finish(repo->createPresentation(QStringLiteral("Amazing Grace"), options));
    const auto playlist = finish(repo->createPlaylist());
    const auto entry = finish(repo->addPresentationToPlaylist(playlist.id, song.id));
    // A new entry starts with no choice at all (null), which differs from having chosen the master
    // order.
    EXPECT_FALSE(entryChoice(entry.id).has_value());

    ArrangementTarget target{entry.id, song.id};
    SongArrangementController controller(*store, [&target] { return target; });

    // Master order for this service item: the empty text on the entry.
    finish(controller.setArrangement(std::nullopt));
    // The entry now holds empty text while the song default is still arr_short, so the two are
    // stored independently.
    EXPECT_EQ(entryChoice(entry.id), QString());
    EXPECT_EQ(storedSong(song.id)->defaultArrangementId, QStringLiteral("arr_short"));
    // An entry's empty-text choice wins over the song's default, so this service item plays the
    // master order.
    EXPECT_EQ(activeArrangementIdFor(PlaylistEntryArrangement{entryChoice(entry.id)}, storedSong(song.id)), QString());
    // The same song opened from the library still plays its default.
    EXPECT_EQ(activeArrangementIdFor(std::nullopt, storedSong(song.id)), QStringLiteral("arr_short"));

    // Overwrites the entry's earlier empty text.
    finish(controller.setArrangement(QStringLiteral("arr_full")));
    EXPECT_EQ(entryChoice(entry.id), QStringLiteral("arr_full"));

    // From the library the choice becomes the song's default.
    target = {std::nullopt, song.id};
    finish(controller.setArrangement(QStringLiteral("arr_full")));

    // Closing and reopening the database file shows that both the library default and the entry
    // choice were written to the file.
    close();
    open();
    const auto reread = storedSong(song.id);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->defaultArrangementId, QStringLiteral("arr_full"));
    // Setting the default leaves the arrangements themselves unchanged.
    EXPECT_EQ(reread->arrangements, twoArrangements().arrangements);
    EXPECT_EQ(entryChoice(entry.id), QStringLiteral("arr_full"));

    // A new controller over the same store, still aimed at the library target. Passing no choice
    // there clears the song's default to null, rather than writing empty text.
    SongArrangementController again(*store, [&target] { return target; });
    finish(again.setArrangement(std::nullopt));
    EXPECT_FALSE(storedSong(song.id)->defaultArrangementId.has_value());
}

TEST_F(SongArrangementStorage, APresentationWithoutSongStaysWithoutOne)
{
    const ContentPresentation plain = finish(repo->createPresentation(QStringLiteral("Notices")));
    // A presentation created without options has no song, and choosing an arrangement for it must
    // not create song JSON.
    SongArrangementController controller(*store, [&plain] { return ArrangementTarget{std::nullopt, plain.id}; });
    finish(controller.setArrangement(QStringLiteral("arr_full")));
    EXPECT_FALSE(finish(repo->getSongJson(plain.id)).has_value());
}

namespace {

// Processes events until the condition holds (watches answer from the
// database worker); gives up after a generous bound instead of hanging.
template <class F> bool eventually(F condition)
{
    // Waits at most 10000 ms. A false result lets the caller's ASSERT fail, instead of the test
    // hanging when a watch never answers.
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return true;
}

QStringList keysOf(const QList<SongSlot> &slotList)
{
    QStringList keys;
    for (const SongSlot &s : slotList)
        keys.append(s.key());
    return keys;
}

// A slide with only an id and an order, enough for section slide ids to be matched against the
// deck.
tavix::slides::Slide plainSlide(const QString &id, int order)
{
    tavix::slides::Slide s;
    s.id = id;
    s.order = order;
    return s;
}

} // namespace

TEST_F(SongArrangementStorage, ActiveSongFollowsRecordEntryDeckAndSetting)
{
    Song song = twoArrangements();
    song.sections[0].slideIds = {QStringLiteral("a")};
    song.sections[1].slideIds = {QStringLiteral("b")};
    song.details.copyrightYear = QStringLiteral("2004");
    tavix::core::CreatePresentationOptions options;
    options.type = tavix::core::PresentationType::song;
    options.song = SongDocument::decode(song.encode());
    const ContentPresentation p = finish(repo->createPresentation(QStringLiteral("Amazing Grace"), options));

    ActiveSongController active(repo.get());
    int changes = 0;
    // The changed signal is counted to check that repeating a setting does not emit it twice.
    QObject::connect(&active, &ActiveSongController::changed, [&changes] { ++changes; });
    active.setActivePresentationId(p.id);
    // The record arrives asynchronously from the database worker, so the test polls for it.
    ASSERT_TRUE(eventually([&] { return active.state().presentation.has_value(); }));
    EXPECT_EQ(active.state().songSource, song);
    EXPECT_TRUE(active.state().slotList.isEmpty()); // no deck yet
    // Until a deck is loaded, the song is kept exactly as stored, since there are no slide ids yet
    // to prune against.
    EXPECT_EQ(active.state().song, song);           // unpruned while no deck is loaded

    tavix::slides::SlideDeck deck = tavix::slides::SlideDeck::create(p.id, QStringLiteral("Amazing Grace"));
    deck.slides = {plainSlide(QStringLiteral("a"), 0), plainSlide(QStringLiteral("b"), 1)};
    active.setDeck(deck);
    // With the deck loaded and no entry, the song default arr_short applies: its order, sec_c
    // alone, gives the single slot b.
    EXPECT_EQ(active.state().arrangementId, QStringLiteral("arr_short"));
    EXPECT_EQ(keysOf(active.state().slotList), QStringList{QStringLiteral("b")});

    // Played from a playlist whose entry chose the full arrangement.
    tavix::core::ContentPlaylistEntryRecord record;
    record.entry.id = QStringLiteral("e1");
    record.entry.arrangementId = QStringLiteral("arr_full");
    record.presentation = p;
    // The entry is named before the list of entries arrives, so there is no service item yet. Once
    // the list holding e1 is set, e1's arr_full choice overrides the song default.
    active.setActivePlaylistEntry(QStringLiteral("e1"));
    EXPECT_FALSE(active.state().serviceItem.has_value()); // entries not loaded yet
    active.setPlaylistEntries(QList<tavix::core::ContentPlaylistEntryRecord>{record});
    // arr_full is sec_v, sec_c, sec_c, which means slides a, b, b. The second showing of b gets
    // the key b~1, so each slot key stays unique.
    EXPECT_EQ(keysOf(active.state().slotList), QStringList({"a", "b", "b~1"}));

    // Only the last slot carries the line, and only with the setting on.
    EXPECT_EQ(active.slideToStageAt(2)->elements.size(), 0);
    // Turning the setting on twice emits changed once, so setting an unchanged value is not
    // reported.
    const int before = changes;
    active.setShowSongCopyright(true);
    active.setShowSongCopyright(true);
    EXPECT_EQ(changes, before + 1);
    // Only index 2, the last slot, gets the extra element. Index 1 shows the same slide b and
    // stays without it.
    EXPECT_EQ(active.slideToStageAt(2)->elements.size(), 1);
    EXPECT_EQ(active.slideToStageAt(1)->elements.size(), 0);

    // A change of the stored song reaches the state through the watch.
    finish(repo->updateSongJson(p.id, song.copyWith({.clearDefaultArrangement = true}).encode()));
    // The song JSON is rewritten through the repository without a default. The change must reach
    // the state through the controller's watch, with no call on the controller.
    ASSERT_TRUE(eventually([&] { return !active.state().songSource->defaultArrangementId.has_value(); }));

    // An id of only spaces counts as no presentation. The record goes, and the slots become the
    // deck's two slides in order, with no repeat.
    active.setActivePresentationId(QStringLiteral("   "));
    EXPECT_FALSE(active.state().presentation.has_value());
    EXPECT_EQ(keysOf(active.state().slotList), QStringList({"a", "b"}));
}

TEST(ActiveSongController, WithoutRepositoryThereIsNoRecord)
{
    // With a null repository the controller has nowhere to read from, so setting an id leaves both
    // the record and the song source empty.
    ActiveSongController active(nullptr);
    active.setActivePresentationId(QStringLiteral("p1"));
    EXPECT_FALSE(active.state().presentation.has_value());
    EXPECT_FALSE(active.state().songSource.has_value());
}

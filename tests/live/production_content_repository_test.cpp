// The production tools' reads of Bible text and of the library's media.
#include "live/production_content_repository.h"

#include "core/database/rows.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavix::live {
namespace {

using tavix::test::await;

// One database for the suite (opening one costs most of a second): each test
// keeps to its own library or its own Bible version.
class ContentRepositoryTest : public ::testing::Test {
protected:
    // Opens the one database the whole suite shares, in a fresh temporary data directory and on
    // the fake clock, and passes an empty lambda for the open call's callback argument. release()
    // takes the database out of its owning pointer, so TearDownTestSuite must delete it by hand.
    static void SetUpTestSuite()
    {
        dir = new tavix::test::TempDataDir;
        clock = new tavix::test::FakeClock;
        db = core::TavixDatabase::openAtPath(
                 dir->filePath(QStringLiteral("data/tavix.db")), [] {}, clock)
                 .release();
    }
    // Closes the database before deleting it. The objects are freed in reverse order of creation,
    // because the database was opened with the clock and with a path inside the temporary
    // directory.
    static void TearDownTestSuite()
    {
        db->close();
        delete db;
        delete clock;
        delete dir;
    }

    // Stores the given type text exactly as written, so a test can store loose spellings such as
    // "Video " or "gif". The file path is "/media/" plus the key. A nullopt workspace puts the row
    // in the library that has no workspace id. The fourth insert argument, 1, is the creation
    // time; updatedAt decides list order.
    static void addMedia(const QString &key, const QString &storedType, const QString &name, qint64 updatedAt,
                         const std::optional<QString> &workspace)
    {
        auto m = core::MediaItemValues::insert(key, QStringLiteral("/media/") + key, name, 1, updatedAt);
        m.mediaType = storedType;
        m.workspaceId = workspace;
        await(db->mediaItems().insert(m));
    }
    // The verse text is "Book chapter:verse". For example, Amos 1 2 gives "Amos 1:2", which the
    // Bible test compares whole.
    static void addVerse(const QString &version, const QString &book, int chapter, int verse)
    {
        await(db->bibleVerses().insert(core::BibleVerseValues::insert(
            version, book, chapter, verse, QStringLiteral("%1 %2:%3").arg(book).arg(chapter).arg(verse))));
    }

    // Static so that every test in the suite reads the same objects. SetUpTestSuite sets them
    // before any test runs.
    static inline tavix::test::TempDataDir *dir = nullptr;
    static inline tavix::test::FakeClock *clock = nullptr;
    static inline core::TavixDatabase *db = nullptr;
};

// Keeps the order the repository returned, so comparing the result also checks the order.
QStringList keysOf(const QList<core::MediaItemRecord> &items)
{
    QStringList keys;
    for (const auto &item : items)
        keys << item.mediaKey;
    return keys;
}

// The four rows without a workspace list by updatedAt descending: vid_new 300, aud_1 250, gif_1
// 200, img_old 100. w1_img, at 400, is newer than all of them but appears only when library w1 is
// asked for.
TEST_F(ContentRepositoryTest, MediaItemsOfTheLibraryByQueryTypeAndLimit)
{
    addMedia(QStringLiteral("img_old"), QStringLiteral("image"), QStringLiteral("Sunrise hills"), 100, std::nullopt);
    addMedia(QStringLiteral("vid_new"), QStringLiteral("Video "), QStringLiteral("Sunrise waves"), 300, std::nullopt);
    addMedia(QStringLiteral("gif_1"), QStringLiteral("gif"), QStringLiteral("Party"), 200, std::nullopt);
    addMedia(QStringLiteral("aud_1"), QStringLiteral("audio"), QStringLiteral("Sunrise song"), 250, std::nullopt);
    addMedia(QStringLiteral("w1_img"), QStringLiteral("image"), QStringLiteral("Sunrise porch"), 400,
             QStringLiteral("w1"));

    using core::MediaItemType;
    // workspace goes to the repository constructor; limit, query and type go to getMediaItems;
    // keys holds the expected media keys.
    struct Case {
        const char *name;
        std::optional<QString> workspace;
        int limit;
        std::optional<QString> query;
        std::optional<MediaItemType> type;
        QStringList keys;
        bool anyOrder; // search ranking decides the order
    };
    // A workspace of spaces reads the library with no workspace, and " w1 " reads w1, so both ids
    // are trimmed. A query of spaces lists like no query. A zero or negative limit returns
    // nothing, even with a query. "sun" finds "Sunrise porch", so a search term also matches a
    // word's prefix. "gif" is read as image and "Video " as video.
    const Case cases[] = {
        {"newest change first",
         std::nullopt,
         10,
         std::nullopt,
         std::nullopt,
         {"vid_new", "aud_1", "gif_1", "img_old"},
         false},
        {"limited", std::nullopt, 2, std::nullopt, std::nullopt, {"vid_new", "aud_1"}, false},
        {"blank query lists", QStringLiteral("  "), 10, QStringLiteral("   "), MediaItemType::audio, {"aud_1"}, false},
        {"stored type read loosely: video", std::nullopt, 10, std::nullopt, MediaItemType::video, {"vid_new"}, false},
        {"stored type read loosely: image",
         std::nullopt,
         10,
         std::nullopt,
         MediaItemType::image,
         {"gif_1", "img_old"},
         false},
        {"another library", QStringLiteral(" w1 "), 10, std::nullopt, std::nullopt, {"w1_img"}, false},
        {"zero limit", std::nullopt, 0, std::nullopt, std::nullopt, {}, false},
        {"negative limit", std::nullopt, -1, QStringLiteral("sunrise"), std::nullopt, {}, false},
        {"search", std::nullopt, 10, QStringLiteral(" sunrise "), std::nullopt, {"aud_1", "img_old", "vid_new"}, true},
        {"search of one type", std::nullopt, 10, QStringLiteral("sunrise"), MediaItemType::video, {"vid_new"}, false},
        {"search in another library", QStringLiteral("w1"), 10, QStringLiteral("sun"), std::nullopt, {"w1_img"}, false},
    };
    // A fresh repository per case, bound to the case's library.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseProductionContentRepository repo(*db, c.workspace);
        const auto items = await(repo.getMediaItems(c.limit, c.query, c.type));
        QStringList keys = keysOf(items);
        // For ranked search results, the expected keys are written in alphabetical order and the
        // result is sorted to match.
        if (c.anyOrder)
            std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);
        // Each returned item must carry the asked enum type, including rows whose stored type was
        // spelled loosely.
        for (const auto &item : items) {
            if (c.type) {
                EXPECT_EQ(item.type, *c.type);
            }
        }
    }
}

// Feeds search-operator syntax, stray brackets and an SQL statement as the query. No call may
// throw, and the library must still list its row afterwards.
TEST_F(ContentRepositoryTest, SearchSyntaxTypedByTheOperatorNeverFails)
{
    addMedia(QStringLiteral("img_1"), QStringLiteral("image"), QStringLiteral("Sunrise hills"), 100,
             QStringLiteral("syntax"));
    // The "syntax" workspace keeps this test's row out of the other tests' reads of the shared
    // database.
    DatabaseProductionContentRepository repo(*db, QStringLiteral("syntax"));
    const QString inputs[] = {"\"",
                              "sunrise\" OR \"x",
                              "AND",
                              "OR NOT",
                              "NEAR(sunrise",
                              "*",
                              "-hills",
                              "(",
                              ")",
                              "display_name:sunrise",
                              "^sunrise",
                              "'; DROP TABLE media_items; --",
                              "{a b}"};
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_NO_THROW(await(repo.getMediaItems(10, input)));
    }
    EXPECT_EQ(keysOf(await(repo.getMediaItems(10, QStringLiteral("sunrise\" OR \"x")))), QStringList{})
        << "the quote is searched as part of a word, not as an operator";
    EXPECT_EQ(keysOf(await(repo.getMediaItems(10))), QStringList{"img_1"}) << "the table is still there";
}

// Checks that each stored column reaches the returned record.
TEST_F(ContentRepositoryTest, MediaRecordCarriesTheRow)
{
    // Creation time 11, update time 12; the record's createdAt must come back as 11.
    auto m = core::MediaItemValues::insert(QStringLiteral("vid_1"), QStringLiteral("/media/v.mp4"),
                                           QStringLiteral("Waves"), 11, 12);
    m.mediaType = QStringLiteral("video");
    m.mimeType = QStringLiteral("video/mp4");
    m.durationMs = qint64(5000);
    m.widthPx = qint64(1920);
    m.thumbnailPath = QStringLiteral("/thumbs/v.png");
    m.workspaceId = QStringLiteral("record");
    await(db->mediaItems().insert(m));
    // Its own "record" library, so a limit of 1 returns this row and no other.
    DatabaseProductionContentRepository repo(*db, QStringLiteral("record"));
    const auto items = await(repo.getMediaItems(1));
    ASSERT_EQ(items.size(), 1);
    const auto &item = items.first();
    EXPECT_GT(item.id, 0);
    EXPECT_EQ(item.type, core::MediaItemType::video);
    EXPECT_EQ(item.filePath, QStringLiteral("/media/v.mp4"));
    EXPECT_EQ(item.displayName, QStringLiteral("Waves"));
    EXPECT_EQ(item.mimeType, QStringLiteral("video/mp4"));
    EXPECT_EQ(item.durationMs, 5000);
    EXPECT_EQ(item.widthPx, 1920);
    // heightPx was never set, so it comes back empty.
    EXPECT_FALSE(item.heightPx);
    EXPECT_EQ(item.thumbnailPath, QStringLiteral("/thumbs/v.png"));
    EXPECT_EQ(item.createdAt, 11);
}

TEST_F(ContentRepositoryTest, BibleBooksChaptersAndVerses)
{
    // Zephaniah is stored before Amos: the list follows the stored order.
    addVerse(QStringLiteral("WEB"), QStringLiteral("Zephaniah"), 1, 1);
    // The Amos verses are stored out of order: chapter 3 before chapter 1, and verse 2 before
    // verse 1. Chapters come back sorted and without repeats, as 1 and 3.
    addVerse(QStringLiteral("WEB"), QStringLiteral("Amos"), 3, 1);
    addVerse(QStringLiteral("WEB"), QStringLiteral("Amos"), 1, 2);
    addVerse(QStringLiteral("WEB"), QStringLiteral("Amos"), 1, 1);
    addVerse(QStringLiteral("WEB"), QStringLiteral("Amos"), 1, 3);
    // A KJV row for the same book, which must not show up in any WEB read.
    addVerse(QStringLiteral("KJV"), QStringLiteral("Amos"), 1, 1);
    DatabaseProductionContentRepository repo(*db, std::nullopt);

    EXPECT_EQ(await(repo.getBibleBooks(QStringLiteral("WEB"))), (QStringList{"Zephaniah", "Amos"}));
    EXPECT_EQ(await(repo.getBibleChapters(QStringLiteral("WEB"), QStringLiteral("Amos"))), (QList<int>{1, 3}));
    // Verses 2 to 3 of chapter 1 include both ends: verse 1 is left out, and verse 2 comes first.
    const auto verses = await(repo.getBibleVerses(QStringLiteral("WEB"), QStringLiteral("Amos"), 1, 2, 3));
    ASSERT_EQ(verses.size(), 2);
    EXPECT_EQ(verses[0],
              (ScriptureVerse{QStringLiteral("WEB"), QStringLiteral("Amos"), 1, 2, QStringLiteral("Amos 1:2")}));
    EXPECT_EQ(verses[1].verse, 3);
    // An unknown version gives an empty list, not an error.
    EXPECT_TRUE(await(repo.getBibleBooks(QStringLiteral("Unknown"))).isEmpty());
}

// A plain test with no fixture, since no database is wanted. The factory must refuse a null
// database by throwing StateError with this exact message.
TEST(ContentRepository, NeedsADatabase)
{
    try {
        makeProductionContentRepository(nullptr, std::nullopt);
        // Reached only if the factory returned instead of throwing.
        FAIL() << "no repository without a database";
    } catch (const core::StateError &e) {
        EXPECT_STREQ(e.what(), "No library database is open for production content repositories.");
    }
}

} // namespace
} // namespace tavix::live

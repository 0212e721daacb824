// Media full-text search: query building, ranking, snippets, scoping and
// input an operator might type.
#include "core/database/media_search.h"
#include "core/database/rows.h"
#include "db_test_util.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

class SearchTest : public DatabaseFixture {
protected:
    void SetUp() override
    {
        DatabaseFixture::SetUp();
        open();
        add("image_1", "Sunrise over hills", "golden morning light", std::nullopt);
        // "sunrise" appears three times in this item's metadata, so it should outrank image_1,
        // whose only match is in its name.
        add("image_2", "Sunset beach", "evening sunrise sunrise sunrise", std::nullopt);
        add("video_3", "Amazing grace background", "slow motion clouds", std::nullopt);
        // This item is only in w1, so unscoped searches never return it. Its metadata is empty.
        add("image_4", "Sunrise in w1", "", QString("w1"));
    }
    qint64 add(const QString &key, const QString &name, const QString &metadata, const std::optional<QString> &ws)
    {
        auto m = MediaItemValues::insert(key, "/media/" + key, name, 1, 1);
        m.metadataText = metadata;
        m.workspaceId = ws;
        // Returns the id that the insert reports for the new row.
        return await(db->mediaItems().insert(m));
    }
    // Returns the media keys of the hits in ranked order. A ws of nullopt searches only items
    // without a workspace.
    QStringList keys(const QString &query, int limit = 10, const std::optional<QString> &ws = std::nullopt)
    {
        QStringList out;
        for (const auto &hit : await(db->searchMedia(query, limit, ws)))
            out << hit.mediaKey;
        return out;
    }
};

// Each whitespace-separated piece is wrapped in double quotes with a trailing star, which makes it
// a prefix phrase. Inner quotes are doubled, so say "hi" becomes "say"* """hi"""*. Empty or
// whitespace-only text gives nullopt instead of a query.
TEST(FtsQuery, QuotesEachPieceAsAPrefixPhrase)
{
    struct Case {
        QString text;
        std::optional<QString> query;
    } cases[] = {
        {"amazing gr", QString("\"amazing\"* \"gr\"*")},
        {"  padded\tand\nsplit  ", QString("\"padded\"* \"and\"* \"split\"*")},
        {"say \"hi\"", QString("\"say\"* \"\"\"hi\"\"\"*")},
        {"", std::nullopt},
        {" \t\n ", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(schema::ftsQuery(c.text), c.query);
    }
}

TEST_F(SearchTest, RanksBestMatchFirstAndMarksTheSnippet)
{
    const auto hits = await(db->searchMedia("sunrise", 10));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].mediaKey, "image_2") << "three matches in its metadata outrank one in a name";
    EXPECT_EQ(hits[1].mediaKey, "image_1");
    EXPECT_EQ(hits[1].displayName, "Sunrise over hills");
    EXPECT_EQ(hits[1].filePath, "/media/image_1");
    // The snippet wraps each match in <b> tags; for image_1 the match is in its display name.
    EXPECT_TRUE(hits[1].highlighted.contains("<b>Sunrise</b>")) << hits[1].highlighted.toStdString();
}

TEST_F(SearchTest, PrefixesAllWordsAndScopesByWorkspace)
{
    // Pieces are combined as AND: "amaz gra" prefixes both words of "Amazing grace", while no item
    // contains both "amazing" and "sunset".
    EXPECT_EQ(keys("amaz gra"), QStringList{"video_3"});
    EXPECT_EQ(keys("amazing sunset"), QStringList{});
    EXPECT_EQ(keys("image_1"), QStringList{}) << "the media key is not indexed";
    // Scoping to w1 returns only the w1 item. A whitespace-only workspace behaves like none and
    // returns the two unscoped hits.
    EXPECT_EQ(keys("sunrise", 10, QString("w1")), QStringList{"image_4"});
    EXPECT_EQ(keys("sunrise", 10, QString("  ")).size(), 2) << "a blank workspace means no workspace";
    EXPECT_EQ(keys("sunrise", 1).size(), 1);
}

TEST_F(SearchTest, FollowsInsertsUpdatesAndDeletes)
{
    MediaItemValues rename;
    rename.displayName = QString("Mountain dawn");
    // Renaming must replace the indexed name, so the old word "amazing" stops matching and
    // "mountain" matches.
    await(db->mediaItems().update(rename, "media_key = ?1", {"video_3"}));
    EXPECT_TRUE(keys("amazing").isEmpty());
    EXPECT_EQ(keys("mountain"), QStringList{"video_3"});
    await(db->mediaItems().remove("media_key = ?1", {"video_3"}));
    EXPECT_TRUE(keys("mountain").isEmpty());
    add("image_9", "Fresh import", "", std::nullopt);
    // A removed item leaves the index, and a newly added item is searchable at once.
    EXPECT_EQ(keys("fresh"), QStringList{"image_9"});
}

TEST_F(SearchTest, OperatorInputNeverReachesSqlAsSyntax)
{
    const QString inputs[] = {"\"",
                              "\"\"\"",
                              "AND",
                              "sunrise AND",
                              "OR NOT",
                              "NEAR(sunrise hills)",
                              "*",
                              "sun*",
                              "-",
                              "...",
                              "(",
                              ")",
                              "^sunrise",
                              "col:sunrise",
                              "display_name:sunrise",
                              "'",
                              ";",
                              "sunrise\" OR \"x",
                              "\u00e9t\u00e9 \U0001F600"};
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        // Each input is only quoted by ftsQuery, so FTS5 syntax such as NEAR(, column filters, ^
        // or bare quotes must reach the matcher as literal text and never raise.
        EXPECT_NO_THROW(await(db->searchMedia(input, 10)));
    }
    EXPECT_EQ(keys("AND"), QStringList{}) << "operators are searched as words";
    EXPECT_EQ(keys("sun*").size(), 2) << "a star is no operator: the piece is still one prefix";
}

TEST_F(SearchTest, LimitedResultsAreTheBestOfAllMatchesInBm25Order)
{
    // Many matches, few returned: the rows and their order must be those of
    // ranking every match by bm25 and cutting after the limit.
    const char *words[] = {"sunrise", "ocean", "grace", "amazing", "light", "abstract", "loop", "stars"};
    // A fixed seed and a linear congruential step (multiply by 1103515245, add 12345, keep bits 16
    // and up) give the same 300 items on every run. next(n) returns a value from 0 to n-1.
    quint32 seed = 7;
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(n));
    };
    for (int i = 0; i < 300; ++i) {
        QStringList name, meta;
        for (int w = 0, n = 1 + next(4); w < n; ++w)
            name << words[next(8)];
        for (int w = 0, n = next(12); w < n; ++w)
            meta << words[next(8)];
        // Every fifth item (i = 0, 5, 10, …) goes into w1, which makes 60 workspace items.
        add(QString("bulk_%1").arg(i), name.join(' '), meta.join(' '),
            i % 5 == 0 ? std::optional<QString>("w1") : std::nullopt);
    }
    // This is the reference query: it ranks every match by bm25 (lower is better), breaks ties by
    // rowid and applies the limit last. "IS ?3" also matches rows with a NULL workspace when no
    // workspace is bound.
    const auto bm25Keys = [this](const QString &text, int limit, const std::optional<QString> &ws) {
        return await(db->run([text, limit, ws](SqlConnection &c) {
            QStringList out;
            for (const auto &r : c.select("SELECT m.media_key FROM media_items_fts JOIN media_items m "
                                          "ON m.id = media_items_fts.rowid WHERE media_items_fts MATCH ?1 "
                                          "AND m.workspace_id IS ?3 "
                                          "ORDER BY bm25(media_items_fts), media_items_fts.rowid LIMIT ?2",
                                          {*schema::ftsQuery(text), qint64(limit), ws ? SqlValue(*ws) : SqlValue()}))
                out << r.get<QString>(0);
            return out;
        }));
    };
    const struct {
        QString text;
        int limit;
        std::optional<QString> ws;
    } cases[] = {
        {"sunrise", 10, std::nullopt}, {"a", 50, std::nullopt}, {"amazing gr", 5, std::nullopt},
        {"s", 1, std::nullopt},        {"light", 20, "w1"},     {"o", 500, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " limit " + std::to_string(c.limit));
        const QStringList expected = bm25Keys(c.text, c.limit, c.ws);
        // A non-empty reference keeps a case from passing by comparing two empty lists.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(keys(c.text, c.limit, c.ws), expected);
    }
}

TEST_F(SearchTest, BeyondTheWindowOnlyTheNewestMatchesAreRanked)
{
    // The best match of all is the oldest; a window's worth of weaker ones
    // follows it. Cutting a short prefix at the window keeps the search's cost
    // flat however many items match.
    await(db->run([](SqlConnection &c) {
        c.transaction([&] {
            auto strong = MediaItemValues::insert("strong", "/media/strong", "glow glow glow", 1, 1);
            strong.metadataText = QString("glow glow");
            c.insert(strong);
            // kMediaSearchWindow weak items are inserted after "strong", so strong is the oldest
            // match, with five hits. Items with i % 3 == 0 have "glow" in both name and metadata
            // (two hits); the others have it only in the name.
            for (int i = 0; i < kMediaSearchWindow; ++i) {
                auto m = MediaItemValues::insert(QString("weak_%1").arg(i), QString("/media/weak_%1").arg(i),
                                                 QString("glow item %1").arg(i), 1, 1);
                m.metadataText = QString(i % 3 == 0 ? "glow" : "plain words here");
                c.insert(m);
            }
        });
    }));
    // With exactly window + 1 matches, strong lies just outside the window, so the top five must
    // all be two-hit weak items.
    const QStringList found = keys("glo", 5);
    ASSERT_EQ(found.size(), 5);
    EXPECT_FALSE(found.contains("strong")) << "the oldest match is beyond the window";
    for (const QString &key : found)
        EXPECT_EQ(key.section('_', 1).toInt() % 3, 0) << key.toStdString() << ": two hits outrank one";

    // Once the oldest match falls inside the window, it comes first again.
    await(db->mediaItems().remove("media_key = ?1", {"weak_0"}));
    EXPECT_EQ(keys("glo", 5).value(0), "strong");
    const auto hits = await(db->searchMedia("glo", 1));
    ASSERT_EQ(hits.size(), 1);
    // The snippet comes from strong's display name, with each "glow" marked.
    EXPECT_EQ(hits[0].highlighted, "<b>glow</b> <b>glow</b> <b>glow</b>");
}

TEST_F(SearchTest, BlankTextRunsNoStatement)
{
    db->close(); // any statement would now fail
    // A blank query gives nullopt from ftsQuery, so the result is empty even though the database
    // is closed.
    EXPECT_TRUE(await(db->searchMedia("   ", 10)).isEmpty());
}

TEST_F(SearchTest, CreatingTheFullTextObjectsTwiceChangesNothing)
{
    const auto snapshot = [this] {
        return await(db->run([](SqlConnection &c) {
            // Each snapshot calls createFtsObjects again before reading sqlite_master, so a
            // repeated call must leave every object unchanged and search must still work
            // afterwards.
            schema::createFtsObjects(c);
            QStringList all;
            for (const auto &r : c.select("SELECT name, sql FROM sqlite_master ORDER BY name"))
                all << r.get<QString>(0) + r.get<OptText>(1).value_or(QString());
            return all;
        }));
    };
    const QStringList first = snapshot();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(keys("sunrise").size(), 2);
}

} // namespace

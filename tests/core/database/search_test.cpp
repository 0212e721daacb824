// Media full-text search: query building, ranking, snippets, scoping and
// input an operator might type.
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
        add("image_2", "Sunset beach", "evening sunrise sunrise sunrise", std::nullopt);
        add("video_3", "Amazing grace background", "slow motion clouds", std::nullopt);
        add("image_4", "Sunrise in w1", "", QString("w1"));
    }
    qint64 add(const QString &key, const QString &name, const QString &metadata, const std::optional<QString> &ws)
    {
        auto m = MediaItemValues::insert(key, "/media/" + key, name, 1, 1);
        m.metadataText = metadata;
        m.workspaceId = ws;
        return await(db->mediaItems().insert(m));
    }
    QStringList keys(const QString &query, int limit = 10, const std::optional<QString> &ws = std::nullopt)
    {
        QStringList out;
        for (const auto &hit : await(db->searchMedia(query, limit, ws)))
            out << hit.mediaKey;
        return out;
    }
};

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
    EXPECT_TRUE(hits[1].highlighted.contains("<b>Sunrise</b>")) << hits[1].highlighted.toStdString();
}

TEST_F(SearchTest, PrefixesAllWordsAndScopesByWorkspace)
{
    EXPECT_EQ(keys("amaz gra"), QStringList{"video_3"});
    EXPECT_EQ(keys("amazing sunset"), QStringList{});
    EXPECT_EQ(keys("image_1"), QStringList{}) << "the media key is not indexed";
    EXPECT_EQ(keys("sunrise", 10, QString("w1")), QStringList{"image_4"});
    EXPECT_EQ(keys("sunrise", 10, QString("  ")).size(), 2) << "a blank workspace means no workspace";
    EXPECT_EQ(keys("sunrise", 1).size(), 1);
}

TEST_F(SearchTest, FollowsInsertsUpdatesAndDeletes)
{
    MediaItemValues rename;
    rename.displayName = QString("Mountain dawn");
    await(db->mediaItems().update(rename, "media_key = ?1", {"video_3"}));
    EXPECT_TRUE(keys("amazing").isEmpty());
    EXPECT_EQ(keys("mountain"), QStringList{"video_3"});
    await(db->mediaItems().remove("media_key = ?1", {"video_3"}));
    EXPECT_TRUE(keys("mountain").isEmpty());
    add("image_9", "Fresh import", "", std::nullopt);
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
        EXPECT_NO_THROW(await(db->searchMedia(input, 10)));
    }
    EXPECT_EQ(keys("AND"), QStringList{}) << "operators are searched as words";
    EXPECT_EQ(keys("sun*").size(), 2) << "a star is no operator: the piece is still one prefix";
}

TEST_F(SearchTest, BlankTextRunsNoStatement)
{
    db->close(); // any statement would now fail
    EXPECT_TRUE(await(db->searchMedia("   ", 10)).isEmpty());
}

TEST_F(SearchTest, CreatingTheFullTextObjectsTwiceChangesNothing)
{
    const auto snapshot = [this] {
        return await(db->run([](SqlConnection &c) {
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

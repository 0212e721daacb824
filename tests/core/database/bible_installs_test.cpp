// Bible install records kept in the settings store.
#include "core/database/bible_installs.h"
#include "db_test_util.h"

using namespace tavix::core;
using namespace tavix::test;

namespace {

class BibleInstallsTest : public DatabaseFixture {
protected:
    void upsert(const BibleTranslationInstall &i)
    {
        await(db->run([i](SqlConnection &c) { bible::upsertInstall(c, i); }));
    }
    // visibleInstalls hides the sample translation once any other install exists.
    QStringList visibleVersions()
    {
        QStringList versions;
        for (const auto &i : await(db->run(bible::visibleInstalls)))
            versions << i.version;
        return versions;
    }
};

// Only version, name and import time vary between calls; source and row count stay fixed.
BibleTranslationInstall install(const QString &version, const QString &name, qint64 at = 1)
{
    BibleTranslationInstall i;
    i.version = version;
    i.displayName = name;
    i.source = "test";
    i.rowCount = 31102;
    i.importedAt = at;
    return i;
}

TEST(BibleTranslationInstallJson, ReadsLeniently)
{
    // fromJson reads missing fields as zero or empty and truncates a row_count of 12.9 to 12. It
    // reads null as 0, counts only real JSON booleans as true, and turns a numeric version into
    // text. A non-numeric row_count makes it throw.
    struct Case {
        const char *json;
        std::function<void(const BibleTranslationInstall &)> check;
        bool throws;
    } cases[] = {
        {R"({"version":"KJV"})",
         [](const auto &i) {
             EXPECT_EQ(i.rowCount, 0);
             EXPECT_EQ(i.displayName, "");
         },
         false},
        {R"({"row_count":12.9,"imported_at":null})",
         [](const auto &i) {
             EXPECT_EQ(i.rowCount, 12);
             EXPECT_EQ(i.importedAt, 0);
         },
         false},
        {R"({"is_bundled":"true","is_public_domain":1})",
         [](const auto &i) {
             EXPECT_FALSE(i.isBundled);
             EXPECT_FALSE(i.isPublicDomain);
         },
         false},
        {R"({"version":7,"display_name":" Spaced "})",
         [](const auto &i) {
             EXPECT_EQ(i.version, "7");
             EXPECT_EQ(i.displayName, " Spaced ");
         },
         false},
        {R"({"row_count":"many"})", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const OJson json = OJson::parse(c.json);
        if (c.throws) {
            EXPECT_ANY_THROW(BibleTranslationInstall::fromJson(json));
        } else {
            c.check(BibleTranslationInstall::fromJson(json));
        }
    }
    const auto i = install("KJV", "King James");
    // toJson round-trips through fromJson, and the dump below pins the snake_case key names and
    // their order.
    EXPECT_EQ(BibleTranslationInstall::fromJson(i.toJson()), i);
    EXPECT_EQ(
        QString::fromStdString(i.toJson().dump()),
        R"({"version":"KJV","display_name":"King James","source":"test","is_bundled":false,"is_public_domain":false,"row_count":31102,"imported_at":1})");
}

TEST_F(BibleInstallsTest, CaseCollidingVersionsShareOneRowLastWriteWins)
{
    open();
    // Keys are lowercased, so ESV and esv share bible.translation.esv. The later write replaces
    // the install and sets the row's updatedAt from its importedAt of 20.
    upsert(install("ESV", "English Standard", 10));
    upsert(install("esv", "english standard (lower)", 20));
    const auto rows = await(db->appSettings().select("WHERE key LIKE 'bible.translation.e%'"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].key, "bible.translation.esv");
    EXPECT_EQ(rows[0].updatedAt, 20) << "the row keeps the install's own time";
    const auto installs = await(db->run(bible::visibleInstalls));
    ASSERT_EQ(installs.size(), 1);
    EXPECT_EQ(installs[0].version, "esv");
}

TEST_F(BibleInstallsTest, ListsSortedSkipsBrokenRowsAndHidesTheSampleWhenOthersExist)
{
    open();
    EXPECT_EQ(visibleVersions(), QStringList{"Tavix Sample"});
    upsert(install("b1", "bravo"));
    upsert(install("A1", "Alpha"));
    // None of these three raw rows appears among the installs, so they are skipped rather than
    // failing the listing.
    await(db->setRawAppSetting("bible.translation.broken", "{\"row_count\":\"x\"}"));
    await(db->setRawAppSetting("bible.translation.notjson", "{"));
    await(db->setRawAppSetting("BIBLE.TRANSLATION.array", "[1]"));
    QStringList names;
    for (const auto &i : await(db->run(bible::installs)))
        names << i.displayName;
    // installs sorts by display name without regard to case, putting Alpha before bravo. It keeps
    // the sample, which visibleInstalls drops.
    EXPECT_EQ(names, (QStringList{"Alpha", "bravo", "Tavix Sample"}));
    EXPECT_EQ(visibleVersions(), (QStringList{"A1", "b1"}));
    // The verse count matches the version exactly, so the lowercased sample name counts zero.
    EXPECT_EQ(await(db->run([](SqlConnection &c) { return bible::countVersesForVersion(c, "tavix sample"); })), 0)
        << "versions compare exactly";
}

} // namespace

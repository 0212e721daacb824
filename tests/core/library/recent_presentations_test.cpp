/*
 * Tests the list of recently opened presentations. It covers the pure helpers withRecentFirst and
 * decodeRecentPresentationIds, and the controller that keeps the list for one workspace in an app
 * setting and resolves ids through a content repository. The fixture's make() waits for the
 * controller's first load and drains the database before returning, so tests record only after the
 * stored list has been read. storedIds decodes the raw setting under the workspace-prefixed key,
 * which is how tests check what was persisted.
 */
#include "core/library/recent_presentations.h"

#include "library/library_test_support.h"

#include <gtest/gtest.h>

using namespace tavix::core;
using tavix::test::await;
using tavix::test::drain;

namespace {

// Recording moves an id to the front without duplicating it, so A,B,A gives A,B. Adding 0 through
// 10 makes 13 ids, which are cut to the newest 10, from 10 down to 1, so A falls off.
TEST(RecentPresentationIds, NewestFirstWithoutRepeatsAtMostTen)
{
    QStringList ids;
    for (const char *id : {"A", "B", "A"})
        ids = withRecentFirst(ids, id);
    EXPECT_EQ(ids, (QStringList{"A", "B"}));
    for (int i = 0; i < 11; ++i)
        ids = withRecentFirst(ids, QString::number(i));
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(ids.first(), "10");
    EXPECT_FALSE(ids.contains("A"));
}

// Decoding keeps only the non-empty strings of a JSON array, in order and with repeats, so the
// number, null and empty string are dropped. An object, invalid JSON or a missing row all give an
// empty list.
TEST(RecentPresentationIds, StoredTextKeepsNonEmptyStrings)
{
    const std::pair<std::optional<QString>, QStringList> cases[] = {
        {R"(["p1","",3,null,"p1"])", {"p1", "p1"}},
        {"{}", {}},
        {"not json", {}},
        {std::nullopt, {}},
    };
    for (const auto &[text, ids] : cases) {
        SCOPED_TRACE(text.value_or("(no row)").toStdString());
        EXPECT_EQ(decodeRecentPresentationIds(text), ids);
    }
}

class RecentPresentationsTest : public tavix::test::DatabaseTest {
protected:
    QStringList storedIds(const std::optional<QString> &ws)
    {
        return decodeRecentPresentationIds(
            await(db->getRawAppSetting(TavixDatabase::workspaceSettingKey("library.recentPresentations", ws))));
    }
    std::unique_ptr<RecentPresentationsController> make(SqliteContentRepository *repo, const QString &ws)
    {
        auto c = std::make_unique<RecentPresentationsController>(db.get(), ws, repo);
        tavix::test::spinUntilFinished(c->firstLoad());
        drain(*db);
        return c;
    }
    // The last field marks an open made from the Recent list itself.
    OpenedPresentation opened(const ContentPresentation &p, bool fromRecent = false)
    {
        return {p.id, p.deckId, false, fromRecent};
    }
    QStringList titles(const RecentPresentationsController &c)
    {
        QStringList out;
        for (const auto &p : c.recentPresentations().value_or(QList<ContentPresentation>()))
            out.append(p.title);
        return out;
    }
};

// The opens from the Recent list, the transient scripture presentation and the empty value are not
// recorded. Only B was recorded after A, so the list stays B then A.
TEST_F(RecentPresentationsTest, OpeningRecordsAndTheListIsStoredPerLibrary)
{
    SqliteContentRepository repo(db.get(), "ws1");
    const ContentPresentation a = await(repo.createPresentation("A"));
    const ContentPresentation b = await(repo.createPresentation("B"));
    auto recent = make(&repo, "ws1");

    recent->openPresentationChanged(opened(a));
    recent->openPresentationChanged(opened(a)); // same presentation again: nothing
    recent->openPresentationChanged(opened(b));
    recent->openPresentationChanged(opened(a, true)); // from the Recent list itself
    recent->openPresentationChanged({"transient_scripture_presentation", "transient_scripture_deck", false, false});
    recent->openPresentationChanged({});
    drain(*db);
    EXPECT_EQ(recent->ids(), (QStringList{b.id, a.id}));
    EXPECT_EQ(titles(*recent), (QStringList{"B", "A"}));

    // A restart reads the list back; another library has its own.
    recent.reset();
    auto again = make(&repo, "ws1");
    EXPECT_EQ(again->ids(), (QStringList{b.id, a.id}));
    SqliteContentRepository otherRepo(db.get(), "ws2");
    EXPECT_TRUE(make(&otherRepo, "ws2")->ids().isEmpty());
    drain(*db);
}

// A deleted presentation disappears from the resolved list at once but stays in ids. The next
// record prunes it from memory and from the stored setting, which leaves C then B.
TEST_F(RecentPresentationsTest, DeletedPresentationsDropOutAtTheNextRecord)
{
    SqliteContentRepository repo(db.get(), "ws1");
    const ContentPresentation a = await(repo.createPresentation("A"));
    const ContentPresentation b = await(repo.createPresentation("B"));
    const ContentPresentation c = await(repo.createPresentation("C"));
    auto recent = make(&repo, "ws1");
    recent->record(a.id);
    recent->record(b.id);
    await(repo.deletePresentation(a.id));
    drain(*db);
    EXPECT_EQ(titles(*recent), QStringList{"B"}); // never shown
    recent->record(c.id);
    EXPECT_EQ(recent->ids(), (QStringList{c.id, b.id}));
    drain(*db);
    EXPECT_EQ(storedIds(QString("ws1")), (QStringList{c.id, b.id}));
    drain(*db);
}

// A record made before the first load finishes goes in front of the stored list, so old1,old2
// becomes new,old1,old2. Until that load is done, recentPresentations is nullopt.
TEST_F(RecentPresentationsTest, RecordsBeforeTheLoadComeFirst)
{
    await(db->setRawAppSetting("workspace.ws1.library.recentPresentations", R"(["old1","old2"])"));
    RecentPresentationsController recent(db.get(), QString("ws1"), nullptr);
    recent.record("new");
    EXPECT_EQ(recent.recentPresentations(), std::nullopt);
    tavix::test::spinUntilFinished(recent.firstLoad());
    drain(*db);
    EXPECT_EQ(recent.ids(), (QStringList{"new", "old1", "old2"}));
    EXPECT_EQ(await(db->getRawAppSetting("workspace.ws1.library.recentPresentations")),
              QString(R"(["new","old1","old2"])"));

    // Before the registry is loaded there is no library: nothing is stored.
    RecentPresentationsController unscoped(db.get(), std::nullopt, nullptr);
    unscoped.record("x");
    drain(*db);
    EXPECT_EQ(storedIds(std::nullopt), QStringList{});
}

} // namespace

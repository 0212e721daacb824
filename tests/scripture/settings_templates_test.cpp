// Scripture settings document, its controller and the template actions.
#include "scripture/scripture_templates.h"
#include "scripture_test_util.h"
#include "slides/sqlite_slides_repository.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace tavix::scripture;
using tavix::core::TavixDatabase;
using tavix::scripture::test::await;
using tavix::slides::SlideDeck;

namespace {

// fromJson tolerates bad input rather than rejecting it: strings are trimmed, blank or non-string
// list entries are dropped, and a value of the wrong kind leaves that field at its default. toJson
// always writes the three keys in one fixed order.
TEST(ScriptureSettings, ReadsForgivinglyAndWritesAllKeysInOrder)
{
    // The id list mixes padded ids, an empty id and a number, and the active id is blank, so each
    // forgiving rule gets exercised.
    const auto s =
        ScriptureSettings::fromJson(OJson::parse(R"({"defaultVersion": "  KJV ", "templateDeckIds": [" a ", "", 3, "b"],
                         "activeTemplateDeckId": ""})"));
    EXPECT_EQ(s.defaultVersion, "KJV");
    // " a " is trimmed to "a", while "" and the number 3 are dropped, so only two ids survive, in
    // their original order.
    EXPECT_EQ(s.templateDeckIds, (QStringList{"a", "b"}));
    // A blank active id reads as unset, not as an empty string.
    EXPECT_EQ(s.activeTemplateDeckId, std::nullopt);

    // A numeric defaultVersion becomes its decimal text, unlike a number inside templateDeckIds,
    // which is dropped.
    EXPECT_EQ(ScriptureSettings::fromJson(OJson::parse(R"({"defaultVersion": 1611})")).defaultVersion, "1611");
    // A string where a list is expected does not become a one-element list; the result equals the
    // defaults.
    EXPECT_EQ(ScriptureSettings::fromJson(OJson::parse(R"({"templateDeckIds": "a"})")), ScriptureSettings{});
    // A document that is not an object yields the defaults.
    EXPECT_EQ(ScriptureSettings::fromJson(OJson::array()), ScriptureSettings{});

    // Unset optionals are written as null and the empty id list as [], so the stored document
    // always carries every key.
    EXPECT_EQ(ScriptureSettings{}.toJson().dump(),
              R"({"defaultVersion":null,"templateDeckIds":[],"activeTemplateDeckId":null})");
    // The trimmed and filtered settings survive a write and a re-read unchanged.
    EXPECT_EQ(ScriptureSettings::fromJson(s.toJson()), s);

    // clearDefaultVersion takes precedence over a defaultVersion passed in the same call, while
    // the other fields still apply.
    const auto cleared = s.copyWith(
        {.defaultVersion = QString("WEB"), .activeTemplateDeckId = QString("a"), .clearDefaultVersion = true});
    EXPECT_EQ(cleared.defaultVersion, std::nullopt);
    EXPECT_EQ(cleared.activeTemplateDeckId, "a");
}

TEST(ScriptureTemplates, DerivesIdsFromTheSettings)
{
    // Null, empty and whitespace-only library ids all map to the bare classic id without a suffix.
    for (const auto &blank : {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("  ")})
        EXPECT_EQ(classicTemplateDeckIdFor(blank), "scripture_template_classic");
    // The library id is trimmed and appended after an underscore.
    EXPECT_EQ(classicTemplateDeckIdFor(QString(" ws1 ")), "scripture_template_classic_ws1");

    ScriptureSettings s;
    s.templateDeckIds = {"t1", "classic", "t2"};
    // Classic is moved to the front and removed from its registered position; the other ids keep
    // their order.
    EXPECT_EQ(scriptureTemplateIds(s, "classic"), (QStringList{"classic", "t1", "t2"}));
    // With no active id set, the classic id is used.
    EXPECT_EQ(activeScriptureTemplateId(s, "classic"), "classic");
    s.activeTemplateDeckId = "t2";
    EXPECT_EQ(activeScriptureTemplateId(s, "classic"), "t2");
    s.activeTemplateDeckId = "gone";
    // An active id missing from templateDeckIds falls back to classic rather than being returned
    // as is.
    EXPECT_EQ(activeScriptureTemplateId(s, "classic"), "classic");

    // The second argument, 99, becomes the slide's updatedAt, and the slide id is the deck id plus
    // "_slide".
    const SlideDeck deck = classicTemplateDeck("scripture_template_classic_ws1", 99);
    EXPECT_EQ(deck.name, "Classic");
    ASSERT_EQ(deck.slides.size(), 1);
    EXPECT_EQ(deck.slides[0].id, "scripture_template_classic_ws1_slide");
    EXPECT_EQ(deck.slides[0].updatedAt, 99);
    EXPECT_FALSE(deck.templateId.has_value());
}

// Members are destroyed in reverse order, so db goes before the clock it was given and before the
// temporary directory holding its file is removed.
class SettingsFixture : public ::testing::Test {
protected:
    // Each test opens a fresh database file in its own temporary directory and hands it the fake
    // clock.
    void SetUp() override { db = TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock); }
    void TearDown() override { db->close(); }

    // Reads the raw stored document for one library, bypassing the controller, so tests see
    // exactly what was persisted.
    std::optional<OJson> storedDocument(const QString &workspace)
    {
        return await(db->readSettingsObject(kScriptureSettingsKey, workspace));
    }

    tavix::test::TempDataDir dir;
    tavix::test::FakeClock clock;
    std::unique_ptr<TavixDatabase> db;
};

TEST_F(SettingsFixture, LoadsPerLibraryAndSavesAfterTheLoad)
{
    // ws1 is seeded with only defaultVersion before any controller exists, so the load has
    // something to read.
    await(db->writeSettingsJson(kScriptureSettingsKey, OJson::parse(R"({"defaultVersion":"WEB"})"), QString("ws1")));

    ScriptureSettingsController ws1(db.get(), QString("ws1"));
    // Issued before the load finished: must not be overwritten by it.
    auto saved = ws1.setTemplates({"t1"}, QString("t1"));
    await(ws1.loaded());
    // Both the loaded defaultVersion and the early template list survive, which shows the early
    // save was applied on top of the loaded document.
    await(saved);
    EXPECT_EQ(ws1.state().settings.defaultVersion, "WEB");
    EXPECT_EQ(ws1.state().settings.templateDeckIds, QStringList{"t1"});

    // A whitespace-only version clears the default to null instead of storing blanks.
    await(ws1.setDefaultVersion("  "));
    EXPECT_EQ(ws1.state().settings.defaultVersion, std::nullopt);
    // The stored document holds all three keys, and "t1" is still active from the earlier
    // setTemplates call.
    EXPECT_EQ(storedDocument("ws1")->dump(),
              R"({"defaultVersion":null,"templateDeckIds":["t1"],"activeTemplateDeckId":"t1"})");

    ScriptureSettingsController ws2(db.get(), QString("ws2"));
    await(ws2.loaded());
    // ws2 sees nothing of ws1's document, because settings are stored per library.
    EXPECT_EQ(ws2.state().settings, ScriptureSettings{});

    // With no database the controller counts as loaded at once, and changes apply in memory with
    // the same trimming.
    ScriptureSettingsController none(nullptr, std::nullopt);
    EXPECT_TRUE(none.isLoaded());
    await(none.setDefaultVersion(" KJV "));
    EXPECT_EQ(none.state().settings.defaultVersion, "KJV");
}

TEST_F(SettingsFixture, TemplateActionsManageCopiesAndTheActiveTemplate)
{
    ScriptureSettingsController settings(db.get(), QString("ws1"));
    auto store = std::make_shared<tavix::slides::SqliteSlidesRepository>(db.get(), "ws1");
    // Fetches a deck by id, returning an empty optional when it does not exist.
    auto deck = [&](const QString &id) { return await(store->getDeck(id)); };
    ScriptureTemplateActions actions(&settings, store, &clock);
    // The classic id is derived from the library id "ws1", as in classicTemplateDeckIdFor.
    const QString classic = "scripture_template_classic_ws1";
    EXPECT_EQ(actions.classicId(), classic);

    // Duplicating Classic in a new library creates Classic first.
    const QString copy = await(actions.duplicate(classic));
    ASSERT_TRUE(deck(classic));
    ASSERT_TRUE(deck(copy));
    EXPECT_EQ(deck(classic)->name, "Classic");
    EXPECT_TRUE(copy.startsWith("scripture_template_"));
    EXPECT_EQ(deck(copy)->name, "Classic copy");
    EXPECT_EQ(deck(copy)->slides.first().id, copy + "_slide");
    // Only the copy is registered and made active; Classic itself never enters templateDeckIds.
    EXPECT_EQ(settings.state().settings.templateDeckIds, QStringList{copy});
    EXPECT_EQ(settings.state().settings.activeTemplateDeckId, copy);
    EXPECT_EQ(await(actions.activeTemplate()).deckId, copy);

    // ensureClassic never touches an existing Classic deck.
    await(store->upsertDeck(deck(classic)->copyWith({.name = QString("Mine")})));
    await(actions.ensureClassic());
    EXPECT_EQ(deck(classic)->name, "Mine");

    // The clock is advanced so that the rename gets a timestamp distinct from the creation time.
    clock.advance(1000);
    await(actions.rename(copy, "  Big  "));
    EXPECT_EQ(deck(copy)->name, "Big");
    const auto renamedAt = deck(copy)->updatedAt;
    // The clock is advanced again, so any further write would change updatedAt and be caught by
    // the check below.
    clock.advance(1000);
    await(actions.rename(copy, "   "));
    await(actions.rename("missing", "Name"));
    // An unchanged updatedAt shows the blank rename wrote nothing; the rename of an unknown id
    // creates no deck either.
    EXPECT_EQ(deck(copy)->updatedAt, renamedAt);
    EXPECT_FALSE(deck("missing"));

    // A registered active template whose deck is gone falls back to Classic.
    await(db->execute("DELETE FROM slide_decks WHERE id = ?1", {copy}, {"slide_decks", "slides"}));
    // The settings still name the deleted copy; only the template resolution falls back.
    EXPECT_EQ(activeScriptureTemplateId(settings.state().settings, classic), copy);
    const ScriptureTemplate fallback = await(actions.activeTemplate());
    EXPECT_EQ(fallback.deckId, classic);
    EXPECT_EQ(fallback.slide.id, classic + "_slide");

    // Classic cannot be deleted and an unregistered id is refused; deleting the registered copy
    // removes it and clears the active id that pointed at it.
    EXPECT_FALSE(await(actions.deleteTemplate(classic)));
    EXPECT_FALSE(await(actions.deleteTemplate("unregistered")));
    EXPECT_TRUE(await(actions.deleteTemplate(copy)));
    EXPECT_TRUE(settings.state().settings.templateDeckIds.isEmpty());
    EXPECT_EQ(settings.state().settings.activeTemplateDeckId, std::nullopt);

    // Duplicating a missing deck copies the built-in slide under "Classic copy".
    const QString orphan = await(actions.duplicate("missing"));
    EXPECT_EQ(deck(orphan)->name, "Classic copy");
    await(actions.setActive(classic));
    // Choosing Classic stores no active id, because Classic is already the fallback.
    EXPECT_EQ(settings.state().settings.activeTemplateDeckId, std::nullopt);
    await(actions.setActive(orphan));
    EXPECT_EQ(settings.state().settings.activeTemplateDeckId, orphan);

    // Unlike duplicate, templateDeck returns nothing for an unknown id instead of falling back to
    // the built-in slide.
    EXPECT_EQ(await(actions.templateDeck("missing")), std::nullopt);
    await(db->execute("DELETE FROM slide_decks WHERE id = ?1", {classic}, {"slide_decks", "slides"}));
    EXPECT_EQ(await(actions.templateDeck(classic))->name, "Classic"); // recreated on demand
}

TEST_F(SettingsFixture, FollowingTheActiveTemplateSeesEditsOfItsDeck)
{
    ScriptureSettingsController settings(db.get(), QString("ws1"));
    auto store = std::make_shared<tavix::slides::SqliteSlidesRepository>(db.get(), "ws1");
    ScriptureTemplateActions actions(&settings, store, &clock);
    // Duplicating makes the copy the active template, so the watch follows the copy's deck.
    const QString copy = await(actions.duplicate(actions.classicId()));

    // The watch lasts as long as this context object; resetting it ends the watch.
    auto context = std::make_unique<QObject>();
    QStringList seen;
    actions.watchActiveTemplate(context.get(),
                                [&](const ScriptureTemplate &t) { seen << t.deckId + "/" + t.slide.name; });
    // The first emission arrives asynchronously after the watch starts; the wait gives up after 10
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    auto edited = *await(store->getDeck(copy));
    edited.slides[0].name = "Edited";
    // Saving the edited slide of the active deck should cause a second emission carrying the new
    // name.
    await(store->upsertDeck(edited));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2; }, 10000));
    EXPECT_EQ(seen.value(0), copy + "/Classic");
    EXPECT_EQ(seen.value(1), copy + "/Edited");
    // NOTE: end the watch only when no query of it is in flight; Qt 6.4
    // asserts when a continuation's context dies first.
    await(db->read([](tavix::core::SqlConnection &) {}));
    // The awaited no-op read lets queued work finish, and processing events then delivers any
    // pending continuation before the context is destroyed.
    QCoreApplication::processEvents();
    context.reset();
}

} // namespace

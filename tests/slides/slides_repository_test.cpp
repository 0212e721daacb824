// SqliteSlidesRepository on a real SQLite file: orders, ownership per
// library, the transient deck, background and element columns, media key
// resolution, watchers, and the presentation rows kept in step.
#include "slides/internal/stored_background.h"
#include "slides/slide_template_actions.h"
#include "slides/slide_templates.h"
#include "slides/sqlite_slides_repository.h"

#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "support/await.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QCoreApplication>
#include <QFuture>
#include <gtest/gtest.h>

using namespace tavix::slides;
using tavix::core::SqlRecords;
using tavix::core::TavixDatabase;
using tavix::test::await;
using tavix::test::spinUntilFinished;

namespace {

SlideElementPtr textEl(const QString &id, const QString &body)
{
    TextSlideElement t;
    t.id = id;
    t.text = body;
    return makeElement(t);
}

// The slide's name is its id and it has one text element t_<id>; updatedAt is fixed at 1000 so
// tests can see whether a save stamps it again.
Slide slide(const QString &id, int order, const QString &body = QStringLiteral("x"))
{
    Slide s = Slide::create(order, id);
    s.id = id;
    s.elements = {textEl(QStringLiteral("t_") + id, body)};
    s.updatedAt = 1000;
    return s;
}

// Names the deck "Deck <id>", which later checks find as the presentation title.
SlideDeck deckOf(const QString &id, QList<Slide> slides)
{
    SlideDeck d = SlideDeck::create(id, QStringLiteral("Deck ") + id);
    d.slides = std::move(slides);
    return d;
}

QStringList ids(const QList<Slide> &slides)
{
    QStringList out;
    for (const auto &s : slides)
        out << s.id;
    return out;
}

QList<int> orders(const QList<Slide> &slides)
{
    QList<int> out;
    for (const auto &s : slides)
        out << s.order;
    return out;
}

// Each test gets its own database file in a temporary directory and a fake clock; the workspace is
// given with surrounding spaces to show it gets trimmed.
class SlidesRepo : public ::testing::Test {
protected:
    tavix::test::TempDataDir dir;
    tavix::test::FakeClock clock{1'700'000'000'000};
    std::unique_ptr<TavixDatabase> db;
    std::shared_ptr<SqliteSlidesRepository> repo;

    void SetUp() override
    {
        db = TavixDatabase::openAtPath(dir.filePath("tavix.db"), {}, &clock);
        repo = std::make_shared<SqliteSlidesRepository>(db.get(), QStringLiteral(" lib-a "));
    }
    // Drops the repository before closing the database it was built on.
    void TearDown() override
    {
        repo.reset();
        db->close();
    }

    // Runs a raw SELECT and blocks until its rows arrive.
    SqlRecords sql(const QString &text, const tavix::core::SqlParams &params = {})
    {
        return await(db->select(text, params));
    }
    // Reads a deck through the given repository or the fixture's; a missing deck fails the check
    // but returns an empty deck so the test can go on.
    SlideDeck deck(const QString &id, SqliteSlidesRepository *r = nullptr)
    {
        auto d = await((r ? r : repo.get())->getDeck(id));
        EXPECT_TRUE(d.has_value()) << id.toStdString();
        return d.value_or(SlideDeck{});
    }
    // The raw background_image column, or nullopt when the row is missing or the value is NULL.
    std::optional<QString> backgroundColumn(const QString &slideId)
    {
        auto rows = sql("SELECT background_image FROM slides WHERE id = ?1", {slideId});
        return rows.isEmpty() ? std::nullopt : rows[0].get<std::optional<QString>>(0);
    }
};

} // namespace

TEST_F(SlidesRepo, UpsertNormalizesOrdersAndKeepsThePresentationInStep)
{
    // " lib-a " was trimmed to "lib-a".
    EXPECT_EQ(repo->workspaceId(), "lib-a");
    // Orders 5, 9 and 2 are stored as 0, 1, 2 in list order, not sorted by their old values.
    await(repo->upsertDeck(deckOf("d1", {slide("a", 5), slide("b", 9), slide("c", 2)})));
    const SlideDeck d = deck("d1");
    EXPECT_EQ(ids(d.slides), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(orders(d.slides), (QList<int>{0, 1, 2}));
    EXPECT_EQ(d.name, "Deck d1");
    // Saving the deck also wrote a presentation row titled with the deck name, in the same
    // workspace.
    const auto pres = sql("SELECT title, workspace_id FROM presentations WHERE deck_id = 'd1'");
    ASSERT_EQ(pres.size(), 1);
    EXPECT_EQ(pres[0].get<QString>(0), "Deck d1");
    EXPECT_EQ(pres[0].get<QString>(1), "lib-a");
    // Unlisted decks get no presentation.
    await(repo->upsertDeck(deckOf("slide_template_1_x", {slide("t", 0)})));
    // A slide_template_ deck got no row, and reading an unknown deck gives nullopt.
    EXPECT_TRUE(sql("SELECT 1 FROM presentations WHERE deck_id = 'slide_template_1_x'").isEmpty());
    EXPECT_FALSE(await(repo->getDeck("missing")).has_value());
}

TEST_F(SlidesRepo, SlideRoundTripsThroughTheColumns)
{
    Slide s = slide("a", 0, "Hello");
    s.aspectRatio = 4.0 / 3.0;
    s.background.colorValue = 0xFF112233;
    s.background.imagePath = "/img/a.png";
    s.background.imageFit = SlideBackgroundImageFit::stretch;
    s.templateId = "tpl";
    s.notes = "note";
    s.group = SlideGroup::music;
    ImageSlideElement img;
    img.crop = {0.1, 0.2, 0.3, 0.4};
    s.elements.append(makeElement(img));
    await(repo->upsertDeck(deckOf("d1", {s})));
    const auto back = await(repo->getSlide("a"));
    ASSERT_TRUE(back);
    // Comparing the JSON dumps covers aspect ratio, background, template id, notes, group and the
    // image crop in one check.
    EXPECT_EQ(back->toJson().dump(), s.toJson().dump());
    EXPECT_EQ(back->group, SlideGroup::music);
    EXPECT_FALSE(await(repo->getSlide("nope")).has_value());
}

TEST_F(SlidesRepo, GroupSurvivesUpdatesAndKeepsOtherOverrides)
{
    Slide s = slide("g", 0);
    await(repo->upsertDeck(deckOf("d1", {s})));
    // A fresh slide stores no theme override JSON.
    EXPECT_TRUE(sql("SELECT 1 FROM slides WHERE id = 'g' AND theme_override_json IS NULL").size() == 1);
    // Another key is written straight into the override JSON to show that the group shares the
    // column without clobbering it.
    await(db->execute("UPDATE slides SET theme_override_json = '{\"font\":\"x\"}' WHERE id = 'g'", {}, {"slides"}));
    s.group = SlideGroup::response;
    await(repo->updateSlide("d1", s));
    EXPECT_EQ(await(repo->getSlide("g"))->group, SlideGroup::response);
    EXPECT_EQ(sql("SELECT json_extract(theme_override_json, '$.font') FROM slides WHERE id = 'g'")[0].get<QString>(0),
              "x");
    s.group.reset();
    await(repo->updateSlide("d1", s));
    EXPECT_EQ(await(repo->getSlide("g"))->group, std::nullopt);
    // Clearing the group returns the column to exactly the other keys.
    EXPECT_EQ(sql("SELECT theme_override_json FROM slides WHERE id = 'g'")[0].get<QString>(0), "{\"font\":\"x\"}");
}

TEST_F(SlidesRepo, BackgroundColumnForm)
{
    Slide videoOnly = slide("v", 0);
    // Only a video key is set, with spaces that are trimmed on save.
    videoOnly.background.videoMediaKey = " video_1 ";
    Slide plain = slide("p", 1);
    await(repo->upsertDeck(deckOf("d1", {videoOnly, plain})));
    EXPECT_EQ(backgroundColumn("v"),
              QStringLiteral(R"({"path":null,"imageMediaKey":null,"fit":"fill","margin":0.0,"videoPath":null,)"
                             R"("videoMediaKey":"video_1","videoLoop":true,"videoVolume":1.0,"videoFit":"fill",)"
                             R"("videoAutoplay":true})"));
    // The background is stored as JSON with every default filled in; a slide with no media stores
    // NULL.
    EXPECT_EQ(backgroundColumn("p"), std::nullopt);
}

TEST_F(SlidesRepo, StoredBackgroundReadingIsLenient)
{
    using namespace internal;
    struct Case {
        const char *text;
        std::function<void(const StoredBackgroundImage &)> check;
    };
    // Plain text is read as a bare path and trimmed; margin 0.9 is held to 0.45 and volume 3 to
    // 1.0; "imagePath" and "contain" are accepted as well; blank text gives the default.
    const Case cases[] = {
        {"  media/old.png ",
         [](auto &r) {
             EXPECT_EQ(r.path, std::optional<QString>("media/old.png"));
             EXPECT_EQ(r.fit, SlideBackgroundImageFit::fill);
             EXPECT_EQ(r.margin, 0.0);
         }},
        {R"({"margin":0.9,"videoVolume":3})",
         [](auto &r) {
             EXPECT_EQ(r.margin, 0.45);
             EXPECT_EQ(r.videoVolume, 1.0);
             EXPECT_TRUE(r.videoLoop);
         }},
        {R"({"imagePath":" /a.png ","fit":"contain","videoLoop":false})",
         [](auto &r) {
             EXPECT_EQ(r.path, std::optional<QString>("/a.png"));
             EXPECT_EQ(r.fit, SlideBackgroundImageFit::fitToScreen);
             EXPECT_FALSE(r.videoLoop);
         }},
        // One field of the wrong type keeps the others.
        {R"({"path":"/b.png","margin":"wide","videoPath":7,"videoFit":"stretch"})",
         [](auto &r) {
             EXPECT_EQ(r.path, std::optional<QString>("/b.png"));
             EXPECT_EQ(r.margin, 0.0);
             EXPECT_EQ(r.videoPath, std::nullopt);
             EXPECT_EQ(r.videoFit, SlideBackgroundImageFit::stretch);
         }},
        {"   ", [](auto &r) { EXPECT_EQ(r, StoredBackgroundImage{}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        c.check(decodeBackgroundMedia(QString::fromUtf8(c.text)));
    }
    // No value at all also gives the default background.
    EXPECT_EQ(decodeBackgroundMedia(std::nullopt), StoredBackgroundImage{});
    // Elements: a non-list is none; non-object items are skipped.
    EXPECT_TRUE(decodeElements("{}").isEmpty());
    // Of null, 1 and one object, only the object becomes an element.
    EXPECT_EQ(decodeElements(R"([null, 1, {"type":"shape"}])").size(), 1);
}

TEST_F(SlidesRepo, MediaKeysResolveToTheCurrentPath)
{
    Slide moved = slide("m", 0);
    moved.background.imageMediaKey = "image_1";
    moved.background.imagePath = "/old/path.png";
    Slide unknown = slide("u", 1);
    unknown.background.videoMediaKey = "video_gone";
    unknown.background.videoPath = "/stored/clip.mp4";
    await(repo->upsertDeck(deckOf("d1", {moved, unknown})));
    // The lib-a row has a path with spaces; a lib-b row with the same key must not be used.
    await(db->execute("INSERT INTO media_items (media_key, workspace_id, media_type, file_path, display_name, "
                      "created_at, updated_at) VALUES ('image_1', 'lib-a', 'image', ' /new/path.png ', 'p', 1, 1), "
                      "('image_1', 'lib-b', 'image', '/other/lib.png', 'p', 1, 1)",
                      {}, {"media_items"}));
    const SlideDeck d = deck("d1");
    // The key resolves through this workspace's row, trimmed, over the stored path.
    EXPECT_EQ(d.slides[0].background.imagePath, std::optional<QString>("/new/path.png"));
    // An unknown key keeps the stored path.
    EXPECT_EQ(d.slides[1].background.videoPath, std::optional<QString>("/stored/clip.mp4"));
}

TEST_F(SlidesRepo, UpdateSlideKeepsStoredOrderAndTouchesTheDeck)
{
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0), slide("b", 1)})));
    const qint64 before = deck("d1").updatedAt;
    clock.advance(10);
    Slide b = slide("b", 7, "changed");
    // The slide arrives with order 7, yet keeps its stored order 1.
    await(repo->updateSlide("d1", b));
    const SlideDeck d = deck("d1");
    EXPECT_EQ(orders(d.slides), (QList<int>{0, 1}));
    EXPECT_EQ(elementAs<TextSlideElement>(d.slides[1].elements[0])->text, "changed");
    EXPECT_GT(d.updatedAt, before);
    // Both the deck and the slide got new stamps after the clock moved 10 ms.
    EXPECT_GT(d.slides[1].updatedAt, 1000);
    // An unknown slide changes nothing.
    await(repo->updateSlide("d1", slide("zz", 0)));
    // Updating a slide that is in no deck adds nothing.
    EXPECT_EQ(deck("d1").slides.size(), 2);
}

TEST_F(SlidesRepo, TouchesWithinOneMillisecondStillGrow)
{
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0)})));
    // Whole-deck writes stamp the deck with the wall clock; move past it.
    clock.setNowMs(tavix::core::SystemClock::instance().nowMs() + 3'600'000);
    await(repo->updateSlide("d1", slide("a", 0)));
    const qint64 t = deck("d1").updatedAt;
    // The first touch takes the clock's time as it is.
    EXPECT_EQ(t, clock.nowMs());
    await(repo->updateSlide("d1", slide("a", 0)));
    // A second touch in the same millisecond gets t + 1, so stamps still grow.
    EXPECT_EQ(deck("d1").updatedAt, t + 1);
    clock.setNowMs(clock.nowMs() - 50000); // the clock goes back
    await(repo->updateSlide("d1", slide("a", 0)));
    // Even with the clock 50 s behind, the stamp becomes t + 2 and never goes down.
    EXPECT_EQ(deck("d1").updatedAt, t + 2);
}

TEST_F(SlidesRepo, SavingASlideKeepsItsPresentationInStepWhateverStateItIsIn)
{
    const struct {
        const char *name;
        const char *damage; // SQL run on deck d1's presentation before the save
    } cases[] = {
        {"healthy", nullptr},
        {"without folder", "UPDATE presentations SET library_id = NULL WHERE deck_id = 'd1'"},
        {"missing", "DELETE FROM presentations WHERE deck_id = 'd1'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        await(repo->upsertDeck(deckOf("d1", {slide("a", 0), slide("b", 1)})));
        // Renamed behind the repository's back, so the presentation title must be refreshed from
        // the deck on a slide save.
        await(db->execute("UPDATE slide_decks SET name = 'Renamed' WHERE id = 'd1'"));
        if (c.damage)
            await(db->execute(c.damage));
        clock.advance(1000);
        // Order 0 is passed, but b keeps order 1.
        await(repo->updateSlide("d1", slide("b", 0, "saved")));
        const SlideDeck d = deck("d1");
        EXPECT_EQ(elementAs<TextSlideElement>(d.slides[1].elements[0])->text, "saved");
        EXPECT_EQ(orders(d.slides), (QList<int>{0, 1}));
        const auto pres = sql("SELECT title, updated_at, library_id FROM presentations WHERE deck_id = 'd1'");
        ASSERT_EQ(pres.size(), 1);
        EXPECT_EQ(pres[0].get<QString>(0), "Renamed");
        // In every case one row exists again, with the deck's title and stamp and a library id
        // set, even after it was nulled or deleted.
        EXPECT_EQ(pres[0].get<qint64>(1), d.updatedAt);
        EXPECT_TRUE(pres[0].get<std::optional<QString>>(2).has_value());
        // Removing the row makes the next case's upsert write it again.
        await(db->execute("DELETE FROM presentations WHERE deck_id = 'd1'"));
    }
}

TEST_F(SlidesRepo, RereadsOfAnEditedDeckMatchAColdRead)
{
    // The repository reuses what it decoded on earlier reads of the deck; a
    // fresh repository decodes everything. Both must see the same deck after
    // every kind of edit, also one that brings back an earlier text.
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0, "one"), slide("b", 1, "two"), slide("c", 2, "two")})));
    // This first read fills what later rereads reuse.
    deck("d1");
    const struct {
        const char *name;
        std::function<QFuture<void>()> edit;
    } cases[] = {
        {"one slide", [&] { return repo->updateSlide("d1", slide("b", 1, "changed")); }},
        {"back to the earlier text", [&] { return repo->updateSlide("d1", slide("b", 1, "two")); }},
        {"same text as another slide", [&] { return repo->updateSlide("d1", slide("a", 0, "two")); }},
        {"slide deleted", [&] { return repo->deleteSlide("d1", "c"); }},
        {"whole deck",
         [&] {
             return repo->upsertDeck(deckOf("d1", {slide("z", 0, "new"), slide("b", 1, "two")}));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        await(c.edit());
        // A repository for the same workspace on the same database, with nothing decoded yet.
        SqliteSlidesRepository cold(db.get(), "lib-a");
        EXPECT_EQ(deck("d1"), deck("d1", &cold));
    }
}

TEST_F(SlidesRepo, MovingASlideAppendsItAndClosesTheGap)
{
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0), slide("b", 1), slide("c", 2)})));
    await(repo->upsertDeck(deckOf("d2", {slide("x", 0), slide("y", 1)})));
    // Slide a belongs to d1, so saving it into d2 moves it: it goes to the end of d2, and d1
    // closes the gap.
    await(repo->updateSlide("d2", slide("a", 0)));
    const SlideDeck d1 = deck("d1"), d2 = deck("d2");
    EXPECT_EQ(ids(d1.slides), (QStringList{"b", "c"}));
    EXPECT_EQ(orders(d1.slides), (QList<int>{0, 1}));
    EXPECT_EQ(ids(d2.slides), (QStringList{"x", "y", "a"}));
    EXPECT_EQ(orders(d2.slides), (QList<int>{0, 1, 2}));
}

TEST_F(SlidesRepo, UpdateSlidesWritesOnlyTheDecksSlides)
{
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0), slide("b", 1)})));
    await(repo->upsertDeck(deckOf("d2", {slide("x", 0)})));
    // x belongs to d2 and is ignored; b's order 9 is ignored too, and b stays at 1.
    await(repo->updateSlides("d1", {slide("b", 9, "B!"), slide("x", 0, "stolen")}));
    EXPECT_EQ(elementAs<TextSlideElement>(deck("d1").slides[1].elements[0])->text, "B!");
    EXPECT_EQ(deck("d1").slides[1].order, 1);
    EXPECT_EQ(elementAs<TextSlideElement>(deck("d2").slides[0].elements[0])->text, "x");
    // An empty list completes without error.
    await(repo->updateSlides("d1", {}));
}

TEST_F(SlidesRepo, DeleteClosesTheGapAndUnknownIdsTouchNothing)
{
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0), slide("b", 1), slide("c", 2)})));
    await(repo->deleteSlide("d1", "b"));
    EXPECT_EQ(ids(deck("d1").slides), (QStringList{"a", "c"}));
    EXPECT_EQ(orders(deck("d1").slides), (QList<int>{0, 1}));
    const qint64 stamp = deck("d1").updatedAt;
    clock.advance(100);
    await(repo->deleteSlide("d1", "nope"));
    // Deleting an unknown slide leaves the deck's stamp as it was.
    EXPECT_EQ(deck("d1").updatedAt, stamp);
}

TEST_F(SlidesRepo, DuplicateGoesRightAfterItsSource)
{
    await(repo->upsertDeck(deckOf("d1", {slide("s0", 0), slide("s1", 1), slide("s2", 2), slide("s3", 3)})));
    // The copy is named with " (Copy)" and takes order 2, right after s1, and every later slide
    // shifts up by one.
    const Slide copy = await(repo->duplicateSlide("d1", "s1"));
    EXPECT_EQ(copy.name, "s1 (Copy)");
    EXPECT_EQ(copy.order, 2);
    // The copy's elements get fresh element_ ids.
    EXPECT_NE(copy.elements[0]->id, "t_s1");
    EXPECT_TRUE(copy.elements[0]->id.startsWith("element_"));
    const SlideDeck d = deck("d1");
    EXPECT_EQ(ids(d.slides), (QStringList{"s0", "s1", copy.id, "s2", "s3"}));
    EXPECT_EQ(orders(d.slides), (QList<int>{0, 1, 2, 3, 4}));
    // spinUntilFinished lets the future settle first; waitForFinished then rethrows the StateError
    // for an unknown source.
    auto missing = repo->duplicateSlide("d1", "zz");
    spinUntilFinished(missing);
    EXPECT_THROW(missing.waitForFinished(), tavix::core::StateError);
}

TEST_F(SlidesRepo, CreateSlideMakesTheDeckAndFollowsItsTemplate)
{
    // Creating a slide in an unknown deck makes that deck, titled "Untitled Deck" with a
    // presentation row, and names the slide "Item 1".
    const Slide first = await(repo->createSlide("fresh", std::nullopt));
    EXPECT_EQ(first.name, "Item 1");
    EXPECT_EQ(first.order, 0);
    SlideDeck d = deck("fresh");
    EXPECT_EQ(d.name, "Untitled Deck");
    EXPECT_EQ(sql("SELECT title FROM presentations WHERE deck_id = 'fresh'")[0].get<QString>(0), "Untitled Deck");

    // The template deck's single slide id is the deck id plus "_slide".
    const Slide tpl = blankSlideTemplate("T", "slide_template_1_t_slide");
    await(repo->upsertDeck(deckOf("slide_template_1_t", {tpl})));
    d.templateId = "slide_template_1_t";
    await(repo->upsertDeck(d));
    // Once the deck points at the template, the new slide takes order 1 and the template id.
    const Slide second = await(repo->createSlide("fresh", QStringLiteral("Verse")));
    EXPECT_EQ(second.order, 1);
    EXPECT_EQ(second.templateId, std::optional<QString>("slide_template_1_t"));
    ASSERT_EQ(second.elements.size(), 1);
    // Its one text is linked to the blank template's box.
    EXPECT_EQ(elementAs<TextSlideElement>(second.elements[0])->templateBoxId, std::optional<QString>("template_text"));
}

TEST_F(SlidesRepo, AnotherLibrarysDeckIsRefused)
{
    SqliteSlidesRepository other(db.get(), "lib-b");
    await(other.upsertDeck(deckOf("theirs", {slide("o1", 0)})));
    // Saving over a deck another library owns fails with this message.
    auto upsert = repo->upsertDeck(deckOf("theirs", {}));
    spinUntilFinished(upsert);
    try {
        upsert.waitForFinished();
        FAIL() << "expected a StateError";
    } catch (const tavix::core::StateError &e) {
        EXPECT_STREQ(e.what(), "Deck theirs belongs to another library.");
    }
    auto create = repo->createSlide("theirs", std::nullopt);
    spinUntilFinished(create);
    EXPECT_THROW(create.waitForFinished(), tavix::core::StateError);
    // These writes to the foreign deck finish without error but change nothing, as the checks
    // below show.
    await(repo->updateSlide("theirs", slide("o1", 0, "hijack")));
    await(repo->deleteSlide("theirs", "o1"));
    await(repo->updateSlides("theirs", {slide("o1", 0, "hijack")}));
    EXPECT_FALSE(await(repo->getDeck("theirs")).has_value());
    EXPECT_FALSE(await(repo->getSlide("o1")).has_value());
    const SlideDeck theirs = deck("theirs", &other);
    EXPECT_EQ(ids(theirs.slides), QStringList{"o1"});
    // lib-b still sees its deck with the original text "x".
    EXPECT_EQ(elementAs<TextSlideElement>(theirs.slides[0].elements[0])->text, "x");
    // Moving one of our slides into their deck is refused as well.
    await(repo->upsertDeck(deckOf("ours", {slide("m", 0)})));
    // The move is refused, and "ours" keeps slide m.
    await(repo->updateSlide("theirs", slide("m", 0)));
    EXPECT_EQ(ids(deck("ours").slides), QStringList{"m"});
}

TEST_F(SlidesRepo, ADeckWhosePresentationCannotBeWrittenIsNotWrittenEither)
{
    // Another library holds a presentation whose id is the new deck's id, so
    // the deck's own presentation row can't be made.
    tavix::core::SqliteContentRepository theirs(db.get(), "lib-b");
    // The lib-b presentation is renamed to "clash", so the deck named "clash" cannot get its own
    // presentation row.
    const auto taken = await(theirs.createPresentation("Theirs"));
    await(db->execute("UPDATE presentations SET id = 'clash' WHERE id = ?1", {taken.id}, {"presentations"}));

    const struct {
        const char *name;
        std::function<QFuture<void>()> write;
    } cases[] = {
        {"upsertDeck",
         [&] {
             return repo->upsertDeck(deckOf("clash", {slide("a", 0), slide("b", 1)}));
         }},
        {"createSlide", [&] { return repo->createSlide("clash", QStringLiteral("One")).then([](Slide) {}); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto write = c.write();
        spinUntilFinished(write);
        EXPECT_THROW(write.waitForFinished(), tavix::core::StateError);
        // The failed write leaves no deck row and no slide rows behind.
        EXPECT_FALSE(await(repo->getDeck("clash")).has_value());
        EXPECT_TRUE(sql("SELECT 1 FROM slide_decks WHERE id = 'clash'").isEmpty());
        EXPECT_TRUE(sql("SELECT 1 FROM slides WHERE deck_id = 'clash'").isEmpty());
    }
}

TEST_F(SlidesRepo, TheTransientScriptureDeckMayBeTakenOver)
{
    SqliteSlidesRepository other(db.get(), "lib-b");
    // Unlike other decks, this id may be saved by another library, which takes it over.
    await(other.upsertDeck(deckOf("transient_scripture_deck", {slide("v1", 0)})));
    await(repo->upsertDeck(deckOf("transient_scripture_deck", {slide("v2", 0)})));
    EXPECT_EQ(ids(deck("transient_scripture_deck").slides), QStringList{"v2"});
    EXPECT_FALSE(await(other.getDeck("transient_scripture_deck")).has_value());
    // Like template decks, this deck gets no presentation row.
    EXPECT_TRUE(sql("SELECT 1 FROM presentations WHERE deck_id = 'transient_scripture_deck'").isEmpty());
}

TEST_F(SlidesRepo, EmptyWorkspaceSeesOnlyUnclaimedDecks)
{
    // A workspace of only spaces counts as empty: its decks are stored with a NULL workspace_id.
    SqliteSlidesRepository legacy(db.get(), "   ");
    await(legacy.upsertDeck(deckOf("old", {slide("o", 0)})));
    await(repo->upsertDeck(deckOf("new", {slide("n", 0)})));
    EXPECT_TRUE(sql("SELECT 1 FROM slide_decks WHERE id = 'old' AND workspace_id IS NULL").size() == 1);
    EXPECT_TRUE(await(legacy.getDeck("old")).has_value());
    EXPECT_FALSE(await(legacy.getDeck("new")).has_value());
    // The empty workspace sees only unclaimed decks, and a named workspace does not see them.
    EXPECT_FALSE(await(repo->getDeck("old")).has_value());
}

TEST_F(SlidesRepo, WatchersReEmitAfterSlideWrites)
{
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0)})));
    QObject context;
    QList<SlideDeck> seen;
    // The callback runs on the context's thread; the loop processes events until the first
    // delivery or five seconds pass.
    repo->watchDeck("d1", &context, [&](const SlideDeck &d) { seen.append(d); });
    QList<SlideDeck> missing;
    repo->watchDeck("nothing", &context, [&](const SlideDeck &d) { missing.append(d); });
    QDeadlineTimer t1(5000);
    while (seen.isEmpty() && !t1.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A watch may repeat what it already delivered (a notification of the
    // first write can arrive after its first run); what matters is that the
    // written text arrives.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(elementAs<TextSlideElement>(seen.last().slides[0].elements[0])->text, "x");
    // A slide write makes the watch deliver the deck again.
    await(repo->updateSlide("d1", slide("a", 0, "again")));
    const auto lastText = [&] { return elementAs<TextSlideElement>(seen.last().slides[0].elements[0])->text; };
    QDeadlineTimer t2(5000);
    while (lastText() != "again" && !t2.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(lastText(), "again");
    // A watch on a deck that does not exist never calls back.
    EXPECT_TRUE(missing.isEmpty());
    // NOTE: a watch deleted while one of its runs is still queued trips an
    // assertion inside QFuture; let the runs settle before the context goes.
    for (int i = 0; i < 3; ++i) {
        await(db->read([](tavix::core::SqlConnection &) {}));
        QCoreApplication::processEvents();
    }
}

namespace {

// Keeps the template id list in memory and answers with ready futures, so the actions' list
// changes show up straight in ids.
class MemoryTemplateList final : public SlideTemplateListStore {
public:
    QStringList ids;
    QFuture<QStringList> templateDeckIds() override { return QtFuture::makeReadyFuture(ids); }
    QFuture<void> setTemplateDeckIds(const QStringList &v) override
    {
        ids = v;
        return QtFuture::makeReadyFuture();
    }
};

} // namespace

TEST_F(SlidesRepo, TemplateActionsCreateDuplicateDelete)
{
    auto list = std::make_shared<MemoryTemplateList>();
    SlideTemplateActions actions(repo, list);
    // Creating a template returns a new deck id with the slide_template_ prefix.
    const QString a = await(actions.create("Lyrics"));
    EXPECT_TRUE(a.startsWith("slide_template_"));
    const QString b = await(actions.create("Other"));
    // The copy is placed right after its source in the list, before b.
    const QString copy = await(actions.duplicate(a));
    EXPECT_EQ(list->ids, (QStringList{a, copy, b}));
    EXPECT_EQ(deck(copy).name, "Lyrics copy");
    // The copy is named "<name> copy", and its slide id is the new deck id plus "_slide".
    EXPECT_EQ(deck(copy).slides[0].id, copy + "_slide");
    // Deleting removes the id from the list and empties the deck, which can still be read.
    await(actions.deleteTemplate(a));
    EXPECT_EQ(list->ids, (QStringList{copy, b}));
    EXPECT_TRUE(deck(a).slides.isEmpty());
    // Deleting an unknown template completes without error.
    await(actions.deleteTemplate("slide_template_gone"));
}

TEST_F(SlidesRepo, TemplateEditsReachOnlyFollowingSlides)
{
    auto list = std::make_shared<MemoryTemplateList>();
    SlideTemplateActions actions(repo, list);
    const QString tid = await(actions.create("T"));
    const Slide before = deck(tid).slides[0];
    await(repo->upsertDeck(deckOf("d1", {slide("keep", 0, "One"), slide("custom", 1, "Two"), slide("other", 2)})));
    await(actions.applyToSlide("d1", "keep", tid));
    await(actions.applyToSlide("d1", "custom", tid));
    // "custom" has its box moved by hand; "keep" only retyped.
    Slide custom = *await(repo->getSlide("custom"));
    // Moving the box by hand stops "custom" from following the template.
    custom = custom.updateElement("t_custom", [](const SlideElementPtr &e) { return e->withRect({0, 0, 0.5, 0.5}); });
    await(repo->updateSlide("d1", custom));
    Slide keep = *await(repo->getSlide("keep"));
    keep = keep.updateElement("t_keep", [](const SlideElementPtr &e) {
        return makeElement(elementAs<TextSlideElement>(e)->copyWith({.text = QStringLiteral("Retyped")}));
    });
    await(repo->updateSlide("d1", keep));

    Slide after = before.updateElement("template_text", [](const SlideElementPtr &e) {
        return makeElement(elementAs<TextSlideElement>(e)->copyWith({.fontSize = 20.0}));
    });
    await(repo->upsertDeck(deckOf(tid, {after})));
    // Only slides that still follow the old template take the edit.
    await(actions.syncTemplateEdit(tid, before, after));

    const SlideDeck d = deck("d1");
    const auto *kept = elementAs<TextSlideElement>(d.slides[0].elements[0]);
    // "keep" was only retyped, so it takes the new size 20 and keeps its text.
    EXPECT_EQ(kept->fontSize, 20.0);
    EXPECT_EQ(kept->text, "Retyped");
    // "custom" no longer follows, so it keeps the blank template's size 72.
    EXPECT_EQ(elementAs<TextSlideElement>(d.slides[1].elements[0])->fontSize, 72.0);
    // "other" never had the template and keeps its 56.
    EXPECT_EQ(elementAs<TextSlideElement>(d.slides[2].elements[0])->fontSize, 56.0);
    EXPECT_EQ(orders(d.slides), (QList<int>{0, 1, 2}));

    // reset() brings the hand-changed slide back to the template.
    await(actions.reset("d1", "custom"));
    // The reset slide follows the edited template again.
    EXPECT_TRUE(slideFollowsTemplate(*await(repo->getSlide("custom")), after));
}

TEST_F(SlidesRepo, ApplyToAllAndUseForNewSlides)
{
    auto list = std::make_shared<MemoryTemplateList>();
    SlideTemplateActions actions(repo, list);
    const QString tid = await(actions.create("T"));
    await(repo->upsertDeck(deckOf("d1", {slide("a", 0), slide("b", 1)})));
    // The deck and every one of its slides now carry the template id.
    await(actions.applyToAll("d1", tid));
    const SlideDeck d = deck("d1");
    EXPECT_EQ(d.templateId, std::optional<QString>(tid));
    for (const auto &s : d.slides)
        EXPECT_EQ(s.templateId, std::optional<QString>(tid));
    // nullopt clears the deck's template for new slides.
    await(actions.useForNewSlides("d1", std::nullopt));
    EXPECT_FALSE(deck("d1").templateId.has_value());
    // Naming a deck that does not exist completes without error.
    await(actions.useForNewSlides("missing", tid));
}

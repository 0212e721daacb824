/*
 * Tests the content model's free functions and value types: lenient parsing of type names, exact
 * matching of unlisted deck ids and category ids, header colours read from snapshot JSON, display
 * titles, category type sets, generated content ids, copyWith, song document decoding and stored
 * transitions. Each test calls these directly on values it builds, with no storage involved.
 */
#include "core/content/content_model.h"

#include "support/fake_clock.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavix::core;

// Type names are trimmed and matched without regard to case. "slides", an empty name and unknown
// names all read as a presentation.
TEST(ContentModel, TypeNamesReadForgivingly)
{
    const struct {
        const char *text;
        PresentationType type;
    } cases[] = {
        {" Song ", PresentationType::song},         {"LYRICS", PresentationType::lyrics},
        {"countdown", PresentationType::countdown}, {"Presentation", PresentationType::presentation},
        {"slides", PresentationType::presentation}, {"", PresentationType::presentation},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(presentationTypeFromString(QString::fromUtf8(c.text)), c.type);
    }
    // Every type's string form reads back as the same type.
    for (PresentationType t : kAllPresentationTypes) {
        EXPECT_EQ(presentationTypeFromString(presentationTypeToString(t)), t);
    }
    EXPECT_EQ(playlistEntryTypeFromString("HEADER"), PlaylistEntryType::header);
    EXPECT_EQ(playlistEntryTypeFromString(" header"), PlaylistEntryType::header);
    // An unknown playlist entry name falls back to the presentation type.
    EXPECT_EQ(playlistEntryTypeFromString("divider"), PlaylistEntryType::presentation);
}

TEST(ContentModel, UnlistedDecksAreCaseSensitiveAndUntrimmed)
{
    const struct {
        const char *id;
        bool unlisted;
    } cases[] = {
        {"transient_scripture_deck", true},   {"slide_template_abc", true},       {"scripture_template_1", true},
        {"Transient_scripture_deck", false},  {"Slide_template_abc", false},      {" slide_template_abc", false},
        {"transient_scripture_deck2", false}, {"presentation_1_00000000", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isUnlistedDeckId(QString::fromUtf8(c.id)), c.unlisted);
    }
}

TEST(ContentModel, HeaderColourComesOnlyFromAnIntegerInAHeaderSnapshot)
{
    const struct {
        PlaylistEntryType type;
        std::optional<QString> snapshot;
        std::optional<qint64> colour;
    } cases[] = {
        {PlaylistEntryType::header, QString(R"({"headerColor": 4294901760})"), 4294901760},
        {PlaylistEntryType::header, QString(R"({"headerColor": "red"})"), std::nullopt},
        {PlaylistEntryType::header, QString(R"({"headerColor": 1.5})"), std::nullopt},
        {PlaylistEntryType::header, QString("[1]"), std::nullopt},
        {PlaylistEntryType::header, QString("not json"), std::nullopt},
        {PlaylistEntryType::header, std::nullopt, std::nullopt},
        {PlaylistEntryType::presentation, QString(R"({"headerColor": 5})"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.snapshot.value_or("<null>").toStdString());
        ContentPlaylistEntry e;
        e.type = c.type;
        e.snapshotJson = c.snapshot;
        EXPECT_EQ(e.headerColorValue(), c.colour);
    }
}

TEST(ContentModel, DisplayTitlePrefersANonBlankLabel)
{
    ContentPresentation amazing;
    amazing.title = "Amazing";
    ContentPlaylistEntryRecord record;
    // A blank label is ignored in favour of the presentation's title, a non-blank one is trimmed,
    // and with neither label nor presentation the title is "Untitled entry".
    record.entry.labelOverride = QString("  ");
    record.presentation = amazing;
    EXPECT_EQ(record.displayTitle(), "Amazing");
    record.entry.labelOverride = QString(" Opening ");
    EXPECT_EQ(record.displayTitle(), "Opening");
    record.entry.labelOverride.reset();
    record.presentation.reset();
    EXPECT_EQ(record.displayTitle(), "Untitled entry");
}

TEST(ContentModel, CategoriesMatchTheirIdsExactly)
{
    // Category ids match exactly: a change of case or a leading space gives nullopt.
    EXPECT_EQ(libraryCategoryFromId("stageLayouts"), LibraryCategory::stageLayouts);
    EXPECT_EQ(libraryCategoryFromId("StageLayouts"), std::nullopt);
    EXPECT_EQ(libraryCategoryFromId(" recent"), std::nullopt);
    EXPECT_EQ(libraryCategoryLabel(LibraryCategory::all), "All items");
    EXPECT_EQ(libraryCategoryTypes(LibraryCategory::songs),
              (QSet<PresentationType>{PresentationType::song, PresentationType::lyrics}));
    // Recent covers seven presentation types. Media has no type set at all, and props has no type
    // for new items.
    EXPECT_EQ(libraryCategoryTypes(LibraryCategory::recent)->size(), 7);
    EXPECT_EQ(libraryCategoryTypes(LibraryCategory::media), std::nullopt);
    EXPECT_EQ(libraryCategoryNewItemType(LibraryCategory::announcements), PresentationType::announcement);
    EXPECT_EQ(libraryCategoryNewItemType(LibraryCategory::props), std::nullopt);
}

TEST(ContentModel, ContentIdsHaveTimeAndEightHexDigits)
{
    tavix::test::FakeClock clock(1'700'000'000'123);
    const QString a = generateContentId("presentation", &clock);
    const QString b = generateContentId("presentation", &clock);
    // An id is the prefix, the clock's milliseconds and eight lowercase hex digits. Both calls see
    // the same time, so only the hex part can make them differ.
    const QRegularExpression form("^presentation_1700000000123_[0-9a-f]{8}$");
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_TRUE(form.match(b).hasMatch()) << b.toStdString();
    EXPECT_NE(a, b);
}

TEST(ContentModel, CopyWithClearSongWinsOverAGivenSong)
{
    ContentPresentation p;
    p.id = "p1";
    p.title = "Old";
    p.updatedAt = 5;
    p.song = SongDocument::decode(QString(R"({"title":"a"})"));
    ContentPresentation::Changes changes;
    changes.title = "New";
    changes.song = SongDocument::decode(QString(R"({"title":"b"})"));
    changes.clearSong = true;
    // clearSong removes the song even though changes also supplies one. updatedAt stays 5, so
    // copyWith does not stamp the time.
    const ContentPresentation copy = p.copyWith(changes);
    EXPECT_EQ(copy.title, "New");
    EXPECT_FALSE(copy.song.has_value());
    EXPECT_EQ(copy.updatedAt, 5);
    EXPECT_EQ(copy.id, "p1");
}

TEST(ContentModel, SongDocumentsMustBeJsonObjects)
{
    EXPECT_TRUE(SongDocument::decode(QString("{}")).has_value());
    // No text, blank text, a JSON array and text that is not JSON all decode to nothing; only a
    // JSON object decodes.
    for (const auto &text : {std::optional<QString>(), std::optional<QString>(" "), std::optional<QString>("[]"),
                             std::optional<QString>("nope")})
        EXPECT_FALSE(SongDocument::decode(text).has_value());
}

TEST(ContentModel, StoredTransitionsReadLikeTheRuntime)
{
    const struct {
        std::optional<QString> type;
        std::optional<qint64> duration;
        const char *key;
        int ms;
    } cases[] = {
        {QString(" Fade "), 500, "fade", 500},
        {QString("slideLeft"), std::nullopt, "slide_left", 320},
        {QString("slide-right"), 900, "slide_right", 900},
        {QString("wipe"), 100, "cut", 100},
        {std::nullopt, std::nullopt, "cut", 320},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const StoredTransition t = StoredTransition::fromPersistence(c.type, c.duration);
        EXPECT_EQ(t.type, c.key);
        EXPECT_EQ(t.durationMs, c.ms);
    }
    // The stored duration is kept within a range: 100 ms is raised to 240 and 10000 ms is lowered
    // to 4000.
    EXPECT_EQ((StoredTransition{"cut", 100}).storedDurationMs(), 240);
    EXPECT_EQ((StoredTransition{"cut", 10000}).storedDurationMs(), 4000);
}

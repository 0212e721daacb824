// The show workspace's tiles: titles and spoken labels, group colours, the
// grid's minimum widths, themed colours, video badges and the card menu.
#include "shell/show_workspace_model.h"

#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

TavixWorkspaceCardData card(const QString &label, TavixWorkspaceCardState state)
{
    TavixWorkspaceCardData c;
    c.label = label;
    c.state = state;
    c.slide = slides::Slide::create(0, label);
    return c;
}

TEST(WorkspaceTiles, TitlesAndSpokenLabels)
{
    using S = TavixWorkspaceCardState;
    const struct {
        const char *name;
        TavixWorkspaceCardData card;
        int index;
        QString title, label;
        WorkspaceTileTally tally;
    } cases[] = {
        {"unnamed third card", card("  ", S::neutral), 2, "Slide 3", "Slide 3", WorkspaceTileTally::none},
        {"named, in preview", card("Intro", S::preview), 1, "Intro", "Slide 2, Intro, PREVIEW",
         WorkspaceTileTally::preview},
        {"named, selected", card("Intro", S::selected), 1, "Intro", "Slide 2, Intro, selected",
         WorkspaceTileTally::none},
        {"live", card("Chorus", S::live), 0, "Chorus", "Slide 1, Chorus, LIVE", WorkspaceTileTally::live},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceTileData t = workspaceTileFor(c.card, c.index);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.semanticLabel, c.label);
        EXPECT_EQ(t.tally, c.tally);
        EXPECT_EQ(t.number, QString::number(c.index + 1));
    }
}

TEST(WorkspaceTiles, SectionColourWinsOverTheSlideGroup)
{
    TavixWorkspaceCardData c = card("Verse", TavixWorkspaceCardState::neutral);
    c.slide.group = slides::SlideGroup::music;
    EXPECT_EQ(workspaceTileFor(c, 0).groupColor, QColor(0x2DB9D4));
    songs::SongSection section;
    section.color = 0xFFE11D48;
    c.slot.section = section;
    EXPECT_EQ(workspaceTileFor(c, 0).groupColor, QColor::fromRgba(0xFFE11D48));
    c.slot.section.reset();
    c.slide.group.reset();
    EXPECT_FALSE(workspaceTileFor(c, 0).groupColor.has_value());
}

TEST(WorkspaceTiles, MinimumTileWidths)
{
    const struct {
        double zoom, show, media;
    } cases[] = {{-1, 150, 150}, {0, 150, 150}, {0.09, 200, 163.5}, {0.18, 250, 177}, {1, 300, 300}, {3, 300, 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_NEAR(showGridMinTileWidth(c.zoom), c.show, 1e-9);
        EXPECT_NEAR(workspaceMinTileWidth(c.zoom), c.media, 1e-9);
    }
}

TEST(WorkspaceTiles, CanonicalGroupColoursFollowTheTheme)
{
    std::array<QColor, 10> theme;
    for (int i = 0; i < 10; ++i)
        theme[i] = QColor(i, i, i);
    EXPECT_EQ(themedGroupColor(QColor(0x2563EB), theme), QColor(1, 1, 1));
    EXPECT_EQ(themedGroupColor(QColor(0x92400E), theme), QColor(9, 9, 9));
    EXPECT_EQ(themedGroupColor(QColor(0x123456), theme), QColor(0x123456));
}

TEST(WorkspaceTiles, VideoBadges)
{
    core::MediaItemRecord clip;
    clip.mediaKey = QStringLiteral("key-1");
    clip.filePath = QStringLiteral("/m/clip.mp4");
    clip.durationMs = 95000;
    const QList<core::MediaItemRecord> media{clip};

    slides::Slide looped = slides::Slide::create(0);
    looped.background.videoPath = QStringLiteral("/m/clip.mp4");
    looped.background.videoMediaKey = QStringLiteral("key-1");
    looped.background.videoLoop = true;
    SlideBadges b = slideBadges(&looped, media);
    EXPECT_EQ(b.durationText, "01:35");
    EXPECT_TRUE(b.loops);
    EXPECT_TRUE(b.hasVideo);

    slides::Slide unknown = looped;
    unknown.background.videoMediaKey = QStringLiteral("elsewhere");
    b = slideBadges(&unknown, media);
    EXPECT_TRUE(b.hasVideo) << "the video icon shows";
    EXPECT_FALSE(b.durationText.has_value()) << "without a duration";

    const slides::Slide plain = slides::Slide::create(0);
    EXPECT_EQ(slideBadges(&plain, media), SlideBadges{});
    EXPECT_EQ(slideBadges(nullptr, media), SlideBadges{});
    EXPECT_EQ(formatMediaDuration(3723000), "1:02:03");
}

TEST(WorkspaceCardMenu, ResetOnlyAfterTheSlideLeftItsTemplate)
{
    const auto labels = [](bool left) {
        QStringList out;
        for (const auto &e : workspaceCardMenuEntries(left))
            out.append(e.divider ? QStringLiteral("-") : e.label);
        return out;
    };
    EXPECT_EQ(labels(false), QStringList({"Edit", "Duplicate", "-", "Delete"}));
    EXPECT_EQ(labels(true), QStringList({"Edit", "Duplicate", "Reset to template", "-", "Delete"}));
    EXPECT_TRUE(workspaceCardMenuEntries(false).last().danger);
}

} // namespace
} // namespace tavix::shell

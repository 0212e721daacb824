// The show workspace's tiles: titles and spoken labels, group colours, the
// grid's minimum widths, themed colours, video badges, the card menu and the
// card's picture.
#include "shell/show_workspace_model.h"

#include "core/media/media_presence.h"
#include "support/temp_data_dir.h"

#include <QFile>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

// The slide is always created with 0, so a tile's number in these tests comes only from the index
// passed to workspaceTileFor.
TavixWorkspaceCardData card(const QString &label, TavixWorkspaceCardState state)
{
    TavixWorkspaceCardData c;
    c.label = label;
    c.state = state;
    c.slide = slides::Slide::create(0, label);
    return c;
}

// A blank label falls back to "Slide N", with N = index + 1 (index 2 gives "Slide 3"). The spoken
// label joins number, name and state, with preview and live in capitals, selected in lower case
// and neutral adding nothing. Only preview and live carry a tally.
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
        // The number is the one-based index as text, whatever the slide itself was created with.
        EXPECT_EQ(t.number, QString::number(c.index + 1));
    }
}

// The expected colour for the music group is the one the tile model gives that group. A song
// section's colour replaces it, and with neither there is no colour at all.
TEST(WorkspaceTiles, SectionColourWinsOverTheSlideGroup)
{
    TavixWorkspaceCardData c = card("Verse", TavixWorkspaceCardState::neutral);
    c.slide.group = slides::SlideGroup::music;
    EXPECT_EQ(workspaceTileFor(c, 0).groupColor, QColor(0x2DB9D4));
    songs::SongSection section;
    // Stored as ARGB with its alpha byte, hence QColor::fromRgba below rather than the plain
    // constructor.
    section.color = 0xFFE11D48;
    c.slot.section = section;
    EXPECT_EQ(workspaceTileFor(c, 0).groupColor, QColor::fromRgba(0xFFE11D48));
    c.slot.section.reset();
    c.slide.group.reset();
    EXPECT_FALSE(workspaceTileFor(c, 0).groupColor.has_value());
}

// Zoom outside 0..1 is held to its ends: -1 gives the same widths as 0, and 3 the same as 1. The
// media widths here lie on 150 + 150 × zoom, so 0.09 gives 163.5 and 0.18 gives 177. At the same
// zooms the show grid reaches 200 and 250.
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
    // Slot i of this palette is the grey (i, i, i), so each result shows which slot a colour was
    // mapped to.
    std::array<QColor, 10> theme;
    for (int i = 0; i < 10; ++i)
        theme[i] = QColor(i, i, i);
    // These two canonical colours land in slots 1 and 9. A colour that is not canonical comes back
    // unchanged.
    EXPECT_EQ(themedGroupColor(QColor(0x2563EB), theme), QColor(1, 1, 1));
    EXPECT_EQ(themedGroupColor(QColor(0x92400E), theme), QColor(9, 9, 9));
    EXPECT_EQ(themedGroupColor(QColor(0x123456), theme), QColor(0x123456));
}

TEST(WorkspaceTiles, VideoBadges)
{
    core::MediaItemRecord clip;
    clip.mediaKey = QStringLiteral("key-1");
    clip.filePath = QStringLiteral("/m/clip.mp4");
    // 95000 ms is 95 s, or 1 min 35 s, shown as "01:35" with two-digit minutes. The 3723000 ms
    // below is 1 h 2 min 3 s, shown as "1:02:03" with unpadded hours.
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

    // The duration is found by matching the background's media key against the records; the same
    // path with the key "elsewhere" finds no record.
    slides::Slide unknown = looped;
    unknown.background.videoMediaKey = QStringLiteral("elsewhere");
    b = slideBadges(&unknown, media);
    EXPECT_TRUE(b.hasVideo) << "the video icon shows";
    EXPECT_FALSE(b.durationText.has_value()) << "without a duration";

    // A slide without a video and a null slide both give default badges, with nothing shown.
    const slides::Slide plain = slides::Slide::create(0);
    EXPECT_EQ(slideBadges(&plain, media), SlideBadges{});
    EXPECT_EQ(slideBadges(nullptr, media), SlideBadges{});
    EXPECT_EQ(formatMediaDuration(3723000), "1:02:03");
}

TEST(WorkspaceCardMenu, ResetOnlyAfterTheSlideLeftItsTemplate)
{
    // Turns the entries into their labels, writing each divider as "-" so the whole menu compares
    // as one list.
    const auto labels = [](bool left) {
        QStringList out;
        for (const auto &e : workspaceCardMenuEntries(left))
            out.append(e.divider ? QStringLiteral("-") : e.label);
        return out;
    };
    EXPECT_EQ(labels(false), QStringList({"Edit", "Duplicate", "-", "Delete"}));
    // "Reset to template" appears only when left is set, and it comes before the divider. Delete
    // stays last and is marked dangerous.
    EXPECT_EQ(labels(true), QStringList({"Edit", "Duplicate", "Reset to template", "-", "Delete"}));
    EXPECT_TRUE(workspaceCardMenuEntries(false).last().danger);
}

// A red slide with a green box in its middle; the picture, when given, is blue.
struct CardPictureFixture {
    test::TempDataDir dir;
    QString bluePng = dir.filePath(QStringLiteral("blue.png"));
    QString garbage = dir.filePath(QStringLiteral("broken.jpg"));
    QString missing = dir.filePath(QStringLiteral("gone.png"));

    // Writes a real 64 × 36 blue PNG and a file of plain text under a picture's name; the third
    // path is never created.
    CardPictureFixture()
    {
        QImage blue(64, 36, QImage::Format_RGB32);
        blue.fill(QColor(0, 0, 255));
        blue.save(bluePng);
        QFile bad(garbage);
        bad.open(QIODevice::WriteOnly);
        bad.write("not a picture at all");
    }

    // The box spans 0.4 to 0.6 of the slide each way. On a 320 × 180 picture that is x 128–192 and
    // y 72–108, so (160, 90) lands inside it and (300, 80) outside. A media slide adds an image
    // element over 0..0.1 of each side whose file does not exist, away from both sample points.
    static TavixWorkspaceCardData card(bool mediaSlide)
    {
        TavixWorkspaceCardData c;
        c.slide = slides::Slide::create(0, QStringLiteral("Card"));
        c.slide.background.colorValue = 0xFFFF0000;
        // Cleared so that only the box, and for a media slide the image element, stand on the
        // slide.
        c.slide.elements = {};
        slides::ShapeSlideElement box;
        box.rect = slides::SlideRect{0.4, 0.4, 0.2, 0.2};
        box.fillColorValue = 0xFF00FF00;
        c.slide.elements.append(slides::makeElement(box));
        if (mediaSlide) {
            slides::ImageSlideElement picture;
            picture.filePath = QStringLiteral("/nowhere/picture.png");
            picture.rect = slides::SlideRect{0.0, 0.0, 0.1, 0.1};
            c.slide.elements.append(slides::makeElement(picture));
        }
        return c;
    }
};

TEST(WorkspaceCardPicture, LayersByWhatThePictureFileHolds)
{
    CardPictureFixture f;
    core::MediaPresence presence;
    const QSize pixels(320, 180);
    enum class Corner { red, blue, black };
    const struct {
        const char *name;
        bool mediaSlide;
        QString picture;
        Corner corner; // what shows away from the box
        bool box;      // the slide's box drawn over it
    } cases[] = {
        {"no picture: the slide itself", false, QString(), Corner::red, true},
        {"a picture under the slide's box", false, f.bluePng, Corner::blue, true},
        {"undecodable picture: black, the box still shows", false, f.garbage, Corner::black, true},
        {"missing picture: black, the box still shows", false, f.missing, Corner::black, true},
        {"media slide with a picture: the picture alone", true, f.bluePng, Corner::blue, false},
        {"media slide, undecodable picture: the slide itself", true, f.garbage, Corner::red, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkspaceCardPictureJob job = workspaceCardPictureJob(f.card(c.mediaSlide), c.picture, presence);
        const QImage image = renderWorkspaceCardPicture(job, pixels, 1.0);
        // Every case, a broken or missing picture included, still gives an image of the asked
        // size.
        ASSERT_EQ(image.size(), pixels);
        // Above the middle, where the gradient is lightest (8 % at the top).
        const QColor corner = image.pixelColor(300, 80);
        // Bounds rather than exact values, since the gradient shifts the colours a little.
        switch (c.corner) {
        case Corner::red:
            EXPECT_GT(corner.red(), 200);
            EXPECT_LT(corner.blue(), 40);
            break;
        case Corner::blue:
            EXPECT_GT(corner.blue(), 200);
            EXPECT_LT(corner.red(), 40);
            break;
        case Corner::black:
            EXPECT_LT(corner.red() + corner.green() + corner.blue(), 30);
            break;
        }
        // Green above 200 at the centre means the slide's box was drawn. A media slide with a
        // decodable picture shows the picture alone, so there is no box there.
        EXPECT_EQ(image.pixelColor(160, 90).green() > 200, c.box);
    }
}

TEST(WorkspaceCardPicture, KeyFollowsTheFilesAndTheSize)
{
    CardPictureFixture f;
    core::MediaPresence presence;
    const TavixWorkspaceCardData card = f.card(false);
    // Each call builds a fresh job from the same card and file and keys it at the given size, 320
    // × 180 by default.
    const auto key = [&](QSize pixels = QSize(320, 180)) {
        return workspaceCardPictureKey(workspaceCardPictureJob(card, f.bluePng, presence), pixels, 1.0);
    };
    const QByteArray first = key();
    EXPECT_EQ(key(), first) << "the same card draws alike";
    // Doubling the size to 640 × 360 changes the key, so pictures drawn for different sizes are
    // kept apart.
    EXPECT_NE(key(QSize(640, 360)), first);

    // A file that is still arriving is drawn as missing, and keyed apart.
    presence.markPending({f.bluePng});
    // The job is built while the file is pending. Its render has no blue at the sample point, as
    // for a missing picture.
    const WorkspaceCardPictureJob pending = workspaceCardPictureJob(card, f.bluePng, presence);
    EXPECT_NE(workspaceCardPictureKey(pending, QSize(320, 180), 1.0), first);
    EXPECT_LT(renderWorkspaceCardPicture(pending, QSize(320, 180), 1.0).pixelColor(300, 80).blue(), 30);
    presence.markArrived(f.bluePng);
    // Once the file has arrived, the key is back to the first one.
    EXPECT_EQ(key(), first);

    // A replaced picture draws anew.
    QImage bigger(128, 72, QImage::Format_RGB32);
    bigger.fill(Qt::yellow);
    bigger.save(f.bluePng);
    // Rewriting the file with a 128 × 72 yellow picture at the same path changes the key, so the
    // key follows the file and not only its path.
    EXPECT_NE(key(), first);

    // A picture made on another thread is the same picture.
    const WorkspaceCardPictureJob job = workspaceCardPictureJob(card, f.bluePng, presence);
    QImage elsewhere;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { elsewhere = renderWorkspaceCardPicture(job, QSize(320, 180), 1.0); }));
    worker->start();
    // wait() returns only after the worker has finished, so elsewhere is filled before it is
    // compared. Equality shows the render gives the same image off the main thread.
    worker->wait();
    EXPECT_EQ(elsewhere, renderWorkspaceCardPicture(job, QSize(320, 180), 1.0));
}

} // namespace
} // namespace tavix::shell

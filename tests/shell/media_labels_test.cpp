// The words and geometry rules of the media views.
#include "shell/media_labels.h"

#include <QDateTime>
#include <QDir>
#include <gtest/gtest.h>

namespace tavix::shell {
namespace {

using core::MediaActivitySection;
using core::MediaItemRecord;
using core::MediaItemType;

// Builds a bare record whose media key is the name plus "-key", so the delete test can refer to
// usage as "Used-key"; every other field keeps its default.
MediaItemRecord item(const QString &name, MediaItemType type = MediaItemType::image)
{
    MediaItemRecord r;
    r.mediaKey = name + QStringLiteral("-key");
    r.displayName = name;
    r.type = type;
    return r;
}

// Worked numbers: 1536 bytes is 1.5 KB and shows as "2 KB", so kilobytes are rounded to whole
// numbers, while 5242880 bytes (5 × 1048576) shows one decimal as "5.0 MB". The rows 1048575 →
// "1024 KB" and 1073741823 → "1024.0 MB" show that the unit only moves up at the exact 1024
// boundary.
TEST(MediaLabels, BytesDurationsAndClocks)
{
    const struct {
        qint64 bytes;
        const char *text;
    } bytes[] = {
        {0, "0 B"},          {1023, "1023 B"},          {1024, "1 KB"},        {1536, "2 KB"}, {1048575, "1024 KB"},
        {5242880, "5.0 MB"}, {1073741823, "1024.0 MB"}, {1610612736, "1.5 GB"}};
    // SCOPED_TRACE makes a failing row report its own input in the test output.
    for (const auto &c : bytes) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ds4FormatBytes(c.bytes), QString::fromUtf8(c.text));
    }
    // Missing, zero and negative lengths give no text at all. Under an hour the text is mm:ss,
    // with 999 ms truncating to "00:00". From an hour up, an unpadded hour field leads: 3725000 ms
    // is 1 h 2 min 5 s, which gives "1:02:05".
    const struct {
        std::optional<qint64> ms;
        std::optional<QString> text;
    } durations[] = {{std::nullopt, std::nullopt},
                     {0, std::nullopt},
                     {-5, std::nullopt},
                     {999, QStringLiteral("00:00")},
                     {95000, QStringLiteral("01:35")},
                     {3599999, QStringLiteral("59:59")},
                     {3725000, QStringLiteral("1:02:05")}};
    for (const auto &c : durations) {
        // value_or(-1) gives the trace a printable number for the row without a duration.
        SCOPED_TRACE(c.ms.value_or(-1));
        EXPECT_EQ(formatMediaDuration(c.ms), c.text);
    }
    // The preview clock always has a text, negative positions count as 0.
    EXPECT_EQ(ds4MediaClock(-3000), QStringLiteral("00:00"));
    // This uses the same minutes, seconds and hours layout as formatMediaDuration, but it returns
    // a plain QString rather than an optional.
    EXPECT_EQ(ds4MediaClock(95000), QStringLiteral("01:35"));
    EXPECT_EQ(ds4MediaClock(3725000), QStringLiteral("1:02:05"));
    // Large counts are grouped by thousands with commas.
    EXPECT_EQ(mediaCountLabel(1234567), QStringLiteral("1,234,567"));
}

// The format is the part after the slash, upper-cased, with surrounding spaces and any ";"
// parameters dropped. A value with no slash is used whole, as "jpeg" → "JPEG" shows. An empty
// subtype, blank text or no value gives no format.
TEST(MediaLabels, FormatKindAndResolution)
{
    const struct {
        std::optional<QString> mime;
        std::optional<QString> format;
    } cases[] = {{QStringLiteral("image/png"), QStringLiteral("PNG")},
                 {QStringLiteral(" video/mp4; codecs=avc1 "), QStringLiteral("MP4")},
                 {QStringLiteral("jpeg"), QStringLiteral("JPEG")},
                 {QStringLiteral("image/"), std::nullopt},
                 {QStringLiteral("   "), std::nullopt},
                 {std::nullopt, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mime.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(ds4MediaFormat(c.mime), c.format);
    }
    MediaItemRecord video = item(QStringLiteral("Clip"), MediaItemType::video);
    EXPECT_EQ(ds4MediaKind(video), QStringLiteral("Video"));
    EXPECT_EQ(ds4MediaKind(item(QStringLiteral("Song"), MediaItemType::audio)), QStringLiteral("Image"));
    // Without width and height the record has no resolution text.
    EXPECT_EQ(ds4MediaResolution(video), std::nullopt);
    video.widthPx = 1920;
    // A zero height makes the resolution unknown, so the meta line falls back to the kind word
    // alone; once both sides are positive it reads "kind · W×H".
    video.heightPx = 0;
    EXPECT_EQ(ds4MediaMeta(video), QStringLiteral("Video"));
    video.heightPx = 1080;
    EXPECT_EQ(ds4MediaMeta(video), QStringLiteral("Video · 1920×1080"));
}

TEST(MediaLabels, PropertiesLeaveOutWhatIsUnknown)
{
    // ds4MediaProperties lists label/value rows and drops each one it cannot fill.
    MediaItemRecord bare = item(QStringLiteral("Empty"));
    bare.sizeBytes = 0;
    QList<Ds4MediaProperty> props = ds4MediaProperties(bare);
    ASSERT_EQ(props.size(), 2); // no size of 0 bytes, no creation time
    EXPECT_EQ(props[0], (Ds4MediaProperty{QStringLiteral("Name"), QStringLiteral("Empty"), false}));
    // With no MIME type the Type row falls back to the kind word; below, with one set, it carries
    // the format taken from the MIME type instead.
    EXPECT_EQ(props[1], (Ds4MediaProperty{QStringLiteral("Type"), QStringLiteral("Image"), false}));

    // Filling every field gives six rows in a fixed order. Resolution, duration and size are
    // flagged monospaced; name, type and the added time are not.
    MediaItemRecord full = item(QStringLiteral("Clip"), MediaItemType::video);
    full.mimeType = QStringLiteral("video/mp4");
    full.widthPx = 1280;
    full.heightPx = 720;
    full.durationMs = 95000;
    full.sizeBytes = 5242880;
    full.createdAt = QDateTime(QDate(2026, 12, 12), QTime(12, 0)).toMSecsSinceEpoch();
    props = ds4MediaProperties(full);
    QStringList shown;
    // Each row is flattened to "label=value", plus "(mono)" for monospaced rows, so the whole list
    // compares in one expectation.
    for (const Ds4MediaProperty &p : props)
        shown << p.label + u'=' + p.value + (p.monospaced ? QStringLiteral("(mono)") : QString());
    EXPECT_EQ(shown, (QStringList{"Name=Clip", "Type=MP4", "Resolution=1280×720(mono)", "Duration=01:35(mono)",
                                  "Size=5.0 MB(mono)", "Added=12 Dec 2026"}));
}

TEST(MediaLabels, Subtitles)
{
    // Without a count only the section title is returned, and even a given query is left out.
    EXPECT_EQ(ds4MediaSubtitle(std::nullopt, QStringLiteral("x"), MediaActivitySection::images),
              QStringLiteral("Images"));
    // The item noun follows the section ("video", "image", "items") and is singular only for
    // exactly 1.
    EXPECT_EQ(ds4MediaSubtitle(1, {}, MediaActivitySection::videos), QStringLiteral("Videos · 1 video"));
    EXPECT_EQ(ds4MediaSubtitle(2, {}, MediaActivitySection::all), QStringLiteral("All Media · 2 items"));
    // A whitespace-only query is ignored, so this reads like a plain count.
    EXPECT_EQ(ds4MediaSubtitle(1, QStringLiteral("  "), MediaActivitySection::images),
              QStringLiteral("Images · 1 image"));
    // The recent section adds "newest first" after the count, which is grouped like
    // mediaCountLabel.
    EXPECT_EQ(ds4MediaSubtitle(1200, {}, MediaActivitySection::recent),
              QStringLiteral("Recent · 1,200 items · newest first"));
    // A real query is trimmed, quoted and counted as matches, with "match" for exactly 1.
    EXPECT_EQ(ds4MediaSubtitle(3, QStringLiteral("  sun "), MediaActivitySection::all),
              QStringLiteral("All Media · 3 matches for “sun”"));
    EXPECT_EQ(ds4MediaSubtitle(1, QStringLiteral("sun"), MediaActivitySection::all),
              QStringLiteral("All Media · 1 match for “sun”"));
    // Selected names are joined in list order with ", ".
    EXPECT_EQ(ds4SelectionNames({item("A"), item("B")}), QStringLiteral("A, B"));
}

// The title counts the item being imported, capped at the total. So completed 2 of 5 reads
// "Importing 3 of 5" with value 2/5 = 0.4, while 5 of 5 stays "5 of 5". A total of 0 gives the
// generic title and no value, even when completed is above it, so no division by zero arises.
TEST(MediaLabels, ImportProgressNeverFailsWithoutATotal)
{
    const struct {
        int completed, total;
        const char *title;
        std::optional<double> value;
    } cases[] = {{2, 5, "Importing 3 of 5", 0.4},
                 {5, 5, "Importing 5 of 5", 1.0},
                 {0, 1, "Importing 1 of 1", 0.0},
                 {0, 0, "Importing…", std::nullopt},
                 {3, 0, "Importing…", std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const core::MediaImportProgress p{c.completed, c.total, {}};
        EXPECT_EQ(mediaImportProgressTitle(p), QString::fromUtf8(c.title));
        EXPECT_EQ(mediaImportProgressValue(p), c.value);
    }
}

TEST(MediaLabels, DeleteWording)
{
    // The plan holds the items to delete and a use count per media key. "Used-key" matches
    // item("Used") because item() appends "-key".
    core::ExplorerMediaDeletePlan plan{{item("Free"), item("Used")}, {{QStringLiteral("Used-key"), 1}}};
    // Only the referenced item is named. A use count of 1 takes "slide" and any other count takes
    // "slides".
    EXPECT_EQ(mediaBlockedDeleteMessage(plan),
              QStringLiteral("Used is still referenced by 1 slide. Remove those slide references first."));
    plan.usageByKey[QStringLiteral("Used-key")] = 3;
    EXPECT_EQ(mediaBlockedDeleteMessage(plan),
              QStringLiteral("Used is still referenced by 3 slides. Remove those slide references first."));
    plan.usageByKey.clear();
    // With no usage left, the message says the item can be deleted.
    EXPECT_EQ(mediaBlockedDeleteMessage(plan), QStringLiteral("This media item can be deleted."));

    // Titles and result messages use "item" only for exactly 1; zero takes the plural.
    EXPECT_EQ(mediaBatchDeleteTitle(1), QStringLiteral("Delete 1 media item?"));
    EXPECT_EQ(mediaBatchDeleteTitle(2), QStringLiteral("Delete 2 media items?"));
    EXPECT_EQ(mediaBatchDeletedMessage(0), QStringLiteral("Deleted 0 media items from Media."));
    EXPECT_EQ(mediaBatchDeletedMessage(1), QStringLiteral("Deleted 1 media item from Media."));
    EXPECT_EQ(mediaSingleDeletedMessage(item("Sky"), 1), QStringLiteral("Deleted Sky from Media."));
    // A deleted count of 0 turns the single-item message into a failure notice instead of naming
    // the item.
    EXPECT_EQ(mediaSingleDeletedMessage(item("Sky"), 0), QStringLiteral("Media delete failed."));
    // The apply-all title follows the same rule: singular only for 1 slide.
    EXPECT_EQ(mediaApplyAllTitle(1), QStringLiteral("Apply to all 1 slide?"));
    EXPECT_EQ(mediaApplyAllTitle(3), QStringLiteral("Apply to all 3 slides?"));
}

// mediaRevealFolder returns the absolute path of the parent directory, so the file name itself
// never appears in the result.
TEST(MediaLabels, RevealOpensTheParentFolderOnly)
{
    const QString root = QDir::tempPath();
    // Whether or not the file exists, and whatever its name holds, the
    // answer is the folder it lies in.
    for (const QString &name :
         {QStringLiteral("gone.mp4"), QStringLiteral("--help.png"), QStringLiteral("a; rm -rf ~.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        // Comparing against QDir::absolutePath also checks that the result is an absolute,
        // normalised folder path.
        EXPECT_EQ(mediaRevealFolder(root + u'/' + name), QDir(root).absolutePath());
    }
    // A ".." segment is resolved, so "sub/../pic.png" lands directly in root.
    EXPECT_EQ(mediaRevealFolder(root + QStringLiteral("/sub/../pic.png")), QDir(root).absolutePath());
}

TEST(MediaLabels, TileWordsAndBinGeometry)
{
    MediaItemRecord clip = item(QStringLiteral("Clip"), MediaItemType::video);
    clip.durationMs = 95000;
    // The label joins the name, the kind word and the formatted duration when known. The status
    // text is added only when the flag is true, so the image below gets just "Sky, image".
    EXPECT_EQ(mediaSemanticLabel(clip, true, QStringLiteral("live on the Media layer")),
              QStringLiteral("Clip, video, 01:35, live on the Media layer"));
    EXPECT_EQ(mediaSemanticLabel(item("Sky"), false, QStringLiteral("x")), QStringLiteral("Sky, image"));
    // The tooltip adds the double-click hint only when the flag is set.
    EXPECT_EQ(mediaTileTooltip(clip, false), QStringLiteral("Clip"));
    EXPECT_EQ(mediaTileTooltip(clip, true), QStringLiteral("Clip · double-click to use as the slide background"));

    // A stored 100 shows as 128 (160 with templates); closed, the bar.
    EXPECT_EQ(mediaBinTargetHeight(true, 100, false), 128);
    EXPECT_EQ(mediaBinTargetHeight(true, 100, true), 160);
    // A stored height above the shown minimum, such as 250, is kept as is. With the bin closed,
    // the stored value and the templates flag are ignored and 32 is returned.
    EXPECT_EQ(mediaBinTargetHeight(true, 250, true), 250);
    EXPECT_EQ(mediaBinTargetHeight(false, 250, true), 32);
    // Dragging 40 px up from a shown 128 asks for 168.
    EXPECT_EQ(mediaBinDraggedHeight(100, false, -40), 168);
    // Dragging starts from the shown height and subtracts the delta, so upward (negative) moves
    // grow the bin. Stored 200 is above the minimum, so 200 − 30 gives 170.
    EXPECT_EQ(mediaBinDraggedHeight(200, false, 30), 170);

    // The search width follows the bin width between limits: 100 gives 64, 200 gives 112, and 900
    // stops at 160.
    EXPECT_EQ(mediaBinSearchWidth(100), 64);
    EXPECT_EQ(mediaBinSearchWidth(200), 112);
    EXPECT_EQ(mediaBinSearchWidth(900), 160);
    // The flag flips between widths 299 and 300: true below 300 and false at 300, with the width
    // part 160 in both cases. Narrower bins give smaller widths: 150 → 90 and 80 → 20.
    EXPECT_EQ(templateBinActionsFit(299), (TemplateBinActionsFit{160, true}));
    EXPECT_EQ(templateBinActionsFit(80), (TemplateBinActionsFit{20, true}));
    EXPECT_EQ(templateBinActionsFit(300), (TemplateBinActionsFit{160, false}));
    EXPECT_EQ(templateBinActionsFit(150), (TemplateBinActionsFit{90, true}));
}

} // namespace
} // namespace tavix::shell

/*
 * Tests the media thumbnail widget and the media picker dialog. Ds4MediaThumbnail is checked for
 * what it draws for each item: the picture, a glyph when the file or a video's thumbnail is
 * missing or unreadable, and badges while a restore is still downloading the file or when the file
 * was not in the backup. The badges switch as MediaPresence and the MediaRestoreState callbacks
 * change. The picker tests check that only items of the asked type are listed, with an empty-state
 * text otherwise. They also check that showDs4MediaPicker returns the chosen item, an answer with
 * no item for the from-computer button, or nothing on cancel.
 */
#include "core/media/media_presence.h"
#include "core/view/media_picker.h"
#include "core/view/media_thumbnail.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

namespace {

// The display name is set to the key, so tile names and tooltips can be predicted from the key
// alone.
MediaItemRecord record(const QString &key, MediaItemType type, const QString &file,
                       std::optional<QString> thumbnail = std::nullopt)
{
    MediaItemRecord r;
    r.mediaKey = key;
    r.type = type;
    r.filePath = file;
    r.displayName = key;
    r.thumbnailPath = thumbnail;
    return r;
}

} // namespace

TEST(MediaThumbnail, ChoosesPictureGlyphOrBadge)
{
    test::TempDataDir tmp;
    test::FakeClock clock;
    MediaPresence presence(clock);
    // A real 40 x 20 image is saved twice, once as a picture and once as a video thumbnail, so
    // both load successfully.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString picture = tmp.filePath("p.png");
    ASSERT_TRUE(img.save(picture));
    const QString thumb = tmp.filePath("t.png");
    ASSERT_TRUE(img.save(thumb));

    QSet<QString> awaited;
    QSet<QString> notInBackup;
    // Both callbacks read the sets by reference, so the test can change the restore state later
    // without building a new MediaRestoreState.
    MediaRestoreState restore{[&](const QString &p) { return awaited.contains(p); },
                              [&](const QString &p) { return notInBackup.contains(p); }};
    using S = Ds4MediaThumbnail::Shows;
    const struct {
        const char *name;
        MediaItemRecord item;
        S shows;
    } cases[] = {
        {"picture", record("a", MediaItemType::image, picture), S::picture},
        {"deleted picture", record("b", MediaItemType::image, tmp.filePath("gone.png")), S::glyph},
        {"video with thumbnail", record("c", MediaItemType::video, tmp.filePath("v.mp4"), thumb), S::picture},
        {"video without thumbnail", record("d", MediaItemType::video, tmp.filePath("v.mp4")), S::glyph},
        {"unreadable picture", record("e", MediaItemType::image, tmp.write("bad.png", "nope")), S::glyph},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case, glyph included, must still paint something that grab can return.
        Ds4MediaThumbnail w(c.item, 100, nullptr, presence, restore);
        w.resize(100, 64);
        EXPECT_EQ(w.shows(), c.shows);
        EXPECT_FALSE(w.grab().isNull());
    }

    // A restore still downloading the file; then the file arrives.
    const QString later = tmp.filePath("later.png");
    Ds4MediaThumbnail w(record("f", MediaItemType::image, later), 100, nullptr, presence, restore);
    w.resize(160, 90);
    // The widget already exists when the path becomes pending, so it must follow later presence
    // changes, not only its state at construction.
    awaited = {later};
    presence.markPending({later});
    EXPECT_EQ(w.shows(), S::downloadingBadge);
    EXPECT_FALSE(w.compactBadge());
    awaited.clear();
    // The download ends, but the backup lacked the file: the badge switches to not in backup.
    notInBackup = {later};
    presence.markArrived(later);
    EXPECT_EQ(w.shows(), S::notInBackupBadge);
    ASSERT_TRUE(img.save(later));
    // The file is now saved, and one second lets the disk check find it, so the picture replaces
    // the badge.
    clock.advance(1000);
    EXPECT_EQ(w.shows(), S::picture);
    // At 160 x 90 the badge was full size; at 120 x 60 it turns compact.
    w.resize(120, 60);
    EXPECT_TRUE(w.compactBadge());
}

TEST(MediaPicker, ListsOnlyTheTypeAskedFor)
{
    const QList<MediaItemRecord> items{record("image_1", MediaItemType::image, "/nope/1.png"),
                                       record("video_1", MediaItemType::video, "/nope/1.mp4")};
    // The file paths do not exist, which does not matter here: only the listing and the names are
    // checked.
    Ds4MediaPickerDialog videos(MediaItemType::video, items);
    EXPECT_EQ(videos.windowTitle(), "Choose motion");
    EXPECT_NE(videos.findChild<QWidget *>("ds4-media-pick-video_1"), nullptr);
    EXPECT_EQ(videos.findChild<QWidget *>("ds4-media-pick-image_1"), nullptr);
    // Each tile is named ds4-media-pick- plus the media key, and its tooltip joins the display
    // name and the type.
    EXPECT_EQ(videos.findChild<QWidget *>("ds4-media-pick-video_1")->toolTip(), "video_1, video");

    // A list holding only items of the other type counts as empty and shows the empty-state text.
    Ds4MediaPickerDialog none(MediaItemType::video, {items[0]});
    auto *empty = none.findChild<QLabel *>("ds4-media-picker-empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "No videos in the media library yet");
    Ds4MediaPickerDialog images(MediaItemType::image, {});
    EXPECT_EQ(images.windowTitle(), "Choose image");
    EXPECT_EQ(images.findChild<QLabel *>("ds4-media-picker-empty")->text(), "No images in the media library yet");
}

TEST(MediaPicker, AnswersWithTheItemTheComputerOrNothing)
{
    const QList<MediaItemRecord> items{record("image_1", MediaItemType::image, "/nope/1.png")};
    // A tile click answers with that item, the from-computer button answers with no item, and
    // cancel gives no answer at all.
    const struct {
        const char *click;
        bool answered;
        bool withItem;
    } cases[] = {
        {"ds4-media-pick-image_1", true, true},
        {"ds4-media-picker-from-computer", true, false},
        {"ds4-media-picker-cancel", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.click);
        // Clicks once the dialog is up (exec() shows it a moment later);
        // gives up after a while so a broken dialog fails instead of hanging.
        QTimer poll;
        int tries = 0;
        // showDs4MediaPicker blocks until the dialog closes, so the clicks come from this timer
        // running inside the dialog's event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<Ds4MediaPickerDialog *>(QApplication::activeModalWidget());
            // 300 ticks at 10 ms is about three seconds before the dialog is closed and the case
            // is failed.
            if (++tries > 300) {
                if (dialog)
                    dialog->done(QDialog::Rejected);
                ADD_FAILURE() << "no dialog or no reaction";
                poll.stop();
                return;
            }
            if (!dialog || !dialog->isVisible())
                return;
            auto *target = dialog->findChild<QWidget *>(c.click);
            if (!target)
                return;
            // The click at (5, 5) is in the target's own coordinates, so it lands inside the
            // target.
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, 5));
        });
        poll.start(10);
        const auto answer = showDs4MediaPicker(nullptr, MediaItemType::image, items);
        EXPECT_EQ(answer.has_value(), c.answered);
        if (answer) {
            EXPECT_EQ(answer->item.has_value(), c.withItem);
        }
        if (answer && answer->item) {
            EXPECT_EQ(answer->item->mediaKey, "image_1");
        }
    }
}

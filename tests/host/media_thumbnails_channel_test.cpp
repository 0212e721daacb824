/*
 * Tests QtMediaThumbnailsChannel against real media fixtures and a temporary data folder.
 * generateVideoThumbnail is expected to create missing folders, write or replace a PNG at the
 * given path whatever its extension, and answer that path. The PNG's size must fit within 640 by
 * 360. For absent, blank or unusable input it answers nothing and writes no file. pickImageFile
 * blocks in a modal file dialog, so its test drives that dialog from a polling timer.
 */
#include "host/media_thumbnails_channel.h"
#include "support/temp_data_dir.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::host;

namespace {

// The media fixtures of the core tests, made by tests/core/media/data/make_fixtures.sh.
QString fixture(const QString &name)
{
    // TAVIX_TEST_SOURCE_DIR is a string-literal macro, and it is joined with the relative path at
    // compile time.
    return QStringLiteral(TAVIX_TEST_SOURCE_DIR "/../core/media/data/") + name;
}

} // namespace

// Each case names a fixture and the exact PNG size expected. All of them fit within 640 by 360:
// 640x360, 320x240 and the portrait 90x160.
TEST(MediaThumbnailsChannel, WritesAnUprightPngFittedInto640By360)
{
    test::TempDataDir tmp;
    QtMediaThumbnailsChannel channel;
    const struct {
        const char *video;
        QSize size;
    } cases[] = {
        {"full_hd.mp4", {640, 360}},
        {"qvga.mp4", {320, 240}},
        {"portrait.mp4", {90, 160}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.video);
        // A folder that does not exist yet; a name whose extension is not png.
        const QString out = tmp.filePath(QString("new/folder/%1.thumb").arg(c.video));
        EXPECT_EQ(channel.generateVideoThumbnail(fixture(c.video), out), out);
        QImage png;
        // The load forces the "PNG" format, so success shows the content is PNG whatever the
        // extension says.
        ASSERT_TRUE(png.load(out, "PNG"));
        EXPECT_EQ(png.size(), c.size);
    }
    // An existing file is replaced.
    const QString out = tmp.write("existing.png", "old bytes");
    EXPECT_EQ(channel.generateVideoThumbnail(fixture("qvga.mp4"), out), out);
    EXPECT_EQ(QImage(out).size(), QSize(320, 240));
}

TEST(MediaThumbnailsChannel, AnswersNothingWithoutAVideo)
{
    test::TempDataDir tmp;
    QtMediaThumbnailsChannel channel;
    const QString out = tmp.filePath("out/t.png");
    // Each row lacks something usable. An absent value or one made only of whitespace counts as
    // missing, and so do an unreadable file, a file with only sound, and a path that does not
    // exist.
    const struct {
        const char *name;
        std::optional<QString> video;
        std::optional<QString> output;
    } cases[] = {
        {"absent video", std::nullopt, out},
        {"blank video", QString("   "), out},
        {"absent output", fixture("qvga.mp4"), std::nullopt},
        {"blank output", fixture("qvga.mp4"), QString(" \n")},
        {"not a video", fixture("corrupt.mp4"), out},
        {"sound only", fixture("tone.wav"), out},
        {"missing file", tmp.filePath("none.mp4"), out},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(channel.generateVideoThumbnail(c.video, c.output).has_value());
        // Every row shares the same output path. This check therefore shows no row left even a
        // partial file behind.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST(MediaThumbnailsChannel, PickImageFileAnswersThePathOrNothing)
{
    test::TempDataDir tmp;
    const QString picture = tmp.write("Pictures/photo.heic", "heic bytes");
    QtMediaThumbnailsChannel channel;
    // The same dialog flow runs twice: once choosing the file, once cancelling.
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        // pickImageFile does not return until the dialog closes. A timer that fires inside the
        // dialog's own loop is the only way to act on it, and a fresh one per pass starts
        // unstopped.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // The timer can fire before the dialog is up or visible. Returning keeps it polling
            // every 10 ms.
            if (!dialog || !dialog->isVisible())
                return;
            // The timer is stopped before acting, so the handler cannot run again while the dialog
            // is closing.
            poll.stop();
            EXPECT_EQ(dialog->windowTitle(), "Select Image");
            EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Add Image");
            if (choose) {
                dialog->setDirectory(QFileInfo(picture).absolutePath());
                dialog->selectFile(picture);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        poll.start(10);
        const auto answer = channel.pickImageFile();
        // A chosen file is answered as its canonical path, and a cancelled dialog answers nothing.
        EXPECT_EQ(answer, choose ? std::optional<QString>(QFileInfo(picture).canonicalFilePath()) : std::nullopt);
    }
}

/*
 * Tests the media storage layer. It covers how sanitizeMediaStem turns a name into a usable file
 * stem, where MediaStorageService puts its folders under the support directory, how copies are
 * named so that none overwrites another, and that deletion removes files only inside the media
 * root. Each fixture test gets a fresh temporary data directory, with sources written to an
 * outside folder beside the managed tree.
 */
#include "core/errors.h"
#include "core/media/media_storage.h"
#include "media_fixtures.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

TEST(SanitizeMediaStem, CleansNames)
{
    // Per these cases, each run of blanks becomes one underscore and other punctuation and
    // non-ASCII letters are dropped. Dots and dashes stay, repeated underscores collapse, and
    // underscores at the ends go. An empty result becomes media.
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"  My Clip (final)!!  ", "My_Clip_final"},
        {"___", "media"},
        {"", "media"},
        {"   ", "media"},
        {"a..b", "a..b"},
        {".hidden", ".hidden"},
        {"Café", "Caf"},
        {"a  --  b", "a_--_b"},
        {"x__y", "x_y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(sanitizeMediaStem(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
}

struct MediaStorageFixture : ::testing::Test {
    test::TempDataDir tmp;
    MediaStorageService storage{tmp.filePath("support")};
    QString source(const QString &name, const QByteArray &bytes = "bytes")
    {
        return tmp.write("outside/" + name, bytes);
    }
};

TEST_F(MediaStorageFixture, FoldersAreMadeOnDemand)
{
    const QString root = storage.mediaRootDirectory();
    // The root is absolute and sits at support/media under the temporary directory.
    EXPECT_EQ(root, QDir(tmp.filePath("support/media")).absolutePath());
    for (auto [type, folder] : {std::pair{MediaItemType::image, "images"},
                                {MediaItemType::video, "videos"},
                                {MediaItemType::audio, "audio"}}) {
        SCOPED_TRACE(folder);
        const QString dir = storage.managedDirectoryForType(type);
        EXPECT_EQ(dir, root + "/" + folder);
        // Asking for a type's folder creates it if needed.
        EXPECT_TRUE(QFileInfo(dir).isDir());
    }
    EXPECT_TRUE(QFileInfo(storage.thumbnailDirectory()).isDir());
}

TEST_F(MediaStorageFixture, CopiesNeverOverwrite)
{
    const QString src = source("Intro.MOV", "first");
    const QString a = storage.copyIntoManagedStorage(src, std::nullopt, MediaItemType::video);
    const QString b = storage.copyIntoManagedStorage(src, std::nullopt, MediaItemType::video);
    // The first copy keeps the stem and lowercases the extension. The second finds Intro.mov taken
    // and gets the suffix _2.
    EXPECT_EQ(QFileInfo(a).fileName(), "Intro.mov");
    EXPECT_EQ(QFileInfo(b).fileName(), "Intro_2.mov");
    EXPECT_EQ(test::TempDataDir::read(a), "first");
    // The source is copied, not moved, and the copy holds the same bytes.
    EXPECT_EQ(test::TempDataDir::read(src), "first");

    // A blank preferred name falls back to the source's name; a real one wins.
    const QString c = storage.copyIntoManagedStorage(src, QStringLiteral("   "), MediaItemType::video);
    EXPECT_EQ(QFileInfo(c).fileName(), "Intro_3.mov");
    const QString d = storage.copyIntoManagedStorage(src, QStringLiteral(" Opening Song.MP4 "), MediaItemType::video);
    // The trimmed, sanitized preferred name also decides the extension: .mp4 here, even though the
    // source is a .MOV.
    EXPECT_EQ(QFileInfo(d).fileName(), "Opening_Song.mp4");
}

TEST_F(MediaStorageFixture, CopyOfMissingSourceFails)
{
    EXPECT_THROW(storage.copyIntoManagedStorage(tmp.filePath("nope.png"), std::nullopt, MediaItemType::image),
                 FileSystemError);
}

TEST_F(MediaStorageFixture, DeletesOnlyInsideTheMediaRoot)
{
    const QString outside = source("keep.png");
    const QString managed = storage.copyIntoManagedStorage(outside, std::nullopt, MediaItemType::image);
    const QString thumb = tmp.write("support/media/thumbnails/t.png", "png");

    // A link inside the tree to a file outside, and a path that climbs out.
    const QString link = storage.managedDirectoryForType(MediaItemType::image) + "/link.png";
    // On Unix QFile::link makes a symbolic link. The assertion stops the test where no link can be
    // made.
    ASSERT_TRUE(QFile::link(outside, link));
    // Starts under images, but the three .. steps lead back out to tmp/outside/keep.png.
    const QString climbing = storage.mediaRootDirectory() + "/images/../../../outside/keep.png";

    storage.deleteManagedAsset(outside);
    storage.deleteManagedAsset(link);
    storage.deleteManagedAsset(climbing);
    // None of the three calls removed the outside file, whether named directly, through the link
    // or through the climbing path.
    EXPECT_TRUE(QFileInfo::exists(outside));

    storage.deleteManagedAsset(managed, thumb);
    EXPECT_FALSE(QFileInfo::exists(managed));
    EXPECT_FALSE(QFileInfo::exists(thumb));
    // Already gone, and a folder: nothing happens.
    storage.deleteManagedAsset(managed, storage.thumbnailDirectory());
    EXPECT_TRUE(QFileInfo(storage.thumbnailDirectory()).isDir());
}

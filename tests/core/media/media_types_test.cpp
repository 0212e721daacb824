/*
 * Tests the pure helpers for media types: type and MIME detection from a file extension, parsing
 * of stored type names, the shape of generated media keys, and the search text built for an item.
 * None of these tests touch the disk.
 */
#include "core/media/media_types.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tavix::core;

TEST(MediaTypes, TypeAndMimeByExtension)
{
    const struct {
        const char *path;
        MediaItemType type;
        const char *mime;
    } cases[] = {
        {"/x/clip.MKV", MediaItemType::video, "video/x-matroska"},
        {"/x/clip.mov", MediaItemType::video, "video/quicktime"},
        {"/x/clip.m4v", MediaItemType::video, "video/x-m4v"},
        {"/x/clip.webm", MediaItemType::video, "video/webm"},
        {"/x/song.mp3", MediaItemType::audio, "audio/mpeg"},
        {"/x/song.M4A", MediaItemType::audio, "audio/mp4"},
        {"/x/song.ogg", MediaItemType::audio, "audio/ogg"},
        {"/x/pic.jpeg", MediaItemType::image, "image/jpeg"},
        {"/x/pic.webp", MediaItemType::image, "image/webp"},
        {"/x/notes.txt", MediaItemType::image, "image/*"},
        {"/x/noextension", MediaItemType::image, "image/*"},
        {"/x/.mp4", MediaItemType::image, "image/*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(detectMediaType(c.path), c.type);
        EXPECT_EQ(detectMimeType(c.path, c.type), c.mime);
    }
    // Only the given type's table counts.
    EXPECT_EQ(detectMimeType("/x/a.png", MediaItemType::video), "video/*");
    EXPECT_EQ(detectMimeType("/x/a.mp4", MediaItemType::audio), "audio/*");
}

TEST(MediaTypes, StoredTypeNames)
{
    // Stored names are trimmed and matched whatever their case. An unknown name becomes image.
    EXPECT_EQ(mediaItemTypeFromStorage(" Video "), MediaItemType::video);
    EXPECT_EQ(mediaItemTypeFromStorage("AUDIO"), MediaItemType::audio);
    EXPECT_EQ(mediaItemTypeFromStorage("sticker"), MediaItemType::image);
    EXPECT_EQ(mediaItemTypeName(MediaItemType::audio), "audio");
}

TEST(MediaTypes, MediaKeyShape)
{
    // A key is the type name, the given time value, and a lowercase hex number of one to eight
    // digits.
    const QRegularExpression shape("^video_1700000000123456_[0-9a-f]{1,8}$");
    QSet<QString> keys;
    for (int i = 0; i < 20; ++i) {
        const QString key = generateMediaKey(MediaItemType::video, 1'700'000'000'123'456);
        EXPECT_TRUE(shape.match(key).hasMatch()) << key.toStdString();
        // The hex part has no leading zero unless it is a single digit.
        EXPECT_FALSE(key.section('_', 2).startsWith('0') && key.section('_', 2).size() > 1);
        keys.insert(key);
    }
    // Twenty keys made with the same time value must not all be equal, so the last part varies
    // between calls.
    EXPECT_GT(keys.size(), 1);
}

TEST(MediaTypes, MetadataText)
{
    // The text joins, with single spaces, the display name, the file names of the source and
    // managed paths (without their folders), the type name and the MIME type.
    EXPECT_EQ(buildMetadataText("Intro", "/home/a/Intro.MOV", "/data/media/videos/Intro.mov", MediaItemType::video,
                                "video/quicktime"),
              "Intro Intro.MOV Intro.mov video video/quicktime");
    // A blank MIME type is left out of the text.
    EXPECT_EQ(buildMetadataText("Pic", "/a/p.png", "/m/p.png", MediaItemType::image, "  "), "Pic p.png p.png image");
}

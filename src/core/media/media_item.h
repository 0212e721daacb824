#pragma once
// One media item of a library as the program passes it around: a row of
// media_items in plain form. The stored type names ("image", "video",
// "audio") are a stored format shared with the backup and the importers.
#include <QMetaType>
#include <QString>
#include <cstdint>
#include <optional>

namespace tavix::core {

// Named as stored. The capitalised spellings are aliases for code written
// against the first version of this header.
enum class MediaItemType { image, video, audio, Image = image, Video = video, Audio = audio };

// "image", "video" or "audio".
QString mediaItemTypeName(MediaItemType type);
// Trimmed and lower-cased: "video" and "audio" give those types, anything
// else (also empty) an image.
MediaItemType mediaItemTypeFromStorage(const QString &text);

struct MediaItemRecord {
    std::int64_t id = 0;
    QString mediaKey;
    MediaItemType type = MediaItemType::image;
    QString filePath;
    QString displayName;
    QString metadataText;
    std::optional<QString> sourcePath;
    std::optional<QString> mimeType;
    std::optional<std::int64_t> sizeBytes;
    std::optional<std::int64_t> widthPx;
    std::optional<std::int64_t> heightPx;
    std::optional<std::int64_t> durationMs;
    std::optional<QString> thumbnailPath;
    std::int64_t createdAt = 0;

    bool operator==(const MediaItemRecord &) const = default;
};

} // namespace tavix::core

Q_DECLARE_METATYPE(tavix::core::MediaItemRecord)

#pragma once
// What a file is, by its name: the media type and MIME type an import records,
// the media key that names an item across libraries and backups, and the text
// the media full-text search indexes.
#include "core/media/media_item.h"

#include <QString>
#include <cstdint>

namespace tavix::core {

// By lower-cased extension: video and audio extensions give those types,
// anything else (also no extension) an image.
MediaItemType detectMediaType(const QString &path);

// The MIME type of the path's extension within the given type's table; the
// type's wildcard ("video/*", "audio/*", "image/*") otherwise. Only the given
// type's table is consulted: a ".png" imported as a video is "video/*".
QString detectMimeType(const QString &path, MediaItemType type);

// "<type>_<time in us>_<random 32-bit hex>", the random part from the
// system's secure generator, lower-case hex without leading zeros.
QString generateMediaKey(MediaItemType type, std::int64_t nowUs);

// Display name, base name of the recorded source, base name of the managed
// file, type name and (when not blank) MIME type, joined by single blanks.
QString buildMetadataText(const QString &displayName, const QString &sourcePath, const QString &managedPath,
                          MediaItemType type, const QString &mimeType);

// The file-name filters of the open dialogs, e.g. {"png", "jpg", ...}.
QStringList imageExtensions();
QStringList videoExtensions();
QStringList audioExtensions();

} // namespace tavix::core

/*
 * Classifies files by lower-cased extension against three fixed tables (video, audio, image), each
 * pairing an extension with its MIME type. It also builds media keys and search text, and lists
 * each table's extensions without the dot. Every classification goes through extensionOf and a
 * linear lookup, so the tables alone decide the answers.
 */
#include "core/media/media_types.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <array>

namespace tavix::core {

namespace {

struct MimeEntry {
    const char *extension;
    const char *mime;
};

constexpr std::array kVideo{
    MimeEntry{".mp4", "video/mp4"},       MimeEntry{".mov", "video/quicktime"},  MimeEntry{".m4v", "video/x-m4v"},
    MimeEntry{".avi", "video/x-msvideo"}, MimeEntry{".mkv", "video/x-matroska"}, MimeEntry{".webm", "video/webm"},
};
constexpr std::array kAudio{
    MimeEntry{".mp3", "audio/mpeg"}, MimeEntry{".m4a", "audio/mp4"},   MimeEntry{".wav", "audio/wav"},
    MimeEntry{".aac", "audio/aac"},  MimeEntry{".flac", "audio/flac"}, MimeEntry{".ogg", "audio/ogg"},
};
constexpr std::array kImage{
    MimeEntry{".png", "image/png"},   MimeEntry{".jpg", "image/jpeg"}, MimeEntry{".jpeg", "image/jpeg"},
    MimeEntry{".webp", "image/webp"}, MimeEntry{".gif", "image/gif"},  MimeEntry{".bmp", "image/bmp"},
};

// The extension with its dot, lower-cased; empty when the name has none
// (a leading dot alone does not start an extension).
QString extensionOf(const QString &path)
{
    // Only the file name is searched, so a dot in a folder name never counts. "my.dir/clip" has no
    // extension, "Clip.MP4" gives ".mp4", and ".hidden" gives an empty string.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot).toLower() : QString();
}

template <std::size_t N> const char *lookup(const std::array<MimeEntry, N> &table, const QString &extension)
{
    // A linear scan that returns the first match, or nullptr when there is none. An empty
    // extension never matches, since every entry starts with a dot.
    for (const MimeEntry &e : table)
        if (extension == QLatin1String(e.extension))
            return e.mime;
    return nullptr;
}

template <std::size_t N> QStringList names(const std::array<MimeEntry, N> &table)
{
    QStringList out;
    for (const MimeEntry &e : table)
        out << QString::fromLatin1(e.extension + 1);
    return out;
}

} // namespace

MediaItemType detectMediaType(const QString &path)
{
    const QString ext = extensionOf(path);
    if (lookup(kVideo, ext))
        return MediaItemType::video;
    if (lookup(kAudio, ext))
        return MediaItemType::audio;
    // Image is the fallback, so ".txt" or a name with no extension is classified as an image; the
    // image table itself is never consulted here.
    return MediaItemType::image;
}

QString detectMimeType(const QString &path, MediaItemType type)
{
    const QString ext = extensionOf(path);
    const char *mime = nullptr;
    switch (type) {
    case MediaItemType::video:
        mime = lookup(kVideo, ext);
        break;
    case MediaItemType::audio:
        mime = lookup(kAudio, ext);
        break;
    case MediaItemType::image:
        mime = lookup(kImage, ext);
        break;
    }
    return mime ? QString::fromLatin1(mime) : mediaItemTypeName(type) + QStringLiteral("/*");
}

QString generateMediaKey(MediaItemType type, std::int64_t nowUs)
{
    // Example: a video at nowUs 1234 with the random value 0x00ab12cd gives "video_1234_ab12cd".
    const quint32 random = QRandomGenerator::system()->generate();
    return mediaItemTypeName(type) + QLatin1Char('_') + QString::number(nowUs) + QLatin1Char('_') +
           QString::number(random, 16);
}

QString buildMetadataText(const QString &displayName, const QString &sourcePath, const QString &managedPath,
                          MediaItemType type, const QString &mimeType)
{
    QStringList parts{displayName, QFileInfo(sourcePath).fileName(), QFileInfo(managedPath).fileName(),
                      mediaItemTypeName(type)};
    // A blank MIME type is left out entirely, while empty names still occupy a slot in the join.
    if (!mimeType.trimmed().isEmpty())
        parts << mimeType;
    return parts.join(QLatin1Char(' '));
}

QStringList imageExtensions()
{
    return names(kImage);
}
QStringList videoExtensions()
{
    return names(kVideo);
}
QStringList audioExtensions()
{
    return names(kAudio);
}

} // namespace tavix::core

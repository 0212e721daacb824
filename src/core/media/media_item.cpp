/*
 * Converts between MediaItemType and its stored text; unknown values in either direction map to
 * image.
 */
#include "core/media/media_item.h"

namespace tavix::core {

// Image breaks out to the return after the switch, so a value outside the enum also gives "image".
QString mediaItemTypeName(MediaItemType type)
{
    switch (type) {
    case MediaItemType::video:
        return QStringLiteral("video");
    case MediaItemType::audio:
        return QStringLiteral("audio");
    case MediaItemType::image:
        break;
    }
    return QStringLiteral("image");
}

MediaItemType mediaItemTypeFromStorage(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("video"))
        return MediaItemType::video;
    if (t == QLatin1String("audio"))
        return MediaItemType::audio;
    return MediaItemType::image;
}

} // namespace tavix::core

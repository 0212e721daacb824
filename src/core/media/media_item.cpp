#include "core/media/media_item.h"

namespace tavix::core {

QString mediaItemTypeName(MediaItemType type)
{
    switch (type) {
    case MediaItemType::Video:
        return QStringLiteral("video");
    case MediaItemType::Audio:
        return QStringLiteral("audio");
    case MediaItemType::Image:
        break;
    }
    return QStringLiteral("image");
}

MediaItemType mediaItemTypeFromStorage(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("video"))
        return MediaItemType::Video;
    if (t == QLatin1String("audio"))
        return MediaItemType::Audio;
    return MediaItemType::Image;
}

} // namespace tavix::core

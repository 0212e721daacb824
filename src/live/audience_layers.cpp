/*
 * Builds the overlay layer contents and keeps the live overlay state in AudienceLayerController.
 * Enum values map to fixed names, and unknown names map back to defaults. The content factories
 * trim text, shorten display names and stamp an activation token from the clock's microsecond
 * reading unless one is given. Every controller operation copies the current state, changes one
 * layer and hands the copy to publish(). publish() always drops the announcement, replaces the
 * state and emits changed().
 */
#include "live/audience_layers.h"

#include <algorithm>

namespace tavix::live {

namespace {

// The clock's reading in microseconds as decimal digits, so two contents built at the same reading
// get the same token.
QString timePart(const core::Clock &clock)
{
    return QString::number(clock.nowUs());
}

// The result has at most max characters: with max 48, a 60-character text keeps 45 characters plus
// "...". Only an empty input gives the fallback.
QString shortened(const QString &t, int max, const QString &fallback)
{
    QString name = t.size() <= max ? t : t.left(max - 3) + QStringLiteral("...");
    return name.isEmpty() ? fallback : name;
}

} // namespace

QString audienceMessagePositionName(AudienceMessagePositionPreset p)
{
    switch (p) {
    case AudienceMessagePositionPreset::topCenter:
        return QStringLiteral("topCenter");
    case AudienceMessagePositionPreset::center:
        return QStringLiteral("center");
    case AudienceMessagePositionPreset::bottomCenter:
        return QStringLiteral("bottomCenter");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("topCenter");
}

QString audienceMessageStyleName(AudienceMessageStylePreset s)
{
    switch (s) {
    case AudienceMessageStylePreset::standard:
        return QStringLiteral("standard");
    case AudienceMessageStylePreset::warning:
        return QStringLiteral("warning");
    case AudienceMessageStylePreset::subtle:
        return QStringLiteral("subtle");
    }
    return QStringLiteral("standard");
}

// Every value other than text is named "image".
QString audiencePropsLayerTypeName(AudiencePropsLayerType t)
{
    return t == AudiencePropsLayerType::text ? QStringLiteral("text") : QStringLiteral("image");
}

QString audiencePropPositionName(AudiencePropPositionPreset p)
{
    switch (p) {
    case AudiencePropPositionPreset::topLeft:
        return QStringLiteral("topLeft");
    case AudiencePropPositionPreset::topRight:
        return QStringLiteral("topRight");
    case AudiencePropPositionPreset::bottomLeft:
        return QStringLiteral("bottomLeft");
    case AudiencePropPositionPreset::bottomRight:
        return QStringLiteral("bottomRight");
    case AudiencePropPositionPreset::center:
        return QStringLiteral("center");
    }
    return QStringLiteral("bottomRight");
}

// Tries each preset's name in turn, so it reverses audiencePropPositionName; the comparison is
// case-sensitive.
AudiencePropPositionPreset audiencePropPositionPresetFromString(const QString &name)
{
    for (auto p : {AudiencePropPositionPreset::topLeft, AudiencePropPositionPreset::topRight,
                   AudiencePropPositionPreset::bottomLeft, AudiencePropPositionPreset::bottomRight,
                   AudiencePropPositionPreset::center})
        if (audiencePropPositionName(p) == name)
            return p;
    return AudiencePropPositionPreset::bottomRight;
}

// The text is trimmed before it is stored and shortened, so whitespace-only text is stored empty
// and gets the name "Audience Message". A given token is used as is; otherwise it is
// "audience_message:" plus the clock reading.
AudienceMessageLayerContent AudienceMessageLayerContent::fromText(const core::Clock &clock, const QString &text,
                                                                  AudienceMessagePositionPreset position,
                                                                  AudienceMessageStylePreset style,
                                                                  const std::optional<QString> &activationToken)
{
    const QString t = text.trimmed();
    return {t, shortened(t, 48, QStringLiteral("Audience Message")), position, style,
            activationToken.value_or(QStringLiteral("audience_message:") + timePart(clock))};
}

// An unset optional counts as empty. An image prop looks only at path, and a text prop only at
// text.
bool AudiencePropsLayerContent::hasRenderableContent() const
{
    if (type == AudiencePropsLayerType::image)
        return path && !path->trimmed().isEmpty();
    return text && !text->trimmed().isEmpty();
}

// mediaItemId, mediaKey and path stay unset. The display name is cut to 40 characters, falling
// back to "Text Prop".
AudiencePropsLayerContent AudiencePropsLayerContent::textProp(const core::Clock &clock, const QString &text,
                                                              const std::optional<QString> &activationToken,
                                                              AudiencePropPositionPreset position)
{
    const QString t = text.trimmed();
    AudiencePropsLayerContent c;
    c.text = t;
    c.type = AudiencePropsLayerType::text;
    c.displayName = shortened(t, 40, QStringLiteral("Text Prop"));
    c.position = position;
    c.activationToken = activationToken.value_or(QStringLiteral("audience_prop_text:") + timePart(clock));
    return c;
}

// Always placed topRight. The token carries the media key and the clock reading, so sending the
// same item again at a later reading gives a new token. text stays unset, so whether the prop
// renders depends only on the item's file path.
AudiencePropsLayerContent AudiencePropsLayerContent::imageFromMediaItem(const core::Clock &clock,
                                                                        const core::MediaItemRecord &item)
{
    AudiencePropsLayerContent c;
    c.type = AudiencePropsLayerType::image;
    c.displayName = item.displayName;
    c.position = AudiencePropPositionPreset::topRight;
    c.activationToken = QStringLiteral("audience_prop_image:") + item.mediaKey + QLatin1Char(':') + timePart(clock);
    c.mediaItemId = item.id;
    c.mediaKey = item.mediaKey;
    c.path = item.filePath;
    return c;
}

// Mute wins over volume. Otherwise volume is clamped, so 1.4 gives 1.0 and -0.2 gives 0.0.
double AudienceMediaLayerContent::effectiveVolume() const
{
    return muted ? 0.0 : std::clamp(volume, 0.0, 1.0);
}

// The type is copied from the item, so it may be an image or a video. fit, loop, autoplay, muted
// and volume keep their defaults.
AudienceMediaLayerContent AudienceMediaLayerContent::fromMediaItem(const core::Clock &clock,
                                                                   const core::MediaItemRecord &item)
{
    AudienceMediaLayerContent c;
    c.mediaItemId = item.id;
    c.mediaKey = item.mediaKey;
    c.type = item.type;
    c.path = item.filePath;
    c.displayName = item.displayName;
    c.activationToken = QStringLiteral("audience_media:") + item.mediaKey + QLatin1Char(':') + timePart(clock);
    return c;
}

// The index is clamped before it is shown: index 7 of 5 gives "5/5", and -2 gives "1/5".
QString AudienceAnnouncementLayerContent::positionLabel() const
{
    if (slideCount <= 0)
        return QStringLiteral("0/0");
    return QString::number(std::clamp(slideIndex, 0, slideCount - 1) + 1) + QLatin1Char('/') +
           QString::number(slideCount);
}

AudienceLayerController::AudienceLayerController(const core::Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock)
{}

// Every publish clears the announcement, whatever the caller set. changed() fires even when the
// new state equals the old one.
void AudienceLayerController::publish(AudienceLayerState next)
{
    next.announcement.reset();
    m_state = std::move(next);
    emit changed();
}

// Blank text returns before publishing, so no signal fires. A shown message is always bottomCenter
// and forces the message layer visible.
void AudienceLayerController::showMessage(const QString &text, AudienceMessageStylePreset style)
{
    if (text.trimmed().isEmpty())
        return;
    AudienceLayerState s = m_state;
    s.message =
        AudienceMessageLayerContent::fromText(m_clock, text, AudienceMessagePositionPreset::bottomCenter, style);
    s.messageVisible = true;
    publish(std::move(s));
}

void AudienceLayerController::setMessageVisible(bool visible)
{
    AudienceLayerState s = m_state;
    s.messageVisible = visible;
    publish(std::move(s));
}

// Only the content is cleared; messageVisible keeps its value for the next message.
void AudienceLayerController::clearMessage()
{
    AudienceLayerState s = m_state;
    s.message.reset();
    publish(std::move(s));
}

void AudienceLayerController::clearProps()
{
    AudienceLayerState s = m_state;
    s.props.reset();
    publish(std::move(s));
}

void AudienceLayerController::clearMedia()
{
    AudienceLayerState s = m_state;
    s.media.reset();
    publish(std::move(s));
}

// Republishing the unchanged state is enough, because publish() resets the announcement.
void AudienceLayerController::clearAnnouncement()
{
    publish(m_state);
}

// The type is checked before the state is copied, so a rejected item publishes nothing and emits
// no signal.
bool AudienceLayerController::sendPropsImageItem(const core::MediaItemRecord &item)
{
    if (item.type != core::MediaItemType::image)
        return false;
    AudienceLayerState s = m_state;
    s.props = AudiencePropsLayerContent::imageFromMediaItem(m_clock, item);
    publish(std::move(s));
    return true;
}

// Accepts any item type, unlike sendPropsImageItem.
void AudienceLayerController::sendMediaItem(const core::MediaItemRecord &item)
{
    AudienceLayerState s = m_state;
    s.media = AudienceMediaLayerContent::fromMediaItem(m_clock, item);
    publish(std::move(s));
}

} // namespace tavix::live

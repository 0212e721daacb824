/*
 * Declares the value types for each overlay layer, their name mappings and the controller that
 * holds the current layers. Each content type compares field by field with a defaulted operator==.
 * AudienceLayerState holds one optional per layer, and an absent optional means the layer is off.
 * AudienceLayerController owns a single state, reads time from a clock it holds by reference, and
 * signals changed() after each update.
 */
#pragma once
// The overlay layers the operator puts above the live audience slide: media
// (full screen image or video), props (a corner image or text) and a message
// line. Activation tokens mark each new content so an output can tell a
// re-sent layer from a new one.
#include "core/clock.h"
#include "core/media/media_item.h"
#include "slides/presentation_frame.h"
#include "slides/slide_background.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace tavix::live {

enum class AudienceMessagePositionPreset { topCenter, center, bottomCenter };
enum class AudienceMessageStylePreset { standard, warning, subtle };
enum class AudiencePropsLayerType { image, text };
enum class AudiencePropPositionPreset { topLeft, topRight, bottomLeft, bottomRight, center };

QString audienceMessagePositionName(AudienceMessagePositionPreset p);
QString audienceMessageStyleName(AudienceMessageStylePreset s);
QString audiencePropsLayerTypeName(AudiencePropsLayerType t);
QString audiencePropPositionName(AudiencePropPositionPreset p);
// Exact names; anything else is bottomRight.
AudiencePropPositionPreset audiencePropPositionPresetFromString(const QString &name);

// text is the message shown; displayName is a short label for it.
struct AudienceMessageLayerContent {
    QString text;
    QString displayName;
    // The default is topCenter, but showMessage always passes bottomCenter.
    AudienceMessagePositionPreset position = AudienceMessagePositionPreset::topCenter;
    AudienceMessageStylePreset style = AudienceMessageStylePreset::standard;
    QString activationToken;

    // Whitespace-only text does not render.
    bool hasRenderableContent() const { return !text.trimmed().isEmpty(); }
    static AudienceMessageLayerContent fromText(const core::Clock &clock, const QString &text,
                                                AudienceMessagePositionPreset position,
                                                AudienceMessageStylePreset style,
                                                const std::optional<QString> &activationToken = std::nullopt);
    // The token takes part in equality, so the same text rebuilt with a new token compares
    // unequal.
    bool operator==(const AudienceMessageLayerContent &) const = default;
};

// text is used by text props; mediaItemId, mediaKey and path are filled for image props.
struct AudiencePropsLayerContent {
    std::optional<QString> text;
    AudiencePropsLayerType type = AudiencePropsLayerType::image;
    QString displayName;
    AudiencePropPositionPreset position = AudiencePropPositionPreset::topRight;
    QString activationToken;
    // Set from a media item by imageFromMediaItem; left unset by textProp.
    std::optional<std::int64_t> mediaItemId;
    std::optional<QString> mediaKey;
    std::optional<QString> path;

    bool hasRenderableContent() const;
    static AudiencePropsLayerContent textProp(const core::Clock &clock, const QString &text,
                                              const std::optional<QString> &activationToken,
                                              AudiencePropPositionPreset position);
    static AudiencePropsLayerContent imageFromMediaItem(const core::Clock &clock, const core::MediaItemRecord &item);
    bool operator==(const AudiencePropsLayerContent &) const = default;
};

struct AudienceMediaLayerContent {
    // 0 until filled from a media item.
    std::int64_t mediaItemId = 0;
    QString mediaKey;
    core::MediaItemType type = core::MediaItemType::image;
    QString path;
    QString displayName;
    QString activationToken;
    slides::SlideBackgroundImageFit fit = slides::SlideBackgroundImageFit::fill;
    bool loop = true;
    bool autoplay = true;
    // Muted with zero volume by default, so effectiveVolume() is 0 unless both are changed.
    bool muted = true;
    double volume = 0.0;

    double effectiveVolume() const;
    static AudienceMediaLayerContent fromMediaItem(const core::Clock &clock, const core::MediaItemRecord &item);
    bool operator==(const AudienceMediaLayerContent &) const = default;
};

struct AudienceAnnouncementLayerContent {
    QString presentationId;
    PresentationFrame frame;
    // May lie outside 0..slideCount-1; positionLabel clamps it when shown.
    int slideIndex = 0;
    int slideCount = 0;

    // "0/0" without slides, else the clamped 1-based index over the count.
    QString positionLabel() const;
    bool operator==(const AudienceAnnouncementLayerContent &) const = default;
};

struct AudienceLayerState {
    std::optional<AudienceMediaLayerContent> media;
    std::optional<AudiencePropsLayerContent> props;
    std::optional<AudienceMessageLayerContent> message;
    std::optional<AudienceAnnouncementLayerContent> announcement; // no operation fills it
    // Kept across clearMessage, so hiding outlives the content it hid.
    bool messageVisible = true;

    bool operator==(const AudienceLayerState &) const = default;
};

class AudienceLayerController : public QObject {
    Q_OBJECT
public:
    // The clock is kept by reference, so it must outlive the controller.
    explicit AudienceLayerController(const core::Clock &clock, QObject *parent = nullptr);

    // The reference stays valid, but each publish replaces what it refers to.
    const AudienceLayerState &state() const { return m_state; }

    void showMessage(const QString &text, AudienceMessageStylePreset style);
    void setMessageVisible(bool visible);
    void clearMessage();
    void clearProps();
    void clearMedia();
    void clearAnnouncement();
    // Only image items become props; false leaves the layer as it was.
    bool sendPropsImageItem(const core::MediaItemRecord &item);
    void sendMediaItem(const core::MediaItemRecord &item);

signals:
    // Emitted once per publish, including when nothing changed.
    void changed();

private:
    void publish(AudienceLayerState next);

    // Read for the activation tokens of new content.
    const core::Clock &m_clock;
    AudienceLayerState m_state;
};

} // namespace tavix::live

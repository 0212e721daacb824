#pragma once
// The media activity's actions that change slides or the audience output:
// use a picture or video as a slide's background (one slide, or every slide
// of the open deck) and send an item to the audience's media or props layer.
// Selection, imports and deletes are core's MediaActivityController.
//
// The slide a background goes to is the "target": while the scripture
// workspace is in front (its scratch deck is open, or its activity is
// selected) that is the active scripture template, and the template's look
// is also given to every slide of the scratch deck; otherwise it is the
// runtime's selected slide of the open deck.
//
// The scripture template comes from a function the program wires to the
// scripture module (which sits beside live, not below it).
//
// Threading: UI thread. Deck reads and writes come back by queued
// continuation; a future whose actions object died meanwhile is cancelled.
#include "core/media/media_item.h"
#include "live/audience_layers.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "slides/slide.h"
#include "slides/slides_repository.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace tavix::live {

// The deck id of the scripture workspace's scratch deck.
inline const QString kTransientScriptureDeckId = QStringLiteral("transient_scripture_deck");

// A copy of the slide whose background is the item, touched. Videos (by type,
// a positive duration, or a ".mp4", ".mov", ".m4v" or ".webm" path in any
// case) become the background video with the item's thumbnail as picture;
// pictures the background picture. Both fits fill; autoplay and loop on. A
// sound is no background: the slide comes back unchanged.
slides::Slide applyMediaToSlideBackground(const slides::Slide &slide, const core::MediaItemRecord &media);

struct MediaSlideTarget {
    QString deckId;
    slides::Slide slide;
};

class MediaActivityActions : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        slides::SlidesRepository *slides = nullptr;
        const ServiceWorkflowController *workflow = nullptr;
        const PresentationRuntimeController *runtime = nullptr;
        AudienceLayerController *audience = nullptr;
        // The transport's previewSelected.
        std::function<QFuture<void>()> refreshPreview;
        // Whether the shell shows the scripture activity.
        std::function<bool()> scriptureActivitySelected;
        // The active scripture template (its deck id and slide), waited for.
        std::function<QFuture<slides::DeckSlide>()> activeScriptureTemplate;
    };
    // Every pointer must outlive the actions.
    explicit MediaActivityActions(Dependencies deps, QObject *parent = nullptr);

    // The open deck is the scratch deck, or the scripture activity is in front.
    bool targetsScriptureTemplate() const;
    // The slide setAsBackground would change; none without one.
    QFuture<std::optional<MediaSlideTarget>> slideTarget();
    // 0 when the scripture template is the target, else the open deck's slide
    // count (0 without a deck).
    QFuture<int> deckSlideCount();

    // True when a slide was changed (always for the scripture template);
    // false, changing nothing, for a sound.
    QFuture<bool> setAsBackground(const core::MediaItemRecord &item);
    // Every slide of the open deck; false without a deck or slides, or for a sound.
    QFuture<bool> applyBackgroundToAllSlides(const core::MediaItemRecord &item);
    void sendToAudienceMediaLayer(const core::MediaItemRecord &item);
    // False, changing nothing, for an item that is not a picture.
    bool sendToAudiencePropsLayer(const core::MediaItemRecord &item);

private:
    QFuture<bool> setScriptureBackground(const core::MediaItemRecord &item);
    std::optional<QString> activeDeckId() const;
    // Refreshes the preview when the selected slide is one of these ids; the
    // future ends once it has.
    QFuture<void> refreshWhenSelected(const QStringList &slideIds, bool deckIsActive);

    Dependencies m_deps;
};

} // namespace tavix::live

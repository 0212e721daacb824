#pragma once
// The output window's reading of a "projector.configure" map. Every key
// tolerates a missing or mistyped value and falls back to its default; the
// reader never fails. Every configure carries the complete picture, so an
// absent key resets its field.
//
// The reader also bounds what one message can cost the window. Texts, lists
// and nesting are cut to the limits below, far above anything a real show
// sends, and each cut is logged; the display rectangle is clamped to what a
// window can be. A message past the limits still shows, shortened, instead
// of stalling the window for seconds or leaving it unable to paint.
#include "core/json.h"
#include "core/log.h"
#include "core/settings/general_settings.h"
#include "live/audience_layers.h"
#include "live/output_scene.h"
#include "live/stage_settings.h"
#include "slides/presentation_transition.h"
#include "slides/slide.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <optional>

namespace tavix::output {

// Bytes of UTF-8 in any one text (cut at a character boundary).
inline constexpr std::size_t kMaxConfigureTextBytes = 64 * 1024;
// Bytes of text in all of one configure, texts of 256 bytes or less (ids,
// names) aside; the live slide is read first, so a spent budget empties the
// other texts before its own.
inline constexpr std::size_t kMaxConfigureTotalTextBytes = 1024 * 1024;
// Entries of any list or map (a slide's elements among them).
inline constexpr std::size_t kMaxConfigureListItems = 2000;
// Slides in a preload list (the main window sends the next three).
inline constexpr std::size_t kMaxConfigurePreloadSlides = 16;
// Nesting below the message itself; deeper values are dropped.
inline constexpr int kMaxConfigureDepth = 32;
// X11 keeps window positions in 16 bits; no display is wider than this.
inline constexpr double kMaxDisplayCoordinate = 32767;
inline constexpr double kMaxDisplayExtent = 16384;

struct OutputConfigure {
    // Read before the rectangle is applied.
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> displayScaleFactor;
    bool applyDisplay = false;           // only the boolean true
    bool activateWindow = true;          // anything but the boolean false
    std::optional<QString> hostWindowId; // none keeps the earlier id

    QString screenName;
    QString title;
    QString subtitle;
    QString body;
    QString nextBody;
    QString statusLabel;
    QString activationToken;
    QString clockLabel;
    QString timerLabel;
    bool slidesLayerActive = false;
    live::StageDisplaySettings stageSettings;
    live::StageLook stageLook;
    QString overlayMessage;
    bool overlayVisible = false;
    live::RuntimeMessageVariant overlayVariant = live::RuntimeMessageVariant::info;
    live::PresentationTransition transition = live::PresentationTransition::fromPersistence(QString(), std::nullopt);
    std::optional<int> transitionDurationMs; // as sent; 0 means no transition
    core::PerformanceProfile performanceProfile = core::PerformanceProfile::balanced;
    bool diagnosticsEnabled = false;
    QString diagnosticsShortcut;
    std::optional<live::AudienceMediaLayerContent> mediaLayer;
    std::optional<live::AudiencePropsLayerContent> propsLayer;
    std::optional<live::AudienceMessageLayerContent> messageLayer;
    std::optional<live::AudienceAnnouncementLayerContent> announcementLayer;
    std::optional<slides::Slide> slide;
    QList<slides::Slide> preloadSlides;

    // The scene as the window sees it (ids and kind are not carried).
    live::ManagedOutputScene toScene(live::ManagedOutputRole role) const;
};

// clock mints the tokens a text prop without one gets; log receives a line
// for each configure that had to be cut.
OutputConfigure readOutputConfigure(const OJson &message, const core::Clock &clock,
                                    const core::Logger &log = core::defaultLogger());

// Exposed for tests: the single-key readers.
std::optional<double> configureAsDouble(const OJson *value);
live::StageLayoutPreset stageLayoutPresetFromString(const QString &text);
std::optional<live::AudienceMediaLayerContent> parseAudienceMediaLayer(const OJson &message);
std::optional<live::AudiencePropsLayerContent> parseAudiencePropsLayer(const OJson &message, const core::Clock &clock);
std::optional<live::AudienceMessageLayerContent> parseAudienceMessageLayer(const OJson &message,
                                                                           const core::Clock &clock);
std::optional<live::AudienceAnnouncementLayerContent> parseAudienceAnnouncementLayer(const OJson &message);

} // namespace tavix::output

/*
 * Turns runtime, layer, output and key state into what the output inspector shows, and forwards
 * its edits. The free functions are pure: inspectorLayers lists the five layers in fixed order,
 * the monitor and tally helpers map display state to chips, and the transition helpers clamp and
 * label durations. buildOutputInspectorData gathers these into one OutputInspectorData from an
 * OutputInspectorInputs snapshot. OutputInspectorController rebuilds that snapshot on every change
 * of its sources, emits changed() only when the data or transition differ, and sends transition
 * edits either to the scripture setter or to the active presentation's actions.
 */
#include "shell/output_inspector.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/utils.h"
#include "live/audience_layer_views.h"
#include "live/output_scene_derivation.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"

#include <QRegularExpression>
#include <algorithm>

namespace tavix::shell {

namespace {

const QString kGoLive = QStringLiteral("presentation.goLive");
const QString kToggleBlack = QStringLiteral("presentation.toggleBlack");
const QString kClearAll = QStringLiteral("presentation.clearAll");
// Id of the scratch scripture presentation, which shares the scripture transition.
const QString kScratchScripture = QStringLiteral("transient_scripture_presentation");

std::optional<QString> trimmed(const std::optional<QString> &text)
{
    return core::trimmedOrNone(text);
}

bool isFunctionKey(const QString &label)
{
    // Case-sensitive "F" and one or two digits: "F1" and "F12" match, "f5" and "F123" do not.
    static const QRegularExpression pattern(QStringLiteral("^F\\d{1,2}$"));
    return pattern.match(label).hasMatch();
}

QString slideLayerText(const live::PresentationFrame &frame, const std::optional<live::PresentationRef> &presentation)
{
    std::optional<QString> title;
    // The title is used only when the frame belongs to the open presentation.
    if (presentation && presentation->id == frame.presentationId)
        title = trimmed(presentation->title);
    QStringList parts;
    if (title)
        parts.append(*title);
    const std::optional<QString> name = trimmed(frame.slideName);
    // A name equal to the title is not repeated, and the label is added only without a title;
    // title "Sunday" and name "Verse 1" on a video slide give "Sunday · Verse 1 · video slide".
    if (name && name != title)
        parts.append(*name);
    if (!title)
        if (const auto label = trimmed(frame.label))
            parts.append(*label);
    if (frameIsVideoSlide(frame))
        parts.append(QStringLiteral("video slide"));
    return parts.isEmpty() ? QStringLiteral("Live slide") : parts.join(QStringLiteral(" · "));
}

QHash<QString, core::MediaItemRecord> byMediaKey(const QList<core::MediaItemRecord> &items)
{
    QHash<QString, core::MediaItemRecord> out;
    // Items without a key are left out; a later item with the same key replaces the earlier one.
    for (const auto &item : items)
        if (!item.mediaKey.isEmpty())
            out.insert(item.mediaKey, item);
    return out;
}

} // namespace

QString inspectorLayerName(InspectorLayerKind kind)
{
    switch (kind) {
    case InspectorLayerKind::messages:
        return QStringLiteral("Messages");
    case InspectorLayerKind::props:
        return QStringLiteral("Props");
    case InspectorLayerKind::announcements:
        return QStringLiteral("Announcements");
    case InspectorLayerKind::slide:
        return QStringLiteral("Slide");
    case InspectorLayerKind::media:
        return QStringLiteral("Media");
    }
    // Reached only for a value outside the enumerators; answers empty.
    return {};
}

QString inspectorLayerClearCommand(InspectorLayerKind kind)
{
    switch (kind) {
    case InspectorLayerKind::messages:
        return QStringLiteral("presentation.clearMessages");
    case InspectorLayerKind::props:
        return QStringLiteral("presentation.clearProps");
    case InspectorLayerKind::announcements:
        return QStringLiteral("presentation.clearAnnouncements");
    case InspectorLayerKind::slide:
        return QStringLiteral("presentation.clearSlide");
    case InspectorLayerKind::media:
        return QStringLiteral("presentation.clearMedia");
    }
    return {};
}

// Always five entries in fixed order: messages, props, announcements, slide, media. Text is set
// only for a layer that shows something, which isAnythingOnAir relies on.
QList<InspectorLayer> inspectorLayers(const live::AudienceLayerState &layers,
                                      const live::PresentationRuntimeState &runtime,
                                      const std::optional<live::PresentationRef> &presentation)
{
    QList<InspectorLayer> out;

    InspectorLayer messages{InspectorLayerKind::messages};
    // A message must be both set and visible; its text falls back to the display name, then
    // "Message".
    if (layers.message && layers.messageVisible)
        messages.text = trimmed(layers.message->text)
                            .value_or(trimmed(layers.message->displayName).value_or(QStringLiteral("Message")));
    out.append(messages);

    InspectorLayer props{InspectorLayerKind::props};
    // A prop counts whatever its visibility.
    if (layers.props)
        props.text =
            trimmed(layers.props->text).value_or(trimmed(layers.props->displayName).value_or(QStringLiteral("Prop")));
    out.append(props);

    // Announcements never get text here.
    out.append(InspectorLayer{InspectorLayerKind::announcements});

    InspectorLayer slide{InspectorLayerKind::slide};
    std::optional<live::PresentationFrame> frame;
    // The active audience scene's frame wins over the runtime's live content.
    if (const auto scene = runtime.activeAudienceScene())
        frame = scene->frame;
    else
        frame = runtime.liveContent;
    if (frame)
        slide.text = slideLayerText(*frame, presentation);
    out.append(slide);

    InspectorLayer media{InspectorLayerKind::media};
    if (layers.media) {
        media.text = trimmed(layers.media->displayName).value_or(QStringLiteral("Media"));
        media.isVideo = layers.media->type == core::MediaItemType::video;
    }
    out.append(media);
    return out;
}

bool frameIsVideoSlide(const live::PresentationFrame &frame)
{
    // A slide that does not decode is not a video slide.
    const std::optional<slides::Slide> slide = live::decodeSceneSlide(frame.slideJson);
    if (!slide)
        return false;
    // A non-blank background video path or any visible video element makes it one.
    if (trimmed(slide->background.videoPath))
        return true;
    return std::any_of(slide->elements.begin(), slide->elements.end(), [](const auto &element) {
        const auto *video = slides::elementAs<slides::VideoSlideElement>(element);
        return video && video->visible;
    });
}

std::optional<QString> inspectorLayerKey(const std::optional<QString> &primaryLabel,
                                         const QList<core::ShortcutBinding> &bindings)
{
    if (!primaryLabel)
        return std::nullopt;
    // A function-key primary label is returned as is. Otherwise the answer is the first binding
    // without modifiers whose upper-cased key is a function key, so primary "Ctrl+1" with bindings
    // Shift+F3 and f4 gives "F4". Without a primary label the answer is none, whatever the
    // bindings.
    if (isFunctionKey(*primaryLabel))
        return primaryLabel;
    for (const auto &binding : bindings) {
        const auto &k = binding.keystroke;
        if (k.control || k.alt || k.shift || k.meta)
            continue;
        const QString key = k.keyId.toUpper();
        if (isFunctionKey(key))
            return key;
    }
    return std::nullopt;
}

std::optional<live::ManagedOutputScene> previewSceneFor(const std::optional<live::PresentationFrame> &previewContent,
                                                        const QHash<QString, core::MediaItemRecord> &mediaByKey)
{
    if (!previewContent)
        return std::nullopt;
    // A scratch state holding only the preview as live content lets the audience derivation build
    // the preview's scene with empty layers.
    live::PresentationRuntimeState scratch;
    scratch.liveContent = previewContent;
    auto scene = live::deriveAudienceOutputScene(scratch, QString(), live::AudienceLayerState(), QString());
    if (!scene)
        return std::nullopt;
    return withMediaPathsResolved(*scene, mediaByKey);
}

QString transitionSecondsLabel(int durationMs)
{
    // Two decimals, then trailing zeros and a bare point are cut: 1500 gives "1.50" then "1.5 s",
    // 2000 gives "2 s", 100 gives "0.1 s".
    QString text = QString::number(durationMs / 1000.0, 'f', 2);
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    const auto match = trailing.match(text);
    if (match.hasMatch())
        text.truncate(match.capturedStart());
    return text + QStringLiteral(" s");
}

QString inspectorTransportCaption(const std::optional<QString> &blackKey,
                                  const std::optional<InspectorTransition> &transition)
{
    QString caption = QStringLiteral("Black: hold 1 s");
    if (blackKey)
        caption += QStringLiteral(" · ") + *blackKey;
    if (!transition)
        return caption;
    const live::PresentationTransition &t = transition->transition;
    QString type = live::presentationTransitionTypeLabel(t.type);
    // A cut shows no duration; the other types show the clamped one.
    if (t.type != live::PresentationTransitionType::cut)
        type += QLatin1Char(' ') + transitionSecondsLabel(shownTransitionDuration(t.durationMs));
    return caption + QStringLiteral("   Transition: ") + type;
}

int shownTransitionDuration(int durationMs)
{
    // Durations outside the operator range are shown clamped to its bounds.
    return std::clamp(durationMs, kOperatorTransitionMinMs, kOperatorTransitionMaxMs);
}

QList<int> transitionDurationChoices(int durationMs)
{
    // The presets, plus the current shown value when it is not one of them, sorted ascending.
    QList<int> values(std::begin(kTransitionDurationPresets), std::end(kTransitionDurationPresets));
    const int current = shownTransitionDuration(durationMs);
    if (!values.contains(current))
        values.append(current);
    std::sort(values.begin(), values.end());
    return values;
}

QString clearAllCaption(const std::optional<QString> &key)
{
    return key ? QStringLiteral("Clear all: hold 1 s · ") + *key + QStringLiteral(" ×2")
               : QStringLiteral("Clear all: hold 1 s or press twice");
}

MonitorTally monitorTally(InspectorMonitorState state, bool hasProblem, InspectorTally openChip)
{
    // Live lights both values, and standby passes openChip as the first. A closed or unassigned
    // monitor gives off over standby with a problem, and nothing over no signal without one.
    // Preview and empty fall through to nothing over standby.
    switch (state) {
    case InspectorMonitorState::live:
        return {InspectorTally::live, InspectorTally::live};
    case InspectorMonitorState::standby:
        return {openChip, InspectorTally::standby};
    case InspectorMonitorState::closed:
    case InspectorMonitorState::unassigned:
        if (hasProblem)
            return {InspectorTally::off, InspectorTally::standby};
        return {std::nullopt, InspectorTally::noSignal};
    case InspectorMonitorState::preview:
    case InspectorMonitorState::empty:
        break;
    }
    return {std::nullopt, InspectorTally::standby};
}

InspectorMonitorState audienceMonitorState(bool hasDisplay, bool windowOpen, bool hasScene)
{
    // Checked in order: no display, then a closed window, then whether a scene is out.
    if (!hasDisplay)
        return InspectorMonitorState::unassigned;
    if (!windowOpen)
        return InspectorMonitorState::closed;
    return hasScene ? InspectorMonitorState::live : InspectorMonitorState::standby;
}

InspectorMonitorState stageMonitorState(bool hasDisplay, bool windowOpen)
{
    if (!hasDisplay)
        return InspectorMonitorState::unassigned;
    // The stage monitor has no live state here.
    return windowOpen ? InspectorMonitorState::standby : InspectorMonitorState::closed;
}

std::optional<QString> outputProblem(const std::optional<QString> &outputError,
                                     const std::optional<QString> &detectionError, bool hasDisplay)
{
    // The output error wins; the detection error counts only when there is no display; a blank
    // text becomes none.
    std::optional<QString> text = outputError;
    if (!text && !hasDisplay)
        text = detectionError;
    return trimmed(text);
}

std::optional<InspectorTransition> inspectorTransitionFor(core::ActivityId activity,
                                                          const live::PresentationRef &presentation,
                                                          const std::optional<live::PresentationTransition> &scripture)
{
    // The scripture activity always uses the scripture transition, marked as such, and none when
    // there is none.
    if (activity == core::ActivityId::scripture)
        return scripture ? std::optional(InspectorTransition{*scripture, true}) : std::nullopt;
    if (presentation.kind == live::PresentationKind::none)
        return std::nullopt;
    // The scratch scripture presentation does the same outside the scripture activity.
    if (presentation.id == kScratchScripture)
        return scripture ? std::optional(InspectorTransition{*scripture, true}) : std::nullopt;
    return InspectorTransition{presentation.transition, false};
}

bool isLogoShowing(const live::AudienceLayerState &layers, const QList<core::MediaItemRecord> &recentMedia)
{
    // The first image among the recent items is taken as the logo; it shows when the media layer
    // holds that item's id.
    const auto logo = std::find_if(recentMedia.begin(), recentMedia.end(),
                                   [](const auto &item) { return item.type == core::MediaItemType::image; });
    return logo != recentMedia.end() && layers.media && layers.media->mediaItemId == logo->id;
}

OutputInspectorData buildOutputInspectorData(const OutputInspectorInputs &in)
{
    const TavixRightPanelViewData &panel = in.rightPanel;
    OutputInspectorData d;
    d.audienceScene = panel.audienceScene;
    // Media paths are looked up only when the preview may show a video.
    d.previewScene = previewSceneFor(in.runtime.previewContent);
    if (d.previewScene && sceneMayShowVideo(*d.previewScene))
        d.previewScene = previewSceneFor(in.runtime.previewContent, byMediaKey(in.managedMedia));
    d.stageScene = panel.stageScene;
    d.audienceDisplay = in.outputs.displayForRole(live::ManagedOutputRole::audience);
    d.stageDisplay = in.outputs.displayForRole(live::ManagedOutputRole::stage);
    d.selectedRole = panel.selectedRole;
    const bool audience = panel.selectedRole == live::ManagedOutputRole::audience;
    // The panel's ratio applies only to the audience; otherwise 16:9.
    d.audienceAspectRatio = audience ? panel.monitorAspectRatio : 16.0 / 9.0;
    // Progress is set, clamped to 0..1, only while the audience scrubber is shown.
    if (audience && panel.showsVideoScrubber)
        d.audienceVideoProgress = std::clamp(panel.videoProgress, 0.0, 1.0);
    d.isLive = panel.isLive;
    d.canGoLive = panel.canGoLive;
    d.canStepBack = panel.canStepBack;
    d.canStepForward = panel.canStepForward;
    d.canRetrigger = panel.canRetrigger;
    d.canToggleLogo = panel.canToggleLogo;
    d.isBlackOn = live::isBlackOn(in.runtime, in.runtime.selectedOutputChannel);
    d.isLogoShowing = isLogoShowing(in.layers, in.recentMedia);
    d.liveOnSelect = panel.liveOnSelect;

    const auto label = [&](const QString &id) -> std::optional<QString> {
        // Without a label source every key is none.
        return in.keys.primaryLabel ? in.keys.primaryLabel(id) : std::nullopt;
    };
    d.goLiveKey = label(kGoLive);
    d.blackKey = label(kToggleBlack);
    d.clearAllKey = label(kClearAll);
    for (InspectorLayerKind kind : kInspectorLayerKinds) {
        const QString id = inspectorLayerClearCommand(kind);
        const auto key =
            inspectorLayerKey(label(id), in.keys.bindings ? in.keys.bindings(id) : QList<core::ShortcutBinding>());
        // A layer gets a clear key only when a function key is found for it.
        if (key)
            d.layerClearKeys[kind] = *key;
    }
    d.layers = inspectorLayers(in.layers, in.runtime, in.openPresentation);
    return d;
}

// ---- the controller ----

OutputInspectorController::OutputInspectorController(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    // A change in any source reruns recompute; the final call fills the data before any reader
    // asks.
    const TavixShellActions::Dependencies &a = m_deps.actions.dependencies();
    connect(&m_deps.data, &ShellDataController::rightPanelChanged, this, &OutputInspectorController::recompute);
    connect(&a.runtime, &live::PresentationRuntimeController::changed, this, &OutputInspectorController::recompute);
    connect(&a.layers, &live::AudienceLayerController::changed, this, &OutputInspectorController::recompute);
    connect(&a.workflow, &live::ServiceWorkflowController::changed, this, &OutputInspectorController::recompute);
    connect(&a.layout, &core::AppLayoutController::changed, this, &OutputInspectorController::recompute);
    connect(&m_deps.outputs, &live::OutputManagementController::changed, this, &OutputInspectorController::recompute);
    if (m_deps.commands) {
        connect(m_deps.commands, &InspectorCommands::keysChanged, this, &OutputInspectorController::recompute);
        // Guard changes pass straight through without a recompute.
        connect(m_deps.commands, &InspectorCommands::guardChanged, this, &OutputInspectorController::guardChanged);
    }
    recompute();
}

void OutputInspectorController::recompute()
{
    const TavixShellActions::Dependencies &a = m_deps.actions.dependencies();
    OutputInspectorInputs in;
    in.rightPanel = m_deps.data.rightPanel();
    in.runtime = a.runtime.state();
    in.layers = a.layers.state();
    in.outputs = m_deps.outputs.state();
    in.openPresentation = a.workflow.state().activePresentation;
    in.recentMedia = m_deps.data.recentMedia();
    in.managedMedia = m_deps.data.managedMedia();
    if (InspectorCommands *commands = m_deps.commands) {
        // Key lookups are wired only when commands exist; they capture that pointer, not this.
        in.keys.primaryLabel = [commands](const QString &id) { return commands->primaryLabel(id); };
        in.keys.bindings = [commands](const QString &id) { return commands->bindings(id); };
    }
    OutputInspectorData next = buildOutputInspectorData(in);
    // The scripture transition getter may be empty, which reads as none.
    const auto transition =
        inspectorTransitionFor(a.layout.state().selectedActivity, in.openPresentation,
                               m_deps.scriptureTransition ? m_deps.scriptureTransition() : std::nullopt);
    // Emits only when the data or the transition differ.
    if (next == m_data && transition == m_transition)
        return;
    m_data = std::move(next);
    m_transition = transition;
    emit changed();
}

void OutputInspectorController::setScreen(InspectorScreen screen)
{
    if (screen == m_screen)
        return;
    m_screen = screen;
    emit changed();
}

void OutputInspectorController::setTransition(const live::PresentationTransition &next)
{
    // With no transition shown, edits are dropped.
    if (!m_transition)
        return;
    if (m_transition->isScripture) {
        // A scripture transition goes only to its own setter, never to the presentation actions.
        if (m_deps.setScriptureTransition)
            m_deps.setScriptureTransition(next);
        return;
    }
    const live::PresentationTransition current = m_transition->transition;
    const bool typeChanged = next.type != current.type;
    const bool durationChanged = next.durationMs != current.durationMs;
    if (typeChanged && durationChanged) {
        // Each write reads the stored transition first: the second waits for
        // the first so it does not write the old type back.
        core::continueOn(this, m_deps.actions.setActivePresentationTransitionType(next.type),
                         [this, ms = next.durationMs](QFuture<void>) {
                             m_deps.actions.setActivePresentationTransitionDuration(ms);
                         });
    } else if (typeChanged) {
        // A single change needs one write and no chaining.
        m_deps.actions.setActivePresentationTransitionType(next.type);
    } else if (durationChanged) {
        m_deps.actions.setActivePresentationTransitionDuration(next.durationMs);
    }
}

void OutputInspectorController::run(const QString &commandId)
{
    // Commands take precedence; fallbackRun is used only without them, and with neither nothing
    // runs.
    if (m_deps.commands)
        m_deps.commands->run(commandId);
    else if (m_deps.fallbackRun)
        m_deps.fallbackRun(commandId);
}

InspectorGuardPhase OutputInspectorController::guardPhase(const QString &commandId) const
{
    // Without commands every guard reads idle.
    return m_deps.commands ? m_deps.commands->guardPhase(commandId) : InspectorGuardPhase::idle;
}

} // namespace tavix::shell

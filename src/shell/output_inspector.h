#pragma once
// The output inspector's data: what the audience, preview and stage monitors
// show and in which state, the transport's flags and key labels, the layers
// on the audience screen with their clear keys, the transition the inspector
// edits and the captions under the transport. Everything here is a pure
// function of its inputs except OutputInspectorController, which gathers the
// inputs, recomputes the data on every change and keeps the selected tab
// (for as long as the program runs; it is not stored).
//
// The inspector runs commands and reads key labels through
// InspectorCommands, which the application implements over its command
// service, keymap and live-key guard (the shell sits below them).
//
// Threads: UI thread only.
#include "core/commands/command_types.h"
#include "core/layout/app_layout_state.h"
#include "core/media/media_item.h"
#include "live/audience_layers.h"
#include "live/output_management.h"
#include "live/output_scene.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "shell/shell_view_data.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace tavix::core {
class AppLayoutController;
}

namespace tavix::shell {

class ShellDataController;
class TavixShellActions;

// In the order of the rows on screen, top to bottom.
enum class InspectorLayerKind { messages, props, announcements, slide, media };
inline constexpr InspectorLayerKind kInspectorLayerKinds[] = {InspectorLayerKind::messages, InspectorLayerKind::props,
                                                              InspectorLayerKind::announcements,
                                                              InspectorLayerKind::slide, InspectorLayerKind::media};
// "Messages", "Props", "Announcements", "Slide", "Media".
QString inspectorLayerName(InspectorLayerKind kind);
// The command that clears the layer ("presentation.clearMessages", ...).
QString inspectorLayerClearCommand(InspectorLayerKind kind);

struct InspectorLayer {
    InspectorLayerKind kind = InspectorLayerKind::messages;
    std::optional<QString> text; // none: the layer is empty
    bool isVideo = false;        // a media layer holding a video
    bool operator==(const InspectorLayer &) const = default;
};

enum class InspectorScreen { audience, preview, stage };
enum class InspectorMonitorState { live, preview, standby, closed, unassigned, empty };
// The tally words of the design system, kept here so the data stays free of
// widgets; the panel maps them one to one.
enum class InspectorTally { live, preview, armed, standby, noSignal, off, stage, warning };

struct InspectorTransition {
    live::PresentationTransition transition;
    bool isScripture = false; // the scripture workspace's, not the open presentation's
    bool operator==(const InspectorTransition &) const = default;
};

struct MonitorTally {
    std::optional<InspectorTally> chip;
    InspectorTally frame = InspectorTally::standby;
    bool operator==(const MonitorTally &) const = default;
};

// ---- pure rules ----

// Exactly five layers, messages to media. A message counts only while
// visible; props count whatever their visibility; the announcement layer is
// never reported; the slide layer is the audience channel's active frame,
// else the live content, titled by the open presentation only when the frame
// belongs to it.
QList<InspectorLayer> inspectorLayers(const live::AudienceLayerState &layers,
                                      const live::PresentationRuntimeState &runtime,
                                      const std::optional<live::PresentationRef> &presentation = std::nullopt);

// A frame whose slide has a background video path or a visible video
// element. Slide JSON that does not decode is not a video slide.
bool frameIsVideoSlide(const live::PresentationFrame &frame);

// A plain function-key label for the command: the primary label when it is
// "F1".."F99"; else the first binding without modifiers whose key is one;
// else none.
std::optional<QString> inspectorLayerKey(const std::optional<QString> &primaryLabel,
                                         const QList<core::ShortcutBinding> &bindings);

// The preview content as the audience would see it, without overlay layers,
// with blank background paths filled from the managed media; none without
// content.
std::optional<live::ManagedOutputScene> previewSceneFor(const std::optional<live::PresentationFrame> &previewContent,
                                                        const QHash<QString, core::MediaItemRecord> &mediaByKey = {});

// 320 -> "0.32 s", 500 -> "0.5 s", 1000 -> "1 s".
QString transitionSecondsLabel(int durationMs);
// "Black: hold 1 s[ · key]", then "   Transition: " and the type (with its
// clamped duration unless a cut) when there is a transition.
QString inspectorTransportCaption(const std::optional<QString> &blackKey,
                                  const std::optional<InspectorTransition> &transition);
// The transition controls' duration presets, in ms.
inline constexpr int kTransitionDurationPresets[] = {200, 320, 500, 800, 1200};
// The duration shown and offered: clamped to the operator's 120..2000 ms.
int shownTransitionDuration(int durationMs);
// The presets and the shown duration, each once, ascending.
QList<int> transitionDurationChoices(int durationMs);

QString clearAllCaption(const std::optional<QString> &key);
// (pressAgainHint and endShowHint, the toolbar's, are in toolbar_model.h.)

MonitorTally monitorTally(InspectorMonitorState state, bool hasProblem,
                          InspectorTally openChip = InspectorTally::standby);
InspectorMonitorState audienceMonitorState(bool hasDisplay, bool windowOpen, bool hasScene);
InspectorMonitorState stageMonitorState(bool hasDisplay, bool windowOpen);
// The role's output error, else (without a display) the detection error,
// trimmed; none when that leaves nothing.
std::optional<QString> outputProblem(const std::optional<QString> &outputError,
                                     const std::optional<QString> &detectionError, bool hasDisplay);

// The scripture workspace's transition while it is the activity (none until
// that workspace gives one), else the open presentation's; the scripture
// scratch presentation counts as scripture.
std::optional<InspectorTransition> inspectorTransitionFor(core::ActivityId activity,
                                                          const live::PresentationRef &presentation,
                                                          const std::optional<live::PresentationTransition> &scripture);

// The logo is the first image of the recent media; it shows while the
// audience media layer holds that item.
bool isLogoShowing(const live::AudienceLayerState &layers, const QList<core::MediaItemRecord> &recentMedia);

// ---- the view model ----

struct OutputInspectorData {
    std::optional<live::ManagedOutputScene> audienceScene;
    std::optional<live::ManagedOutputScene> previewScene;
    live::ManagedOutputScene stageScene;
    std::optional<live::OutputDisplayInfo> audienceDisplay;
    std::optional<live::OutputDisplayInfo> stageDisplay;
    live::ManagedOutputRole selectedRole = live::ManagedOutputRole::audience;
    double audienceAspectRatio = 16.0 / 9.0;
    std::optional<double> audienceVideoProgress;
    bool isLive = false;
    bool canGoLive = false;
    bool canStepBack = false;
    bool canStepForward = false;
    bool canRetrigger = false;
    bool canToggleLogo = false;
    bool isBlackOn = false;
    bool isLogoShowing = false;
    bool liveOnSelect = false;
    std::optional<QString> goLiveKey;
    std::optional<QString> blackKey;
    std::optional<QString> clearAllKey;
    std::map<InspectorLayerKind, QString> layerClearKeys;
    QList<InspectorLayer> layers;

    bool operator==(const OutputInspectorData &) const = default;
};

// Key labels and bindings by command id; empty functions answer none.
struct InspectorKeyLookup {
    std::function<std::optional<QString>(const QString &commandId)> primaryLabel;
    std::function<QList<core::ShortcutBinding>(const QString &commandId)> bindings;
};

struct OutputInspectorInputs {
    TavixRightPanelViewData rightPanel;
    live::PresentationRuntimeState runtime;
    live::AudienceLayerState layers;
    live::OutputManagementState outputs;
    live::PresentationRef openPresentation;
    QList<core::MediaItemRecord> recentMedia;
    QList<core::MediaItemRecord> managedMedia;
    InspectorKeyLookup keys;
};
OutputInspectorData buildOutputInspectorData(const OutputInspectorInputs &in);

// ---- the command system, as the inspector sees it ----

enum class InspectorGuardPhase { idle, holding, armed };

class InspectorCommands : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Runs the command as a button does (source ui, the current context, no
    // arguments); not awaited.
    virtual void run(const QString &commandId) = 0;
    virtual std::optional<QString> primaryLabel(const QString &commandId) const = 0;
    virtual QList<core::ShortcutBinding> bindings(const QString &commandId) const = 0;
    // Whether a shortcut of the command is being held or awaits its second press.
    virtual InspectorGuardPhase guardPhase(const QString &commandId) const = 0;

signals:
    void keysChanged();
    void guardChanged();
};

// ---- the controller ----

class OutputInspectorController : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the controller; commands may be null (no keys;
    // runs go to `fallbackRun`).
    struct Dependencies {
        ShellDataController &data;
        TavixShellActions &actions;
        const live::OutputManagementController &outputs;
        InspectorCommands *commands = nullptr;
        std::function<void(const QString &commandId)> fallbackRun = {};
        // The scripture workspace's transition and its setter; empty until
        // that workspace exists.
        std::function<std::optional<live::PresentationTransition>()> scriptureTransition = {};
        std::function<void(const live::PresentationTransition &)> setScriptureTransition = {};
    };
    explicit OutputInspectorController(Dependencies deps, QObject *parent = nullptr);

    const OutputInspectorData &data() const { return m_data; }
    const std::optional<InspectorTransition> &transition() const { return m_transition; }
    InspectorScreen screen() const { return m_screen; }
    void setScreen(InspectorScreen screen);

    // Applies a change from the transition controls: to the scripture
    // transition, or type then duration of the open presentation, each only
    // when it changed. Nothing without an inspector transition.
    void setTransition(const live::PresentationTransition &next);
    void run(const QString &commandId);
    InspectorGuardPhase guardPhase(const QString &commandId) const;

signals:
    void changed();
    void guardChanged();

private:
    void recompute();

    Dependencies m_deps;
    OutputInspectorData m_data;
    std::optional<InspectorTransition> m_transition;
    InspectorScreen m_screen = InspectorScreen::audience;
};

} // namespace tavix::shell

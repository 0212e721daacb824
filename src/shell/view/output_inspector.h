#pragma once
// The output inspector, the upper part of the right control panel: the
// audience, preview and stage monitors behind three tabs with status dots,
// the "send to stage" row, the transport with retrigger, logo and the black
// hold, the transition controls, the caption, the layers on the audience
// screen with their clear buttons and the hold-to-confirm "Clear all".
//
// It draws OutputInspectorController's data and changes nothing itself but
// the selected tab: every control runs a command (as a button does), calls
// the shell's actions, the controller's transition setter, an audience layer
// or one of the two signals the right control panel answers. Monitors paint
// the audience and stage scenes with the live module's monitor canvas, the
// same drawing the output windows make.
//
// The stage layout editor is opened through TavixShellActions::openStageEditor;
// until the stage editor exists the window shows its "Close editor" stand-in.
//
// Threads: UI thread only.
#include "core/clock.h"
#include "live/output_management.h"
#include "shell/view/shell_view_context.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace tavix::ds4 {
class Ds4Button;
class Ds4HoldButton;
class Ds4IconButton;
class Ds4Label;
class Ds4PreviewMonitor;
class Ds4SegmentedControl;
} // namespace tavix::ds4

namespace tavix::shell {

class OutputInspectorController;
class Ds4TransitionControls;
class InspectorMonitorPicture;

// What the right control panel knows of the output windows.
struct InspectorOutputs {
    bool audienceOpen = false;
    bool stageOpen = false;
    std::optional<QString> audienceError;
    std::optional<QString> stageError;
    std::optional<QString> displayDetectionError;
    bool operator==(const InspectorOutputs &) const = default;
};

// The black control: "Black" held for one second (or the key's guard) runs
// the toggle; a short press shows "Hold Black for 1 second." for 3 s, and a
// new short press starts those 3 s again.
class InspectorBlackControl : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kHintMs = 3000;
    InspectorBlackControl(core::Clock &clock, QWidget *parent = nullptr);
    ~InspectorBlackControl() override;
    void setState(bool blackOn, const std::optional<QString> &key, bool holding);
    ds4::Ds4HoldButton *holdButton() const { return m_hold; }
    // The caption under the button ("" when none).
    QString caption() const;
    bool hintShown() const;

signals:
    void confirmed();

private:
    void showHint();
    void sync();

    core::Clock &m_clock;
    ds4::Ds4HoldButton *m_hold;
    ds4::Ds4Label *m_caption;
    std::unique_ptr<core::Clock::Timer> m_hintTimer;
    bool m_blackOn = false;
};

class Ds4OutputInspector : public QWidget {
    Q_OBJECT
public:
    Ds4OutputInspector(const ShellViewContext &context, OutputInspectorController &controller,
                       QWidget *parent = nullptr);
    ~Ds4OutputInspector() override;

    void setOutputs(const InspectorOutputs &outputs);

    ds4::Ds4PreviewMonitor *monitor(int screen) const; // by InspectorScreen
    QWidget *picture(int screen) const;                // the monitor's picture
    InspectorBlackControl *blackControl() const { return m_black; }
    ds4::Ds4HoldButton *clearAllButton() const { return m_clearAll; }
    Ds4TransitionControls *transitionControls() const { return m_transition; }
    QString transportCaption() const;

signals:
    void toggleOutputRequested(live::ManagedOutputRole role);
    void refreshDisplaysRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MonitorParts;
    void sync();
    void syncGuard();
    void syncMonitors();
    void fitMonitorBox();
    void syncTransport();
    void syncLayers();
    void clearLayer(int kind);

    ShellViewContext m_context;
    OutputInspectorController &m_controller;
    InspectorOutputs m_outputs;
    ds4::Ds4SegmentedControl *m_tabs = nullptr;
    QList<QWidget *> m_dots;
    std::unique_ptr<MonitorParts> m_monitors[3];
    QWidget *m_monitorBox = nullptr;
    QWidget *m_targetRow = nullptr;
    QWidget *m_transportBox = nullptr;
    QWidget *m_transportBar = nullptr;
    QString m_transportKey;
    QWidget *m_extras = nullptr;
    ds4::Ds4IconButton *m_retrigger = nullptr;
    ds4::Ds4Button *m_logo = nullptr;
    InspectorBlackControl *m_black = nullptr;
    Ds4TransitionControls *m_transition = nullptr;
    ds4::Ds4Label *m_caption = nullptr;
    QWidget *m_layerBox = nullptr;
    QWidget *m_layerStack = nullptr;
    QString m_layerKey;
    ds4::Ds4HoldButton *m_clearAll = nullptr;
    ds4::Ds4Label *m_clearAllCaption = nullptr;
};

} // namespace tavix::shell

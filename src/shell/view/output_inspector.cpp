/*
 * Builds the output inspector panel, which makes three monitors (audience, preview, stage) and
 * shows only the one for the selected tab. Around them sit the tab dots, the transport bar, the
 * Black and Clear all hold controls, the transition controls and the layer rows.
 * OutputInspectorController supplies the data, the screen, the transition and the guard phases.
 * Its changed signal drives sync, which runs syncMonitors, syncTransport, syncLayers and syncGuard
 * in turn. guardChanged refreshes only the hold controls, and setOutputs feeds in open and error
 * state from outside. Actions go back through controller.run with command ids, through shell
 * actions, or out as toggleOutputRequested and refreshDisplaysRequested.
 */
#include "shell/view/output_inspector.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/hold_button.h"
#include "ds4/live_indicators.h"
#include "ds4/monitors.h"
#include "ds4/rows.h"
#include "live/audience_layer_views.h"
#include "live/audience_layers.h"
#include "live/service_transport.h"
#include "shell/output_inspector.h"
#include "shell/shell_actions.h"
#include "shell/view/scroll_area.h"
#include "shell/view/transition_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// The same ids are used to run the commands and to ask for their guard phases in syncGuard, so the
// hold state shown matches the command that runs on confirm.
const QString kToggleBlack = QStringLiteral("presentation.toggleBlack");
const QString kClearAll = QStringLiteral("presentation.clearAll");

// Maps each InspectorTally to its Ds4Tally counterpart. A value outside the enum falls through to
// standby.
Ds4Tally ds4Tally(InspectorTally tally)
{
    switch (tally) {
    case InspectorTally::live:
        return Ds4Tally::live;
    case InspectorTally::preview:
        return Ds4Tally::preview;
    case InspectorTally::armed:
        return Ds4Tally::armed;
    case InspectorTally::standby:
        return Ds4Tally::standby;
    case InspectorTally::noSignal:
        return Ds4Tally::noSignal;
    case InspectorTally::off:
        return Ds4Tally::off;
    case InspectorTally::stage:
        return Ds4Tally::stage;
    case InspectorTally::warning:
        return Ds4Tally::warning;
    }
    return Ds4Tally::standby;
}

std::optional<Ds4Tally> ds4Tally(std::optional<InspectorTally> tally)
{
    return tally ? std::optional(ds4Tally(*tally)) : std::nullopt;
}

// Used in the toggle buttons' object names, as in "ds4-inspector-toggle-" followed by the role
// name.
QString roleKey(live::ManagedOutputRole role)
{
    return live::managedOutputRoleName(role);
}

// Any role other than audience is titled "Stage".
QString roleTitle(live::ManagedOutputRole role)
{
    return role == live::ManagedOutputRole::audience ? QStringLiteral("Audience") : QStringLiteral("Stage");
}

// Media layers use the video glyph only when isVideo is set. A kind the switch does not list gets
// 0.
char16_t layerIcon(const InspectorLayer &layer)
{
    switch (layer.kind) {
    case InspectorLayerKind::messages:
        return Ds4Glyph::message;
    case InspectorLayerKind::props:
        return Ds4Glyph::image;
    case InspectorLayerKind::announcements:
        return Ds4Glyph::info;
    case InspectorLayerKind::slide:
        return Ds4Glyph::slides;
    case InspectorLayerKind::media:
        return layer.isVideo ? Ds4Glyph::video : Ds4Glyph::image;
    }
    return 0;
}

// The status dot of a tab: filled in a colour, or a hollow ring.
class TabDot final : public QWidget {
public:
    // Mouse events pass through the dot to the segment underneath. Its size is set again on every
    // scale change, rounded up from 6 units.
    explicit TabDot(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ds4OnScale(this, [this] { resize(ds4PxCeil(6), ds4PxCeil(6)); });
    }
    // Setting the same role again skips the repaint.
    void setFill(Ds4Role fill)
    {
        if (m_fill == fill)
            return;
        m_fill = fill;
        update();
    }
    Ds4Role fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Ds4Colors &c = ds4ColorsOf(this);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Ds4Role is a pointer to a colour member of Ds4Colors. A null role paints a hollow ring
        // with a 1-unit borderStrong stroke instead of a fill. The half-pixel inset keeps the
        // stroke inside the widget.
        if (m_fill)
            ds4PaintBox(p, box, kDs4Pill, c.*m_fill);
        else
            ds4PaintBox(p, box, kDs4Pill, Qt::transparent, c.borderStrong, ds4StrokePx(1));
    }

private:
    Ds4Role m_fill = nullptr;
};

} // namespace

// ---- the monitor picture ----

// What a monitor shows: a scene on black, or a message in its place, with
// the video progress bar along the bottom of a playing audience video.
class InspectorMonitorPicture : public QWidget {
public:
    // The defaulted equality lets setMessage skip rebuilding the message widget when nothing in
    // the message changed.
    struct Message {
        bool isError = false;
        QString text;
        QString actionLabel;
        std::optional<Ds4Tally> tally;
        char16_t icon = 0;
        bool operator==(const Message &) const = default;
    };

    // The widget is marked opaque because paintEvent always fills its whole rectangle with black.
    // The progress bar's colours are white over white at alpha 77 of 255.
    explicit InspectorMonitorPicture(live::ManagedOutputRole role, QWidget *parent = nullptr)
        : QWidget(parent), m_role(role)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_progress = new Ds4ProgressBar(0.0, 3, this);
        m_progress->setObjectName(QStringLiteral("ds4-inspector-video-progress"));
        m_progress->setColors(QColor(Qt::white), QColor(255, 255, 255, 77));
        m_progress->hide();
    }

    // An equal scene skips the repaint.
    void setScene(const std::optional<live::ManagedOutputScene> &scene)
    {
        if (m_scene == scene)
            return;
        m_scene = scene;
        update();
    }
    const std::optional<live::ManagedOutputScene> &scene() const { return m_scene; }

    // The bar stays hidden while a message covers the picture, even if progress is given. Its
    // value changes only when progress is present.
    void setProgress(std::optional<double> progress)
    {
        m_progress->setVisible(progress.has_value() && !m_messageWidget);
        if (progress)
            m_progress->setValue(*progress);
    }

    // The action callback is replaced on every call, even when the message is unchanged, so an
    // unchanged widget still runs the newest callback through m_onAction. A changed message
    // deletes the old widget and, if one is given, puts a new one over the whole picture and hides
    // the progress bar.
    void setMessage(const std::optional<Message> &message, std::function<void()> onAction)
    {
        m_onAction = std::move(onAction);
        if (message == m_message)
            return;
        m_message = message;
        delete m_messageWidget;
        m_messageWidget = nullptr;
        if (message) {
            Ds4MonitorMessage::Fields f;
            f.isError = message->isError;
            f.message = message->text;
            f.actionLabel = message->actionLabel;
            f.tally = message->tally;
            f.icon = message->icon;
            f.alwaysDark = true;
            f.onAction = [this] {
                if (m_onAction)
                    m_onAction();
            };
            m_messageWidget = new Ds4MonitorMessage(f, this);
            m_messageWidget->setGeometry(rect());
            m_messageWidget->show();
            m_progress->hide();
        }
        update();
    }
    const std::optional<Message> &message() const { return m_message; }

protected:
    // The message widget covers the whole picture. The progress bar sits 8 units in from the sides
    // and the bottom. For example, a 300 px wide picture at scale 1 gives x = 8 and a width of
    // 284, with the bar starting 11 px above the bottom edge.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_messageWidget)
            m_messageWidget->setGeometry(rect());
        const int inset = int(ds4Px(8));
        m_progress->setGeometry(inset, height() - inset - ds4PxCeil(3), std::max(0, width() - 2 * inset), ds4PxCeil(3));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), Qt::black);
        // With a message shown or no scene, only black is painted. Otherwise the scene is drawn
        // for this monitor's role, with videos shown as stills.
        if (m_messageWidget || !m_scene)
            return;
        live::ManagedOutputSceneCanvas canvas;
        canvas.scene = m_scene;
        canvas.role = m_role;
        canvas.stillVideoPreview = true;
        canvas.paint(p, QRectF(rect()));
    }

private:
    live::ManagedOutputRole m_role;
    std::optional<live::ManagedOutputScene> m_scene;
    std::optional<Message> m_message;
    std::function<void()> m_onAction;
    // A QPointer, so a message widget destroyed elsewhere reads as null instead of dangling.
    QPointer<Ds4MonitorMessage> m_messageWidget;
    Ds4ProgressBar *m_progress;
};

// ---- the black control ----

InspectorBlackControl::InspectorBlackControl(core::Clock &clock, QWidget *parent)
    : QWidget(parent), m_clock(clock), m_hold(new Ds4HoldButton(QStringLiteral("Black"))),
      m_caption(new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary))
{
    // A full hold emits confirmed. A release before the hold completes shows the hint caption
    // instead.
    setObjectName(QStringLiteral("ds4-inspector-black"));
    m_hold->setObjectName(QStringLiteral("ds4-inspector-black-button"));
    m_hold->setSize(Ds4ControlSize::small);
    m_hold->setIcon(Ds4Glyph::black);
    m_hold->setToolTip(QStringLiteral("Hold for 1 second"));
    m_hold->setHint(QStringLiteral("Hold for 1 second"));
    m_hold->setActiveLabel(QStringLiteral("Black is on"));
    m_hold->onConfirm = [this] { emit confirmed(); };
    m_hold->onReleasedEarly = [this] { showHint(); };
    m_caption->setObjectName(QStringLiteral("ds4-inspector-black-hint"));
    m_caption->setWordWrap(true);
    auto *col = new QVBoxLayout(this);
    ds4SetLayoutMetrics(col, {}, 2);
    col->addWidget(m_hold, 0, Qt::AlignLeft);
    col->addWidget(m_caption);
    sync();
}

InspectorBlackControl::~InspectorBlackControl() = default;

// Called from syncGuard on every controller or guard change. It ends by refreshing the caption.
void InspectorBlackControl::setState(bool blackOn, const std::optional<QString> &key, bool holding)
{
    m_blackOn = blackOn;
    m_hold->setActive(blackOn);
    m_hold->setShortcut(key.value_or(QString()));
    m_hold->setHolding(holding);
    sync();
}

// The hint counts as shown only while its timer is pending.
bool InspectorBlackControl::hintShown() const
{
    return m_hintTimer && m_hintTimer->isActive();
}

QString InspectorBlackControl::caption() const
{
    // A hidden caption reports an empty string, whatever text it still holds.
    return m_caption->isHidden() ? QString() : m_caption->text();
}

void InspectorBlackControl::showHint()
{
    // A new short press starts the three seconds again.
    m_hintTimer = m_clock.singleShot(kHintMs, [this] {
        m_hintTimer.reset();
        sync();
    });
    sync();
}

void InspectorBlackControl::sync()
{
    // The hint wins over the black-on caption. When neither applies, the text is empty and the
    // caption is hidden.
    QString text;
    if (hintShown())
        text = QStringLiteral("Hold Black for 1 second.");
    else if (m_blackOn)
        text = QStringLiteral("Hold to bring it back");
    m_caption->setText(text);
    m_caption->setHidden(text.isEmpty());
}

// ---- the inspector ----

struct Ds4OutputInspector::MonitorParts {
    // edit exists only on the stage monitor, and toggle is null on the preview monitor.
    Ds4PreviewMonitor *monitor = nullptr;
    InspectorMonitorPicture *picture = nullptr;
    Ds4IconButton *toggle = nullptr;
    Ds4IconButton *edit = nullptr;
};

Ds4OutputInspector::Ds4OutputInspector(const ShellViewContext &context, OutputInspectorController &controller,
                                       QWidget *parent)
    : QWidget(parent), m_context(context), m_controller(controller)
{
    setObjectName(QStringLiteral("ds4-output-inspector-panel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    ds4SetLayoutMetrics(col, QMarginsF(12, 12, 12, 12), 10);
    QScrollArea *scroll = scrollAround(content);
    scroll->setObjectName(QStringLiteral("ds4-output-inspector"));
    outer->addWidget(scroll);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(new Ds4Label(QStringLiteral("Outputs"), Ds4FontSpec(Ds4Type::title3), &Ds4Colors::text), 1);
    auto *settings = new Ds4IconButton(Ds4Glyph::settings, QStringLiteral("Output settings"));
    settings->setObjectName(QStringLiteral("ds4-inspector-settings"));
    settings->setSize(Ds4ControlSize::small);
    // Opens the same settings that the "Assign display" monitor message opens.
    settings->setOnTap([this] { m_context.actions.openStageDisplaySettings(); });
    header->addWidget(settings);
    col->addLayout(header);

    // Tabs with their dots.
    m_tabs = new Ds4SegmentedControl({{int(InspectorScreen::audience), QStringLiteral("Audience")},
                                      {int(InspectorScreen::preview), QStringLiteral("Preview")},
                                      {int(InspectorScreen::stage), QStringLiteral("Stage")}},
                                     int(m_controller.screen()), Ds4ControlSize::small);
    m_tabs->setObjectName(QStringLiteral("ds4-inspector-screen-tabs"));
    m_tabs->setExpand(true);
    m_tabs->onChanged = [this](const QVariant &value) { m_controller.setScreen(InspectorScreen(value.toInt())); };
    const char *tabNames[] = {"audience", "preview", "stage"};
    for (int i = 0; i < 3; ++i) {
        // Each dot is a child of its segment, and the segment is filtered so the dot is placed
        // again whenever the segment resizes.
        auto *dot = new TabDot(m_tabs->segmentWidget(i));
        dot->setObjectName(QStringLiteral("ds4-inspector-tab-dot-") + QLatin1String(tabNames[i]));
        m_dots.append(dot);
        m_tabs->segmentWidget(i)->installEventFilter(this);
    }
    col->addWidget(m_tabs);

    // Monitors: all three made, one shown.
    // Placed by fitMonitorBox: the box takes the shown monitor's height for
    // its width, which a column layout would not ask for.
    m_monitorBox = new QWidget;
    // The preview monitor paints with the audience role.
    const live::ManagedOutputRole pictureRoles[] = {live::ManagedOutputRole::audience,
                                                    live::ManagedOutputRole::audience, live::ManagedOutputRole::stage};
    const char *titles[] = {"Audience", "Preview", "Stage"};
    for (int i = 0; i < 3; ++i) {
        auto parts = std::make_unique<MonitorParts>();
        parts->picture = new InspectorMonitorPicture(pictureRoles[i]);
        Ds4PreviewMonitor::Fields f;
        f.id = QLatin1String(tabNames[i]);
        f.picture = parts->picture;
        f.label = QLatin1String(titles[i]);
        // The preview monitor gets no toggle, no edit button and no press handler.
        if (i != 1) {
            const live::ManagedOutputRole role = pictureRoles[i];
            if (i == 2) {
                parts->edit = new Ds4IconButton(Ds4Glyph::edit, QStringLiteral("Edit stage layout"));
                parts->edit->setObjectName(QStringLiteral("ds4-inspector-edit-stage"));
                parts->edit->setSize(Ds4ControlSize::mini);
                // The stage scene is read from the controller when the button is tapped, not when
                // it was built.
                parts->edit->setOnTap([this] { m_context.actions.openStageEditor(m_controller.data().stageScene); });
                f.trailing.append(parts->edit);
            }
            parts->toggle = new Ds4IconButton(Ds4Glyph::display, QString());
            parts->toggle->setObjectName(QStringLiteral("ds4-inspector-toggle-") + roleKey(role));
            parts->toggle->setSize(Ds4ControlSize::mini);
            parts->toggle->setOnTap([this, role] { emit toggleOutputRequested(role); });
            f.trailing.append(parts->toggle);
        }
        parts->monitor = new Ds4PreviewMonitor(f);
        if (i != 1) {
            const live::ManagedOutputRole role = pictureRoles[i];
            parts->monitor->setOnPressed([this, role] { m_context.actions.selectOutput(role); });
        }
        parts->monitor->setParent(m_monitorBox);
        m_monitors[i] = std::move(parts);
    }
    col->addWidget(m_monitorBox);
    // Resizes of the box come back through eventFilter, which refits the shown monitor.
    m_monitorBox->installEventFilter(this);

    // Controls send to Stage.
    m_targetRow = new QWidget;
    m_targetRow->setObjectName(QStringLiteral("ds4-inspector-target-stage"));
    auto *target = new QHBoxLayout(m_targetRow);
    ds4SetLayoutMetrics(target, {}, 6);
    auto *targetText =
        new Ds4Label(QStringLiteral("Controls send to Stage"), Ds4FontSpec(Ds4Type::small), &Ds4Colors::text);
    targetText->setMinimumWidth(0);
    target->addWidget(targetText, 1);
    auto *back = new Ds4Button(QStringLiteral("Back to Audience"));
    back->setObjectName(QStringLiteral("ds4-inspector-back-to-audience"));
    back->setKind(Ds4ButtonKind::gray);
    back->setSize(Ds4ControlSize::mini);
    back->setOnTap([this] { m_context.actions.selectOutput(live::ManagedOutputRole::audience); });
    target->addWidget(back);
    col->addWidget(m_targetRow);

    // Transport: the bar, then the extras, the transition and the caption.
    m_transportBox = new QWidget;
    auto *transport = new QVBoxLayout(m_transportBox);
    transport->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_transportBox);

    m_extras = new QWidget;
    auto *extras = new QHBoxLayout(m_extras);
    ds4SetLayoutMetrics(extras, {}, 6);
    m_retrigger = new Ds4IconButton(Ds4Glyph::refresh, QStringLiteral("Retrigger"));
    m_retrigger->setObjectName(QStringLiteral("ds4-inspector-retrigger"));
    m_retrigger->setSize(Ds4ControlSize::small);
    extras->addWidget(m_retrigger, 0, Qt::AlignTop);
    m_logo = new Ds4Button(QStringLiteral("Logo"));
    m_logo->setObjectName(QStringLiteral("ds4-inspector-logo"));
    m_logo->setKind(Ds4ButtonKind::gray);
    m_logo->setSize(Ds4ControlSize::small);
    extras->addWidget(m_logo, 0, Qt::AlignTop);
    m_black = new InspectorBlackControl(m_context.clock);
    // Confirming the held Black button runs the toggle-black command through the controller.
    connect(m_black, &InspectorBlackControl::confirmed, this, [this] { m_controller.run(kToggleBlack); });
    extras->addWidget(m_black, 1, Qt::AlignTop);
    col->addWidget(m_extras);

    m_transition = new Ds4TransitionControls({}, false, true);
    connect(m_transition, &Ds4TransitionControls::typeChosen, this, [this](live::PresentationTransitionType type) {
        // Both transition handlers do nothing when the controller has no transition. The type
        // handler passes nullopt as the first copyWith argument and the chosen type as the second.
        if (const auto &t = m_controller.transition())
            m_controller.setTransition(t->transition.copyWith(std::nullopt, type));
    });
    connect(m_transition, &Ds4TransitionControls::durationChosen, this, [this](int ms) {
        if (const auto &t = m_controller.transition())
            m_controller.setTransition(t->transition.copyWith(ms));
    });
    col->addWidget(m_transition);

    m_caption = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
    m_caption->setObjectName(QStringLiteral("ds4-inspector-transport-caption"));
    m_caption->setWordWrap(true);
    col->addWidget(m_caption);

    m_layerBox = new QWidget;
    auto *layers = new QVBoxLayout(m_layerBox);
    layers->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_layerBox);

    col->addWidget(new Ds4Divider(QStringLiteral("ds4-inspector-divider")));

    m_clearAll = new Ds4HoldButton(QStringLiteral("Clear all"));
    m_clearAll->setObjectName(QStringLiteral("ds4-inspector-clear-all"));
    m_clearAll->setSize(Ds4ControlSize::large);
    m_clearAll->setIcon(Ds4Glyph::clearAll);
    m_clearAll->setHint(QStringLiteral("Hold for 1 second, or press twice"));
    m_clearAll->setHoldingLabel(QStringLiteral("Keep holding"));
    // Clear all fires on either a full hold or a double press, as its hint says.
    m_clearAll->setAllowDoublePress(true);
    m_clearAll->onConfirm = [this] { m_controller.run(kClearAll); };
    col->addWidget(m_clearAll);
    m_clearAllCaption = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
    m_clearAllCaption->setObjectName(QStringLiteral("ds4-inspector-clear-all-caption"));
    m_clearAllCaption->setWordWrap(true);
    col->addWidget(m_clearAllCaption);
    col->addStretch(1);

    // A guard change refreshes only the hold controls. Any other change runs the full sync.
    connect(&m_controller, &OutputInspectorController::changed, this, &Ds4OutputInspector::sync);
    connect(&m_controller, &OutputInspectorController::guardChanged, this, &Ds4OutputInspector::syncGuard);
    sync();
}

Ds4OutputInspector::~Ds4OutputInspector() = default;

bool Ds4OutputInspector::eventFilter(QObject *watched, QEvent *event)
{
    // Filters both the monitor box and the three segments. For a segment, the dot goes 8 units
    // from the left; for example, a 28 px segment with a 6 px dot puts it at y = 11. The event is
    // always passed on, never consumed.
    if (watched == m_monitorBox && event->type() == QEvent::Resize)
        fitMonitorBox();
    // A tab's dot sits at the left of its segment, centred on its height.
    if (event->type() == QEvent::Resize)
        for (int i = 0; i < 3; ++i)
            if (m_tabs->segmentWidget(i) == watched)
                m_dots[i]->move(int(ds4Px(8)), (m_tabs->segmentWidget(i)->height() - m_dots[i]->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

Ds4PreviewMonitor *Ds4OutputInspector::monitor(int screen) const
{
    // Any screen outside 0 to 2 gives null.
    return screen >= 0 && screen < 3 ? m_monitors[screen]->monitor : nullptr;
}

QWidget *Ds4OutputInspector::picture(int screen) const
{
    return screen >= 0 && screen < 3 ? m_monitors[screen]->picture : nullptr;
}

QString Ds4OutputInspector::transportCaption() const
{
    return m_caption->text();
}

void Ds4OutputInspector::setOutputs(const InspectorOutputs &outputs)
{
    // Equal outputs skip the sync.
    if (outputs == m_outputs)
        return;
    m_outputs = outputs;
    sync();
}

void Ds4OutputInspector::sync()
{
    // Every part reads the controller's data fresh. The monitors go first, because their layout
    // depends on the selected screen.
    const OutputInspectorData &d = m_controller.data();
    m_tabs->setSelected(int(m_controller.screen()));
    syncMonitors();
    m_targetRow->setVisible(d.selectedRole == live::ManagedOutputRole::stage);
    syncTransport();
    syncLayers();
    syncGuard();
}

void Ds4OutputInspector::syncMonitors()
{
    const OutputInspectorData &d = m_controller.data();
    // Picks the role's own error, together with the shared display-detection error and whether a
    // display is assigned.
    const auto problemOf = [&](live::ManagedOutputRole role) {
        const bool audience = role == live::ManagedOutputRole::audience;
        return outputProblem(audience ? m_outputs.audienceError : m_outputs.stageError, m_outputs.displayDetectionError,
                             (audience ? d.audienceDisplay : d.stageDisplay).has_value());
    };
    const auto audienceProblem = problemOf(live::ManagedOutputRole::audience);
    const auto stageProblem = problemOf(live::ManagedOutputRole::stage);
    const InspectorMonitorState audienceState =
        audienceMonitorState(d.audienceDisplay.has_value(), m_outputs.audienceOpen, d.audienceScene.has_value());
    const InspectorMonitorState stageState = stageMonitorState(d.stageDisplay.has_value(), m_outputs.stageOpen);

    // Tab dots.
    const auto dotFor = [](bool problem, bool on, Ds4Role onColor) -> Ds4Role {
        return problem ? &Ds4Colors::warning : on ? onColor : nullptr;
    };
    static_cast<TabDot *>(m_dots[0])->setFill(
        dotFor(audienceProblem.has_value(), audienceState == InspectorMonitorState::live, &Ds4Colors::live));
    static_cast<TabDot *>(m_dots[1])->setFill(dotFor(false, d.previewScene.has_value(), &Ds4Colors::preview));
    static_cast<TabDot *>(m_dots[2])->setFill(
        dotFor(stageProblem.has_value(), stageState == InspectorMonitorState::standby, &Ds4Colors::preview));
    // The dots are placed here as well as on resize, so they are in place before the segments are
    // resized.
    for (int i = 0; i < 3; ++i)
        if (QWidget *segment = m_tabs->segmentWidget(i))
            m_dots[i]->move(int(ds4Px(8)), (segment->height() - m_dots[i]->height()) / 2);

    // The off-air message of a closed or unassigned output.
    const auto offAir = [&](live::ManagedOutputRole role, const std::optional<QString> &problem,
                            const std::optional<live::OutputDisplayInfo> &display, InspectorMonitorPicture *picture) {
        InspectorMonitorPicture::Message m;
        std::function<void()> action;
        if (problem) {
            m.isError = true;
            m.text = *problem;
            m.actionLabel = QStringLiteral("Retry");
            if (display)
                action = [this, role] { emit toggleOutputRequested(role); };
            else
                action = [this] { emit refreshDisplaysRequested(); };
        } else if (!display) {
            m.text = QStringLiteral("No display assigned");
            m.actionLabel = QStringLiteral("Assign display");
            m.icon = Ds4Glyph::display;
            action = [this] { m_context.actions.openStageDisplaySettings(); };
        } else {
            m.text = roleTitle(role) + QStringLiteral(" · ") + display->name + QStringLiteral(" · no input");
            m.tally = Ds4Tally::noSignal;
            m.actionLabel = QStringLiteral("Open output");
            action = [this, role] { emit toggleOutputRequested(role); };
        }
        picture->setMessage(m, std::move(action));
    };

    // Audience.
    {
        MonitorParts &a = *m_monitors[int(InspectorScreen::audience)];
        const MonitorTally tally = monitorTally(audienceState, audienceProblem.has_value());
        // The monitor frame is marked selected only while audience is the selected role and it has
        // a display.
        const bool selected = d.selectedRole == live::ManagedOutputRole::audience && d.audienceDisplay.has_value();
        a.monitor->setTally(ds4Tally(tally.frame), selected);
        a.monitor->setChipTally(ds4Tally(tally.chip));
        a.monitor->setAspectRatio(d.audienceAspectRatio);
        // The scene shows only while live. In standby the picture is a black "showing black"
        // message, and in any other state it gets the off-air message.
        a.picture->setScene(audienceState == InspectorMonitorState::live ? d.audienceScene : std::nullopt);
        if (audienceState == InspectorMonitorState::live)
            a.picture->setMessage(std::nullopt, {});
        else if (audienceState == InspectorMonitorState::standby)
            a.picture->setMessage(
                InspectorMonitorPicture::Message{false, QStringLiteral("Output open · showing black")}, {});
        else
            offAir(live::ManagedOutputRole::audience, audienceProblem, d.audienceDisplay, a.picture);
        // Video progress shows only while the audience output is live.
        a.picture->setProgress(audienceState == InspectorMonitorState::live ? d.audienceVideoProgress : std::nullopt);
        a.toggle->setVisible(d.audienceDisplay.has_value());
        a.toggle->setToolTip(m_outputs.audienceOpen ? QStringLiteral("Close audience output")
                                                    : QStringLiteral("Open audience output"));
        a.toggle->setAccessibleName(a.toggle->toolTip());
        a.monitor->setCaption(QStringLiteral("Audience"),
                              d.audienceDisplay ? d.audienceDisplay->resolutionLabel : QStringLiteral("Unassigned"));
    }

    // Preview.
    {
        MonitorParts &p = *m_monitors[int(InspectorScreen::preview)];
        const bool has = d.previewScene.has_value();
        p.monitor->setTally(has ? Ds4Tally::preview : Ds4Tally::standby, false);
        p.monitor->setChipTally(has ? std::optional(Ds4Tally::preview) : std::nullopt);
        p.picture->setScene(d.previewScene);
        p.picture->setMessage(
            has ? std::nullopt
                : std::optional(InspectorMonitorPicture::Message{false, QStringLiteral("Select a slide to preview")}),
            {});
        QString caption;
        // Live on select comes first, then the go-live key, then a generic hint. For example, a
        // go-live key "Space" gives "Space to take".
        if (d.liveOnSelect)
            caption = QStringLiteral("Live on select");
        else if (d.goLiveKey)
            caption = *d.goLiveKey + QStringLiteral(" to take");
        else
            caption = QStringLiteral("Take to go live");
        p.monitor->setCaption(QStringLiteral("Preview"), caption);
    }

    // Stage: never live; standby wears the stage chip.
    {
        MonitorParts &s = *m_monitors[int(InspectorScreen::stage)];
        // Passes InspectorTally::stage, as the existing stage comment says for the standby chip.
        const MonitorTally tally = monitorTally(stageState, stageProblem.has_value(), InspectorTally::stage);
        s.monitor->setTally(ds4Tally(tally.frame),
                            d.selectedRole == live::ManagedOutputRole::stage && d.stageDisplay.has_value());
        s.monitor->setChipTally(ds4Tally(tally.chip));
        // Only standby shows the stage scene. Every other state blanks it and shows the off-air
        // message.
        if (stageState == InspectorMonitorState::standby) {
            s.picture->setScene(d.stageScene);
            s.picture->setMessage(std::nullopt, {});
        } else {
            s.picture->setScene(std::nullopt);
            offAir(live::ManagedOutputRole::stage, stageProblem, d.stageDisplay, s.picture);
        }
        s.toggle->setVisible(d.stageDisplay.has_value());
        s.toggle->setToolTip(m_outputs.stageOpen ? QStringLiteral("Close stage output")
                                                 : QStringLiteral("Open stage output"));
        s.toggle->setAccessibleName(s.toggle->toolTip());
        s.monitor->setCaption(QStringLiteral("Stage"),
                              d.stageDisplay ? d.stageDisplay->name : QStringLiteral("Unassigned"));
    }

    // One monitor shown; the others stay made.
    const int shown = int(m_controller.screen());
    for (int i = 0; i < 3; ++i)
        m_monitors[i]->monitor->setVisible(i == shown);
    fitMonitorBox();
}

void Ds4OutputInspector::fitMonitorBox()
{
    // The box is as tall as the shown monitor at its width (the scrolling
    // column does not ask its rows for their height at a width).
    const int width = m_monitorBox->width();
    // Nothing is done before the box has a width, as before the first layout.
    if (width <= 0)
        return;
    Ds4PreviewMonitor *shown = m_monitors[int(m_controller.screen())]->monitor;
    const int height = shown->heightForWidth(width);
    // The fixed height changes only when it differs, so a resize that keeps the height makes no
    // new size request.
    if (m_monitorBox->minimumHeight() != height || m_monitorBox->maximumHeight() != height)
        m_monitorBox->setFixedHeight(height);
    shown->setGeometry(0, 0, width, height);
}

void Ds4OutputInspector::syncTransport()
{
    const OutputInspectorData &d = m_controller.data();
    // Off air, the button reads "Go Live" with the play glyph. When live, it reads "Take", or
    // "Live on select" with the next glyph.
    QString goLabel = QStringLiteral("Go Live");
    char16_t goIcon = Ds4Glyph::play;
    if (d.isLive) {
        goLabel = d.liveOnSelect ? QStringLiteral("Live on select") : QStringLiteral("Take");
        if (d.liveOnSelect)
            goIcon = Ds4Glyph::next;
    }
    // The key joins the label, the glyph and the go-live key. The bar is rebuilt only when one of
    // them changes or there is no bar yet.
    const QString key = goLabel + QChar(goIcon) + d.goLiveKey.value_or(QString());
    if (key != m_transportKey || !m_transportBar) {
        m_transportKey = key;
        // The go button that was pressed may be inside the old bar.
        if (m_transportBar) {
            m_transportBar->hide();
            // Hidden at once and deleted later, so a tap handler that led to this sync can return
            // before its bar is freed.
            m_transportBar->deleteLater();
        }
        Ds4TransportBar::Fields f;
        f.goLabel = goLabel;
        f.goDetail = d.goLiveKey.value_or(QString());
        f.goIcon = goIcon;
        auto *bar = new Ds4TransportBar(f);
        bar->goButton()->setObjectName(QStringLiteral("ds4-inspector-go"));
        m_transportBar = bar;
        m_transportBox->layout()->addWidget(bar);
    }
    auto *bar = static_cast<Ds4TransportBar *>(m_transportBar);
    // Each tap handler is set again on every sync. An action that is not allowed gets an empty
    // function. The command id is a string literal, turned into a QLatin1String only at tap time.
    const auto runner = [this](const char *id) { return [this, id] { m_controller.run(QLatin1String(id)); }; };
    bar->goButton()->setOnTap(d.canGoLive ? runner("presentation.goLive") : std::function<void()>());
    bar->previousButton()->setOnTap(d.canStepBack ? runner("presentation.previousSlide") : std::function<void()>());
    bar->nextButton()->setOnTap(d.canStepForward ? runner("presentation.nextSlide") : std::function<void()>());

    m_retrigger->setOnTap(d.canRetrigger ? runner("presentation.retriggerLive") : std::function<void()>());
    m_logo->setLabel(d.isLogoShowing ? QStringLiteral("Logo is on") : QStringLiteral("Logo"));
    m_logo->setSelected(d.isLogoShowing);
    m_logo->setOnTap(d.canToggleLogo ? runner("presentation.toggleLogo") : std::function<void()>());

    const auto &transition = m_controller.transition();
    // The transition controls are hidden whenever the controller has no transition.
    m_transition->setVisible(transition.has_value());
    if (transition)
        m_transition->setTransition(transition->transition, true);
    m_caption->setText(inspectorTransportCaption(d.blackKey, transition));
}

void Ds4OutputInspector::clearLayer(int kind)
{
    const TavixShellActions::Dependencies &a = m_context.actions.dependencies();
    // The slide layer is cleared through the transport on the audience channel. The other kinds
    // are cleared through the layer controller.
    switch (InspectorLayerKind(kind)) {
    case InspectorLayerKind::messages:
        a.layers.clearMessage();
        break;
    case InspectorLayerKind::props:
        a.layers.clearProps();
        break;
    case InspectorLayerKind::announcements:
        a.layers.clearAnnouncement();
        break;
    case InspectorLayerKind::slide:
        a.transport.clearLive(live::PresentationOutputChannel::audience);
        break;
    case InspectorLayerKind::media:
        a.layers.clearMedia();
        break;
    }
}

void Ds4OutputInspector::syncLayers()
{
    const OutputInspectorData &d = m_controller.data();
    // Rows are made again only when what they show changed.
    QString key = d.isBlackOn ? QStringLiteral("black|") : QString();
    for (const InspectorLayer &layer : d.layers)
        key +=
            layer.text.value_or(QStringLiteral("\u0001")) + QLatin1Char(layer.isVideo ? 'v' : '-') + QLatin1Char('|');
    for (const auto &[kind, label] : d.layerClearKeys)
        key += QString::number(int(kind)) + label;
    if (key == m_layerKey && m_layerStack)
        return;
    m_layerKey = key;

    QList<Ds4LayerRow> rows;
    // The Black row, when shown, always comes first and has no clear action.
    if (d.isBlackOn)
        rows.append(
            Ds4LayerRow{QStringLiteral("Black"), QString(), Ds4Glyph::black, QStringLiteral("Screen is black"), {}});
    bool textShown = false;
    bool mediaShown = false;
    for (const InspectorLayer &layer : d.layers) {
        Ds4LayerRow row;
        row.label = inspectorLayerName(layer.kind);
        const auto it = d.layerClearKeys.find(layer.kind);
        row.shortcut = it != d.layerClearKeys.end() ? it->second : QString();
        row.icon = layerIcon(layer);
        row.content = layer.text;
        const int kind = int(layer.kind);
        row.onClear = [this, kind] { clearLayer(kind); };
        rows.append(row);
        // Only layers with text count. Media layers feed the media clear, and all other kinds feed
        // the text clear.
        if (layer.text)
            (layer.kind == InspectorLayerKind::media ? mediaShown : textShown) = true;
    }
    std::function<void()> clearText;
    if (textShown)
        clearText = [this] {
            for (auto kind : {InspectorLayerKind::messages, InspectorLayerKind::props,
                              InspectorLayerKind::announcements, InspectorLayerKind::slide})
                clearLayer(int(kind));
        };
    std::function<void()> clearMedia;
    if (mediaShown)
        clearMedia = [this] { clearLayer(int(InspectorLayerKind::media)); };

    // The clear button that was pressed may be inside the old stack.
    if (m_layerStack) {
        // The new stack is added after the old one is hidden, so the two never show together.
        m_layerStack->hide();
        m_layerStack->deleteLater();
    }
    m_layerStack = new Ds4LayerStack(rows, clearText, clearMedia);
    m_layerBox->layout()->addWidget(m_layerStack);
}

void Ds4OutputInspector::syncGuard()
{
    const OutputInspectorData &d = m_controller.data();
    // Each control reads its own command's guard phase. Holding and armed are read separately for
    // Clear all.
    m_black->setState(d.isBlackOn, d.blackKey, m_controller.guardPhase(kToggleBlack) == InspectorGuardPhase::holding);
    m_clearAll->setShortcut(d.clearAllKey.value_or(QString()));
    m_clearAll->setHolding(m_controller.guardPhase(kClearAll) == InspectorGuardPhase::holding);
    m_clearAll->setArmed(m_controller.guardPhase(kClearAll) == InspectorGuardPhase::armed);
    m_clearAll->setArmedLabel(clearAllArmedLabel(d.clearAllKey.value_or(QString())));
    // The Clear all caption and armed label follow the clear-all key. An absent key is passed as
    // an empty string to the armed label and as nullopt to the caption.
    m_clearAllCaption->setText(clearAllCaption(d.clearAllKey));
}

} // namespace tavix::shell

/*
 * Builds the right control panel. It owns the inspector's data controller and hosts the inspector.
 * Once an output window coordinator is attached, the panel forwards the inspector's window toggles
 * and display refresh to it and pushes its window state into the inspector. The coordinator is
 * fetched on the first show. sync runs at construction, on output management changes and on
 * coordinator changes.
 */
#include "shell/view/right_control_panel.h"

#include "ds4/scope.h"
#include "live/output_window_coordinator.h"
#include "shell/output_inspector.h"
#include "shell/shell_commands.h"
#include "shell/view/output_inspector.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

TavixRightControlPanel::TavixRightControlPanel(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("tavix-right-control-panel"));
    ShellCommandRunner *runner = &m_context.commands;
    m_controller = std::make_unique<OutputInspectorController>(OutputInspectorController::Dependencies{
        m_context.data, m_context.actions, m_context.outputs, m_context.inspectorCommands,
        [runner](const QString &id) { runner->run(id); }});
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; addWidget makes the panel its parent.
    m_inspector = new Ds4OutputInspector(m_context, *m_controller);
    column->addWidget(m_inspector);
    connect(m_inspector, &Ds4OutputInspector::toggleOutputRequested, this, [this](live::ManagedOutputRole role) {
        // Before the first show there is no coordinator, so toggles and refreshes are dropped.
        if (m_coordinator)
            m_coordinator->toggleOutputWindow(role);
    });
    connect(m_inspector, &Ds4OutputInspector::refreshDisplaysRequested, this, [this] {
        if (m_coordinator)
            m_coordinator->refreshDisplays();
    });
    connect(&m_context.outputs, &live::OutputManagementController::changed, this, &TavixRightControlPanel::sync);
    sync();
}

// Members such as the controller are destroyed before QWidget's destructor deletes child widgets,
// so the inspector is deleted first by hand. The coordinator is disposed only if one was ever
// attached.
TavixRightControlPanel::~TavixRightControlPanel()
{
    // The inspector reads the controller to the end.
    delete m_inspector;
    if (m_coordinator)
        m_coordinator->dispose();
}

void TavixRightControlPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureCoordinator();
}

void TavixRightControlPanel::ensureCoordinator()
{
    // Attaches at most once, and never when the context gives no way to get a coordinator.
    if (m_coordinator || !m_context.outputCoordinator)
        return;
    m_coordinator = &m_context.outputCoordinator();
    connect(m_coordinator, &live::OutputWindowCoordinator::changed, this, &TavixRightControlPanel::sync);
    sync();
}

void TavixRightControlPanel::sync()
{
    // Without a coordinator the inspector gets the default outputs: both windows closed and no
    // errors.
    InspectorOutputs outputs;
    if (live::OutputWindowCoordinator *c = m_coordinator) {
        outputs.audienceOpen = c->isOutputActive(live::ManagedOutputRole::audience);
        outputs.stageOpen = c->isOutputActive(live::ManagedOutputRole::stage);
        outputs.audienceError = c->outputErrorFor(live::ManagedOutputRole::audience);
        outputs.stageError = c->outputErrorFor(live::ManagedOutputRole::stage);
        outputs.displayDetectionError = c->displayDetectionError();
    }
    m_inspector->setOutputs(outputs);
}

void TavixRightControlPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).chrome);
}

} // namespace tavix::shell

#include "shell/view/right_control_panel.h"

#include "ds4/buttons.h"
#include "ds4/empty_state.h"
#include "live/output_management.h"
#include "live/output_window_coordinator.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

QString roleKey(live::ManagedOutputRole role)
{
    return live::managedOutputRoleName(role);
}

} // namespace

TavixRightControlPanel::TavixRightControlPanel(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("tavix-right-control-panel"));
    auto *column = new QVBoxLayout(this);
    const int pad = int(ds4Px(16));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(int(ds4Px(8)));

    auto *title = new Ds4Label(QStringLiteral("Outputs"), ds4Font(Ds4Type::title3), &Ds4Colors::text);
    column->addWidget(title);

    const auto makeRow = [&](live::ManagedOutputRole role, const QString &name, RoleRow &row) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("tavix-output-row-") + roleKey(role));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, int(ds4Px(8)), 0, int(ds4Px(4)));
        lines->setSpacing(int(ds4Px(4)));
        auto *header = new QHBoxLayout;
        header->setSpacing(int(ds4Px(8)));
        auto *label = new Ds4Label(name, ds4Font(Ds4Type::bodyStrong), &Ds4Colors::text);
        header->addWidget(label, 1);
        row.toggle = new Ds4Button(QString());
        row.toggle->setObjectName(QStringLiteral("tavix-output-toggle-") + roleKey(role));
        row.toggle->setSize(Ds4ControlSize::small);
        header->addWidget(row.toggle, 0, Qt::AlignRight | Qt::AlignVCenter);
        lines->addLayout(header);
        row.display = new Ds4Label(QString(), ds4Font(Ds4Type::small), &Ds4Colors::textSecondary);
        row.display->setObjectName(QStringLiteral("tavix-output-display-") + roleKey(role));
        row.display->setWordWrap(true);
        lines->addWidget(row.display);
        row.error = new Ds4ErrorLine;
        row.error->setObjectName(QStringLiteral("tavix-output-error-") + roleKey(role));
        lines->addWidget(row.error);
        column->addWidget(box);
    };
    makeRow(live::ManagedOutputRole::audience, QStringLiteral("Audience"), m_audience);
    makeRow(live::ManagedOutputRole::stage, QStringLiteral("Stage"), m_stage);

    m_refresh = new Ds4Button(QStringLiteral("Refresh displays"));
    m_refresh->setObjectName(QStringLiteral("tavix-output-refresh"));
    m_refresh->setKind(Ds4ButtonKind::plain);
    m_refresh->setSize(Ds4ControlSize::small);
    column->addWidget(m_refresh, 0, Qt::AlignLeft);
    m_detectionError = new Ds4ErrorLine;
    m_detectionError->setObjectName(QStringLiteral("tavix-output-detection-error"));
    column->addWidget(m_detectionError);
    column->addStretch(1);

    connect(&m_context.outputs, &live::OutputManagementController::changed, this, &TavixRightControlPanel::sync);
    sync();
}

TavixRightControlPanel::~TavixRightControlPanel()
{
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
    if (m_coordinator || !m_context.outputCoordinator)
        return;
    m_coordinator = &m_context.outputCoordinator();
    connect(m_coordinator, &live::OutputWindowCoordinator::changed, this, &TavixRightControlPanel::sync);
    sync();
}

const TavixRightControlPanel::RoleRow &TavixRightControlPanel::row(live::ManagedOutputRole role) const
{
    return role == live::ManagedOutputRole::audience ? m_audience : m_stage;
}

ds4::Ds4Button *TavixRightControlPanel::toggleButton(live::ManagedOutputRole role) const
{
    return row(role).toggle;
}

QString TavixRightControlPanel::displayText(live::ManagedOutputRole role) const
{
    return row(role).display->text();
}

QString TavixRightControlPanel::errorText(live::ManagedOutputRole role) const
{
    return row(role).error->message();
}

void TavixRightControlPanel::sync()
{
    const live::OutputManagementState &outputs = m_context.outputs.state();
    for (live::ManagedOutputRole role : live::kManagedOutputRoles) {
        const RoleRow &r = row(role);
        const auto display = outputs.displayForRole(role);
        r.display->setText(display ? display->name + QStringLiteral(" · ") + display->resolutionLabel
                                   : QStringLiteral("No display assigned"));
        const bool open = m_coordinator && m_coordinator->isOutputActive(role);
        r.toggle->setLabel(open ? QStringLiteral("Turn off") : QStringLiteral("Turn on"));
        r.toggle->setKind(open ? Ds4ButtonKind::tinted : Ds4ButtonKind::gray);
        if (m_coordinator) {
            live::OutputWindowCoordinator *coordinator = m_coordinator;
            r.toggle->setOnTap([coordinator, role] { coordinator->toggleOutputWindow(role); });
        } else {
            r.toggle->setOnTap({});
        }
        r.error->setMessage(m_coordinator ? m_coordinator->outputErrorFor(role).value_or(QString()) : QString());
    }
    if (m_coordinator) {
        live::OutputWindowCoordinator *coordinator = m_coordinator;
        m_refresh->setOnTap([coordinator] { coordinator->refreshDisplays(); });
        m_detectionError->setMessage(coordinator->displayDetectionError().value_or(QString()));
    } else {
        m_refresh->setOnTap({});
    }
}

void TavixRightControlPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).chrome);
}

} // namespace tavix::shell

/*
 * Builds the operator window's content: a column of on-air strip, toolbar, body and status bar,
 * where the body holds a left rail, a centre and a right rail, each rail wrapped in a reveal with
 * a resize divider. The layout controller, both editor sessions and the live state all call sync,
 * which shows or hides the bars and rails, replaces the left and centre content only when their
 * activity key changes, and resolves rail widths. A divider drag writes the new width to the
 * layout controller, whose changed signal runs sync again and feeds the width back to the reveal
 * and the divider. The scaffold wraps the view in an overlay host set 1 px inside its outline.
 */
#include "shell/view/shell_view.h"

#include "core/layout/app_layout_controller.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/empty_state.h"
#include "ds4/focus_region.h"
#include "ds4/motion_widgets.h"
#include "live/stage_editor_session.h"
#include "settings/setup_pages.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"
#include "shell/shell_layout.h"
#include "shell/view/library_sidebar.h"
#include "shell/view/media_workspace.h"
#include "shell/view/on_air_strip.h"
#include "shell/view/right_control_panel.h"
#include "shell/view/scripture_workspace.h"
#include "shell/view/setup_views.h"
#include "shell/view/show_workspace.h"
#include "shell/view/status_bar.h"
#include "shell/view/toolbar.h"
#include "slides/slide_editor_session_controller.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// Divides by the interface scale, so at scale 1.25 a 500 px span is 400 design units.
double designUnits(double px)
{
    return px / Ds4Environment::instance().scale();
}

// Fills its one child.
class FillBox final : public QWidget {
public:
    explicit FillBox(const QString &key, QWidget *parent = nullptr) : QWidget(parent) { setObjectName(key); }
    // A null child leaves the box empty. The old child is hidden and deleted later, not deleted at
    // once.
    void setChild(QWidget *child)
    {
        // The old content may be what was just clicked: it goes once the
        // click has been handled.
        if (m_child) {
            m_child->hide();
            m_child->deleteLater();
        }
        m_child = child;
        if (child) {
            child->setParent(this);
            child->setGeometry(rect());
            child->show();
        }
    }
    QWidget *child() const { return m_child; }

protected:
    // Besides stretching the child, any child widget that has an "edge" property is placed as a
    // full-height strip on that edge. A value other than "right" puts it at x = 0. It is raised
    // above the content so it stays under the pointer.
    void resizeEvent(QResizeEvent *) override
    {
        if (m_child)
            m_child->setGeometry(rect());
        for (QObject *o : children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w != m_child && w->property("edge").isValid()) {
                const bool atRight = w->property("edge").toString() == u"right";
                // The width is rounded up to whole pixels, so if ds4Px(6) is 7.5 the strip is 8 px
                // wide and sits at width() - 8 on the right.
                const int grab = int(std::ceil(ds4Px(6)));
                w->setGeometry(atRight ? width() - grab : 0, 0, grab, height());
                w->raise();
            }
    }

private:
    // QPointer reads null once the child has been destroyed elsewhere, so setChild then neither
    // hides nor deletes it.
    QPointer<QWidget> m_child;
};

} // namespace

// ---- divider ----

ShellResizeDivider::ShellResizeDivider(bool reversed, QWidget *parent) : QWidget(parent), m_reversed(reversed)
{
    setCursor(Qt::SizeHorCursor);
    setAttribute(Qt::WA_Hover);
}

// The stored width is the starting point of the next drag. The bounds are passed on to
// dividerDragWidth on each move.
void ShellResizeDivider::setLimits(double width, double minWidth, double maxWidth)
{
    m_width = width;
    m_min = minWidth;
    m_max = maxWidth;
}

void ShellResizeDivider::paintEvent(QPaintEvent *)
{
    // The line shows only while hovered or dragging; otherwise the grab area paints nothing.
    if (!m_hovering && !m_dragging)
        return;
    QPainter p(this);
    // A 1 px line at the rail's inner edge: the right end of the left rail's
    // divider, the left end of the right rail's.
    const double line = std::max(1.0, ds4Px(1));
    const double x = m_reversed ? 0 : width() - line;
    p.fillRect(QRectF(x, 0, line, height()), ds4ColorsOf(this).accent);
}

void ShellResizeDivider::enterEvent(QEnterEvent *)
{
    m_hovering = true;
    update();
}

void ShellResizeDivider::leaveEvent(QEvent *)
{
    m_hovering = false;
    update();
}

void ShellResizeDivider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    // Global coordinates are used because the divider moves with the rail's edge as the rail
    // resizes, which would shift its local x. Both the start x and the start width are fixed at
    // the press.
    m_startX = designUnits(event->globalPosition().x());
    m_startWidth = m_width;
    update();
}

void ShellResizeDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Each move computes the width from the press values rather than from the last move, so small
    // steps do not add up.
    const double width =
        dividerDragWidth(m_startWidth, m_startX, designUnits(event->globalPosition().x()), m_reversed, m_min, m_max);
    if (onChanged)
        onChanged(width);
}

void ShellResizeDivider::mouseReleaseEvent(QMouseEvent *)
{
    // Only the drag state ends here; the width was already reported on each move.
    if (!m_dragging)
        return;
    m_dragging = false;
    update();
}

// ---- the shell view ----

TavixShellView::TavixShellView(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    // Zero margins let the bars abut. sync later reuses these margins as room for the tally
    // border.
    setObjectName(QStringLiteral("tavix-shell-root"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("tavix-shell-body"));
    auto *row = new QHBoxLayout(m_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const core::AppLayoutState &layout = m_context.layout.state();
    auto *left = new FillBox(QStringLiteral("tavix-shell-left-rail"));
    m_leftRail = left;
    // The divider is a child of the FillBox, and its "edge" property lets the box's resize handler
    // place it on the rail's inner edge.
    m_leftDivider = new ShellResizeDivider(false, left);
    m_leftDivider->setObjectName(QStringLiteral("tavix-shell-left-resize-divider"));
    m_leftDivider->setProperty("edge", QStringLiteral("right"));
    // The layout controller's changed signal runs sync, and through it layoutRails, which sets
    // this divider's new limits.
    m_leftDivider->onChanged = [this](double width) { m_context.layout.setSideBarWidth(width); };
    m_leftReveal = new Ds4RailReveal(left, layout.sideBarWidth, layout.isSideBarVisible, Qt::AlignRight);
    row->addWidget(m_leftReveal);

    auto *centre = new FillBox(QStringLiteral("tavix-shell-centre"));
    m_centre = centre;
    row->addWidget(centre, 1);

    auto *right = new FillBox(QStringLiteral("tavix-shell-right-rail"));
    m_rightRail = right;
    m_rightPanel = new TavixRightControlPanel(m_context);
    // The right panel is made once and kept. Only the left and centre contents are replaced, in
    // sync.
    right->setChild(new ShortcutPanelFocusRegion(QStringLiteral("panel.shell.rightInspector"), m_rightPanel,
                                                 m_context.panelFocusRegistry, m_context.panelFocusSink));
    m_rightDivider = new ShellResizeDivider(true, right);
    m_rightDivider->setObjectName(QStringLiteral("tavix-shell-right-resize-divider"));
    m_rightDivider->setProperty("edge", QStringLiteral("left"));
    m_rightDivider->onChanged = [this](double width) { m_context.layout.setRightBarWidth(width); };
    m_rightReveal = new Ds4RailReveal(right, layout.rightBarWidth, layout.isRightBarVisible, Qt::AlignLeft);
    row->addWidget(m_rightReveal);

    // The strip keeps its clock, so it is made once and outlives the bars.
    m_onAirStrip = new Ds4OnAirStrip(m_context, this);
    // The strip must exist first, because buildBars adds it to the column.
    buildBars();

    connect(&m_context.layout, &core::AppLayoutController::changed, this, &TavixShellView::sync);
    connect(&m_context.slideEditor, &slides::SlideEditorSessionController::changed, this, &TavixShellView::sync);
    connect(&m_context.stageEditor, &live::StageEditorSessionController::changed, this, &TavixShellView::sync);
    connect(&m_context.data, &ShellDataController::liveChanged, this, &TavixShellView::sync);
    // The bars are laid out at the design scale they were made with.
    connect(&Ds4Environment::instance(), &Ds4Environment::changed, this, [this] {
        buildBars();
        layoutRails();
    });
    sync();
}

TavixShellView::~TavixShellView() = default;

void TavixShellView::buildBars()
{
    // A zoom button of the status bar may have caused the rebuild: the old
    // bars go once its click is handled.
    for (QWidget *old : {static_cast<QWidget *>(m_toolbar), static_cast<QWidget *>(m_statusBar)})
        if (old) {
            old->hide();
            old->deleteLater();
        }
    // Deleting a layout item does not delete its widget, so the strip and body survive and are
    // added again below.
    while (QLayoutItem *item = m_column->takeAt(0))
        delete item;
    m_toolbar = new Ds4Toolbar(m_context);
    m_statusBar = new Ds4StatusBar(m_context);
    m_column->addWidget(m_onAirStrip);
    m_column->addWidget(m_toolbar);
    m_column->addWidget(m_body, 1);
    m_column->addWidget(m_statusBar);
    // m_editorOpen holds what the last sync found, so bars rebuilt while an editor is open stay
    // hidden.
    m_toolbar->setVisible(!m_editorOpen);
    m_statusBar->setVisible(!m_editorOpen);
}

void TavixShellView::sync()
{
    const core::AppLayoutState &layout = m_context.layout.state();
    const ShellPanes panes =
        shellPanes(layout, m_context.slideEditor.state().has_value(), m_context.stageEditor.state().has_value());
    m_editorOpen = panes.editorOpen;
    m_toolbar->setVisible(!panes.editorOpen);
    m_statusBar->setVisible(!panes.editorOpen);
    m_leftReveal->setOpen(panes.showLeft);
    m_rightReveal->setOpen(panes.showRight);
    setLeftContent(layout.selectedActivity);
    setCentreContent(layout.selectedActivity, panes.editorOpen);
    const bool live = m_context.data.isLive();
    // The margins change only when the live state flips. If tallyStroke gives 2.5 px, ds4Px rounds
    // up to 3 px margins on every side, and paintEvent draws the border in them.
    if (live != m_live) {
        m_live = live;
        // The border is drawn in the margin the content leaves for it.
        const int stroke = live ? int(std::ceil(ds4Px(ds4ThemeOf(this).tallyStroke()))) : 0;
        m_column->setContentsMargins(stroke, stroke, stroke, stroke);
        update();
    }
    layoutRails();
}

void TavixShellView::layoutRails()
{
    const core::AppLayoutState &layout = m_context.layout.state();
    const ShellPanes panes =
        shellPanes(layout, m_context.slideEditor.state().has_value(), m_context.stageEditor.state().has_value());
    // Before the first layout the body's width is still 0, so the view's own width stands in for
    // it.
    const auto widths = resolveRailWidths(designUnits(m_body->width() > 0 ? m_body->width() : width()),
                                          layout.sideBarWidth, layout.rightBarWidth, panes.showLeft, panes.showRight);
    m_leftReveal->setWidth(widths.left);
    m_rightReveal->setWidth(widths.right);
    // The minimums are the fixed rail constants; the current width and maximum come from the
    // resolved widths.
    m_leftDivider->setLimits(widths.left, kLeftRailMin, widths.maxLeft);
    m_rightDivider->setLimits(widths.right, kRightRailMin, widths.maxRight);
}

void TavixShellView::setLeftContent(core::ActivityId activity)
{
    // The Setup sidebar for settings and account, scripture's own rail, and
    // the collection rail otherwise.
    const bool setup = activity == core::ActivityId::settings || activity == core::ActivityId::account;
    const bool scripture = activity == core::ActivityId::scripture && m_context.scripture;
    // Account maps to the settings kind, so moving between account and settings keeps the same
    // sidebar. Scripture without a session falls back to the library sidebar.
    const core::ActivityId kind = setup       ? core::ActivityId::settings
                                  : scripture ? core::ActivityId::scripture
                                              : core::ActivityId::tavix;
    // m_leftFor starts empty, so the first sync always builds a sidebar.
    if (m_leftFor == kind)
        return;
    m_leftFor = kind;
    QWidget *content = setup ? static_cast<QWidget *>(new Ds4SetupSidebar(m_context.settingsSection, m_context.scope))
                       : scripture ? static_cast<QWidget *>(new TavixScriptureSidebar(m_context, *m_context.scripture))
                                   : new Ds4LibrarySidebar(m_context);
    static_cast<FillBox *>(m_leftRail)
        ->setChild(new ShortcutPanelFocusRegion(QStringLiteral("panel.shell.leftSidebar"), content,
                                                m_context.panelFocusRegistry, m_context.panelFocusSink));
}

void TavixShellView::setCentreContent(core::ActivityId activity, bool editorOpen)
{
    // The show activity's centre follows the editor sessions itself.
    if (activity == core::ActivityId::tavix)
        editorOpen = false;
    // The key pairs the activity with the editor state, so opening or closing an editor in another
    // activity rebuilds the centre.
    const std::pair<core::ActivityId, bool> key{activity, editorOpen};
    if (m_centreFor == key)
        return;
    m_centreFor = key;
    QWidget *content = nullptr;
    if (editorOpen) {
        // The editors come with their own work: offer the way back.
        auto *close = new Ds4Button(QStringLiteral("Close editor"));
        close->setObjectName(QStringLiteral("tavix-shell-close-editor"));
        close->setKind(Ds4ButtonKind::prominent);
        // If a stage editor session exists it is the one closed, even when a slide editor is also
        // open.
        close->setOnTap([this] {
            if (m_context.stageEditor.state())
                m_context.actions.closeStageEditor();
            else
                m_context.actions.closeSlideEditor();
        });
        content = Ds4EmptyState::hero(Ds4Glyph::slides, QStringLiteral("Editor"),
                                      QStringLiteral("Editing is not part of this version of Tavix."), {close});
    } else {
        switch (activity) {
        case core::ActivityId::settings:
            content = new Ds4SetupWorkspace(m_context.settingsSection, m_context.setupPageContent);
            break;
        case core::ActivityId::account:
            content = new Ds4SetupWorkspace(m_context.settingsSection, m_context.setupPageContent);
            // Lands on Setup at the account section once shown.
            QTimer::singleShot(0, content, [this] {
                m_context.settingsSection.setSection(settings::SettingsSection::account);
                m_context.layout.selectActivity(core::ActivityId::settings);
            });
            break;
        case core::ActivityId::tavix:
            content = new TavixCenterWorkspaceShell(m_context);
            break;
        case core::ActivityId::scripture:
            if (m_context.scripture) {
                content = new TavixScriptureWorkspaceShell(m_context, *m_context.scripture);
                break;
            }
            content = new QWidget;
            content->setObjectName(QStringLiteral("tavix-shell-empty-centre"));
            break;
        case core::ActivityId::media:
            if (m_context.media) {
                content = new TavixMediaWorkspaceShell(m_context);
                break;
            }
            // Media without a session gets the same empty centre as audio.
            [[fallthrough]];
        case core::ActivityId::audio:
            content = new QWidget;
            content->setObjectName(QStringLiteral("tavix-shell-empty-centre"));
            break;
        }
    }
    // FillBox deletes the old centre later, so the Close editor button that caused the change may
    // be part of it.
    static_cast<FillBox *>(m_centre)->setChild(
        new ShortcutPanelFocusRegion(QStringLiteral("panel.shell.centerWorkspace"), content,
                                     m_context.panelFocusRegistry, m_context.panelFocusSink));
}

void TavixShellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutRails();
}

void TavixShellView::paintEvent(QPaintEvent *)
{
    const Ds4Theme &theme = ds4ThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), theme.colors().canvas);
    // The pen's centre line is inset by half the stroke, so the whole stroke lies inside the view,
    // within the margins sync reserved.
    if (m_live) {
        const double stroke = ds4Px(theme.tallyStroke());
        QPen pen(theme.colors().live.color(), stroke);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
    }
}

// ---- scaffold ----

ShellScaffold::ShellScaffold(const ShellViewContext &context, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tavix-shell"));
    m_view = new TavixShellView(context);
    m_overlay = new OverlayHost(m_view, this);
}

void ShellScaffold::resizeEvent(QResizeEvent *)
{
    // The view fills the overlay, which is inset 1 px so the outline drawn in paintEvent stays
    // uncovered.
    const int edge = 1;
    m_overlay->setGeometry(rect().adjusted(edge, edge, -edge, -edge));
    m_view->setGeometry(m_overlay->rect());
}

void ShellScaffold::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The backdrop and outline use fixed colours, not the theme's. The outline rectangle is shrunk
    // by one pixel so its right and bottom edges fall inside the widget.
    p.fillRect(rect(), QColor(0x10, 0x13, 0x17));
    p.setPen(QColor(0x17, 0x1C, 0x23));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tavix::shell

/*
 * Builds a three-column editor for stage-display layouts: a header with test, undo, redo, snap,
 * guides and Done; a left panel of layouts, placeable objects and object order; a centre with an
 * issue banner, the canvas and a canvas bar; a right inspector for the current selection; and a
 * status footer. User actions go either to the StageLayoutEditorModel or straight to its
 * StageDisplaySettingsController. The model's changed signal, along with stage-scene changes,
 * output changes and save failures, all lead to sync. sync refreshes every label and button
 * callback, then calls rebuildLeft and rebuildInspector. Each of those tears down and rebuilds its
 * panel only when a signature string it computes differs from the last one. Keyboard shortcuts are
 * handled in keyPressEvent unless a text field holds the focus.
 */
#include "live/view/stage_editor_screen.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/dialogs.h"
#include "ds4/menus.h"
#include "ds4/scope.h"
#include "ds4/switch.h"
#include "ds4/text_fields.h"
#include "live/output_management.h"
#include "live/output_scene_controllers.h"
#include "live/view/stage_editor_canvas.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace tavix::live {

using namespace tavix::ds4;

namespace {

// Uses the singular only for exactly one, so 1 gives "1 issue", while 0 and 3 give "0 issues" and
// "3 issues".
QString issueCount(int n)
{
    return n == 1 ? QStringLiteral("1 issue") : QStringLiteral("%1 issues").arg(n);
}

// Walks up the parent chain, so a widget nested inside a line edit or text edit also counts as a
// text field; a null widget returns false.
bool isTextField(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
            qobject_cast<const QPlainTextEdit *>(w))
            return true;
    return false;
}

// The new label has no parent; it is owned by whichever layout or widget it is added to.
Ds4Label *label(const QString &text, const Ds4TextStyle &style, Ds4Role role, int weight = 0)
{
    auto *l = new Ds4Label(text, Ds4FontSpec(style, weight), role);
    return l;
}

// The subtitle label is only added when a subtitle is given, so a title-only header is one line
// shorter.
QWidget *panelTitle(const QString &title, const QString &subtitle = {})
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(12, 12, 12, 4);
    col->setSpacing(2);
    col->addWidget(label(title, Ds4Type::bodyStrong, &Ds4Colors::text));
    if (!subtitle.isEmpty())
        col->addWidget(label(subtitle, Ds4Type::caption, &Ds4Colors::textSecondary));
    return box;
}

// A row of the left panel: a pressable line with an optional trailing button.
class PanelRow : public QWidget {
public:
    // Rows with a detail line get 40 px of height for two lines of text, others 28 px. The layout
    // starts with a stretch, so trailing widgets added later sit at the right edge, and paintEvent
    // can tell one is present because the layout then holds more than one item.
    PanelRow(const QString &title, const QString &detail, bool selected, bool dimmed)
        : m_title(title), m_detail(detail), m_selected(selected), m_dimmed(dimmed)
    {
        setMinimumHeight(detail.isEmpty() ? 28 : 40);
        setCursor(Qt::PointingHandCursor);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 6, 0);
        m_layout->addStretch(1);
    }
    // Each callback is optional; an unset one is simply skipped by the mouse handlers.
    std::function<void()> onTap;
    std::function<void(QPoint)> onMenu;
    std::function<void()> onDrag;
    // Trailing widgets are appended after the stretch, so several of them line up left to right at
    // the row's right end.
    void addTrailing(QWidget *w) { m_layout->addWidget(w); }

protected:
    // Draws the row by hand rather than with child labels, so the title and detail never take part
    // in the layout and cannot push the trailing button.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const Ds4Colors &c = ds4ColorsOf(this);
        // The selected row gets a rounded accent box inset 4 px from each side.
        if (m_selected)
            ds4PaintBox(p, QRectF(rect()).adjusted(4, 1, -4, -1), 6, c.accentSubtle.color());
        const QColor ink = m_dimmed ? c.textTertiary.color() : c.text.color();
        // Reserves 30 px for a trailing button. For example, a 240 px wide row with a button gives
        // right = 240 - 8 - 30 = 202, so the text boxes span 190 px from x = 12.
        const double right = width() - 8 - (m_layout->count() > 1 ? 30 : 0);
        if (m_detail.isEmpty()) {
            ds4PaintText(p, QRectF(12, 0, right - 12, height()), m_title, ds4Font(Ds4Type::body), ink);
        } else {
            ds4PaintText(p, QRectF(12, 4, right - 12, 18), m_title, ds4Font(Ds4Type::body), ink);
            // A detail starting with "Hidden" is painted in the danger colour; rebuildLeft uses
            // that prefix for a hidden message region.
            ds4PaintText(p, QRectF(12, 21, right - 12, 16), m_detail, ds4Font(Ds4Type::caption),
                         m_detail.startsWith(QLatin1String("Hidden")) ? c.danger.color() : c.textSecondary.color());
        }
    }
    // A right click with a menu callback opens the menu at the global pointer position and returns
    // before recording a press point. Any other press just stores where it began, for the drag
    // threshold.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::RightButton && onMenu) {
            onMenu(e->globalPosition().toPoint());
            return;
        }
        m_pressAt = e->position().toPoint();
    }
    // A drag starts once the left button is held and the pointer is more than 6 px (Manhattan
    // distance) from the press point. For example, 4 px right and 3 px down gives 7 and starts it.
    // onDrag is called on every move event past the threshold while the button is down.
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (onDrag && (e->buttons() & Qt::LeftButton) && (e->position().toPoint() - m_pressAt).manhattanLength() > 6) {
            onDrag();
        }
    }
    // A tap fires on release only if the pointer is still inside the row, so pressing and dragging
    // off the row cancels the tap.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }

private:
    QString m_title, m_detail;
    // m_selected paints the accent background; m_dimmed switches the title to the tertiary text
    // colour.
    bool m_selected, m_dimmed;
    // Owned by the row; its item count is what paintEvent uses to detect a trailing widget.
    QHBoxLayout *m_layout;
    // Press point in row coordinates, compared against later move positions for the drag
    // threshold.
    QPoint m_pressAt;
};

// The nine regions offered in the Objects panel and counted as objects in the footer. Status and
// title are not among them, and rebuildLeft also leaves them out of the object order list.
constexpr StageCanvasRegion kLibraryRegions[] = {
    StageCanvasRegion::current, StageCanvasRegion::next,      StageCanvasRegion::clock,
    StageCanvasRegion::timer,   StageCanvasRegion::message,   StageCanvasRegion::notes,
    StageCanvasRegion::video,   StageCanvasRegion::groupName, StageCanvasRegion::progress};

// Name used in the preset-switch confirmation title. presenter, and any value not matched above,
// falls through to "Speaker".
QString presetName(StageLayoutPreset p)
{
    switch (p) {
    case StageLayoutPreset::currentNext:
        return QStringLiteral("Band");
    case StageLayoutPreset::currentOnly:
        return QStringLiteral("Lyrics confidence");
    case StageLayoutPreset::presenter:
        break;
    }
    return QStringLiteral("Speaker");
}

// The container has zero margins, so nested rows line up with the widgets around them; each listed
// widget becomes its child.
QWidget *hbox(std::initializer_list<QWidget *> widgets, int spacing = 8)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *c : widgets)
        row->addWidget(c);
    return w;
}

// The caption label takes stretch 1, which pushes the switch to the right edge. The caption also
// becomes the switch's accessible name.
QWidget *switchRow(const QString &text, bool value, std::function<void(bool)> onChanged)
{
    auto *sw = new Ds4Switch;
    sw->setValue(value);
    sw->setOnChanged(std::move(onChanged));
    sw->setAccessibleName(text);
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 2, 0, 2);
    l->addWidget(label(text, Ds4Type::body, &Ds4Colors::text), 1);
    l->addWidget(sw);
    return row;
}

// Steps below 1 get one decimal and others none; for example, the 0.5 step of the box Line field
// shows values like 1.5. Range and step are set before the value.
Ds4NumberField *numberField(const QString &caption, double value, double min, double max, double step,
                            std::function<void(double)> onChanged)
{
    auto *f = new Ds4NumberField(caption);
    f->setRange(min, max);
    f->setStep(step);
    f->setDecimals(step < 1 ? 1 : 0);
    f->setValue(value);
    f->setCompact(true);
    f->onChanged = std::move(onChanged);
    return f;
}

} // namespace

// Lays out the header, then a body of a 240 px fixed left panel, a stretching centre and a 320 px
// fixed inspector, then the footer. The model is created with this screen as parent and shared by
// the canvas. Signals are connected last, and one sync fills everything before the screen is first
// shown.
StageEditorScreen::StageEditorScreen(Dependencies deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)),
      m_model(new StageLayoutEditorModel(m_deps.controller, m_deps.clock, this))
{
    setObjectName(QStringLiteral("stage-editor-screen"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumWidth(960);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    column->addLayout(body, 1);

    // The left panel scrolls only vertically; its contents are torn down and rebuilt by
    // rebuildLeft.
    auto *leftScroll = new QScrollArea;
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_left = new QWidget;
    m_left->setObjectName(QStringLiteral("stage-editor-objects"));
    m_leftLayout = new QVBoxLayout(m_left);
    m_leftLayout->setContentsMargins(0, 0, 0, 12);
    m_leftLayout->setSpacing(0);
    leftScroll->setWidget(m_left);
    leftScroll->setFixedWidth(240);
    body->addWidget(leftScroll);

    auto *centre = new QVBoxLayout;
    centre->setSpacing(0);
    // Hidden or shown by sync depending on whether the settings state reports any issues.
    m_banner = new QWidget;
    m_banner->setObjectName(QStringLiteral("stage-editor-issue-banner"));
    {
        auto *row = new QHBoxLayout(m_banner);
        row->setContentsMargins(16, 8, 16, 8);
        auto *texts = new QVBoxLayout;
        m_bannerTitle = label({}, Ds4Type::bodyStrong, &Ds4Colors::warningText);
        m_bannerText = label({}, Ds4Type::small, &Ds4Colors::text);
        m_bannerText->setWordWrap(true);
        texts->addWidget(m_bannerTitle);
        texts->addWidget(m_bannerText);
        row->addLayout(texts, 1);
        m_bannerFix = new Ds4Button(QStringLiteral("Set to 28 px"));
        m_bannerFix->setKind(Ds4ButtonKind::tinted);
        // Fixes only the first reported issue by raising that size to the stage minimum. If that
        // issue belongs to another layout, that layout is selected first so the change lands
        // there. For example, a label size of 20 on layout B while editing A selects B, sets
        // labelSize to the minimum and then selects the region.
        m_bannerFix->setOnTap([this] {
            StageDisplaySettingsController *c = m_model->controller();
            if (!c)
                return;
            const auto issues = c->state().issues();
            if (issues.isEmpty())
                return;
            const StageLayoutIssue first = issues.first();
            if (first.layoutId != c->state().working().layoutId)
                c->selectLayout(first.layoutId);
            // Read after the possible selectLayout, so the style comes from the layout that owns
            // the issue, not from the one that was being edited.
            StageTextStyle style = c->state().working().textStyleFor(first.issue.region);
            (first.issue.isLabel ? style.labelSize : style.size) = kStageMinimumTextSize;
            c->setRegionText(first.issue.region, style);
            m_model->select(StageEditorSelection::ofRegion(first.issue.region));
        });
        row->addWidget(m_bannerFix);
    }
    centre->addWidget(m_banner);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The canvas works on the same model, so selections and edits made on it reach sync through
    // the model's changed signal.
    m_canvas = new StageEditorCanvas(*m_model);
    scroll->setWidget(m_canvas);
    centre->addWidget(scroll, 1);
    {
        auto *hints = label(QStringLiteral("← →  Nudge 1 px     ⇧ + arrows  16 px     Ctrl D  Duplicate     ⌫  Remove"),
                            Ds4Type::caption, &Ds4Colors::textSecondary);
        hints->setAlignment(Qt::AlignCenter);
        hints->setContentsMargins(0, 4, 0, 4);
        centre->addWidget(hints);
    }
    centre->addWidget(buildCanvasBar());
    body->addLayout(centre, 1);

    auto *rightScroll = new QScrollArea;
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setWidgetResizable(true);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inspector = new QWidget;
    m_inspector->setObjectName(QStringLiteral("stage-editor-inspector"));
    m_inspectorLayout = new QVBoxLayout(m_inspector);
    m_inspectorLayout->setContentsMargins(16, 12, 16, 12);
    m_inspectorLayout->setSpacing(8);
    rightScroll->setWidget(m_inspector);
    rightScroll->setFixedWidth(320);
    body->addWidget(rightScroll);

    column->addWidget(buildFooter());

    // Model changes drive all view refreshes; closeRequested is forwarded unchanged as this
    // screen's own signal.
    connect(m_model, &StageLayoutEditorModel::changed, this, &StageEditorScreen::sync);
    connect(m_model, &StageLayoutEditorModel::closeRequested, this, &StageEditorScreen::closeRequested);
    // The failure message is kept and, from then on, replaces the footer status text whenever sync
    // runs.
    connect(&m_deps.controller, &StageDisplaySettingsController::saveFailed, this, [this](const QString &message) {
        m_saveError = message;
        sync();
    });
    // The stage scene controller is optional. When present, the canvas gets its scene now and on
    // each change, and sync then runs so the subtitle, which reads the canvas's live scene,
    // follows it.
    if (m_deps.stageScene) {
        m_canvas->setLiveScene(m_deps.stageScene->scene());
        connect(m_deps.stageScene, &StageOutputSceneController::changed, this, [this] {
            m_canvas->setLiveScene(m_deps.stageScene->scene());
            sync();
        });
    }
    // Output changes can change the assigned stage display, which stageScreenLabel reads.
    if (m_deps.outputs)
        connect(m_deps.outputs, &OutputManagementController::changed, this, &StageEditorScreen::sync);
    sync();
}

// Cuts the model and controller connections before members and child widgets are destroyed, so a
// late changed or saveFailed signal cannot run sync on a half-destroyed screen.
StageEditorScreen::~StageEditorScreen()
{
    // The model commits the draft as it goes; nothing here is to follow that.
    disconnect(m_model, nullptr, this, nullptr);
    if (StageDisplaySettingsController *c = m_model->controller())
        disconnect(c, nullptr, this, nullptr);
}

// Title, subtitle and the Done hint are left empty here and filled by sync. The undo, redo and
// Done taps set here are later replaced by sync according to the current state.
QWidget *StageEditorScreen::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("stage-editor-header"));
    header->setMinimumHeight(52);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = label({}, Ds4Type::title3, &Ds4Colors::text);
    m_title->setObjectName(QStringLiteral("stage-editor-title"));
    m_subtitle = label({}, Ds4Type::caption, &Ds4Colors::textSecondary);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);

    m_test = new Ds4CapsuleButton(QStringLiteral("Test on stage screen"), Ds4Glyph::display);
    // Toggles by reading the current testOnStage flag, so the button needs no state of its own;
    // sync keeps its selected look in step.
    m_test->setOnTap([this] {
        if (auto *c = m_model->controller())
            c->setTestOnStage(!c->state().testOnStage);
    });
    row->addWidget(m_test);
    m_undo = new Ds4Button(QStringLiteral("Undo"));
    m_undo->setKind(Ds4ButtonKind::plainNeutral);
    m_undo->setToolTip(QStringLiteral("Undo (Ctrl+Z)"));
    m_undo->setOnTap([this] { m_model->undo(); });
    m_redo = new Ds4Button(QStringLiteral("Redo"));
    m_redo->setKind(Ds4ButtonKind::plainNeutral);
    m_redo->setToolTip(QStringLiteral("Redo (Ctrl+Shift+Z)"));
    m_redo->setOnTap([this] { m_model->redo(); });
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    m_snap = new Ds4CapsuleButton(QStringLiteral("Snap to grid"), Ds4Glyph::thumbnails);
    // Snap and guides are editor-only flags kept in the model; sync mirrors them into the buttons'
    // selected state.
    m_snap->setOnTap([this] { m_model->setSnapToGrid(!m_model->snapToGrid()); });
    m_guides = new Ds4CapsuleButton(QStringLiteral("Show guides"), Ds4Glyph::maximize);
    m_guides->setOnTap([this] { m_model->setShowGuides(!m_model->showGuides()); });
    row->addWidget(m_snap);
    row->addWidget(m_guides);
    auto *doneColumn = new QVBoxLayout;
    doneColumn->setSpacing(0);
    m_done = new Ds4Button(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("stage-editor-done"));
    m_done->setKind(Ds4ButtonKind::prominent);
    m_done->setOnTap([this] { pressDone(); });
    doneColumn->addWidget(m_done, 0, Qt::AlignRight);
    m_doneHint = label({}, Ds4Type::caption, &Ds4Colors::warningText);
    doneColumn->addWidget(m_doneHint, 0, Qt::AlignRight);
    row->addLayout(doneColumn);
    return header;
}

// The screen label and zoom label are filled by sync. The timer-state control starts with no
// selection, and its values 0, 1 and 2 are cast to StageTimerPhase.
QWidget *StageEditorScreen::buildCanvasBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("stage-editor-canvas-bar"));
    bar->setFixedHeight(40);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(12);
    m_screenLabel = label({}, Ds4Type::small, &Ds4Colors::text);
    row->addWidget(m_screenLabel);
    row->addStretch(1);
    row->addWidget(label(QStringLiteral("Timer state"), Ds4Type::small, &Ds4Colors::textSecondary));
    auto *timer = new Ds4SegmentedControl(
        {{0, QStringLiteral("Running")}, {1, QStringLiteral("Under 1 minute")}, {2, QStringLiteral("Over time")}},
        QVariant(), Ds4ControlSize::small);
    timer->setObjectName(QStringLiteral("stage-editor-timer-state"));
    timer->onChanged = [this](const QVariant &v) { m_model->setTimerState(StageTimerPhase(v.toInt())); };
    row->addWidget(timer);
    auto *zoom = new Ds4Button(QStringLiteral("Fit"));
    zoom->setKind(Ds4ButtonKind::gray);
    zoom->setSize(Ds4ControlSize::small);
    // The menu opens just below the button. The value 0.0 stands for Fit and becomes std::nullopt;
    // the others are explicit scales, so choosing 75% passes 0.75.
    zoom->setOnTap([this, zoom] {
        showTavixContextMenu(zoom, zoom->mapToGlobal(QPoint(0, zoom->rect().height())),
                             {TavixContextMenuEntry::action(0.0, QStringLiteral("Fit")),
                              TavixContextMenuEntry::action(0.5, QStringLiteral("50%")),
                              TavixContextMenuEntry::action(0.75, QStringLiteral("75%")),
                              TavixContextMenuEntry::action(1.0, QStringLiteral("100%"))},
                             [this](const QVariant &v) {
                                 const double z = v.toDouble();
                                 m_model->setZoom(z > 0 ? std::optional(z) : std::nullopt);
                             });
    });
    row->addWidget(zoom);
    m_zoomLabel = label({}, Ds4Type::small, &Ds4Colors::textSecondary);
    row->addWidget(m_zoomLabel);
    row->addWidget(label(QStringLiteral("Grid 16 px"), Ds4Type::small, &Ds4Colors::textSecondary));
    return bar;
}

// Three labels filled by sync: the status takes the spare width, then the object count, then the
// saved state.
QWidget *StageEditorScreen::buildFooter()
{
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("stage-editor-footer"));
    footer->setFixedHeight(32);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    m_footerStatus = label({}, Ds4Type::small, &Ds4Colors::textSecondary);
    m_footerCount = label({}, Ds4Type::small, &Ds4Colors::textSecondary);
    m_footerSaved = label({}, Ds4Type::small, &Ds4Colors::textSecondary);
    row->addWidget(m_footerStatus, 1);
    row->addWidget(m_footerCount);
    row->addWidget(m_footerSaved);
    return footer;
}

// With an assigned stage display the result reads "Stage · " followed by the display name and
// resolution label joined by " · ". Without an outputs controller or an assigned display it reads
// "Not assigned".
QString StageEditorScreen::stageScreenLabel() const
{
    if (m_deps.outputs)
        if (const auto d = m_deps.outputs->state().assignedStageDisplay())
            return QStringLiteral("Stage · ") + QStringList{d->name, d->resolutionLabel}.join(QStringLiteral(" · "));
    return QStringLiteral("Stage · Not assigned");
}

QString StageEditorScreen::titleText() const
{
    return m_title->text();
}
QString StageEditorScreen::subtitleText() const
{
    return m_subtitle->text();
}
QString StageEditorScreen::footerStatusText() const
{
    return m_footerStatus->text();
}
// isVisible also needs every ancestor to be shown, so this returns an empty string whenever the
// screen itself is hidden, even with issues. Otherwise it returns the banner title and text
// separated by a newline.
QString StageEditorScreen::issueBannerText() const
{
    return m_banner->isVisible() ? m_bannerTitle->text() + QLatin1Char('\n') + m_bannerText->text() : QString();
}

void StageEditorScreen::pressDone()
{
    // A field being edited commits its value when it loses the focus.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    // Taking the focus back onto the screen keeps keyboard shortcuts arriving here after the field
    // lets go. done runs after the commit, so the committed value is part of what is finished.
    setFocus(Qt::OtherFocusReason);
    m_model->done();
}

// Rebuilds all text and callbacks from the controller state and does nothing while the model has
// no controller. The panel rebuilds run last so they see the same state as the labels.
void StageEditorScreen::sync()
{
    StageDisplaySettingsController *c = m_model->controller();
    if (!c)
        return;
    const StageDisplaySettingsState &st = c->state();
    // A copy of the working settings, used throughout instead of querying the state again.
    const StageDisplaySettings working = st.working();
    m_title->setText(QStringLiteral("Stage layout · ") + working.displayName());
    // The current item's name and the slide number are appended only when present. For example,
    // slide 3 of a named item gives "Previewing with T · N · Slide 3", where a slideIndex of 0
    // adds nothing.
    QStringList sub{QStringLiteral("Previewing with ") + m_deps.session.title.trimmed()};
    const StageLook &look = m_canvas->liveScene().stageLook;
    if (!look.currentName.trimmed().isEmpty())
        sub.append(look.currentName);
    if (look.slideIndex > 0)
        sub.append(QStringLiteral("Slide %1").arg(look.slideIndex));
    m_subtitle->setText(sub.join(QStringLiteral(" · ")));
    m_test->setSelected(st.testOnStage);
    // When undo or redo is unavailable the button gets an empty callback, so tapping it runs
    // nothing.
    m_undo->setOnTap(st.canUndo() ? std::function<void()>([this] { m_model->undo(); }) : std::function<void()>());
    m_redo->setOnTap(st.canRedo() ? std::function<void()>([this] { m_model->redo(); }) : std::function<void()>());
    m_snap->setSelected(m_model->snapToGrid());
    m_guides->setSelected(m_model->showGuides());

    const QList<StageLayoutIssue> issues = st.issues();
    // Done gets a callback only while there are no issues; the keyboard path through pressDone in
    // keyPressEvent does not check this.
    m_done->setOnTap(issues.isEmpty() ? std::function<void()>([this] { pressDone(); }) : std::function<void()>());
    if (issues.isEmpty()) {
        m_doneHint->setText({});
        m_banner->hide();
    } else {
        const StageLayoutIssue &first = issues.first();
        // The first two placeholders are filled together and the third is filled afterwards. For
        // example, two issues whose first is a label at 19.6 px give "Fix 2 issues first. Label
        // size 20 px is below the 28 px stage minimum".
        m_doneHint->setText(QStringLiteral("Fix %1 first. %2 size %3 px is below the 28 px stage minimum")
                                .arg(issueCount(int(issues.size())),
                                     first.issue.isLabel ? QStringLiteral("Label") : QStringLiteral("Font"))
                                .arg(std::llround(first.issue.value)));
        // Verb agreement follows the count: "1 issue blocks Done", "3 issues block Done".
        m_bannerTitle->setText(QStringLiteral("%1 %2 Done")
                                   .arg(issueCount(int(issues.size())),
                                        issues.size() == 1 ? QStringLiteral("blocks") : QStringLiteral("block")));
        // The issue may belong to a layout other than the working one. In that case its name is
        // prefixed, and the message is built against that layout, falling back to the working one
        // when the id is not found.
        const auto owner = st.layouts().byId(first.layoutId);
        QString text;
        if (owner && first.layoutId != working.layoutId)
            text = owner->displayName() + QStringLiteral(": ");
        text += first.issue.message(owner ? *owner : working) + QStringLiteral(" Stage text must be ≥ 28 px at 1080p.");
        m_bannerText->setText(text);
        m_banner->show();
    }

    m_screenLabel->setText(stageScreenLabel());
    // The canvas scale is shown as a rounded percentage, so 0.75 gives "75%".
    m_zoomLabel->setText(QStringLiteral("%1%").arg(std::llround(m_canvas->canvasScale() * 100)));
    // The working layout counts as assigned when its id matches the library's assigned id.
    const bool assigned = working.layoutId == st.layouts().assignedId();
    QString status;
    // Loading wins over testing, and testing wins over the assigned or unassigned text. A stored
    // save error then overrides whichever was chosen.
    if (st.isLoading)
        status = QStringLiteral("Loading…");
    else if (st.testOnStage)
        status = QStringLiteral("Testing on the stage screen");
    else if (assigned)
        status = QStringLiteral("Stage 1 shows this layout. Changes reach it when you press Done");
    else
        status = QStringLiteral("Not on a stage screen. Right-click it to show it on Stage 1");
    if (!m_saveError.isEmpty())
        status = m_saveError;
    m_footerStatus->setText(status);
    // Counts shown library regions plus visible overlay boxes. For example, current, next and
    // clock shown with two boxes, one of them hidden, gives "4 objects".
    int objects = 0;
    for (StageCanvasRegion r : kLibraryRegions)
        objects += working.isRegionShown(r) ? 1 : 0;
    for (const StageOverlayBox &b : working.overlayBoxes)
        objects += b.visible ? 1 : 0;
    QString count = working.displayName() + QStringLiteral(" · ") +
                    (objects == 1 ? QStringLiteral("1 object") : QStringLiteral("%1 objects").arg(objects));
    if (!issues.isEmpty())
        count += QStringLiteral("   ") + issueCount(int(issues.size())) + QStringLiteral(" · Done unavailable");
    m_footerCount->setText(count);
    m_footerSaved->setText(st.hasChanges() ? QStringLiteral("Not saved yet") : QStringLiteral("Saved"));
    // Both rebuilds compare signatures, so calling them on every sync costs little when nothing
    // they show has changed.
    rebuildLeft();
    rebuildInspector();
    m_canvas->update();
}

// Fills the left panel with three sections: the layout list, the object library with the text box
// row, and the object order list.
void StageEditorScreen::rebuildLeft()
{
    StageDisplaySettingsController *c = m_model->controller();
    if (!c)
        return;
    const StageDisplaySettingsState &st = c->state();
    const StageLayoutLibrary lib = st.layouts();
    const StageDisplaySettings working = m_model->working();
    const StageEditorSelection selected = m_model->selection();
    // Rebuilt only when what it shows changed (not on every drag step).
    QString signature = lib.assignedId() + QLatin1Char('|') + working.layoutId + QLatin1Char('|') + selected.objectId();
    for (const StageDisplaySettings &l : lib.layouts())
        signature += l.layoutId + l.displayName();
    for (StageCanvasRegion r : stageCanvasRegions())
        signature += QString::number(working.isRegionShown(r)) + working.objectNameForRegion(r);
    for (const QString &id : working.resolvedObjectOrder())
        signature += id;
    for (const StageOverlayBox &b : working.overlayBoxes)
        signature += b.name + QString::number(b.visible);
    if (signature == m_leftSignature)
        return;
    m_leftSignature = signature;
    // takeAt also removes the trailing stretch, whose item has no widget. deleteLater defers
    // destruction to the event loop, so a row whose own tap or menu callback led here is not
    // destroyed while that handler is still running; hide takes it off screen at once.
    while (QLayoutItem *item = m_leftLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }

    // Layouts.
    auto *layoutsHeader = new QWidget;
    {
        auto *row = new QHBoxLayout(layoutsHeader);
        row->setContentsMargins(0, 0, 8, 0);
        row->addWidget(panelTitle(QStringLiteral("Stage layouts")), 1);
        auto *add = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("New stage layout"));
        add->setObjectName(QStringLiteral("stage-editor-new-layout"));
        // A new layout is selected with the background selection, so the inspector starts on
        // layout-wide settings.
        add->setOnTap([this] {
            if (auto *c = m_model->controller())
                c->addLayout();
            m_model->select(StageEditorSelection::background());
        });
        row->addWidget(add);
    }
    m_leftLayout->addWidget(layoutsHeader);
    // The detail reads "Stage 1" for the assigned layout and "Not assigned" for the others; the
    // working layout is painted as selected.
    for (const StageDisplaySettings &l : lib.layouts()) {
        const bool isAssigned = l.layoutId == lib.assignedId();
        auto *row =
            new PanelRow(l.displayName(), isAssigned ? QStringLiteral("Stage 1") : QStringLiteral("Not assigned"),
                         l.layoutId == working.layoutId, false);
        row->setObjectName(QStringLiteral("stage-layout-row"));
        // The id is copied so the callbacks keep a value of their own after the loop's reference
        // goes away.
        const QString id = l.layoutId;
        row->onTap = [this, id] {
            if (auto *c = m_model->controller())
                c->selectLayout(id);
            m_model->select(StageEditorSelection::background());
        };
        // The assign and delete entries receive !isAssigned, so how they behave depends on whether
        // this row is the assigned layout.
        row->onMenu = [this, row, id, isAssigned](QPoint at) {
            showTavixContextMenu(
                row, at,
                {TavixContextMenuEntry::action(QStringLiteral("assign"), QStringLiteral("Show on Stage 1"), false,
                                               !isAssigned),
                 TavixContextMenuEntry::action(QStringLiteral("duplicate"), QStringLiteral("Duplicate")),
                 TavixContextMenuEntry::separator(),
                 TavixContextMenuEntry::action(QStringLiteral("delete"), QStringLiteral("Delete"), false, !isAssigned,
                                               TavixContextMenuActionTone::danger)},
                [this, id](const QVariant &v) {
                    StageDisplaySettingsController *c = m_model->controller();
                    if (!c)
                        return;
                    const QString what = v.toString();
                    if (what == QLatin1String("assign"))
                        c->assignLayout(id);
                    else if (what == QLatin1String("duplicate"))
                        c->duplicateLayout(id);
                    else if (what == QLatin1String("delete"))
                        c->deleteLayout(id);
                    // Whatever was chosen, the selection falls back to the background, since a
                    // selected object may not exist in the layout that is active afterwards.
                    m_model->select(StageEditorSelection::background());
                });
        };
        m_leftLayout->addWidget(row);
    }

    // The regions that can be placed.
    m_leftLayout->addWidget(panelTitle(QStringLiteral("Objects"), QStringLiteral("Drag onto the stage")));
    // Every library region can be dragged. Only shown ones can be tapped, which selects them, and
    // only hidden ones get a plus button, which shows and selects them. A hidden message region
    // gets the warning detail that PanelRow paints in the danger colour.
    for (StageCanvasRegion r : kLibraryRegions) {
        const bool shown = working.isRegionShown(r);
        const QString name =
            r == StageCanvasRegion::progress ? QStringLiteral("Progress bar") : working.objectNameForRegion(r);
        QString detail = shown ? QStringLiteral("On layout") : QString();
        if (r == StageCanvasRegion::message && !shown)
            detail = QStringLiteral("Hidden · messages won’t show");
        auto *row = new PanelRow(name, detail, false, false);
        row->setObjectName(QStringLiteral("stage-library-row-") + stageCanvasRegionName(r));
        if (shown)
            row->onTap = [this, r] { m_model->select(StageEditorSelection::ofRegion(r)); };
        // The drag carries the region's name, UTF-8 encoded, under the stage region MIME type and
        // offers only a copy action. The QDrag is parented to the row.
        row->onDrag = [row, r] {
            auto *drag = new QDrag(row);
            auto *mime = new QMimeData;
            mime->setData(QString::fromLatin1(kStageRegionMimeType), stageCanvasRegionName(r).toUtf8());
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
        };
        if (!shown) {
            auto *add = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("Add ") + name + QStringLiteral(" to stage"));
            add->setOnTap([this, r] {
                m_model->setRegionShown(r, true);
                m_model->select(StageEditorSelection::ofRegion(r));
            });
            row->addTrailing(add);
        }
        m_leftLayout->addWidget(row);
    }
    {
        // The text box row has no tap or drag; its plus button alone adds a new rectangle through
        // the model.
        auto *row = new PanelRow(QStringLiteral("Text box"), {}, false, false);
        auto *add = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("Add Text box to stage"));
        add->setObjectName(QStringLiteral("stage-editor-add-box"));
        add->setOnTap([this] { m_model->addRectangle(); });
        row->addTrailing(add);
        m_leftLayout->addWidget(row);
    }

    // Every object, front to back.
    m_leftLayout->addWidget(panelTitle(QStringLiteral("On this layout")));
    // Status and title are skipped, matching the library, which does not list them. An id that
    // matches neither a region nor a known box counts as hidden and is drawn dimmed.
    for (const QString &id : working.resolvedObjectOrder()) {
        if (id == stageRegionObjectId(StageCanvasRegion::status) || id == stageRegionObjectId(StageCanvasRegion::title))
            continue;
        const StageEditorSelection s = StageEditorSelection::ofObjectId(id);
        bool shown = false;
        if (s.kind == StageEditorSelectionKind::region)
            shown = working.isRegionShown(s.region);
        else if (auto b = working.overlayBoxById(s.boxId))
            shown = b->visible;
        const QString name = m_model->nameOf(s);
        auto *row = new PanelRow(name, {}, s == selected, !shown);
        row->setObjectName(QStringLiteral("stage-object-row"));
        row->onTap = [this, s] { m_model->select(s); };
        auto *eye = new Ds4IconButton(shown ? Ds4Glyph::eye : Ds4Glyph::eyeOff,
                                      (shown ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + name);
        // Captures the visibility as it was when the row was built. Visibility is part of the
        // signature, so the row is rebuilt with the new value after each toggle.
        eye->setOnTap([this, s, shown] {
            if (s.kind == StageEditorSelectionKind::region)
                m_model->setRegionShown(s.region, !shown);
            else if (auto *c = m_model->controller())
                c->setOverlayBoxVisible(s.boxId, !shown);
        });
        row->addTrailing(eye);
        m_leftLayout->addWidget(row);
    }
    auto *note = label(QStringLiteral("Readable from the stage: every text object must be at least 28 px at 1080p. "
                                      "Smaller sizes are flagged before you can press Done."),
                       Ds4Type::caption, &Ds4Colors::textSecondary);
    note->setWordWrap(true);
    note->setContentsMargins(12, 12, 12, 0);
    m_leftLayout->addWidget(note);
    m_leftLayout->addStretch(1);
}

// Fills the inspector with either the layout-wide settings, for the background selection, or one
// object's name, geometry and kind-specific fields.
void StageEditorScreen::rebuildInspector()
{
    StageDisplaySettingsController *c = m_model->controller();
    if (!c)
        return;
    const StageDisplaySettings working = m_model->working();
    const StageEditorSelection selected = m_model->selection();
    // Geometry changes at pointer rate only move the fields' values.
    const QString signature = selected.objectId() + QString::fromStdString(working.toJson().dump());
    if (signature == m_inspectorSignature)
        return;
    // Do not pull a field out from under the typing hand.
    if (isTextField(QApplication::focusWidget()) && m_inspector->isAncestorOf(QApplication::focusWidget()) &&
        m_inspectorSignature.startsWith(selected.objectId() + QLatin1Char('{')))
        return;
    m_inspectorSignature = signature;
    while (QLayoutItem *item = m_inspectorLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto add = [this](QWidget *w) { m_inspectorLayout->addWidget(w); };
    const auto section = [&](const QString &title) {
        auto *l = label(title, Ds4Type::bodyStrong, &Ds4Colors::text);
        l->setContentsMargins(0, 8, 0, 0);
        add(l);
    };
    // Guarded pointer, so callbacks that run after the controller is gone do nothing instead of
    // touching it.
    QPointer<StageDisplaySettingsController> ctl(c);

    add(label(stageObjectKindLabel(selected), Ds4Type::caption, &Ds4Colors::textSecondary));
    if (selected.isBackground()) {
        add(label(working.displayName(), Ds4Type::title3, &Ds4Colors::text));
        section(QStringLiteral("Stage output"));
        const std::pair<QString, StageCanvasRegion> flags[] = {
            {QStringLiteral("Current slide"), StageCanvasRegion::current},
            {QStringLiteral("Next slide"), StageCanvasRegion::next},
            {QStringLiteral("Progress"), StageCanvasRegion::progress},
            {QStringLiteral("Clock"), StageCanvasRegion::clock},
            {QStringLiteral("Timer"), StageCanvasRegion::timer}};
        // The next-slide switch reads showNextSlideText, while the other switches read the
        // region's shown flag; all of them write through setRegionShown.
        for (const auto &[text, region] : flags) {
            const bool value =
                region == StageCanvasRegion::next ? working.showNextSlideText : working.isRegionShown(region);
            add(switchRow(text, value, [ctl, region](bool on) {
                if (ctl)
                    ctl->setRegionShown(region, on);
            }));
        }
        add(switchRow(QStringLiteral("Labels"), working.showLabels, [ctl](bool on) {
            if (ctl)
                ctl->setShowLabels(on);
        }));
        section(QStringLiteral("Background"));
        add(switchRow(QStringLiteral("Gradient"), working.backgroundUseGradient, [ctl](bool on) {
            if (ctl)
                ctl->setBackgroundGradientEnabled(on);
        }));
        section(QStringLiteral("Layout preset"));
        auto *preset = new Ds4SegmentedControl({{int(StageLayoutPreset::currentOnly), QStringLiteral("Lyrics")},
                                                {int(StageLayoutPreset::currentNext), QStringLiteral("Band")},
                                                {int(StageLayoutPreset::presenter), QStringLiteral("Speaker")}},
                                               int(working.layoutPreset), Ds4ControlSize::small);
        // The switch waits for confirmation. On cancel, or when the controller is gone, the stored
        // signature is cleared and the inspector rebuilt, which puts the control back on the
        // current preset. On confirm the background is selected before the preset is applied.
        preset->onChanged = [this, ctl, preset](const QVariant &v) {
            const auto next = StageLayoutPreset(v.toInt());
            showDs4Confirm(this,
                           {QStringLiteral("Switch to %1?").arg(presetName(next)),
                            QStringLiteral("Objects move back to this layout’s places and added boxes are removed."),
                            QStringLiteral("Switch")},
                           [this, ctl, next](bool ok) {
                               if (!ok || !ctl) {
                                   m_inspectorSignature.clear();
                                   rebuildInspector();
                                   return;
                               }
                               m_model->select(StageEditorSelection::background());
                               ctl->setLayoutPreset(next);
                           });
            (void)preset;
        };
        add(preset);
        auto *reset = new Ds4Button(QStringLiteral("Reset layout…"));
        reset->setKind(Ds4ButtonKind::gray);
        // Runs resetLayout only when the dialog is confirmed and the controller still exists.
        reset->setOnTap([this, ctl] {
            showDs4Confirm(this,
                           {QStringLiteral("Reset the stage layout?"),
                            QStringLiteral("Objects move back to their places, names reset and added boxes are "
                                           "removed. Colours and what the stage shows stay."),
                            QStringLiteral("Reset"), true},
                           [ctl](bool ok) {
                               if (ok && ctl)
                                   ctl->resetLayout();
                           });
        });
        add(reset);
        m_inspectorLayout->addStretch(1);
        return;
    }

    // An object: its name, place and size.
    auto *name = new Ds4CommitField(m_model->nameOf(selected));
    name->setObjectName(QStringLiteral("stage-editor-object-name"));
    // Renames either a region or an overlay box, depending on the selection's kind captured when
    // the inspector was built.
    name->onCommit = [ctl, selected](const QString &text) {
        if (!ctl)
            return;
        if (selected.kind == StageEditorSelectionKind::region)
            ctl->renameRegion(selected.region, text);
        else
            ctl->renameOverlayBox(selected.boxId, text);
    };
    add(name);
    // Geometry is stored as fractions of the stage, and the fields show it in pixels of a 1920 by
    // 1080 frame.
    const StageRegionGeometry g = *m_model->geometryOf(selected);
    section(QStringLiteral("Object"));
    // which selects the field: 0 is x, 1 is y, 2 is w and 3 is h. Even values use the 1920 width
    // axis, odd values the 1080 height axis. Entering 480 in W stores 480 / 1920 = 0.25. The
    // current geometry is read at commit time, so the other three values are kept as they are now.
    const auto geometryField = [this, selected](const QString &caption, double px, int which) {
        return numberField(
            caption, std::round(px), 0, which % 2 == 0 ? 1920 : 1080, 1, [this, selected, which](double v) {
                auto now = m_model->geometryOf(selected);
                if (!now)
                    return;
                StageRegionGeometry n = *now;
                (which == 0 ? n.x : which == 1 ? n.y : which == 2 ? n.w : n.h) = v / (which % 2 == 0 ? 1920.0 : 1080.0);
                m_model->setGeometry(selected, n);
            });
    };
    add(hbox({geometryField(QStringLiteral("X"), g.x * 1920, 0), geometryField(QStringLiteral("Y"), g.y * 1080, 1)}));
    add(hbox({geometryField(QStringLiteral("W"), g.w * 1920, 2), geometryField(QStringLiteral("H"), g.h * 1080, 3)}));

    if (selected.kind == StageEditorSelectionKind::box) {
        const auto box = working.overlayBoxById(selected.boxId);
        if (box) {
            section(QStringLiteral("Box"));
            // Each box field starts from the copy of the box taken when the inspector was built,
            // changes one member and sends the whole box to the controller.
            add(numberField(QStringLiteral("Line"), box->borderWidth, 0.5, 8, 0.5, [ctl, box](double v) {
                if (!ctl)
                    return;
                StageOverlayBox b = *box;
                b.borderWidth = v;
                ctl->updateOverlayBox(b);
            }));
            add(numberField(QStringLiteral("Corners"), box->cornerRadius, 0, 48, 1, [ctl, box](double v) {
                if (!ctl)
                    return;
                StageOverlayBox b = *box;
                b.cornerRadius = v;
                ctl->updateOverlayBox(b);
            }));
            auto *del = new Ds4Button(QStringLiteral("Delete box"));
            del->setKind(Ds4ButtonKind::destructive);
            // The id is captured by value, so the callback does not depend on the local box copy.
            del->setOnTap([this, id = box->id] { m_model->deleteBox(id); });
            add(del);
        }
    } else {
        const StageCanvasRegion r = selected.region;
        if (r == StageCanvasRegion::timer) {
            section(QStringLiteral("Timer"));
            auto *format = new Ds4SegmentedControl({{int(StageTimerFormat::mmss), QStringLiteral("mm:ss")},
                                                    {int(StageTimerFormat::hmmss), QStringLiteral("h:mm:ss")}},
                                                   int(working.timerFormat), Ds4ControlSize::small);
            // Values are the enum's integer values, cast back to StageTimerFormat on change.
            format->onChanged = [ctl](const QVariant &v) {
                if (ctl)
                    ctl->setTimerFormat(StageTimerFormat(v.toInt()));
            };
            add(format);
        }
        if (r == StageCanvasRegion::notes) {
            section(QStringLiteral("Notes"));
            // A commit field sends the notes text only on commit, not on every keystroke.
            auto *notes = new Ds4CommitField(working.notesText, QStringLiteral("A note for the stage"));
            notes->onCommit = [ctl](const QString &text) {
                if (ctl)
                    ctl->setNotesText(text);
            };
            add(notes);
        }
        if (r == StageCanvasRegion::video) {
            section(QStringLiteral("Camera"));
            add(label(QStringLiteral("Cameras come in a later version; the stage shows a placeholder."),
                      Ds4Type::caption, &Ds4Colors::textSecondary));
        }
        if (stageRegionHasText(r)) {
            section(QStringLiteral("Text"));
            const StageTextStyle style = working.textStyleFor(r);
            // Each size row allows 8 to 400 px in whole pixels. Writes read the region's current
            // style from the controller and change only the font size or only the label size. A
            // value under the stage minimum shows a warning and a "Use 28" button that sets just
            // that size to the minimum.
            const auto sizeRow = [&](const QString &caption, double value, bool isLabel) {
                auto *field = numberField(caption, value, 8, 400, 1, [ctl, r, isLabel](double v) {
                    if (!ctl)
                        return;
                    StageTextStyle s = ctl->state().working().textStyleFor(r);
                    (isLabel ? s.labelSize : s.size) = v;
                    ctl->setRegionText(r, s);
                });
                field->setUnit(QStringLiteral("px"));
                auto *col = new QWidget;
                auto *v = new QVBoxLayout(col);
                v->setContentsMargins(0, 0, 0, 0);
                v->addWidget(field);
                if (value >= kStageMinimumTextSize) {
                    v->addWidget(label(QStringLiteral("Meets minimum"), Ds4Type::caption, &Ds4Colors::statusOk));
                } else {
                    auto *use = new Ds4Button(QStringLiteral("Use 28"));
                    use->setKind(Ds4ButtonKind::tinted);
                    use->setSize(Ds4ControlSize::small);
                    use->setOnTap([ctl, r, isLabel] {
                        if (!ctl)
                            return;
                        StageTextStyle s = ctl->state().working().textStyleFor(r);
                        (isLabel ? s.labelSize : s.size) = kStageMinimumTextSize;
                        ctl->setRegionText(r, s);
                    });
                    v->addWidget(hbox({label(QStringLiteral("Stage text must be ≥ 28 px at 1080p"), Ds4Type::caption,
                                             &Ds4Colors::danger),
                                       use}));
                }
                add(col);
            };
            // Progress has no font size row and the group name has no label size row; every other
            // text region gets both.
            if (r != StageCanvasRegion::progress)
                sizeRow(QStringLiteral("Font size"), style.size, false);
            if (r != StageCanvasRegion::groupName)
                sizeRow(QStringLiteral("Label size"), style.labelSize, true);
        }
        auto *hide = new Ds4Button(QStringLiteral("Remove from stage"));
        hide->setKind(Ds4ButtonKind::destructiveQuiet);
        // Goes through the model's deleteRegion rather than the visibility switch used elsewhere.
        hide->setOnTap([this, r] { m_model->deleteRegion(r); });
        add(hide);
    }
    m_inspectorLayout->addStretch(1);
}

// Shortcuts count Ctrl and Meta alike as the command modifier. Keys not handled below are passed
// to QWidget, so they can reach the parent.
void StageEditorScreen::keyPressEvent(QKeyEvent *event)
{
    // Keys typed into a field are the field's.
    if (isTextField(QApplication::focusWidget())) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int key = event->key();
    if (command && key == Qt::Key_Z) {
        // Command+Z undoes, and adding Shift redoes.
        shift ? m_model->redo() : m_model->undo();
        event->accept();
        return;
    }
    if (command && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        pressDone();
        event->accept();
        return;
    }
    if (command && key == Qt::Key_D) {
        // Auto-repeat is ignored, so holding Ctrl+D makes one duplicate, but the repeats are still
        // accepted so they go no further.
        if (!event->isAutoRepeat())
            m_model->duplicateSelection();
        event->accept();
        return;
    }
    // Shift makes arrows move 16 px instead of 1 px, matching the hint line under the canvas.
    // Command plus an arrow is not handled here and falls through to the end.
    const int step = shift ? 16 : 1;
    const std::pair<int, QPoint> arrows[] = {
        {Qt::Key_Left, {-step, 0}}, {Qt::Key_Right, {step, 0}}, {Qt::Key_Up, {0, -step}}, {Qt::Key_Down, {0, step}}};
    for (const auto &[k, d] : arrows) {
        if (key == k && !command) {
            if (m_model->nudge(d.x(), d.y()))
                event->accept();
            else
                QWidget::keyPressEvent(event); // nothing selected: the key goes on
            return;
        }
    }
    // Delete and Backspace remove only a real object, never the background, and ignore
    // auto-repeat, so holding the key removes one object at a time.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !command && !event->isAutoRepeat()) {
        if (!m_model->selection().isBackground()) {
            m_model->removeSelection();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace tavix::live

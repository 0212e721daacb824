/*
 * Implements the operator's list rows and the small containers around them, all painted by hand at
 * ds4Px scale from the widget's current colours. Ds4RowFrame owns row background state and press
 * routing, and each tree row fills in only paintRow, which runs after the background and before
 * the drop outline. Moving parts (chevron, switch knob, nav fill) are animators whose step
 * callback calls update(). The chevron and knob animate only when visible and their state really
 * changes; otherwise they jump to the end value. Ds4SelectedBar keeps its size by watching its
 * parent's resizes. The layer stack rebuilds every row view on setRows, and the clear-all button
 * copies its hold button's armed state into a caption by filtering that button's paint events.
 */
#include "ds4/rows.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/keycaps.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tavix::ds4 {

namespace {
// Logical height shared by the frame and nav row size hints; it is scaled through ds4Px at use.
constexpr double kRowHeight = 28;

// The motion Ds4ReduceMotion::movement picks from the environment's reduced-motion flag and the
// press spring; the chevron and the toggle knob both animate with it.
Ds4Motion springOrInstant()
{
    return Ds4ReduceMotion::movement(Ds4Environment::instance().reducedMotion(), Ds4Motions::pressSpring());
}
} // namespace

// Because the checks run in order, a row that is selected and pressed at once shows accentSubtle,
// and an expanded flat row that is hovered shows surfaceAlt, since expansion counts only when not
// flat.
QColor ds4RowFrameBackground(const Ds4Colors &c, bool selected, bool pressed, bool expanded, bool flat, bool hovered)
{
    if (selected)
        return c.accentSubtle;
    if (pressed)
        return c.fillPressed;
    if (expanded && !flat)
        return c.fill;
    if (hovered)
        return c.surfaceAlt;
    return Qt::transparent;
}

// --- row frame ---

Ds4RowFrame::Ds4RowFrame(QWidget *parent) : Ds4Pressable(parent)
{
    // A fixed vertical policy keeps each row at its hint height inside a column layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Repaints at once so the dashed outline appears or disappears without waiting for another state
// change.
void Ds4RowFrame::setDropTarget(bool dropTarget)
{
    m_dropTarget = dropTarget;
    update();
}

// Uses the same rule and inputs as paintControl, with the live press state, so it matches what the
// next paint draws.
QColor Ds4RowFrame::currentBackground() const
{
    const Ds4PressState s = pressState();
    return ds4RowFrameBackground(ds4ColorsOf(this), m_selected, s.pressed, m_expanded, m_flat, s.hovered);
}

// 220 is only a preferred width; the Preferred horizontal policy lets the layout stretch or shrink
// it.
QSize Ds4RowFrame::sizeHint() const
{
    return {220, int(std::ceil(ds4Px(kRowHeight)))};
}

void Ds4RowFrame::activate()
{
    // Returning before the gate means presses on a non-interactive row never count toward a double
    // press.
    if (!isInteractive())
        return;
    // Every press selects; the second of a quick pair acts as well. Nothing
    // waits for a second press.
    const bool isDouble = m_gate.tap();
    // The tap handler runs on every press, before onDoubleTap, and tapped is emitted last in both
    // cases.
    if (const auto &tap = tapHandler())
        tap();
    if (isDouble && onDoubleTap)
        onDoubleTap();
    emit tapped();
}

void Ds4RowFrame::mousePressEvent(QMouseEvent *event)
{
    // A right press is never passed to Ds4Pressable, so it neither selects nor feeds the
    // double-press gate. It is accepted even without a handler, so it does not reach the parent.
    if (event->button() == Qt::RightButton) {
        event->accept();
        if (onSecondaryTap)
            onSecondaryTap(event->globalPosition().toPoint());
        return;
    }
    // Every other button gets the normal press handling.
    Ds4Pressable::mousePressEvent(event);
}

void Ds4RowFrame::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double radius = ds4Px(ds4InnerRadius(16, 8));
    ds4PaintBox(p, QRectF(rect()), radius,
                ds4RowFrameBackground(c, m_selected, state.pressed, m_expanded, m_flat, state.hovered));
    // Content is painted over the background, and the dashed drop outline is painted last so
    // titles and icons cannot cover it.
    paintRow(p);
    if (m_dropTarget)
        ds4PaintDashedBorder(p, QRectF(rect()), radius, c.accent, ds4Px(2), ds4Px(6), ds4Px(4));
}

// --- tree row ---

class Ds4TreeRow::Toggle : public Ds4Pressable {
public:
    // The animator starts at the end value for the initial state, so a new row shows no turn. Its
    // callback repaints the chevron on each step.
    Toggle(Ds4TreeRow *row, bool expanded) : Ds4Pressable(row), m_turn(expanded ? 1.0 : 0.0, [this] { update(); })
    {
        ds4SetFixedSize(this, {16, 16});
    }
    void setExpanded(bool expanded, bool animate)
    {
        if (animate)
            m_turn.animateTo(expanded ? 1.0 : 0.0, springOrInstant());
        else
            m_turn.setValue(expanded ? 1.0 : 0.0);
    }
    double turn() const { return m_turn.value(); }

protected:
    double focusRadius() const override { return 4; }
    // Rotates about the centre: move the origin to the centre, turn by 90 × progress degrees, then
    // move back. For example, a progress of 0.5 draws the chevron at 45°.
    void paintControl(QPainter &p, const Ds4PressState &) override
    {
        const QRectF r(rect());
        p.translate(r.center());
        p.rotate(90 * m_turn.value());
        p.translate(-r.center());
        paintDs4Glyph(p, r, Ds4Glyph::chevronRight, ds4ColorsOf(this).textSecondary);
    }

private:
    Ds4Animator m_turn;
};

// m_f is declared before m_toggle, so the copy exists before the toggle is built from
// fields.expanded.
Ds4TreeRow::Ds4TreeRow(const Fields &fields, QWidget *parent)
    : Ds4RowFrame(parent), m_f(fields), m_toggle(new Toggle(this, fields.expanded))
{
    setObjectName(QStringLiteral("ds4-tree-row-") + m_f.id);
    setAccessibleName(m_f.title);
    m_toggle->setObjectName(QStringLiteral("ds4-tree-row-toggle-") + m_f.id);
    // A leaf hides the chevron, but paintRow still leaves its slot empty so leaf and group titles
    // line up.
    m_toggle->setVisible(!m_f.leaf);
    // These are the frame's protected fields. Setting m_expanded first makes the setExpanded call
    // below see no change, so it only fills in the accessible texts without animating.
    m_expanded = m_f.expanded;
    m_flat = m_f.flat;
    m_dropTarget = m_f.dropTarget;
    setExpanded(m_f.expanded);
}

void Ds4TreeRow::setOnToggle(std::function<void()> onToggle)
{
    m_toggle->setOnTap(std::move(onToggle));
}

void Ds4TreeRow::setExpanded(bool expanded)
{
    // Worked out before m_expanded is overwritten. The chevron animates only for a real change on
    // a visible row; a hidden or unchanged row jumps.
    const bool changed = expanded != m_expanded;
    m_expanded = expanded;
    // Kept in step so m_f.expanded never disagrees with the frame's flag.
    m_f.expanded = expanded;
    m_toggle->setExpanded(expanded, changed && isVisible());
    m_toggle->setAccessibleName((expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + m_f.title);
    setAccessibleDescription(expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    update();
}

double Ds4TreeRow::chevronTurn() const
{
    return m_toggle->turn();
}
Ds4Pressable *Ds4TreeRow::toggle() const
{
    return m_toggle;
}

void Ds4TreeRow::resizeEvent(QResizeEvent *event)
{
    Ds4RowFrame::resizeEvent(event);
    const double side = ds4Px(16);
    // Centres the chevron vertically 8 px from the left. For example, at scale 1 a 28 px row gives
    // y = round((28 − 16) / 2) = 6.
    m_toggle->move(int(ds4Px(8)), int(std::round((height() - side) / 2)));
}

void Ds4TreeRow::paintRow(QPainter &p)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = height(), icon = ds4Px(16), gap = ds4Px(6);
    // At scale 1, x starts at 8 + 16 + 6 = 30 and moves to 52 after a group icon. The right edge
    // walks leftwards from width − 8 as each trailing part is placed.
    double x = ds4Px(8) + icon + gap; // the chevron slot is the toggle widget (or empty for a leaf)
    if (m_f.icon) {
        // While a drop target, the accent text colour overrides any custom icon colour.
        const QColor colour = m_dropTarget ? QColor(c.accentText) : m_f.iconColor.value_or(QColor(c.textSecondary));
        paintDs4Glyph(p, QRectF(x, (h - icon) / 2, icon, icon), m_f.icon, colour);
        x += icon + gap;
    }
    double right = width() - ds4Px(8);
    if (m_f.trailingIcon) {
        const double s = ds4Px(14);
        paintDs4Glyph(p, QRectF(right - s, (h - s) / 2, s, s), m_f.trailingIcon, c.textTertiary);
        // The trailing icon sits 4 px from a count, or a full 6 px gap when there is no count.
        right -= s + (m_f.count.isEmpty() ? gap : ds4Px(4));
    }
    if (!m_f.count.isEmpty()) {
        const QFont f = ds4Font(Ds4Type::caption);
        const double w = std::ceil(ds4TextWidth(f, m_f.count));
        ds4PaintText(p, QRectF(right - w, 0, w, h), m_f.count, f, c.textTertiary);
        right -= w + gap;
    }
    // The title takes what is left, clamped to zero width when the trailing parts fill the row. It
    // is semibold while expanded.
    ds4PaintText(p, QRectF(x, 0, std::max(0.0, right - x), h), m_f.title,
                 ds4Font(Ds4Type::body, m_expanded ? 600 : 400, 13), c.text);
}

// --- tree child row ---

Ds4TreeChildRow::Ds4TreeChildRow(const Fields &fields, QWidget *parent) : Ds4RowFrame(parent), m_f(fields)
{
    setObjectName(QStringLiteral("ds4-tree-child-") + m_f.id);
    QString label = m_f.title;
    // Appends the status so screen readers hear what the right-hand chip or caption shows.
    if (m_f.status == Ds4TreeItemStatus::live)
        label += QStringLiteral(", live");
    else if (m_f.status == Ds4TreeItemStatus::next)
        label += QStringLiteral(", up next");
    setAccessibleName(label);
    m_selected = m_f.selected;
}

void Ds4TreeChildRow::setSelected(bool selected)
{
    // Only items are selected; a group row never is.
    m_selected = selected;
    update();
}

QRectF Ds4TreeChildRow::barRect() const
{
    // Without a group colour the rect is empty, and paintRow uses that to skip the bar.
    if (!m_f.groupColor)
        return {};
    const double left = ds4Px(m_f.indented ? 30 : 26);
    // The bar is 4 × 14, centred vertically, at x 30 when indented and 26 otherwise.
    return {left, (height() - ds4Px(14)) / 2, ds4Px(4), ds4Px(14)};
}

void Ds4TreeChildRow::paintRow(QPainter &p)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = height(), icon = ds4Px(16), gap = ds4Px(6);
    double x = ds4Px(m_f.indented ? 30 : 26);
    if (const QRectF bar = barRect(); !bar.isEmpty()) {
        ds4PaintBox(p, bar, kDs4Pill, *m_f.groupColor);
        // The bar pushes the content right. At scale 1 and not indented, the icon starts at 26 + 4
        // + 8 = 38 instead of 26.
        x = bar.right() + ds4Px(8);
    }
    if (m_f.icon) {
        // Status current only tints the icon; it adds no chip or text.
        const bool current = m_f.status == Ds4TreeItemStatus::current;
        paintDs4Glyph(p, QRectF(x, (h - icon) / 2, icon, icon), m_f.icon, current ? c.accentText : c.textSecondary);
        x += icon + gap;
    }
    double right = width() - ds4Px(8);
    // Live and next are exclusive and take the right edge; the title stops a gap before whichever
    // was drawn.
    if (m_f.status == Ds4TreeItemStatus::live) {
        const QSizeF chip = ds4TallyChipSize(Ds4Tally::live);
        ds4PaintTallyChip(p, QPointF(right - chip.width(), (h - chip.height()) / 2), c, Ds4Tally::live);
        right -= chip.width() + gap;
    } else if (m_f.status == Ds4TreeItemStatus::next) {
        const QString text = QStringLiteral("Up next");
        const QFont f = ds4Font(Ds4Type::caption);
        const double w = std::ceil(ds4TextWidth(f, text));
        ds4PaintText(p, QRectF(right - w, 0, w, h), text, f, c.textSecondary);
        right -= w + gap;
    }
    ds4PaintText(p, QRectF(x, 0, std::max(0.0, right - x), h), m_f.title, ds4Font(Ds4Type::body, 400, 13), c.text);
}

// --- selected bar ---

Ds4SelectedBar::Ds4SelectedBar(QWidget *row) : QWidget(row)
{
    setObjectName(QStringLiteral("ds4-selected-bar"));
    // Passes presses through to the row underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Watching the parent's resizes lets the bar keep its height without the row having to call
    // it.
    row->installEventFilter(this);
    follow();
}

void Ds4SelectedBar::follow()
{
    const QWidget *row = parentWidget();
    const double inset = ds4Px(6);
    // For a 28 px row at scale 1, the bar is 2 wide and 28 − 12 = 16 tall at (0, 6). Rows shorter
    // than 12 px give a zero height instead of a negative one.
    setGeometry(QRectF(0, inset, ds4Px(2), std::max(0.0, row->height() - 2 * inset)).toRect());
}

bool Ds4SelectedBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        follow();
    // Never consumes the event, so the row still gets its own resize.
    return false;
}

void Ds4SelectedBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ds4PaintBox(p, QRectF(rect()), kDs4Pill, ds4ColorsOf(this).selection);
}

// --- selectable row ---

Ds4SelectableRow::Ds4SelectableRow(QWidget *content, double height, double radius, const QMargins &padding,
                                   QWidget *parent)
    : QWidget(parent), m_radius(radius), m_bar(new Ds4SelectedBar(this))
{
    setObjectName(QStringLiteral("ds4-selectable-row"));
    // Asks Qt for hover handling on this widget, in support of the enter and leave overrides
    // below.
    setAttribute(Qt::WA_Hover);
    ds4SetFixedHeight(this, height);
    auto *row = new QHBoxLayout(this);
    ds4SetLayoutMetrics(row, QMarginsF(padding));
    row->addWidget(content, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // Starts hidden and is raised above the content, so when shown it draws over the content's
    // left edge.
    m_bar->hide();
    m_bar->raise();
    // Runs the unselected path once to set the initial font and an empty accessible description.
    setSelected(false);
    ds4OnScale(this, [this] { setSelected(m_selected); }); // the row font
    ds4Watch(this);
}

void Ds4SelectableRow::setSelected(bool selected)
{
    m_selected = selected;
    // Labels inside take the row's text style unless they set their own.
    setFont(ds4Font(Ds4Type::body, selected ? 600 : 400, 13));
    m_bar->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

QColor Ds4SelectableRow::currentFill() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    if (m_selected)
        return c.accentSubtle;
    // A hover fill appears only while a tap handler is set, so a row that cannot be tapped does
    // not look tappable.
    if (m_hovered && onTap)
        return c.surfaceAlt;
    return Qt::transparent;
}

void Ds4SelectableRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pill radius passes through as kDs4Pill; any other value is scaled with ds4Px.
    ds4PaintBox(p, QRectF(rect()), ds4IsPill(m_radius) ? kDs4Pill : ds4Px(m_radius), currentFill());
}

void Ds4SelectableRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void Ds4SelectableRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void Ds4SelectableRow::mousePressEvent(QMouseEvent *event)
{
    // Opaque: the press is ours even without a handler.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void Ds4SelectableRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press and a left release inside the row; releasing after dragging out
    // does nothing.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before onTap runs, so a handler that reacts to the tap starts from a cleared press
    // state.
    m_pressed = false;
    event->accept();
    if (tap && onTap)
        onTap();
}

// --- nav row ---

Ds4NavRow::Ds4NavRow(const QString &id, char16_t icon, const QString &label, bool selected, QWidget *parent)
    : Ds4Pressable(parent), m_icon(icon), m_label(label), m_selected(selected), m_box([this] { update(); }),
      m_bar(new Ds4SelectedBar(this))
{
    setObjectName(QStringLiteral("ds4-nav-row-") + id);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Every hover or press change retargets the fill animation.
    connect(this, &Ds4Pressable::pressStateChanged, this, &Ds4NavRow::syncBox);
    setSelected(selected);
}

void Ds4NavRow::setSelected(bool selected)
{
    m_selected = selected;
    m_bar->setVisible(selected);
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    syncBox();
}

void Ds4NavRow::syncBox()
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4PressState s = pressState();
    QColor fill = Qt::transparent;
    // Priority is selected, then pressed, then hovered; a selected row keeps accentSubtle under
    // the pointer.
    if (m_selected)
        fill = c.accentSubtle;
    else if (s.pressed)
        fill = c.fillPressed;
    else if (s.hovered)
        fill = c.surfaceAlt;
    // Only the target changes here. The animator moves its current value toward it and repaints
    // through its callback.
    m_box.setTarget({fill, Qt::transparent, 0, Ds4Sidebar::rowRadius()});
    update();
}

QSize Ds4NavRow::sizeHint() const
{
    // 8 pad + 16 icon + 8 gap + 8 pad plus the label measured at weight 600, so selecting the row
    // never needs more room. For example, a 60 px label at scale 1 gives a width of 100.
    const double w = ds4Px(8 + 16 + 8 + 8) + ds4TextWidth(ds4Font(Ds4Type::body, 600, 13), m_label);
    return {int(std::ceil(w)), int(std::ceil(ds4Px(kRowHeight)))};
}

void Ds4NavRow::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    // Paints the animated current value, not the target, so the fill eases between states.
    const Ds4Decoration d = m_box.current();
    ds4PaintBox(p, QRectF(rect()), ds4Px(d.radius), d.fill);
    const double h = height(), icon = ds4Px(16);
    double x = ds4Px(8);
    if (m_icon)
        paintDs4Glyph(p, QRectF(x, (h - icon) / 2, icon, icon), m_icon, m_selected ? c.accentText : c.textSecondary);
    // x moves past the icon slot even without an icon, so labels line up across rows.
    x += icon + ds4Px(8);
    ds4PaintText(p, QRectF(x, 0, std::max(0.0, width() - x - ds4Px(8)), h), m_label,
                 ds4Font(Ds4Type::body, m_selected ? 600 : 400, 13), c.text);
}

// --- toggle row ---

Ds4ToggleRow::Ds4ToggleRow(const QString &title, const QString &detail, bool value, QWidget *parent)
    : Ds4Pressable(parent), m_title(title), m_detail(detail), m_value(value),
      m_position(value ? 1.0 : 0.0, [this] { update(); })
{
    setObjectName(QStringLiteral("ds4-toggle-row"));
    setAccessibleName(title);
    setAccessibleDescription(value ? QStringLiteral("on") : QStringLiteral("off"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Always enabled: a press reports the inverted value.
    setOnTap([this] {
        if (onChanged)
            onChanged(!m_value);
    });
}

void Ds4ToggleRow::setValue(bool value)
{
    // A repeated value returns early, so an animation already running is not restarted.
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value ? QStringLiteral("on") : QStringLiteral("off"));
    // The knob animates only while visible; otherwise it jumps to the end.
    if (isVisible())
        m_position.animateTo(value ? 1.0 : 0.0, springOrInstant());
    else
        m_position.setValue(value ? 1.0 : 0.0);
    update();
}

QSize Ds4ToggleRow::sizeHint() const
{
    double text = ds4LineHeight(Ds4Type::body, 13);
    if (!m_detail.isEmpty())
        text += ds4LineHeight(Ds4Type::small);
    // Height is the title line plus any detail line plus 8, but never under 28.
    const double h = std::max(ds4Px(28), text + ds4Px(8));
    // Width is the wider text plus 4 pad + 12 gap + 32 track + 4 pad.
    const double w = std::max(ds4TextWidth(ds4Font(Ds4Type::body, 400, 13), m_title),
                              ds4TextWidth(ds4Font(Ds4Type::small), m_detail)) +
                     ds4Px(4 + 12 + 32 + 4);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void Ds4ToggleRow::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    ds4PaintBox(p, QRectF(rect()), ds4Px(4), state.hovered ? QColor(c.surfaceAlt) : QColor(Qt::transparent));
    const double pad = ds4Px(4);
    // The 32 × 18 track sits 4 px from the right edge, centred vertically.
    const QRectF track(width() - pad - ds4Px(32), (height() - ds4Px(18)) / 2, ds4Px(32), ds4Px(18));
    ds4PaintSwitchTrack(p, track, m_value, true, m_position.value(), c);
    // Text stops 12 px before the track and is clamped to zero on narrow rows.
    const double textW = std::max(0.0, track.left() - ds4Px(12) - pad);
    const double titleH = ds4LineHeight(Ds4Type::body, 13);
    const double detailH = m_detail.isEmpty() ? 0 : ds4LineHeight(Ds4Type::small);
    // Centres the title and detail together as one block.
    const double top = (height() - titleH - detailH) / 2;
    ds4PaintText(p, QRectF(pad, top, textW, titleH), m_title, ds4Font(Ds4Type::body, 400, 13), c.text);
    if (!m_detail.isEmpty())
        ds4PaintText(p, QRectF(pad, top + titleH, textW, detailH), m_detail, ds4Font(Ds4Type::small), c.textSecondary);
}

// --- toolbar group ---

Ds4ToolbarGroup::Ds4ToolbarGroup(const QList<QWidget *> &children, QWidget *parent)
    : QWidget(parent), m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("ds4-toolbar-group"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4SetFixedHeight(this, 36);
    // 1 px margins keep the tools inside the 1 px border drawn in paintEvent; tools are 2 px
    // apart.
    ds4SetLayoutMetrics(m_row, QMarginsF(1, 1, 1, 1), 2);
    for (QWidget *child : children)
        addWidget(child);
    ds4Watch(this);
}

void Ds4ToolbarGroup::addWidget(QWidget *child)
{
    m_row->addWidget(child, 0, Qt::AlignVCenter);
}

void Ds4ToolbarGroup::paintEvent(QPaintEvent *)
{
    const Ds4Theme &theme = ds4ThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Fills with the theme's glass colour and strokes a 1 px separator-coloured border.
    ds4PaintBox(p, QRectF(rect()), kDs4Pill, theme.glassColor(), theme.colors().separator, ds4Px(1));
}

// --- divider ---

Ds4Divider::Ds4Divider(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(key);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Unlike the other fixed heights here, this one is not passed through ds4Px.
    setFixedHeight(1);
    ds4Watch(this);
}

void Ds4Divider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(ds4ColorsOf(this).separator));
}

// --- layer stack ---

QString clearAllArmedLabel(const QString &shortcut)
{
    if (shortcut.isEmpty())
        return QStringLiteral("Press again to clear all");
    return QStringLiteral("Press %1 again to clear all").arg(shortcut);
}

Ds4LayerClearButton::Ds4LayerClearButton(const QString &label, const QString &shortcut, bool occupied,
                                         std::function<void()> onClear, QWidget *parent)
    : Ds4Pressable(parent), m_shortcut(shortcut), m_occupied(occupied)
{
    setObjectName(QStringLiteral("ds4-layer-clear-") + label);
    setAccessibleName(QStringLiteral("Clear ") + label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only an occupied layer can be cleared.
    setOnTap(occupied ? std::move(onClear) : std::function<void()>());
}

namespace {
QFont clearFont()
{
    return ds4Font(Ds4Type::captionStrong);
}
} // namespace

QSize Ds4LayerClearButton::sizeHint() const
{
    // Width is 8 + "Clear" + either (6 + keycap + 2) with a shortcut or 8 without; height is 20.
    double w = ds4Px(8) + ds4TextWidth(clearFont(), QStringLiteral("Clear"));
    if (!m_shortcut.isEmpty())
        w += ds4Px(6) + ds4KeycapSize(m_shortcut, Ds4KeycapSize::small).width() + ds4Px(2);
    else
        w += ds4Px(8);
    return {int(std::ceil(w)), int(std::ceil(ds4Px(20)))};
}

void Ds4LayerClearButton::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    // An occupied layer inverts the colours: text colour as fill with surface-coloured ink. An
    // empty one is dimmed.
    const QColor fill = m_occupied ? QColor(c.text) : QColor(c.fill);
    const QColor ink = m_occupied ? QColor(c.surface) : QColor(c.textQuaternary);
    ds4PaintBox(p, QRectF(rect()), ds4Px(5), fill);
    const QFont f = clearFont();
    double x = ds4Px(8);
    const double tw = std::ceil(ds4TextWidth(f, QStringLiteral("Clear")));
    ds4PaintText(p, QRectF(x, 0, tw, height()), QStringLiteral("Clear"), f, ink);
    if (!m_shortcut.isEmpty()) {
        x += tw + ds4Px(6);
        const QSizeF cap = ds4KeycapSize(m_shortcut, Ds4KeycapSize::small);
        Ds4KeycapStyle style;
        style.size = Ds4KeycapSize::small;
        style.color = ink;
        style.borderColor = m_occupied ? QColor(c.textTertiary) : QColor(c.border);
        // The keycap uses the button's ink so it matches "Clear"; only its border differs by
        // occupancy.
        ds4PaintKeycaps(p, QPointF(x, (height() - cap.height()) / 2), {m_shortcut}, style, c, ink);
    }
}

namespace {

// One layer: dot, icon, label, content (or "Empty") and the clear button.
class LayerRowView : public QWidget {
public:
    // The clear button exists only when the row has onClear. It is sized to its hint once and
    // placed in resizeEvent.
    explicit LayerRowView(const Ds4LayerRow &row) : m_row(row)
    {
        setObjectName(QStringLiteral("ds4-layer-") + row.label);
        ds4SetFixedHeight(this, 28);
        if (row.onClear) {
            m_clear = new Ds4LayerClearButton(row.label, row.shortcut, occupied(), row.onClear, this);
            m_clear->resize(m_clear->sizeHint());
        }
        ds4Watch(this);
    }
    bool occupied() const { return m_row.content.has_value(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Right-aligned 4 px from the edge and centred vertically.
        if (m_clear)
            m_clear->move(int(width() - ds4Px(4) - m_clear->width()), (height() - m_clear->height()) / 2);
    }
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = occupied();
        ds4PaintBox(p, QRectF(rect()), ds4Px(8), on ? QColor(c.surfaceAlt) : QColor(Qt::transparent));
        const double h = height(), gap = ds4Px(8);
        double x = ds4Px(8);
        const double dot = ds4Px(6);
        // An occupied layer gets a filled liveFill dot; an empty one gets a hollow borderStrong
        // ring.
        ds4PaintBox(p, QRectF(x, (h - dot) / 2, dot, dot), kDs4Pill, on ? QColor(c.liveFill) : QColor(Qt::transparent),
                    on ? c.liveFill : c.borderStrong, ds4Px(1));
        x += dot + gap;
        const double icon = ds4Px(16);
        if (m_row.icon)
            paintDs4Glyph(p, QRectF(x, (h - icon) / 2, icon, icon), m_row.icon, on ? c.text : c.textSecondary);
        x += icon + gap;
        // The label column is a fixed 108 px, so content starts at the same x in every row: at
        // scale 1, 8 + 6 + 8 + 16 + 8 + 108 + 8 = 162.
        ds4PaintText(p, QRectF(x, 0, ds4Px(108), h), m_row.label, ds4Font(Ds4Type::body, 500, 13),
                     on ? c.text : c.textSecondary);
        x += ds4Px(108) + gap;
        // Content ends a gap before the clear button, or 4 px from the right edge without one.
        const double right = m_clear ? m_clear->geometry().left() - gap : width() - ds4Px(4);
        // Absent content shows "Empty" in the tertiary colour.
        ds4PaintText(p, QRectF(x, 0, std::max(0.0, right - x), h), on ? *m_row.content : QStringLiteral("Empty"),
                     ds4Font(Ds4Type::small), on ? c.text : c.textTertiary);
    }

private:
    Ds4LayerRow m_row;
    Ds4LayerClearButton *m_clear = nullptr;
};

Ds4Button *miniGray(const QString &label, std::function<void()> onTap)
{
    // Created without a parent; adding it to a layout gives it one.
    auto *b = new Ds4Button(label);
    b->setKind(Ds4ButtonKind::gray);
    b->setSize(Ds4ControlSize::mini);
    b->setOnTap(std::move(onTap));
    return b;
}

} // namespace

Ds4LayerStack::Ds4LayerStack(const QList<Ds4LayerRow> &rows, std::function<void()> onClearText,
                             std::function<void()> onClearMedia, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-layer-stack"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    header->addWidget(new Ds4Label(QStringLiteral("Layers on screen, top to bottom"),
                                   Ds4FontSpec(Ds4Type::captionStrong), &Ds4Colors::textSecondary),
                      1);
    auto *clearText = miniGray(QStringLiteral("Clear text"), std::move(onClearText));
    clearText->setObjectName(QStringLiteral("ds4-layer-stack-clear-text"));
    auto *clearMedia = miniGray(QStringLiteral("Clear media"), std::move(onClearMedia));
    clearMedia->setObjectName(QStringLiteral("ds4-layer-stack-clear-media"));
    header->addWidget(clearText);
    ds4AddSpacing(header, 6);
    header->addWidget(clearMedia);
    col->addLayout(header);
    ds4AddSpacing(col, 6);
    m_rows = new QVBoxLayout;
    ds4SetLayoutMetrics(m_rows, {}, 2);
    col->addLayout(m_rows);
    // Builds the first set of row views through the same path used for later updates.
    setRows(rows);
}

void Ds4LayerStack::setRows(const QList<Ds4LayerRow> &rows)
{
    // takeAt(0) returns null once the layout is empty, so the loop removes every old row and
    // deletes each view along with its clear button.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Each row is copied into a new view, so later changes to the caller's list do not affect it.
    for (const Ds4LayerRow &row : rows)
        m_rows->addWidget(new LayerRowView(row));
}

// --- clear all ---

Ds4ClearAllButton::Ds4ClearAllButton(std::function<void()> onClear, const QString &shortcut, QWidget *parent)
    : QWidget(parent), m_shortcut(shortcut), m_hold(new Ds4HoldButton(QStringLiteral("Clear all"))),
      m_caption(new Ds4Label(QString(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary))
{
    m_hold->setObjectName(QStringLiteral("ds4-layer-stack-clear-all"));
    m_hold->setSize(Ds4ControlSize::large);
    m_hold->setIcon(Ds4Glyph::clearAll);
    m_hold->setHint(QStringLiteral("Hold for 1 second, or press twice"));
    m_hold->setHoldingLabel(QStringLiteral("Keep holding"));
    // Allowing a double press gives the second way to confirm that the hint text names.
    m_hold->setAllowDoublePress(true);
    m_hold->setShortcut(shortcut);
    m_hold->onConfirm = std::move(onClear);
    m_caption->setObjectName(QStringLiteral("ds4-layer-stack-clear-all-caption"));
    // Room for the armed text from the start, so arming does not relayout.
    ds4OnScale(m_caption, [this] {
        const QSize armed =
            QFontMetrics(ds4Font(Ds4Type::caption)).size(Qt::TextSingleLine, clearAllArmedLabel(m_shortcut));
        m_caption->setMinimumSize(armed.expandedTo(QSize(0, int(std::ceil(ds4LineHeight(Ds4Type::caption))))));
    });
    auto *col = new QVBoxLayout(this);
    ds4SetLayoutMetrics(col, {}, 6);
    col->addWidget(m_hold);
    col->addWidget(m_caption);
    // The hold button repaints on every change of its state; follow it.
    m_hold->installEventFilter(this);
    // Sets the caption once before any hold-button events arrive.
    syncCaption();
}

QString Ds4ClearAllButton::caption() const
{
    return m_caption->text();
}

void Ds4ClearAllButton::syncCaption()
{
    // The caption is empty unless the hold button shows its armed state.
    const QString text = m_hold->isArmedShown() ? clearAllArmedLabel(m_shortcut) : QString();
    // Setting the text only when it differs keeps the caption from repainting on every paint of
    // the hold button.
    if (m_caption->text() != text)
        m_caption->setText(text);
}

bool Ds4ClearAllButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hold && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint))
        syncCaption();
    // Defers to the base filter, so the hold button still gets its own events.
    return QWidget::eventFilter(watched, event);
}

} // namespace tavix::ds4

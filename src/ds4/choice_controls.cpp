/*
 * Provides the segmented control, the page tabs and the radio-style choice rows and cards. The
 * segmented control and the page tabs each own a row of private Ds4Pressable buttons that read the
 * owner's selection, and a Ds4SlidingIndicator that the owner paints as the selection thumb. The
 * owner's measure() lays out the row, aims the indicator at the selected button's geometry and
 * then re-syncs every button. A button draws its own thumb only until the indicator has a
 * measurement. Ds4ChoiceCard stacks Ds4ChoiceRows and moves focus between them with the arrow keys
 * through an event filter.
 */
#include "ds4/choice_controls.h"

#include "ds4/assets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tavix::ds4 {

namespace {

// Digits with a "," between groups of three from the right.
QString countText(int n)
{
    // Negative counts clamp to 0. Commas are inserted from the right so that earlier insert
    // positions stay valid: "1234567" gets a comma at 4 ("1234,567") and then at 1 ("1,234,567").
    // Three digits or fewer never enter the loop, so no leading comma appears.
    QString digits = QString::number(std::max(0, n));
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

void paintDecoration(QPainter &p, const QRectF &r, const Ds4Decoration &d)
{
    // A pill radius passes through unscaled as kDs4Pill; any other radius and the border width are
    // scaled by ds4Px.
    ds4PaintBox(p, r, ds4IsPill(d.radius) ? kDs4Pill : ds4Px(d.radius), d.fill, d.border, ds4Px(d.borderWidth));
}

} // namespace

// --- sliding indicator ---

Ds4SlidingIndicator::Ds4SlidingIndicator(std::function<void()> onTick) : m_t(1.0, std::move(onTick)) {}

// A null target only clears m_to, so current() returns nothing and the thumb disappears. Because
// m_to is then empty, the next real target snaps into place instead of sliding in from the old
// spot.
void Ds4SlidingIndicator::setTarget(std::optional<QRectF> rect)
{
    if (!rect) {
        m_to.reset();
        return;
    }
    // The first target, or the first one after a hide, is taken at once with t = 1, so the thumb
    // never animates in from an empty rect.
    if (!m_measured || !m_to) {
        m_measured = true;
        m_from = m_to = rect;
        m_t.setValue(1.0);
        return;
    }
    if (*rect == *m_to)
        return;
    // Starting from the currently drawn rect rather than the old target keeps a retarget during a
    // running slide continuous.
    m_from = current();
    m_to = rect;
    m_t.setValue(0.0);
    // t runs from 0 to 1. Reduced motion picks the movement through Ds4ReduceMotion, so the rect
    // itself is never animated directly.
    m_t.animateTo(1.0,
                  Ds4ReduceMotion::movement(Ds4Environment::instance().reducedMotion(), Ds4Motions::pressSpring()));
}

// Each edge is interpolated linearly by t. For example, from left 0 / right 40 to left 40 / right
// 100 at t = 0.5, the result is left 20 / right 70.
std::optional<QRectF> Ds4SlidingIndicator::current() const
{
    if (!m_to)
        return std::nullopt;
    if (!m_from)
        return m_to;
    const double t = m_t.value();
    const auto lerp = [t](double a, double b) { return a + (b - a) * t; };
    return QRectF(QPointF(lerp(m_from->left(), m_to->left()), lerp(m_from->top(), m_to->top())),
                  QPointF(lerp(m_from->right(), m_to->right()), lerp(m_from->bottom(), m_to->bottom())));
}

// --- segmented control ---

class Ds4SegmentButton : public Ds4Pressable {
public:
    // Holds only the owner and an index. The segment is looked up in the owner's m_segments on
    // every use, so the index must stay within that list.
    Ds4SegmentButton(Ds4SegmentedControl *owner, int index)
        : Ds4Pressable(owner), m_owner(owner), m_index(index), m_box([this] { update(); })
    {
        const Ds4Segment &s = segment();
        setObjectName(QStringLiteral("ds4-segment-") + s.label);
        setAccessibleName(s.label);
        // Only reports a change for a segment that is not already selected. The selection itself
        // is not changed here: the owner's setSelected has to be called for the thumb to move.
        setOnTap([this] {
            const Ds4Segment &seg = segment();
            if (!selected() && m_owner->onChanged)
                m_owner->onChanged(seg.value);
        });
        // Hover and press changes re-run sync so that the hover fill animates through m_box.
        connect(this, &Ds4Pressable::pressStateChanged, this, [this] { sync(); });
    }
    const Ds4Segment &segment() const { return m_owner->m_segments[m_index]; }
    bool selected() const { return m_owner->selectedIndex() == m_index; }
    double thumbRadius() const { return m_owner->small() ? 4 : 5; }
    // Once the owner's indicator has measured, the selected segment stays transparent and the
    // owner paints the sliding thumb beneath it. Before that, the selected segment draws its own
    // surface box so something is visible. Hover fill applies only to unselected segments.
    void sync()
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        const Ds4PressState s = pressState();
        Ds4Decoration d{Qt::transparent, Qt::transparent, 0, thumbRadius()};
        if (selected() && !m_owner->m_indicator.measured())
            d = {c.surface, c.separator, 1, thumbRadius()};
        else if (s.hovered && !selected())
            d.fill = c.fillHover;
        m_box.setTarget(d);
        update();
    }
    QFont labelFont() const { return ds4Font(Ds4Type::small, selected() ? 600 : 500, 12); }
    bool plain() const
    {
        const Ds4Segment &s = segment();
        return !s.icon && !s.count && !s.reserveCountSpace;
    }
    QSize sizeHint() const override
    {
        const Ds4Segment &s = segment();
        const double gap = ds4Px(m_owner->m_gap);
        // Measure at the heavier weight so selection does not change the width.
        double w = std::ceil(ds4TextWidth(ds4Font(Ds4Type::small, 600, 12), s.label));
        if (s.icon)
            w += ds4Px(14) + gap;
        // With reserveCountSpace and no count, the width of "00" is reserved so that the segment
        // keeps room for a count that arrives later.
        if (s.count || s.reserveCountSpace)
            w += gap + std::ceil(ds4TextWidth(ds4Font(Ds4Type::small, 500, 12),
                                              s.count ? countText(*s.count) : QStringLiteral("00")));
        const double pad = ds4Px(m_owner->small() ? 8 : 10);
        return {int(std::ceil(w + 2 * pad)), int(std::ceil(ds4Px(m_owner->small() ? 20 : 24)))};
    }

protected:
    double focusRadius() const override { return thumbRadius(); }
    // Plain segments centre their label. Otherwise the content width is recomputed with the
    // current label font, and the icon, label and count are laid out from the left of that centred
    // block. The count is drawn only when present, even if its space is reserved.
    void paintControl(QPainter &p, const Ds4PressState &) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        const Ds4Segment &s = segment();
        paintDecoration(p, QRectF(rect()), m_box.current());
        const QColor fg = selected() ? c.text : c.textSecondary;
        const QFont f = labelFont();
        const double gap = ds4Px(m_owner->m_gap);
        if (plain()) {
            ds4PaintText(p, QRectF(rect()), s.label, f, fg, Qt::AlignCenter);
            return;
        }
        const QFont countFont = ds4Font(Ds4Type::small, 500, 12);
        const QString count = s.count ? countText(*s.count) : QStringLiteral("00");
        double w = std::ceil(ds4TextWidth(f, s.label));
        if (s.icon)
            w += ds4Px(14) + gap;
        if (s.count || s.reserveCountSpace)
            w += gap + std::ceil(ds4TextWidth(countFont, count));
        // Centres the whole icon, label and count run. A run wider than the button starts at a
        // negative x.
        double x = (width() - w) / 2;
        const double cy = height() / 2.0;
        if (s.icon) {
            paintDs4Glyph(p, QRectF(x, cy - ds4Px(7), ds4Px(14), ds4Px(14)), s.icon, fg);
            x += ds4Px(14) + gap;
        }
        const double lw = std::ceil(ds4TextWidth(f, s.label));
        ds4PaintText(p, QRectF(x, 0, lw + 1, height()), s.label, f, fg);
        x += lw;
        if (s.count)
            ds4PaintText(p, QRectF(x + gap, 0, width() - x, height()), count, countFont, c.textTertiary);
    }

private:
    Ds4SegmentedControl *m_owner;
    int m_index;
    Ds4DecorationAnimator m_box;
};

// The buttons are built in segment order, and each one's index matches its position in m_segments.
// They are synced only after all are built, because sync reads the owner's selection and
// indicator.
Ds4SegmentedControl::Ds4SegmentedControl(const QList<Ds4Segment> &segments, const QVariant &selected,
                                         Ds4ControlSize size, QWidget *parent)
    : QWidget(parent), m_segments(segments), m_selected(selected), m_size(size), m_row(new QHBoxLayout(this)),
      m_indicator([this] { update(); })
{
    setObjectName(QStringLiteral("ds4-segmented-control"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
    ds4SetLayoutMetrics(m_row, QMarginsF(2, 2, 2, 2), 2);
    for (int i = 0; i < m_segments.size(); ++i) {
        auto *b = new Ds4SegmentButton(this, i);
        m_buttons << b;
        m_row->addWidget(b);
    }
    for (auto *b : m_buttons)
        static_cast<Ds4SegmentButton *>(b)->sync();
}

// Returns the first segment whose value equals m_selected, so with duplicate values the first one
// wins. Returns -1 when no segment matches, which hides the thumb in measure().
int Ds4SegmentedControl::selectedIndex() const
{
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].value == m_selected)
            return i;
    return -1;
}

// QList::value gives nullptr for an out-of-range index instead of failing.
Ds4Pressable *Ds4SegmentedControl::segmentWidget(int index) const
{
    return m_buttons.value(index);
}

// The buttons re-sync and their geometry is refreshed before measure(), so the indicator is aimed
// at the newly selected button's current rect.
void Ds4SegmentedControl::setSelected(const QVariant &selected)
{
    m_selected = selected;
    for (auto *b : m_buttons) {
        static_cast<Ds4SegmentButton *>(b)->sync();
        b->updateGeometry();
    }
    measure();
}

// Stretch factors of 1 share the extra width evenly between segments when the control expands.
void Ds4SegmentedControl::setExpand(bool expand)
{
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (auto *b : m_buttons)
        m_row->setStretchFactor(b, expand ? 1 : 0);
    updateGeometry();
}

// Segment size hints read m_gap directly, so only their geometry needs invalidating.
void Ds4SegmentedControl::setGap(double gap)
{
    m_gap = gap;
    for (auto *b : m_buttons)
        b->updateGeometry();
}

// The width comes from the button row. The height is fixed at 24 or 28 scaled px, regardless of
// the row.
QSize Ds4SegmentedControl::sizeHint() const
{
    QSize s = m_row->sizeHint();
    s.setHeight(int(std::ceil(ds4Px(small() ? 24 : 28))));
    return s;
}

// The layout is activated so that button geometries match the new size before measure() reads
// them.
void Ds4SegmentedControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_row->activate();
    measure();
}

// Button geometry is in this widget's coordinates, which are the same ones paintEvent uses for the
// thumb. The buttons are synced afterwards so that the selected one drops its fallback box once
// the indicator has measured.
void Ds4SegmentedControl::measure()
{
    const int i = selectedIndex();
    if (i < 0) {
        m_indicator.setTarget(std::nullopt);
    } else {
        m_row->activate();
        m_indicator.setTarget(QRectF(m_buttons[i]->geometry()));
    }
    for (auto *b : m_buttons)
        static_cast<Ds4SegmentButton *>(b)->sync();
    update();
}

// The track is centred vertically in the widget. The thumb painted here lies beneath the child
// buttons, because Qt paints a parent before its children.
void Ds4SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(small() ? 24 : 28);
    ds4PaintBox(p, QRectF(0, (height() - h) / 2, width(), h), ds4Px(small() ? 6 : 7), c.fill);
    if (const auto thumb = m_indicator.current())
        ds4PaintBox(p, *thumb, ds4Px(small() ? 4 : 5), c.surface, c.separator, ds4Px(1));
}

// --- choice rows ---

Ds4ChoiceRow::Ds4ChoiceRow(const QString &title, const QString &subtitle, bool selected, QWidget *parent)
    : Ds4Pressable(parent), m_title(title), m_subtitle(subtitle), m_selected(selected)
{
    setObjectName(QStringLiteral("ds4-choice-row"));
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    // Height-for-width lets layouts ask heightForWidth, although the result does not depend on the
    // width.
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void Ds4ChoiceRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

// The trailing widget is reparented but positioned only in resizeEvent, so it is placed on the
// row's next resize.
void Ds4ChoiceRow::setTrailing(QWidget *trailing)
{
    m_trailing = trailing;
    if (trailing)
        trailing->setParent(this);
    updateGeometry();
}

// Selection outranks press, which outranks hover. A selected row keeps its accent background while
// pressed.
QColor Ds4ChoiceRow::currentBackground() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4PressState s = pressState();
    if (m_selected)
        return c.accentSubtle;
    if (s.pressed)
        return c.fillPressed;
    if (s.hovered)
        return c.fillHover;
    return Qt::transparent;
}

// Takes the taller of the text block, the 17 px glyph and the trailing widget, then adds 20 px of
// padding. For example, with ds4Px leaving values unchanged, a body line height of 18, no subtitle
// and no trailing widget: max(18, 17) + 20 = 38.
int Ds4ChoiceRow::heightForWidth(int) const
{
    double text = ds4LineHeight(Ds4Type::body, 13);
    if (!m_subtitle.isEmpty())
        text += ds4Px(2) + ds4LineHeight(Ds4Type::small, 12);
    double h = std::max(text, ds4Px(17));
    if (m_trailing)
        h = std::max(h, double(m_trailing->sizeHint().height()));
    return int(std::ceil(h + ds4Px(20)));
}

QSize Ds4ChoiceRow::sizeHint() const
{
    return {int(ds4Px(320)), heightForWidth(int(ds4Px(320)))};
}

// The trailing widget is right-aligned 10 px in from the edge and vertically centred at its size
// hint.
void Ds4ChoiceRow::resizeEvent(QResizeEvent *)
{
    if (!m_trailing)
        return;
    const QSize s = m_trailing->sizeHint();
    m_trailing->setGeometry(int(width() - ds4Px(10) - s.width()), (height() - s.height()) / 2, s.width(), s.height());
}

void Ds4ChoiceRow::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    ds4PaintBox(p, QRectF(rect()), ds4Px(4), currentBackground());
    const double pad = ds4Px(10);
    const double g = ds4Px(16);
    const char16_t glyph = m_selected ? Ds4Glyph::radioOn : Ds4Glyph::radioOff;
    const QColor glyphColor = m_selected ? c.accent : state.enabled ? c.textSecondary : c.textQuaternary;
    double text = ds4LineHeight(Ds4Type::body, 13);
    if (!m_subtitle.isEmpty())
        text += ds4Px(2) + ds4LineHeight(Ds4Type::small, 12);
    // The glyph and text block are centred using the same text height as heightForWidth, so the
    // padding is split evenly above and below.
    const double top = (height() - std::max(text, ds4Px(17))) / 2;
    paintDs4Glyph(p, QRectF(pad, top + ds4Px(1), g, g), glyph, glyphColor);
    const double x = pad + g + ds4Px(10);
    // The title and subtitle stop 10 px before the trailing widget's current width.
    const double right = width() - pad - (m_trailing ? m_trailing->width() + ds4Px(10) : 0);
    const double lh = ds4LineHeight(Ds4Type::body, 13);
    ds4PaintText(p, QRectF(x, top, right - x, lh), m_title, ds4Font(Ds4Type::body, 500, 13),
                 state.enabled ? c.text : c.textQuaternary);
    if (!m_subtitle.isEmpty())
        ds4PaintText(p, QRectF(x, top + lh + ds4Px(2), right - x, ds4LineHeight(Ds4Type::small, 12)), m_subtitle,
                     ds4Font(Ds4Type::small, 400, 12), c.textSecondary);
}

Ds4ChoiceCard::Ds4ChoiceCard(const QString &label, QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ds4-choice-card"));
    setAccessibleName(label);
    ds4Watch(this);
    ds4SetLayoutMetrics(m_layout, QMarginsF(8, 8, 8, 8), 2);
}

// The filter lets the card see key presses that arrive at each row.
void Ds4ChoiceCard::addRow(Ds4ChoiceRow *row)
{
    m_layout->addWidget(row);
    row->installEventFilter(this);
    m_rows << row;
}

// Up and Down with no modifiers (keypad ignored) move focus to the nearest interactive row in that
// direction, skipping the others. At either end nothing moves, but the key is still consumed. If
// the row is not in m_rows, indexOf gives -1, so Down starts at the first row and Up finds
// nothing.
bool Ds4ChoiceCard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && mods == Qt::NoModifier) {
            const int from = m_rows.indexOf(static_cast<Ds4ChoiceRow *>(watched));
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            for (int i = from + step; i >= 0 && i < m_rows.size(); i += step) {
                if (m_rows[i]->isInteractive()) {
                    m_rows[i]->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
            return true; // repeats included: holding an arrow keeps moving
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Ds4ChoiceCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Ds4Colors &c = ds4ColorsOf(this);
    ds4PaintBox(p, QRectF(rect()), ds4Px(12), c.surface, c.separator, ds4Px(1));
}

// --- page tabs ---

const QList<Ds4PageTabs::Tab> &Ds4PageTabs::tabs()
{
    // Order here is display order. The id is what selection compares and what onSelected reports,
    // and the label names the button.
    static const QList<Tab> kTabs{{QStringLiteral("tavix"), QStringLiteral("Show")},
                                  {QStringLiteral("scripture"), QStringLiteral("Scripture")},
                                  {QStringLiteral("media"), QStringLiteral("Media")},
                                  {QStringLiteral("settings"), QStringLiteral("Setup")}};
    return kTabs;
}

class Ds4PageTabButton : public Ds4Pressable {
public:
    Ds4PageTabButton(Ds4PageTabs *owner, int index)
        : Ds4Pressable(owner), m_owner(owner), m_index(index), m_box([this] { update(); })
    {
        const auto &tab = Ds4PageTabs::tabs()[index];
        setObjectName(QStringLiteral("ds4-page-tab-") + tab.label);
        setAccessibleName(tab.label);
        // Unlike segments, a tap reports the tab's id even when that tab is already selected.
        setOnTap([this] {
            if (m_owner->onSelected)
                m_owner->onSelected(Ds4PageTabs::tabs()[m_index].id);
        });
        connect(this, &Ds4Pressable::pressStateChanged, this, [this] { sync(); });
    }
    bool selected() const { return Ds4PageTabs::tabs()[m_index].id == m_owner->m_selected; }
    void sync()
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        const Ds4PressState s = pressState();
        Ds4Decoration d{Qt::transparent, Qt::transparent, 0, kDs4Pill};
        // Same fallback as segments: the selected tab draws its own accent pill only before the
        // indicator measures. Unselected tabs also show a pressed fill, which outranks hover.
        if (selected() && !m_owner->m_indicator.measured())
            d = {c.accentSubtle, c.selection, 1, kDs4Pill};
        else if (!selected() && s.pressed)
            d.fill = c.fillPressed;
        else if (!selected() && s.hovered)
            d.fill = c.fillHover;
        m_box.setTarget(d);
        update();
    }
    QSize sizeHint() const override
    {
        // Measured at the selected weight of 600 so that selection does not change the tab's
        // width.
        const double w = std::ceil(ds4TextWidth(ds4Font(Ds4Type::body, 600, 13), Ds4PageTabs::tabs()[m_index].label));
        return {int(std::ceil(w + ds4Px(28))), int(std::ceil(ds4Px(32)))};
    }

protected:
    double focusRadius() const override { return kDs4Pill; }
    void paintControl(QPainter &p, const Ds4PressState &) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        paintDecoration(p, QRectF(rect()), m_box.current());
        ds4PaintText(p, QRectF(rect()), Ds4PageTabs::tabs()[m_index].label,
                     ds4Font(Ds4Type::body, selected() ? 600 : 500, 13), selected() ? c.accentText : c.textSecondary,
                     Qt::AlignCenter);
    }

private:
    Ds4PageTabs *m_owner;
    int m_index;
    Ds4DecorationAnimator m_box;
};

Ds4PageTabs::Ds4PageTabs(const QString &selectedId, QWidget *parent)
    : QWidget(parent), m_selected(selectedId), m_indicator([this] { update(); })
{
    setObjectName(QStringLiteral("ds4-page-tabs"));
    setAccessibleName(QStringLiteral("Pages"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
    auto *row = new QHBoxLayout(this);
    ds4SetLayoutMetrics(row, QMarginsF(1, 1, 1, 1), 2);
    for (int i = 0; i < tabs().size(); ++i) {
        auto *b = new Ds4PageTabButton(this, i);
        m_buttons << b;
        row->addWidget(b);
        b->sync();
    }
}

void Ds4PageTabs::setSelected(const QString &id)
{
    m_selected = id;
    measure();
}

QSize Ds4PageTabs::sizeHint() const
{
    QSize s = layout()->sizeHint();
    s.setHeight(int(std::ceil(ds4Px(36))));
    return s;
}

void Ds4PageTabs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layout()->activate();
    measure();
}

// There is no break, so with duplicate ids the last matching tab would win. An unknown id hides
// the pill.
void Ds4PageTabs::measure()
{
    int index = -1;
    for (int i = 0; i < tabs().size(); ++i)
        if (tabs()[i].id == m_selected)
            index = i;
    if (index < 0)
        m_indicator.setTarget(std::nullopt);
    else
        m_indicator.setTarget(QRectF(m_buttons[index]->geometry()));
    for (auto *b : m_buttons)
        static_cast<Ds4PageTabButton *>(b)->sync();
    update();
}

// The glass background and the sliding pill are both pill-shaped with a 1 px border, and the pill
// is painted under the tab buttons.
void Ds4PageTabs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Ds4Theme &t = ds4ThemeOf(this);
    const Ds4Colors &c = t.colors();
    ds4PaintBox(p, QRectF(rect()), kDs4Pill, t.glassColor(), c.separator, ds4Px(1));
    if (const auto pill = m_indicator.current())
        ds4PaintBox(p, *pill, kDs4Pill, c.accentSubtle, c.selection, ds4Px(1));
}

} // namespace tavix::ds4

/*
 * Builds settings screens: a scrolling page with a capped content width, sections whose rows sit
 * on a rounded card, and rows that put a label beside or above a control depending on the row
 * width. Ds4SettingsPage sizes its content widget itself from the layout's height-for-width, so
 * rows with wrapped text get the height they need; ds4SettingsBody hides children by section title
 * or by a "ds4Key" property. Ds4FormRowFrame and Ds4FormToggle use the same padding, label column
 * and wide threshold in heightForWidth and in placing or painting, so a change in one must be
 * matched in the other. Picker and slider only report choices through onChanged; their owner sets
 * the new value.
 */
#include "ds4/settings_form.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tavix::ds4 {

namespace {

QColor roleColor(const QWidget *w, Ds4Argb Ds4Colors::*role)
{
    // The role pointer is applied to the colours of the scope that w sits in, so the colour
    // follows the widget into another scope.
    return (ds4ColorsOf(w).*role).color();
}

} // namespace

// --- page ---

Ds4SettingsPage::Ds4SettingsPage(double maxWidth, QWidget *parent)
    : QScrollArea(parent), m_maxWidth(maxWidth), m_content(new QWidget), m_layout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("ds4-settings-page"));
    setFrameShape(QFrame::NoFrame);
    // The content widget is not auto-resized because resizeEvent sets its geometry itself, which
    // is how the width cap and height-for-width are applied.
    setWidgetResizable(false);
    // The content is never wider than the viewport (see contentWidth), so there is nothing to
    // scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    ds4SetLayoutMetrics(m_layout, {}, 20);
    // With no constraint the layout does not impose its own size on the content widget, which
    // would fight the setGeometry in resizeEvent.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    setWidget(m_content);
    m_content->setAutoFillBackground(false);
}

void Ds4SettingsPage::addChild(QWidget *child)
{
    m_layout->addWidget(child);
    // A null event reruns the sizing without passing a fake event to QScrollArea, so the content
    // grows at once to include the new child.
    resizeEvent(nullptr);
}

double Ds4SettingsPage::contentWidth() const
{
    // Example at scale 1 with m_maxWidth 640: a viewport 900 wide gives 640, and one 500 wide
    // gives 500.
    return std::min(double(viewport()->width()), ds4Px(m_maxWidth));
}

void Ds4SettingsPage::resizeEvent(QResizeEvent *event)
{
    if (event)
        QScrollArea::resizeEvent(event);
    const int w = int(contentWidth());
    // Height-for-width is preferred so wrapped rows are measured at the actual width; a negative
    // result is clamped to 0 below.
    const int h = m_layout->hasHeightForWidth() ? m_layout->heightForWidth(w) : m_layout->sizeHint().height();
    // The current y is kept because the scroll area moves the content to scroll it, so resizing
    // does not jump back to the top.
    m_content->setGeometry(0, m_content->y(), w, std::max(h, 0));
}

QWidget *ds4SettingsBody(const QList<QWidget *> &children, const QSet<QString> &hidden, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("ds4-settings-body"));
    auto *layout = new QVBoxLayout(body);
    ds4SetLayoutMetrics(layout, {}, 20);
    for (QWidget *child : children) {
        bool isHidden = false;
        // Only a section with a title can be hidden by its title. A string "ds4Key" property hides
        // any child, and either match is enough.
        if (const auto *section = qobject_cast<Ds4SettingsSection *>(child); section && !section->title().isEmpty())
            isHidden = hidden.contains(section->title());
        const QVariant key = child->property("ds4Key");
        if (key.typeId() == QMetaType::QString && hidden.contains(key.toString()))
            isHidden = true;
        if (isHidden) {
            // Hidden children are still reparented to body, so they are destroyed with it, but
            // they are never added to its layout.
            child->setParent(body);
            child->hide();
            continue;
        }
        layout->addWidget(child);
    }
    return body;
}

// --- section ---

Ds4SectionLabel::Ds4SectionLabel(const QString &title, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(title), m_trailing(trailing)
{
    setObjectName(QStringLiteral("ds4-section-label"));
    // The height is fixed to sizeHint, which already includes the trailing widget.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (trailing)
        trailing->setParent(this);
    ds4Watch(this);
}

QSize Ds4SectionLabel::sizeHint() const
{
    // The row is at least 24 units or the caption line, and at least the trailing widget's height;
    // 6 units below space it from the card. Example at scale 1: a 28 px trailing widget gives 28 +
    // 6 = 34.
    double h = std::max(ds4Px(24), ds4LineHeight(Ds4Type::captionStrong));
    if (m_trailing)
        h = std::max(h, double(m_trailing->sizeHint().height()));
    return {int(ds4Px(200)), int(std::ceil(h + ds4Px(6)))};
}

void Ds4SectionLabel::resizeEvent(QResizeEvent *)
{
    if (!m_trailing)
        return;
    const QSize s = m_trailing->sizeHint();
    const double rowH = height() - ds4Px(6);
    // The trailing widget sits 12 units from the right edge, vertically centred in the row above
    // the 6-unit gap.
    m_trailing->setGeometry(int(width() - ds4Px(12) - s.width()), int((rowH - s.height()) / 2), s.width(), s.height());
}

void Ds4SectionLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double rowH = height() - ds4Px(6);
    // The title ends where the trailing widget starts, so a long title is elided before reaching
    // it.
    const double right = m_trailing ? m_trailing->x() : width() - ds4Px(12);
    ds4PaintText(p, QRectF(ds4Px(12), 0, right - ds4Px(12), rowH), m_title, ds4Font(Ds4Type::caption, 600, 11),
                 roleColor(this, &Ds4Colors::textSecondary));
}

Ds4SettingsFooter::Ds4SettingsFooter(const QString &note, QWidget *parent)
    : Ds4Label(note, Ds4FontSpec(Ds4Type::small, 400, 12), &Ds4Colors::textSecondary, parent)
{
    setObjectName(QStringLiteral("ds4-settings-footer"));
    setWordWrap(true);
    // The margins are redone at each scale; the 8-unit top margin separates the note from the card
    // above.
    ds4OnScale(this, [this] { setContentsMargins(ds4PxRound(12), ds4PxRound(8), ds4PxRound(12), 0); });
}

namespace {

class SettingsCard : public QWidget {
public:
    explicit SettingsCard(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const Ds4Colors &c = ds4ColorsOf(this);
        // The card draws a rounded surface with a 1-unit separator border; the rows' 7-unit
        // margins keep them off that border.
        ds4PaintBox(p, QRectF(rect()), ds4Px(12), c.surface, c.separator, ds4Px(1));
    }
};

class CardDivider : public QWidget {
public:
    explicit CardDivider(QWidget *parent) : QWidget(parent)
    {
        // The divider is one pixel tall at every scale, a hairline.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int inset = qRound(ds4Px(8));
        // The line is inset 8 units at each end, so it stops short of the card's edges.
        p.fillRect(QRect(inset, 0, width() - 2 * inset, 1), ds4ColorsOf(this).separator.color());
    }
};

} // namespace

Ds4SettingsSection::Ds4SettingsSection(const QString &title, const QString &footer, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_title(title), m_card(new SettingsCard(this))
{
    setObjectName(QStringLiteral("ds4-settings-section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!title.isEmpty())
        column->addWidget(new Ds4SectionLabel(title, trailing, this));
    // The object name includes the title, for example "ds4-settings-card-General".
    m_card->setObjectName(QStringLiteral("ds4-settings-card-") + title);
    m_rows = new QVBoxLayout(m_card);
    ds4SetLayoutMetrics(m_rows, QMarginsF(7, 7, 7, 7));
    column->addWidget(m_card);
    if (!footer.isEmpty())
        column->addWidget(new Ds4SettingsFooter(footer, this));
}

void Ds4SettingsSection::addRow(QWidget *row)
{
    // A divider goes before every row but the first: three rows give row, divider, row, divider,
    // row.
    if (m_count++ > 0)
        m_rows->addWidget(new CardDivider(m_card));
    m_rows->addWidget(row);
}

// --- form rows ---

Ds4FormRowFrame::Ds4FormRowFrame(const QString &label, QWidget *child, QWidget *parent)
    : QWidget(parent), m_label(label), m_child(child)
{
    setObjectName(QStringLiteral("ds4-form-row"));
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width is set so layouts ask heightForWidth, which is where the wide or narrow
    // arrangement is chosen.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    if (child)
        child->setParent(this);
    ds4Watch(this);
}

namespace {
QFont formLabelFont()
{
    return ds4Font(Ds4Type::body, 400, 13);
}
// A null child adds no height; otherwise height-for-width is used when the child has it, and
// sizeHint when it does not.
int childHeight(QWidget *child, int width)
{
    if (!child)
        return 0;
    if (child->hasHeightForWidth())
        return child->heightForWidth(width);
    return child->sizeHint().height();
}
} // namespace

bool Ds4FormRowFrame::isWide() const
{
    // This uses the current width; heightForWidth uses the width it is given instead, because
    // layouts call it before resizing.
    return width() >= ds4Px(kWideFrom);
}

int Ds4FormRowFrame::heightForWidth(int w) const
{
    const double padH = ds4Px(8), padV = ds4Px(6);
    const double inner = w - 2 * padH;
    double h;
    // Wide: the label sits in a fixed column and the child to its right after a 12-unit gap; the
    // label is dropped 5 units to line up with a 28-unit control. Narrow: the label line sits
    // above the child with a 4-unit gap. Example at scale 1, narrow, a 30 px child and an 18 px
    // line: 30 + 18 + 4 + 12 = 64.
    if (w >= ds4Px(kWideFrom)) {
        const double childW = inner - ds4Px(kLabelColumn + 12);
        const double labelH = ds4Px(5) + ds4LineHeight(Ds4Type::body, 13);
        h = std::max({labelH, ds4Px(28), double(childHeight(m_child, int(childW)))});
    } else {
        h = childHeight(m_child, int(inner));
        if (!m_label.isEmpty())
            h += ds4LineHeight(Ds4Type::body, 13) + ds4Px(4);
    }
    return int(std::ceil(std::max(ds4Px(40), h + 2 * padV)));
}

QSize Ds4FormRowFrame::sizeHint() const
{
    // The hint is measured at 560 units, a typical row width, so the height matches that width.
    const int w = int(ds4Px(560));
    return {w, heightForWidth(w)};
}

QSize Ds4FormRowFrame::minimumSizeHint() const
{
    return {int(ds4Px(120)), int(ds4Px(40))};
}

QRectF Ds4FormRowFrame::labelRect() const
{
    const double padH = ds4Px(8), padV = ds4Px(6);
    const double lh = ds4LineHeight(Ds4Type::body, 13);
    // In a wide row the label column is returned even for an empty label; paintEvent returns early
    // before using it. In a narrow row an empty label gives an empty rect.
    if (isWide())
        return {padH, padV + ds4Px(5), ds4Px(kLabelColumn), lh};
    if (m_label.isEmpty())
        return {};
    return {padH, padV, width() - 2 * padH, lh};
}

void Ds4FormRowFrame::resizeEvent(QResizeEvent *)
{
    if (!m_child)
        return;
    const double padH = ds4Px(8), padV = ds4Px(6);
    const double inner = width() - 2 * padH;
    if (isWide()) {
        const double x = padH + ds4Px(kLabelColumn + 12);
        const double w = inner - ds4Px(kLabelColumn + 12);
        // The slot is at least 28 units tall. The child is capped at the slot's height and centred
        // in it.
        const double slotH = std::max(ds4Px(28), height() - 2 * padV);
        const int ch = std::min(childHeight(m_child, int(w)), int(slotH));
        // A child whose horizontal policy has the expand flag fills the column; any other child
        // gets its hint width, capped at the column.
        const bool stretch = m_child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        const int cw = stretch ? int(w) : std::min(int(w), m_child->sizeHint().width());
        m_child->setGeometry(int(x), int(padV + (slotH - ch) / 2), cw, ch);
    } else {
        double y = padV;
        if (!m_label.isEmpty())
            y += ds4LineHeight(Ds4Type::body, 13) + ds4Px(4);
        const bool stretch = m_child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        const int cw = stretch ? int(inner) : std::min(int(inner), m_child->sizeHint().width());
        m_child->setGeometry(int(padH), int(y), cw, childHeight(m_child, int(inner)));
    }
}

void Ds4FormRowFrame::paintEvent(QPaintEvent *)
{
    if (m_label.isEmpty())
        return;
    QPainter p(this);
    // In a wide row the label is right-aligned so it ends against the control column.
    ds4PaintText(p, labelRect(), m_label, formLabelFont(), roleColor(this, &Ds4Colors::textSecondary),
                 (isWide() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

namespace {

// The control with its detail line below.
QWidget *withDetail(QWidget *control, const QString &detail)
{
    // With no detail the control itself is returned, with no wrapper.
    if (detail.isEmpty())
        return control;
    auto *column = new QWidget;
    // The wrapper takes the control's horizontal policy, so Ds4FormRowFrame's stretch check sees
    // the same policy it would on the bare control.
    column->setSizePolicy(control->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(column);
    ds4SetLayoutMetrics(layout, {}, 2);
    // AlignLeft keeps the control at its own width, while the detail text wraps across the full
    // column.
    layout->addWidget(control, 0, Qt::AlignLeft);
    auto *d = new Ds4Label(detail, Ds4FontSpec(Ds4Type::caption, 400, 11), &Ds4Colors::textSecondary, column);
    d->setObjectName(QStringLiteral("ds4-form-detail"));
    d->setWordWrap(true);
    layout->addWidget(d);
    return column;
}

} // namespace

Ds4FormRow::Ds4FormRow(const QString &label, QWidget *control, const QString &detail, QWidget *parent)
    : Ds4FormRowFrame(label, withDetail(control, detail), parent)
{}

Ds4FormValue::Ds4FormValue(const QString &content, bool selectable, std::optional<QColor> color, QWidget *parent)
    : Ds4Label(content, Ds4FontSpec(Ds4Type::body, 400, 13), &Ds4Colors::text, parent)
{
    setObjectName(QStringLiteral("ds4-form-value"));
    setFixedColor(color);
    if (selectable)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// --- toggle row ---

Ds4FormToggle::Ds4FormToggle(const QString &label, const QString &title, bool value, QWidget *parent)
    : Ds4Pressable(parent), m_label(label), m_title(title), m_value(value),
      m_position(value ? 1.0 : 0.0, [this] { update(); })
{
    setObjectName(QStringLiteral("ds4-form-toggle"));
    setAccessibleName(title);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The row stays enabled and focusable without a handler.
    setOnTap([this] {
        // This only reports the flipped value. m_value and the knob change when the owner calls
        // setValue.
        if (onChanged)
            onChanged(!m_value);
    });
}

void Ds4FormToggle::setValue(bool value)
{
    m_value = value;
    // The knob animates only when the toggle is visible; otherwise it jumps, so a toggle shown
    // later is not caught mid-animation. The movement goes through the reduced-motion setting.
    if (isVisible())
        m_position.animateTo(value ? 1.0 : 0.0, Ds4ReduceMotion::movement(Ds4Environment::instance().reducedMotion(),
                                                                          Ds4Motions::pressSpring()));
    else
        m_position.setValue(value ? 1.0 : 0.0);
    update();
}

void Ds4FormToggle::setDetail(const QString &detail)
{
    m_detail = detail;
    updateGeometry();
    update();
}

int Ds4FormToggle::heightForWidth(int w) const
{
    // This follows Ds4FormRowFrame's metrics: the title line starts 5 units down, a detail adds 2
    // units plus a caption line, and the content is at least 21 units for an 18-unit switch set 3
    // units down. Wide rows need at least 28 units; narrow rows add the label line above. 12 units
    // of padding follow, with 40 units as the minimum.
    const bool wide = w >= ds4Px(Ds4FormRowFrame::kWideFrom);
    double content = ds4Px(5) + ds4LineHeight(Ds4Type::body, 13);
    if (!m_detail.isEmpty())
        content += ds4Px(2) + ds4LineHeight(Ds4Type::caption, 11);
    content = std::max(content, ds4Px(3 + 18));
    if (wide)
        content = std::max(content, ds4Px(28));
    else if (!m_label.isEmpty())
        content += ds4LineHeight(Ds4Type::body, 13) + ds4Px(4);
    return int(std::ceil(std::max(ds4Px(40), content + ds4Px(12))));
}

QSize Ds4FormToggle::sizeHint() const
{
    const int w = int(ds4Px(560));
    return {w, heightForWidth(w)};
}

void Ds4FormToggle::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    if (state.hovered)
        ds4PaintBox(p, QRectF(rect()), ds4Px(4), c.fillHover);
    // The positions here must match heightForWidth, or the painted text would fall outside the
    // row's height.
    const bool wide = width() >= ds4Px(Ds4FormRowFrame::kWideFrom);
    const double padH = ds4Px(8), padV = ds4Px(6);
    const double lh = ds4LineHeight(Ds4Type::body, 13);
    double x = padH, y = padV;
    if (wide) {
        ds4PaintText(p, QRectF(padH, padV + ds4Px(5), ds4Px(Ds4FormRowFrame::kLabelColumn), lh), m_label,
                     formLabelFont(), c.textSecondary, Qt::AlignRight | Qt::AlignVCenter);
        x += ds4Px(Ds4FormRowFrame::kLabelColumn + 12);
    } else if (!m_label.isEmpty()) {
        ds4PaintText(p, QRectF(padH, padV, width() - 2 * padH, lh), m_label, formLabelFont(), c.textSecondary);
        y += lh + ds4Px(4);
    }
    // The track is 32×18 units, 3 units below the content top; the title starts 10 units after it.
    ds4PaintSwitchTrack(p, QRectF(x, y + ds4Px(3), ds4Px(32), ds4Px(18)), m_value, state.enabled, m_position.value(),
                        c);
    x += ds4Px(32 + 10);
    ds4PaintText(p, QRectF(x, y + ds4Px(5), width() - x - padH, lh), m_title, ds4Font(Ds4Type::body, 400, 13), c.text);
    if (!m_detail.isEmpty())
        ds4PaintText(p,
                     QRectF(x, y + ds4Px(5) + lh + ds4Px(2), width() - x - padH, ds4LineHeight(Ds4Type::caption, 11)),
                     m_detail, ds4Font(Ds4Type::caption, 400, 11), c.textSecondary);
}

// --- picker ---

namespace {
void defaultMenu(QWidget *anchor, const QStringList &labels, int current, std::function<void(int)> done)
{
    auto *menu = new QMenu(anchor);
    // The menu deletes itself on close, so nothing else has to free it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Shared between the action handlers and the hide handler; it stays -1 when the menu is
    // dismissed without a choice.
    auto chosen = std::make_shared<int>(-1);
    for (int i = 0; i < labels.size(); ++i) {
        QAction *a = menu->addAction(labels[i]);
        a->setCheckable(true);
        a->setChecked(i == current);
        QObject::connect(a, &QAction::triggered, menu, [chosen, i] { *chosen = i; });
    }
    QObject::connect(menu, &QMenu::aboutToHide, menu, [chosen, done] {
        // triggered() arrives after aboutToHide: answer on the next turn.
        QMetaObject::invokeMethod(
            qApp, [chosen, done] { done(*chosen); }, Qt::QueuedConnection);
    });
    // The menu opens at the anchor's bottom-left corner, in global coordinates.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

Ds4FormPicker::MenuPresenter &presenter()
{
    // A function-local static holds the presenter, starting as defaultMenu, and setMenuPresenter
    // can replace it.
    static Ds4FormPicker::MenuPresenter p = defaultMenu;
    return p;
}
} // namespace

void Ds4FormPicker::setMenuPresenter(MenuPresenter p)
{
    // An empty function restores the default menu.
    presenter() = p ? std::move(p) : MenuPresenter(defaultMenu);
}

// The button shows the current option, or the placeholder when current is out of range, for
// example -1.
Ds4FormPicker::Ds4FormPicker(const QString &label, const QStringList &options, int current, const QString &placeholder,
                             QWidget *parent)
    : Ds4FormRow(label, new Ds4Button(current >= 0 && current < options.size() ? options[current] : placeholder), {},
                 parent),
      m_options(options), m_current(current)
{
    // The base constructor received the button without keeping a pointer to it, so it is looked up
    // again as a child.
    m_button = findChild<Ds4Button *>();
    m_button->setObjectName(QStringLiteral("ds4-form-picker-button"));
    m_button->setKind(Ds4ButtonKind::gray);
    m_button->setShortcut({});
    // With no options the button gets no tap handler, so open is never called.
    if (!options.isEmpty())
        m_button->setOnTap([this] { open(); });
}

void Ds4FormPicker::open()
{
    // The QPointer makes the callback do nothing if the picker is destroyed while the menu is
    // open.
    QPointer<Ds4FormPicker> self(this);
    presenter()(m_button, m_options, m_current, [self](int chosen) {
        // -1 or any other out-of-range index counts as dismissed, and nothing is reported.
        if (!self || chosen < 0 || chosen >= self->m_options.size())
            return; // dismissed: nothing
        if (self->onChanged)
            self->onChanged(chosen);
    });
}

// --- slider ---

Ds4Slider::Ds4Slider(double value, double min, double max, Ds4SliderStyle style, QWidget *parent)
    : QWidget(parent), m_value(value), m_min(min), m_max(max), m_style(style)
{
    setObjectName(QStringLiteral("ds4-slider"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tab focus only: clicking does not take focus, but keyboard users can still reach the slider.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    ds4Watch(this);
}

void Ds4Slider::setValue(double value)
{
    m_value = value;
    update();
}

void Ds4Slider::setHovered(bool hovered)
{
    m_hovered = hovered;
    update();
}

double Ds4Slider::shownValue() const
{
    // The shown value is clamped to the range; when max is not above min, min is shown.
    return m_max > m_min ? std::clamp(m_value, m_min, m_max) : m_min;
}

QSize Ds4Slider::sizeHint() const
{
    return {int(ds4Px(200)), int(std::ceil(ds4Px(m_style == Ds4SliderStyle::kit ? 28 : 20)))};
}

QRectF Ds4Slider::trackRect() const
{
    const double th = ds4Px(4);
    // The mediaScrub track runs the full width; the other styles inset it 14 units so the knob
    // fits at either end.
    const double inset = m_style == Ds4SliderStyle::mediaScrub ? 0 : ds4Px(14);
    return {inset, (height() - th) / 2, width() - 2 * inset, th};
}

double Ds4Slider::valueAt(double x) const
{
    const QRectF t = trackRect();
    // x becomes a clamped fraction of the track. With divisions it snaps: 5 divisions and f = 0.33
    // give round(1.65) / 5 = 0.4. A track of zero width gives min.
    double f = t.width() > 0 ? std::clamp((x - t.left()) / t.width(), 0.0, 1.0) : 0;
    if (m_divisions && *m_divisions > 0)
        f = std::round(f * *m_divisions) / *m_divisions;
    return m_min + (m_max - m_min) * f;
}

void Ds4Slider::report(double v)
{
    // Only a change from the shown value is reported; the slider's own value moves only when the
    // owner calls setValue.
    if (onChanged && v != shownValue())
        onChanged(v);
}

void Ds4Slider::mousePressEvent(QMouseEvent *e)
{
    // A press that is not the left button, or one while not interactive, is passed to the base
    // class.
    if (!isInteractive() || e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    m_dragging = true;
    // A press jumps straight to the clicked position, and mouseMoveEvent continues from there
    // while dragging.
    report(valueAt(e->position().x()));
    update();
}

void Ds4Slider::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging)
        report(valueAt(e->position().x()));
}

void Ds4Slider::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    update();
}

void Ds4Slider::keyPressEvent(QKeyEvent *e)
{
    if (!isInteractive() || (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right))
        return QWidget::keyPressEvent(e);
    // The step is the range over the divisions, or over 20 without them: 0 to 100 with no
    // divisions gives 5.
    const double step = (m_max - m_min) / ((m_divisions && *m_divisions > 0) ? *m_divisions : 20);
    report(std::clamp(shownValue() + (e->key() == Qt::Key_Right ? step : -step), m_min, m_max));
}

void Ds4Slider::enterEvent(QEnterEvent *)
{
    setHovered(true);
}
void Ds4Slider::leaveEvent(QEvent *)
{
    setHovered(false);
}

void Ds4Slider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const bool enabled = isInteractive();
    const QRectF track = trackRect();
    // The knob's fraction of the track; a range that is empty or reversed puts it at the left end.
    const double f = m_max > m_min ? (shownValue() - m_min) / (m_max - m_min) : 0;
    const double x = track.left() + track.width() * f;

    QColor active;
    switch (m_style) {
    case Ds4SliderStyle::kit:
        active = enabled ? c.accent : c.textQuaternary;
        break;
    case Ds4SliderStyle::transport:
    case Ds4SliderStyle::mediaScrub:
        active = enabled ? c.text.color() : QColor(Qt::transparent);
        break;
    case Ds4SliderStyle::mediaSize:
        active = enabled ? c.textSecondary.color() : QColor(Qt::transparent);
        break;
    }
    // The whole track is drawn in fillPressed, then the part up to the knob in the active colour.
    // A transparent active colour, as for disabled transport and media styles, draws nothing there
    // because ds4PaintBox skips a zero-alpha fill.
    ds4PaintBox(p, track, kDs4Pill, c.fillPressed);
    ds4PaintBox(p, QRectF(track.left(), track.top(), x - track.left(), track.height()), kDs4Pill, active);

    const QPointF centre(x, track.center().y());
    // The halo is shown only while the slider is interactive and hovered, dragged or focused.
    if (enabled && (m_hovered || m_dragging || hasFocus())) {
        const double halo = ds4Px(14);
        ds4PaintBox(p, QRectF(centre.x() - halo, centre.y() - halo, 2 * halo, 2 * halo), kDs4Pill, c.accentSubtle);
    }
    const auto disc = [&p](const QPointF &ctr, double r, const QColor &col) {
        ds4PaintBox(p, QRectF(ctr.x() - r, ctr.y() - r, 2 * r, 2 * r), kDs4Pill, col);
    };
    switch (m_style) {
    case Ds4SliderStyle::kit:
        // The kit knob is an accent disc with a smaller surface disc on top, which leaves a 4-unit
        // ring.
        disc(centre, ds4Px(8), enabled ? c.accent : c.textQuaternary);
        disc(centre, ds4Px(4), c.surface);
        break;
    case Ds4SliderStyle::transport:
        // Transport and media knobs are drawn only when the slider is enabled; disabled, only the
        // track shows.
        if (enabled) {
            disc(centre + QPointF(0, ds4Px(1)), ds4Px(6), QColor(0, 0, 0, 0x59 / 2)); // soft shadow
            disc(centre, ds4Px(6.5), QColor(0, 0, 0, 0x1F));
            disc(centre, ds4Px(6), Qt::white);
        }
        break;
    case Ds4SliderStyle::mediaScrub:
    case Ds4SliderStyle::mediaSize:
        if (enabled) {
            const double r = ds4Px(m_style == Ds4SliderStyle::mediaScrub ? 6 : 7);
            disc(centre, r + ds4Px(1), c.borderStrong);
            disc(centre, r, c.surface);
        }
        break;
    }
}

} // namespace tavix::ds4

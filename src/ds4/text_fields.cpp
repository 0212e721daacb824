/*
 * Implements the design system's text inputs on top of Ds4Editor, a frameless QLineEdit that draws
 * only text, in theme colours, and passes keys and focus changes to callbacks set by its owner.
 * Each field widget paints its own chrome (box, tray, glow, label, unit, icon) in paintEvent and
 * places its editor in resizeEvent or a layout helper. Ds4CodeField spreads a code across kDigits
 * one-character boxes. Ds4NumberField parses, clamps and steps numbers and falls back to its value
 * when the owner does not adopt a change. Ds4CommitField reports text on Return or when focus
 * leaves. Ds4SearchField adds an icon and a clear button, Ds4WellField a caption and an optional
 * reveal toggle, and Ds4Well stacks rows with inset dividers.
 */
#include "ds4/text_fields.h"

#include "ds4/assets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

namespace tavix::ds4 {

namespace {

// The editor draws text only; chrome is painted by the owner.
// The font follows the design scale.
void styleEditor(Ds4Editor *e, const Ds4FontSpec &font, Ds4Role text = &Ds4Colors::text,
                 Ds4Role hint = &Ds4Colors::textTertiary)
{
    // ds4OnScale applies the font again whenever the design scale changes; the font spec is
    // captured by value.
    ds4OnScale(e, [e, font] { e->setFont(font.font()); });
    e->setRoles(text, hint);
}

// The application style with "•" as the password character.
class BulletStyle : public QProxyStyle {
public:
    // Only the password-character hint is overridden; every other hint is forwarded to the wrapped
    // application style.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *bulletStyle()
{
    // This is a function-local static, so it is built once on the first call and the same style
    // object is shared by every well field.
    static QStyle *style = [] {
        auto *s = new BulletStyle;
        s->setParent(qApp); // lives as long as the application
        return s;
    }();
    return style;
}

void paintGlow(QPainter &p, const QRectF &rect, double radius, const QColor &color)
{
    // A 2 px spread without blur: a ring just outside the box.
    const double g = ds4Px(2);
    // The corner radius grows by the same g as the rectangle, so the ring keeps the shape of the
    // box's rounded corners.
    ds4PaintBox(p, rect.adjusted(-g, -g, g, g), radius + g, Qt::transparent, color, g);
}

} // namespace

Ds4Editor::Ds4Editor(QWidget *parent) : QLineEdit(parent)
{
    // The native frame and the macOS focus rectangle are turned off because the owning field draws
    // the chrome and focus glow itself.
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    ds4Watch(this);
}

void Ds4Editor::setRoles(Ds4Role text, Ds4Role hint)
{
    m_text = text;
    m_hint = hint;
    update();
}

void Ds4Editor::paintEvent(QPaintEvent *event)
{
    // Colours follow the theme of the scope the editor is drawn in.
    const Ds4Colors &c = ds4ColorsOf(this);
    // A disabled editor uses textQuaternary whatever its text role is, while the placeholder
    // colour ignores the enabled state.
    const QColor text = isEnabled() ? (c.*m_text).color() : c.textQuaternary.color();
    const QColor hint = (c.*m_hint).color();
    QPalette pal = palette();
    // The palette is written only when a colour differs, which avoids a palette change, and the
    // repaint it brings, on every paint.
    if (pal.color(QPalette::Text) != text || pal.color(QPalette::PlaceholderText) != hint ||
        pal.color(QPalette::Base) != QColor(Qt::transparent)) {
        // All three colour groups are set so that the look does not shift when the window loses
        // focus or the editor is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Text, text);
            pal.setColor(group, QPalette::PlaceholderText, hint);
            pal.setColor(group, QPalette::Base, Qt::transparent);
            pal.setColor(group, QPalette::Highlight, c.accentSubtle);
            pal.setColor(group, QPalette::HighlightedText, c.text);
        }
        setPalette(pal);
    }
    QLineEdit::paintEvent(event);
}

void Ds4Editor::keyPressEvent(QKeyEvent *event)
{
    // A handler that returns true consumes the key, and QLineEdit never sees it; false lets the
    // normal editing run.
    if (keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void Ds4Editor::focusInEvent(QFocusEvent *event)
{
    // The base handling runs first, then the owner's callback.
    QLineEdit::focusInEvent(event);
    if (onFocusChange)
        onFocusChange(true);
}

void Ds4Editor::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (onFocusChange)
        onFocusChange(false);
}

// --- Ds4CodeField ---

Ds4CodeField::Ds4CodeField(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-code-field"));
    setAccessibleName(QStringLiteral("6-digit code"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ds4Watch(this);
    for (int i = 0; i < kDigits; ++i) {
        auto *box = new Ds4Editor(this);
        box->setObjectName(QStringLiteral("ds4-code-box-body-%1").arg(i));
        box->setAccessibleName(QStringLiteral("Digit %1 of %2").arg(i + 1).arg(kDigits));
        box->setAlignment(Qt::AlignCenter);
        box->setInputMethodHints(Qt::ImhDigitsOnly);
        // Selecting everything on focus lets a typed digit replace the existing one. update() is
        // needed because this field paints the glow around the focused box.
        box->onFocusChange = [this, box](bool focused) {
            if (focused)
                box->selectAll(); // typing replaces the digit
            update();
        };
        box->keyHandler = [this, i](QKeyEvent *e) {
            // Backspace in an empty box moves focus to the previous box and deletes nothing there.
            // In a box that holds a digit, the key falls through to QLineEdit and deletes it.
            if (e->key() == Qt::Key_Backspace && i > 0 && m_boxes[size_t(i)]->text().isEmpty()) {
                m_boxes[size_t(i - 1)]->setFocus(Qt::OtherFocusReason);
                return true;
            }
            return false;
        };
        // textEdited fires only for user edits, so the setText calls inside edited() do not
        // re-enter it. textChanged fires for both kinds of change, so onChanged also sees boxes
        // filled by code.
        connect(box, &QLineEdit::textEdited, this, [this, i](const QString &t) { edited(i, t); });
        connect(box, &QLineEdit::textChanged, this, [this] { textChanged(); });
        m_boxes[size_t(i)] = box;
    }
    // Besides enabling the boxes, this applies the mono 600/22 editor font.
    setFieldEnabled(true);
}

void Ds4CodeField::setError(bool error)
{
    m_error = error;
    update();
}

void Ds4CodeField::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    for (Ds4Editor *b : m_boxes) {
        b->setEnabled(enabled);
        styleEditor(b, Ds4FontSpec(Ds4Type::mono, 600, 22));
    }
    update();
}

QString Ds4CodeField::code() const
{
    QString s;
    // Empty boxes add nothing, so code() is shorter than kDigits until every box holds a digit.
    for (const Ds4Editor *b : m_boxes)
        s += b->text();
    return s;
}

void Ds4CodeField::edited(int index, const QString &typed)
{
    Ds4Editor *box = m_boxes[size_t(index)];
    // A deleted digit also clears the remembered text, so a later rejected edit restores an empty
    // box.
    if (typed.isEmpty()) {
        m_old[size_t(index)].clear();
        return;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s-]"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QString text = typed;
    // Spaces and hyphens are stripped, so a pasted "123 456" or "123-456" counts as digits only.
    text.remove(separators);
    if (!digits.match(text).hasMatch()) {
        box->setText(m_old[size_t(index)]); // rejected: the old text stays
        return;
    }
    // A paste of exactly kDigits digits fills every box in order, whichever box received it. Focus
    // then goes to the last box and completion is reported.
    if (text.size() == kDigits) {
        for (int i = 0; i < kDigits; ++i) {
            m_old[size_t(i)] = text.mid(i, 1);
            m_boxes[size_t(i)]->setText(m_old[size_t(i)]);
        }
        m_boxes[kDigits - 1]->setFocus(Qt::OtherFocusReason);
        if (onCompleted)
            onCompleted(text);
        return;
    }
    // The newly typed digit replaces the box's content.
    const int cursor = std::clamp(box->cursorPosition(), 1, int(typed.size()));
    QChar digit = typed.at(cursor - 1);
    // If the character before the cursor is a separator, for example "4 " with the cursor at 2,
    // the last digit of the stripped text is used, here '4'.
    if (!digit.isDigit())
        digit = text.back();
    m_old[size_t(index)] = QString(digit);
    box->setText(m_old[size_t(index)]);
    const QString full = code();
    // Completion is checked over all boxes, so filling the last gap anywhere completes the code.
    // Otherwise focus moves to the next box; the last box keeps focus when boxes before it are
    // still empty.
    if (full.size() == kDigits) {
        m_boxes[kDigits - 1]->setFocus(Qt::OtherFocusReason);
        if (onCompleted)
            onCompleted(full);
    } else if (index + 1 < kDigits) {
        m_boxes[size_t(index + 1)]->setFocus(Qt::OtherFocusReason);
    }
}

void Ds4CodeField::textChanged()
{
    const QString now = code();
    // The callback fires only when the joined code differs from the last reported one, so setText
    // calls that leave the code unchanged report nothing.
    if (now == m_lastReported)
        return;
    m_lastReported = now;
    if (onChanged)
        onChanged(now);
}

QSize Ds4CodeField::sizeHint() const
{
    return {int(ds4Px(6 * 44 + 5 * 4 + 24)), int(std::ceil(ds4Px(52 + 8)))};
}

void Ds4CodeField::resizeEvent(QResizeEvent *)
{
    // The tray (4 px padding, 8 px overhang in the design) is drawn inside our
    // own rectangle, so the boxes sit 12 px in from each side.
    const double inset = ds4Px(12);
    const double gap = ds4Px(4);
    // The width left after both insets and the gaps is split evenly. At scale 1, a 308 px field
    // gives (308 - 24 - 20) / 6 = 44 px per box.
    const double w = (width() - 2 * inset - gap * (kDigits - 1)) / kDigits;
    const double h = ds4Px(52);
    const double top = (height() - h) / 2;
    for (int i = 0; i < kDigits; ++i)
        m_boxes[size_t(i)]->setGeometry(QRectF(inset + i * (w + gap), top, w, h).toRect());
}

void Ds4CodeField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // This runs on the first show only and only while enabled; later shows leave focus where it
    // is.
    if (m_enabled && !m_focusedOnce) {
        m_focusedOnce = true;
        m_boxes[0]->setFocus(Qt::OtherFocusReason);
    }
}

void Ds4CodeField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(52);
    // The tray sits 4 px in from each side and reaches 4 px above and below the boxes.
    const QRectF tray(ds4Px(4), (height() - h) / 2 - ds4Px(4), width() - ds4Px(8), h + ds4Px(8));
    ds4PaintBox(p, tray, ds4Px(8), c.surfaceAlt);
    for (const Ds4Editor *b : m_boxes) {
        const QRectF r = QRectF(b->geometry());
        const bool focused = b->hasFocus() && m_enabled;
        // In the error state each box gets a 1 px danger border, except the focused box, which
        // shows the glow instead.
        ds4PaintBox(p, r, ds4Px(4), c.surface, c.danger, (m_error && !focused) ? ds4Px(1) : 0);
        if (focused)
            paintGlow(p, r, ds4Px(4), c.focusRing);
    }
}

// --- Ds4NumberField ---

Ds4NumberField::Ds4NumberField(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_editor(new Ds4Editor(this)), m_ring(new Ds4FocusRing(this))
{
    setObjectName(QStringLiteral("ds4-number-field"));
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ds4Watch(this);
    m_editor->setObjectName(QStringLiteral("ds4-number-editor"));
    m_editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_editor->keyHandler = [this](QKeyEvent *e) { return handleKey(e); };
    m_editor->onFocusChange = [this](bool focused) {
        // The radius is read on every focus change, so setRadius or setCompact calls made after
        // construction reach the ring.
        m_ring->setRadius(m_radius.value_or(m_compact ? 6 : 7));
        m_ring->setFocused(focused);
        // Losing focus commits the typed text, just as Return does.
        if (!focused)
            commit();
    };
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { commit(); });
    m_editor->setText(format(m_shown));
    setFieldEnabled(true);
}

QString Ds4NumberField::format(double v) const
{
    // Fixed notation with m_decimals places: 2.5 with 2 decimals becomes "2.50", and with 0
    // decimals it is rounded to a whole number.
    return QString::number(v, 'f', m_decimals);
}

double Ds4NumberField::clamp(double v) const
{
    // A bound that is not set does not clamp.
    if (m_min && v < *m_min)
        v = *m_min;
    if (m_max && v > *m_max)
        v = *m_max;
    return v;
}

void Ds4NumberField::setValue(double value)
{
    m_value = value;
    m_shown = value;
    if (!m_editor->hasFocus())
        m_editor->setText(format(value));
}

void Ds4NumberField::set(double v)
{
    v = clamp(v);
    // The editor text is reformatted even when the value is unchanged, so an entry like "7.00"
    // with 0 decimals is shown as "7".
    m_editor->setText(format(v));
    // No callback fires when the clamped value equals the one already shown.
    if (v == m_shown)
        return;
    m_shown = v;
    if (onChanged)
        onChanged(v);
    // A parent that does not adopt the value takes the field back to its own.
    QMetaObject::invokeMethod(
        this,
        [this, v] {
            // The check is queued, so it runs after the current event handling returns. An owner
            // that calls setValue(v) before then keeps v. For example, with max 10, typing 15
            // shows 10 and reports 10; without setValue(10), the field goes back to the previous
            // m_value.
            if (m_value != v) {
                m_shown = m_value;
                m_editor->setText(format(m_value));
            }
        },
        Qt::QueuedConnection);
}

void Ds4NumberField::restore()
{
    m_editor->setText(format(m_shown));
}

void Ds4NumberField::commit()
{
    const QString text = m_editor->text().trimmed();
    // Text equal to the formatted shown value is a no-op, so focus leaving without an edit reports
    // nothing.
    if (text == format(m_shown))
        return;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Text that does not parse, or parses to infinity or NaN, is replaced by the shown value.
    if (ok && std::isfinite(v))
        set(v);
    else
        restore();
}

bool Ds4NumberField::handleKey(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        restore();
        return true;
    }
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        bool ok = false;
        // Arrow keys step from the text being typed when it parses, and from the shown value
        // otherwise. With a step of 1, "4.2" and Up gives 5.2, and Shift makes the step 10; the
        // result is then clamped and formatted by set().
        double base = m_editor->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(base))
            base = m_shown;
        const double step = m_step * ((e->modifiers() & Qt::ShiftModifier) ? 10 : 1);
        set(base + (e->key() == Qt::Key_Up ? step : -step));
        return true;
    }
    return false;
}

void Ds4NumberField::setUnit(const QString &unit)
{
    m_unit = unit;
    layoutEditor();
    update();
}
void Ds4NumberField::setDecimals(int decimals)
{
    // A negative count is treated as 0, and the text is reformatted at once with the new
    // precision.
    m_decimals = std::max(0, decimals);
    restore();
}
void Ds4NumberField::setRange(std::optional<double> min, std::optional<double> max)
{
    // The new range is not applied to the current value; it takes effect on the next set().
    m_min = min;
    m_max = max;
}
void Ds4NumberField::setCompact(bool compact)
{
    m_compact = compact;
    // Compact mode changes the default padding, label font and radius, so the style, size hint and
    // editor placement are all redone.
    setFieldEnabled(m_enabled);
    updateGeometry();
    layoutEditor();
}
void Ds4NumberField::setBackground(std::optional<QColor> background)
{
    m_background = background;
    update();
}
void Ds4NumberField::setRadius(std::optional<double> radius)
{
    m_radius = radius;
    update();
}
void Ds4NumberField::setPadding(std::optional<double> horizontal)
{
    m_padding = horizontal;
    layoutEditor();
    update();
}
void Ds4NumberField::setTextAlignment(Qt::Alignment align)
{
    m_editor->setAlignment(align | Qt::AlignVCenter);
}

void Ds4NumberField::setLeading(QWidget *leading)
{
    m_leading = leading;
    // The leading widget is reparented so that it is a child laid out by layoutEditor.
    if (leading)
        leading->setParent(this);
    layoutEditor();
}

void Ds4NumberField::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    m_editor->setEnabled(enabled);
    styleEditor(m_editor, Ds4FontSpec(Ds4Type::mono));
    update();
}

QSize Ds4NumberField::sizeHint() const
{
    return {int(ds4Px(160)), int(std::ceil(ds4Px(boxHeight())))};
}

void Ds4NumberField::resizeEvent(QResizeEvent *)
{
    layoutEditor();
}

namespace {
QFont numberLabelFont(bool compact)
{
    return compact ? ds4Font(Ds4Type::caption, 600, 11) : ds4Font(Ds4Type::small, 400, 12);
}
} // namespace

void Ds4NumberField::layoutEditor()
{
    // The padding is the explicit value if one is set, otherwise 6 in compact mode or 8 in regular
    // mode, the same rule paintEvent uses.
    const double pad = ds4Px(m_padding.value_or(m_compact ? 6 : 8));
    const double h = ds4Px(boxHeight());
    const double top = (height() - h) / 2;
    double x = pad;
    if (m_leading) {
        const QSize s = m_leading->sizeHint();
        // The leading widget is placed at its size hint, centred vertically in the box, followed
        // by a 4 px gap.
        m_leading->setGeometry(int(x), int(top + (h - s.height()) / 2), s.width(), s.height());
        x += s.width() + ds4Px(4);
    }
    if (!m_label.isEmpty()) {
        const double avail = width() - x - pad;
        // The label width is capped at half the space left, so a long label cannot squeeze out the
        // editor. With 100 px available and a 70 px label, the label takes 50, plus a gap of 4
        // (compact) or 6 (regular).
        x += std::min(std::ceil(ds4TextWidth(numberLabelFont(m_compact), m_label)), avail / 2) +
             ds4Px(m_compact ? 4 : 6);
    }
    double right = width() - pad;
    if (!m_unit.isEmpty())
        right -= ds4Px(4) + std::ceil(ds4TextWidth(ds4Font(Ds4Type::small, 400, m_compact ? 11 : 12), m_unit));
    // The editor width is floored at 0 when the field is too narrow for the label and unit.
    m_editor->setGeometry(QRectF(x, top, std::max(0.0, right - x), h).toRect());
}

void Ds4NumberField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(boxHeight());
    const QRectF box(0, (height() - h) / 2, width(), h);
    const QColor fill = m_background.value_or(m_compact ? c.surfaceAlt.color() : c.fill.color());
    ds4PaintBox(p, box, ds4Px(m_radius.value_or(m_compact ? 6 : 7)), fill);
    const double pad = ds4Px(m_padding.value_or(m_compact ? 6 : 8));
    // Paint works out the same left edge as layoutEditor, using the leading widget's actual width,
    // so the label ends where the editor begins.
    double x = pad + (m_leading ? m_leading->width() + ds4Px(4) : 0);
    if (!m_label.isEmpty()) {
        const QFont f = numberLabelFont(m_compact);
        const double w = std::min(std::ceil(ds4TextWidth(f, m_label)), (width() - x - pad) / 2);
        ds4PaintText(p, QRectF(x, box.top(), w, h), m_label, f, m_compact ? c.textTertiary : c.textSecondary);
    }
    if (!m_unit.isEmpty()) {
        const QFont f = ds4Font(Ds4Type::small, 400, m_compact ? 11 : 12);
        const double w = std::ceil(ds4TextWidth(f, m_unit));
        ds4PaintText(p, QRectF(width() - pad - w, box.top(), w, h), m_unit, f, c.textTertiary);
    }
}

// --- Ds4CommitField ---

Ds4CommitField::Ds4CommitField(const QString &value, const QString &hint, QWidget *parent)
    : QWidget(parent), m_value(value), m_lastCommitted(value), m_editor(new Ds4Editor(this)),
      m_ring(new Ds4FocusRing(this))
{
    setObjectName(QStringLiteral("ds4-commit-field"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ds4Watch(this);
    styleEditor(m_editor, Ds4FontSpec(Ds4Type::body), &Ds4Colors::text, &Ds4Colors::textSecondary);
    m_editor->setText(value);
    m_editor->setPlaceholderText(hint);
    m_ring->setRadius(7);
    m_editor->onFocusChange = [this](bool focused) {
        m_ring->setFocused(focused);
        if (!focused)
            commit();
    };
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { commit(); });
}

void Ds4CommitField::commit()
{
    const QString text = m_editor->text();
    // The text is compared untrimmed. Skipping text equal to the value or to the last commit means
    // Return followed by focus loss reports only once.
    if (text == m_value || text == m_lastCommitted)
        return;
    m_lastCommitted = text;
    if (onCommit)
        onCommit(text);
}

void Ds4CommitField::setValue(const QString &value)
{
    m_value = value;
    // While the editor has focus, only m_value changes, so the text being typed is not
    // overwritten.
    if (!m_editor->hasFocus())
        m_editor->setText(value);
}

QSize Ds4CommitField::sizeHint() const
{
    return {int(ds4Px(200)), int(std::ceil(ds4Px(28)))};
}

void Ds4CommitField::resizeEvent(QResizeEvent *)
{
    // The editor fills the full height with 8 px on each side.
    m_editor->setGeometry(QRectF(ds4Px(8), 0, width() - ds4Px(16), height()).toRect());
}

void Ds4CommitField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ds4PaintBox(p, QRectF(rect()), ds4Px(7), ds4ColorsOf(this).fill);
}

// --- Ds4SearchField ---

Ds4SearchField::Ds4SearchField(const QString &hint, const QString &initialText, QWidget *parent)
    : QWidget(parent), m_editor(new Ds4Editor(this)), m_clear(new Ds4IconButton(Ds4Glyph::close, QString(), this)),
      m_ring(new Ds4FocusRing(this))
{
    setObjectName(QStringLiteral("ds4-search-body"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ds4Watch(this);
    styleEditor(m_editor, Ds4FontSpec(Ds4Type::small));
    m_editor->setPlaceholderText(hint);
    m_editor->setText(initialText);
    m_clear->setObjectName(QStringLiteral("ds4-search-clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setSize(Ds4ControlSize::mini);
    m_clear->setIconSize(14);
    m_clear->setOnTap([this] { clear(); });
    m_clear->setVisible(!initialText.isEmpty());
    m_ring->setRadius(6);
    m_editor->onFocusChange = [this](bool focused) { m_ring->setFocused(focused); };
    m_editor->keyHandler = [this](QKeyEvent *e) {
        // Escape first clears non-empty text; Escape on an empty field is left for outer handlers.
        if (e->key() == Qt::Key_Escape && !m_editor->text().isEmpty()) {
            clear();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            e->ignore(); // reaches outer handlers (closing a panel)
            return false;
        }
        return false;
    };
    connect(m_editor, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The clear button is visible only while there is text. onChanged fires for typing and for
        // clear() alike.
        m_clear->setVisible(!t.isEmpty());
        if (onChanged)
            onChanged(t);
    });
}

void Ds4SearchField::clear()
{
    if (m_editor->text().isEmpty())
        return;
    m_editor->clear(); // textChanged reports the empty text
}

QSize Ds4SearchField::sizeHint() const
{
    return {int(ds4Px(200)), int(std::ceil(ds4Px(24)))};
}

void Ds4SearchField::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void Ds4SearchField::layoutChildren()
{
    const double h = ds4Px(24);
    const double top = (height() - h) / 2;
    const double clearSide = ds4Px(18);
    // The editor starts after the 8 px inset, the 14 px search glyph and a 6 px gap, matching
    // where paintEvent draws the glyph.
    const double left = ds4Px(8 + 14 + 6);
    // The clear button is an 18 px square with a 4 px right margin, and the editor ends where it
    // begins.
    const double right = width() - ds4Px(4) - clearSide;
    m_editor->setGeometry(QRectF(left, top, std::max(0.0, right - left), h).toRect());
    m_clear->setGeometry(QRectF(right, top + (h - clearSide) / 2, clearSide, clearSide).toRect());
}

void Ds4SearchField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(24);
    const QRectF box(0, (height() - h) / 2, width(), h);
    ds4PaintBox(p, box, ds4Px(6), c.fill);
    const double g = ds4Px(14);
    paintDs4Glyph(p, QRectF(ds4Px(8), box.center().y() - g / 2, g, g), Ds4Glyph::search, c.textSecondary);
}

// --- Ds4WellField ---

Ds4WellField::Ds4WellField(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_editor(new Ds4Editor(this)),
      m_reveal(new Ds4IconButton(Ds4Glyph::eye, QStringLiteral("Show password"), this))
{
    setObjectName(QStringLiteral("ds4-well-field"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ds4Watch(this);
    m_editor->setAccessibleName(label);
    m_editor->onFocusChange = [this](bool) { update(); };
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        if (onSubmitted)
            onSubmitted(m_editor->text());
    });
    m_reveal->setSize(Ds4ControlSize::small);
    m_reveal->setOnTap([this] { setRevealed(!m_revealed); });
    // The reveal button stays hidden until setObscure(true).
    m_reveal->hide();
    setFieldEnabled(true);
}

void Ds4WellField::setObscure(bool obscure)
{
    m_obscure = obscure;
    m_reveal->setVisible(obscure);
    applyEcho();
    layoutChildren();
}

void Ds4WellField::setRevealed(bool revealed)
{
    m_revealed = revealed;
    m_reveal->setGlyph(revealed ? Ds4Glyph::eyeOff : Ds4Glyph::eye);
    const QString tip = revealed ? QStringLiteral("Hide password") : QStringLiteral("Show password");
    m_reveal->setToolTip(tip);
    m_reveal->setAccessibleName(tip);
    applyEcho();
}

void Ds4WellField::applyEcho()
{
    // Password echo applies only while obscured and not revealed.
    m_editor->setEchoMode(m_obscure && !m_revealed ? QLineEdit::Password : QLineEdit::Normal);
}

void Ds4WellField::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    m_editor->setEnabled(enabled);
    // The reveal tap is set again on every enable change and removed while disabled.
    m_reveal->setOnTap(enabled ? std::function<void()>([this] { setRevealed(!m_revealed); }) : nullptr);
    styleEditor(m_editor, Ds4FontSpec(Ds4Type::body, 400, 14));
    // Password bullets are "•" whatever the platform style says.
    m_editor->setStyle(bulletStyle());
    update();
}

QSize Ds4WellField::sizeHint() const
{
    return {int(ds4Px(240)), int(std::ceil(ds4Px(48)))};
}

void Ds4WellField::resizeEvent(QResizeEvent *)
{
    layoutChildren();
}

void Ds4WellField::layoutChildren()
{
    const double left = ds4Px(8), right = width() - ds4Px(8);
    double editorRight = right;
    if (m_obscure) {
        const QSize s = m_reveal->sizeHint();
        m_reveal->setGeometry(int(right - s.width()), (height() - s.height()) / 2, s.width(), s.height());
        // When obscured, the editor stops 8 px before the reveal button.
        editorRight = right - s.width() - ds4Px(8);
    }
    const double labelH = ds4LineHeight(Ds4Type::captionStrong);
    const double editorH = ds4Px(20);
    // The caption line and the 20 px editor are stacked and centred as a pair; the editor's top
    // sits just below the caption.
    const double top = (height() - labelH - editorH) / 2 + labelH;
    m_editor->setGeometry(QRectF(left, top, std::max(0.0, editorRight - left), editorH).toRect());
}

void Ds4WellField::mousePressEvent(QMouseEvent *event)
{
    // A click anywhere on the well focuses the editor. The event is accepted even when disabled,
    // so it never reaches the parent.
    if (m_enabled)
        m_editor->setFocus(Qt::MouseFocusReason);
    event->accept();
}

void Ds4WellField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const bool focused = m_editor->hasFocus() && m_enabled;
    const QRectF box = QRectF(rect()).adjusted(ds4Px(2), ds4Px(2), -ds4Px(2), -ds4Px(2));
    // Only a focused well draws a box, a surface fill plus the glow; an unfocused one shows just
    // the caption and the text.
    if (focused) {
        ds4PaintBox(p, box, ds4Px(4), c.surface);
        paintGlow(p, box, ds4Px(4), c.focusRing);
    }
    const double labelH = ds4LineHeight(Ds4Type::captionStrong);
    const QRect e = m_editor->geometry();
    // The caption is drawn directly above the editor, tied to the editor's current geometry.
    ds4PaintText(p, QRectF(ds4Px(8), e.top() - labelH, e.width(), labelH), m_label, ds4Font(Ds4Type::captionStrong),
                 c.textSecondary);
}

// --- Ds4Well ---

Ds4Well::Ds4Well(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("ds4-well"));
    ds4Watch(this);
    // The rows sit 4 px inside the well's rounded background.
    ds4SetLayoutMetrics(m_layout, QMarginsF(4, 4, 4, 4));
}

namespace {
class WellDivider : public QWidget {
public:
    explicit WellDivider(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The 1 px hairline is inset 8 px from each side.
        const int m = qRound(ds4Px(8));
        p.fillRect(QRect(m, 0, width() - 2 * m, 1), ds4ColorsOf(this).separator.color());
    }
};
} // namespace

void Ds4Well::addRow(QWidget *row)
{
    // A divider goes before every row except the first and is numbered by the row above it, so the
    // divider between rows 0 and 1 ends in -0.
    if (m_rows > 0) {
        auto *divider = new WellDivider(this);
        divider->setObjectName(QStringLiteral("ds4-well-divider-%1").arg(m_rows - 1));
        m_layout->addWidget(divider);
    }
    m_layout->addWidget(row);
    ++m_rows;
}

void Ds4Well::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ds4PaintBox(p, QRectF(rect()), ds4Px(8), ds4ColorsOf(this).surfaceAlt);
}

} // namespace tavix::ds4

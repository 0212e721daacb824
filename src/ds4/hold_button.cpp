/*
 * Implements the hold-to-confirm button and its passive chip. Ds4HoldButton runs two timelines of
 * kHoldMs. m_hold fills while pressed, and its completion status calls confirm. m_window shows
 * what is left of the double-press window. Pointer, key and focus events funnel into press,
 * release and cancel. These move m_state and start or cancel a single-shot arm timer on the
 * environment's clock. Painting draws the background and the fill, then the content twice, clipped
 * on either side of the fill edge; contentWidth is shared by sizeHint and paintContent.
 */
#include "ds4/hold_button.h"

#include "ds4/assets.h"
#include "ds4/keycaps.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

namespace {

// Space and Enter (the main one, not the keypad's) drive a hold.
bool isHoldKey(const QKeyEvent *e)
{
    // Qt::Key_Enter, the keypad key, never matches, and Return carrying the keypad modifier is
    // excluded as well.
    return (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && !(e->modifiers() & Qt::KeypadModifier);
}

} // namespace

Ds4HoldButton::Ds4HoldButton(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_hold(kHoldMs, [this] { update(); }), m_window(kHoldMs, [this] { update(); }),
      m_ring(new Ds4FocusRing(this))
{
    setObjectName(QStringLiteral("ds4-hold-button"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ds4Watch(this);
    // Completion confirms only in the pressing state. A parent-driven hold (setHolding) runs
    // m_hold while the state is idle or armed, so it fills but never confirms.
    m_hold.onStatus = [this](Ds4Timeline::Status s) {
        if (s == Ds4Timeline::Status::completed && m_state == State::pressing)
            confirm();
    };
    // The focus ring's corner radius follows the control size; setSize keeps it in step.
    m_ring->setRadius(ds4ControlSpec(m_size).radius);
    updateAccessibleName();
}

Ds4HoldButton::~Ds4HoldButton()
{
    cancelArmTimer();
}

void Ds4HoldButton::setLabel(const QString &label)
{
    m_label = label;
    updateAccessibleName();
    updateGeometry();
    update();
}
void Ds4HoldButton::setCaption(const QString &caption)
{
    m_caption = caption;
    updateAccessibleName();
    updateGeometry();
    update();
}
void Ds4HoldButton::setAllowDoublePress(bool allow)
{
    m_allowDoublePress = allow;
    updateGeometry();
    update();
}
void Ds4HoldButton::setQuiet(bool quiet)
{
    m_quiet = quiet;
    update();
}
void Ds4HoldButton::setIcon(char16_t glyph)
{
    m_icon = glyph;
    updateGeometry();
    update();
}
void Ds4HoldButton::setHint(const QString &hint)
{
    m_hint = hint;
    setAccessibleDescription(hint);
}
void Ds4HoldButton::setShortcut(const QString &shortcut)
{
    m_shortcut = shortcut;
    updateGeometry();
    update();
}
void Ds4HoldButton::setAlignStart(bool alignStart)
{
    m_alignStart = alignStart;
    update();
}
void Ds4HoldButton::setActive(bool active)
{
    m_active = active;
    updateAccessibleName();
    update();
}
void Ds4HoldButton::setActiveLabel(const QString &label)
{
    m_activeLabel = label;
    updateAccessibleName();
    update();
}
void Ds4HoldButton::setHoldingLabel(const QString &label)
{
    m_holdingLabel = label;
    update();
}
void Ds4HoldButton::setArmedLabel(const QString &label)
{
    m_armedLabel = label;
    update();
}
void Ds4HoldButton::setArmedCaption(const QString &caption)
{
    m_armedCaption = caption;
    updateGeometry();
    update();
}
void Ds4HoldButton::setShowProgressBar(bool show)
{
    m_showProgressBar = show;
    update();
}

void Ds4HoldButton::setSize(Ds4ControlSize size)
{
    m_size = size;
    m_ring->setRadius(ds4ControlSpec(size).radius);
    updateGeometry();
    update();
}

void Ds4HoldButton::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    // While the user presses, the parent flag is recorded but the user's fill is left alone. The
    // flag still hides the armed visuals through isArmedShown.
    if (!isPressing()) {
        if (holding) {
            m_hold.forward(0.0);
        } else {
            m_hold.stop();
            m_hold.reset();
        }
    }
    update();
}

void Ds4HoldButton::setArmed(bool armed)
{
    if (armed == m_armed)
        return;
    m_armed = armed;
    // A parent-driven arm runs the window bar from full. Turning it off clears the bar only if the
    // button is not armed by its own press.
    if (armed)
        m_window.reverse(1.0);
    else if (m_state != State::armed)
        m_window.reset();
    update();
}

bool Ds4HoldButton::armTimerRunning() const
{
    return m_armTimer && m_armTimer->isActive();
}

void Ds4HoldButton::cancelArmTimer()
{
    if (m_armTimer) {
        m_armTimer->cancel();
        m_armTimer.reset();
    }
}

void Ds4HoldButton::press()
{
    if (isPressing())
        return;
    // A press while the first press's arm timer runs confirms at once, with no second hold. The
    // fill is cleared first so it does not linger.
    if (m_allowDoublePress && armTimerRunning()) { // the second press
        m_hold.reset();
        confirm();
        return;
    }
    m_state = State::pressing;
    if (m_allowDoublePress) {
        // The timer starts at the first press, so the window is measured from the press, not the
        // release. After kHoldMs it calls disarm, which acts only if the button is still armed; a
        // button still pressing is unaffected.
        m_armTimer = Ds4Environment::instance().clock().singleShot(std::int64_t(kHoldMs), [this] {
            m_armTimer.reset();
            disarm();
        });
    }
    update();
    m_hold.forward(0.0);
}

void Ds4HoldButton::release()
{
    if (!isPressing())
        return;
    // Read before stop() and reset() below clear it.
    const double p = m_hold.value();
    const bool confirmed = m_state == State::confirmed;
    // An unconfirmed release with the arm timer still running waits for a second press. A
    // confirmed release, or one without double press, returns to idle.
    m_state = !confirmed && armTimerRunning() ? State::armed : State::idle;
    if (m_state == State::armed)
        m_window.reverse(std::clamp(1.0 - p, 0.0, 1.0));
    // This also fires when the release comes through cancel(), so a drag-out or focus loss counts
    // as an early release.
    if (!confirmed && onReleasedEarly)
        onReleasedEarly();
    m_hold.stop();
    m_hold.reset();
    update();
}

void Ds4HoldButton::confirm()
{
    // Timer and armed state are cleared before the state becomes confirmed, and onConfirm runs
    // last so it sees the final state.
    cancelArmTimer();
    disarm();
    m_state = State::confirmed;
    update();
    if (onConfirm)
        onConfirm();
}

void Ds4HoldButton::disarm()
{
    if (m_state != State::armed)
        return;
    m_state = State::idle;
    // A parent-driven arm keeps its window bar after the button's own arm ends.
    if (!m_armed) {
        m_window.stop();
        m_window.reset();
    }
    update();
}

void Ds4HoldButton::cancel()
{
    // The timer is cancelled before release(), so release() finds no running timer and goes to
    // idle instead of armed.
    cancelArmTimer();
    disarm();
    release();
}

void Ds4HoldButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    press();
    event->accept();
}

void Ds4HoldButton::mouseMoveEvent(QMouseEvent *event)
{
    // Leaving the rect cancels for good; coming back inside does not resume the hold.
    if (isPressing() && !rect().contains(event->position().toPoint()))
        cancel();
    event->accept();
}

void Ds4HoldButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    release();
    event->accept();
}

void Ds4HoldButton::keyPressEvent(QKeyEvent *event)
{
    if (!isHoldKey(event))
        return QWidget::keyPressEvent(event);
    // Only the first key press starts a hold; repeats while the key is down are ignored.
    if (!event->isAutoRepeat())
        press();
    event->accept();
}

void Ds4HoldButton::keyReleaseEvent(QKeyEvent *event)
{
    if (!isHoldKey(event))
        return QWidget::keyReleaseEvent(event);
    // X11 sends auto-repeat as release/press pairs; only the real release counts.
    if (!event->isAutoRepeat())
        release();
    event->accept();
}

void Ds4HoldButton::focusInEvent(QFocusEvent *event)
{
    m_ring->setFocused(true);
    QWidget::focusInEvent(event);
}

void Ds4HoldButton::focusOutEvent(QFocusEvent *event)
{
    m_ring->setFocused(false);
    // Losing focus mid-hold cancels it, so a hold cannot continue after focus has moved away.
    cancel();
    QWidget::focusOutEvent(event);
}

bool Ds4HoldButton::compact() const
{
    return m_size == Ds4ControlSize::mini || m_size == Ds4ControlSize::small || m_size == Ds4ControlSize::medium;
}

bool Ds4HoldButton::isArmedShown() const
{
    // Armed visuals need double press enabled and nothing held, then show for the button's own
    // armed state or the parent's flag.
    return m_allowDoublePress && !isPressing() && !m_holding && (m_state == State::armed || m_armed);
}

double Ds4HoldButton::progress() const
{
    // Armed, the bar shows the emptying window; otherwise it shows the hold fill.
    return isArmedShown() ? m_window.value() : m_hold.value();
}

bool Ds4HoldButton::isPastHalf() const
{
    // Only quiet, inactive buttons switch to white content and the holding label once the bar
    // reaches half.
    return !m_active && m_quiet && progress() >= 0.5;
}

QString Ds4HoldButton::shownLabel() const
{
    const auto orLabel = [this](const QString &s) { return s.isEmpty() ? m_label : s; };
    if (isArmedShown())
        return orLabel(m_armedLabel);
    const QString normal = m_active ? orLabel(m_activeLabel) : m_label;
    // The holding label appears only during a real press, never for a parent-driven hold; an empty
    // one keeps the normal label.
    if (isPressing() && isPastHalf())
        return m_holdingLabel.isEmpty() ? normal : m_holdingLabel;
    return normal;
}

QString Ds4HoldButton::shownCaption() const
{
    if (isArmedShown() && !m_armedCaption.isEmpty())
        return m_armedCaption;
    return m_caption;
}

QColor Ds4HoldButton::fillColor() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    if (m_active) {
        QColor col = c.canvas;
        col.setAlphaF(0.25f);
        return col;
    }
    // The red danger fill for normal buttons, a shadow tint for quiet ones, a translucent canvas
    // on active ones.
    return m_quiet ? c.shadow.color() : c.dangerFill.color();
}

QColor Ds4HoldButton::backgroundColor() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    return m_active ? c.text : c.fill;
}

QColor Ds4HoldButton::contentColor() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    if (m_active)
        return c.canvas;
    if (isPastHalf())
        return Qt::white;
    return c.text;
}

QColor Ds4HoldButton::contentColorOnFill() const
{
    if (m_active || m_quiet)
        return contentColor();
    return ds4ColorsOf(this).onDanger;
}

void Ds4HoldButton::updateAccessibleName()
{
    const QString caption = shownCaption();
    // Read as "label, caption" when a caption is set.
    setAccessibleName(caption.isEmpty() ? shownLabel() : shownLabel() + QStringLiteral(", ") + caption);
}

namespace {
QFont holdFont(Ds4ControlSize size, bool compact)
{
    return ds4Font(Ds4Type::body, compact ? 500 : 600, ds4ControlSpec(size).fontSize);
}
QFont captionFont()
{
    return ds4Font(Ds4Type::caption, 500);
}
} // namespace

double Ds4HoldButton::contentWidth() const
{
    const Ds4ControlSpec &spec = ds4ControlSpec(m_size);
    // Content is centred only on loud, inactive buttons not aligned to the start; the others start
    // at the leading padding.
    const bool centred = !m_alignStart && !m_quiet && !m_active;
    double w = 0;
    // The armed state draws a warning glyph even without an icon, so its space is always reserved.
    const bool hasIcon = m_icon || isArmedShown();
    if (hasIcon)
        w += ds4Px(compact() ? spec.iconSize : 16) + ds4Px(compact() ? 4 : centred ? 8 : 6);
    w += std::ceil(ds4TextWidth(holdFont(m_size, compact()), shownLabel()));
    if (!m_shortcut.isEmpty())
        w += ds4Px(compact() ? 4 : 6) +
             ds4KeycapsSize(ds4KeycapLabels(m_shortcut), compact() ? Ds4KeycapSize::small : Ds4KeycapSize::regular)
                 .width();
    double captionW = ds4TextWidth(captionFont(), shownCaption());
    // With both captions set, the wider one is reserved so the button keeps its width when it arms
    // and disarms.
    if (m_allowDoublePress && !m_caption.isEmpty() && !m_armedCaption.isEmpty())
        captionW = std::max(ds4TextWidth(captionFont(), m_caption), ds4TextWidth(captionFont(), m_armedCaption));
    if (captionW > 0)
        w += ds4Px(6) + std::ceil(captionW);
    return w;
}

QSize Ds4HoldButton::sizeHint() const
{
    const double start = ds4Px(compact() ? 8 : 12);
    // Compact buttons with a shortcut end with 4 units, so the keycaps sit closer to the edge.
    const double end = ds4Px(compact() ? (m_shortcut.isEmpty() ? 8 : 4) : 12);
    return {int(std::ceil(start + contentWidth() + end)), int(std::ceil(ds4Px(ds4ControlSpec(m_size).height)))};
}

void Ds4HoldButton::paintContent(QPainter &p, const QRectF &box, bool overFill)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4ControlSpec &spec = ds4ControlSpec(m_size);
    const double h = box.height();
    const bool centred = !m_alignStart && !m_quiet && !m_active;
    const double start = ds4Px(compact() ? 8 : 12);
    const double end = ds4Px(compact() ? (m_shortcut.isEmpty() ? 8 : 4) : 12);
    const double avail = box.width() - start - end;
    const double cw = contentWidth();
    // When the content is wider than the room it is scaled down, e.g. 125 px into 100 px draws at
    // 0.8; narrower content is never enlarged.
    const double scale = cw > avail && cw > 0 ? avail / cw : 1.0; // scaled down to fit, never up
    // Centred content is offset by half the spare room, e.g. 60 px in 100 px starts 20 px in.
    const double x0 = centred ? box.left() + start + std::max(0.0, (avail - cw) / 2) : box.left() + start;
    p.save();
    // Everything below is drawn relative to the vertical centre of the box at the content's start.
    p.translate(x0, box.center().y());
    p.scale(scale, scale);
    double x = 0;
    const QColor fg = overFill ? contentColorOnFill() : contentColor();
    const char16_t glyph = isArmedShown() ? Ds4Glyph::warning : m_icon;
    if (glyph) {
        const double is = ds4Px(compact() ? spec.iconSize : 16);
        paintDs4Glyph(p, QRectF(x, -is / 2, is, is), glyph, fg);
        x += is + ds4Px(compact() ? 4 : centred ? 8 : 6);
    }
    const QFont font = holdFont(m_size, compact());
    const QString label = shownLabel();
    const double lw = std::ceil(ds4TextWidth(font, label));
    ds4PaintText(p, QRectF(x, -h / 2, lw + 1, h), label, font, fg);
    x += lw;
    if (!m_shortcut.isEmpty()) {
        x += ds4Px(compact() ? 4 : 6);
        Ds4KeycapStyle style;
        style.size = compact() ? Ds4KeycapSize::small : Ds4KeycapSize::regular;
        // Keycaps switch to the on-fill look wherever the content colour is not the normal text
        // colour.
        style.onFill = m_active || isPastHalf() || (overFill && !m_quiet);
        if (style.onFill)
            style.color = fg;
        const QStringList caps = ds4KeycapLabels(m_shortcut);
        const QSizeF cs = ds4KeycapsSize(caps, style.size);
        ds4PaintKeycaps(p, {x, -cs.height() / 2}, caps, style, c, fg);
        x += cs.width();
    }
    const QString caption = shownCaption();
    if (!caption.isEmpty()) {
        x += ds4Px(6);
        const QColor captionColor =
            m_active ? c.canvas.color() : (overFill && !m_quiet ? c.onDanger.color() : c.textSecondary.color());
        const double captionW = std::ceil(ds4TextWidth(captionFont(), caption)) + 1;
        ds4PaintText(p, QRectF(x, -h / 2, captionW, h), caption, captionFont(), captionColor);
    }
    p.restore();
}

void Ds4HoldButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4ControlSpec &spec = ds4ControlSpec(m_size);
    const double h = ds4Px(spec.height);
    // The drawn box has the control height and is centred vertically, even when the widget is
    // taller.
    const QRectF box(0, (height() - h) / 2, width(), h);
    const double radius = ds4IsPill(spec.radius) ? kDs4Pill : ds4Px(spec.radius);
    p.setClipPath(ds4RoundedPath(box, radius));
    p.fillRect(box, backgroundColor());
    // The timeline value is clamped so the fill never leaves the box.
    const double prog = std::clamp(progress(), 0.0, 1.0);
    const QRectF filled(box.left(), box.top(), box.width() * prog, h);
    if (prog > 0)
        p.fillRect(filled, fillColor());

    // The content in two passes: over the fill in its content colour, beyond
    // it in the normal one.
    if (prog < 1) {
        p.save();
        // This pass covers only the part of the box past the fill edge.
        p.setClipRect(QRectF(filled.right(), box.top(), box.right() - filled.right(), h), Qt::IntersectClip);
        paintContent(p, box, false);
        p.restore();
    }
    if (prog > 0) {
        p.save();
        p.setClipRect(filled, Qt::IntersectClip);
        paintContent(p, box, true);
        p.restore();
    }

    if (m_showProgressBar) {
        const double bh = ds4Px(2);
        const QRectF track(box.left(), box.bottom() - bh, box.width(), bh);
        QColor trackColor = fillColor();
        // The track is the fill colour at 35% of its own opacity.
        trackColor.setAlphaF(0.35f * trackColor.alphaF());
        ds4PaintBox(p, track, kDs4Pill, trackColor);
        if (prog > 0)
            ds4PaintBox(p, QRectF(track.left(), track.top(), track.width() * prog, bh), kDs4Pill, fillColor());
    }
}

// --- Ds4HoldChip ---

Ds4HoldChip::Ds4HoldChip(const QString &label, QWidget *parent)
    : QWidget(parent), m_label(label), m_hold(Ds4HoldButton::kHoldMs, [this] { update(); })
{
    setObjectName(QStringLiteral("ds4-hold-chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
    ds4Watch(this);
}

void Ds4HoldChip::setDanger(bool danger)
{
    m_danger = danger;
    update();
}

void Ds4HoldChip::setHolding(bool holding)
{
    if (holding == m_holding)
        return;
    m_holding = holding;
    // On, the fill starts again from 0; off, it snaps back to empty.
    if (holding)
        m_hold.forward(0.0);
    else
        m_hold.reset();
}

void Ds4HoldChip::setSemanticLabel(const QString &label)
{
    setAccessibleName(label);
}

QSize Ds4HoldChip::sizeHint() const
{
    // 8 units of padding on each side of the label, at the current scale.
    const double w = ds4Px(16) + std::ceil(ds4TextWidth(ds4Font(Ds4Type::caption, 600), m_label));
    return {int(std::ceil(w)), int(std::ceil(ds4Px(20)))};
}

void Ds4HoldChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(20);
    const QRectF box(0, (height() - h) / 2, width(), h);
    p.setClipPath(ds4RoundedPath(box, ds4Px(5)));
    p.fillRect(box, m_danger ? c.dangerFill : c.fillPressed);
    if (m_hold.value() > 0)
        p.fillRect(QRectF(box.left(), box.top(), box.width() * m_hold.value(), h), c.shadow.color());
    ds4PaintText(p, box.adjusted(ds4Px(8), 0, -ds4Px(8), 0), m_label, ds4Font(Ds4Type::caption, 600),
                 m_danger ? QColor(Qt::white) : c.text.color(), Qt::AlignCenter);
}

} // namespace tavix::ds4

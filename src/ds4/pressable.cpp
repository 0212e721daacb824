/*
 * Turns pointer and key input into a press state for clickable controls and draws a fading focus
 * ring beside them. Each input handler updates a private flag and calls refresh(), which pushes
 * the focus state and radius to the ring, repaints and emits pressStateChanged. pressState() masks
 * those flags with isInteractive() unless a pinned display state overrides them. Ds4FocusRing
 * stays a sibling above its target by watching the target's move, resize, visibility, parent and
 * stacking events and reparenting itself when needed; it deletes itself when the target is
 * destroyed.
 */
#include "ds4/pressable.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tavix::ds4 {

bool ds4IsActivationKey(const QKeyEvent *event)
{
    // Numpad Enter carries the keypad flag, so that flag is removed before any other modifier
    // rules the key out.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// --- Ds4FocusRing ---

Ds4FocusRing::Ds4FocusRing(QWidget *target)
    : QWidget(target->parentWidget() ? target->parentWidget() : target), m_target(target),
      m_fade(Ds4Motions::kFocusRingFadeMs, [this] { update(); })
{
    setObjectName(QStringLiteral("ds4-focus-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_fade.setCurve(Ds4Cubic::easeOut());
    target->installEventFilter(this);
    // The ring lives beside its target and goes with it.
    connect(target, &QObject::destroyed, this, [this] {
        hide();
        deleteLater();
    });
    hide();
    ds4Watch(this);
}

void Ds4FocusRing::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    if (focused) {
        // Under reduced motion the fade starts at its end value, so the ring appears at once;
        // losing focus resets and hides it immediately.
        if (Ds4Environment::instance().reducedMotion())
            m_fade.forward(1.0);
        else
            m_fade.forward(0.0);
        follow();
    } else {
        m_fade.reset();
        hide();
    }
}

void Ds4FocusRing::setRadius(double designRadius)
{
    m_radius = designRadius;
    update();
}

void Ds4FocusRing::follow()
{
    if (!m_target || !m_focused || !m_target->isVisible()) {
        hide();
        return;
    }
    // The ring sits 4 design units outside the target, rounded to whole pixels.
    const int outside = qRound(ds4Px(4));
    QWidget *host = m_target->parentWidget();
    if (!host) {
        // A top-level target: draw the ring on its own edge.
        if (parentWidget() != m_target)
            setParent(m_target);
        setGeometry(m_target->rect());
    } else {
        // Follows a reparented target to its new host.
        if (parentWidget() != host)
            setParent(host);
        setGeometry(m_target->geometry().adjusted(-outside, -outside, outside, outside));
    }
    // show() is needed because setParent hides a widget; raise() keeps the ring above the target
    // and its siblings.
    show();
    raise();
}

bool Ds4FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            if (m_focused)
                follow();
            break;
        default:
            break;
        }
    }
    // Never consumes the target's events.
    return false;
}

void Ds4FocusRing::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter p(this);
    p.setOpacity(m_fade.curvedValue());
    const double w = ds4Px(2);
    // A pill radius is kept as it is; any other radius is converted from design units to pixels.
    // The ring is 2 pixels wide with no fill.
    const double r = ds4IsPill(ringRadius()) ? kDs4Pill : ds4Px(ringRadius());
    ds4PaintBox(p, QRectF(rect()), r, Qt::transparent, ds4ColorsOf(m_target).focusRing, w);
}

// --- Ds4Pressable ---

Ds4Pressable::Ds4Pressable(QWidget *parent) : QWidget(parent), m_ring(new Ds4FocusRing(this))
{
    setAttribute(Qt::WA_Hover);
    ds4Watch(this);
    // Controls keep their decoration's colours as an animation target: a new
    // theme must re-target them, or controls that are not hovered or pressed
    // keep the old appearance's colours.
    connect(&Ds4Environment::instance(), &Ds4Environment::changed, this, &Ds4Pressable::refresh);
    updatePolicy();
}

void Ds4Pressable::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    updatePolicy();
    refresh();
}

void Ds4Pressable::setInteractiveFlag(bool interactive)
{
    m_interactive = interactive;
    updatePolicy();
    refresh();
}

void Ds4Pressable::updatePolicy()
{
    const bool on = isInteractive();
    // Tab focus only, so a click does not take focus or show the ring.
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!on && hasFocus())
        clearFocus();
}

Ds4PressState Ds4Pressable::pressState() const
{
    if (m_display)
        return *m_display;
    const bool on = isInteractive();
    // enabled reflects only whether a tap handler exists. A control whose interactive flag is off
    // (busy) therefore still draws as enabled, but without hover, press or focus feedback.
    return {m_hovered && on, m_pressed && on, m_focused && on, bool(m_onTap)};
}

void Ds4Pressable::setDisplayState(std::optional<Ds4PressState> state)
{
    m_display = state;
    refresh();
}

void Ds4Pressable::refresh()
{
    m_ring->setRadius(focusRadius());
    m_ring->setFocused(pressState().focused);
    update();
    emit pressStateChanged();
}

void Ds4Pressable::activate()
{
    if (!isInteractive())
        return;
    if (m_onTap)
        m_onTap();
    emit tapped();
}

void Ds4Pressable::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintControl(p, pressState());
}

void Ds4Pressable::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    refresh();
    QWidget::enterEvent(event);
}

void Ds4Pressable::leaveEvent(QEvent *event)
{
    m_hovered = false;
    refresh();
    QWidget::leaveEvent(event);
}

void Ds4Pressable::mousePressEvent(QMouseEvent *event)
{
    // An ignored press propagates to the parent.
    if (event->button() != Qt::LeftButton || !isInteractive()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    refresh();
    event->accept();
}

void Ds4Pressable::mouseMoveEvent(QMouseEvent *event)
{
    // Hover bookkeeping when the pointer is grabbed by a press.
    const bool inside = rect().contains(event->position().toPoint());
    // Only updates while the left button is held, so a press that is dragged out and back shows as
    // unhovered and then hovered again.
    if (inside != m_hovered && (event->buttons() & Qt::LeftButton)) {
        m_hovered = inside;
        refresh();
    }
    QWidget::mouseMoveEvent(event);
}

void Ds4Pressable::mouseReleaseEvent(QMouseEvent *event)
{
    // Releases that did not start with a press here are ignored.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    refresh();
    // A press released outside the widget cancels without activating.
    if (rect().contains(event->position().toPoint()))
        activate();
    event->accept();
}

void Ds4Pressable::keyPressEvent(QKeyEvent *event)
{
    if (ds4IsActivationKey(event) && isInteractive()) {
        // Auto-repeats are still accepted, so holding the key fires once and the repeats do not
        // reach the parent.
        if (!event->isAutoRepeat())
            activate();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Ds4Pressable::keyReleaseEvent(QKeyEvent *event)
{
    // The release of an activation key is consumed so that the parent does not see half of the key
    // press.
    if (ds4IsActivationKey(event) && isInteractive()) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void Ds4Pressable::focusInEvent(QFocusEvent *event)
{
    m_focused = true;
    refresh();
    QWidget::focusInEvent(event);
}

void Ds4Pressable::focusOutEvent(QFocusEvent *event)
{
    m_focused = false;
    refresh();
    QWidget::focusOutEvent(event);
}

void Ds4Pressable::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Refreshes after showing, so the focus ring follows a widget that gained focus while hidden.
    refresh();
}

} // namespace tavix::ds4

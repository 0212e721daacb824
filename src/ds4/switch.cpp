/*
 * Paints and drives the on/off switch. ds4PaintSwitchTrack draws the pill track and its knob from
 * a position between 0 and 1, and it is shared by the passive Ds4SwitchTrack and the tappable
 * Ds4Switch. Each of these moves its own animator toward 0 or 1 in setValue, and the animator's
 * callback repaints. Ds4DoubleTapGate reads a clock, either injected or the environment's, and
 * arms a timer to tell a second tap inside the window from a single tap.
 */
#include "ds4/switch.h"

#include <QPainter>

namespace tavix::ds4 {

namespace {

// Before the control is first shown the knob is simply placed.
void animatePosition(Ds4Animator &a, bool on, const QWidget *w)
{
    // This is checked on every call, not only the first: whenever the widget is not visible, the
    // value is set without any animation.
    if (!w->isVisible()) {
        a.setValue(on ? 1.0 : 0.0);
        return;
    }
    // The press spring is passed through the environment's reduced-motion setting before it drives
    // the slide.
    a.animateTo(on ? 1.0 : 0.0,
                Ds4ReduceMotion::movement(Ds4Environment::instance().reducedMotion(), Ds4Motions::pressSpring()));
}

QSize trackSize()
{
    // Both sides are rounded up so the int size never cuts off part of the scaled design size; for
    // example, 22.5 px becomes 23.
    return {int(std::ceil(ds4Px(32))), int(std::ceil(ds4Px(18)))};
}

} // namespace

void ds4PaintSwitchTrack(QPainter &p, const QRectF &track, bool on, bool enabled, double position, const Ds4Colors &c)
{
    // The fill has four cases: enabled and on uses accent, enabled and off uses fillPressed,
    // disabled and on uses accentSubtle, and disabled and off uses fill.
    const QColor fill = enabled ? (on ? c.accent : c.fillPressed) : (on ? c.accentSubtle : c.fill);
    // Only the enabled off track gets the 1 px strong border; every other state passes a border
    // width of 0.
    const bool outline = enabled && !on;
    ds4PaintBox(p, track, kDs4Pill, fill, c.borderStrong, outline ? ds4Px(1) : 0);
    const double pad = ds4Px(2);
    const double knob = ds4Px(14);
    const QRectF inner = track.adjusted(pad, pad, -pad, -pad);
    // The knob travels the inner width minus its own width, moving linearly with position. At
    // scale 1 the inner width is 28 and the travel is 14, so position 0.5 puts the knob 7 px right
    // of the inner left edge.
    const double x = inner.left() + (inner.width() - knob) * position;
    const QRectF knobRect(x, inner.center().y() - knob / 2, knob, knob);
    // The knob is outlined in every state except enabled and on.
    const bool knobOutline = !(enabled && on);
    ds4PaintBox(p, knobRect, kDs4Pill, enabled ? QColor(Qt::white) : c.surface.color(), c.border,
                knobOutline ? ds4Px(1) : 0);
}

// The animator starts at 0 (off), and its callback repaints on every step of a slide.
Ds4SwitchTrack::Ds4SwitchTrack(QWidget *parent) : QWidget(parent), m_position(0.0, [this] { update(); })
{
    setObjectName(QStringLiteral("ds4-switch-track"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
}

void Ds4SwitchTrack::setValue(bool on)
{
    m_on = on;
    animatePosition(m_position, on, this);
    update();
}

void Ds4SwitchTrack::setEnabledLook(bool enabled)
{
    m_enabled = enabled;
    update();
}

QSize Ds4SwitchTrack::sizeHint() const
{
    return trackSize();
}

void Ds4SwitchTrack::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSizeF s = trackSize();
    // The track keeps its fixed size at the left edge and is centred vertically, so a taller
    // widget only adds space above and below it.
    ds4PaintSwitchTrack(p, QRectF(QPointF(0, (height() - s.height()) / 2), s), m_on, m_enabled, m_position.value(),
                        ds4ColorsOf(this));
}

Ds4Switch::Ds4Switch(QWidget *parent) : Ds4Pressable(parent), m_position(0.0, [this] { update(); })
{
    setObjectName(QStringLiteral("ds4-switch"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Ds4Switch::setValue(bool on)
{
    m_on = on;
    animatePosition(m_position, on, this);
    update();
}

void Ds4Switch::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
    // The closure reads m_on when the tap happens, so it always reports the negation of the
    // current value. The switch does not flip itself; the owner has to call setValue.
    if (m_onChanged)
        setOnTap([this] { m_onChanged(!m_on); });
    else
        setOnTap({});
}

QSize Ds4Switch::sizeHint() const
{
    return trackSize();
}

void Ds4Switch::paintControl(QPainter &p, const Ds4PressState &state)
{
    const QSizeF s = trackSize();
    ds4PaintSwitchTrack(p, QRectF(QPointF(0, (height() - s.height()) / 2), s), m_on, state.enabled, m_position.value(),
                        ds4ColorsOf(this));
}

Ds4DoubleTapGate::Ds4DoubleTapGate(core::Clock *clock) : m_clock(clock) {}

core::Clock &Ds4DoubleTapGate::clock() const
{
    // The clock is looked up on each call, so a null pointer always means whichever clock the
    // environment holds at that moment.
    return m_clock ? *m_clock : Ds4Environment::instance().clock();
}

bool Ds4DoubleTapGate::tap()
{
    const std::int64_t now = clock().nowMs();
    // A double tap needs the gate armed and the gap to be at most kWindowMs inclusive. Taps at
    // 1000 and 1275 ms count as a double; 1276 ms does not.
    const bool isDouble = m_armed && m_lastTapMs && now - *m_lastTapMs <= kWindowMs;
    // Any pending disarm timer is cancelled before the decision, so an old timer cannot disarm the
    // arming made below.
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
    if (isDouble) {
        // A double tap resets the state completely, so a third tap starts a new sequence instead
        // of pairing with the second.
        m_armed = false;
        m_lastTapMs.reset();
        return true;
    }
    m_armed = true;
    m_lastTapMs = now;
    // The timer disarms the gate once the window passes with no second tap; it is held in m_timer
    // so that a later tap can cancel it.
    m_timer = clock().singleShot(kWindowMs, [this] { m_armed = false; });
    return false;
}

} // namespace tavix::ds4

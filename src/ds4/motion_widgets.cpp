/*
 * Widgets that animate their content: a spinner, a vertical expand, a sliding side rail and a
 * cross-fading switcher. Each holds an animated value whose callback runs apply() or place(),
 * pushing that value into geometry, opacity and visibility. The reduced-motion setting is read
 * each time a change starts, and selects a shorter or instant motion. Content that is closing or
 * outgoing becomes transparent to the mouse, and setInteractive also takes focus away from it.
 */
#include "ds4/motion_widgets.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

namespace {

bool reduced()
{
    return Ds4Environment::instance().reducedMotion();
}

// Content that is not open takes no input and gives up focus.
void setInteractive(QWidget *w, bool on)
{
    w->setAttribute(Qt::WA_TransparentForMouseEvents, !on);
    if (!on) {
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == w || w->isAncestorOf(focus)))
            focus->clearFocus();
    }
}

} // namespace

// --- spinner ---

Ds4Spinner::Ds4Spinner(double size, const QColor &color, const QColor &trackColor, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(color), m_track(trackColor), m_ticker([this](double now) {
          // The spinner turns once every 800 ms from m_startMs; 1000 ms after the start the angle
          // is 450 mod 360 = 90°. Restarting the ticker on each tick keeps it running until
          // hideEvent stops it.
          m_angle = std::fmod((now - m_startMs) / 800.0 * 360.0, 360.0);
          update();
          m_ticker.start();
      })
{
    setObjectName(QStringLiteral("ds4-spinner"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QString()); // decoration only
}

QSize Ds4Spinner::sizeHint() const
{
    const int s = int(std::ceil(ds4Px(m_size)));
    return {s, s};
}

void Ds4Spinner::showEvent(QShowEvent *)
{
    // Under reduced motion the ticker never starts, so the spinner is drawn still.
    if (!reduced()) {
        m_startMs = Ds4Ticker::nowMs();
        m_ticker.start();
    }
}

void Ds4Spinner::hideEvent(QHideEvent *)
{
    m_ticker.stop();
}

void Ds4Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double s = ds4Px(m_size);
    ds4PaintSpinner(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_color, m_track, m_angle);
}

// --- expand ---

Ds4Expand::Ds4Expand(QWidget *child, bool expanded, bool animateIn, QWidget *parent)
    : QWidget(parent), m_child(child), m_expanded(expanded),
      m_t((expanded && !animateIn) ? 1.0 : 0.0, [this] { apply(); }), m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("ds4-expand"));
    child->setParent(this);
    child->setGraphicsEffect(m_opacity);
    // Starting from 0 and animating to 1 makes an initially open expand grow in.
    if (expanded && animateIn)
        m_t.animateTo(1.0, Ds4ReduceMotion::spring(reduced()));
    apply();
}

void Ds4Expand::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // apply() runs at once, so interactivity and visibility follow the new state before any frame
    // of the animation.
    m_t.animateTo(expanded ? 1.0 : 0.0, Ds4ReduceMotion::spring(reduced()));
    apply();
}

QSize Ds4Expand::sizeHint() const
{
    const QSize full = m_child->sizeHint();
    // The height follows progress; a 200 px child at 0.5 asks for 100 px.
    return {full.width(), int(std::ceil(full.height() * progress()))};
}

QSize Ds4Expand::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void Ds4Expand::resizeEvent(QResizeEvent *)
{
    // The child keeps its full height, aligned to the top; we clip it.
    m_child->setGeometry(0, 0, width(), m_child->sizeHint().height());
}

void Ds4Expand::apply()
{
    const double t = progress();
    m_opacity->setOpacity(t);
    setInteractive(m_child, m_expanded);
    // A collapsing child stays visible until progress reaches 0, so the fade-out can be seen.
    m_child->setVisible(m_expanded || t > 0);
    updateGeometry();
}

// --- rail ---

Ds4RailReveal::Ds4RailReveal(QWidget *rail, double width, bool open, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent), m_rail(rail), m_width(width), m_open(open), m_alignment(alignment),
      m_t(open ? 1.0 : 0.0, [this] { apply(); })
{
    setObjectName(QStringLiteral("ds4-rail-reveal"));
    rail->setParent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    apply();
}

void Ds4RailReveal::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_t.animateTo(open ? 1.0 : 0.0, Ds4ReduceMotion::movement(reduced(), Ds4Motions::railSpring()));
    apply();
}

void Ds4RailReveal::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    apply();
    // Called directly so that the rail takes its new full width even when the slot's size does not
    // change.
    resizeEvent(nullptr);
}

bool Ds4RailReveal::isCollapsed() const
{
    // Only a closing rail counts as collapsed, once the slot is under half a unit wide. An opening
    // rail is shown from its first frame.
    return !m_open && m_width * std::clamp(m_t.value(), 0.0, 1.0) < 0.5;
}

double Ds4RailReveal::slotWidth() const
{
    // For example, width 240 at t = 0.5 gives ds4Px(240) × 0.5.
    return isCollapsed() ? 0 : ds4Px(m_width) * std::clamp(m_t.value(), 0.0, 1.0);
}

QSize Ds4RailReveal::sizeHint() const
{
    return {int(std::ceil(slotWidth())), m_rail->sizeHint().height()};
}

void Ds4RailReveal::resizeEvent(QResizeEvent *)
{
    const int full = int(std::ceil(ds4Px(m_width)));
    // The rail keeps its full width inside a narrower slot. Right alignment pins it to the right
    // edge, so it appears to slide in from that side.
    const int x = (m_alignment & Qt::AlignRight) ? width() - full : 0;
    m_rail->setGeometry(x, 0, full, height());
}

void Ds4RailReveal::apply()
{
    setInteractive(m_rail, m_open);
    m_rail->setVisible(!isCollapsed()); // offstage when collapsed
    // A fixed width makes the surrounding layout follow the slot frame by frame.
    setFixedWidth(int(std::ceil(slotWidth())));
    updateGeometry();
}

// --- switcher ---

Ds4Switcher::Ds4Switcher(QWidget *parent)
    : QWidget(parent), m_in(Ds4Motions::kSwitcherInMs, [this] { place(); }),
      m_out(Ds4Motions::kSwitcherOutMs, [this] { place(); })
{
    setObjectName(QStringLiteral("ds4-switcher"));
    m_in.setCurve(Ds4Cubic::emphasized());
    m_out.setCurve(Ds4Cubic::easeOut());
    m_out.onStatus = [this](Ds4Timeline::Status s) {
        // The outgoing child is deleted once its fade-out timeline runs back to dismissed.
        if (s == Ds4Timeline::Status::dismissed && m_outgoing)
            m_outgoing->deleteLater();
    };
}

void Ds4Switcher::setChild(QWidget *child)
{
    if (child == m_current)
        return;
    // If an earlier outgoing child is still fading, it is deleted at once.
    if (m_outgoing)
        delete m_outgoing;
    m_outgoing = m_current;
    m_current = child;
    m_reduced = reduced();
    if (child) {
        child->setParent(this);
        child->setGraphicsEffect(new QGraphicsOpacityEffect(child));
        child->show();
    }
    if (m_outgoing) {
        m_outgoing->setAttribute(Qt::WA_TransparentForMouseEvents); // the outgoing one ignores pointers
        // Reversing from 1 fades the outgoing child out.
        m_out.reverse(1.0);
    }
    // Under reduced motion the fade-in is 120 ms and, through m_reduced in place(), has no slide.
    m_in.setDurationMs(m_reduced ? 120 : Ds4Motions::kSwitcherInMs);
    m_in.forward(0.0);
    updateGeometry();
}

QSize Ds4Switcher::sizeHint() const
{
    return m_current ? m_current->sizeHint() : QSize();
}

void Ds4Switcher::resizeEvent(QResizeEvent *)
{
    place();
}

void Ds4Switcher::place()
{
    const auto put = [this](QWidget *w, double a) {
        if (!w)
            return;
        // The shift is 6 px at a = 0 and 0 at a = 1. The incoming child therefore rises into place
        // while the outgoing one sinks as it fades.
        const int shift = m_reduced ? 0 : int(std::lround((1 - a) * ds4Px(6)));
        w->setGeometry(0, shift, width(), height());
        if (auto *fx = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect()))
            fx->setOpacity(a);
    };
    put(m_outgoing, m_out.curvedValue());
    put(m_current, m_current ? m_in.curvedValue() : 0);
    // The current child is raised so it draws above the outgoing one.
    if (m_current)
        m_current->raise();
}

} // namespace tavix::ds4

/*
 * Shows a hover close button on pointer movement and hides it after a delay on the injected clock,
 * or at once when the pointer leaves. setShown is where the state actually changes: it toggles
 * mouse transparency and fades opacity, or jumps it when reduced motion is on. paintEvent draws at
 * the current opacity.
 */
#include "output/view/output_hover_close_button.h"

#include "ds4/assets.h"
#include "ds4/environment.h"

#include <QPainter>

namespace tavix::output {

OutputHoverCloseButton::OutputHoverCloseButton(core::Clock &clock, QWidget *parent)
    : QAbstractButton(parent), m_clock(clock)
{
    setObjectName(QStringLiteral("output-close-button"));
    setAccessibleName(QStringLiteral("Close this output"));
    setToolTip(QString());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setFixedSize(kSize, kSize);
    // Starts hidden, with clicks passing through to the window beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
}

void OutputHoverCloseButton::placeIn(int windowWidth)
{
    move(windowWidth - kInset - kSize, kInset);
}

void OutputHoverCloseButton::pointerMoved()
{
    setShown(true);
    // The timer for the latest move replaces the one held before, so the hide delay counts from
    // the last movement.
    m_hideTimer = m_clock.singleShot(kHideAfterMs, [this] { setShown(false); });
}

void OutputHoverCloseButton::pointerLeft()
{
    m_hideTimer.reset();
    setShown(false);
}

void OutputHoverCloseButton::setShown(bool shown)
{
    // Repeated calls for the same state return early, so movement does not restart a running fade.
    if (shown == m_shown)
        return;
    m_shown = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    const qreal target = shown ? 1.0 : 0.0;
    m_fade.stop();
    if (ds4::Ds4Environment::instance().reducedMotion()) {
        m_opacity = target;
        update();
        return;
    }
    // The fade starts from the current opacity, so reversing mid-fade carries on smoothly instead
    // of jumping.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

void OutputHoverCloseButton::mouseMoveEvent(QMouseEvent *event)
{
    // Movement over the button is movement over the window.
    pointerMoved();
    QAbstractButton::mouseMoveEvent(event);
}

void OutputHoverCloseButton::paintEvent(QPaintEvent *)
{
    // Fully faded out, the button paints nothing.
    if (m_opacity <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 64), 1.0));
    painter.setBrush(QColor::fromRgba(0xCC1C1C1E));
    painter.drawEllipse(circle);
    const QRectF glyph(circle.center() - QPointF(10, 10), QSizeF(20, 20));
    ds4::paintDs4Glyph(painter, glyph, ds4::Ds4Glyph::close, Qt::white);
}

} // namespace tavix::output

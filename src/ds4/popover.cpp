/*
 * Draws the shared drop shadows, lays out and paints the glass popover surface, and runs the
 * in-window modal overlay that hosts popovers. A Ds4OverlayRoute covers its top-level window and
 * places a Ds4Scope holding the content with the Placement callback; it re-places on window
 * resizes and environment changes. Its timeline drives a Ds4RouteTransitionEffect, which fades and
 * scales the scope, while the route paints the barrier and shadow underneath with the same
 * opacity. close() answers once, then the reversed timeline's dismissed status deletes the route.
 * showDs4Popover wires all of this together around a scrolling Ds4Popover whose size comes from
 * ds4PopoverMaxSize and whose position comes from ds4PlacePopover.
 */
#include "ds4/popover.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace tavix::ds4 {

// Returns one shadow, with lengths in design units that the caller converts to pixels. A dialog
// gets a larger offset, a larger blur and a stronger alpha than a popover; for example, dark gives
// 0.55 against 0.45.
QList<Ds4BoxShadow> ds4Shadow(Ds4Appearance appearance, Ds4Elevation elevation)
{
    const bool dialog = elevation == Ds4Elevation::dialog;
    QColor color;
    double alpha = 0;
    switch (appearance) {
    case Ds4Appearance::light:
        color = QColor(0x11, 0x12, 0x16);
        alpha = dialog ? 0.20 : 0.14;
        break;
    case Ds4Appearance::dark:
        color = Qt::black;
        alpha = dialog ? 0.55 : 0.45;
        break;
    case Ds4Appearance::booth:
        color = Qt::black;
        alpha = dialog ? 0.70 : 0.60;
        break;
    }
    color.setAlphaF(float(alpha));
    return {Ds4BoxShadow{color, dialog ? QPointF(0, 16) : QPointF(0, 8), dialog ? 48.0 : 24.0, 0}};
}

void ds4PaintShadow(QPainter &p, const QRectF &rect, double radiusPx, const Ds4BoxShadow &shadow, double opacity)
{
    // Stacked rounded rectangles from blur/2 outside to blur/2 inside the box:
    // their summed alpha ramps from nothing to the shadow colour across the blur.
    constexpr int kLayers = 12;
    const QRectF box =
        rect.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
    QColor layer = shadow.color;
    // Picks a per-layer alpha so that all 12 stacked layers composite to the shadow's alpha times
    // opacity, since 1 - (1 - each)^12 = alpha. For 0.14 at full opacity, each is about 0.0125.
    const double each = 1.0 - std::pow(1.0 - shadow.color.alphaF() * opacity, 1.0 / kLayers);
    layer.setAlphaF(float(each));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(layer);
    for (int k = 0; k < kLayers; ++k) {
        // Grow runs from +blur/2 at k = 0 to -blur/2 at k = 11. For a blur of 24 that is 12, about
        // 9.8, and so on in steps of about 2.18, down to -12.
        const double grow = shadow.blurRadius / 2 * (1.0 - 2.0 * k / (kLayers - 1));
        const QRectF r = box.adjusted(-grow, -grow, grow, grow);
        // On a box smaller than the blur, the innermost insets vanish and are skipped, so the
        // centre stays lighter than the full shadow colour.
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        p.drawPath(ds4RoundedPath(r, std::max(0.0, radiusPx + grow)));
    }
    p.restore();
}

QSizeF ds4PopoverMaxSize(const QSizeF &viewport)
{
    // 16 in total, i.e. 8 on each side; the result is clamped at 0 for tiny viewports.
    const double margins = ds4Px(16);
    return {std::max(0.0, viewport.width() - margins), std::max(0.0, viewport.height() - margins)};
}

QPointF ds4PlacePopover(const QSizeF &viewport, const QRectF &anchor, const std::optional<QRectF> &bounds,
                        const QSizeF &size)
{
    const double gap = ds4Px(6), margin = ds4Px(8);
    const double W = viewport.width(), H = viewport.height(), w = size.width(), h = size.height();
    double y = anchor.bottom() + gap;
    // Flips above the anchor only when the popover would cross the bottom margin. For example,
    // with H 600, h 100 and an anchor spanning 540 to 560, y 566 overflows 592, so y becomes 540 -
    // 6 - 100 = 434.
    if (y + h > H - margin)
        y = anchor.top() - gap - h;
    double right = W;
    if (bounds)
        right = std::clamp(bounds->right(), std::min(w + 2 * margin, W), W);
    // The std::max keeps each upper bound at or above the margin. A popover wider or taller than
    // the viewport is therefore pinned to the margin rather than given an inverted clamp range.
    const double x = std::clamp(anchor.left(), margin, std::max(margin, right - w - margin));
    y = std::clamp(y, margin, std::max(margin, H - h - margin));
    return {x, y};
}

// --- surface ---

Ds4Popover::Ds4Popover(QWidget *child, std::optional<double> width, QWidget *parent)
    : QWidget(parent), m_child(child), m_width(width)
{
    setObjectName(QStringLiteral("ds4-popover"));
    auto *layout = new QVBoxLayout(this);
    ds4SetLayoutMetrics(layout, QMarginsF(kPadding, kPadding, kPadding, kPadding));
    if (child)
        layout->addWidget(child);
    if (m_width)
        ds4SetFixedWidth(this, *m_width);
    ds4Watch(this);
}

QSize Ds4Popover::sizeHint() const
{
    // Padding is rounded to whole pixels per side. An explicit width replaces the measured width
    // and is rounded up, so the fixed width set in the constructor is never undercut.
    const int pad = 2 * ds4PxRound(kPadding);
    QSize hint = m_child ? m_child->sizeHint() + QSize(pad, pad) : QSize(pad, pad);
    if (m_width)
        hint.setWidth(ds4PxCeil(*m_width));
    return hint;
}

void Ds4Popover::paintEvent(QPaintEvent *)
{
    const Ds4Theme &theme = ds4ThemeOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The backdrop blur is left out (a widget cannot filter what lies below
    // it); the glass colour alone is drawn.
    ds4PaintBox(p, QRectF(rect()), ds4Px(kRadius), theme.glassColor(), theme.colors().separator, 1);
}

// --- transition ---

void Ds4RouteTransitionEffect::setState(double opacity, double scale, bool aboutCentre)
{
    // Skips the repaint when nothing changed.
    if (opacity == m_opacity && scale == m_scale && aboutCentre == m_centre)
        return;
    m_opacity = opacity;
    m_scale = scale;
    m_centre = aboutCentre;
    update();
}

void Ds4RouteTransitionEffect::draw(QPainter *painter)
{
    // Fast path: a fully opaque, unscaled source is drawn directly, without rendering an offscreen
    // pixmap.
    if (m_opacity >= 1 && m_scale >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF src = boundingRect();
    const QPointF origin = m_centre ? src.center() : src.topLeft();
    painter->save();
    // Multiplies the painter's existing opacity, so the fade composes with any outer opacity.
    painter->setOpacity(painter->opacity() * m_opacity);
    // Translating to the origin, scaling and translating back scales about the centre or the
    // top-left corner, rather than about the painter's origin.
    painter->translate(origin);
    painter->scale(m_scale, m_scale);
    painter->translate(-origin);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

// --- route ---

namespace {
const char *kRouteProperty = "ds4OverlayRoute";
}

Ds4OverlayRoute::Ds4OverlayRoute(QWidget *context, const Options &options, Placement place)
    : QWidget(context->window()), m_window(context->window()), m_options(options), m_place(std::move(place)),
      m_timeline(options.durationMs, [this] { tick(); })
{
    // Marks the widget as a route through a dynamic property.
    setProperty(kRouteProperty, true);
    setAccessibleName(options.barrierLabel);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_scope = new Ds4Scope(ds4ThemeOf(context), this);
    m_effect = new Ds4RouteTransitionEffect(m_scope);
    m_scope->setGraphicsEffect(m_effect);
    auto *layout = new QVBoxLayout(m_scope);
    layout->setContentsMargins(0, 0, 0, 0);
    // The route covers the whole window, so every press and key reaches it first; that is the
    // barrier.
    setGeometry(m_window->rect());
    m_window->installEventFilter(this);
    // A zoom change re-measures the content; place it again once its
    // widgets have taken their new sizes.
    connect(&Ds4Environment::instance(), &Ds4Environment::changed, this, &Ds4OverlayRoute::relayout,
            Qt::QueuedConnection);
    // The timeline is linear; tick() applies the separate opacity and scale curves to its raw
    // value.
    m_timeline.setCurve(Ds4Cubic::linear());
    m_timeline.onStatus = [this](Ds4Timeline::Status status) {
        // Only a reversal that follows close() deletes the route; a dismissed status before any
        // answer leaves it alive.
        if (status == Ds4Timeline::Status::dismissed && m_answered)
            deleteLater();
    };
    // Stays hidden until open(), so a route that is never opened shows nothing.
    hide();
}

Ds4OverlayRoute::~Ds4OverlayRoute() = default;

void Ds4OverlayRoute::setContent(QWidget *content)
{
    m_content = content;
    m_scope->layout()->addWidget(content);
    relayout();
}

QRect Ds4OverlayRoute::contentRect() const
{
    return m_scope->geometry();
}

void Ds4OverlayRoute::relayout()
{
    if (m_window)
        setGeometry(m_window->rect());
    // Both checks guard against a relayout that runs before setContent or without a placement.
    if (m_content && m_place)
        m_scope->setGeometry(m_place(size(), m_content));
    update();
}

void Ds4OverlayRoute::open(QWidget *focus)
{
    // Remembered so that close() can hand focus back to it.
    m_previousFocus = QApplication::focusWidget();
    // Places the content before show(), so the first frame is already at its final position.
    relayout();
    show();
    raise();
    if (!focus) {
        // Takes the first widget, in findChildren order, that is reachable by Tab, enabled and
        // visible; the same test builds the Tab chain.
        for (QWidget *w : m_scope->findChildren<QWidget *>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
                focus = w;
                break;
            }
        }
    }
    (focus ? focus : this)->setFocus(Qt::OtherFocusReason);
    // Starts from 0 and ticks at once, so the first paint already uses the opening state instead
    // of the effect's default of full opacity and scale 1.
    m_timeline.forward(0.0);
    tick();
}

void Ds4OverlayRoute::tick()
{
    const double t = m_timeline.value();
    const double opacity = Ds4Cubic::easeOut().transform(t);
    // The scale spans 0.96 to 1; at a curve value of 0.5 it is 0.98.
    const double scale = m_options.scale ? 0.96 + 0.04 * Ds4Cubic::emphasized().transform(t) : 1.0;
    m_effect->setState(opacity, scale, m_options.scaleAboutCentre);
    update();
}

void Ds4OverlayRoute::close(const QVariant &result)
{
    // The first answer wins; later calls do nothing.
    if (m_answered)
        return;
    m_answered = true;
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window below works again at once
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else if (hasFocus() || isAncestorOf(QApplication::focusWidget()))
        clearFocus();
    // Clears onClosed before the call, so a re-entrant close() or a callback that sets a new
    // handler does not run the old handler twice.
    auto callback = std::move(onClosed);
    onClosed = nullptr;
    if (callback)
        callback(result);
    // At value 0 no dismissed status would follow a reverse, so the route is deleted at once.
    if (m_timeline.value() <= 0)
        deleteLater();
    else
        m_timeline.reverse();
}

bool Ds4OverlayRoute::maybeClose()
{
    // Returns false when the route is already closing or the veto holds, so callers can tell
    // whether a close began.
    if (m_answered || (willClose && !willClose()))
        return false;
    close();
    return true;
}

QList<Ds4OverlayRoute *> Ds4OverlayRoute::routesOf(QWidget *window)
{
    QList<Ds4OverlayRoute *> routes;
    const auto children = window->children();
    // Walks the window's children from the last one to the first, leaving out routes that are
    // already closing.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto *r = qobject_cast<Ds4OverlayRoute *>(*it); r && !r->isClosing())
            routes.append(r);
    return routes;
}

bool Ds4OverlayRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        relayout();
    // Passes the event on, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void Ds4OverlayRoute::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        maybeClose();
    }
    event->accept(); // modal: nothing reaches the window below
}

void Ds4OverlayRoute::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // A press inside the content's rectangle is swallowed without closing; contentRect is in the
    // route's coordinates, as is the event position.
    if (contentRect().contains(event->position().toPoint()))
        return;
    if (m_options.barrierDismissible)
        maybeClose();
}

void Ds4OverlayRoute::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double opacity = m_effect->opacity();
    if (m_options.barrierColor.alpha() > 0) {
        QColor barrier = m_options.barrierColor;
        // The barrier's alpha follows the transition opacity, so it fades in step with the
        // content.
        barrier.setAlphaF(float(barrier.alphaF() * opacity));
        p.fillRect(rect(), barrier);
    }
    if (m_options.shadow && m_content) {
        const QRectF r = contentRect();
        // Shadows the content's own rectangle in route coordinates, and falls back to the whole
        // scope rectangle when that rectangle is empty.
        const QRectF surface = QRectF(m_scope->mapTo(this, m_content->geometry().topLeft()), m_content->size());
        for (Ds4BoxShadow s : ds4Shadow(m_scope->theme().appearance(), *m_options.shadow)) {
            // ds4Shadow's lengths are design units, while shadowRadius is already in pixels.
            s.offset *= ds4Px(1);
            s.blurRadius = ds4Px(s.blurRadius);
            s.spread = ds4Px(s.spread);
            // Painted on the route behind the scope rather than through the effect, so the shadow
            // fades but is not scaled.
            ds4PaintShadow(p, surface.isEmpty() ? r : surface, m_options.shadowRadius, s, opacity);
        }
    }
}

bool Ds4OverlayRoute::focusNextPrevChild(bool next)
{
    // Focus stays inside the route.
    QList<QWidget *> chain;
    for (QWidget *w : m_scope->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            chain.append(w);
    if (chain.isEmpty())
        return true;
    const int at = chain.indexOf(QApplication::focusWidget());
    const int n = int(chain.size());
    // Wraps both ways; for example, Shift+Tab from index 0 with n = 3 gives ((0 - 1) % 3 + 3) % 3
    // = 2. When focus is outside the chain, forward goes to the first widget and backward to the
    // last.
    const int to = at < 0 ? (next ? 0 : n - 1) : ((at + (next ? 1 : -1)) % n + n) % n;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Always reports that focus was handled, so Qt never moves focus out of the route.
    return true;
}

double ds4PopoverDurationMs(bool reducedMotion)
{
    return reducedMotion ? 120 : 200;
}

namespace {
// Sizes itself to its content so the popover can be measured.
class PopoverScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Reports the body's own hint, so the popover measures the content's full height. The zero
    // minimum lets the placement cap the height, leaving the rest to scroll.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};
} // namespace

Ds4OverlayRoute *showDs4Popover(QWidget *context, const QRect &anchorGlobal,
                                const std::function<QWidget *(Ds4OverlayRoute &)> &builder, const QString &label,
                                std::function<void(const QVariant &)> onClosed, std::optional<QRect> boundsGlobal,
                                double width)
{
    const bool reduced = Ds4Environment::instance().reducedMotion();
    QWidget *window = context->window();
    // Converts only the top-left corner to window coordinates; the size carries over unchanged.
    const QRectF anchor(window->mapFromGlobal(anchorGlobal.topLeft()), anchorGlobal.size());
    std::optional<QRectF> bounds;
    if (boundsGlobal)
        bounds = QRectF(window->mapFromGlobal(boundsGlobal->topLeft()), boundsGlobal->size());
    Ds4OverlayRoute::Options options;
    options.barrierLabel = QStringLiteral("Close ") + label;
    options.durationMs = ds4PopoverDurationMs(reduced);
    options.scale = !reduced;
    options.shadow = Ds4Elevation::popover;
    options.shadowRadius = ds4Px(Ds4Popover::kRadius);
    auto *route =
        new Ds4OverlayRoute(context, options, [anchor, bounds, width](const QSize &viewport, QWidget *content) {
            const QSizeF max = ds4PopoverMaxSize(QSizeF(viewport));
            // Takes the width from the parameter and the height from the measured Ds4Popover,
            // which includes its padding; each is capped by the viewport less its margins.
            const QSizeF size(std::min(ds4Px(width), max.width()),
                              std::min(double(content->sizeHint().height()), max.height()));
            const QPointF at = ds4PlacePopover(QSizeF(viewport), anchor, bounds, size);
            return QRectF(at, size).toRect();
        });
    route->setObjectName(QStringLiteral("ds4-popover-route"));
    route->onClosed = std::move(onClosed);
    auto *scroll = new PopoverScroll;
    scroll->setObjectName(QStringLiteral("ds4-popover-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *popover = new Ds4Popover(scroll, std::nullopt);
    route->setContent(popover);
    // The builder runs after the surface is in place, so the route it receives already has its
    // scope and content. Its body is measured by the relayout in open().
    if (QWidget *body = builder(*route)) {
        body->setAutoFillBackground(false);
        scroll->setWidget(body);
    }
    route->open();
    return route;
}

} // namespace tavix::ds4

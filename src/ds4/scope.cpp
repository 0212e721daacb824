/*
 * Works out which theme a widget draws with and turns design units into pixels that follow the
 * environment's scale. Ds4Scope holds a theme for its subtree and sets a matching palette.
 * ds4ThemeOf walks up the parents to the nearest scope and falls back to the environment's theme.
 * Scale-dependent lengths go through ds4OnScale, which applies a setter at once and then again on
 * every Ds4Environment::changed, so fixed sizes, margins and spacers are redone at each new scale.
 * The painting helpers work in pixels, and ds4PaintText reports each string it draws to an
 * optional process-wide probe before drawing it.
 */
#include "ds4/scope.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QSpacerItem>
#include <cmath>

namespace tavix::ds4 {

Ds4Scope::Ds4Scope(const Ds4Theme &theme, QWidget *parent) : QWidget(parent), m_theme(theme)
{
    // The palette is set at construction so stock Qt children inside the scope get the theme's
    // colours from their first paint.
    setPalette(ds4Palette(m_theme));
}

void Ds4Scope::setTheme(const Ds4Theme &theme)
{
    // An equal theme returns early, so no palette reset and no repaint of the whole subtree
    // happen.
    if (theme == m_theme)
        return;
    m_theme = theme;
    setPalette(ds4Palette(m_theme));
    update();
    // Children that resolve colours through ds4ThemeOf at paint time, rather than through the
    // palette, would keep the old colours until something else repainted them; updating every
    // descendant makes them resolve the theme again.
    for (QWidget *child : findChildren<QWidget *>())
        child->update();
}

void Ds4Scope::setPaintsCanvas(bool on)
{
    m_paintsCanvas = on;
    update();
}

bool Ds4Scope::contains(const QWidget *widget)
{
    // The walk starts at widget itself, so a Ds4Scope passed in counts as contained; a null widget
    // gives false.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (qobject_cast<const Ds4Scope *>(w))
            return true;
    return false;
}

void Ds4Scope::paintEvent(QPaintEvent *)
{
    // When this is off nothing is painted, so whatever is behind the scope shows through.
    if (!m_paintsCanvas)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_theme.colors().canvas.color());
}

const Ds4Theme &ds4ThemeOf(const QWidget *widget)
{
    // The nearest scope wins, so a scope nested in another overrides the outer one's theme for its
    // subtree.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *scope = qobject_cast<const Ds4Scope *>(w))
            return scope->theme();
    return Ds4Environment::instance().theme();
}

Ds4Label::Ds4Label(const QString &text, const QFont &font, Ds4Role role, QWidget *parent)
    : QLabel(text, parent), m_role(role)
{
    setFont(font);
    // Re-measures and repaints on every environment change, which runs paintEvent's colour lookup
    // again.
    ds4Watch(this);
}

void Ds4Label::setFixedColor(std::optional<QColor> color)
{
    m_fixed = color;
    update();
}

Ds4Label::Ds4Label(const QString &text, const Ds4FontSpec &font, Ds4Role role, QWidget *parent)
    : Ds4Label(text, font.font(), role, parent)
{
    // Recording the spec here is what makes this constructor follow the scale; the QFont
    // constructor alone never installs the scale hook, so its font stays fixed.
    setTextStyle(font);
}

void Ds4Label::setTextStyle(const Ds4FontSpec &font)
{
    // Only the first spec installs the scale hook. Later calls just replace m_spec, which the hook
    // already reads through this, so repeated calls do not stack connections.
    const bool following = m_spec.has_value();
    m_spec = font;
    setFont(font.font());
    if (!following)
        ds4OnScale(this, [this] { setFont(m_spec->font()); });
}

int Ds4Label::heightForWidth(int width) const
{
    // Example: a layout asks for the height at 800 px while the maximum width is 400, so the text
    // is measured wrapped at 400.
    return QLabel::heightForWidth(std::min(width, maximumWidth()));
}

void Ds4Label::paintEvent(QPaintEvent *event)
{
    // The colour is looked up at paint time in whatever scope the label now sits in, so moving it
    // into another scope changes its colour. A fixed colour, when set, wins over the role.
    const QColor want = m_fixed.value_or((ds4ColorsOf(this).*m_role).color());
    // The palette is only rewritten when it differs, so a steady label does not set its palette on
    // every paint. WindowText and Text are both set so either role used for the text matches.
    if (palette().color(QPalette::WindowText) != want) {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, want);
        pal.setColor(QPalette::Text, want);
        setPalette(pal);
    }
    QLabel::paintEvent(event);
}

void ds4Watch(QWidget *widget)
{
    // The widget is the connection's context, so the handler is dropped when the widget is
    // destroyed. updateGeometry makes layouts ask again for size hints that depend on the scale.
    QObject::connect(&Ds4Environment::instance(), &Ds4Environment::changed, widget, [widget] {
        widget->updateGeometry();
        widget->update();
    });
}

namespace {
std::function<void(const Ds4PaintedText &)> &paintedTextProbe()
{
    // A function-local static gives one probe for the process. It starts empty, so ds4PaintText
    // skips the reporting branch until one is installed.
    static std::function<void(const Ds4PaintedText &)> probe;
    return probe;
}
} // namespace

int ds4PxRound(double designUnits)
{
    // std::lround takes halves away from zero: 12.5 px becomes 13 and 12.4 px becomes 12.
    return int(std::lround(ds4Px(designUnits)));
}

int ds4PxCeil(double designUnits)
{
    // A hair of tolerance so 28 x 1.0 stays 28 despite rounding noise.
    return int(std::ceil(ds4Px(designUnits) - 1e-6));
}

double ds4StrokePx(double designWidth)
{
    // Widths of 1 or less come back unchanged as pixels: 1 stays 1 and 0.5 stays 0.5 at any scale,
    // while 2 goes through ds4Px.
    return designWidth <= 1 ? designWidth : ds4Px(designWidth);
}

void ds4OnScale(QObject *context, std::function<void()> apply)
{
    // Running apply now sets the value before the first layout. With context as the receiver, Qt
    // drops the connection when context is destroyed, so apply only runs while context lives.
    apply();
    QObject::connect(&Ds4Environment::instance(), &Ds4Environment::changed, context, std::move(apply));
}

void ds4SetFixedSize(QWidget *widget, QSizeF designSize)
{
    ds4OnScale(widget, [widget, designSize] {
        // Ceiling is used so a fixed box is never smaller than its exact pixel size: 12.3 px
        // becomes 13.
        widget->setFixedSize(ds4PxCeil(designSize.width()), ds4PxCeil(designSize.height()));
    });
}

void ds4SetFixedWidth(QWidget *widget, double designWidth)
{
    ds4OnScale(widget, [widget, designWidth] { widget->setFixedWidth(ds4PxCeil(designWidth)); });
}

void ds4SetFixedHeight(QWidget *widget, double designHeight)
{
    ds4OnScale(widget, [widget, designHeight] { widget->setFixedHeight(ds4PxCeil(designHeight)); });
}

void ds4SetMaximumWidth(QWidget *widget, double designWidth)
{
    ds4OnScale(widget, [widget, designWidth] { widget->setMaximumWidth(ds4PxCeil(designWidth)); });
}

void ds4SetMinimumWidth(QWidget *widget, double designWidth)
{
    ds4OnScale(widget, [widget, designWidth] { widget->setMinimumWidth(ds4PxCeil(designWidth)); });
}

void ds4SetLayoutMetrics(QLayout *layout, const QMarginsF &designMargins, double designSpacing)
{
    ds4OnScale(layout, [layout, designMargins, designSpacing] {
        // Margins and spacing are rounded to the nearest pixel, unlike fixed sizes, which use the
        // ceiling.
        layout->setContentsMargins(ds4PxRound(designMargins.left()), ds4PxRound(designMargins.top()),
                                   ds4PxRound(designMargins.right()), ds4PxRound(designMargins.bottom()));
        layout->setSpacing(ds4PxRound(designSpacing));
    });
}

QSpacerItem *ds4AddSpacing(QBoxLayout *layout, double designUnits)
{
    // The spacer starts at zero size; its real length comes from the first apply call below. Once
    // added, the layout owns it.
    auto *spacer = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addSpacerItem(spacer);
    ds4OnScale(layout, [layout, spacer, designUnits] {
        const int px = ds4PxRound(designUnits);
        // The direction is read on each call, so the length goes along the layout's axis: 12 px
        // gives a 12×0 spacer left to right and a 0×12 spacer top to bottom.
        const bool horizontal =
            layout->direction() == QBoxLayout::LeftToRight || layout->direction() == QBoxLayout::RightToLeft;
        spacer->changeSize(horizontal ? px : 0, horizontal ? 0 : px, QSizePolicy::Fixed, QSizePolicy::Fixed);
        // changeSize does not tell the layout, so invalidate is needed for it to recompute the
        // geometry with the new size.
        layout->invalidate();
    });
    return spacer;
}

QPainterPath ds4RoundedPath(const QRectF &rect, double radiusPx)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side: a 100×20 rect with radius 9999 gets r = 10,
    // a pill. A zero or negative result, as with an empty rect, gives square corners.
    const double r = std::min({radiusPx, rect.width() / 2, rect.height() / 2});
    if (r <= 0)
        path.addRect(rect);
    else
        path.addRoundedRect(rect, r, r);
    return path;
}

void ds4PaintBox(QPainter &p, const QRectF &rect, double radiusPx, const QColor &fill, const QColor &border,
                 double borderWidthPx)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A fully transparent fill is skipped, so callers can pass only a border.
    if (fill.alpha() > 0) {
        p.setBrush(fill);
        p.drawPath(ds4RoundedPath(rect, radiusPx));
    }
    if (borderWidthPx > 0 && border.alpha() > 0) {
        // The stroke is centred on a rect inset by half the pen width, so all of it lies inside
        // rect. The radius shrinks by the same amount to keep the outer curve on the fill's edge:
        // width 2 and radius 8 give an inset of 1 and a radius of 7.
        const double h = borderWidthPx / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(border, borderWidthPx));
        p.drawPath(ds4RoundedPath(rect.adjusted(h, h, -h, -h), std::max(0.0, radiusPx - h)));
    }
    p.restore();
}

void ds4PaintText(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                  Qt::Alignment align)
{
    if (text.isEmpty() || color.alpha() == 0)
        return;
    p.save();
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    // Half a pixel of slack means a text measuring 100.3 in a rect 100 wide is kept whole instead
    // of elided.
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width() + 0.5);
    const int flags = int(align) | Qt::TextSingleLine;
    if (const auto &probe = paintedTextProbe()) {
        QRectF visible(QPointF(0, 0), QSizeF(p.device()->width(), p.device()->height()));
        if (p.device()->devType() == QInternal::Widget) {
            const auto *w = static_cast<const QWidget *>(p.device());
            QRect shown = w->rect();
            // For a widget device, the visible area is narrowed by each ancestor up to the window.
            // The rect is moved into the parent's coordinates, clipped to the parent's rect, then
            // moved back, so the result stays in the painted widget's coordinates.
            for (const QWidget *a = w; a->parentWidget() && !a->isWindow(); a = a->parentWidget())
                shown = shown.translated(a->pos()).intersected(a->parentWidget()->rect()).translated(-a->pos());
            visible = QRectF(shown);
        }
        // The reported rect is the bounding box of the elided text, mapped through the painter's
        // transform.
        probe({text, shown, p.transform().mapRect(p.boundingRect(rect, flags, shown)), visible});
    }
    p.drawText(rect, flags, shown);
    p.restore();
}

void ds4SetPaintedTextProbe(std::function<void(const Ds4PaintedText &)> probe)
{
    // An empty function clears the probe, which turns the reporting in ds4PaintText off.
    paintedTextProbe() = std::move(probe);
}

double ds4TextWidth(const QFont &font, const QString &text)
{
    // The advance is fractional and not rounded, matching the QFontMetricsF measuring that
    // ds4PaintText uses for eliding.
    return QFontMetricsF(font).horizontalAdvance(text);
}

void ds4PaintSpinner(QPainter &p, const QRectF &square, const QColor &color, const QColor &track, double angleDeg)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset keeps the 2 px pen, which is centred on the ellipse, inside square.
    const QRectF r = square.adjusted(1, 1, -1, -1);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(track, 2));
    p.drawEllipse(r);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::FlatCap));
    // Qt angles: 0 at three o'clock, counter-clockwise, in 1/16 degree.
    const int start = int((90 - angleDeg) * 16);
    p.drawArc(r, start, -90 * 16);
    p.restore();
}

} // namespace tavix::ds4

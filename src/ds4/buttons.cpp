/*
 * Implements the design system's buttons on Ds4Pressable, which reports hover, press, focus and
 * enabled state through pressStateChanged and draws through paintControl. Each button derives a
 * background colour from that state and hands it to a Ds4DecorationAnimator, so state changes fade
 * instead of jumping, and paintControl draws whatever the animator currently holds. Ds4Button also
 * lays out a leading icon or busy spinner, the label and shortcut keycaps, and shrinks slightly
 * while pressed at large sizes; ds4ButtonColors is its table of colours per kind and state.
 * TavixButton instead fades one hover colour in and out with a Ds4Timeline.
 */
#include "ds4/buttons.h"

#include "ds4/assets.h"

#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

namespace {

struct ButtonMetrics {
    double padding, gap, spinner;
};

// Padding, gap and spinner side per size in design units; the return after the switch covers
// values outside the enum.
ButtonMetrics buttonMetrics(Ds4ControlSize size)
{
    switch (size) {
    case Ds4ControlSize::mini:
        return {8, 4, 12};
    case Ds4ControlSize::small:
        return {10, 4, 12};
    case Ds4ControlSize::medium:
        return {12, 6, 12};
    case Ds4ControlSize::large:
        return {14, 6, 14};
    case Ds4ControlSize::xLarge:
        return {20, 8, 14};
    }
    return {12, 6, 12};
}

double radiusPx(double designRadius)
{
    // Pill radii pass through as kDs4Pill unconverted; other radii are converted to pixels.
    return ds4IsPill(designRadius) ? kDs4Pill : ds4Px(designRadius);
}

void paintDecoration(QPainter &p, const QRectF &rect, const Ds4Decoration &d)
{
    ds4PaintBox(p, rect, radiusPx(d.radius), d.fill, d.border, ds4Px(d.borderWidth));
}

} // namespace

Ds4ButtonColors ds4ButtonColors(const Ds4Colors &c, Ds4ButtonKind kind, bool selected, const Ds4PressState &s)
{
    const QColor transparent(Qt::transparent);
    // Disabled outranks every other state, selection included: plain kinds stay transparent, the
    // rest keep the base fill, all with quaternary text.
    if (!s.enabled) {
        if (kind == Ds4ButtonKind::plain || kind == Ds4ButtonKind::plainNeutral)
            return {transparent, c.textQuaternary};
        return {c.fill, c.textQuaternary};
    }
    // Selection inverts colours for every enabled kind, text colour as fill and canvas colour as
    // label.
    if (selected)
        return {c.text, c.canvas};
    const auto grayFill = [&](QColor rest) -> QColor {
        // Pressed takes precedence over hovered.
        return s.pressed ? c.fillPressed.color() : s.hovered ? c.fillHover.color() : rest;
    };
    switch (kind) {
    case Ds4ButtonKind::prominent:
        return {s.pressed ? c.accentPressed : s.hovered ? c.accentHover : c.accent, QColor(Qt::white)};
    case Ds4ButtonKind::tinted: {
        QColor bg = c.accentSubtle;
        // Tinted blends the press or hover fill over the subtle accent instead of replacing it.
        if (s.pressed)
            bg = ds4BlendOver(c.fillPressed, c.accentSubtle);
        else if (s.hovered)
            bg = ds4BlendOver(c.fillHover, c.accentSubtle);
        return {bg, c.accentText};
    }
    case Ds4ButtonKind::gray:
        return {grayFill(c.fill), c.text};
    case Ds4ButtonKind::plain:
        return {grayFill(transparent), c.accentText};
    case Ds4ButtonKind::plainNeutral:
        return {grayFill(transparent), c.textSecondary};
    case Ds4ButtonKind::destructive: {
        const QColor bg = s.pressed ? c.dangerFill.color() : s.hovered ? c.fillHover.color() : c.fill.color();
        // Danger shows only on interaction: white on the danger fill while pressed, danger text on
        // hover or focus, normal text at rest.
        const QColor label = s.pressed                  ? QColor(Qt::white)
                             : (s.hovered || s.focused) ? c.danger.color()
                                                        : c.text.color();
        return {bg, label};
    }
    case Ds4ButtonKind::destructiveQuiet:
        return {grayFill(c.fill), (s.hovered || s.focused) ? c.danger.color() : c.text.color()};
    }
    return {c.fill, c.text};
}

// --- Ds4Button ---

Ds4Button::Ds4Button(const QString &label, QWidget *parent)
    : Ds4Pressable(parent), m_label(label), m_box([this] { update(); }), m_scale(1.0, [this] { update(); }),
      m_spin([this](double now) {
          // One turn per 800 ms since busy began: 1000 ms in gives 1000 / 800 × 360 = 450, wrapped
          // to 90 degrees.
          m_spinAngle = std::fmod((now - m_spinStartMs) / 800.0 * 360.0, 360.0);
          update();
          // The frame re-arms itself only while busy and motion is not reduced, so clearing busy
          // ends the loop.
          if (m_busy && !Ds4Environment::instance().reducedMotion())
              m_spin.start();
      })
{
    setObjectName(QStringLiteral("ds4-button-body"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every state change re-targets the animated box and the press scale.
    connect(this, &Ds4Pressable::pressStateChanged, this, [this] { syncMotion(); });
    syncMotion();
}

void Ds4Button::setLabel(const QString &label)
{
    m_label = label;
    updateGeometry();
    update();
}

void Ds4Button::setKind(Ds4ButtonKind kind)
{
    m_kind = kind;
    updateGeometry();
    refresh();
}

void Ds4Button::setSize(Ds4ControlSize size)
{
    m_size = size;
    updateGeometry();
    refresh();
}

void Ds4Button::setIcon(char16_t glyph)
{
    m_icon = glyph;
    updateGeometry();
    update();
}

void Ds4Button::setShortcut(const QString &shortcut)
{
    m_shortcut = shortcut;
    updateGeometry();
    update();
}

void Ds4Button::setSelected(bool selected)
{
    m_selected = selected;
    refresh();
}

void Ds4Button::setExpand(bool expand)
{
    m_expand = expand;
    setSizePolicy(expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void Ds4Button::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // A busy button stops taking input and is drawn with the fixed state from drawnState.
    setInteractiveFlag(!busy);
    // Under reduced motion no ticker runs and the spinner stays at angle 0.
    if (busy && !Ds4Environment::instance().reducedMotion()) {
        m_spinStartMs = Ds4Ticker::nowMs();
        m_spin.start();
    } else {
        m_spin.stop();
        m_spinAngle = 0;
    }
    // Busy swaps the icon for the spinner, whose side can differ, so the size hint may change.
    updateGeometry();
}

void Ds4Button::setPaddingOverride(std::optional<double> padding)
{
    m_paddingOverride = padding;
    updateGeometry();
}

void Ds4Button::setHeightOverride(std::optional<double> height)
{
    m_heightOverride = height;
    updateGeometry();
}

void Ds4Button::setRadiusOverride(std::optional<double> radius)
{
    m_radiusOverride = radius;
    refresh();
}

Ds4PressState Ds4Button::drawnState() const
{
    // While busy the drawn state is fixed, every flag false but the last, whatever the real input
    // is.
    if (m_busy)
        return {false, false, false, true};
    return pressState();
}

Ds4ButtonColors Ds4Button::currentColors() const
{
    return ds4ButtonColors(ds4ColorsOf(this), m_kind, m_selected, drawnState());
}

bool Ds4Button::keycapsOnFill() const
{
    const Ds4PressState s = drawnState();
    // On-fill keycaps are used when the background is strong: selected, prominent, or destructive
    // while pressed on its danger fill.
    return s.enabled &&
           (m_selected || m_kind == Ds4ButtonKind::prominent || (m_kind == Ds4ButtonKind::destructive && s.pressed));
}

double Ds4Button::height() const
{
    return m_heightOverride.value_or(ds4ControlSpec(m_size).height);
}
double Ds4Button::radius() const
{
    return m_radiusOverride.value_or(ds4ControlSpec(m_size).radius);
}
double Ds4Button::padding() const
{
    return m_paddingOverride.value_or(buttonMetrics(m_size).padding);
}
double Ds4Button::gap() const
{
    return buttonMetrics(m_size).gap;
}
double Ds4Button::focusRadius() const
{
    return radius();
}

void Ds4Button::syncMotion()
{
    m_box.setTarget({currentColors().background, Qt::transparent, 0, radius()});
    // Only large and extra-large buttons shrink while pressed, to 0.97, and never under reduced
    // motion; every other case aims at 1.
    const bool scales = m_size == Ds4ControlSize::large || m_size == Ds4ControlSize::xLarge;
    const bool reduced = Ds4Environment::instance().reducedMotion();
    const double target = (scales && drawnState().pressed && !reduced) ? 0.97 : 1.0;
    m_scale.animateTo(target, Ds4ReduceMotion::movement(reduced, Ds4Motions::pressSpring()));
}

namespace {

Ds4KeycapSize capSizeFor(Ds4ControlSize size)
{
    // Mini and small buttons take small keycaps; all other sizes take regular ones.
    return (size == Ds4ControlSize::mini || size == Ds4ControlSize::small) ? Ds4KeycapSize::small
                                                                           : Ds4KeycapSize::regular;
}

QFont buttonFont(Ds4ButtonKind kind, Ds4ControlSize size)
{
    // Prominent and destructive labels are weight 600; every other kind is 500.
    const int weight = (kind == Ds4ButtonKind::prominent || kind == Ds4ButtonKind::destructive) ? 600 : 500;
    return ds4Font(Ds4Type::body, weight, ds4ControlSpec(size).fontSize);
}

} // namespace

QSize Ds4Button::sizeHint() const
{
    const Ds4ControlSpec &spec = ds4ControlSpec(m_size);
    double w = 2 * ds4Px(padding());
    // Width sums both paddings, the lead (spinner while busy, else icon), a gap only when there is
    // a label, the label width rounded up, and keycaps behind a gap plus 2.
    if (m_busy || m_icon)
        w += ds4Px(m_busy ? buttonMetrics(m_size).spinner : spec.iconSize) + (m_label.isEmpty() ? 0 : ds4Px(gap()));
    w += std::ceil(ds4TextWidth(buttonFont(m_kind, m_size), m_label));
    const QStringList caps = ds4KeycapLabels(m_shortcut);
    if (!caps.isEmpty())
        w += ds4Px(gap() + 2) + ds4KeycapsSize(caps, capSizeFor(m_size)).width();
    return QSize(int(std::ceil(w)), int(std::ceil(ds4Px(height()))));
}

QSize Ds4Button::minimumSizeHint() const
{
    // An expanding button may shrink to a square of its own height, letting a layout squeeze the
    // label; fixed buttons keep the preferred size.
    return m_expand ? QSize(int(ds4Px(height())), sizeHint().height()) : sizeHint();
}

void Ds4Button::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4ControlSpec &spec = ds4ControlSpec(m_size);
    const Ds4ButtonColors colors = currentColors();
    const double h = ds4Px(height());
    // The body is the control height centred in the widget, whatever the widget's height.
    const QRectF body(0, (QWidget::height() - h) / 2, width(), h);

    const double s = m_scale.value();
    // Scales about the body centre; an exact 1 skips the transform.
    if (s != 1.0) {
        p.translate(body.center());
        p.scale(s, s);
        p.translate(-body.center());
    }
    paintDecoration(p, body, m_box.current());

    const QFont font = buttonFont(m_kind, m_size);
    const QStringList caps = ds4KeycapLabels(m_shortcut);
    const Ds4KeycapSize capSize = capSizeFor(m_size);
    const QSizeF capsSize = ds4KeycapsSize(caps, capSize);
    const double lead = m_busy ? ds4Px(buttonMetrics(m_size).spinner) : (m_icon ? ds4Px(spec.iconSize) : 0);
    const double g = ds4Px(gap());
    const double labelW = std::ceil(ds4TextWidth(font, m_label));
    const double capsW = caps.isEmpty() ? 0 : g + ds4Px(2) + capsSize.width();

    double left, right;
    // Expanding buttons start 2 inside the padding and stop 6 from the right edge, and their label
    // takes all remaining width; fixed ones pad both sides equally.
    if (m_expand) {
        left = ds4Px(padding() - 2);
        right = width() - ds4Px(6);
    } else {
        left = ds4Px(padding());
        right = width() - ds4Px(padding());
    }
    const double avail = right - left;
    const double leadW = lead > 0 ? lead + (m_label.isEmpty() ? 0 : g) : 0;
    // The label is clipped to the space left after lead and keycaps, and never below zero.
    double shownLabelW = std::max(0.0, std::min(labelW, avail - leadW - capsW));
    if (m_expand)
        shownLabelW = std::max(0.0, avail - leadW - capsW);
    // Fixed content is centred: 100 px available for 64 px of content starts 18 px past left.
    double x = m_expand ? left : left + std::max(0.0, (avail - (leadW + shownLabelW + capsW)) / 2);
    const double cy = body.center().y();

    if (m_busy) {
        QColor track = colors.label;
        // The spinner track is the label colour at 25 % alpha.
        track.setAlphaF(0.25f);
        ds4PaintSpinner(p, QRectF(x, cy - lead / 2, lead, lead), colors.label, track, m_spinAngle);
    } else if (m_icon) {
        paintDs4Glyph(p, QRectF(x, cy - lead / 2, lead, lead), m_icon, colors.label);
    }
    x += leadW;
    ds4PaintText(p, QRectF(x, body.top(), shownLabelW, h), m_label, font, colors.label);
    x += shownLabelW;
    if (!caps.isEmpty()) {
        x += g + ds4Px(2);
        Ds4KeycapStyle style;
        style.size = capSize;
        style.onFill = keycapsOnFill();
        // Keycaps take the label colour on a strong fill, quaternary text when enabled otherwise,
        // and the style's default colour when disabled.
        if (style.onFill)
            style.color = colors.label;
        else if (drawnState().enabled)
            style.color = c.textQuaternary.color();
        ds4PaintKeycaps(p, {x, cy - capsSize.height() / 2}, caps, style, c, colors.label);
    }
}

// --- Ds4IconButton ---

Ds4IconButton::Ds4IconButton(char16_t glyph, const QString &tooltip, QWidget *parent)
    : Ds4Pressable(parent), m_glyph(glyph), m_box([this] { update(); })
{
    setObjectName(QStringLiteral("ds4-icon-button-body"));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &Ds4Pressable::pressStateChanged, this, [this] {
        // The radius comes from the size spec on each re-target.
        m_box.setTarget({currentBackground(), Qt::transparent, 0, ds4ControlSpec(m_size).radius});
    });
    m_box.setTarget({currentBackground(), Qt::transparent, 0, ds4ControlSpec(m_size).radius});
}

void Ds4IconButton::setGlyph(char16_t glyph)
{
    m_glyph = glyph;
    update();
}

void Ds4IconButton::setSelected(std::optional<bool> selected)
{
    m_selected = selected;
    refresh();
}

void Ds4IconButton::setIconSize(std::optional<double> size)
{
    m_iconSize = size;
    update();
}

void Ds4IconButton::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void Ds4IconButton::setSize(Ds4ControlSize size)
{
    m_size = size;
    updateGeometry();
    refresh();
}

QColor Ds4IconButton::currentBackground() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4PressState s = pressState();
    // Precedence: disabled, then selected, pressed, hovered, focused; a button with none of these
    // stays transparent.
    if (!s.enabled)
        return Qt::transparent;
    if (m_selected.value_or(false))
        return c.accentSubtle;
    if (s.pressed)
        return c.fillPressed;
    if (s.hovered)
        return c.fillHover;
    if (s.focused)
        return c.fill;
    return Qt::transparent;
}

QColor Ds4IconButton::currentIconColor() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    if (!pressState().enabled)
        return c.textQuaternary;
    if (m_selected.value_or(false))
        return c.accentText;
    // A custom colour applies only when enabled and not selected.
    return m_color.value_or(c.textSecondary.color());
}

QSize Ds4IconButton::sizeHint() const
{
    const int side = int(std::ceil(ds4Px(ds4ControlSpec(m_size).height)));
    return {side, side};
}

void Ds4IconButton::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4ControlSpec &spec = ds4ControlSpec(m_size);
    const double side = ds4Px(spec.height);
    // A square of the control height, centred in the widget whatever its shape.
    const QRectF body((width() - side) / 2, (height() - side) / 2, side, side);
    paintDecoration(p, body, m_box.current());
    const double icon = ds4Px(m_iconSize.value_or(spec.iconSize));
    paintDs4Glyph(p, QRectF(body.center().x() - icon / 2, body.center().y() - icon / 2, icon, icon), m_glyph,
                  currentIconColor());
}

// --- Ds4CapsuleButton ---

Ds4CapsuleButton::Ds4CapsuleButton(const QString &label, char16_t glyph, QWidget *parent)
    : Ds4Pressable(parent), m_label(label), m_glyph(glyph), m_box([this] { update(); })
{
    setObjectName(QStringLiteral("ds4-capsule-button"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto sync = [this] {
        const Ds4Colors &c = ds4ColorsOf(this);
        const Ds4PressState s = pressState();
        // Selection outranks press and hover, and the box is always a pill.
        const QColor bg = m_selected  ? c.accentSubtle.color()
                          : s.pressed ? c.fillPressed.color()
                          : s.hovered ? c.fillHover.color()
                                      : QColor(Qt::transparent);
        m_box.setTarget({bg, Qt::transparent, 0, kDs4Pill});
    };
    connect(this, &Ds4Pressable::pressStateChanged, this, sync);
    sync();
}

void Ds4CapsuleButton::setSelected(bool selected)
{
    m_selected = selected;
    refresh();
}

QSize Ds4CapsuleButton::sizeHint() const
{
    const QFont f = ds4Font(Ds4Type::body, 500);
    // Left pad 10, icon 20, gap 6 and right pad 12, plus the label width.
    const double w = ds4Px(10 + 20 + 6 + 12) + std::ceil(ds4TextWidth(f, m_label));
    return {int(std::ceil(w)), int(std::ceil(ds4Px(32)))};
}

void Ds4CapsuleButton::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(32);
    const QRectF body(0, (height() - h) / 2, width(), h);
    paintDecoration(p, body, m_box.current());
    const double icon = ds4Px(20);
    double x = ds4Px(10);
    paintDs4Glyph(p, QRectF(x, body.center().y() - icon / 2, icon, icon), m_glyph,
                  m_selected ? c.accentText : c.textSecondary);
    x += icon + ds4Px(6);
    ds4PaintText(p, QRectF(x, body.top(), width() - x - ds4Px(12), h), m_label, ds4Font(Ds4Type::body, 500),
                 m_selected ? c.accentText : c.text);
}

// --- Ds4DoneButton ---

Ds4DoneButton::Ds4DoneButton(QWidget *parent) : Ds4Pressable(parent), m_box([this] { update(); })
{
    setObjectName(QStringLiteral("ds4-done-button"));
    setAccessibleName(QStringLiteral("Done"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto sync = [this] {
        const Ds4Colors &c = ds4ColorsOf(this);
        const Ds4PressState s = pressState();
        // Disabled shows the plain fill instead of the accent.
        const QColor bg = !s.enabled ? c.fill : s.pressed ? c.accentPressed : s.hovered ? c.accentHover : c.accent;
        m_box.setTarget({bg, Qt::transparent, 0, kDs4Pill});
    };
    connect(this, &Ds4Pressable::pressStateChanged, this, sync);
    sync();
}

QSize Ds4DoneButton::sizeHint() const
{
    const QFont f = ds4Font(Ds4Type::body, 600);
    const QStringList caps = keycaps();
    // Reads keycaps()[0] and [1], so keycaps() must return at least two entries.
    const double w = ds4Px(18) + std::ceil(ds4TextWidth(f, QStringLiteral("Done"))) + ds4Px(8) +
                     ds4KeycapSize(caps[0], Ds4KeycapSize::regular).width() + ds4Px(2) +
                     ds4KeycapSize(caps[1], Ds4KeycapSize::regular).width() + ds4Px(12);
    return {int(std::ceil(w)), int(std::ceil(ds4Px(36)))};
}

void Ds4DoneButton::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(36);
    const QRectF body(0, (height() - h) / 2, width(), h);
    paintDecoration(p, body, m_box.current());
    const QColor fg = state.enabled ? QColor(Qt::white) : c.textQuaternary.color();
    const QFont f = ds4Font(Ds4Type::body, 600);
    double x = ds4Px(18);
    const double tw = std::ceil(ds4TextWidth(f, QStringLiteral("Done")));
    ds4PaintText(p, QRectF(x, body.top(), tw, h), QStringLiteral("Done"), f, fg);
    x += tw + ds4Px(8);
    Ds4KeycapStyle style;
    style.onFill = state.enabled;
    style.color = fg;
    // Each keycap is drawn separately, centred on its own height, with 2 between them.
    for (const QString &cap : keycaps()) {
        const QSizeF s = ds4KeycapSize(cap, Ds4KeycapSize::regular);
        ds4PaintKeycaps(p, {x, body.center().y() - s.height() / 2}, {cap}, style, c, fg);
        x += s.width() + ds4Px(2);
    }
}

// --- TavixButton ---

TavixButton::TavixButton(char16_t glyph, double height, const QColor &hoverColor, QWidget *parent)
    : Ds4Pressable(parent), m_glyph(glyph), m_height(height), m_hover(hoverColor), m_fade(120, [this] { update(); })
{
    setObjectName(QStringLiteral("tavix-button"));
    setToolTip(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_fade.setCurve(Ds4Cubic::easeOutCubic());
    connect(this, &Ds4Pressable::pressStateChanged, this, [this] {
        const bool hovered = pressState().hovered;
        // A fade is started only when not already heading that way and not already at its end, so
        // repeated state changes mid-fade keep its progress; forward and reverse continue from the
        // current value.
        if (hovered && m_fade.status() != Ds4Timeline::Status::forward && m_fade.value() < 1)
            m_fade.forward();
        else if (!hovered && m_fade.status() != Ds4Timeline::Status::reverse && m_fade.value() > 0)
            m_fade.reverse();
    });
}

QColor TavixButton::currentBackground() const
{
    // The background blends from transparent to the hover colour along the eased fade value.
    return ds4LerpColor(Qt::transparent, m_hover, m_fade.curvedValue());
}

QSize TavixButton::sizeHint() const
{
    return {int(std::ceil(ds4Px(46))), int(std::ceil(ds4Px(m_height)))};
}

void TavixButton::paintControl(QPainter &p, const Ds4PressState &)
{
    // Fills the whole widget rect, with no rounded box or animated decoration.
    p.fillRect(rect(), currentBackground());
    const double icon = ds4Px(16);
    paintDs4Glyph(p, QRectF(width() / 2.0 - icon / 2, height() / 2.0 - icon / 2, icon, icon), m_glyph, Qt::white);
}

TavixWindowButton::TavixWindowButton(char16_t glyph, bool isClose, double height, QWidget *parent)
    : TavixButton(glyph, height, QColor::fromRgba(isClose ? 0xFFD34A4A : 0xFF1A2029), parent)
{}

} // namespace tavix::ds4

/*
 * Draws colour swatches, the colour well control and the popover of presets it opens. A tap on the
 * well reaches activate(), which opens the popover through showDs4ColorPopover. A grid cell or the
 * hex entry calls onChosen, which closes the route with the colour, and the route's close callback
 * passes it to applyPicked, which keeps or drops alpha and reports through onChanged. The opacity
 * field changes only the alpha and reports through onChanged as well. sizeHint, resizeEvent and
 * paintControl each compute the same scaled metrics, so a change to one must be matched in the
 * others.
 */
#include "ds4/color_well.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tavix::ds4 {

// --- Ds4ColorSwatch ---

Ds4ColorSwatch::Ds4ColorSwatch(const QColor &color, double size, QWidget *parent)
    : QWidget(parent), m_color(color), m_size(size)
{
    setObjectName(QStringLiteral("ds4-color-swatch"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
}

void Ds4ColorSwatch::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize Ds4ColorSwatch::sizeHint() const
{
    // Rounded up so a fractional scaled size never clips the square; a 13.5 px size gives a 14 px
    // hint.
    const int s = int(std::ceil(ds4Px(m_size)));
    return {s, s};
}

namespace {
void paintSwatch(QPainter &p, const QRectF &r, const QColor &color, const Ds4Colors &c)
{
    // Alpha is forced to full so a translucent colour still shows its whole hue against any
    // background.
    QColor opaque = color;
    opaque.setAlpha(255);
    ds4PaintBox(p, r, ds4Px(4), opaque, c.border, ds4Px(1));
}
} // namespace

void Ds4ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double s = ds4Px(m_size);
    paintSwatch(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), m_color, ds4ColorsOf(this));
}

// --- Ds4ColorPopover ---

namespace {

// One preset: a 24 px square of its colour, 2 px accent outline when current.
class SwatchCell : public Ds4Pressable {
public:
    SwatchCell(QRgb color, bool current, QWidget *parent) : Ds4Pressable(parent), m_color(color), m_current(current)
    {
        // Eight zero-padded lower-case hex digits of the ARGB; swatch() builds its lookup key the
        // same way, so the two formats must stay identical.
        setObjectName(QStringLiteral("ds4-color-swatch-%1").arg(color, 8, 16, QLatin1Char('0')));
        setAccessibleName(QLatin1Char('#') + ds4HexOf(QColor::fromRgba(color)));
        ds4SetFixedSize(this, {24, 24});
    }

protected:
    double focusRadius() const override { return 6; }
    void paintControl(QPainter &p, const Ds4PressState &) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        ds4PaintBox(p, QRectF(rect()), ds4Px(6), QColor::fromRgba(m_color), m_current ? c.accent : c.border,
                    ds4Px(m_current ? 2 : 1));
    }

private:
    QRgb m_color;
    bool m_current;
};

} // namespace

Ds4ColorPopover::Ds4ColorPopover(const QColor &current, const QList<QRgb> &swatches, QWidget *parent)
    : QWidget(parent), m_current(current), m_hex(new Ds4Editor(this)), m_hexRing(new Ds4FocusRing(m_hex))
{
    setObjectName(QStringLiteral("ds4-color-popover"));
    ds4Watch(this);
    for (QRgb s : swatches) {
        // Marked current only on exact QColor equality, alpha included, so a current colour that
        // is not fully opaque matches no opaque preset.
        auto *cell = new SwatchCell(s, QColor::fromRgba(s) == current, this);
        // The colour is captured by value, so each cell reports its own preset.
        cell->setOnTap([this, s] {
            if (onChosen)
                onChosen(QColor::fromRgba(s));
        });
        m_cells << cell;
    }
    m_hex->setObjectName(QStringLiteral("ds4-color-hex"));
    m_hex->setPlaceholderText(QStringLiteral("RRGGBB"));
    m_hex->setText(ds4HexOf(current));
    ds4OnScale(m_hex, [this] { m_hex->setFont(ds4Font(Ds4Type::mono)); });
    m_hexRing->setRadius(7);
    // The ring follows the editor's focus; update() repaints the popover around it.
    m_hex->onFocusChange = [this](bool focused) {
        m_hexRing->setFocused(focused);
        update();
    };
    connect(m_hex, &QLineEdit::returnPressed, this, [this] {
        // An invalid entry keeps the popover open.
        if (const auto parsed = ds4ParseHex(m_hex->text()); parsed && onChosen)
            onChosen(*parsed);
    });
    // Starts at the popover width less 14 (6 padding and a 1 px border on each side), so
    // layoutCells has a real width before the first resize.
    resize(int(ds4Px(kWidth - 14)), 100);
    layoutCells();
}

Ds4Pressable *Ds4ColorPopover::swatch(QRgb argb) const
{
    return findChild<Ds4Pressable *>(QStringLiteral("ds4-color-swatch-%1").arg(argb, 8, 16, QLatin1Char('0')));
}

void Ds4ColorPopover::layoutCells()
{
    const double pad = ds4Px(6), cell = ds4Px(24), gap = ds4Px(6);
    const double avail = width() - 2 * pad;
    double x = pad, y = pad;
    for (Ds4Pressable *c : m_cells) {
        // Wraps once the next cell would cross the right padding; the 0.5 absorbs scaled-size
        // rounding. At scale 1 and width 218, cells sit at x 6, 36 … 186 (186 + 24 = 210 ≤ 212.5),
        // giving seven per row.
        if (x + cell > pad + avail + 0.5) {
            x = pad;
            y += cell + gap;
        }
        c->move(int(x), int(y));
        x += cell + gap;
    }
}

double Ds4ColorPopover::gridBottom() const
{
    // Rows of the grid at the width the content is laid out at (its hint
    // before it has one).
    const double pad = ds4Px(6), cell = ds4Px(24), gap = ds4Px(6);
    // Before a usable width exists, the same 218 design-unit width that the constructor and
    // sizeHint use is assumed.
    const double w = width() > 2 * pad + cell ? width() : ds4Px(kWidth - 14);
    // Same fit rule as layoutCells: (218 − 12 + 6 + 0.5) / 30 = 7.08 gives seven per row, so
    // fourteen swatches need two rows and the grid ends at 6 + 48 + 6 = 60.
    const int perRow = std::max(1, int(std::floor((w - 2 * pad + gap + 0.5) / (cell + gap))));
    const int rows = (int(m_cells.size()) + perRow - 1) / perRow;
    // With no swatches, only the top padding remains above the hex row.
    return rows == 0 ? pad : pad + rows * cell + (rows - 1) * gap;
}

QSize Ds4ColorPopover::sizeHint() const
{
    // The surface pads by 6 and draws a 1 px border around this content.
    return {int(ds4Px(kWidth - 14)), int(std::ceil(gridBottom() + ds4Px(10 + 28 + 6)))};
}

void Ds4ColorPopover::resizeEvent(QResizeEvent *)
{
    layoutCells();
    const double top = gridBottom() + ds4Px(10);
    // The editor starts after the row's 6 padding, its 8 inset, the painted "#" and a 4 gap, so
    // typed text never overlaps the "#".
    const double left = ds4Px(6 + 8) + std::ceil(ds4TextWidth(ds4Font(Ds4Type::mono), QStringLiteral("#"))) + ds4Px(4);
    m_hex->setGeometry(QRectF(left, top, width() - left - ds4Px(6 + 8), ds4Px(28)).toRect());
}

void Ds4ColorPopover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Ds4Colors &c = ds4ColorsOf(this);
    const QRect e = m_hex->geometry();
    // The row behind the editor takes its top and height from the editor's geometry, so it depends
    // on resizeEvent having placed the editor first.
    const QRectF row(ds4Px(6), e.top(), width() - ds4Px(12), e.height());
    ds4PaintBox(p, row, ds4Px(7), c.fill);
    ds4PaintText(p, QRectF(row.left() + ds4Px(8), row.top(), ds4Px(20), row.height()), QStringLiteral("#"),
                 ds4Font(Ds4Type::mono), c.textTertiary);
}

Ds4OverlayRoute *showDs4ColorPopover(QWidget *caller, const QRect &anchorGlobal, const QColor &current,
                                     const QList<QRgb> &swatches, std::function<void(std::optional<QColor>)> done)
{
    // Set inside the builder and used after the call, so the builder must already have run when
    // showDs4Popover returns.
    Ds4ColorPopover *content = nullptr;
    auto *route = showDs4Popover(
        caller, anchorGlobal,
        [&](Ds4OverlayRoute &r) {
            content = new Ds4ColorPopover(current, swatches);
            content->onChosen = [&r](const QColor &c) { r.close(c); };
            return content;
        },
        QStringLiteral("Colour"),
        [done = std::move(done)](const QVariant &result) {
            // An invalid result means the popover closed without a choice and becomes nullopt.
            if (done)
                done(result.isValid() ? std::optional<QColor>(result.value<QColor>()) : std::nullopt);
        },
        std::nullopt, Ds4ColorPopover::kWidth);
    // The hex entry has the focus when the popover opens.
    content->hexEditor()->setFocus(Qt::PopupFocusReason);
    content->hexEditor()->selectAll();
    return route;
}

// --- Ds4ColorWell ---

Ds4ColorWell::Ds4ColorWell(const QColor &color, QWidget *parent)
    : Ds4Pressable(parent), m_color(color), m_alpha(new Ds4NumberField(QString(), this))
{
    setObjectName(QStringLiteral("ds4-color-well"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([] {}); // the well opens its popover in activate()
    m_alpha->setUnit(QStringLiteral("%"));
    m_alpha->setRange(0, 100);
    m_alpha->setCompact(true);
    m_alpha->onChanged = [this](double v) {
        QColor c = m_color;
        // Percent to 0–255: 50 gives lround(127.5) = 128; the clamp keeps out-of-range input
        // within a byte.
        c.setAlpha(std::clamp(int(std::lround(v * 2.55)), 0, 255));
        m_color = c;
        m_alpha->setValue(v);
        update();
        if (onChanged)
            onChanged(c);
    };
    m_alpha->hide();
    sync();
}

void Ds4ColorWell::sync()
{
    // The percent field is shown only with alpha on and not in swatch-only mode.
    m_alpha->setVisible(m_showAlpha && !m_swatchOnly);
    // The field shows alpha as a whole percent; an alpha of 128 (0.502) shows as 50.
    m_alpha->setValue(std::round(m_color.alphaF() * 100));
    setAccessibleName(m_label + QLatin1Char(' ') + ds4HexOf(m_color));
    // sizeHint depends on these flags, so layouts must be told that the geometry changed.
    updateGeometry();
    update();
}

void Ds4ColorWell::setColor(const QColor &color)
{
    m_color = color;
    sync();
}
void Ds4ColorWell::setShowAlpha(bool show)
{
    m_showAlpha = show;
    sync();
}
void Ds4ColorWell::setLabel(const QString &label)
{
    m_label = label;
    sync();
}
void Ds4ColorWell::setSwatchOnly(bool swatchOnly)
{
    m_swatchOnly = swatchOnly;
    sync();
}
void Ds4ColorWell::setCompact(bool compact)
{
    m_compact = compact;
    sync();
}

void Ds4ColorWell::applyPicked(const QColor &picked)
{
    QColor c = picked;
    // The popover's alpha is ignored: the well keeps its current alpha when showing opacity, and
    // is otherwise opaque.
    c.setAlpha(m_showAlpha ? m_color.alpha() : 255);
    m_color = c;
    sync();
    if (onChanged)
        onChanged(c);
}

void Ds4ColorWell::activate()
{
    // The well's own rectangle in global coordinates anchors the popover.
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    // The guard makes the close callback do nothing if the well is destroyed while the popover is
    // open.
    QPointer<Ds4ColorWell> self(this);
    m_popover = showDs4ColorPopover(this, anchor, m_color, m_swatches, [self](std::optional<QColor> c) {
        if (self && c)
            self->applyPicked(*c);
    });
    emit tapped();
}

QSize Ds4ColorWell::sizeHint() const
{
    const double h = ds4Px(m_compact ? 24 : 28);
    if (m_swatchOnly)
        return {int(std::ceil(h)), int(std::ceil(h))};
    // Two side paddings, the swatch and its gap, plus six "M"s in the mono font as room for the
    // widest hex text. At scale 1, non-compact, that is 16 + 16 + 8 plus the text width.
    double w = ds4Px(m_compact ? 6 : 8) * 2 + ds4Px(m_compact ? 14 : 16) + ds4Px(m_compact ? 6 : 8) +
               std::ceil(ds4TextWidth(ds4Font(Ds4Type::mono), QStringLiteral("MMMMMM")));
    if (m_showAlpha)
        w += ds4Px(6) + ds4Px(m_compact ? 72 : 76);
    return {int(std::ceil(w)), int(std::ceil(h))};
}

void Ds4ColorWell::resizeEvent(QResizeEvent *)
{
    const double w = ds4Px(m_compact ? 72 : 76);
    const double h = ds4Px(24);
    // The field is right-aligned at a 2 inset and centred vertically in the widget.
    m_alpha->setGeometry(QRectF(width() - ds4Px(m_compact ? 2 : 2) - w, (height() - h) / 2, w, h).toRect());
}

void Ds4ColorWell::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double h = ds4Px(m_compact ? 24 : 28);
    // The box keeps the control height and is centred vertically when the widget is taller.
    const QRectF box(0, (height() - h) / 2, width(), h);
    const double radius = ds4Px(m_compact ? 6 : 7);
    if (m_swatchOnly) {
        ds4PaintBox(p, box, radius, state.hovered ? c.fillHover : c.fill);
        const double s = ds4Px(16);
        paintSwatch(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), m_color, c);
        return;
    }
    // The hover fill is blended over surfaceAlt, giving an opaque colour rather than a translucent
    // overlay.
    const QColor fill = state.hovered ? ds4BlendOver(c.fillHover, c.surfaceAlt) : c.surfaceAlt.color();
    ds4PaintBox(p, box, radius, fill);
    double x = ds4Px(m_compact ? 6 : 8);
    const double s = ds4Px(m_compact ? 14 : 16);
    paintSwatch(p, QRectF(x, box.center().y() - s / 2, s, s), m_color, c);
    x += s + ds4Px(m_compact ? 6 : 8);
    const QFont mono = ds4Font(Ds4Type::mono);
    // The text box is as wide as the space sizeHint reserved, so the hex text never runs into the
    // opacity field.
    ds4PaintText(p, QRectF(x, box.top(), std::ceil(ds4TextWidth(mono, QStringLiteral("MMMMMM"))), h), ds4HexOf(m_color),
                 mono, c.text);
}

} // namespace tavix::ds4

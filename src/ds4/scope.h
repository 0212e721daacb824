#pragma once
// Where a control finds its theme, and the small painting helpers every
// control shares.
//
// ds4ThemeOf(widget) returns the theme of the nearest Ds4Scope above the
// widget, else the application-wide theme of Ds4Environment. A Ds4Scope also
// gives its subtree a QPalette of the theme (ds4Palette), so stock Qt pieces
// inside it (editors, scroll bars) use the same roles. Pop-ups are windows of
// their own: they wrap their content in a Ds4Scope built from the caller's
// theme so they keep the caller's appearance.
#include "ds4/environment.h"

#include <QLabel>
#include <QMarginsF>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;
class QLayout;
class QSpacerItem;

namespace tavix::ds4 {

class Ds4Scope : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Scope(const Ds4Theme &theme, QWidget *parent = nullptr);
    const Ds4Theme &theme() const { return m_theme; }
    // Repaints the subtree when the theme changes.
    void setTheme(const Ds4Theme &theme);
    // Fills its background with `canvas` when set (off by default).
    void setPaintsCanvas(bool on);
    // True when a Ds4Scope lies above `widget` (or is `widget`).
    static bool contains(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ds4Theme m_theme;
    bool m_paintsCanvas = false;
};

const Ds4Theme &ds4ThemeOf(const QWidget *widget);

// A colour role of the theme (for widgets that keep "which role", not a colour,
// so they follow the appearance of whatever scope they end up in).
using Ds4Role = Ds4Argb Ds4Colors::*;
inline const Ds4Colors &ds4ColorsOf(const QWidget *widget)
{
    return ds4ThemeOf(widget).colors();
}

// A label whose text colour is a role of the theme it is drawn in.
class Ds4Label : public QLabel {
    Q_OBJECT
public:
    // A font given as such stays as it is; a font spec follows the scale.
    Ds4Label(const QString &text, const QFont &font, Ds4Role role, QWidget *parent = nullptr);
    Ds4Label(const QString &text, const Ds4FontSpec &font, Ds4Role role, QWidget *parent = nullptr);
    // A fixed colour instead of the role.
    void setFixedColor(std::optional<QColor> color);
    // The font of a type-ramp style (see ds4Font), made again whenever the
    // design scale changes.
    void setTextStyle(const Ds4FontSpec &font);
    // Wrapped text never lays out wider than the label's maximum width, even
    // when a layout asks for the height at a wider cell.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ds4Role m_role;
    std::optional<QColor> m_fixed;
    std::optional<Ds4FontSpec> m_spec;
};

// Repaints and re-measures `widget` whenever the environment's theme or scale
// changes. Every design-system control calls it once in its constructor.
void ds4Watch(QWidget *widget);

// --- metrics that follow the design scale ---
// Every length of the design system is in design units and becomes pixels
// through ds4Px at the current scale (the shell zoom). Lengths that layouts and
// fixed sizes hold are applied by the helpers below: now, and again whenever
// the scale changes, for as long as `context` (the widget or layout) lives.
// Hairlines (1 px borders and dividers) stay one pixel at every scale.

// Design units to whole pixels (rounded to the nearest).
int ds4PxRound(double designUnits);
// Design units to whole pixels, never less than the exact value (for boxes
// that must hold text or a glyph).
int ds4PxCeil(double designUnits);
// A stroke width in pixels: hairlines (1 or less) stay as they are, wider
// strokes scale.
double ds4StrokePx(double designWidth);
// Calls `apply` now and again after every scale (or theme) change.
void ds4OnScale(QObject *context, std::function<void()> apply);
void ds4SetFixedSize(QWidget *widget, QSizeF designSize);
void ds4SetFixedWidth(QWidget *widget, double designWidth);
void ds4SetFixedHeight(QWidget *widget, double designHeight);
void ds4SetMaximumWidth(QWidget *widget, double designWidth);
void ds4SetMinimumWidth(QWidget *widget, double designWidth);
// Contents margins and spacing of a layout.
void ds4SetLayoutMetrics(QLayout *layout, const QMarginsF &designMargins, double designSpacing = 0);
// Spacing between two items of a box layout (its direction's length).
QSpacerItem *ds4AddSpacing(QBoxLayout *layout, double designUnits);

// --- painting helpers (all lengths in pixels) ---

// A rounded rectangle; a radius of 9999 or more (or more than half the short
// side) gives a pill.
QPainterPath ds4RoundedPath(const QRectF &rect, double radiusPx);
// Fills `rect` and strokes an inside border of `borderWidthPx` when > 0.
void ds4PaintBox(QPainter &p, const QRectF &rect, double radiusPx, const QColor &fill,
                 const QColor &border = Qt::transparent, double borderWidthPx = 0);
// One line of text, elided at the right when too wide.
// NOTE: the text may overflow `rect` vertically (it is centred on it); what
// counts is that the widget leaves room for it, which tests check with the
// probe below.
void ds4PaintText(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
double ds4TextWidth(const QFont &font, const QString &text);

// What ds4PaintText reports to a probe (tests check that texts are whole).
struct Ds4PaintedText {
    QString text;
    QString shown; // after eliding
    // Where the glyphs' line box lands, and the part of the widget painted on
    // that its parents leave visible, both in that widget's coordinates (or
    // the paint device's when it is not a widget).
    QRectF rect;
    QRectF visible;
};
// Installs (or, with an empty function, removes) the probe. UI thread only.
void ds4SetPaintedTextProbe(std::function<void(const Ds4PaintedText &)> probe);
// The busy ring: a full 2 px circle in `track` and a quarter arc in `color`
// from `angleDeg` (0 = top) clockwise.
void ds4PaintSpinner(QPainter &p, const QRectF &square, const QColor &color, const QColor &track, double angleDeg);

} // namespace tavix::ds4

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
#include <QPainterPath>
#include <QWidget>
#include <optional>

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
    Ds4Label(const QString &text, const QFont &font, Ds4Role role, QWidget *parent = nullptr);
    // A fixed colour instead of the role.
    void setFixedColor(std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ds4Role m_role;
    std::optional<QColor> m_fixed;
};

// Repaints and re-measures `widget` whenever the environment's theme or scale
// changes. Every design-system control calls it once in its constructor.
void ds4Watch(QWidget *widget);

// --- painting helpers (all lengths in pixels) ---

// A rounded rectangle; a radius of 9999 or more (or more than half the short
// side) gives a pill.
QPainterPath ds4RoundedPath(const QRectF &rect, double radiusPx);
// Fills `rect` and strokes an inside border of `borderWidthPx` when > 0.
void ds4PaintBox(QPainter &p, const QRectF &rect, double radiusPx, const QColor &fill,
                 const QColor &border = Qt::transparent, double borderWidthPx = 0);
// One line of text, elided at the right when too wide.
void ds4PaintText(QPainter &p, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
double ds4TextWidth(const QFont &font, const QString &text);
// The busy ring: a full 2 px circle in `track` and a quarter arc in `color`
// from `angleDeg` (0 = top) clockwise.
void ds4PaintSpinner(QPainter &p, const QRectF &square, const QColor &color, const QColor &track, double angleDeg);

} // namespace tavix::ds4

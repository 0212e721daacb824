#pragma once
// The colour picker: Ds4ColorSwatch (a small square of a colour), Ds4ColorWell
// (swatch, hex text and optionally the opacity) and the popover of preset
// swatches with a hex entry that the well opens.
#include "ds4/color_values.h"
#include "ds4/popover.h"
#include "ds4/text_fields.h"

#include <QPointer>

namespace tavix::ds4 {

class Ds4ColorSwatch : public QWidget {
    Q_OBJECT
public:
    Ds4ColorSwatch(const QColor &color, double size, QWidget *parent = nullptr);
    void setColor(const QColor &color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_size;
};

// The popover's content: the swatch grid ("ds4-color-swatch-<argb hex>") and
// the hex row ("ds4-color-hex"). `onChosen` is called once with the choice.
class Ds4ColorPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 232;
    Ds4ColorPopover(const QColor &current, const QList<QRgb> &swatches, QWidget *parent = nullptr);
    std::function<void(const QColor &)> onChosen;
    Ds4Editor *hexEditor() const { return m_hex; }
    QSize sizeHint() const override;

    // The swatch keyed "ds4-color-swatch-<argb in lower-case hex>", if offered.
    Ds4Pressable *swatch(QRgb argb) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCells();
    double gridBottom() const;
    QColor m_current;
    QList<Ds4Pressable *> m_cells;
    Ds4Editor *m_hex;
    Ds4FocusRing *m_hexRing;
};

// Opens the colour popover (a ds4 popover 232 wide) anchored to `anchorGlobal`
// in `caller`'s window; `done` gets the chosen colour, or nothing when the
// popover is dismissed. Returns the popover's route.
Ds4OverlayRoute *showDs4ColorPopover(QWidget *caller, const QRect &anchorGlobal, const QColor &current,
                                     const QList<QRgb> &swatches, std::function<void(std::optional<QColor>)> done);

class Ds4ColorWell : public Ds4Pressable {
    Q_OBJECT
public:
    explicit Ds4ColorWell(const QColor &color, QWidget *parent = nullptr);
    std::function<void(const QColor &)> onChanged;
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setShowAlpha(bool show);
    void setLabel(const QString &label);
    void setSwatchOnly(bool swatchOnly);
    void setCompact(bool compact);
    void setSwatches(const QList<QRgb> &swatches) { m_swatches = swatches; }
    // The open popover's route, if any.
    Ds4OverlayRoute *popover() const { return m_popover; }
    Ds4NumberField *alphaField() const { return m_alpha; }
    // Applies a colour picked in the popover (alpha kept when showAlpha, else opaque).
    void applyPicked(const QColor &picked);
    QSize sizeHint() const override;

protected:
    void activate() override;
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return m_compact ? 6 : 7; }
    void resizeEvent(QResizeEvent *event) override;

private:
    void sync();
    QColor m_color;
    bool m_showAlpha = false, m_swatchOnly = false, m_compact = false;
    QString m_label;
    QList<QRgb> m_swatches = ds4DefaultSwatches();
    Ds4NumberField *m_alpha;
    QPointer<Ds4OverlayRoute> m_popover;
};

} // namespace tavix::ds4

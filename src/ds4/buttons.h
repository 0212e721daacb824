#pragma once
// Buttons: the labelled Ds4Button (seven kinds, five sizes), the square
// Ds4IconButton, the pill Ds4CapsuleButton, Ds4DoneButton and the title-bar
// TavixButton / TavixWindowButton.
//
// All are Ds4Pressables: they draw from a Ds4PressState with colours of the
// theme's roles, animate background changes over 120 ms (Ds4DecorationAnimator)
// and wear the shared focus ring. Object names are the design keys
// ("ds4-button-body", "ds4-icon-button-body") so tests find them.
#include "ds4/keycaps.h"
#include "ds4/pressable.h"

namespace tavix::ds4 {

enum class Ds4ButtonKind { prominent, tinted, gray, plain, plainNeutral, destructive, destructiveQuiet };

// Background and label colour of a Ds4Button for a state (first matching rule
// of the design table wins).
struct Ds4ButtonColors {
    QColor background;
    QColor label;
};
Ds4ButtonColors ds4ButtonColors(const Ds4Colors &c, Ds4ButtonKind kind, bool selected, const Ds4PressState &state);

class Ds4Button : public Ds4Pressable {
    Q_OBJECT
public:
    explicit Ds4Button(const QString &label = {}, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setKind(Ds4ButtonKind kind);
    Ds4ButtonKind kind() const { return m_kind; }
    void setSize(Ds4ControlSize size);
    Ds4ControlSize size() const { return m_size; }
    void setIcon(char16_t glyph); // 0 = none
    void setShortcut(const QString &shortcut);
    void setSelected(bool selected);
    void setExpand(bool expand);
    // A busy button ignores input, keeps its resting colours and shows a
    // spinner in place of its icon.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setPaddingOverride(std::optional<double> padding);
    void setHeightOverride(std::optional<double> height);
    void setRadiusOverride(std::optional<double> radius);

    // What is drawn now (tests read these rather than pixels).
    Ds4ButtonColors currentColors() const;
    bool keycapsOnFill() const;
    double pressScale() const { return m_scale.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override;

private:
    Ds4PressState drawnState() const;
    double height() const;
    double radius() const;
    double padding() const;
    double gap() const;
    void syncMotion();

    QString m_label;
    Ds4ButtonKind m_kind = Ds4ButtonKind::gray;
    Ds4ControlSize m_size = Ds4ControlSize::medium;
    char16_t m_icon = 0;
    QString m_shortcut;
    bool m_selected = false;
    bool m_expand = false;
    bool m_busy = false;
    std::optional<double> m_paddingOverride, m_heightOverride, m_radiusOverride;
    Ds4DecorationAnimator m_box;
    Ds4Animator m_scale;
    Ds4Ticker m_spin;
    double m_spinStartMs = 0;
    double m_spinAngle = 0;
};

class Ds4IconButton : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4IconButton(char16_t glyph, const QString &tooltip, QWidget *parent = nullptr);
    void setGlyph(char16_t glyph);
    void setSelected(std::optional<bool> selected);
    void setIconSize(std::optional<double> size);
    void setColor(std::optional<QColor> color);
    void setSize(Ds4ControlSize size);
    QColor currentBackground() const;
    QColor currentIconColor() const;
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return ds4ControlSpec(m_size).radius; }

private:
    char16_t m_glyph;
    std::optional<bool> m_selected;
    std::optional<double> m_iconSize;
    std::optional<QColor> m_color;
    Ds4ControlSize m_size = Ds4ControlSize::medium;
    Ds4DecorationAnimator m_box;
};

class Ds4CapsuleButton : public Ds4Pressable {
    Q_OBJECT
public:
    Ds4CapsuleButton(const QString &label, char16_t glyph, QWidget *parent = nullptr);
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return kDs4Pill; }

private:
    QString m_label;
    char16_t m_glyph;
    bool m_selected = false;
    Ds4DecorationAnimator m_box;
};

class Ds4DoneButton : public Ds4Pressable {
    Q_OBJECT
public:
    explicit Ds4DoneButton(QWidget *parent = nullptr);
    // The caps after "Done": the Linux form of the confirm shortcut.
    static QStringList keycaps() { return {QStringLiteral("Ctrl"), QStringLiteral("↩")}; }
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return kDs4Pill; }

private:
    Ds4DecorationAnimator m_box;
};

// The title-bar button: a 46 px wide rectangle whose background fades to the
// hover colour over 120 ms (ease-out cubic).
class TavixButton : public Ds4Pressable {
    Q_OBJECT
public:
    TavixButton(char16_t glyph, double height, const QColor &hoverColor, QWidget *parent = nullptr);
    char16_t glyph() const { return m_glyph; }
    void setGlyph(char16_t glyph)
    {
        m_glyph = glyph;
        update();
    }
    QColor currentBackground() const;
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;

private:
    char16_t m_glyph;
    double m_height;
    QColor m_hover;
    Ds4Timeline m_fade;
};

// Close buttons hover red (#FFD34A4A), the others #FF1A2029.
class TavixWindowButton : public TavixButton {
    Q_OBJECT
public:
    TavixWindowButton(char16_t glyph, bool isClose, double height, QWidget *parent = nullptr);
};

} // namespace tavix::ds4

#pragma once
// Hold-to-confirm for actions that change what the audience sees at once.
//
// Ds4HoldButton confirms when held for one second (pointer, Space or Enter)
// while a fill sweeps across it, or, with allowDoublePress, when pressed again
// within one second of a first press (a "window" bar empties over what is left
// of that second). Dragging out, a pointer cancel or losing focus cancels. A
// parent can drive the same visuals (setHolding, setArmed) for a shortcut held
// elsewhere; such a hold never confirms by itself.
//
// States (State below): idle -> pressing (press) -> confirmed (hold completes,
// or a second press) -> idle (release); or pressing -> armed (early release
// with allowDoublePress) -> idle (arm timer, one second after the first press,
// or a cancel). Timers run on Ds4Environment's clock.
//
// Content lying over the sweeping fill is drawn in the fill's own content
// colour (onDanger on the red fill), the rest in the normal one, so the label
// stays readable at every point of the sweep.
//
// Ds4HoldChip is the passive version: a label chip with the same one-second fill.
#include "ds4/pressable.h"

#include "core/clock.h"

namespace tavix::ds4 {

class Ds4HoldButton : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHoldMs = 1000;
    explicit Ds4HoldButton(const QString &label, QWidget *parent = nullptr);
    ~Ds4HoldButton() override;

    std::function<void()> onConfirm;
    std::function<void()> onReleasedEarly;

    void setLabel(const QString &label);
    void setCaption(const QString &caption);
    void setAllowDoublePress(bool allow);
    void setQuiet(bool quiet);
    void setSize(Ds4ControlSize size);
    void setIcon(char16_t glyph);
    void setHint(const QString &hint); // accessibility hint ("Hold for 1 second")
    void setShortcut(const QString &shortcut);
    void setAlignStart(bool alignStart);
    void setActive(bool active);
    void setActiveLabel(const QString &label);
    void setHoldingLabel(const QString &label);
    void setArmedLabel(const QString &label);
    void setArmedCaption(const QString &caption);
    void setShowProgressBar(bool show);
    // Parent-driven visuals.
    void setHolding(bool holding);
    void setArmed(bool armed);

    // idle: nothing in progress. pressing: held, not yet confirmed. confirmed:
    // confirmed while the press is still down. armed: released early, waiting
    // for a second press.
    enum class State { idle, pressing, confirmed, armed };
    State state() const { return m_state; }

    // What is shown now.
    bool isPressing() const { return m_state == State::pressing || m_state == State::confirmed; }
    bool isArmedShown() const;
    double holdProgress() const { return m_hold.value(); }
    double windowProgress() const { return m_window.value(); }
    double progress() const;
    bool isPastHalf() const;
    QString shownLabel() const;
    QString shownCaption() const;
    QColor fillColor() const; // the sweeping bar ("ds4-hold-fill")
    QColor backgroundColor() const;
    QColor contentColor() const;       // label, icon and keycaps where the fill has not reached
    QColor contentColorOnFill() const; // the same where the fill lies under them

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void press();
    void release();
    void confirm();
    void disarm();
    void cancel();
    void cancelArmTimer();
    bool compact() const;
    bool armTimerRunning() const;
    void updateAccessibleName();
    double contentWidth() const;
    void paintContent(QPainter &p, const QRectF &box, bool overFill);

    QString m_label, m_caption, m_hint, m_shortcut, m_activeLabel, m_holdingLabel, m_armedLabel, m_armedCaption;
    bool m_allowDoublePress = false;
    bool m_quiet = false;
    bool m_alignStart = false;
    bool m_active = false;
    bool m_showProgressBar = false;
    bool m_holding = false;
    bool m_armed = false;
    Ds4ControlSize m_size = Ds4ControlSize::medium;
    char16_t m_icon = 0;

    Ds4Timeline m_hold;
    Ds4Timeline m_window;
    std::unique_ptr<core::Clock::Timer> m_armTimer;
    State m_state = State::idle;
    Ds4FocusRing *m_ring;
};

class Ds4HoldChip : public QWidget {
    Q_OBJECT
public:
    explicit Ds4HoldChip(const QString &label, QWidget *parent = nullptr);
    void setDanger(bool danger);
    // Runs the fill forward from 0 over one second when on; resets when off.
    void setHolding(bool holding);
    void setSemanticLabel(const QString &label);
    double holdProgress() const { return m_hold.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_danger = false;
    bool m_holding = false;
    Ds4Timeline m_hold;
};

} // namespace tavix::ds4

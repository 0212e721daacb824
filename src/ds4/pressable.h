#pragma once
// The press detector every clickable control is built on, and the shared
// keyboard focus ring.
//
// Ds4Pressable turns pointer and keyboard input into a Ds4PressState and
// repaints; subclasses draw from that state only. It activates on a click
// (press and release inside), on Space, Enter and numpad Enter without
// modifiers; key repeats of those keys are swallowed so holding a key fires
// once. A pressable without a tap handler is disabled: no hover or press
// feedback, arrow cursor, not focusable.
//
// Ds4FocusRing is a separate, pointer-transparent widget laid 4 px outside its
// target (a sibling above it), so the ring never changes the target's layout.
#include "ds4/animation.h"
#include "ds4/scope.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace tavix::ds4 {

struct Ds4PressState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
    bool enabled = true;
    bool operator==(const Ds4PressState &) const = default;
};

class Ds4FocusRing : public QWidget {
    Q_OBJECT
public:
    // Follows `target`'s geometry, visibility and parent.
    explicit Ds4FocusRing(QWidget *target);
    // Fades in over 120 ms (at once with reduced motion); disappears at once.
    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    // Corner radius of the target in design units; the ring's is 4 more
    // (a pill stays a pill).
    void setRadius(double designRadius);
    double ringRadius() const { return ds4IsPill(m_radius) ? kDs4Pill : m_radius + 4; }
    double opacity() const { return m_fade.curvedValue(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    QPointer<QWidget> m_target;
    bool m_focused = false;
    double m_radius = 0;
    Ds4Timeline m_fade;
};

class Ds4Pressable : public QWidget {
    Q_OBJECT
public:
    explicit Ds4Pressable(QWidget *parent = nullptr);

    // The action; an empty function disables the control.
    void setOnTap(std::function<void()> onTap);
    bool isInteractive() const { return bool(m_onTap) && m_interactive; }

    // Hovered, pressed and focused each and-ed with enabled.
    Ds4PressState pressState() const;
    // Pins the drawn state (previews and the gallery); nullopt follows input.
    void setDisplayState(std::optional<Ds4PressState> state);

    Ds4FocusRing *focusRing() const { return m_ring; }

signals:
    void tapped();
    void pressStateChanged();

protected:
    // Calls the tap handler and emits tapped(); override to add behaviour.
    virtual void activate();
    // The handler given to setOnTap (for subclasses that wrap the call).
    const std::function<void()> &tapHandler() const { return m_onTap; }
    // For controls whose interactivity depends on more than the handler (busy).
    void setInteractiveFlag(bool interactive);
    // Draw the control; `state` is pressState().
    virtual void paintControl(QPainter &p, const Ds4PressState &state) = 0;
    // Radius of the focus ring's target, design units.
    virtual double focusRadius() const { return 0; }

    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

    void refresh();

private:
    void updatePolicy();
    std::function<void()> m_onTap;
    bool m_interactive = true;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_focused = false;
    std::optional<Ds4PressState> m_display;
    Ds4FocusRing *m_ring;
};

// True for Space, Enter and numpad Enter without modifiers (the keypad flag aside).
bool ds4IsActivationKey(const QKeyEvent *event);

} // namespace tavix::ds4

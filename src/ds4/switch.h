#pragma once
// The on/off switch and the double-tap gate.
//
// Ds4SwitchTrack draws the 32 x 18 track and its 14 px knob, the knob sliding
// on the press spring (300 ms, bounce 0.1); Ds4Switch makes it a pressable
// whose tap reports the negated value. The settings toggle row paints the same
// track through ds4PaintSwitchTrack.
#include "ds4/pressable.h"

#include "core/clock.h"

namespace tavix::ds4 {

// Paints track and knob with the knob at `position` (0 left/off .. 1 right/on)
// inside `track` (32 x 18 design units, in px).
void ds4PaintSwitchTrack(QPainter &p, const QRectF &track, bool on, bool enabled, double position,
                         const Ds4Colors &colors);

class Ds4SwitchTrack : public QWidget {
    Q_OBJECT
public:
    explicit Ds4SwitchTrack(QWidget *parent = nullptr);
    void setValue(bool on);
    void setEnabledLook(bool enabled);
    bool value() const { return m_on; }
    double knobPosition() const { return m_position.value(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    bool m_enabled = true;
    Ds4Animator m_position;
};

class Ds4Switch : public Ds4Pressable {
    Q_OBJECT
public:
    explicit Ds4Switch(QWidget *parent = nullptr);
    void setValue(bool on);
    bool value() const { return m_on; }
    // Called with the negated value on a tap; an empty function disables.
    void setOnChanged(std::function<void(bool)> onChanged);
    double knobPosition() const { return m_position.value(); }
    QSize sizeHint() const override;

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override;
    double focusRadius() const override { return kDs4Pill; }

private:
    bool m_on = false;
    std::function<void(bool)> m_onChanged;
    Ds4Animator m_position;
};

// Tells a single tap from a double tap: tap() answers at once, true for the
// second tap within 275 ms of an arming tap. Lives with the tile that owns it.
class Ds4DoubleTapGate {
public:
    static constexpr std::int64_t kWindowMs = 275;
    explicit Ds4DoubleTapGate(core::Clock *clock = nullptr); // nullptr: the environment's clock
    bool tap();
    bool isArmed() const { return m_armed; }

private:
    core::Clock &clock() const;
    core::Clock *m_clock;
    bool m_armed = false;
    std::optional<std::int64_t> m_lastTapMs;
    std::unique_ptr<core::Clock::Timer> m_timer;
};

} // namespace tavix::ds4

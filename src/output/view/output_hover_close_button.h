#pragma once
// The round close button an output window shows in its top-right corner while
// the pointer moves over the window: it appears on movement, hides 3 s after
// the last one or when the pointer leaves, fades over 160 ms and takes no
// clicks while hidden. Pressing it asks to close the output (clicked()).
#include "core/clock.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <memory>

namespace tavix::output {

class OutputHoverCloseButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 36;
    static constexpr int kInset = 24;
    static constexpr int kHideAfterMs = 3000;
    static constexpr int kFadeMs = 160;

    OutputHoverCloseButton(core::Clock &clock, QWidget *parent);

    // The pointer moved inside the window: show, and hide 3 s from now.
    void pointerMoved();
    // The pointer left the window: hide now.
    void pointerLeft();
    // Where the button is heading (the fade may still run).
    bool isShown() const { return m_shown; }
    qreal opacity() const { return m_opacity; }
    // Places the button in the corner of a window of this width.
    void placeIn(int windowWidth);

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // A hidden button takes no presses, whoever delivers them.
    bool hitButton(const QPoint &pos) const override { return m_shown && QAbstractButton::hitButton(pos); }

private:
    void setShown(bool shown);

    core::Clock &m_clock;
    std::unique_ptr<core::Clock::Timer> m_hideTimer;
    QVariantAnimation m_fade;
    bool m_shown = false;
    qreal m_opacity = 0.0;
};

} // namespace tavix::output

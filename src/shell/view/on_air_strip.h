#pragma once
// The on-air strip: a 24 px bar across the top of the operator window while
// something is live (a live frame or a live slide id), saying what is live,
// where it is in the open presentation, for how long the output has been on
// air without a break, and which outputs carry it. It takes no room and shows
// nothing otherwise.
//
// The clock advances on the production runtime's one-second tick; going from
// one live slide to the next keeps counting. The strip reports the height it
// pushes the window's title-bar area down by (topInsetChanged: 24 while shown,
// 0 when hidden, once per change and only after the frame that changed it).
// On Linux the window's own buttons sit in the toolbar below the strip, so
// the layout moves them and nothing needs to listen.
//
// Threads: UI thread only.
#include "shell/on_air_state.h"
#include "shell/view/shell_view_context.h"

#include <QWidget>
#include <optional>

namespace tavix::ds4 {
class Ds4OnAirBar;
}

namespace tavix::shell {

class Ds4OnAirStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 24;
    explicit Ds4OnAirStrip(const ShellViewContext &context, QWidget *parent = nullptr);

    ds4::Ds4OnAirBar *bar() const { return m_bar; }
    const OnAirLabels &labels() const { return m_labels; }
    QString elapsedText() const { return m_elapsed; }
    QString outputsText() const { return m_outputs; }
    std::optional<double> lastInset() const { return m_lastInset; }

signals:
    void topInsetChanged(double inset);

private:
    void rebuild();
    void reportInset(double inset);

    ShellViewContext m_context;
    ds4::Ds4OnAirBar *m_bar;
    OnAirClock m_clock;
    OnAirLabels m_labels;
    QString m_elapsed;
    QString m_outputs;
    std::optional<double> m_lastInset;
};

} // namespace tavix::shell

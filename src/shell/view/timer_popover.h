#pragma once
// The timer popover of the toolbar's stage tools: the countdown shown on the
// stage display, with its presets (2, 5, 10, 15, 25 and 45 minutes), Reset,
// the time left and Start / Pause. It drives the production runtime's
// countdown and nothing else; presets cannot be chosen while it runs.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QWidget>

namespace tavix::ds4 {
class Ds4Button;
class Ds4Label;
class Ds4Pressable;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4TimerPopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPresetMinutes[] = {2, 5, 10, 15, 25, 45};
    explicit Ds4TimerPopover(const ShellViewContext &context, QWidget *parent = nullptr);

    ds4::Ds4Pressable *presetRow(int minutes) const;
    ds4::Ds4Button *startButton() const { return m_start; }
    ds4::Ds4Button *resetButton() const { return m_reset; }
    QString remainingText() const;

private:
    void sync();

    ShellViewContext m_context;
    QList<ds4::Ds4Pressable *> m_rows;
    ds4::Ds4Button *m_reset = nullptr;
    ds4::Ds4Label *m_remaining = nullptr;
    ds4::Ds4Button *m_start = nullptr;
};

} // namespace tavix::shell

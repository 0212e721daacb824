/*
 * Builds the timer popover and keeps it in step with the production runtime's countdown. The
 * constructor lays out a header, one PresetRow per entry of kPresetMinutes, a divider and a footer
 * with Reset, the remaining time and a Start/Pause button. sync is connected to the runtime's
 * changed signal and also run once at construction. It works out from state().timer which preset
 * is marked, which taps are live, the remaining time text and what the start button says and does.
 * Every action goes to m_context.production.
 */
#include "shell/view/timer_popover.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/popover.h"
#include "ds4/rows.h"
#include "live/production_runtime.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// One preset: the check when chosen, "<n> min" and its countdown text.
class PresetRow final : public Ds4Pressable {
public:
    // The object name carries the minute count, and presetRow finds a row by that name.
    explicit PresetRow(int minutes) : m_minutes(minutes)
    {
        setObjectName(QStringLiteral("ds4-timer-preset-%1").arg(minutes));
        setAccessibleName(QStringLiteral("%1 minutes").arg(minutes));
        ds4SetFixedHeight(this, 28);
        m_bar = new Ds4SelectedBar(this);
        m_bar->hide();
    }
    // The selected bar follows the flag, and the row repaints to show or hide its check and bold
    // label.
    void setSelected(bool selected)
    {
        m_selected = selected;
        m_bar->setVisible(selected);
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool enabled = isInteractive();
        if (enabled && state.hovered)
            ds4PaintBox(p, QRectF(rect()), ds4Px(Ds4Popover::itemRadius()), c.fillHover);
        const double pad = ds4Px(6), icon = ds4Px(16), h = height();
        if (m_selected)
            paintDs4Glyph(p, QRectF(pad, (h - icon) / 2, icon, icon), Ds4Glyph::check, c.accent);
        const double x = pad + icon + ds4Px(8);
        // Quaternary ink is used only when the row is disabled and not selected, so the chosen
        // preset stays readable while the timer runs.
        const QColor ink = !enabled && !m_selected ? QColor(c.textQuaternary) : QColor(c.text);
        // Minutes become milliseconds in 64-bit: 45 gives 2,700,000 ms.
        const QString time = live::formatCountdown(std::int64_t(m_minutes) * 60000);
        const QFont mono = ds4Font(Ds4Type::monoStrong, 600, 13);
        // The right-aligned countdown is measured first. The "<n> min" label gets the width left
        // after it and an 8 px gap, clamped at 0.
        const double tw = std::ceil(ds4TextWidth(mono, time));
        ds4PaintText(p, QRectF(x, 0, std::max(0.0, width() - pad - tw - ds4Px(8) - x), h),
                     QStringLiteral("%1 min").arg(m_minutes), ds4Font(Ds4Type::body, m_selected ? 600 : 400, 13), ink);
        ds4PaintText(p, QRectF(width() - pad - tw, 0, tw, h), time, mono, ink, Qt::AlignRight | Qt::AlignVCenter);
    }
    double focusRadius() const override { return Ds4Popover::itemRadius(); }

private:
    int m_minutes;
    bool m_selected = false;
    Ds4SelectedBar *m_bar;
};

} // namespace

Ds4TimerPopover::Ds4TimerPopover(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-timer-popover"));
    auto *col = new QVBoxLayout(this);
    ds4SetLayoutMetrics(col, {}, 0);

    auto *header = new QWidget;
    ds4SetFixedHeight(header, 28);
    auto *head = new QHBoxLayout(header);
    ds4SetLayoutMetrics(head, QMarginsF(6, 0, 6, 0), 6);
    auto *icon = new Ds4IconButton(Ds4Glyph::timer, QString());
    icon->setSize(Ds4ControlSize::mini);
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(icon);
    head->addWidget(new Ds4Label(QStringLiteral("Timer"), Ds4FontSpec(Ds4Type::bodyStrong), &Ds4Colors::text));
    auto *subtitle = new Ds4Label(QStringLiteral("Shown on the stage display"), Ds4FontSpec(Ds4Type::caption),
                                  &Ds4Colors::textSecondary);
    subtitle->setMinimumWidth(0);
    head->addWidget(subtitle, 1);
    col->addWidget(header);

    auto *presets =
        new Ds4Label(QStringLiteral("Presets"), Ds4FontSpec(Ds4Type::captionStrong), &Ds4Colors::textSecondary);
    presets->setContentsMargins(int(ds4Px(6)), int(ds4Px(4)), int(ds4Px(6)), int(ds4Px(2)));
    presets->setAccessibleName(QStringLiteral("Presets"));
    col->addWidget(presets);
    // Rows are appended in kPresetMinutes order. sync relies on row i matching kPresetMinutes[i].
    for (int minutes : kPresetMinutes) {
        auto *row = new PresetRow(minutes);
        m_rows.append(row);
        col->addWidget(row);
    }

    ds4AddSpacing(col, 4);
    col->addWidget(new Ds4Divider(QStringLiteral("ds4-timer-divider")));
    ds4AddSpacing(col, 6);

    auto *footer = new QHBoxLayout;
    ds4SetLayoutMetrics(footer, QMarginsF(6, 0, 6, 2), 8);
    m_reset = new Ds4Button(QStringLiteral("Reset"));
    m_reset->setObjectName(QStringLiteral("ds4-timer-reset"));
    m_reset->setKind(Ds4ButtonKind::gray);
    m_reset->setIcon(Ds4Glyph::refresh);
    // Reset has a handler in every timer state.
    m_reset->setOnTap([this] { m_context.production.resetTimer(); });
    footer->addWidget(m_reset);
    m_remaining = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::monoStrong, 600, 17), &Ds4Colors::text);
    m_remaining->setObjectName(QStringLiteral("ds4-timer-remaining"));
    m_remaining->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_remaining->setMinimumWidth(0);
    footer->addWidget(m_remaining, 1);
    // The start button begins with an empty label; sync gives it its label, icon and handler.
    m_start = new Ds4Button(QString());
    m_start->setObjectName(QStringLiteral("ds4-timer-start"));
    m_start->setKind(Ds4ButtonKind::prominent);
    footer->addWidget(m_start);
    col->addLayout(footer);

    connect(&m_context.production, &live::ProductionRuntimeController::changed, this, &Ds4TimerPopover::sync);
    sync();
}

// Searches by object name, so a minute count that is not a preset returns nullptr.
Ds4Pressable *Ds4TimerPopover::presetRow(int minutes) const
{
    for (Ds4Pressable *row : m_rows)
        if (row->objectName() == QStringLiteral("ds4-timer-preset-%1").arg(minutes))
            return row;
    return nullptr;
}

QString Ds4TimerPopover::remainingText() const
{
    return m_remaining->text();
}

void Ds4TimerPopover::sync()
{
    const live::CountdownTimerState &timer = m_context.production.state().timer;
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *row = static_cast<PresetRow *>(m_rows[i]);
        const int minutes = kPresetMinutes[i];
        // A preset is marked when the initial duration equals it exactly, for example 10 and
        // 600000 ms. If the duration matches no preset, no row is marked.
        row->setSelected(timer.initialDurationMs == std::int64_t(minutes) * 60000);
        // While running, every preset gets an empty handler, so choosing a duration mid-run does
        // nothing.
        if (timer.isRunning)
            row->setOnTap({});
        else
            row->setOnTap([this, minutes] { m_context.production.setTimerDurationMinutes(minutes); });
    }
    m_remaining->setText(live::formatCountdown(timer.remainingMs));
    if (timer.isRunning) {
        m_start->setLabel(QStringLiteral("Pause"));
        m_start->setIcon(Ds4Glyph::pause);
        m_start->setOnTap([this] { m_context.production.pauseTimer(); });
    } else {
        m_start->setLabel(QStringLiteral("Start"));
        m_start->setIcon(Ds4Glyph::play);
        // Start is wired only when time remains or the timer counts up past zero. At zero without
        // count-up, Start has no handler.
        if (timer.remainingMs > 0 || timer.countUpPastZero)
            m_start->setOnTap([this] { m_context.production.startTimer(); });
        else
            m_start->setOnTap({});
    }
}

} // namespace tavix::shell

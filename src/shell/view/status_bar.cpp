/*
 * Builds the bottom status bar: a clock, a context label for the active collection and scope, a
 * performance meter, a divider, and zoom controls for thumbnails and for the interface. The meter
 * fills only its memory value; the CPU and GPU values stay "--". sync pulls state from the layout,
 * production, workflow and scope controllers and is connected to each of their change signals. On
 * each call it rebuilds both zoom controls' callbacks from the current values. A sampler runs only
 * while the bar is shown and writes each memory reading into its label.
 */
#include "shell/view/status_bar.h"

#include "core/layout/app_layout_controller.h"
#include "core/library/workspace_scope.h"
#include "ds4/assets.h"
#include "ds4/monitors.h"
#include "live/production_runtime.h"
#include "live/service_workflow.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"
#include "shell/status_bar_model.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// A 14 px glyph in the secondary text colour.
class StatusGlyph final : public QWidget {
public:
    explicit StatusGlyph(char16_t glyph, QWidget *parent = nullptr) : QWidget(parent), m_glyph(glyph)
    {
        // Rounds the scaled size up, so a fractional scale never clips the glyph.
        setFixedSize(int(std::ceil(ds4Px(14))), int(std::ceil(ds4Px(14))));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintDs4Glyph(p, QRectF(rect()), m_glyph, ds4ColorsOf(this).textSecondary);
    }

private:
    char16_t m_glyph;
};

// Creates a label with the given style and colour role and sets the key as its object name.
Ds4Label *label(const QString &text, const Ds4TextStyle &style, Ds4Role role, const QString &key)
{
    auto *l = new Ds4Label(text, ds4Font(style), role);
    l->setObjectName(key);
    return l;
}

} // namespace

Ds4StatusBar::Ds4StatusBar(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-status-bar"));
    // Rounds the height up for the same reason, so fractional scales do not cut off the content.
    setFixedHeight(int(std::ceil(ds4Px(kStatusBarHeight))));
    auto *row = new QHBoxLayout(this);
    // The 1 px top margin leaves room for the separator line that paintEvent draws along the top
    // edge.
    row->setContentsMargins(int(ds4Px(20)), int(ds4Px(1)), int(ds4Px(20)), 0);
    row->setSpacing(0);

    row->addWidget(new StatusGlyph(Ds4Glyph::clock), 0, Qt::AlignVCenter);
    row->addSpacing(int(ds4Px(4)));
    Ds4TextStyle clockStyle = Ds4Type::mono;
    m_clock = label(QString(), clockStyle, &Ds4Colors::text, QStringLiteral("ds4-status-clock"));
    row->addWidget(m_clock, 0, Qt::AlignVCenter);
    row->addSpacing(int(ds4Px(16)));
    m_where = label(QString(), Ds4Type::caption, &Ds4Colors::textSecondary, QStringLiteral("ds4-status-context"));
    // The Ignored policy with a zero minimum width lets the context label shrink to nothing
    // instead of pushing the meter and zoom controls off the bar.
    m_where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_where->setMinimumWidth(0);
    row->addWidget(m_where, 1, Qt::AlignVCenter);

    // The performance meter: CPU and GPU are not measured.
    auto *meter = new QWidget;
    meter->setObjectName(QStringLiteral("ds4-perf-meter"));
    meter->setToolTip(QStringLiteral("Current process performance"));
    auto *meterRow = new QHBoxLayout(meter);
    meterRow->setContentsMargins(0, 0, 0, 0);
    meterRow->setSpacing(0);
    // Adds an optional glyph, a name and a "--" value label to the meter and returns the value
    // label. Only the MEM value is kept for updates.
    const auto metric = [&](std::optional<char16_t> glyph, const QString &name, const QString &key) {
        if (glyph) {
            meterRow->addWidget(new StatusGlyph(*glyph), 0, Qt::AlignVCenter);
            meterRow->addSpacing(int(ds4Px(4)));
        }
        meterRow->addWidget(label(name, Ds4Type::caption, &Ds4Colors::textSecondary, QString()), 0, Qt::AlignVCenter);
        meterRow->addSpacing(int(ds4Px(4)));
        Ds4TextStyle mono = Ds4Type::mono;
        mono.size = 11;
        auto *value = label(QStringLiteral("--"), mono, &Ds4Colors::text, key);
        meterRow->addWidget(value, 0, Qt::AlignVCenter);
        return value;
    };
    metric(Ds4Glyph::gauge, QStringLiteral("CPU"), QStringLiteral("ds4-perf-cpu"));
    meterRow->addSpacing(int(ds4Px(16)));
    metric(std::nullopt, QStringLiteral("GPU"), QStringLiteral("ds4-perf-gpu"));
    meterRow->addSpacing(int(ds4Px(16)));
    m_memory = metric(std::nullopt, QStringLiteral("MEM"), QStringLiteral("ds4-perf-mem"));
    row->addWidget(meter, 0, Qt::AlignVCenter);
    row->addSpacing(int(ds4Px(16)));
    auto *divider = new QWidget;
    divider->setObjectName(QStringLiteral("ds4-status-divider"));
    // The divider stays at least 1 px wide at scales below 1. It has no background of its own;
    // paintEvent fills its rectangle.
    divider->setFixedSize(int(std::max(1.0, ds4Px(1))), int(ds4Px(12)));
    divider->setAutoFillBackground(false);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addSpacing(int(ds4Px(16)));

    core::AppLayoutController &layout = m_context.layout;
    m_thumbnailGroup = new QWidget;
    auto *thumbRow = new QHBoxLayout(m_thumbnailGroup);
    thumbRow->setContentsMargins(0, 0, int(ds4Px(16)), 0);
    // Both zoom controls start with empty fields; sync fills them.
    m_thumbnailZoom = new Ds4ZoomControl({});
    m_thumbnailZoom->setObjectName(QStringLiteral("ds4-status-thumbnail-zoom"));
    thumbRow->addWidget(m_thumbnailZoom);
    row->addWidget(m_thumbnailGroup, 0, Qt::AlignVCenter);
    m_zoom = new Ds4ZoomControl({});
    m_zoom->setObjectName(QStringLiteral("ds4-status-zoom"));
    row->addWidget(m_zoom, 0, Qt::AlignVCenter);

    m_sampler = std::make_unique<RuntimePerformanceSampler>(m_context.clock);
    connect(m_sampler.get(), &RuntimePerformanceSampler::sampled, this,
            [this](const RuntimePerformanceSample &s) { m_memory->setText(formatPerfMemory(s.memoryBytes)); });

    connect(&layout, &core::AppLayoutController::changed, this, &Ds4StatusBar::sync);
    connect(&m_context.production, &live::ProductionRuntimeController::changed, this, &Ds4StatusBar::sync);
    connect(&m_context.actions.dependencies().workflow, &live::ServiceWorkflowController::changed, this,
            &Ds4StatusBar::sync);
    connect(&m_context.scope, &core::WorkspaceScope::scopeChanged, this, &Ds4StatusBar::sync);
    sync();
}

Ds4StatusBar::~Ds4StatusBar() = default;

QString Ds4StatusBar::clockText() const
{
    return m_clock->text();
}
QString Ds4StatusBar::contextText() const
{
    return m_where->text();
}
QString Ds4StatusBar::memoryText() const
{
    return m_memory->text();
}

void Ds4StatusBar::sync()
{
    core::AppLayoutController &layout = m_context.layout;
    const core::AppLayoutState &state = layout.state();
    const std::int64_t now = m_context.production.state().nowMs;
    // Uses the production time when it is positive and otherwise the context clock, so a
    // production time of 0 shows the clock's current time.
    m_clock->setText(formatStatusClockLabel(now > 0 ? now : m_context.clock.nowMs()));

    const live::ServiceWorkflowState &wf = m_context.actions.dependencies().workflow.state();
    const QString where = statusContextLabel(
        wf.activeCollection ? std::optional(wf.activeCollection->name) : std::nullopt, m_context.scope.scope().label);
    m_where->setText(where);
    // The context label is hidden when there is nothing to show, so it takes no space.
    m_where->setVisible(!where.isEmpty());

    // A presentation counts as open only if it is non-empty and its title is not blank.
    const bool presentationOpen = !wf.activePresentation.isEmpty() && !wf.activePresentation.title.trimmed().isEmpty();
    m_thumbnailGroup->setVisible(presentationOpen || state.selectedActivity == core::ActivityId::media);
    const ZoomButtons thumbs = thumbnailZoomButtons(state.thumbnailZoom);
    const double thumb = state.thumbnailZoom;
    Ds4ZoomControl::Fields thumbFields;
    thumbFields.label = zoomPercentLabel(thumb);
    thumbFields.icon = Ds4Glyph::thumbnails;
    thumbFields.zoomOutTooltip = QStringLiteral("Smaller thumbnails");
    thumbFields.zoomInTooltip = QStringLiteral("Larger thumbnails");
    if (thumbs.canDecrease)
        thumbFields.onZoomOut = [&layout, thumb] { layout.setThumbnailZoom(stepThumbnailZoom(thumb, false)); };
    if (thumbs.canIncrease)
        thumbFields.onZoomIn = [&layout, thumb] { layout.setThumbnailZoom(stepThumbnailZoom(thumb, true)); };
    m_thumbnailZoom->setFields(thumbFields);

    const ZoomButtons zoom = interfaceZoomButtons(state.zoomLevel);
    Ds4ZoomControl::Fields zoomFields;
    zoomFields.label = zoomPercentLabel(state.zoomLevel);
    if (zoom.canDecrease)
        zoomFields.onZoomOut = [&layout] { layout.zoomOut(); };
    if (zoom.canIncrease)
        zoomFields.onZoomIn = [&layout] { layout.zoomIn(); };
    // Reset is always provided, unlike the step callbacks.
    zoomFields.onReset = [&layout] { layout.resetZoom(); };
    m_zoom->setFields(zoomFields);
}

void Ds4StatusBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The sampler runs only while the bar is shown and stops when it is hidden.
    m_sampler->start();
}

void Ds4StatusBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_sampler->stop();
}

void Ds4StatusBar::paintEvent(QPaintEvent *)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QPainter p(this);
    p.fillRect(rect(), c.chrome);
    // Paints the 1 px top separator, then fills the divider's rectangle with the same colour.
    p.fillRect(QRectF(0, 0, width(), ds4Px(1)), c.separator);
    if (auto *divider = findChild<QWidget *>(QStringLiteral("ds4-status-divider")))
        p.fillRect(divider->geometry(), c.separator);
}

} // namespace tavix::shell

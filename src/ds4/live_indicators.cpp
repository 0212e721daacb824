/*
 * Maps tally states to colours and labels and draws them as a small chip, as an outline laid over
 * any widget, and as a progress bar. ds4TallyChipStyle and ds4TallyFrameStyle are pure lookups
 * from theme colours. The paint functions and widgets call them at paint time, so a theme change
 * shows on the next repaint. Ds4TallyFrame hosts its child plus a mouse-transparent overlay child
 * that draws the outline on top, and keeps both sized to the frame. Ds4ProgressBar draws a filled
 * fraction, or, with no value, a segment swept by a ticker that re-arms itself each frame.
 */
#include "ds4/live_indicators.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>

namespace tavix::ds4 {

QString ds4CountLabel(qint64 n)
{
    const QString digits = QString::number(n);
    QString out;
    const int len = int(digits.size());
    for (int i = 0; i < len; ++i) {
        // A comma goes before digit i when the digits left from i onward are a multiple of 3. For
        // "1234567" (len 7) that is i = 1 (6 left) and i = 4 (3 left), giving "1,234,567".
        if (i > 0 && (len - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

Ds4TallyChipStyle ds4TallyChipStyle(const Ds4Colors &c, Ds4Tally tally)
{
    const QColor none = Qt::transparent;
    // Only noSignal is dashed. off and stage reuse the standby colours and differ from standby
    // only in their label.
    switch (tally) {
    case Ds4Tally::live:
        return {c.liveFill, Qt::white, none, false, QStringLiteral("LIVE")};
    case Ds4Tally::preview:
        return {c.previewFill, c.onPreview, none, false, QStringLiteral("PREVIEW")};
    case Ds4Tally::armed:
        return {c.armedFill, Qt::black, none, false, QStringLiteral("NEXT")};
    case Ds4Tally::standby:
        return {c.standbyFill, c.standbyText, c.standbyBorder, false, QStringLiteral("STANDBY")};
    case Ds4Tally::noSignal:
        return {none, c.noSignalText, c.noSignalBorder, true, QStringLiteral("NO SIGNAL")};
    case Ds4Tally::off:
        return {c.standbyFill, c.standbyText, c.standbyBorder, false, QStringLiteral("OFF")};
    case Ds4Tally::stage:
        return {c.standbyFill, c.standbyText, c.standbyBorder, false, QStringLiteral("STAGE")};
    case Ds4Tally::warning:
        return {none, c.warning, c.warning, false, QStringLiteral("WARNING")};
    }
    // Reached only for a value outside the enum; gives an empty style.
    return {};
}

Ds4TallyFrameStyle ds4TallyFrameStyle(const Ds4Theme &theme, std::optional<Ds4Tally> tally, bool selected)
{
    using Ring = Ds4TallyFrameStyle::Ring;
    const Ds4Colors &c = theme.colors();
    const double stroke = theme.tallyStroke();
    // The selection ring exists only when selected: outside the outline in booth appearance,
    // inside it otherwise.
    const Ring ring =
        selected ? (theme.appearance() == Ds4Appearance::booth ? Ring::outside : Ring::inside) : Ring::none;
    // A plain selection outline of width 2 with no extra ring. It replaces the tally outline for
    // off, stage, noSignal, warning and standby when selected.
    const Ds4TallyFrameStyle selection{c.selection, 2, false, Ring::none};
    // With no tally, a selected frame gets the selection outline; otherwise width 0, which draws
    // nothing.
    if (!tally)
        return selected ? selection : Ds4TallyFrameStyle{};
    switch (*tally) {
    // live, preview and armed keep their tally colour at the theme's tally stroke and add the ring
    // when selected; armed alone is dashed.
    case Ds4Tally::live:
        return {c.liveFill, stroke, false, ring};
    case Ds4Tally::preview:
        return {c.previewFill, stroke, false, ring};
    case Ds4Tally::armed:
        return {c.armedBorder, stroke, true, ring};
    case Ds4Tally::off:
    case Ds4Tally::stage:
        return selected ? selection : Ds4TallyFrameStyle{c.standbyBorder, 1, false, Ring::none};
    case Ds4Tally::noSignal:
        return selected ? selection : Ds4TallyFrameStyle{c.noSignalBorder, 1, true, Ring::none};
    case Ds4Tally::warning:
        return selected ? selection : Ds4TallyFrameStyle{c.warning, 1, false, Ring::none};
    case Ds4Tally::standby:
        return selected ? selection : Ds4TallyFrameStyle{};
    }
    return {};
}

void ds4PaintDashedBorder(QPainter &p, const QRectF &rect, double radius, const QColor &color, double stroke,
                          double dash, double gap)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke);
    // QPen dash lengths are multiples of the pen width, so pixel lengths are divided by the
    // stroke: dash 6 and gap 4 at stroke 2 give {3, 2}.
    pen.setDashPattern({dash / stroke, gap / stroke});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The stroke is centred on the path, so insetting by half its width keeps it inside rect; the
    // radius shrinks by the same amount to stay concentric.
    const double h = stroke / 2;
    p.drawPath(ds4RoundedPath(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
    p.restore();
}

// --- chip ---

Ds4TallyChip::Ds4TallyChip(Ds4Tally tally, const QString &label, QWidget *parent)
    : QWidget(parent), m_tally(tally), m_label(label)
{
    setObjectName(QStringLiteral("ds4-tally-chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
}

QString ds4TallyChipText(Ds4Tally tally, const QString &label)
{
    // Default labels come from the style table. The labels there do not depend on the colours, so
    // the light tokens give the same text as any theme.
    return label.isEmpty() ? ds4TallyChipStyle(*ds4LightTokens().colors, tally).label : label.toUpper();
}

QSizeF ds4TallyChipSize(Ds4Tally tally, const QString &label)
{
    // Live chips add a 6-unit dot and a 4-unit gap to the 6 + 6 side padding, all in design units
    // before ds4Px.
    const double dot = tally == Ds4Tally::live ? 6 + 4 : 0;
    return {std::ceil(ds4Px(6 + dot + 6) + ds4TextWidth(ds4Font(Ds4Type::overline), ds4TallyChipText(tally, label))),
            double(ds4PxCeil(16))};
}

void ds4PaintTallyChip(QPainter &p, const QPointF &origin, const Ds4Colors &colors, Ds4Tally tally,
                       const QString &label)
{
    const auto s = ds4TallyChipStyle(colors, tally);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(origin, ds4TallyChipSize(tally, label));
    const double radius = ds4Px(4);
    // Dashed chips drop the solid border (transparent, width 0) and draw a 1 px dashed one, 3 on
    // and 2 off, instead.
    ds4PaintBox(p, box, radius, s.fill, s.dashed ? QColor(Qt::transparent) : s.border, s.dashed ? 0 : 1);
    if (s.dashed)
        ds4PaintDashedBorder(p, box, radius, s.border, 1, ds4Px(3), ds4Px(2));
    double x = box.left() + ds4Px(6);
    if (tally == Ds4Tally::live) {
        const double dot = ds4Px(6);
        p.setPen(Qt::NoPen);
        p.setBrush(s.text);
        p.drawEllipse(QRectF(x, box.center().y() - dot / 2, dot, dot));
        // Advances over the dot and its gap, matching the 10 units that ds4TallyChipSize adds for
        // live.
        x += ds4Px(10);
    }
    ds4PaintText(p, QRectF(x, box.top(), box.right() - x - ds4Px(6) + 1, box.height()), ds4TallyChipText(tally, label),
                 ds4Font(Ds4Type::overline), s.text);
    p.restore();
}

QString Ds4TallyChip::text() const
{
    return ds4TallyChipText(m_tally, m_label);
}

QSize Ds4TallyChip::sizeHint() const
{
    return ds4TallyChipSize(m_tally, m_label).toSize();
}

void Ds4TallyChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    ds4PaintTallyChip(p, QPointF(0, 0), ds4ColorsOf(this), m_tally, m_label);
}

// --- frame ---

namespace {
class FrameOverlay : public QWidget {
public:
    explicit FrameOverlay(Ds4TallyFrame *frame) : QWidget(frame), m_frame(frame)
    {
        setObjectName(QStringLiteral("ds4-tally-frame"));
        // Mouse events pass through the overlay to the child underneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        auto s = m_frame->style();
        // The width is converted once here, so the outline, the inset ring and the inner radius
        // all use the same value.
        s.width = ds4StrokePx(s.width);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outer(rect());
        const bool outside = s.ring == Ds4TallyFrameStyle::Ring::outside;
        // With an outside ring, the outline is inset 1 px so that the 1 px selection ring at the
        // widget edge, with radius 12 + 1, sits around it.
        const QRectF box = outside ? outer.adjusted(1, 1, -1, -1) : outer;
        const double radius = ds4Px(12);
        if (s.width > 0) {
            if (s.dashed)
                ds4PaintDashedBorder(p, box, radius, s.color, s.width, ds4Px(6), ds4Px(4));
            else
                ds4PaintBox(p, box, radius, Qt::transparent, s.color, s.width);
        }
        const QColor sel = ds4ColorsOf(this).selection;
        // The inside ring sits just within the outline, inset by its width, with the matching
        // inner radius.
        if (s.ring == Ds4TallyFrameStyle::Ring::inside)
            ds4PaintBox(p, box.adjusted(s.width, s.width, -s.width, -s.width), ds4InnerRadius(radius, s.width),
                        Qt::transparent, sel, 1);
        else if (outside)
            ds4PaintBox(p, outer, radius + 1, Qt::transparent, sel, 1);
    }

private:
    Ds4TallyFrame *m_frame;
};
} // namespace

Ds4TallyFrame::Ds4TallyFrame(QWidget *child, std::optional<Ds4Tally> tally, bool selected, QWidget *parent)
    : QWidget(parent), m_child(child), m_tally(tally), m_selected(selected)
{
    // The child is reparented before the overlay is created, so the overlay stacks above it.
    if (m_child)
        m_child->setParent(this);
    m_overlay = new FrameOverlay(this);
    ds4Watch(this);
}

void Ds4TallyFrame::setTally(std::optional<Ds4Tally> tally, bool selected)
{
    m_tally = tally;
    m_selected = selected;
    m_overlay->update();
}

Ds4TallyFrameStyle Ds4TallyFrame::style() const
{
    return ds4TallyFrameStyle(ds4ThemeOf(this), m_tally, m_selected);
}

// The frame paints nothing itself; all drawing is done by the overlay.
void Ds4TallyFrame::paintEvent(QPaintEvent *) {}

bool Ds4TallyFrame::event(QEvent *e)
{
    // On a resize or layout request, the child and the overlay both fill the frame. raise() keeps
    // the overlay above the child and above any children added later.
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest) {
        if (m_child)
            m_child->setGeometry(rect());
        m_overlay->setGeometry(rect());
        m_overlay->raise();
    }
    return QWidget::event(e);
}

// --- progress ---

double ds4IndeterminateSegmentLeft(double trackWidth, double t)
{
    const double w = trackWidth;
    // The segment runs from fully left of the track to fully right of it. With w = 300: t = 0
    // gives -100, t = 0.5 gives -100 + 0.5 × 400 = 100, and t = 1 gives 300.
    return -w / 3 + t * (w + w / 3);
}

Ds4ProgressBar::Ds4ProgressBar(std::optional<double> value, double height, QWidget *parent)
    : QWidget(parent), m_value(value), m_height(height), m_ticker([this](double now) {
          // The phase is the fraction of the current 1200 ms cycle since sweeping started; for
          // example, 1500 ms in gives 0.25.
          m_phase = std::fmod((now - m_startMs) / 1200.0, 1.0);
          update();
          m_ticker.start(); // one frame at a time: ask for the next
      })
{
    ds4SetFixedHeight(this, height);
    ds4Watch(this);
}

void Ds4ProgressBar::setValue(std::optional<double> value)
{
    // sync runs because switching between a value and none starts or stops the sweep.
    m_value = value;
    sync();
    update();
}

void Ds4ProgressBar::setColors(std::optional<QColor> color, std::optional<QColor> track)
{
    m_color = color;
    m_track = track;
    update();
}

void Ds4ProgressBar::sync()
{
    // The bar sweeps only when it has no value, is visible and motion is not reduced.
    const bool sweep = !m_value && isVisible() && !Ds4Environment::instance().reducedMotion();
    // The start time is reset only on a fresh start, so repeated sync calls while sweeping do not
    // make the phase jump.
    if (sweep && !m_ticker.isActive()) {
        m_startMs = Ds4Ticker::nowMs();
        m_ticker.start();
    } else if (!sweep) {
        m_ticker.stop();
    }
}

// Show and hide re-evaluate the sweep whenever the bar's visibility changes.
void Ds4ProgressBar::showEvent(QShowEvent *)
{
    sync();
}
void Ds4ProgressBar::hideEvent(QHideEvent *)
{
    sync();
}

void Ds4ProgressBar::paintEvent(QPaintEvent *)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    // Filling the pill path and clipping to it cuts off the parts of the segment that slide past
    // the ends.
    const QPainterPath clip = ds4RoundedPath(track, kDs4Pill);
    p.fillPath(clip, m_track.value_or(QColor(c.fillPressed)));
    p.setClipPath(clip);
    const QColor fill = m_color.value_or(QColor(c.accent));
    if (m_value) {
        // The value is clamped to [0, 1]; for example, 0.4 on a 200 px track fills 80 px, and 0
        // draws no fill.
        const double w = std::clamp(*m_value, 0.0, 1.0) * track.width();
        if (w > 0)
            ds4PaintBox(p, QRectF(0, 0, w, track.height()), kDs4Pill, fill);
    } else {
        // With reduced motion the ticker never runs and the phase stays where it was. At the
        // initial phase 0 the segment spans -w/3 to 0 and is fully clipped, so only the track
        // shows.
        const double left = ds4IndeterminateSegmentLeft(track.width(), m_phase);
        ds4PaintBox(p, QRectF(left, 0, track.width() / 3, track.height()), kDs4Pill, fill);
    }
}

} // namespace tavix::ds4

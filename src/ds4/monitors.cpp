/*
 * Builds the design system's broadcast monitor widgets: an on-air strip painted as one centred
 * row, a preview monitor that derives picture, tally frame, chip and caption geometry from its
 * width and aspect ratio, a centred message panel that shrinks its content when space runs short,
 * a transport bar of previous, go and next buttons with an optional second row, and a zoom control
 * around a pressable value. Each widget keeps its settings in fields. Setters store the new values
 * first, then relayout through place() or resizeEvent, or repaint from paint code that measures
 * text on every pass. Pressable widgets draw in paintControl and receive presses through setOnTap.
 */
#include "ds4/monitors.h"

#include "ds4/assets.h"
#include "ds4/popover.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tavix::ds4 {

namespace {
// Returns a positive ratio unchanged and 16:9 (about 1.778) for zero, negative or NaN, because NaN
// > 0 is false. Callers divide widths by this result, so it must never be zero.
double aspectOr169(double ratio)
{
    return ratio > 0 ? ratio : 16.0 / 9.0;
}
} // namespace

// --- on-air bar ---

Ds4OnAirBar::Ds4OnAirBar(const QString &title, const QString &detail, const QString &clock, const QString &trailing,
                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-on-air-bar"));
    setAccessibleName(QStringLiteral("On air"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height is fixed at 24 design px; only the width follows the layout, since sizeHint's 640 is
    // just a preference under the Expanding policy.
    ds4SetFixedHeight(this, 24);
    setTexts(title, detail, clock, trailing);
    ds4Watch(this);
}

// Stores all four strings together and only repaints: no geometry depends on them, because
// paintEvent measures the texts on every pass.
void Ds4OnAirBar::setTexts(const QString &title, const QString &detail, const QString &clock, const QString &trailing)
{
    m_title = title;
    m_detail = detail;
    m_clock = clock;
    m_trailing = trailing;
    update();
}

QSize Ds4OnAirBar::sizeHint() const
{
    // The height is rounded up so a fractional scale never reports less than the fixed 24 px.
    return {int(ds4Px(640)), int(std::ceil(ds4Px(24)))};
}

void Ds4OnAirBar::paintEvent(QPaintEvent *)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(c.liveFill));
    const double h = height(), gap = ds4Px(12);
    const QFont badgeFont = ds4Font(Ds4Type::overline);
    const QFont titleFont = ds4Font(Ds4Type::small, 600);
    const QFont detailFont = ds4Font(Ds4Type::small);
    const QFont clockFont = ds4Font(Ds4Type::mono, 600, 12);
    const QString live = QStringLiteral("LIVE");
    // Badge width is 6 px left pad, 6 px dot, 4 px gap before the text and 6 px right pad, plus
    // the LIVE text. This matches the dot drawn at +6 and the text starting at +16.
    const double badgeW = ds4Px(6 + 6 + 4 + 6) + std::ceil(ds4TextWidth(badgeFont, live));
    const double clockW = std::ceil(ds4TextWidth(clockFont, m_clock));
    const double trailingW = std::ceil(ds4TextWidth(detailFont, m_trailing));
    // Everything except title and detail: badge, six gaps, two 1 px dividers, the clock and the
    // trailing text. The six gaps follow the badge, title, detail, first divider, clock and second
    // divider.
    const double fixed = badgeW + gap + gap + gap + 1 + gap + clockW + gap + 1 + gap + trailingW;
    // A 24 px margin is kept on each side of the row.
    const double available = std::max(0.0, width() - ds4Px(48));
    // Title and detail share what is left, each no wider than it needs.
    double titleW = std::ceil(ds4TextWidth(titleFont, m_title));
    double detailW = std::ceil(ds4TextWidth(detailFont, m_detail));
    const double flexible = std::max(0.0, available - fixed);
    // Example: with 200 px flexible, title 60 and detail 300, half is 100; the title is under half
    // and keeps 60 while the detail gets 140. When both need 150, each gets 100. If both fit, both
    // keep their natural widths.
    if (titleW + detailW > flexible) {
        const double half = flexible / 2;
        if (titleW < half)
            detailW = flexible - titleW;
        else if (detailW < half)
            titleW = flexible - detailW;
        else
            titleW = detailW = half;
    }
    // The row is centred using its actual width, capped at the available space. When even the
    // fixed parts exceed it, title and detail both end up 0 and x lands on the 24 px margin.
    const double total = std::min(available, fixed + titleW + detailW);
    double x = (width() - total) / 2;
    const QColor white = Qt::white;
    // LIVE badge
    const double bh = ds4Px(16);
    // The white badge is 16 px tall and vertically centred, with a 4 px corner radius.
    const QRectF badge(x, (h - bh) / 2, badgeW, bh);
    ds4PaintBox(p, badge, ds4Px(4), white);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c.liveDot));
    // The 6 px dot sits 6 px inside the badge, centred vertically by offsetting 3 px from the
    // badge centre.
    p.drawEllipse(QRectF(badge.left() + ds4Px(6), badge.center().y() - ds4Px(3), ds4Px(6), ds4Px(6)));
    ds4PaintText(p, QRectF(badge.left() + ds4Px(16), badge.top(), badge.width() - ds4Px(16), bh), live, badgeFont,
                 c.liveDot);
    x = badge.right() + gap;
    ds4PaintText(p, QRectF(x, 0, titleW, h), m_title, titleFont, white);
    x += titleW + gap;
    ds4PaintText(p, QRectF(x, 0, detailW, h), m_detail, detailFont, white);
    x += detailW + gap;
    const double dh = ds4Px(12);
    // A 1 px white divider, 12 px tall, is centred vertically; the same shape separates the clock
    // from the trailing text.
    p.fillRect(QRectF(x, (h - dh) / 2, 1, dh), white);
    x += 1 + gap;
    ds4PaintText(p, QRectF(x, 0, clockW, h), m_clock, clockFont, white);
    x += clockW + gap;
    p.fillRect(QRectF(x, (h - dh) / 2, 1, dh), white);
    x += 1 + gap;
    ds4PaintText(p, QRectF(x, 0, trailingW, h), m_trailing, detailFont, white);
}

// --- preview monitor ---

namespace {
// The 4 px padded surfaceAlt box the picture sits in.
class PictureBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Paints only the rounded background with a 12 px radius. The 4 px padding comes from
        // place(), which insets the picture by that amount.
        ds4PaintBox(p, QRectF(rect()), ds4Px(12), ds4ColorsOf(this).surfaceAlt);
    }
};
} // namespace

// The picture box is handed to the tally frame, and the frame is a child of the monitor. The
// height-for-width policy makes layouts ask heightForWidth, so the height follows the width and
// aspect ratio.
Ds4PreviewMonitor::Ds4PreviewMonitor(const Fields &fields, QWidget *parent)
    : Ds4Pressable(parent), m_f(fields), m_pictureBox(new PictureBox),
      m_frame(new Ds4TallyFrame(m_pictureBox, {}, false, this))
{
    setObjectName(QStringLiteral("ds4-preview-monitor-") + m_f.id);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The pressable takes every press over the picture.
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Trailing widgets become children of the monitor, so place() can position them in monitor
    // coordinates along the caption row.
    for (QWidget *w : m_f.trailing)
        w->setParent(this);
    // setPicture and setTally both end in place(), so the monitor has full geometry before it is
    // first shown.
    setPicture(m_f.picture);
    setTally(m_f.tally, m_f.selected);
}

void Ds4PreviewMonitor::setOnPressed(std::function<void()> onPressed)
{
    // Checked before the move, since the function is empty afterwards. An empty handler clears the
    // accessible name, leaving an unpressable monitor unannounced.
    const bool on = bool(onPressed);
    setOnTap(std::move(onPressed));
    // Only a pressable monitor is announced; it is then "<label> monitor".
    setAccessibleName(on ? m_f.label + QStringLiteral(" monitor") : QString());
}

// Updates the frame and rebuilds the chip from scratch each time. The old chip is deleted, and a
// new one becomes a child of the picture box only when a tally is given.
void Ds4PreviewMonitor::setTally(std::optional<Ds4Tally> tally, bool selected)
{
    m_f.tally = tally;
    m_f.selected = selected;
    m_frame->setTally(tally, selected);
    delete m_chip;
    m_chip = nullptr;
    if (tally) {
        m_chip = new Ds4TallyChip(*tally, {}, m_pictureBox);
        m_chip->show();
    }
    place();
}

// Replaces only the chip and leaves the frame tally and m_f untouched. The chip can therefore show
// a different tally from the frame until the next setTally call.
void Ds4PreviewMonitor::setChipTally(std::optional<Ds4Tally> chip)
{
    delete m_chip;
    m_chip = nullptr;
    if (chip) {
        m_chip = new Ds4TallyChip(*chip, {}, m_pictureBox);
        m_chip->show();
    }
    place();
}

void Ds4PreviewMonitor::setCaption(const QString &label, const QString &detail)
{
    m_f.label = label;
    m_f.detail = detail;
    place();
}

void Ds4PreviewMonitor::setAspectRatio(double aspectRatio)
{
    // An unchanged ratio returns early. Otherwise updateGeometry is needed because heightForWidth
    // depends on the ratio.
    if (m_f.aspectRatio == aspectRatio)
        return;
    m_f.aspectRatio = aspectRatio;
    updateGeometry();
    place();
}

// The monitor owns its picture. A different previous picture is deleted, so passing nullptr
// deletes the current one and empties the box. Passing the same widget again only reparents and
// reshows it.
void Ds4PreviewMonitor::setPicture(QWidget *picture)
{
    if (m_picture && m_picture != picture)
        delete m_picture;
    m_picture = picture;
    m_f.picture = picture;
    if (m_picture) {
        m_picture->setParent(m_pictureBox);
        m_picture->show();
    }
    place();
}

double Ds4PreviewMonitor::aspectRatio() const
{
    return aspectOr169(m_f.aspectRatio);
}

double Ds4PreviewMonitor::captionHeight() const
{
    // The caption row is 24 px high when trailing widgets exist, leaving room for controls, and 16
    // px otherwise.
    return ds4Px(m_f.trailing.isEmpty() ? 16 : 24);
}

QRectF Ds4PreviewMonitor::pictureRect() const
{
    const double pad = ds4Px(4);
    const double w = std::max(0.0, width() - 2 * pad);
    // Example: at width 328 the picture is 320 wide, and at 16:9 it is 180 high.
    return {pad, pad, w, w / aspectRatio()};
}

QRectF Ds4PreviewMonitor::chipRect() const
{
    if (!m_chip)
        return {};
    // The chip's geometry is relative to the picture box, so it is shifted by the box position
    // into monitor coordinates. With no chip the rect is empty.
    return QRectF(m_chip->geometry()).translated(m_pictureBox->pos());
}

int Ds4PreviewMonitor::heightForWidth(int width) const
{
    const double pad = ds4Px(4);
    const double w = std::max(0.0, width - 2 * pad);
    // Adds picture height, 4 px padding above and below, a 6 px gap and the caption row. Example:
    // width 328 at 16:9 with no trailing widgets gives 180 + 8 + 6 + 16 = 210.
    return int(std::ceil(w / aspectRatio() + 2 * pad + ds4Px(6) + captionHeight()));
}

QSize Ds4PreviewMonitor::sizeHint() const
{
    return {int(ds4Px(320)), heightForWidth(int(ds4Px(320)))};
}

void Ds4PreviewMonitor::resizeEvent(QResizeEvent *event)
{
    Ds4Pressable::resizeEvent(event);
    place();
}

void Ds4PreviewMonitor::place()
{
    const QRectF pic = pictureRect();
    const double pad = ds4Px(4);
    // The frame spans the full width and the padded picture height; the caption row lies below it.
    m_frame->setGeometry(QRectF(0, 0, width(), pic.height() + 2 * pad).toRect());
    const QRect inner = QRectF(pad, pad, pic.width(), pic.height()).toRect();
    if (m_picture) {
        m_picture->setGeometry(inner);
        const QPainterPath clip = ds4RoundedPath(QRectF(QPointF(0, 0), QSizeF(inner.size())), ds4Px(8));
        // The mask is built in the picture's own coordinates, hence the 0,0 origin. It rounds the
        // picture's corners with an 8 px radius inside the 12 px box.
        m_picture->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
    if (m_chip) {
        // The chip sits 4 px (compact) or 8 px in from the picture's top-left corner. raise()
        // keeps it above a picture that was reparented into the box later.
        const double inset = ds4Px(m_f.compact ? 4 : 8);
        m_chip->resize(m_chip->sizeHint());
        m_chip->move(QPointF(inner.left() + inset, inner.top() + inset).toPoint());
        m_chip->raise();
    }
    // Trailing widgets at the end of the caption row, 2 px apart.
    const double rowTop = m_frame->height() + ds4Px(6);
    double x = width();
    // Walks the trailing widgets from last to first, packing them leftwards from the right edge.
    // Hidden widgets take no space, and each one is centred vertically in the caption row.
    for (auto it = m_f.trailing.rbegin(); it != m_f.trailing.rend(); ++it) {
        QWidget *w = *it;
        if (w->isHidden())
            continue;
        const QSize s = w->sizeHint();
        x -= s.width();
        w->setGeometry(int(x), int(rowTop + (captionHeight() - s.height()) / 2), s.width(), s.height());
        x -= ds4Px(2);
    }
    update();
}

void Ds4PreviewMonitor::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const double top = m_frame->height() + ds4Px(6), h = captionHeight();
    const QFont labelFont = ds4Font(Ds4Type::bodyStrong);
    const double lw = std::ceil(ds4TextWidth(labelFont, m_f.label));
    double right = width();
    // The first visible trailing widget in list order is the leftmost one, since place() packs
    // right to left. Its left edge minus 2 px limits the caption text.
    for (QWidget *w : m_f.trailing)
        if (!w->isHidden()) {
            right = w->geometry().left() - ds4Px(2);
            break;
        }
    ds4PaintText(p, QRectF(0, top, std::min(lw, right), h), m_f.label, labelFont, c.text);
    // The detail starts 6 px after the label's full measured width and is drawn only if some room
    // remains before the trailing widgets.
    const double x = lw + ds4Px(6);
    if (right > x)
        ds4PaintText(p, QRectF(x, top, right - x, h), m_f.detail, ds4Font(Ds4Type::caption), c.textSecondary);
}

// --- monitor message ---

namespace {
// Draws a glyph of a role at a fixed size.
class GlyphView : public QWidget {
public:
    // A fixed square. The colour is read through the member pointer on every paint, so it follows
    // the current theme.
    GlyphView(char16_t glyph, double size, Ds4Role role) : m_glyph(glyph), m_role(role)
    {
        ds4SetFixedSize(this, {size, size});
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintDs4Glyph(p, QRectF(rect()), m_glyph, ds4ColorsOf(this).*m_role);
    }

private:
    char16_t m_glyph;
    Ds4Role m_role;
};
} // namespace

Ds4MonitorMessage::Ds4MonitorMessage(const Fields &f, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-monitor-message"));
    QWidget *host = this;
    // The Ds4Scope fills this widget through a margin-free layout and becomes the host.
    // resizeEvent later centres the content inside whichever widget hosts it.
    if (f.alwaysDark) {
        // The dark colours whatever the ambient theme (monitors are dark glass).
        auto *dark = new Ds4Scope(Ds4Theme::forAppearance(Ds4Appearance::dark), this);
        auto *fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(dark);
        host = dark;
    }
    m_content = new QWidget(host);
    m_content->setObjectName(QStringLiteral("ds4-monitor-message-content"));
    auto *col = new QVBoxLayout(m_content);
    ds4SetLayoutMetrics(col, QMarginsF(8, 8, 8, 8));
    // An error glyph takes precedence over a custom icon; either one is followed by 4 px of space.
    if (f.isError || f.icon) {
        auto *glyph = f.isError ? new GlyphView(Ds4Glyph::error, 20, &Ds4Colors::danger)
                                : new GlyphView(f.icon, 20, &Ds4Colors::textSecondary);
        if (f.isError)
            glyph->setObjectName(QStringLiteral("ds4-monitor-error"));
        col->addWidget(glyph, 0, Qt::AlignHCenter);
        ds4AddSpacing(col, 4);
    }
    // A tally chip takes precedence over the caption. The 2 px gap before the message appears only
    // when one of them heads it.
    const bool headed = f.tally || !f.caption.isEmpty();
    if (f.tally) {
        col->addWidget(new Ds4TallyChip(*f.tally), 0, Qt::AlignHCenter);
    } else if (!f.caption.isEmpty()) {
        col->addWidget(new Ds4Label(f.caption, Ds4FontSpec(Ds4Type::overline), &Ds4Colors::textSecondary), 0,
                       Qt::AlignHCenter);
    }
    if (!f.message.isEmpty()) {
        if (headed)
            ds4AddSpacing(col, 2);
        auto *message = f.isError ? new Ds4Label(f.message, Ds4FontSpec(Ds4Type::small, 600), &Ds4Colors::text)
                                  : new Ds4Label(f.message, Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
        message->setObjectName(QStringLiteral("ds4-monitor-message-text"));
        message->setAlignment(Qt::AlignHCenter);
        message->setWordWrap(true);
        col->addWidget(message, 0, Qt::AlignHCenter);
    }
    if (!f.actionLabel.isEmpty()) {
        ds4AddSpacing(col, 6);
        auto *action = new Ds4Button(f.actionLabel);
        action->setObjectName(QStringLiteral("ds4-monitor-action"));
        action->setKind(Ds4ButtonKind::gray);
        // Error panels get the smaller mini action button; other messages use small.
        action->setSize(f.isError ? Ds4ControlSize::mini : Ds4ControlSize::small);
        action->setIcon(f.actionIcon);
        action->setOnTap(f.onAction);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
}

QSize Ds4MonitorMessage::sizeHint() const
{
    // The hint is the content's own hint, so the dark scope adds no size.
    return m_content->sizeHint();
}

void Ds4MonitorMessage::resizeEvent(QResizeEvent *)
{
    // Centre the content at its natural size; when it does not fit, scale it
    // down uniformly through the route transition effect (never up).
    const QSize natural = m_content->sizeHint();
    // An empty natural size counts as scale 1 on that axis, avoiding a division by zero.
    const double sx = natural.width() > 0 ? double(width()) / natural.width() : 1;
    const double sy = natural.height() > 0 ? double(height()) / natural.height() : 1;
    // Example: content 200×100 in a 100×100 widget gives sx 0.5 and sy 1, so the scale is 0.5. The
    // 0.01 floor keeps the scale positive when the widget is collapsed.
    m_scale = std::clamp(std::min(sx, sy), 0.01, 1.0);
    QWidget *host = m_content->parentWidget();
    QSize size = natural;
    if (m_scale >= 1) {
        // At full scale the graphics effect is removed and the content is clipped to the host.
        // When scaled down, the content keeps its natural size, and the transition effect draws it
        // smaller around the centre.
        size = natural.boundedTo(host->size());
        m_content->setGraphicsEffect(nullptr);
    } else {
        auto *effect = qobject_cast<Ds4RouteTransitionEffect *>(m_content->graphicsEffect());
        if (!effect) {
            effect = new Ds4RouteTransitionEffect(m_content);
            m_content->setGraphicsEffect(effect);
        }
        effect->setState(1, m_scale, true);
    }
    // Centred in the host; offsets turn negative when the natural size is larger than the host.
    m_content->setGeometry((host->width() - size.width()) / 2, (host->height() - size.height()) / 2, size.width(),
                           size.height());
}

// --- transport ---

Ds4TransportStepButton::Ds4TransportStepButton(char16_t glyph, const QString &tooltip, QWidget *parent)
    : Ds4Pressable(parent), m_glyph(glyph), m_box([this] { update(); })
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every press-state change retargets the animated fill, so hover, press and rest colours
    // animate rather than jump.
    connect(this, &Ds4Pressable::pressStateChanged, this, &Ds4TransportStepButton::syncBox);
    syncBox();
}

void Ds4TransportStepButton::syncBox()
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4PressState s = pressState();
    // Pressed wins over hovered, and hovered over the resting fill.
    const QColor fill = s.pressed ? QColor(c.fillPressed) : s.hovered ? QColor(c.fillHover) : QColor(c.fill);
    m_box.setTarget({fill, Qt::transparent, 0, kDs4Pill});
    update();
}

QColor Ds4TransportStepButton::glyphColor() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    return pressState().enabled ? QColor(c.text) : QColor(c.textQuaternary);
}

void Ds4TransportStepButton::paintControl(QPainter &p, const Ds4PressState &)
{
    // The pill fill is drawn as a circle on the smaller side, centred, with a 24 px glyph centred
    // inside it.
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    ds4PaintBox(p, circle, kDs4Pill, m_box.current().fill);
    const double g = ds4Px(24);
    paintDs4Glyph(p, QRectF(circle.center() - QPointF(g / 2, g / 2), QSizeF(g, g)), m_glyph, glyphColor());
}

Ds4TransportGoButton::Ds4TransportGoButton(const QString &label, const QString &detail, char16_t icon, QWidget *parent)
    : Ds4Pressable(parent), m_label(label), m_icon(icon)
{
    setObjectName(QStringLiteral("ds4-transport-go"));
    // With a detail, the accessible name becomes "label, detail".
    setAccessibleName(detail.isEmpty() ? label : label + QStringLiteral(", ") + detail);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor Ds4TransportGoButton::currentFill() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4PressState s = pressState();
    // A disabled button falls back to the neutral fill instead of the accent colour.
    if (!s.enabled)
        return c.fill;
    if (s.pressed)
        return c.accentPressed;
    if (s.hovered)
        return c.accentHover;
    return c.accent;
}

QSize Ds4TransportGoButton::sizeHint() const
{
    // The preferred width is 16 px of padding on each side plus the label, with 20 px for the icon
    // and 8 px of gap when an icon is set; the height is 44 px.
    double w = ds4Px(32) + ds4TextWidth(ds4Font(Ds4Type::title3), m_label);
    if (m_icon)
        w += ds4Px(20 + 8);
    return {int(std::ceil(w)), int(std::ceil(ds4Px(44)))};
}

QSize Ds4TransportGoButton::minimumSizeHint() const
{
    // The 80 px minimum lets layouts squeeze the button; paintControl then narrows the label.
    return {int(ds4Px(80)), int(std::ceil(ds4Px(44)))};
}

void Ds4TransportGoButton::paintControl(QPainter &p, const Ds4PressState &state)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    ds4PaintBox(p, QRectF(rect()), kDs4Pill, currentFill());
    const QColor ink = state.enabled ? QColor(Qt::white) : QColor(c.textQuaternary);
    const QFont f = ds4Font(Ds4Type::title3);
    const double icon = m_icon ? ds4Px(20) : 0, gap = m_icon ? ds4Px(8) : 0;
    const double avail = std::max(0.0, width() - ds4Px(32));
    // The label shrinks first, to what is left after padding, icon and gap. The icon and label are
    // then centred as one block.
    const double textW = std::min(std::ceil(ds4TextWidth(f, m_label)), std::max(0.0, avail - icon - gap));
    double x = (width() - (icon + gap + textW)) / 2;
    if (m_icon)
        paintDs4Glyph(p, QRectF(x, (height() - icon) / 2, icon, icon), m_icon, ink);
    x += icon + gap;
    ds4PaintText(p, QRectF(x, 0, textW, height()), m_label, f, ink);
}

Ds4TransportBar::Ds4TransportBar(const Fields &f, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-transport-bar"));
    auto *col = new QVBoxLayout(this);
    auto *first = new QHBoxLayout;
    ds4SetLayoutMetrics(first, {}, 8);
    // Focus rings sit 4 outside; leave them room.
    ds4SetLayoutMetrics(col, QMarginsF(4, 4, 4, 4), 8);
    m_previous = new Ds4TransportStepButton(Ds4Glyph::previous, QStringLiteral("Previous slide"));
    m_previous->setObjectName(QStringLiteral("ds4-transport-previous"));
    m_previous->setOnTap(f.onPrevious);
    m_go = new Ds4TransportGoButton(f.goLabel, f.goDetail, f.goIcon);
    m_go->setOnTap(f.onGo);
    m_next = new Ds4TransportStepButton(Ds4Glyph::next, QStringLiteral("Next slide"));
    m_next->setObjectName(QStringLiteral("ds4-transport-next"));
    m_next->setOnTap(f.onNext);
    first->addWidget(m_previous);
    // Only the go button stretches; the step buttons keep their size hints.
    first->addWidget(m_go, 1);
    first->addWidget(m_next);
    col->addLayout(first);
    // The second row exists only with extras or a trailing widget. Extras are centred between two
    // stretches, and the trailing widget stays at the right end.
    if (!f.extras.isEmpty() || f.trailing) {
        auto *second = new QHBoxLayout;
        ds4SetLayoutMetrics(second, {}, 6);
        auto *extras = new QHBoxLayout;
        ds4SetLayoutMetrics(extras, {}, 6);
        extras->addStretch(1);
        for (QWidget *w : f.extras)
            extras->addWidget(w);
        extras->addStretch(1);
        second->addLayout(extras, 1);
        if (f.trailing)
            second->addWidget(f.trailing);
        col->addLayout(second);
    }
}

// --- zoom ---

namespace {
// The zoom value: optional icon and the label in mono 11 px; press resets.
class ZoomValue : public Ds4Pressable {
public:
    explicit ZoomValue(QWidget *parent) : Ds4Pressable(parent)
    {
        setObjectName(QStringLiteral("ds4-zoom-value"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void set(const QString &label, char16_t icon)
    {
        m_label = label;
        m_icon = icon;
        updateGeometry();
        update();
    }
    QString label() const { return m_label; }
    QSize sizeHint() const override
    {
        // The width is the mono label plus 4 px on each side, plus 14 px for the icon and 4 px of
        // gap when an icon is set, with a 36 px minimum. The height matches a mini control.
        double w = ds4TextWidth(font(), m_label) + ds4Px(8);
        if (m_icon)
            w += ds4Px(14 + 4);
        return {int(std::ceil(std::max(ds4Px(36), w))),
                int(std::ceil(ds4ControlSpec(Ds4ControlSize::mini).height * ds4Px(1)))};
    }

protected:
    double focusRadius() const override { return 5; }
    void paintControl(QPainter &p, const Ds4PressState &) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        const QFont f = font();
        const double icon = m_icon ? ds4Px(14) : 0, gap = m_icon ? ds4Px(4) : 0;
        const double tw = std::ceil(ds4TextWidth(f, m_label));
        // Icon and label are centred together as one block.
        double x = (width() - icon - gap - tw) / 2;
        if (m_icon)
            paintDs4Glyph(p, QRectF(x, (height() - icon) / 2, icon, icon), m_icon, c.textSecondary);
        x += icon + gap;
        ds4PaintText(p, QRectF(x, 0, tw, height()), m_label, f, c.text);
    }

private:
    QFont font() const { return ds4Font(Ds4Type::mono, 0, 11); }
    QString m_label;
    char16_t m_icon = 0;
};
} // namespace

Ds4ZoomControl::Ds4ZoomControl(const Fields &f, QWidget *parent)
    : QWidget(parent), m_out(new Ds4IconButton(Ds4Glyph::minus, f.zoomOutTooltip)),
      m_in(new Ds4IconButton(Ds4Glyph::plus, f.zoomInTooltip)), m_value(new ZoomValue(nullptr))
{
    setObjectName(QStringLiteral("ds4-zoom-control"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_out->setObjectName(QStringLiteral("ds4-zoom-out"));
    m_in->setObjectName(QStringLiteral("ds4-zoom-in"));
    m_out->setSize(Ds4ControlSize::mini);
    m_in->setSize(Ds4ControlSize::mini);
    auto *row = new QHBoxLayout(this);
    ds4SetLayoutMetrics(row, QMarginsF(4, 4, 4, 4), 2);
    row->addWidget(m_out, 0, Qt::AlignVCenter);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
    row->addWidget(m_in, 0, Qt::AlignVCenter);
    setFields(f);
}

// This can be called again to refresh tooltips, handlers and the value. Pressing the value calls
// onReset.
void Ds4ZoomControl::setFields(const Fields &f)
{
    m_out->setToolTip(f.zoomOutTooltip);
    m_in->setToolTip(f.zoomInTooltip);
    m_out->setOnTap(f.onZoomOut);
    m_in->setOnTap(f.onZoomIn);
    m_value->setOnTap(f.onReset);
    // m_value is always the ZoomValue created in the constructor, so the cast reaches set().
    static_cast<ZoomValue *>(m_value)->set(f.label, f.icon);
}

QString Ds4ZoomControl::label() const
{
    return static_cast<ZoomValue *>(m_value)->label();
}

} // namespace tavix::ds4

/*
 * Builds what a list or pane shows when it is empty or has failed, a scroll area with a thin
 * overlay thumb, and an inline error line. Ds4EmptyState picks one of four layouts in its
 * constructor from its Form, and paintEvent draws the frame that matches that form. Small private
 * widgets draw the icon disc, the glyph and the two-colour error title, reading theme colours each
 * time they paint. Ds4ScrollIndicatorView hides Qt's scroll bars and keeps a mouse-transparent
 * Indicator child placed by sync(), which runs on scroll, range change, scale change and resize.
 * Ds4ErrorLine wraps its message in shownLines, and both heightForWidth and paintEvent use it, so
 * the measured height and the drawn lines agree.
 */
#include "ds4/empty_state.h"

#include "ds4/assets.h"
#include "ds4/live_indicators.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace tavix::ds4 {

namespace {
// A filled surfaceAlt circle with a glyph centred in it. The glyph colour comes from a callback
// that runs on every paint, so a later setIconColor on the owning empty state shows without
// rebuilding the disc.
class IconDisc : public QWidget {
public:
    IconDisc(double size, double glyph, char16_t icon, std::function<QColor()> color)
        : m_glyph(glyph), m_icon(icon), m_color(std::move(color))
    {
        ds4SetFixedSize(this, {size, size});
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(ds4ColorsOf(this).surfaceAlt));
        p.drawEllipse(QRectF(rect()));
        const double g = ds4Px(m_glyph);
        // The widget is square, so one offset centres the glyph on both axes. For example, a 56
        // disc with a 24 glyph at scale 1 gives o = 16.
        const double o = (width() - g) / 2;
        paintDs4Glyph(p, QRectF(o, o, g, g), m_icon, m_color());
    }

private:
    double m_glyph;
    char16_t m_icon;
    std::function<QColor()> m_color;
};

// Fills its square with one glyph. The glyph's colour is the theme member that m_role points to,
// looked up at paint time.
class Glyph : public QWidget {
public:
    Glyph(char16_t g, double size, Ds4Role role) : m_g(g), m_role(role)
    {
        ds4SetFixedSize(this, {size, size});
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintDs4Glyph(p, QRectF(rect()), m_g, ds4ColorsOf(this).*m_role);
    }

private:
    char16_t m_g;
    Ds4Role m_role;
};

// "Error · <title>", the word in `danger` and the rest in `text` of the
// theme it is drawn in (known only once it sits in its scope).
class ErrorTitle : public QLabel {
public:
    explicit ErrorTitle(const QString &title) : m_title(title)
    {
        setTextFormat(Qt::RichText);
        compose();
    }

protected:
    // Colours depend on the theme scope the label ends up in, so the markup is rebuilt on each
    // paint rather than only at construction.
    void paintEvent(QPaintEvent *event) override
    {
        compose();
        QLabel::paintEvent(event);
    }

private:
    void compose()
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        // The title is HTML-escaped so that markup inside it shows literally in the rich-text
        // label.
        const QString html =
            QStringLiteral("<span style=\"color:%1\">Error</span><span style=\"color:%2\"> · %3</span>")
                .arg(QColor(c.danger).name(), QColor(c.text).name(), m_title.toHtmlEscaped());
        // Comparing first means an unchanged text is not set again on every paint.
        if (text() != html)
            setText(html);
    }
    QString m_title;
};

// Makes a label that is centred at the top and wraps by default. Compact form passes wrap = false
// to keep its title on one line.
Ds4Label *text(const QString &t, const Ds4TextStyle &style, Ds4Role role, bool wrap = true)
{
    auto *l = new Ds4Label(t, Ds4FontSpec(style), role);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}
} // namespace

Ds4EmptyState::Ds4EmptyState(Form form, char16_t icon, const QString &title, const QString &message,
                             const QList<QWidget *> &actions, Qt::Orientation axis)
    : m_form(form), m_icon(icon)
{
    // Reads m_iconColor on every call and falls back to textSecondary when it is unset.
    auto iconColor = [this] { return m_iconColor.value_or(QColor(ds4ColorsOf(this).textSecondary)); };
    switch (form) {
    case Form::hero: {
        setObjectName(QStringLiteral("ds4-empty-state"));
        auto *col = new QVBoxLayout(this);
        ds4SetLayoutMetrics(col, QMarginsF(32, 40, 32, 40));
        col->addStretch(1);
        col->addWidget(new IconDisc(56, 24, icon, iconColor), 0, Qt::AlignHCenter);
        ds4AddSpacing(col, 20);
        auto *t = text(title, Ds4Type::title1, &Ds4Colors::text);
        ds4SetMaximumWidth(t, 340);
        col->addWidget(t); // centred by the layout when narrower than the pane
        ds4AddSpacing(col, 6);
        auto *m = text(message, Ds4Type::body, &Ds4Colors::textSecondary);
        ds4SetMaximumWidth(m, 340);
        col->addWidget(m);
        // Each action gets a fixed width of 280. The actions are stacked 8 apart, and the first
        // sits 20 below the message.
        if (!actions.isEmpty()) {
            ds4AddSpacing(col, 20);
            for (int i = 0; i < actions.size(); ++i) {
                if (i)
                    ds4AddSpacing(col, 8);
                ds4SetFixedWidth(actions[i], 280);
                col->addWidget(actions[i], 0, Qt::AlignHCenter);
            }
        }
        col->addStretch(1);
        break;
    }
    case Form::pane: {
        setObjectName(QStringLiteral("ds4-empty-state-pane"));
        auto *col = new QVBoxLayout(this);
        ds4SetLayoutMetrics(col, {});
        col->addStretch(1);
        col->addWidget(new IconDisc(40, 20, icon, iconColor), 0, Qt::AlignHCenter);
        ds4AddSpacing(col, 12);
        auto *t = text(title, Ds4Type::bodyStrong, &Ds4Colors::text);
        t->setObjectName(QStringLiteral("ds4-empty-state-title"));
        ds4SetMaximumWidth(t, 280);
        col->addWidget(t);
        // An empty message leaves out both the label and its spacing.
        if (!message.isEmpty()) {
            ds4AddSpacing(col, 4);
            auto *m = text(message, Ds4Type::small, &Ds4Colors::textSecondary);
            m->setObjectName(QStringLiteral("ds4-empty-state-message"));
            ds4SetMaximumWidth(m, 280);
            col->addWidget(m);
        }
        if (!actions.isEmpty()) {
            ds4AddSpacing(col, 12);
            // The axis chooses whether the actions sit side by side or stacked. In either case
            // they are 6 apart.
            QBoxLayout *row = axis == Qt::Horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout)
                                                     : static_cast<QBoxLayout *>(new QVBoxLayout);
            ds4SetLayoutMetrics(row, {}, 6);
            for (QWidget *a : actions)
                row->addWidget(a, 0, Qt::AlignCenter);
            col->addLayout(row);
            // Centres the whole action group within the column.
            col->setAlignment(row, Qt::AlignHCenter);
        }
        col->addStretch(1);
        break;
    }
    case Form::compact: {
        setObjectName(QStringLiteral("ds4-empty-state-compact"));
        // Compact form has a fixed height of 36 and a single row: a 16 glyph and a non-wrapping
        // title that takes the remaining width.
        ds4SetFixedHeight(this, 36);
        auto *row = new QHBoxLayout(this);
        ds4SetLayoutMetrics(row, QMarginsF(10, 0, 4, 0), 8);
        row->addWidget(new Glyph(icon, 16, &Ds4Colors::textSecondary));
        auto *t = text(title, Ds4Type::small, &Ds4Colors::textSecondary, false);
        t->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(t, 1);
        break;
    }
    case Form::error: {
        setObjectName(QStringLiteral("ds4-empty-state-error"));
        auto *row = new QHBoxLayout(this);
        ds4SetLayoutMetrics(row, QMarginsF(12, 12, 12, 12), 10);
        // Error form always draws Ds4Glyph::error in danger, whatever icon was passed, and keeps
        // it at the top of the row beside a multi-line message.
        row->addWidget(new Glyph(Ds4Glyph::error, 20, &Ds4Colors::danger), 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        auto *t = new ErrorTitle(title);
        t->setObjectName(QStringLiteral("ds4-empty-state-title"));
        // ErrorTitle is a plain QLabel, so its font is set here and set again on each scale
        // change.
        ds4OnScale(t, [t] { t->setFont(ds4Font(Ds4Type::bodyStrong)); });
        col->addWidget(t);
        if (!message.isEmpty()) {
            ds4AddSpacing(col, 2);
            auto *m = text(message, Ds4Type::caption, &Ds4Colors::textSecondary);
            m->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m->setObjectName(QStringLiteral("ds4-empty-state-message"));
            col->addWidget(m);
        }
        row->addLayout(col, 1);
        break;
    }
    }
    ds4Watch(this);
}

Ds4EmptyState *Ds4EmptyState::hero(char16_t icon, const QString &title, const QString &message,
                                   const QList<QWidget *> &actions)
{
    return new Ds4EmptyState(Form::hero, icon, title, message, actions, Qt::Vertical);
}
Ds4EmptyState *Ds4EmptyState::pane(char16_t icon, const QString &title, const QString &message,
                                   const QList<QWidget *> &actions, Qt::Orientation axis)
{
    return new Ds4EmptyState(Form::pane, icon, title, message, actions, axis);
}
Ds4EmptyState *Ds4EmptyState::compact(char16_t icon, const QString &title)
{
    return new Ds4EmptyState(Form::compact, icon, title, {}, {}, Qt::Horizontal);
}
Ds4EmptyState *Ds4EmptyState::error(const QString &title, const QString &message)
{
    return new Ds4EmptyState(Form::error, Ds4Glyph::error, title, message, {}, Qt::Horizontal);
}

void Ds4EmptyState::setIconColor(std::optional<QColor> color)
{
    m_iconColor = color;
    update();
}

// Hero and compact forms get dashed borders with different radii and colours. Error form gets a
// filled box with a separator-coloured border. Pane form draws nothing.
void Ds4EmptyState::paintEvent(QPaintEvent *)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    switch (m_form) {
    case Form::hero:
        ds4PaintDashedBorder(p, box, ds4Px(12), c.borderStrong, 1, ds4Px(6), ds4Px(4));
        break;
    case Form::compact:
        ds4PaintDashedBorder(p, box, ds4Px(8), c.border, 1, ds4Px(6), ds4Px(4));
        break;
    case Form::error:
        ds4PaintBox(p, box, ds4Px(12), c.surfaceAlt, c.separator, 1);
        break;
    case Form::pane:
        break;
    }
}

// --- scroll indicator ---

Ds4ScrollThumb ds4ScrollThumb(double track, double viewport, double maxExtent, double offset)
{
    // The thumb length is the track scaled by viewport/(viewport+maxExtent), and its top moves
    // over the leftover track by offset/maxExtent. For example, track 200, viewport 300, maxExtent
    // 300 and offset 150 give length 100 and top (200−100)·0.5 = 50. A maxExtent of 0 gives a
    // thumb as long as the track, with its top at 0.
    const double length = std::clamp(track * viewport / (viewport + maxExtent), 0.0, track);
    const double fraction = maxExtent > 0 ? std::clamp(offset / maxExtent, 0.0, 1.0) : 0.0;
    return {(track - length) * fraction, length};
}

namespace {
class Indicator : public QWidget {
public:
    explicit Indicator(QScrollArea *area) : QWidget(area), m_area(area)
    {
        setObjectName(QStringLiteral("ds4-scroll-indicator-track"));
        // Clicks and wheel events pass through to the content underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ds4PaintBox(p, QRectF(rect()), kDs4Pill, c.fill);
        const QScrollBar *bar = m_area->verticalScrollBar();
        // Track is this widget's height, and viewport, maximum and value come from the hidden
        // vertical bar. All of them are read at paint time, so an update() is enough to redraw the
        // thumb.
        const auto thumb = ds4ScrollThumb(height(), m_area->viewport()->height(), bar->maximum(), bar->value());
        ds4PaintBox(p, QRectF(0, thumb.top, width(), thumb.length), kDs4Pill, c.borderStrong);
    }

private:
    QScrollArea *m_area;
};
} // namespace

Ds4ScrollIndicatorView::Ds4ScrollIndicatorView(QWidget *child, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the overlay indicator replaces it
    setWidget(child);
    m_indicator = new Indicator(this);
    // Both the value and the range feed the thumb's position and visibility, so sync runs on
    // either change.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { sync(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { sync(); });
    ds4OnScale(this, [this] { sync(); });
}

void Ds4ScrollIndicatorView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    sync();
}

void Ds4ScrollIndicatorView::sync()
{
    // The track is 6 wide, leaves a gap of one track width from the right edge, and is inset 12 at
    // the top and bottom. For example, a view 400 tall at scale 1 gives a track of 6×376 at x =
    // width−12, y = 12. Its height is floored at 0 for very short views.
    const int bar = ds4PxRound(6), inset = ds4PxRound(12);
    m_indicator->setGeometry(width() - 2 * bar, inset, bar, std::max(0, height() - 2 * inset));
    // The track is shown only when the content can scroll.
    m_indicator->setVisible(verticalScrollBar()->maximum() > 0);
    // Raised so it stays above the viewport and the child set by setWidget.
    m_indicator->raise();
    m_indicator->update();
}

// --- error line ---

Ds4ErrorLine::Ds4ErrorLine(const QString &message, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-error-line"));
    // The height-for-width flag makes parent layouts call heightForWidth, so the wrapped lines get
    // their full height.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMessage(message);
    ds4Watch(this);
}

void Ds4ErrorLine::setMessage(const QString &message)
{
    m_message = message;
    // Announced as it changes (a live region).
    setAccessibleName(message);
    // An empty message hides the widget, so it takes no space in the form.
    setVisible(!message.isEmpty());
    updateGeometry();
    update();
}

void Ds4ErrorLine::setStyle(const Ds4TextStyle &style)
{
    m_style = style;
    updateGeometry();
    update();
}

void Ds4ErrorLine::setIconSize(double size)
{
    m_iconSize = size;
    updateGeometry();
    update();
}

void Ds4ErrorLine::setMaxLines(int maxLines, bool elide)
{
    // Values below 1 are clamped, so at least one line is always kept.
    m_maxLines = std::max(1, maxLines);
    m_elide = elide;
    updateGeometry();
    update();
}

double Ds4ErrorLine::textLeft() const
{
    return ds4Px(m_iconSize) + ds4Px(6);
}

QStringList Ds4ErrorLine::shownLines(int width) const
{
    const QFont font = ds4Font(m_style);
    const QFontMetricsF fm(font);
    // The text area is floored at 1 so that a very narrow widget never hands the layout a width of
    // zero or less.
    const double avail = std::max(1.0, width - textLeft());
    QTextLayout layout(m_message, font);
    layout.beginLayout();
    QStringList lines;
    int cutAt = -1;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(avail);
        // Once m_maxLines lines are kept, the start of the next line marks where the cut-off text
        // begins, and layout stops there.
        if (int(lines.size()) == m_maxLines) {
            cutAt = line.textStart();
            break;
        }
        // Trimmed so the spaces at wrap points are not drawn.
        lines << m_message.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (cutAt >= 0 && !lines.isEmpty()) {
        // The rest of the text goes on the last line, elided to fit.
        QString last = lines.back() + QLatin1Char(' ') + m_message.mid(cutAt).trimmed();
        // With elide, the rest of the message is joined onto the last kept line and cut to fit
        // with a trailing ellipsis. Without elide, the last line stays as wrapped and the rest is
        // dropped.
        lines.back() = m_elide ? fm.elidedText(last, Qt::ElideRight, avail) : lines.back();
    }
    return lines;
}

int Ds4ErrorLine::heightForWidth(int width) const
{
    if (m_message.isEmpty())
        return 0;
    const double lines = double(shownLines(width).size());
    const double text = lines * ds4LineHeight(m_style);
    // The height is at least the icon plus 1 px, because the icon is drawn 1 px down. With the
    // default 14 icon and the 16 line height at scale 1, that gives max(16, 15) = 16.
    return int(std::ceil(std::max(text, ds4Px(1 + m_iconSize))));
}

QSize Ds4ErrorLine::sizeHint() const
{
    // The preferred width is the message laid out on one unwrapped line. The height is then asked
    // for that same width.
    const double w = textLeft() + ds4TextWidth(ds4Font(m_style), m_message);
    const int width = int(std::ceil(w));
    return {width, heightForWidth(width)};
}

void Ds4ErrorLine::paintEvent(QPaintEvent *)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double icon = ds4Px(m_iconSize);
    // The warning glyph sits at the top left, 1 px down, and is drawn in danger like the text.
    paintDs4Glyph(p, QRectF(0, ds4Px(1), icon, icon), Ds4Glyph::warning, c.danger);
    const double lh = ds4LineHeight(m_style);
    double y = 0;
    const QFont font = ds4Font(m_style);
    // Uses the same shownLines as heightForWidth, so the drawn lines fill exactly the height the
    // layout gave.
    for (const QString &line : shownLines(width())) {
        ds4PaintText(p, QRectF(textLeft(), y, width() - textLeft(), lh), line, font, c.danger);
        y += lh;
    }
}

} // namespace tavix::ds4

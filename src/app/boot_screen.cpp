/*
 * Paints the launch card and hosts the switch from card to application. BootScreen draws every
 * frame from its state: the progress step and migrating flag, which it watches and repaints on, or
 * an error string with an optional Quit child widget. All card content is laid out in a fixed 560
 * x 340 design box and scaled to fit the widget, and the progress bar eases toward each new step's
 * fraction. BootGate owns the BootScreen first. On success it builds the application beneath the
 * card, runs the caller's hand-over, and then deletes the card to reveal the application.
 */
#include "app/boot_screen.h"

#include "core/log.h"
#include "core/utils.h"
#include "ds4/brand_mark.h"
#include "ds4/environment.h"
#include "ds4/scope.h"
#include "ds4/tokens.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

namespace tavix::app {

namespace {

// The design box: every content coordinate below is in these units, and cardRect scales them to
// the widget.
constexpr double kCardWidth = 560;
constexpr double kCardHeight = 340;
constexpr double kPadding = 32;

const ds4::Ds4Colors &colorsFor(bool dark)
{
    // dark picks the dark token set; otherwise the light tokens are used.
    return *(dark ? ds4::ds4DarkTokens() : ds4::ds4LightTokens()).colors;
}

QFont fontOf(const ds4::Ds4TextStyle &style, int weight = 0, double size = 0)
{
    // The launch card is drawn before the shell's zoom applies: plain pixels.
    QFont f(style.family ? QString::fromLatin1(style.family) : QString::fromLatin1(ds4::kDs4InterfaceFamily));
    // A size or weight of zero means the style's own. The size is rounded to whole pixels, and a
    // style without a family uses the interface family.
    f.setPixelSize(int(std::lround(size > 0 ? size : style.size)));
    f.setWeight(QFont::Weight(weight > 0 ? weight : style.weight));
    if (style.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    return f;
}

// The "Quit" button of the error card: 28 px high, 14 px side padding, `fill`,
// corner radius 7.
class QuitButton : public QWidget {
public:
    QuitButton(const ds4::Ds4Colors &colors, std::function<void()> onQuit, QWidget *parent)
        : QWidget(parent), m_colors(colors), m_onQuit(std::move(onQuit))
    {
        setObjectName(QStringLiteral("boot-quit"));
        setAccessibleName(QStringLiteral("Quit"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        const double w = QFontMetricsF(fontOf(ds4::Ds4Type::body, 500)).horizontalAdvance(QStringLiteral("Quit"));
        // Width is the text's advance plus 14 px of padding on each side, rounded up.
        setFixedSize(int(std::ceil(w + 28)), 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ds4::ds4PaintBox(p, QRectF(rect()), 7, m_colors.fill);
        ds4::ds4PaintText(p, QRectF(rect()), QStringLiteral("Quit"), fontOf(ds4::Ds4Type::body, 500), m_colors.text,
                          Qt::AlignCenter);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Triggers only when the release lands inside the button, so dragging off before releasing
        // cancels the quit.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onQuit)
            m_onQuit();
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // Auto-repeat is ignored so a held key quits once. Other keys go to the base class.
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !e->isAutoRepeat() && m_onQuit)
            m_onQuit();
        else
            QWidget::keyPressEvent(e);
    }

private:
    // Held by reference to the token set, not copied.
    const ds4::Ds4Colors &m_colors;
    std::function<void()> m_onQuit;
};

// A soft shadow: the rounded card shape painted a few times, growing and
// fading, approximates the blur without an offscreen pass.
void paintShadow(QPainter &p, const QRectF &card, double radius, const BootCardShadow &s)
{
    // Eight layers, largest first. Each layer has 1/8 of the colour's alpha, so where all eight
    // overlap near the card they add up toward the full alpha. With blur 64 the outermost layer
    // grows 32 px and the innermost 4 px.
    const int layers = 8;
    for (int i = layers; i >= 1; --i) {
        const double grow = s.blur / 2.0 * i / layers;
        QColor c = s.color;
        c.setAlphaF(s.color.alphaF() / layers);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(card.translated(s.offset).adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

} // namespace

bool bootCardFillsWindow(QSizeF size)
{
    // The 4 px tolerance lets a window sized to the card draw it flat and edge to edge.
    return std::abs(size.width() - kCardWidth) <= 4 && std::abs(size.height() - kCardHeight) <= 4;
}

QList<BootCardShadow> bootCardShadow(bool dark)
{
    // Alpha 0.55 × 255 = 140.25, rounded to 140. Each pair is a wide, far shadow followed by a
    // tight, near one.
    if (dark)
        return {{QColor(0, 0, 0, int(std::lround(0.55 * 255))), {0, 24}, 64},
                {QColor(0, 0, 0, int(std::lround(0.40 * 255))), {0, 2}, 8}};
    return {{QColor(17, 18, 22, int(std::lround(0.18 * 255))), {0, 24}, 64},
            {QColor(17, 18, 22, int(std::lround(0.10 * 255))), {0, 2}, 8}};
}

BootScreen::BootScreen(BootProgress *progress, MigratingFlag *migrating, bool dark, QWidget *parent)
    : QWidget(parent), m_progress(progress), m_migrating(migrating), m_dark(dark)
{
    setObjectName(QStringLiteral("boot-screen-background"));
    // Starts at the current step's fraction without animating, so a screen created mid-boot shows
    // no sweep from zero.
    m_shownFraction = progress ? bootStepFraction(progress->step()) : 0;
    m_animation.setEasingCurve([] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.2, 0), QPointF(0, 1), QPointF(1, 1));
        return c;
    }());
    // Each animation frame stores the value and repaints; paintEvent reads m_shownFraction.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shownFraction = v.toDouble();
        update();
    });
    if (progress)
        connect(progress, &BootProgress::changed, this, &BootScreen::onProgress);
    if (migrating)
        connect(migrating, &MigratingFlag::changed, this, qOverload<>(&QWidget::update));
}

void BootScreen::onProgress()
{
    const double target = std::clamp(bootStepFraction(m_progress->step()), 0.0, 1.0);
    // Stopping first makes the new animation start from the value shown now, even mid-animation.
    m_animation.stop();
    // With reduced motion the bar jumps straight to the target.
    if (ds4::Ds4Environment::instance().reducedMotion()) {
        m_shownFraction = target;
        update();
        return;
    }
    m_animation.setStartValue(m_shownFraction);
    m_animation.setEndValue(target);
    m_animation.setDuration(240);
    m_animation.start();
}

QString BootScreen::statusText() const
{
    // While migrating, this text replaces the step label.
    if (m_migrating && m_migrating->value())
        return QStringLiteral("Updating your library…");
    return bootStepLabel(m_progress ? m_progress->step() : BootStep::preparing);
}

void BootScreen::showError(const QString &error, std::function<void()> quit)
{
    m_error = error;
    // Any earlier button is replaced. An empty quit leaves the error card without a button.
    delete m_quit;
    m_quit = nullptr;
    if (quit) {
        m_quit = new QuitButton(colorsFor(m_dark), std::move(quit), this);
        m_quit->show();
        layoutQuitButton();
    }
    update();
}

QRectF BootScreen::cardRect() const
{
    const QSizeF size = this->size();
    // A window sized to the card uses the whole widget, with no margin and no scaling.
    if (bootCardFillsWindow(size))
        return QRectF(QPointF(0, 0), size);
    // Shrinks to fit but never grows past 560 x 340. In a 280 x 340 window the scale is min(1,
    // 0.5, 1) = 0.5, giving a 280 x 170 card that is centred.
    const double scale = std::min({1.0, size.width() / kCardWidth, size.height() / kCardHeight});
    const QSizeF card(kCardWidth * scale, kCardHeight * scale);
    return QRectF(QPointF((size.width() - card.width()) / 2, (size.height() - card.height()) / 2), card);
}

void BootScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutQuitButton();
}

void BootScreen::layoutQuitButton()
{
    if (!m_quit)
        return;
    const QRectF card = cardRect();
    // Width scale is used for both axes, as paintEvent does for positions.
    const double scale = card.width() / kCardWidth;
    // Bottom-right of the card's content box (the error block ends there).
    const QPointF pos(card.left() + (kCardWidth - kPadding) * scale - m_quit->width(),
                      card.top() + (kCardHeight - kPadding) * scale - m_quit->height());
    // Also called from resizeEvent, so the button follows the card as it rescales.
    m_quit->move(pos.toPoint());
}

void BootScreen::paintEvent(QPaintEvent *)
{
    const ds4::Ds4Colors &c = colorsFor(m_dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.canvas.color());

    const QRectF card = cardRect();
    // A flat card has no shadow or border, because it is the whole window.
    const bool flat = bootCardFillsWindow(size());
    if (flat) {
        p.fillRect(card, c.surface.color());
    } else {
        for (const auto &s : bootCardShadow(m_dark))
            paintShadow(p, card, 12, s);
        ds4::ds4PaintBox(p, card, 12, c.surface, c.separator, 1);
    }

    // Content is laid out in the card's 560 x 340 design box, scaled with it.
    p.save();
    p.translate(card.topLeft());
    const double scale = card.width() / kCardWidth;
    // The axes scale separately. They differ only in the flat case, where the window is within 4
    // px of the design size.
    p.scale(scale, card.height() / kCardHeight);
    const QRectF content(kPadding, kPadding, kCardWidth - 2 * kPadding, kCardHeight - 2 * kPadding);

    // Header: mark, then "Tavix" over the version.
    ds4::paintTavixMark(p, QRectF(content.left(), content.top(), 48, 48), Qt::white, c.accent.color());
    const QFont title = fontOf(ds4::Ds4Type::title1);
    const QFont small = fontOf(ds4::Ds4Type::small);
    const double textLeft = content.left() + 48 + 14;
    const double columnHeight = ds4::Ds4Type::title1.lineHeight + ds4::Ds4Type::small.lineHeight;
    // Centres the title and version lines vertically on the 48 px mark.
    const double columnTop = content.top() + (48 - columnHeight) / 2;
    ds4::ds4PaintText(p, QRectF(textLeft, columnTop, content.right() - textLeft, ds4::Ds4Type::title1.lineHeight),
                      QStringLiteral("Tavix"), title, c.text);
    ds4::ds4PaintText(p,
                      QRectF(textLeft, columnTop + ds4::Ds4Type::title1.lineHeight, content.right() - textLeft,
                             ds4::Ds4Type::small.lineHeight),
                      QStringLiteral("Version ") + QString::fromLatin1(core::kAppVersion), small, c.textSecondary);

    if (m_error.isEmpty()) {
        const bool migrating = m_migrating && m_migrating->value();
        double bottom = content.bottom();
        const double barTop = bottom - 4;
        // Built upward from the bottom: the 4 px bar, then 10 px above it the status line, and
        // above that the migration hint when it is shown.
        double y = barTop - 10;
        if (migrating) {
            y -= ds4::Ds4Type::small.lineHeight;
            ds4::ds4PaintText(p, QRectF(content.left(), y, content.width(), ds4::Ds4Type::small.lineHeight),
                              QStringLiteral("This happens once after an update."), small, c.textSecondary);
            y -= 2;
        }
        y -= ds4::Ds4Type::body.lineHeight;
        ds4::ds4PaintText(p, QRectF(content.left(), y, content.width(), ds4::Ds4Type::body.lineHeight), statusText(),
                          fontOf(ds4::Ds4Type::body, 500), c.text);
        const QRectF track(content.left(), barTop, content.width(), 4);
        ds4::ds4PaintBox(p, track, ds4::kDs4Pill, c.fillPressed);
        const double fraction = std::clamp(m_shownFraction, 0.0, 1.0);
        // At zero only the track is drawn, because a zero-width pill would still paint.
        if (fraction > 0)
            ds4::ds4PaintBox(p, QRectF(track.left(), track.top(), track.width() * fraction, 4), ds4::kDs4Pill,
                             c.accent);
    } else {
        // Error block, bottom-aligned: heading, 4 px, up to four mono lines, then
        // the Quit button (a child widget) 8 px below.
        const QFont mono = fontOf(ds4::Ds4Type::mono, 0, 11);
        QTextLayout layout(m_error, mono);
        layout.beginLayout();
        QStringList lines;
        // At most four lines are taken from the layout. The loop stops early when the text runs
        // out.
        for (int i = 0; i < 4; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(content.width());
            QString text = m_error.mid(line.textStart(), line.textLength()).trimmed();
            // A fourth line with text still after it gets an ellipsis, elided to fit the width.
            if (i == 3 && line.textStart() + line.textLength() < m_error.size())
                text = QFontMetricsF(mono).elidedText(text + QStringLiteral("…"), Qt::ElideRight, content.width());
            lines << text;
        }
        layout.endLayout();
        // Reserves the 28 px button plus the 8 px gap only when a Quit button exists.
        const double quitHeight = m_quit ? 28 + 8 : 0;
        // Starts high enough that heading, 4 px gap, 16 px per line and button end at the content
        // bottom.
        double y = content.bottom() - quitHeight - lines.size() * 16.0 - 4 - ds4::Ds4Type::bodyStrong.lineHeight;
        const QFont strong = fontOf(ds4::Ds4Type::body, 600);
        const QString errorWord = QStringLiteral("Error");
        const double wordWidth = ds4::ds4TextWidth(strong, errorWord);
        ds4::ds4PaintText(p, QRectF(content.left(), y, wordWidth + 1, ds4::Ds4Type::body.lineHeight), errorWord, strong,
                          c.danger);
        // The rest of the heading starts where "Error" ends, in the text colour rather than
        // danger.
        ds4::ds4PaintText(
            p, QRectF(content.left() + wordWidth, y, content.width() - wordWidth, ds4::Ds4Type::body.lineHeight),
            QStringLiteral(" · Tavix couldn't open your library."), strong, c.text);
        y += ds4::Ds4Type::body.lineHeight + 4;
        for (const QString &line : lines) {
            // 16 px per line, matching the height reserved above.
            ds4::ds4PaintText(p, QRectF(content.left(), y, content.width(), 16), line, mono, c.textSecondary);
            y += 16;
        }
    }
    p.restore();
}

BootGate::BootGate(BootProgress *progress, MigratingFlag *migrating, bool dark, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boot-gate"));
    m_boot = new BootScreen(progress, migrating, dark, this);
    m_boot->setObjectName(QStringLiteral("boot-gate-boot"));
    // Resizes keep the screen's geometry in step with the gate.
    m_boot->setGeometry(rect());
}

void BootGate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_boot)
        m_boot->setGeometry(rect());
    // Before it is shown, the application keeps the hand-over size instead of following the
    // window.
    if (m_app && m_appShown)
        m_app->setGeometry(rect());
}

void BootGate::bootFailed(const QString &error, std::function<void()> quit)
{
    // The sentence is logged here as well as shown on the card.
    core::devLog(QStringLiteral("Tavix launch failed: ") + error);
    if (m_boot)
        m_boot->showError(error, std::move(quit));
}

void BootGate::bootSucceeded(const AppBuilder &builder, const HandOver &handOver)
{
    m_handingOver = true;
    m_app = builder(this);
    m_app->setObjectName(QStringLiteral("boot-gate-app"));
    // Laid out at the hand-over size from the first frame and deaf to the
    // pointer until shown, so nothing reacts while the window still grows.
    m_app->setGeometry(QRect(QPoint(0, 0), kHandOverSize));
    // Mouse-transparent until showApp, so clicks during the hand-over reach nothing in the
    // application.
    m_app->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_app->show();
    // Lowered under the card, which keeps covering it until showApp deletes the card.
    m_app->lower();
    // The guard lets the delayed callbacks detect a gate that was deleted before they ran.
    QPointer<BootGate> self(this);
    // One turn of the loop first, so the application has been laid out once.
    QTimer::singleShot(0, this, [self, handOver] {
        if (!self)
            return;
        // Shows the application, then calls done on a later loop turn.
        auto showApp = [self](std::function<void()> done) {
            if (self)
                self->showApp();
            QTimer::singleShot(0, [done] { done(); });
        };
        try {
            // done also shows the application, so the card goes even if showApp was never called.
            // showApp runs only once.
            handOver(showApp, [self] {
                if (self)
                    self->showApp();
            });
        } catch (...) {
            // A failing hand-over still shows the application.
            if (self)
                self->showApp();
        }
    });
}

void BootGate::showApp()
{
    // Repeated calls, or a call before an application exists, do nothing.
    if (m_appShown || !m_app)
        return;
    m_appShown = true;
    m_app->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_app->setGeometry(rect());
    // Deleting the card reveals the application. Nulling the pointer makes resizeEvent and
    // bootFailed skip it.
    delete m_boot;
    m_boot = nullptr;
}

} // namespace tavix::app

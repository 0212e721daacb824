#pragma once
// Floating surfaces: the two standard shadows, the glass popover surface and
// the in-window modal overlay ("route") that menus, popovers and dialogs open
// in.
//
// A Ds4OverlayRoute is a child of the opener's top-level window laid over all
// of it: it blocks the window below (the barrier), keeps keyboard focus inside
// itself, closes on Escape and, when dismissible, on a press outside its
// content. It answers once through onClosed (an invalid QVariant = dismissed)
// and then fades out and deletes itself.
#include "ds4/animation.h"
#include "ds4/motion.h"
#include "ds4/scope.h"

#include <QGraphicsEffect>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <optional>

namespace tavix::ds4 {

enum class Ds4Elevation { popover, dialog };

struct Ds4BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spread = 0;
    bool operator==(const Ds4BoxShadow &) const = default;
};

// Exactly one shadow per appearance and elevation (lengths in design units).
QList<Ds4BoxShadow> ds4Shadow(Ds4Appearance appearance, Ds4Elevation elevation);
// Draws `shadow` of a rounded rectangle (the blur approximated by layered
// fills); the box itself is left for the caller to draw over it.
void ds4PaintShadow(QPainter &p, const QRectF &rect, double radiusPx, const Ds4BoxShadow &shadow, double opacity = 1);

// Where a popover of `size` goes for an anchor (all in the window's
// coordinates, pixels; the 6 gap and 8 margin are design units). `size` must
// already be limited with ds4PopoverMaxSize.
QPointF ds4PlacePopover(const QSizeF &viewport, const QRectF &anchor, const std::optional<QRectF> &bounds,
                        const QSizeF &size);
// The viewport less 8 design units on every side.
QSizeF ds4PopoverMaxSize(const QSizeF &viewport);

// The glass surface: radius 16, a hairline separator border, 6 padding around
// its child; exactly `width` wide when given (all design units). Object name
// "ds4-popover".
class Ds4Popover : public QWidget {
    Q_OBJECT
public:
    Ds4Popover(QWidget *child, std::optional<double> width = {}, QWidget *parent = nullptr);
    // Radius of rows drawn inside a popover (design units, as are the two below).
    static double itemRadius() { return ds4InnerRadius(16, 6); }
    static constexpr double kRadius = 16;
    static constexpr double kPadding = 6;
    QWidget *child() const { return m_child; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child;
    std::optional<double> m_width;
};

// Fades (and optionally scales) what it is set on; the transition of routes.
class Ds4RouteTransitionEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    using QGraphicsEffect::QGraphicsEffect;
    void setState(double opacity, double scale, bool aboutCentre);
    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1;
    double m_scale = 1;
    bool m_centre = false;
};

class Ds4OverlayRoute : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString barrierLabel;
        QColor barrierColor = Qt::transparent;
        bool barrierDismissible = true;
        double durationMs = 200;
        bool scale = true; // 0.96 -> 1 (left out with reduced motion by the caller)
        bool scaleAboutCentre = false;
        std::optional<Ds4Elevation> shadow; // drawn behind the content's rectangle
        double shadowRadius = 16;           // pixels
    };
    // Places `content` (laid out by `place` from the viewport and the
    // content's preferred size) over the top-level window of `context`.
    using Placement = std::function<QRect(const QSize &viewport, QWidget *content)>;
    Ds4OverlayRoute(QWidget *context, const Options &options, Placement place);
    ~Ds4OverlayRoute() override;

    // The content becomes a child of the route; it is wrapped in a Ds4Scope of
    // the opener's theme.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    Ds4Scope *scope() const { return m_scope; }
    // Shows the route and plays the opening transition; focus goes to
    // `focus` (or the first focusable widget, or the route).
    void open(QWidget *focus = nullptr);

    std::function<void(const QVariant &result)> onClosed;
    // Consulted by maybeClose(): false keeps the route open.
    std::function<bool()> willClose;

    // Answers with `result` (first answer wins) and plays the closing transition.
    void close(const QVariant &result = {});
    // Escape and barrier taps: close with nothing unless willClose vetoes.
    bool maybeClose();
    bool isClosing() const { return m_answered; }
    QString barrierLabel() const { return m_options.barrierLabel; }
    QRect contentRect() const;
    Ds4RouteTransitionEffect *transition() const { return m_effect; }
    // Re-runs the placement (content size changed).
    void relayout();

    // The open route of a window, topmost first.
    static QList<Ds4OverlayRoute *> routesOf(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void tick();
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_previousFocus;
    Options m_options;
    Placement m_place;
    Ds4Scope *m_scope = nullptr;
    QWidget *m_content = nullptr;
    Ds4RouteTransitionEffect *m_effect = nullptr;
    Ds4Timeline m_timeline;
    bool m_answered = false;
};

// Opens `builder`'s content on a popover surface anchored to `anchorGlobal`
// (screen coordinates): below it, else above, inside the window (and the
// right edge of `boundsGlobal`). The builder gets the route to close it
// with a value.
Ds4OverlayRoute *showDs4Popover(QWidget *context, const QRect &anchorGlobal,
                                const std::function<QWidget *(Ds4OverlayRoute &)> &builder, const QString &label,
                                std::function<void(const QVariant &)> onClosed, std::optional<QRect> boundsGlobal = {},
                                double width = 336);

// The popover opening and closing transition length.
double ds4PopoverDurationMs(bool reducedMotion);

} // namespace tavix::ds4

/*
 * Builds the modal cards and the overlay routes that show them. showDs4Dialog creates a route with
 * a scrim, timing, scale animation and theme, asks a builder for the card, centres it on a page
 * and opens it. showDs4Confirm, showDs4Notice and showDs4Sheet each pass a builder that wraps its
 * card in a KeyScope, which handles Escape and Return while it holds focus. Ds4AlertDialog and
 * Ds4Sheet pin their width and report a fixed size through ds4FixedWidthSizeHint, so layouts never
 * squeeze their wrapped text. Answers reach the caller through the route's onClosed, which
 * receives the value given to close.
 */
#include "ds4/dialogs.h"

#include "ds4/assets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavix::ds4 {

namespace {

// The rounded card of dialogs and sheets.
class Card : public QWidget {
public:
    Card(const QString &key, bool border) : m_border(border)
    {
        setObjectName(key);
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Only cards built with a border draw the separator outline; the others pass zero width
        // and a transparent colour.
        ds4PaintBox(p, QRectF(rect()), ds4Px(kDs4DialogRadius), c.surface,
                    m_border ? QColor(c.separator) : Qt::transparent, m_border ? 1 : 0);
    }

private:
    bool m_border;
};

class IconCircle : public QWidget {
public:
    IconCircle(char16_t glyph, std::optional<QColor> color, std::optional<QColor> background)
        : m_glyph(glyph), m_color(color), m_background(background)
    {
        ds4SetFixedSize(this, {40, 40});
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Without a given background or glyph colour, the circle uses the theme's fill and
        // textSecondary.
        p.setBrush(m_background.value_or(c.fill));
        p.drawEllipse(rect());
        // A 22 glyph inset by 9 centres it in the 40 circle (9 + 22 + 9 = 40).
        paintDs4Glyph(p, QRectF(ds4Px(9), ds4Px(9), ds4Px(22), ds4Px(22)), m_glyph, m_color.value_or(c.textSecondary));
    }

private:
    char16_t m_glyph;
    std::optional<QColor> m_color, m_background;
};

// Wrapped text laid from the top: a box taller than its lines never pushes
// the first line up out of view.
Ds4Label *wrapped(const QString &text, const Ds4TextStyle &style, Ds4Role role)
{
    auto *l = new Ds4Label(text, Ds4FontSpec(style), role);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the layout give the label enough lines for the width it actually
    // receives.
    policy.setHeightForWidth(true);
    l->setSizePolicy(policy);
    return l;
}

// Centres its single child with 24 design units around it. The child's
// maximum width is in pixels already.
QWidget *centred(QWidget *child)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    ds4SetLayoutMetrics(layout, QMarginsF(24, 24, 24, 24));
    // Centre alignment keeps the child at its own size instead of stretching it across the page.
    layout->addWidget(child, 0, Qt::AlignCenter);
    return page;
}

// Routes the keys of a confirmation or notice.
class KeyScope : public QWidget {
public:
    std::function<bool(QKeyEvent *)> onKey;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Keys the handler does not consume go to the base class, so they keep propagating to the
        // parent.
        if (onKey && onKey(e))
            e->accept();
        else
            QWidget::keyPressEvent(e);
    }
};

} // namespace

// A card of fixed width is exactly as tall as its contents at that width.
// Layouts around it must not ask for a height at some other width (a grid
// cell wider than the card would get too short a card and cut its text), so
// the card reports no height-for-width and a fixed size instead.
QSize ds4FixedWidthSizeHint(const QWidget *card)
{
    // Expects the card to have a layout and a finite maximum width; the height comes from that
    // layout at exactly this width.
    const int w = card->maximumWidth();
    return {w, card->layout()->totalHeightForWidth(w)};
}

Ds4AlertDialog::Ds4AlertDialog(const Fields &f, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(f.title);
    m_card = new Card(QStringLiteral("ds4-dialog"), true);
    auto *column = new QVBoxLayout(m_card);
    ds4SetLayoutMetrics(column, QMarginsF(19, 19, 19, 19));
    auto *head = new QHBoxLayout;
    ds4SetLayoutMetrics(head, {}, 12);
    if (f.icon)
        head->addWidget(new IconCircle(f.icon, f.iconColor, f.iconBackground), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    ds4SetLayoutMetrics(texts, {}, 6);
    auto *title = wrapped(f.title, Ds4Type::title2, &Ds4Colors::text);
    title->setObjectName(QStringLiteral("ds4-dialog-title"));
    // A fixed colour overrides the text role for callers that need a coloured title.
    if (f.titleColor)
        title->setFixedColor(*f.titleColor);
    texts->addWidget(title);
    auto *message = wrapped(f.message, Ds4Type::body, &Ds4Colors::textSecondary);
    message->setObjectName(QStringLiteral("ds4-dialog-message"));
    texts->addWidget(message);
    head->addLayout(texts, 1);
    column->addLayout(head);
    if (f.content) {
        ds4AddSpacing(column, 16);
        column->addWidget(f.content);
    }
    if (!f.actions.isEmpty()) {
        ds4AddSpacing(column, 16);
        auto *row = new QHBoxLayout;
        ds4SetLayoutMetrics(row, {}, 8);
        // The stretch pushes the actions to the right edge, kept in the order given.
        row->addStretch(1);
        for (QWidget *a : f.actions)
            row->addWidget(a, 0, Qt::AlignVCenter);
        column->addLayout(row);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    // Equal minimum and maximum pin the width at f.width, which ds4FixedWidthSizeHint reads as
    // maximumWidth.
    ds4SetMinimumWidth(this, f.width);
    ds4SetMaximumWidth(this, f.width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
}

QSize Ds4AlertDialog::sizeHint() const
{
    return ds4FixedWidthSizeHint(this);
}

QSize Ds4AlertDialog::minimumSizeHint() const
{
    // Minimum equals the hint, so no layout can shrink the card below its text height.
    return sizeHint();
}

namespace {
class SheetClose : public Ds4Pressable {
public:
    SheetClose()
    {
        setObjectName(QStringLiteral("ds4-sheet-close"));
        setToolTip(QStringLiteral("Close"));
        setAccessibleName(QStringLiteral("Close"));
        ds4SetFixedSize(this, {28, 28});
        ds4Watch(this);
    }

protected:
    void paintControl(QPainter &p, const Ds4PressState &s) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(s.pressed ? c.fillPressed : s.hovered ? c.fillHover : c.fill));
        p.drawEllipse(QRectF(rect()));
        paintDs4Glyph(p, QRectF(ds4Px(6), ds4Px(6), ds4Px(16), ds4Px(16)), Ds4Glyph::close, c.textSecondary);
    }
    double focusRadius() const override { return kDs4Pill; }
};
} // namespace

Ds4Sheet::Ds4Sheet(const QString &title, const QString &subtitle, QWidget *child, std::function<void()> onClose,
                   QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(title);
    m_card = new Card(QStringLiteral("ds4-sheet"), false);
    ds4SetFixedWidth(m_card, kWidth);
    auto *body = new QVBoxLayout(m_card);
    ds4SetLayoutMetrics(body, QMarginsF(20, 20, 20, 20));
    auto *titleLabel = wrapped(title, Ds4Type::title1, &Ds4Colors::text);
    titleLabel->setObjectName(QStringLiteral("ds4-sheet-title"));
    // Never under the close button.
    ds4OnScale(titleLabel, [titleLabel] { titleLabel->setContentsMargins(0, 0, ds4PxRound(28), 0); });
    body->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        ds4AddSpacing(body, 4);
        auto *sub = wrapped(subtitle, Ds4Type::body, &Ds4Colors::textSecondary);
        sub->setObjectName(QStringLiteral("ds4-sheet-subtitle"));
        body->addWidget(sub);
    }
    ds4AddSpacing(body, 16);
    if (child)
        body->addWidget(child);
    // The close button is a child of the card but not in its layout, so it is placed by hand and
    // overlaps the body.
    m_close = new SheetClose;
    m_close->setParent(m_card);
    m_close->setOnTap(std::move(onClose));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);
    // 12 from the card's top right corner, above the body.
    ds4OnScale(m_close, [this] { m_close->move(ds4PxRound(kWidth - 12 - 28), ds4PxRound(12)); });
    // Raised so it draws above body widgets that became children of the card earlier.
    m_close->raise();
    ds4SetMinimumWidth(this, kWidth);
    ds4SetMaximumWidth(this, kWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ds4Watch(this);
}

QSize Ds4Sheet::sizeHint() const
{
    return ds4FixedWidthSizeHint(this);
}

QSize Ds4Sheet::minimumSizeHint() const
{
    return sizeHint();
}

double ds4DialogDurationMs(bool reducedMotion)
{
    // Reduced motion shortens the transition from 280 to 120 ms; showDs4Dialog also drops the
    // scale then.
    return reducedMotion ? 120 : 280;
}

Ds4OverlayRoute *showDs4Dialog(QWidget *context, const std::function<QWidget *(Ds4OverlayRoute &)> &builder,
                               std::function<void(const QVariant &)> onClosed, bool barrierDismissible)
{
    const bool reduced = Ds4Environment::instance().reducedMotion();
    // Without a design-system theme above the caller, the light appearance.
    const Ds4Theme theme =
        Ds4Scope::contains(context) ? ds4ThemeOf(context) : Ds4Theme::forAppearance(Ds4Appearance::light);
    Ds4OverlayRoute::Options options;
    options.barrierColor = theme.colors().scrim;
    options.barrierDismissible = barrierDismissible;
    options.durationMs = ds4DialogDurationMs(reduced);
    options.scale = !reduced;
    options.scaleAboutCentre = true;
    options.shadow = Ds4Elevation::dialog;
    options.shadowRadius = ds4Px(kDs4DialogRadius);
    // The content's hint is bounded by the viewport; when it supports height-for-width, its height
    // is recomputed at the bounded width and clamped. A 368 hint in a 300 × 800 viewport takes
    // width 300, the height it needs at 300, and is centred.
    auto *route = new Ds4OverlayRoute(context, options, [](const QSize &viewport, QWidget *content) {
        // The page centres its card with 24 px around it.
        QSize hint = content->sizeHint().boundedTo(viewport);
        if (content->hasHeightForWidth())
            hint.setHeight(std::min(viewport.height(), content->heightForWidth(hint.width())));
        return QRect(QPoint((viewport.width() - hint.width()) / 2, (viewport.height() - hint.height()) / 2), hint);
    });
    // The route's scope carries the chosen theme, so the card resolves its colours from it.
    route->scope()->setTheme(theme);
    route->setObjectName(QStringLiteral("ds4-dialog-route"));
    route->onClosed = std::move(onClosed);
    QWidget *card = builder(*route);
    route->setContent(centred(card));
    // Focus goes to the card only if it accepts focus; each KeyScope sets StrongFocus so it
    // receives keys when the dialog opens.
    route->open(card->focusPolicy() != Qt::NoFocus ? card : nullptr);
    return route;
}

namespace {
Ds4Button *dialogButton(const QString &label, Ds4ButtonKind kind, const QString &keycap, std::function<void()> tap)
{
    auto *b = new Ds4Button(label);
    b->setKind(kind);
    b->setSize(Ds4ControlSize::medium);
    if (!keycap.isEmpty())
        b->setShortcut(keycap);
    b->setOnTap(std::move(tap));
    return b;
}

bool isReturn(const QKeyEvent *e)
{
    // Return or keypad Enter with no other modifier; Shift+Return and the like are not handled.
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}
} // namespace

Ds4OverlayRoute *showDs4Confirm(QWidget *context, const Ds4ConfirmRequest &request, std::function<void(bool)> onAnswer)
{
    return showDs4Dialog(
        context,
        [request](Ds4OverlayRoute &route) -> QWidget * {
            // The guard turns answer into a no-op once the route object is gone.
            QPointer<Ds4OverlayRoute> r(&route);
            auto answer = [r](bool yes) {
                if (r)
                    r->close(yes);
            };
            Ds4AlertDialog::Fields f;
            f.title = request.title;
            f.message = request.message;
            f.icon = request.icon;
            if (request.destructive)
                f.iconColor = QColor(ds4ThemeOf(route.scope()).colors().danger);
            auto *cancel = dialogButton(QStringLiteral("Cancel"), Ds4ButtonKind::gray, QStringLiteral("Esc"),
                                        [answer] { answer(false); });
            cancel->setObjectName(QStringLiteral("ds4-confirm-cancel"));
            auto *confirm = dialogButton(
                request.confirmLabel, request.destructive ? Ds4ButtonKind::destructive : Ds4ButtonKind::prominent,
                request.destructive ? QString() : QStringLiteral("↩︎"), [answer] { answer(true); });
            confirm->setObjectName(QStringLiteral("ds4-confirm-ok"));
            f.actions = {cancel, confirm};
            auto *keys = new KeyScope;
            keys->setObjectName(QStringLiteral("ds4-confirm"));
            keys->setFocusPolicy(Qt::StrongFocus);
            const bool destructive = request.destructive;
            keys->onKey = [answer, destructive](QKeyEvent *e) {
                if (e->key() == Qt::Key_Escape) {
                    answer(false);
                    return true;
                }
                if (isReturn(e)) {
                    if (!destructive) // a destructive question is never taken with Return
                        answer(true);
                    // Return is consumed even when refused, so it does not reach the parent.
                    return true;
                }
                return false;
            };
            auto *layout = new QVBoxLayout(keys);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new Ds4AlertDialog(f));
            // Caps the scope's width at 320 around the dialog.
            ds4SetMaximumWidth(keys, 320);
            return keys;
        },
        [onAnswer = std::move(onAnswer)](const QVariant &v) {
            if (onAnswer)
                onAnswer(v.isValid() && v.toBool());
        });
}

Ds4OverlayRoute *showDs4Notice(QWidget *context, const QString &title, const QString &message,
                               std::function<void()> onClosed, char16_t icon)
{
    return showDs4Dialog(
        context,
        [title, message, icon](Ds4OverlayRoute &route) -> QWidget * {
            QPointer<Ds4OverlayRoute> r(&route);
            auto done = [r] {
                if (r)
                    r->close();
            };
            Ds4AlertDialog::Fields f;
            f.title = title;
            f.message = message;
            f.icon = icon;
            auto *close = dialogButton(QStringLiteral("Close"), Ds4ButtonKind::gray, QStringLiteral("↩︎"), done);
            close->setObjectName(QStringLiteral("ds4-notice-close"));
            f.actions = {close};
            auto *keys = new KeyScope;
            keys->setObjectName(QStringLiteral("ds4-notice"));
            keys->setFocusPolicy(Qt::StrongFocus);
            keys->onKey = [done](QKeyEvent *e) {
                // Both Escape and Return close the notice.
                if (e->key() == Qt::Key_Escape || isReturn(e)) {
                    done();
                    return true;
                }
                return false;
            };
            auto *layout = new QVBoxLayout(keys);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new Ds4AlertDialog(f));
            ds4SetMaximumWidth(keys, 320);
            return keys;
        },
        [onClosed = std::move(onClosed)](const QVariant &) {
            if (onClosed)
                onClosed();
        });
}

Ds4OverlayRoute *showDs4Sheet(QWidget *context, const std::function<QWidget *(Ds4OverlayRoute &)> &builder,
                              std::function<void(const QVariant &)> onClosed)
{
    return showDs4Dialog(
        context,
        [builder](Ds4OverlayRoute &route) -> QWidget * {
            QPointer<Ds4OverlayRoute> r(&route);
            auto *keys = new KeyScope;
            keys->setObjectName(QStringLiteral("ds4-sheet-scope"));
            keys->setFocusPolicy(Qt::StrongFocus);
            keys->onKey = [r](QKeyEvent *e) {
                if (e->key() == Qt::Key_Escape && r) {
                    // Escape goes through maybeClose rather than close, leaving the decision to
                    // the route.
                    r->maybeClose();
                    return true;
                }
                return false;
            };
            auto *layout = new QVBoxLayout(keys);
            layout->setContentsMargins(0, 0, 0, 0);
            QWidget *page = builder(route);
            layout->addWidget(page);
            // The scope may grow to at least 440, or to the page's own maximum when that is wider.
            ds4OnScale(keys, [keys, page] { keys->setMaximumWidth(std::max(page->maximumWidth(), ds4PxCeil(440))); });
            return keys;
        },
        std::move(onClosed));
}

QList<QWidget *> ds4DialogFooter(std::function<void()> onCancel, QWidget *action)
{
    auto *cancel =
        dialogButton(QStringLiteral("Cancel"), Ds4ButtonKind::gray, QStringLiteral("Esc"), std::move(onCancel));
    // The footer's Cancel is large, unlike the medium buttons of alerts.
    cancel->setSize(Ds4ControlSize::large);
    // The action sits in a slot with a leading stretch, pushing it to the right end of its slot.
    auto *slot = new QWidget;
    auto *row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(action);
    // Returned as Cancel then the action slot, for use as a dialog's actions in that order.
    return {cancel, slot};
}

} // namespace tavix::ds4

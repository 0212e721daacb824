/*
 * Builds context and pop-up menus in two forms. Within the design system, Ds4MenuModel holds the
 * entries, query, highlight and a one-shot choice. Ds4MenuBody lays out one row per entry and
 * routes keys and filter text to the model, and showDs4Menu places the body in an overlay route
 * whose close value goes to the caller's callback. Outside the design system, showTavixContextMenu
 * builds a platform QMenu drawn by FallbackMenuStyle and reports the choice after the menu hides.
 * Ds4PopUpButton keeps a pressed look from activation until the close callback it hands to its
 * handler is called.
 */
#include "ds4/menus.h"

#include "ds4/assets.h"
#include "ds4/settings_form.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QVBoxLayout>

namespace tavix::ds4 {

// --- model ---

void Ds4MenuModel::setQuery(const QString &text)
{
    // Matching is case-insensitive: the query is lowered here and each label at comparison. Any
    // new query clears the highlight; a non-empty one highlights the first enabled match, so Enter
    // picks it at once.
    m_query = text.toLower();
    m_highlighted = -1;
    if (m_query.isEmpty())
        return;
    for (int i = 0; i < m_entries.size(); ++i)
        if (isEnabledAndShown(i)) {
            m_highlighted = i;
            break;
        }
}

bool Ds4MenuModel::isShown(int index) const
{
    const auto &e = m_entries[index];
    // Dividers show only when there is no query, so a filtered list has no separators.
    if (e.divider)
        return m_query.isEmpty();
    return m_query.isEmpty() || e.label.toLower().contains(m_query);
}

bool Ds4MenuModel::isEnabledAndShown(int index) const
{
    // Out-of-range indices, including -1 for no highlight, count as not selectable.
    if (index < 0 || index >= m_entries.size())
        return false;
    const auto &e = m_entries[index];
    return !e.divider && e.enabled && isShown(index);
}

void Ds4MenuModel::move(int delta)
{
    const int n = int(m_entries.size());
    bool any = false;
    // Returns early when nothing is selectable, since the do-while loop below would otherwise
    // never end.
    for (int i = 0; i < n && !any; ++i)
        any = isEnabledAndShown(i);
    if (!any)
        return;
    // From nothing, Up starts past the end so it lands on the last action
    // (plain modulo stepping from -1 would skip it).
    int i = (m_highlighted < 0 && delta < 0) ? n : m_highlighted;
    do {
        // The double modulo keeps the result in [0, n) for negative steps: with n = 5, stepping -1
        // from 0 gives 4 and stepping +1 from 4 gives 0.
        i = ((i + delta) % n + n) % n;
    } while (!isEnabledAndShown(i));
    m_highlighted = i;
}

std::optional<QVariant> Ds4MenuModel::choose(int index)
{
    // One-shot: after a successful choice every later call returns nothing, so a tap and an Enter
    // cannot both report a value.
    if (m_chosen || !isEnabledAndShown(index))
        return std::nullopt;
    m_chosen = true;
    return m_entries[index].value;
}

bool Ds4MenuModel::anyChecked() const
{
    // Any checked action makes every row reserve the check column, keeping all labels aligned.
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto &e) { return !e.divider && e.checked; });
}

QPointF ds4PlaceMenu(const QSizeF &viewport, const QPointF &p, const QSizeF &size)
{
    const double margin = ds4Px(8);
    const double W = viewport.width(), H = viewport.height(), w = size.width(), h = size.height();
    double x = p.x(), y = p.y();
    // Overflowing the right or bottom margin flips the menu to the other side of the point; then
    // both axes are clamped into the margins. For example, viewport 800×600, point (780, 100),
    // menu 200×300 and margin 8: 980 > 792, so x = 580, while y stays 100.
    if (x + w > W - margin)
        x = p.x() - w;
    if (y + h > H - margin)
        y = p.y() - h;
    // The max() keeps the upper bound at or above the margin when the menu is larger than the
    // viewport, as std::clamp requires; such a menu is pinned at the margin.
    x = std::clamp(x, margin, std::max(margin, W - w - margin));
    y = std::clamp(y, margin, std::max(margin, H - h - margin));
    return {x, y};
}

Ds4MenuItemColors ds4MenuItemColors(const Ds4Colors &c, bool destructive, bool highlighted, bool enabled)
{
    // Returns the text colour, then the background. The danger colour applies only to a
    // highlighted, enabled destructive item, and it sits on the hover fill rather than the accent.
    if (destructive && highlighted && enabled)
        return {c.danger, c.fillHover};
    if (highlighted)
        return {Qt::white, c.accent};
    if (enabled)
        return {c.text, Qt::transparent};
    return {c.textQuaternary, Qt::transparent};
}

// --- rows ---

namespace {

class MenuItem : public QWidget {
public:
    MenuItem(int index, const TavixContextMenuEntry &e, bool reserveCheck, Ds4MenuModel &model,
             std::function<void(int)> onTap, std::function<void(int)> onHover)
        : m_index(index), m_entry(e), m_reserve(reserveCheck), m_model(model), m_onTap(std::move(onTap)),
          m_onHover(std::move(onHover))
    {
        setObjectName(QStringLiteral("ds4-menu-item-%1").arg(index));
        setAccessibleName(e.label);
        ds4SetFixedHeight(this, kHeight);
        setMouseTracking(true);
        setCursor(e.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    static constexpr double kHeight = 28;
    QSize sizeHint() const override
    {
        // With a check column the label starts after 6 + 16 + 6 units, otherwise at 10; another 10
        // units are added on the right.
        const double left = ds4Px(m_reserve ? 6 + 16 + 6 : 10);
        return {int(std::ceil(left + ds4TextWidth(ds4Font(Ds4Type::body), m_entry.label) + ds4Px(10))),
                ds4PxCeil(kHeight)};
    }

protected:
    void mouseMoveEvent(QMouseEvent *) override
    {
        // Re-highlights on movement only when the highlight has moved away, for example by
        // keyboard, so a resting pointer does not trigger repeated repaints.
        if (m_entry.enabled && m_model.highlighted() != m_index)
            m_onHover(m_index);
    }
    void enterEvent(QEnterEvent *) override
    {
        if (m_entry.enabled)
            m_onHover(m_index);
    }
    // Accepting the press keeps it from propagating to the parent, so this row also receives the
    // release.
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        // Fires only when released inside the row, so dragging off the row cancels the tap.
        if (m_entry.enabled && rect().contains(e->position().toPoint()))
            m_onTap(m_index);
    }
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        const auto colors = ds4MenuItemColors(c, m_entry.tone == TavixContextMenuActionTone::danger,
                                              m_model.highlighted() == m_index, m_entry.enabled);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ds4PaintBox(p, QRectF(rect()), ds4Px(Ds4Popover::itemRadius()), colors.background);
        double x = ds4Px(m_reserve ? 6 : 10);
        if (m_reserve) {
            const double check = ds4Px(14);
            // The check glyph is drawn only for checked entries, but the column is reserved either
            // way.
            if (m_entry.checked)
                paintDs4Glyph(p, QRectF(x + ds4Px(1), (height() - check) / 2, check, check), Ds4Glyph::check,
                              colors.text);
            x += ds4Px(16 + 6);
        }
        ds4PaintText(p, QRectF(x, 0, width() - x - ds4Px(10), height()), m_entry.label, ds4Font(Ds4Type::body),
                     colors.text);
    }

private:
    int m_index;
    TavixContextMenuEntry m_entry;
    bool m_reserve;
    Ds4MenuModel &m_model;
    std::function<void(int)> m_onTap, m_onHover;
};

class Divider : public QWidget {
public:
    // A hairline with 6 above and below and 4 at the sides.
    Divider()
    {
        ds4SetFixedHeight(this, 6 + 1 + 6);
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(ds4Px(4), std::floor(height() / 2.0), width() - ds4Px(8), 1),
                   QColor(ds4ColorsOf(this).separator));
    }
};

class FilterBox : public QWidget {
public:
    FilterBox()
    {
        setObjectName(QStringLiteral("ds4-menu-filter"));
        ds4SetFixedHeight(this, 28);
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ds4PaintBox(p, QRectF(rect()), ds4Px(10), c.fill);
        const double glyph = ds4Px(14);
        // Draws only the rounded field and the search glyph. Ds4MenuBody lays the line edit over
        // it, with a left margin that clears the glyph.
        paintDs4Glyph(p, QRectF(ds4Px(8), (height() - glyph) / 2, glyph, glyph), Ds4Glyph::searchAlt, c.textSecondary);
    }
};

class ListScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    // Takes the size of its list, so the menu grows to fit its rows. The zero minimum lets the
    // route shrink it to the viewport, after which it scrolls.
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

} // namespace

// --- body ---

Ds4MenuBody::Ds4MenuBody(QList<TavixContextMenuEntry> entries, const QString &filterHint, double width,
                         std::function<void(const QVariant &)> onChosen, std::function<void()> onDismiss,
                         QWidget *parent)
    : QWidget(parent), m_model(std::move(entries)), m_width(width), m_onChosen(std::move(onChosen)),
      m_onDismiss(std::move(onDismiss))
{
    setObjectName(QStringLiteral("ds4-menu-body"));
    setAccessibleName(QStringLiteral("Menu"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A null hint means no filter; an empty but non-null hint still creates one.
    if (!filterHint.isNull()) {
        auto *box = new FilterBox;
        auto *row = new QHBoxLayout(box);
        // The left margin of 8 + 14 + 6 clears the search glyph that FilterBox paints 14 units
        // wide at x = 8.
        ds4SetLayoutMetrics(row, QMarginsF(8 + 14 + 6, 0, 8, 0));
        m_filter = new QLineEdit;
        m_filter->setFrame(false);
        m_filter->setPlaceholderText(filterHint);
        ds4OnScale(m_filter, [this] { m_filter->setFont(ds4Font(Ds4Type::small)); });
        m_filter->setStyleSheet(QStringLiteral("background: transparent; padding: 0;"));
        // Navigation keys typed in the filter reach handleKey through eventFilter.
        m_filter->installEventFilter(this);
        connect(m_filter, &QLineEdit::textChanged, this, &Ds4MenuBody::setQuery);
        row->addWidget(m_filter);
        column->addWidget(box);
        // Focus given to the body goes to the filter, so typing filters at once.
        setFocusProxy(m_filter);
    }
    m_scroll = new ListScroll;
    m_scroll->setObjectName(QStringLiteral("ds4-menu"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(m_list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Decided once for the whole list, so all labels share one left edge.
    const bool reserve = m_model.anyChecked();
    const auto &all = m_model.entries();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].divider) {
            auto *d = new Divider;
            m_dividers.append(d);
            rows->addWidget(d);
            continue;
        }
        // Rows exist only for actions and are keyed by entry index. Hovering moves the highlight
        // and repaints every row, so the previous highlight clears.
        auto *item = new MenuItem(
            i, all[i], reserve, m_model, [this](int index) { chooseIndex(index); },
            [this](int index) {
                m_model.setHighlighted(index);
                m_list->update();
                for (QWidget *r : std::as_const(m_rows))
                    r->update();
            });
        m_rows.insert(i, item);
        rows->addWidget(item);
    }
    // The stretch keeps rows at the top when the list area is taller than its content.
    rows->addStretch(1);
    m_scroll->setWidget(m_list);
    column->addWidget(m_scroll, 1);
}

QWidget *Ds4MenuBody::row(int index) const
{
    return m_rows.value(index);
}

QSize Ds4MenuBody::sizeHint() const
{
    int natural = 0;
    for (QWidget *r : m_rows)
        natural = std::max(natural, r->sizeHint().width());
    // The width is the widest row clamped to [160, m_width] units, or the width frozen by
    // filtering; the filter box adds 28 units to the height.
    const double w = m_frozenWidth ? *m_frozenWidth : std::clamp(double(natural), ds4Px(160), ds4Px(m_width));
    int h = m_list->sizeHint().height() + (m_filter ? ds4PxCeil(28) : 0);
    return {int(std::ceil(w)), h};
}

void Ds4MenuBody::setQuery(const QString &text)
{
    // The width is frozen once, on the first query after layout, so hiding rows does not shrink
    // the menu.
    if (!m_frozenWidth && width() > 0)
        m_frozenWidth = width(); // the menu keeps its width while rows hide
    m_model.setQuery(text);
    // Rows show by match, and dividers show only with an empty query, matching isShown.
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        it.value()->setVisible(m_model.isShown(it.key()));
    for (QWidget *d : std::as_const(m_dividers))
        d->setVisible(m_model.query().isEmpty());
    for (QWidget *r : std::as_const(m_rows))
        r->update();
}

void Ds4MenuBody::chooseIndex(int index)
{
    // The model's one-shot rule decides: a second choice, or a hidden or disabled index, reports
    // nothing.
    if (auto value = m_model.choose(index); value && m_onChosen)
        m_onChosen(*value);
}

bool Ds4MenuBody::handleKey(QKeyEvent *e)
{
    // Only key presses are handled; other events go on unhandled.
    if (e->type() != QEvent::KeyPress)
        return false;
    switch (e->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Moves the highlight with wrap-around, scrolls it into view with no margins and repaints
        // all rows.
        m_model.move(e->key() == Qt::Key_Down ? 1 : -1);
        if (QWidget *r = row(m_model.highlighted()))
            m_scroll->ensureWidgetVisible(r, 0, 0);
        for (QWidget *r : std::as_const(m_rows))
            r->update();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_model.highlighted() >= 0)
            chooseIndex(m_model.highlighted());
        return true;
    case Qt::Key_Space:
        // When there is a filter, Space is typed text, not a choice.
        if (m_filter)
            return false; // types into the filter
        if (m_model.highlighted() >= 0)
            chooseIndex(m_model.highlighted());
        return true;
    case Qt::Key_Escape:
        // The key is consumed even when no dismiss handler is set.
        if (m_onDismiss)
            m_onDismiss();
        return true;
    default:
        return false;
    }
}

void Ds4MenuBody::keyPressEvent(QKeyEvent *e)
{
    if (!handleKey(e))
        QWidget::keyPressEvent(e);
}

bool Ds4MenuBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Space is excluded here as well so the line edit gets it; other unhandled keys also go on
        // to the line edit.
        if (k->key() != Qt::Key_Space && handleKey(k))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- entry points ---

Ds4OverlayRoute *showDs4Menu(QWidget *context, const QPoint &globalPos, const QList<TavixContextMenuEntry> &entries,
                             std::function<void(const QVariant &)> onChosen, const QString &filterHint, double width)
{
    const bool reduced = Ds4Environment::instance().reducedMotion();
    QWidget *window = context->window();
    // The route places content in window coordinates, so the global point is mapped once here.
    const QPointF position = window->mapFromGlobal(globalPos);
    Ds4OverlayRoute::Options options;
    options.barrierLabel = QStringLiteral("Close menu");
    options.durationMs = ds4PopoverDurationMs(reduced);
    options.scale = !reduced;
    options.shadow = Ds4Elevation::popover;
    options.shadowRadius = ds4Px(Ds4Popover::kRadius);
    auto *route = new Ds4OverlayRoute(context, options, [position](const QSize &viewport, QWidget *content) {
        // The menu is capped to the viewport less 8 units on each side, then placed by
        // ds4PlaceMenu using that capped size.
        const QSizeF max(std::max(0.0, viewport.width() - ds4Px(16)), std::max(0.0, viewport.height() - ds4Px(16)));
        const QSize hint = content->sizeHint();
        const QSizeF size(std::min(double(hint.width()), max.width()), std::min(double(hint.height()), max.height()));
        return QRectF(ds4PlaceMenu(QSizeF(viewport), position, size), size).toRect();
    });
    route->setObjectName(QStringLiteral("ds4-menu-route"));
    // The caller's callback receives whatever value the route closes with.
    route->onClosed = std::move(onChosen);
    // The body's callbacks may run after the route is gone; the QPointer turns them into no-ops
    // then.
    QPointer<Ds4OverlayRoute> r(route);
    auto *body = new Ds4MenuBody(
        entries, filterHint, width,
        [r](const QVariant &v) {
            if (r)
                r->close(v);
        },
        [r] {
            if (r)
                r->maybeClose();
        });
    route->setContent(new Ds4Popover(body));
    route->open(body->filterField() ? static_cast<QWidget *>(body->filterField()) : body);
    return route;
}

QColor tavixFallbackMenuLabelColor(bool enabled, TavixContextMenuActionTone tone)
{
    if (!enabled)
        return QColor::fromRgb(0x7C8695);
    return QColor::fromRgb(tone == TavixContextMenuActionTone::danger ? 0xE06C75 : 0xF3F6FA);
}

namespace {

// Draws the fallback menu. A style sheet cannot tell one action from another,
// so the style finds the action under each item it draws and colours its
// label by the action's tone. Every length goes through the design scale.
class FallbackMenuStyle : public QProxyStyle {
public:
    static constexpr const char *kToneProperty = "ds4Tone";
    static constexpr const char *kGlyphProperty = "ds4Glyph";
    static constexpr double kFontPx = 12.5;

    explicit FallbackMenuStyle(bool leadingSlot) : m_leadingSlot(leadingSlot) {}

    // Uses a 6-unit vertical margin, no horizontal margin or desktop frame, and a 1 px panel edge
    // that matches the frame drawn in drawPrimitive.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_MenuVMargin:
            return qRound(ds4Px(6));
        case PM_MenuHMargin:
        case PM_MenuDesktopFrameWidth:
            return 0;
        case PM_MenuPanelWidth:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        // Every item is 12 + 160 + 12 units wide whatever its label; drawControl cuts longer
        // labels at 160 units.
        const int width = qRound(ds4Px(12 + 160 + 12));
        if (item->menuItemType == QStyleOptionMenuItem::Separator)
            return {width, qRound(ds4Px(4))};
        return {width, qRound(ds4Px(28))};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *p,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_PanelMenu:
            ds4PaintBox(*p, QRectF(option->rect), ds4Px(6), kSurface);
            return;
        case PE_FrameMenu:
            ds4PaintBox(*p, QRectF(option->rect), ds4Px(6), Qt::transparent, kBorder, 1);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, p, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *p,
                     const QWidget *widget) const override
    {
        if (element == CE_MenuEmptyArea)
            return; // the panel is already drawn, corners stay clear
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (element != CE_MenuItem || !item)
            return QProxyStyle::drawControl(element, option, p, widget);
        const QRectF r(item->rect);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            p->fillRect(QRectF(r.left(), r.center().y() - 0.5, r.width(), 1), kBorder);
            return;
        }
        const QAction *action = nullptr;
        // The style option carries no action, so the action is found under the item's centre in
        // the menu; without one the tone is normal.
        if (const auto *menu = qobject_cast<const QMenu *>(widget))
            action = menu->actionAt(item->rect.center());
        const auto tone = action ? TavixContextMenuActionTone(action->property(kToneProperty).toInt())
                                 : TavixContextMenuActionTone::normal;
        const bool enabled = item->state & State_Enabled;
        const QColor color = tavixFallbackMenuLabelColor(enabled, tone);
        // Only enabled, selected items get the highlight fill.
        if (enabled && (item->state & State_Selected))
            p->fillRect(r, kHighlight);
        double x = r.left() + ds4Px(12);
        if (m_leadingSlot) {
            const double slot = ds4Px(15);
            const char16_t glyph = action ? char16_t(action->property(kGlyphProperty).toInt()) : 0;
            // An entry's icon glyph wins over the check mark. The slot is reserved on every row
            // when any entry has either.
            const char16_t shown = glyph ? glyph : (item->checked ? Ds4Glyph::check : 0);
            if (shown)
                paintDs4Glyph(*p, QRectF(x, r.center().y() - slot / 2, slot, slot), shown, color);
            x += slot + ds4Px(8);
        }
        const double right = r.left() + ds4Px(12 + 160);
        ds4PaintText(*p, QRectF(x, r.top(), std::max(0.0, right - x), r.height()), item->text, item->font, color);
    }

private:
    static inline const QColor kSurface = QColor::fromRgb(0x171C23);
    static inline const QColor kBorder = QColor::fromRgb(0x1D232B);
    static inline const QColor kHighlight = QColor::fromRgb(0x242B35);
    bool m_leadingSlot;
};

} // namespace

void showTavixContextMenu(QWidget *context, const QPoint &globalPos, const QList<TavixContextMenuEntry> &entries,
                          std::function<void(const QVariant &)> onChosen)
{
    // Inside the design scope the overlay menu is used, and no QMenu is built.
    if (Ds4Scope::contains(context)) {
        showDs4Menu(context, globalPos, entries, std::move(onChosen));
        return;
    }
    // Outside the design system: the platform menu in the matching dark style.
    const bool leadingSlot =
        std::any_of(entries.begin(), entries.end(), [](const auto &e) { return !e.divider && (e.icon || e.checked); });
    auto *menu = new QMenu(context);
    // The menu deletes itself after closing. Its style is parented to it, so the style goes with
    // it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAttribute(Qt::WA_TranslucentBackground); // the rounded corners
    menu->setAccessibleName(QStringLiteral("Dismiss menu"));
    auto *style = new FallbackMenuStyle(leadingSlot);
    style->setParent(menu);
    menu->setStyle(style);
    QFont font(QString::fromLatin1(kDs4InterfaceFamily));
    // Converts the pixel size to points with pt = px × 72 / dpi: 12.5 px at 96 dpi is 9.375 pt.
    // The max guards against a zero dpi.
    font.setPointSizeF(ds4Px(FallbackMenuStyle::kFontPx) * 72.0 / std::max(1, menu->logicalDpiY()));
    menu->setFont(font);
    // Shared so the per-action trigger handlers and the hide handler see one result; it stays
    // empty when the menu is dismissed.
    auto chosen = std::make_shared<std::optional<QVariant>>();
    for (const auto &e : entries) {
        if (e.divider) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(e.label);
        a->setEnabled(e.enabled);
        // Only checked entries become checkable, which gives the style its checked state for the
        // check glyph.
        a->setCheckable(e.checked);
        a->setChecked(e.checked);
        a->setProperty(FallbackMenuStyle::kToneProperty, int(e.tone));
        a->setProperty(FallbackMenuStyle::kGlyphProperty, int(e.icon));
        QObject::connect(a, &QAction::triggered, menu, [chosen, value = e.value] { *chosen = value; });
    }
    // Because of the queued call, onChosen runs once per hide, with an invalid QVariant when
    // nothing was triggered.
    QObject::connect(menu, &QMenu::aboutToHide, menu, [chosen, onChosen = std::move(onChosen), menu]() mutable {
        // triggered() comes after aboutToHide(): answer once the event loop turned.
        QMetaObject::invokeMethod(
            menu,
            [chosen, onChosen] {
                if (onChosen)
                    onChosen(chosen->value_or(QVariant()));
            },
            Qt::QueuedConnection);
    });
    menu->popup(globalPos);
}

Ds4OverlayRoute *showDs4PopUpMenu(QWidget *button, const std::function<QString(const QVariant &)> &labelOf,
                                  const QVariant &current, const QList<QVariant> &choices,
                                  std::function<void(const QVariant &)> onChosen)
{
    QList<TavixContextMenuEntry> entries;
    // Each choice becomes an action whose value is the choice itself, checked when it equals
    // current.
    for (const QVariant &c : choices)
        entries.append(TavixContextMenuEntry::action(c, labelOf(c), c == current));
    // Anchored at the button's bottom-left corner, in global coordinates.
    const QPoint anchor = button->mapToGlobal(QPoint(0, button->height()));
    // A filter appears only for more than 8 choices; otherwise the null string means no filter.
    return showDs4Menu(button, anchor, entries, std::move(onChosen),
                       choices.size() > 8 ? QStringLiteral("Filter") : QString());
}

void ds4InstallMenuPresenter()
{
    // Pickers get this menu. The choices are the label indices, and an invalid result, as on
    // dismissal, is reported as -1.
    Ds4FormPicker::setMenuPresenter(
        [](QWidget *anchor, const QStringList &labels, int current, std::function<void(int)> done) {
            QList<QVariant> choices;
            for (int i = 0; i < labels.size(); ++i)
                choices.append(i);
            showDs4PopUpMenu(
                anchor, [labels](const QVariant &v) { return labels.value(v.toInt()); }, current, choices,
                [done](const QVariant &v) {
                    if (done)
                        done(v.isValid() ? v.toInt() : -1);
                });
        });
}

// --- pop-up button ---

Ds4PopUpButton::Metrics Ds4PopUpButton::metrics(Ds4ControlSize size, bool bold)
{
    // Bold changes only the mini metrics; the small and regular sizes ignore it.
    switch (size) {
    case Ds4ControlSize::mini:
        return bold ? Metrics{11, 22, 8, 6, 6} : Metrics{11, 20, 6, 2, 5};
    case Ds4ControlSize::small:
        return {12, 24, 8, 4, 6};
    default:
        return {13, 28, 10, 6, 7};
    }
}

Ds4PopUpButton::Ds4PopUpButton(const QString &label, OnPressed onPressed, QWidget *parent)
    : Ds4Pressable(parent), m_label(label), m_onPressed(std::move(onPressed)), m_box([this] { update(); })
{
    setObjectName(QStringLiteral("ds4-popup-button"));
    setAccessibleName(label);
    if (m_onPressed)
        setOnTap([] {});
    // The animated fill is retargeted on every press-state change, and once at construction so it
    // starts at the resting fill.
    connect(this, &Ds4Pressable::pressStateChanged, this, [this] { m_box.setTarget({currentFill()}); });
    m_box.setTarget({currentFill()});
    ds4Watch(this);
}

void Ds4PopUpButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    // Label, icon, size and bold all change the size hint, hence updateGeometry.
    updateGeometry();
    update();
}
void Ds4PopUpButton::setIcon(char16_t glyph)
{
    m_icon = glyph;
    updateGeometry();
    update();
}
void Ds4PopUpButton::setSize(Ds4ControlSize size)
{
    m_size = size;
    // The focus ring's radius depends on the size and is updated with it.
    focusRing()->setRadius(focusRadius());
    updateGeometry();
    update();
}
void Ds4PopUpButton::setBold(bool bold)
{
    m_bold = bold;
    updateGeometry();
    update();
}

QColor Ds4PopUpButton::currentFill() const
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Ds4PressState s = pressState();
    // While the menu is open, the button keeps the pressed fill even when the pointer is
    // elsewhere.
    if (s.pressed || m_open)
        return c.fillPressed;
    if (s.hovered)
        return c.fillHover;
    return c.fill;
}

void Ds4PopUpButton::activate()
{
    // A button without a callback does nothing, and an open menu blocks a second activation.
    if (!m_onPressed || m_open)
        return;
    m_open = true;
    m_box.setTarget({currentFill()});
    update();
    // The close callback may run after this button is destroyed; the QPointer turns it into a
    // no-op then. Otherwise it clears the open state and restores the fill.
    QPointer<Ds4PopUpButton> self(this);
    m_onPressed(this, [self] {
        if (!self)
            return;
        self->m_open = false;
        self->m_box.setTarget({self->currentFill()});
        self->update();
    });
}

QSize Ds4PopUpButton::sizeHint() const
{
    const Metrics m = metrics(m_size, m_bold);
    // Measured at the open weight when open, since the label is painted at weight 600 then.
    QFont f = ds4Font(Ds4Type::body, m_open ? 600 : (m_bold ? 500 : 400), m.font);
    // The label is measured in pixels already; the rest is in design units.
    const double w = ds4Px(m.padLeft + (m_icon ? 14 + 4 : 0) + (m_bold ? 2 : 6) + 14 + m.padRight) +
                     std::ceil(ds4TextWidth(f, m_label));
    // For non-bold buttons the reserved 6-unit gap is the open-state gap; closed painting uses 4,
    // leaving 2 units spare.
    return {int(std::ceil(w)), ds4PxCeil(m.height)};
}

void Ds4PopUpButton::paintControl(QPainter &p, const Ds4PressState &)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    const Metrics m = metrics(m_size, m_bold);
    // A button without a callback paints its label and chevron in the quaternary colour.
    const bool enabled = bool(m_onPressed);
    p.setRenderHint(QPainter::Antialiasing);
    ds4PaintBox(p, QRectF(rect()), ds4Px(m.radius), m_box.current().fill);
    double x = ds4Px(m.padLeft);
    const double mid = height() / 2.0;
    const QColor text = enabled ? QColor(c.text) : QColor(c.textQuaternary);
    if (m_icon) {
        paintDs4Glyph(p, QRectF(x, mid - ds4Px(7), ds4Px(14), ds4Px(14)), m_icon, text);
        x += ds4Px(14 + 4);
    }
    const double gap = m_bold ? 2 : (m_open ? 6 : 4);
    const double chevron = ds4Px(14);
    // The label ends before the chevron and its gap and is cut there; the max keeps a negative
    // width at 0.
    const double labelRight = width() - ds4Px(m.padRight) - chevron - ds4Px(gap);
    QFont f = ds4Font(Ds4Type::body, m_open ? 600 : (m_bold ? 500 : 400), m.font);
    ds4PaintText(p, QRectF(x, 0, std::max(0.0, labelRight - x), height()), m_label, f, text);
    paintDs4Glyph(p, QRectF(width() - ds4Px(m.padRight) - chevron, mid - chevron / 2, chevron, chevron),
                  Ds4Glyph::chevronDown, enabled ? QColor(c.textSecondary) : QColor(c.textQuaternary));
}

} // namespace tavix::ds4

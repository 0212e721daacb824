/*
 * Three widgets for frameless editor windows. A chrome wrapper resizes one child to fill it and
 * holds a leading inset and a drag-area callback that widgets inside find through maybeOf. A
 * minimum-width box lays its child out at least kMinWidth design units wide. A row of minimise,
 * maximise and close buttons calls replaceable operations or falls back to the top-level window's
 * own show and close calls, and its maximise glyph follows that window through an event filter
 * that moves with each reparenting unless setMaximized has taken over.
 */
#include "ds4/window_chrome.h"

#include "ds4/assets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWindow>
#include <cmath>

namespace tavix::ds4 {

// --- window chrome ---

Ds4WindowChrome::Ds4WindowChrome(QWidget *child, double leadingInset, DragArea dragArea, QWidget *parent)
    : QWidget(parent), m_child(child), m_leadingInset(leadingInset),
      m_dragArea(dragArea ? std::move(dragArea) : DragArea(&Ds4WindowChrome::makeWindowDragArea))
{
    setObjectName(QStringLiteral("ds4-window-chrome"));
    // The child becomes a child widget, so the setGeometry in resizeEvent places it in the
    // chrome's own coordinates. A null child is allowed and is then never laid out.
    if (m_child)
        m_child->setParent(this);
}

Ds4WindowChrome *Ds4WindowChrome::maybeOf(const QWidget *widget)
{
    // Starts at the widget itself and walks up parentWidget(), so nested chromes resolve to the
    // innermost one. A null widget yields nullptr.
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *chrome = qobject_cast<Ds4WindowChrome *>(w))
            return chrome;
    return nullptr;
}

void Ds4WindowChrome::setDragArea(DragArea dragArea)
{
    // An empty callback falls back to makeWindowDragArea, so dragArea() is never empty. The signal
    // is emitted even when the same function is set again.
    m_dragArea = dragArea ? std::move(dragArea) : DragArea(&Ds4WindowChrome::makeWindowDragArea);
    emit dragAreaChanged();
}

namespace {
class DragFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only presses matter; returning false lets every other event reach the region as usual.
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // Without a native window handle the press goes to the widget as usual. Once
        // startSystemMove succeeds, returning true consumes the press.
        if (me->button() != Qt::LeftButton || !w || !w->window()->windowHandle())
            return false;
        // The window system moves the window; we only start the move.
        return w->window()->windowHandle()->startSystemMove();
    }
};
} // namespace

void Ds4WindowChrome::makeWindowDragArea(QWidget *region)
{
    // At most one filter per region. A DragFilter already among its direct children means the
    // region was set up before, so re-applying the drag area after dragAreaChanged does not stack
    // filters.
    if (!region || region->findChild<DragFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    // The filter is parented to the region, so it is deleted with it.
    region->installEventFilter(new DragFilter(region));
}

void Ds4WindowChrome::resizeEvent(QResizeEvent *)
{
    // The child simply fills the chrome; the leading inset is only reported to others, never
    // applied here.
    if (m_child)
        m_child->setGeometry(rect());
}

// --- editor minimum width ---

Ds4EditorMinWidth::Ds4EditorMinWidth(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("ds4-editor-min-width"));
    m_child->setParent(this);
    // Runs the same layout as resizeEvent from the ds4OnScale callback, so the child's width is
    // recomputed through ds4PxCeil(kMinWidth) without waiting for a resize.
    ds4OnScale(this, [this] { m_child->setGeometry(0, 0, std::max(width(), ds4PxCeil(kMinWidth)), height()); });
}

QSize Ds4EditorMinWidth::sizeHint() const
{
    // The preferred size is the child's, while minimumSizeHint stays 0 x 0, so layouts may shrink
    // this box below the child's minimum.
    return m_child->sizeHint();
}

void Ds4EditorMinWidth::resizeEvent(QResizeEvent *)
{
    // A child wider than us is clipped at our right edge.
    m_child->setGeometry(0, 0, std::max(width(), ds4PxCeil(kMinWidth)), height());
}

// --- window controls ---

TavixWindowControls::TavixWindowControls(QWidget *parent)
    : QWidget(parent), m_min(new TavixWindowButton(Ds4Glyph::minus, false, 44)),
      m_max(new TavixWindowButton(Ds4Glyph::maximize, false, 44)),
      m_close(new TavixWindowButton(Ds4Glyph::close, true, 44))
{
    setObjectName(QStringLiteral("tavix-window-controls"));
    // A fixed policy keeps the row at exactly its three buttons' size inside a top-bar layout.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_min->setObjectName(QStringLiteral("tavix-window-minimize"));
    m_max->setObjectName(QStringLiteral("tavix-window-maximize"));
    m_close->setObjectName(QStringLiteral("tavix-window-close"));
    m_min->setAccessibleName(QStringLiteral("Minimize"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Each button is 46 x 44 with no spacing or margins, so the row is three buttons wide and 44
    // high.
    for (TavixWindowButton *b : {m_min, m_max, m_close}) {
        ds4SetFixedSize(b, {46, 44});
        row->addWidget(b);
    }
    m_min->setOnTap([this] {
        if (m_ops.minimize)
            m_ops.minimize();
        else if (window())
            window()->showMinimized();
    });
    m_max->setOnTap([this] {
        // The branch follows m_maximized, the state the glyph shows, not the window's live state.
        // When setMaximized drives it, the caller's state decides between restore and maximise.
        if (m_maximized) {
            if (m_ops.unmaximize)
                m_ops.unmaximize();
            else
                window()->showNormal();
        } else {
            if (m_ops.maximize)
                m_ops.maximize();
            else
                window()->showMaximized();
        }
    });
    m_close->setOnTap([this] {
        if (m_ops.close)
            m_ops.close();
        else
            window()->close();
    });
    // Starts on the maximise glyph; watchWindow then picks up the real state of the top-level
    // window, if there is one.
    applyMaximized(false);
    watchWindow();
}

void TavixWindowControls::setOperations(Operations operations)
{
    m_ops = std::move(operations);
}

void TavixWindowControls::setMaximized(bool maximized)
{
    // Once set, watchWindow no longer overwrites the state on reparenting. WindowStateChange
    // events from the watched window still update it through eventFilter.
    m_driven = true;
    applyMaximized(maximized);
}

void TavixWindowControls::applyMaximized(bool maximized)
{
    m_maximized = maximized;
    m_max->setGlyph(maximized ? Ds4Glyph::restore : Ds4Glyph::maximize);
    m_max->setAccessibleName(maximized ? QStringLiteral("Restore") : QStringLiteral("Maximize"));
}

void TavixWindowControls::watchWindow()
{
    QWidget *w = window();
    // Repeated ParentChange events under the same top-level window change nothing.
    if (w == m_window)
        return;
    // m_window is a QPointer, so a previous window that was deleted reads as null and is skipped.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    // With no parent, window() is the controls themselves; that is remembered but not filtered.
    if (w && w != this) {
        w->installEventFilter(this);
        if (!m_driven)
            applyMaximized(w->isMaximized());
    }
}

bool TavixWindowControls::event(QEvent *event)
{
    // Reparenting may put the controls under another top-level window, so the filter is moved
    // there.
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QWidget::event(event);
}

bool TavixWindowControls::eventFilter(QObject *watched, QEvent *event)
{
    // Only the watched window's state changes update the glyph, and the event is never consumed.
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        applyMaximized(m_window->isMaximized());
    return QWidget::eventFilter(watched, event);
}

} // namespace tavix::ds4

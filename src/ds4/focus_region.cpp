/*
 * Implements panel focus regions and the overlay host. A region wraps one child in a zero-margin
 * layout and watches application-wide focus changes and mouse presses. It tells the sink only when
 * focus crosses its boundary. Its focus request is registered after one event-loop turn, and the
 * destructor queues the unregistration and clearPanel in the same way. OverlayHost sizes its child
 * and at most one overlay to its full rect, with the overlay raised on top.
 */
#include "ds4/focus_region.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace tavix::ds4 {

ShortcutPanelFocusRegion::ShortcutPanelFocusRegion(const QString &panelId, QWidget *child,
                                                   std::weak_ptr<PanelFocusRegistry> registry,
                                                   std::weak_ptr<PanelFocusSink> sink, QWidget *parent)
    : QWidget(parent), m_panelId(panelId), m_registry(std::move(registry)), m_sink(std::move(sink))
{
    setObjectName(QStringLiteral("panel-focus-") + panelId);
    // Clicks may focus the region itself; Tab never stops on it.
    setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);

    // The registry may keep the request after the region is gone; the QPointer turns such a late
    // call into a no-op.
    QPointer<ShortcutPanelFocusRegion> self(this);
    m_request = std::make_shared<std::function<void()>>([self] {
        if (self)
            self->setFocus(Qt::OtherFocusReason);
    });
    connect(qApp, &QApplication::focusChanged, this, &ShortcutPanelFocusRegion::focusChanged);
    qApp->installEventFilter(this);
    // Register once the event loop has turned, not while the window is built.
    QTimer::singleShot(0, this, [this] {
        if (auto registry = m_registry.lock())
            registry->registerPanel(m_panelId, m_request);
    });
}

ShortcutPanelFocusRegion::~ShortcutPanelFocusRegion()
{
    qApp->removeEventFilter(this);
    // ~QWidget still moves focus away from our children; we must not hear it.
    disconnect(qApp, nullptr, this, nullptr);
    // By the time this runs the region is destroyed, so everything is captured by value. It is
    // queued on qApp so the timer still fires. Passing the same request object lets the registry
    // keep a newer region's entry for this id.
    QTimer::singleShot(0, qApp, [registry = m_registry, sink = m_sink, id = m_panelId, request = m_request] {
        if (auto r = registry.lock())
            r->unregisterPanel(id, request);
        if (auto s = sink.lock())
            s->clearPanel(id);
    });
}

bool ShortcutPanelFocusRegion::inside(const QWidget *w) const
{
    // Null, meaning no focused widget, is never inside.
    return w && (w == this || isAncestorOf(w));
}

bool ShortcutPanelFocusRegion::containsFocus() const
{
    return inside(QApplication::focusWidget());
}

void ShortcutPanelFocusRegion::focusChanged(QWidget *, QWidget *now)
{
    const bool has = inside(now);
    // Only transitions are reported: focus moving between two children of the panel sends nothing.
    if (has == m_hadFocus)
        return;
    m_hadFocus = has;
    if (auto sink = m_sink.lock()) {
        if (has)
            sink->focusPanel(m_panelId);
        else
            sink->clearPanel(m_panelId);
    }
}

bool ShortcutPanelFocusRegion::eventFilter(QObject *watched, QEvent *event)
{
    // A press anywhere in the panel focuses it; the child still gets the event.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
        inside(static_cast<QWidget *>(watched)) && !containsFocus())
        setFocus(Qt::MouseFocusReason);
    // The filter never consumes the event.
    return false;
}

OverlayHost::OverlayHost(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setObjectName(QStringLiteral("overlay-host"));
    if (child)
        child->setParent(this);
}

void OverlayHost::setOverlay(QWidget *overlay)
{
    if (m_overlay == overlay)
        return;
    // The replaced overlay is deleted later rather than at once, and the new one takes its place
    // immediately.
    if (m_overlay)
        m_overlay->deleteLater();
    m_overlay = overlay;
    if (overlay) {
        overlay->setParent(this);
        // The overlay starts at the host's full rect; resizeEvent keeps both child and overlay
        // filling it.
        overlay->setGeometry(rect());
        overlay->show();
        overlay->raise();
    }
}

void OverlayHost::resizeEvent(QResizeEvent *)
{
    if (m_child)
        m_child->setGeometry(rect());
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

} // namespace tavix::ds4

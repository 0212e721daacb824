/*
 * Shows a child over a placeholder according to whether MediaPresence reports the file at a
 * trimmed path present. Presence callbacks reach onPresence, which either starts the timeline or
 * fixes the fade, and every change ends in rebuild. Rebuild derives the layers' visibility, the
 * backdrop's current widget and the child's opacity from m_here and fade().
 */
#include "core/view/awaited_media.h"

#include "ds4/animation.h"

#include <QGraphicsOpacityEffect>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tavix::core {

AwaitedMedia::AwaitedMedia(const QString &path, QWidget *child, QWidget *placeholder, QWidget *pendingPlaceholder,
                           QWidget *parent, MediaPresence &presence)
    : QWidget(parent), m_presence(presence), m_path(path.trimmed()), m_placeholder(placeholder),
      m_pendingPlaceholder(pendingPlaceholder)
{
    m_backdrop = new QWidget(this);
    m_backdrop->setObjectName(QStringLiteral("awaited-media-backdrop"));
    m_backdropStack = new QStackedLayout(m_backdrop);
    m_backdropStack->setContentsMargins(0, 0, 0, 0);
    m_backdropStack->addWidget(placeholder);
    if (pendingPlaceholder)
        m_backdropStack->addWidget(pendingPlaceholder);

    m_front = new QWidget(this);
    m_front->setObjectName(QStringLiteral("awaited-media"));
    auto *frontLayout = new QVBoxLayout(m_front);
    frontLayout->setContentsMargins(0, 0, 0, 0);
    frontLayout->addWidget(child);
    m_opacity = new QGraphicsOpacityEffect(m_front);
    m_front->setGraphicsEffect(m_opacity);

    // Each timeline tick and each status change goes through rebuild, so the layers follow the
    // running fade.
    m_timeline = std::make_unique<ds4::Ds4Timeline>(kFadeMs, [this] { rebuild(); });
    m_timeline->onStatus = [this](ds4::Ds4Timeline::Status) { rebuild(); };

    listen();
    // The start state is taken without a fade: a file already present shows the child at full
    // opacity.
    m_here = m_presence.isHere(m_path);
    setFadeNow(m_here ? 1 : 0);
}

AwaitedMedia::~AwaitedMedia()
{
    *m_alive = false;
    unlisten();
}

void AwaitedMedia::listen()
{
    std::weak_ptr<bool> alive = m_alive;
    m_listener = m_presence.addListener(m_path, [this, alive] {
        if (const auto a = alive.lock(); a && *a)
            onPresence();
    });
}

void AwaitedMedia::unlisten()
{
    if (m_listener)
        m_presence.removeListener(m_path, m_listener);
    // Zero marks no listener, so a second unlisten removes nothing.
    m_listener = 0;
}

void AwaitedMedia::setPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    // An unchanged path keeps its listener and any fade under way.
    if (trimmed == m_path)
        return;
    unlisten();
    m_path = trimmed;
    listen();
    m_here = m_presence.isHere(m_path);
    setFadeNow(m_here ? 1 : 0);
}

void AwaitedMedia::onPresence()
{
    const bool here = m_presence.isHere(m_path);
    if (here == m_here) {
        // The pending state may have changed under the same answer.
        if (m_pendingPlaceholder)
            rebuild();
        return;
    }
    m_here = here;
    if (here) {
        m_fixed = false;
        // An arrival fades from 0 towards 1 over kFadeMs; a departure below drops the child at
        // once, with no fade out.
        m_timeline->forward(0.0);
    } else {
        setFadeNow(0);
    }
    rebuild();
}

double AwaitedMedia::fade() const
{
    return m_fixed ? m_fixedFade : m_timeline->value();
}

bool AwaitedMedia::isFading() const
{
    return !m_fixed && m_timeline->isAnimating();
}

void AwaitedMedia::setFadeNow(double value)
{
    m_timeline->stop();
    m_fixed = true;
    m_fixedFade = value;
    rebuild();
}

QWidget *AwaitedMedia::shownBackdrop() const
{
    return m_backdrop->isVisibleTo(this) ? m_backdropStack->currentWidget() : nullptr;
}

void AwaitedMedia::rebuild()
{
    const double value = fade();
    // The backdrop stays while the file is absent or the fade is below 1; at fade 0.5 both layers
    // show, the placeholder seen through the half-opaque child.
    const bool backdrop = !m_here || value < 1.0;
    if (backdrop) {
        const bool pending = !m_here && m_pendingPlaceholder && m_presence.isPending(m_path);
        m_backdropStack->setCurrentWidget(pending ? m_pendingPlaceholder.data() : m_placeholder);
    }
    m_backdrop->setVisible(backdrop);
    m_front->setVisible(m_here);
    m_opacity->setOpacity(value);
    update();
}

void AwaitedMedia::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both layers are placed by hand to cover the view; the front, created later, lies above the
    // backdrop.
    m_backdrop->setGeometry(rect());
    m_front->setGeometry(rect());
}

} // namespace tavix::core

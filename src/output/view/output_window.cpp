#include "output/view/output_window.h"

#include "output/view/audience_diagnostics_overlay.h"
#include "output/view/output_hover_close_button.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace tavix::output {

OutputWindow::OutputWindow(live::ManagedOutputRole role, core::Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_role(role), m_clock(clock), m_content(role, clock),
      m_closeButton(new OutputHoverCloseButton(clock, this))
{
    setObjectName(QStringLiteral("tavix-output-window"));
    setWindowTitle(role == live::ManagedOutputRole::stage ? QStringLiteral("Tavix Stage")
                                                          : QStringLiteral("Tavix Audience"));
    // Black under the content: nothing (native video) shows through in this build.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_frameTimer.setInterval(kFrameIntervalMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &OutputWindow::nextFrame);
    // One slide per turn of the event loop, so a configure waits for one at most.
    m_prepareTimer.setSingleShot(true);
    m_prepareTimer.setInterval(0);
    connect(&m_prepareTimer, &QTimer::timeout, this, &OutputWindow::prepareAhead);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        if (m_closeAction)
            m_closeAction();
    });
    m_closeButton->placeIn(width());
    m_closeButton->raise();
}

OutputWindow::~OutputWindow() = default;

void OutputWindow::applyContent(const OutputConfigure &configure)
{
    m_content.apply(configure);
    m_configure = configure;
    m_configured = true;
    syncDiagnosticsTimer();
    update();
    if (m_content.isAnimating())
        m_frameTimer.start();
}

void OutputWindow::syncDiagnosticsTimer()
{
    const bool on = m_configure.diagnosticsEnabled && m_role == live::ManagedOutputRole::audience;
    if (!on) {
        // Switched off: the picture goes with the same configure.
        m_diagnosticsTimer.reset();
        m_diagnostics.reset();
        return;
    }
    refreshDiagnostics();
}

void OutputWindow::refreshDiagnostics()
{
    if (!m_configured || !m_configure.diagnosticsEnabled || m_role != live::ManagedOutputRole::audience)
        return;
    AudienceDiagnosticsInputs inputs;
    inputs.width = width();
    inputs.height = height();
    inputs.projection = m_content.nativeProjection();
    const auto next = buildAudienceDiagnosticsOverlay(m_role, m_configure, inputs);
    if (next != m_diagnostics) {
        m_diagnostics = next;
        update();
    }
    if (!m_diagnosticsTimer || !m_diagnosticsTimer->isActive())
        m_diagnosticsTimer = m_clock.singleShot(kDiagnosticsRefreshMs, [this] {
            m_diagnosticsTimer.reset();
            refreshDiagnostics();
        });
}

void OutputWindow::nextFrame()
{
    update();
    // One more frame after the animation ends, to paint its last state.
    if (!m_content.isAnimating())
        m_frameTimer.stop();
}

void OutputWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The content fills the whole window first (black, or clear where a
    // native video shows through).
    m_content.paint(painter, QRectF(rect()));
    if (m_diagnostics)
        paintAudienceDiagnostics(painter, QRectF(rect()), m_diagnostics->card);
    painter.end();
    if (m_painted)
        m_painted(m_content.activationToken());
    if (!m_content.isAnimating())
        m_prepareTimer.start();
}

void OutputWindow::prepareAhead()
{
    // A running transition has the frames; the paint after it asks again.
    if (m_content.isAnimating())
        return;
    if (m_content.prepareAhead())
        m_prepareTimer.start();
}

void OutputWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_closeButton->placeIn(width());
}

void OutputWindow::mouseMoveEvent(QMouseEvent *event)
{
    m_closeButton->pointerMoved();
    QWidget::mouseMoveEvent(event);
}

void OutputWindow::leaveEvent(QEvent *event)
{
    // Entering the button is no leave: the pointer is still over the window.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        m_closeButton->pointerLeft();
    QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------------------

void QtOutputWindowManager::waitUntilReadyToShow(std::function<void()> ready)
{
    // The native window exists once asked for; that is all "ready" means here.
    m_window->winId();
    ready();
}

void QtOutputWindowManager::hide()
{
    m_window->hide();
}

void QtOutputWindowManager::show()
{
    m_window->show();
}

void QtOutputWindowManager::focus()
{
    m_window->raise();
    m_window->activateWindow();
}

void QtOutputWindowManager::close()
{
    m_window->close();
}

void QtOutputWindowManager::setOpacity(double opacity)
{
    m_window->setWindowOpacity(opacity);
}

void QtOutputWindowManager::setBackgroundColor(const QColor &color)
{
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, color);
    m_window->setPalette(palette);
}

std::optional<qint64> QtOutputWindowManager::windowNumber()
{
    const WId id = m_window->winId();
    return id ? std::optional<qint64>(static_cast<qint64>(id)) : std::nullopt;
}

void QtOutputWindowManager::setFlag(Qt::WindowType flag, bool on)
{
    const Qt::WindowFlags flags = on ? m_window->windowFlags() | flag : m_window->windowFlags() & ~flag;
    if (flags == m_window->windowFlags())
        return;
    // New flags re-create the native window hidden.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlags(flags);
    if (visible)
        m_window->show();
}

void QtOutputWindowManager::setTitleBarHidden()
{
    setFlag(Qt::FramelessWindowHint, true);
}

void QtOutputWindowManager::setHasShadow(bool shadow)
{
    setFlag(Qt::NoDropShadowWindowHint, !shadow);
}

void QtOutputWindowManager::setMinimizable(bool minimizable)
{
    setFlag(Qt::WindowMinimizeButtonHint, minimizable);
}

void QtOutputWindowManager::setMaximizable(bool maximizable)
{
    setFlag(Qt::WindowMaximizeButtonHint, maximizable);
}

void QtOutputWindowManager::setFullScreen(bool fullScreen)
{
    if (fullScreen)
        m_window->showFullScreen();
    else if (m_window->isFullScreen())
        m_window->showNormal();
}

bool QtOutputWindowManager::setBounds(const QRectF &bounds)
{
    if (!std::isfinite(bounds.x()) || !std::isfinite(bounds.y()) || !std::isfinite(bounds.width()) ||
        !std::isfinite(bounds.height()) || !(bounds.width() > 0) || !(bounds.height() > 0))
        return false;
    // Only the part on the screens: a window off every screen paints where no
    // one sees it, and one larger than the desktop asks for a backing store
    // that cannot be had (and for numbers that overflow an int when rounded).
    QRectF desktop;
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= QRectF(screen->geometry());
    const QRectF shown = bounds.intersected(desktop);
    if (shown.width() < 1 || shown.height() < 1)
        return false;
    m_window->setGeometry(QRect(qRound(shown.x()), qRound(shown.y()), qRound(shown.width()), qRound(shown.height())));
    return true;
}

bool QtOutputWindowManager::setAlwaysOnTop(bool onTop)
{
    setFlag(Qt::WindowStaysOnTopHint, onTop);
    return true;
}

} // namespace tavix::output

/*
 * Runs the window's start and close against the injected window, layout and clock, with flags set
 * by std::exchange so each runs once. requestClose waits for the backup flush or the time limit,
 * and both paths end in finishClose, which switches interception off, emits closed and closes the
 * window.
 */
#include "shell/shell_lifecycle.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/log.h"

namespace tavix::shell {

ShellWindowLifecycle::ShellWindowLifecycle(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{}

ShellWindowLifecycle::~ShellWindowLifecycle() = default;

void ShellWindowLifecycle::start()
{
    if (std::exchange(m_started, true))
        return;
    if (m_deps.startRemoteControl)
        m_deps.startRemoteControl();
    m_deps.window.setPreventClose(true);
    if (m_deps.startCloudBackupSoon)
        m_deps.startCloudBackupSoon();
    // Copies the window's state into the layout once at start; later changes come through
    // onWindowStateChanged.
    onWindowStateChanged();
}

void ShellWindowLifecycle::onWindowStateChanged()
{
    m_deps.layout.setWindowMaximized(m_deps.window.isMaximized());
    m_deps.layout.setWindowFullScreen(m_deps.window.isFullScreen());
}

void ShellWindowLifecycle::requestClose()
{
    if (std::exchange(m_closing, true))
        return;
    QFuture<void> flush;
    // A throwing flush hook is logged and treated as done, so the close still goes ahead.
    try {
        flush = m_deps.flushBackupOnQuit ? m_deps.flushBackupOnQuit() : QtFuture::makeReadyFuture();
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("Backup flush on quit failed: ") + QString::fromUtf8(e.what()));
        flush = QtFuture::makeReadyFuture();
    }
    // A ready future (no hook, or nothing to send) closes at once without starting the timer.
    if (flush.isFinished()) {
        finishClose();
        return;
    }
    // Whichever comes first: the flush, or its time limit.
    m_flushLimit = m_deps.clock.singleShot(kBackupFlushLimitMs, [this] { finishClose(); });
    // Both the timer and this continuation call finishClose; whichever arrives second hits the
    // m_finished guard.
    core::continueOn(this, flush, [this](QFuture<void>) { finishClose(); });
}

void ShellWindowLifecycle::finishClose()
{
    if (std::exchange(m_finished, true))
        return;
    m_flushLimit.reset();
    // The close is attempted even when switching interception off fails.
    try {
        m_deps.window.setPreventClose(false);
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("Could not stop intercepting close: ") + QString::fromUtf8(e.what()));
    }
    // Emitted before the window closes, so listeners run while it still exists.
    emit closed();
    m_deps.window.close();
}

} // namespace tavix::shell

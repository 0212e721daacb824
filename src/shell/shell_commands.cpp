/*
 * Turns the command ids this runner answers into calls on the layout controller, the shell actions
 * and the transport, and reports every run as a future CommandExecutionResult instead of throwing.
 * run picks an action by id, emits commandRun, calls the action, and turns either a throw from the
 * call or a failed future into a failed result with a readable message. The layout, activity,
 * quick open and clear actions finish at once; only goLive waits on the transport's own future.
 */
#include "shell/shell_commands.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/utils.h"
#include "live/service_transport.h"
#include "shell/shell_actions.h"

namespace tavix::shell {

namespace {

QFuture<core::CommandExecutionResult> ready(core::CommandExecutionResult result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

// The message is built by core::errorInWords, with the generic retry sentence passed as its
// fallback text.
core::CommandExecutionResult failedWith(std::exception_ptr error)
{
    return core::CommandExecutionResult::failed(
        core::errorInWords(error, QStringLiteral("That didn’t finish. Try again in a moment.")));
}

} // namespace

ShellCommandRunner::ShellCommandRunner(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps) {}

const QStringList &ShellCommandRunner::commandIds()
{
    // Built once and shared by every caller; run has a branch for each of these nine ids, so any
    // id in this list is answered.
    static const QStringList ids{
        QStringLiteral("layout.toggleSideBar"),     QStringLiteral("activity.switchTavix"),
        QStringLiteral("activity.switchScripture"), QStringLiteral("activity.switchMedia"),
        QStringLiteral("activity.switchSettings"),  QStringLiteral("activity.switchAccount"),
        QStringLiteral("quickOpen.show"),           QStringLiteral("presentation.goLive"),
        QStringLiteral("presentation.clearAll"),
    };
    return ids;
}

QFuture<core::CommandExecutionResult> ShellCommandRunner::run(const QString &id)
{
    core::AppLayoutController &layout = m_deps.layout;
    // Stays empty for an unknown id, which is turned into notFound below before commandRun is
    // emitted.
    std::function<QFuture<void>()> action;
    if (id == u"layout.toggleSideBar")
        action = [&layout] {
            layout.toggleSideBar();
            return QtFuture::makeReadyFuture();
        };
    else if (id == u"activity.switchTavix" || id == u"activity.switchScripture" || id == u"activity.switchMedia" ||
             id == u"activity.switchSettings" || id == u"activity.switchAccount") {
        // The exact-id test above limits this to the five switch ids, so Account is the fallback
        // only for "activity.switchAccount"; for example "activity.switchMedia" ends with "Media"
        // and selects the media activity.
        const core::ActivityId activity = id.endsWith(u"Tavix")       ? core::ActivityId::tavix
                                          : id.endsWith(u"Scripture") ? core::ActivityId::scripture
                                          : id.endsWith(u"Media")     ? core::ActivityId::media
                                          : id.endsWith(u"Settings")  ? core::ActivityId::settings
                                                                      : core::ActivityId::account;
        action = [&layout, activity] {
            layout.selectActivity(activity);
            return QtFuture::makeReadyFuture();
        };
    } else if (id == u"quickOpen.show")
        action = [&layout] {
            layout.showQuickOpen();
            return QtFuture::makeReadyFuture();
        };
    else if (id == u"presentation.goLive")
        action = [this] { return m_deps.transport.goLive(); };
    else if (id == u"presentation.clearAll")
        action = [this] {
            m_deps.actions.clearAll();
            return QtFuture::makeReadyFuture();
        };
    if (!action)
        return ready(core::CommandExecutionResult::notFound());

    // Emitted before the action runs, so listeners hear of a command even when it then fails.
    emit commandRun(id);
    QFuture<void> running;
    // Catches an exception thrown while the action is being called, before any future exists, such
    // as from the transport's goLive.
    try {
        running = action();
    } catch (...) {
        return ready(failedWith(std::current_exception()));
    }
    // The continuation runs on this object; waitForFinished rethrows the exception stored in a
    // failed future, and that exception becomes a failed result rather than reaching the caller.
    return core::continueOn(this, running, [](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            return failedWith(std::current_exception());
        }
        return core::CommandExecutionResult::executed();
    });
}

} // namespace tavix::shell

/*
 * Connects the main window to the import controller. An event filter on the shell accepts drags
 * carrying local files, turns drops into scans, and keeps the progress card in the lower right
 * corner when the shell resizes. Each controller change is matched to a dialog: the preview for
 * PpImportPreview, the report for PpImportDone, a notice for PpImportFailed. m_dialogOpen stops a
 * second dialog from opening while one is showing; closing a dialog clears it and either starts
 * the chosen plan or resets the controller.
 */
#include "ppimport/view/pp_import_host.h"

#include "ds4/dialogs.h"
#include "ppimport/pp_import_controller.h"
#include "ppimport/pp_import_texts.h"
#include "ppimport/view/pp_import_progress.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

namespace tavix::ppimport {

namespace {

// Only local-file URLs count; other URLs in the drop are ignored, and a null mime gives an empty
// list.
QStringList localPaths(const QMimeData *mime)
{
    QStringList out;
    if (!mime)
        return out;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            out.append(url.toLocalFile());
    }
    return out;
}

} // namespace

PpImportHost::PpImportHost(QWidget *shell, PpImportController &controller, Services services)
    : QObject(shell), m_shell(shell), m_controller(controller), m_services(std::move(services))
{
    m_shell->setAcceptDrops(true);
    m_shell->installEventFilter(this);
    m_progress = new Ds4PpImportProgress(controller, shell);
    connect(&controller, &PpImportController::changed, this, &PpImportHost::onChanged);
}

// A scan starts only when ppImportablePath picks a path from the list and the controller is idle;
// the result says whether it started.
bool PpImportHost::dropPaths(const QStringList &paths)
{
    const std::optional<QString> path = ppImportablePath(paths);
    if (!path || !std::holds_alternative<PpImportIdle>(m_controller.state()))
        return false;
    m_controller.scan(*path);
    return true;
}

bool PpImportHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_shell) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto *e = static_cast<QDragEnterEvent *>(event);
            // Accepting DragEnter is what lets the Drop arrive; drags without a local file pass on
            // unaccepted.
            if (!localPaths(e->mimeData()).isEmpty()) {
                e->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *e = static_cast<QDropEvent *>(event);
            const QStringList paths = localPaths(e->mimeData());
            // The drop is accepted whenever it carries local files, even when dropPaths starts no
            // scan because the controller is busy or no path is importable.
            if (!paths.isEmpty()) {
                dropPaths(paths);
                e->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Resize:
            // Keeps the card in its corner.
            if (m_progress->isVisible()) {
                const int margin = ds4::ds4PxRound(16);
                m_progress->move(m_shell->width() - m_progress->width() - margin,
                                 m_shell->height() - m_progress->height() - margin);
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PpImportHost::onChanged()
{
    const PpImportState &state = m_controller.state();
    // Guards the dialog callbacks: if the host is destroyed before a dialog closes, they do
    // nothing.
    QPointer<PpImportHost> self(this);
    if (const auto *preview = std::get_if<PpImportPreview>(&state)) {
        // changed may fire several times in one state; the flag keeps the dialog from opening
        // again.
        if (m_dialogOpen)
            return;
        m_dialogOpen = true;
        // The scan and the service are copied into the check because the controller's state can
        // change while the dialog is open.
        const pp7::PpScan scan = preview->scan;
        const auto check = m_services.importedBefore;
        showPpImportPreview(
            m_shell, m_services.activeWorkspaceId ? m_services.activeWorkspaceId() : QString(),
            [check, scan](const QString &workspaceId) {
                // Without an importedBefore service every library reads as not imported before.
                return check ? check(workspaceId, scan) : QtFuture::makeReadyFuture(false);
            },
            m_services.libraries ? m_services.libraries() : QList<PpImportTarget>{}, scan,
            [self](std::optional<PpImportPlan> plan) {
                if (!self)
                    return;
                self->m_dialogOpen = false;
                // A plan starts the import; a cancel returns the controller to idle.
                if (plan)
                    self->m_controller.start(*plan);
                else
                    self->m_controller.reset();
            });
    } else if (const auto *done = std::get_if<PpImportDone>(&state)) {
        if (m_dialogOpen)
            return;
        m_dialogOpen = true;
        showPpImportReport(m_shell, done->report, [self] {
            if (!self)
                return;
            self->m_dialogOpen = false;
            self->m_controller.reset();
        });
    } else if (const auto *failed = std::get_if<PpImportFailed>(&state)) {
        if (m_dialogOpen)
            return;
        m_dialogOpen = true;
        ds4::showDs4Notice(m_shell, QStringLiteral("Couldn't read that"), failed->message, [self] {
            if (!self)
                return;
            self->m_dialogOpen = false;
            self->m_controller.reset();
        });
    }
}

} // namespace tavix::ppimport

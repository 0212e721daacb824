/*
 * Puts the shortcuts page's questions into the design system's dialogs and the platform's file
 * pickers. askName builds an alert holding a line edit with Cancel and OK buttons and shows it
 * through showDs4Dialog. Closing the route with a value becomes the answer. confirm hands the
 * request to showDs4Confirm, and showMessage posts a notice. Both file pickers start in the
 * Documents folder, filter for JSON, and turn an empty path into none. askName and confirm answer
 * at once as cancelled (none or false) when the context widget is gone, and showMessage then shows
 * nothing.
 */
#include "commands/view/shortcuts_page_dialogs.h"

#include "ds4/buttons.h"
#include "ds4/dialogs.h"
#include "ds4/popover.h"
#include "ds4/scope.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace tavix::commands {

using namespace tavix::ds4;

void Ds4ShortcutsPageDialogs::askName(const QString &title, const QString &initial, const QString &button,
                                      std::function<void(std::optional<QString>)> answer)
{
    // m_context is a QPointer, so it reads null once the widget is destroyed. The question is
    // still answered, as cancelled, so the caller's continuation always runs.
    if (!m_context) {
        answer(std::nullopt);
        return;
    }
    showDs4Dialog(
        m_context,
        [title, initial, button](Ds4OverlayRoute &route) -> QWidget * {
            // The route is held weakly because the buttons' callbacks can outlive it. Each
            // callback checks it before closing.
            QPointer<Ds4OverlayRoute> r(&route);
            auto *edit = new QLineEdit(initial);
            edit->setObjectName(QStringLiteral("ds4-name-prompt-field"));
            edit->setPlaceholderText(QStringLiteral("Preset name"));
            edit->selectAll();
            auto *cancel = new Ds4Button(QStringLiteral("Cancel"));
            cancel->setKind(Ds4ButtonKind::gray);
            cancel->setOnTap([r] {
                if (r)
                    r->close();
            });
            auto *ok = new Ds4Button(button);
            ok->setObjectName(QStringLiteral("ds4-name-prompt-ok"));
            ok->setKind(Ds4ButtonKind::prominent);
            // OK and Return share this check. A blank name keeps the dialog open. The trimmed text
            // is what closes it, e.g. "  Sunday " closes with "Sunday".
            const auto accept = [r, edit] {
                if (r && !edit->text().trimmed().isEmpty())
                    r->close(edit->text().trimmed());
            };
            ok->setOnTap(accept);
            QObject::connect(edit, &QLineEdit::returnPressed, edit, accept);
            Ds4AlertDialog::Fields f;
            f.title = title;
            f.message = QStringLiteral("Shortcut presets keep a full set of keys.");
            f.content = edit;
            f.actions = {cancel, ok};
            return new Ds4AlertDialog(f);
        },
        [answer](const QVariant &value) {
            // Only a string value counts as a name. Cancel closes the route with no value, so that
            // and anything else become none.
            answer(value.typeId() == QMetaType::QString ? std::optional(value.toString()) : std::nullopt);
        });
}

void Ds4ShortcutsPageDialogs::confirm(const QString &title, const QString &message, const QString &button,
                                      std::function<void(bool)> answer)
{
    if (!m_context) {
        answer(false);
        return;
    }
    showDs4Confirm(m_context, Ds4ConfirmRequest{title, message, button, true, 0}, std::move(answer));
}

void Ds4ShortcutsPageDialogs::chooseFileToImport(std::function<void(std::optional<QString>)> answer)
{
    const QString path = QFileDialog::getOpenFileName(
        m_context, QStringLiteral("Import shortcut preset"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QStringLiteral("JSON (*.json)"));
    // The picker returns an empty path when cancelled, which becomes none.
    answer(path.isEmpty() ? std::nullopt : std::optional(path));
}

void Ds4ShortcutsPageDialogs::chooseFileToExport(const QString &suggestedName,
                                                 std::function<void(std::optional<QString>)> answer)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested name is joined to the Documents folder so the picker opens there with the name
    // filled in.
    const QString path =
        QFileDialog::getSaveFileName(m_context, QStringLiteral("Export shortcut preset"),
                                     dir + QLatin1Char('/') + suggestedName, QStringLiteral("JSON (*.json)"));
    answer(path.isEmpty() ? std::nullopt : std::optional(path));
}

void Ds4ShortcutsPageDialogs::showMessage(const QString &text)
{
    // Without a context the message is dropped silently.
    if (m_context)
        showDs4Notice(m_context, QStringLiteral("Keyboard shortcuts"), text);
}

} // namespace tavix::commands

#pragma once
// The keyboard shortcuts page's questions in the design system's dialogs,
// over the window of `context`: a name prompt with the hint "Preset name",
// destructive confirmations, the platform's file pickers for JSON files, and
// messages as a notice.
//
// Threads: UI thread only.
#include "commands/view/shortcuts_page.h"

#include <QPointer>

namespace tavix::commands {

class Ds4ShortcutsPageDialogs final : public ShortcutsPageDialogs {
public:
    explicit Ds4ShortcutsPageDialogs(QWidget *context) : m_context(context) {}
    void setContext(QWidget *context) { m_context = context; }

    void askName(const QString &title, const QString &initial, const QString &button,
                 std::function<void(std::optional<QString>)> answer) override;
    void confirm(const QString &title, const QString &message, const QString &button,
                 std::function<void(bool)> answer) override;
    void chooseFileToImport(std::function<void(std::optional<QString>)> answer) override;
    void chooseFileToExport(const QString &suggestedName, std::function<void(std::optional<QString>)> answer) override;
    void showMessage(const QString &text) override;

private:
    QPointer<QWidget> m_context;
};

} // namespace tavix::commands

#pragma once
// The shell's small naming dialogs: one name (templates and the like), and a
// new folder's name with its icon from the library icon set. Both are
// alert dialogs on the window's scrim; Return confirms, Escape and Cancel
// answer nothing.
//
// Threads: UI thread only.
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace tavix::shell {

// Answers the field's text trimmed (possibly empty), or none when cancelled.
void showDs4NameDialog(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                       const QString &initialText, std::function<void(std::optional<QString>)> onResult);

// The 24 icons of the library icon set, each a tile "ds4-library-icon-<name>";
// the selected one is outlined. A tap reports the name.
class Ds4LibraryIconGrid : public QWidget {
    Q_OBJECT
public:
    explicit Ds4LibraryIconGrid(const QString &selected, QWidget *parent = nullptr);
    QString selected() const { return m_selected; }
    void setSelected(const QString &name);

signals:
    void chosen(const QString &name);

private:
    QString m_selected;
};

struct NewLibraryChoice {
    QString iconName;
    QString name; // trimmed, may be empty
};
// "New folder": a name field ("ds4-new-library-name") and the icon grid.
void showDs4NewLibraryDialog(QWidget *context, std::function<void(std::optional<NewLibraryChoice>)> onResult);

// "Library icon" at the pointer: the grid with the current icon selected;
// choosing reports the name, dismissing nothing.
void showLibraryIconPopover(QWidget *context, const QPoint &globalPos, const QString &current,
                            std::function<void(const QString &)> onChosen);

} // namespace tavix::shell

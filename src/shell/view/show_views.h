#pragma once
// The show activity's rail and centre as plain lists over the shell's data:
// the library's categories, folders and playlists with the items of the open
// collection, and the open presentation's slides as cards (a click previews
// the slide, and sends it live while live-on-select is on). The library
// sidebar and the show workspace proper, with their menus, drag and drop and
// editing, come with their own work and replace these two.
//
// Threads: UI thread only.
#include "shell/view/shell_view_context.h"

#include <QWidget>

class QVBoxLayout;

namespace tavix::ds4 {
class Ds4Label;
}

namespace tavix::shell {

class ShowCollectionRail : public QWidget {
    Q_OBJECT
public:
    explicit ShowCollectionRail(const ShellViewContext &context, QWidget *parent = nullptr);

private:
    void rebuild();

    ShellViewContext m_context;
    QVBoxLayout *m_list = nullptr;
};

class ShowWorkspaceView : public QWidget {
    Q_OBJECT
public:
    explicit ShowWorkspaceView(const ShellViewContext &context, QWidget *parent = nullptr);

    QString headline() const;
    QString subline() const;
    // The card widgets, in slot order.
    QList<QWidget *> cards() const { return m_cards; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    ShellViewContext m_context;
    ds4::Ds4Label *m_headline = nullptr;
    ds4::Ds4Label *m_subline = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QList<QWidget *> m_cards;
};

} // namespace tavix::shell

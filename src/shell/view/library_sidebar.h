#pragma once
// The left rail of the show activity: the search field, the Matches, Browse,
// Go to, Folders and Playlists sections with the open collection's items,
// one folder's sort and type controls, inline renaming, the row menus, the
// new folder dialog, drag and drop, and the bottom bar with "New playlist"
// and the add menu. Which rows show, in which order and with which marks is
// library_sidebar_model.h; every change goes through the two facades.
//
// Rows carry the keys the design names: "folder:<id>", "playlist:<id>",
// "category:<name>" (Browse and Go to), "item:<id>", "match:<id>", and
// "ds4-sidebar-rename" for the inline rename field.
//
// Drag payloads are plain text: a presentation id (items) or a folder id
// (folder rows other than "Unsorted").
//
// Threads: UI thread only.
#include "shell/library_sidebar_model.h"
#include "shell/view/shell_view_context.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class QScrollArea;

namespace tavix::ds4 {
class Ds4SearchField;
class Ds4Editor;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4LibrarySidebar : public QWidget {
    Q_OBJECT
public:
    explicit Ds4LibrarySidebar(const ShellViewContext &context, QWidget *parent = nullptr);
    ~Ds4LibrarySidebar() override;

    const SidebarViewState &viewState() const { return m_view; }
    const SidebarSections &sections() const { return m_sections; }
    ds4::Ds4SearchField *searchField() const { return m_search; }
    // Starts the inline rename of a row ("folder:<id>", "playlist:<id>",
    // "item:<id>").
    void beginRename(const QString &rowKey);
    // Rebuilds now instead of on the next turn of the event loop.
    void rebuildNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RowInfo {
        enum class Kind { collection, item, match, goTo } kind = Kind::collection;
        SidebarCollectionRow collection;
        SidebarItemRow item;
        core::ContentPresentation match;
        QString dragPayload;
    };

    void scheduleRebuild();
    void rebuild();
    SidebarInputs inputs() const;
    void addSection(const QString &title, QWidget *action = nullptr, int topPadding = 12);
    void addCollection(const SidebarCollectionRow &row);
    void addItems(const SidebarCollectionRow &row);
    QWidget *makeItemRow(const SidebarItemRow &row, const std::optional<QString> &current);
    QWidget *renameField(const QString &rowKey, const QString &title);
    void finishRename(const QString &rowKey, const QString &started, const QString &text);
    void registerRow(QWidget *row, const RowInfo &info, bool draggable, bool droppable);

    void openCollection(const SidebarCollectionRow &row);
    void openItem(const TavixSidebarUpcomingItemData &item);
    void openCategory(core::LibraryCategory category);
    void showItemMenu(const SidebarItemRow &row, const QPoint &globalPos);
    void showCollectionMenu(const SidebarCollectionRow &row, const QPoint &globalPos);
    void showTypeMenu(QWidget *button, const QString &folderId);
    void showAddMenu(QWidget *anchor);
    void newFolder();
    bool acceptsDrop(const RowInfo &target, const QString &payload) const;
    void drop(const RowInfo &target, const QString &payload);
    void startDrag(QWidget *row, const RowInfo &info);

    std::optional<core::ContentLibrary> currentFolder() const;
    std::optional<core::ContentPlaylist> currentPlaylist() const;

    ShellViewContext m_context;
    LibrarySidebarSources *m_sources = nullptr; // null without a library
    SidebarViewState m_view;
    SidebarSections m_sections;
    ds4::Ds4SearchField *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_list = nullptr;
    QWidget *m_addButton = nullptr;
    QHash<QWidget *, RowInfo> m_rows;
    QPointer<QWidget> m_pressedRow;
    QPoint m_pressPos;
    QPointer<QWidget> m_dropHighlight;
    bool m_rebuildPending = false;
    bool m_renameFinished = false;
    bool m_shownOnAir = false;
};

} // namespace tavix::shell

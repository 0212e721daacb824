#pragma once
// The Setup activity's frame: the sidebar that lists the ten pages under a
// search field, with the library's name at its foot, and the workspace that
// shows the chosen page's title, subtitle and section tabs. Both follow and
// set the current settings section. The pages themselves come with the
// settings pages; until then the page area is empty.
//
// Threads: UI thread only.
#include "settings/setup_pages.h"

#include <QWidget>
#include <functional>

namespace tavix::core {
class WorkspaceScope;
}
namespace tavix::ds4 {
class Ds4Label;
class Ds4NavRow;
class Ds4SearchField;
class Ds4SegmentedControl;
class Ds4Switcher;
} // namespace tavix::ds4

class QVBoxLayout;

namespace tavix::shell {

// The icon a Setup page is listed with.
char16_t setupPageIcon(settings::Ds4SetupPage page);

class Ds4SetupSidebar : public QWidget {
    Q_OBJECT
public:
    Ds4SetupSidebar(settings::SettingsSectionController &section, const core::WorkspaceScope &scope,
                    QWidget *parent = nullptr);

    ds4::Ds4SearchField *searchField() const { return m_search; }
    QList<ds4::Ds4NavRow *> rows() const { return m_rows; }
    QString footerText() const;
    // The "No settings match" line, or empty while pages match.
    QString noMatchText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    settings::SettingsSectionController &m_section;
    const core::WorkspaceScope &m_scope;
    QString m_query;
    ds4::Ds4SearchField *m_search = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<ds4::Ds4NavRow *> m_rows;
    ds4::Ds4Label *m_noMatch = nullptr;
    ds4::Ds4Label *m_footer = nullptr;
};

class Ds4SetupWorkspace : public QWidget {
    Q_OBJECT
public:
    // `pageContent` makes a page's body (null: an empty page).
    explicit Ds4SetupWorkspace(settings::SettingsSectionController &section,
                               std::function<QWidget *(settings::Ds4SetupPage)> pageContent = {},
                               QWidget *parent = nullptr);

    QString titleText() const;
    QString subtitleText() const;
    ds4::Ds4SegmentedControl *tabs() const { return m_tabs; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    settings::SettingsSectionController &m_section;
    std::function<QWidget *(settings::Ds4SetupPage)> m_pageContent;
    std::optional<settings::Ds4SetupPage> m_page;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    ds4::Ds4Label *m_title = nullptr;
    ds4::Ds4Label *m_subtitle = nullptr;
    ds4::Ds4SegmentedControl *m_tabs = nullptr;
    ds4::Ds4Switcher *m_pages = nullptr;
};

} // namespace tavix::shell

/*
 * The settings area's two views: a left rail listing the setup pages that match a search query,
 * and a workspace showing the current page's title, subtitle, optional section tabs and content.
 * Both follow a SettingsSectionController, rebuilding on its changed signal and writing back
 * through setSection when a row or tab is chosen, so the selected section lives in the controller
 * and not in the views. The rail also rebuilds when the workspace scope changes, showing the scope
 * label in its footer. The workspace builds a page's content through the supplied factory only
 * when the page changes; moving between tabs of one page only moves the selected segment.
 */
#include "shell/view/setup_views.h"

#include "core/library/workspace_scope.h"
#include "ds4/assets.h"
#include "ds4/choice_controls.h"
#include "ds4/motion_widgets.h"
#include "ds4/rows.h"
#include "ds4/text_fields.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;
using settings::Ds4SetupPage;
using settings::SettingsSection;

// Maps each setup page to its rail glyph; a value outside the enum falls through the switch and
// yields 0.
char16_t setupPageIcon(Ds4SetupPage page)
{
    switch (page) {
    case Ds4SetupPage::general:
        return Ds4Glyph::general;
    case Ds4SetupPage::appearance:
        return Ds4Glyph::appearance;
    case Ds4SetupPage::outputs:
        return Ds4Glyph::display;
    case Ds4SetupPage::audio:
        return Ds4Glyph::speaker;
    case Ds4SetupPage::presentation:
        return Ds4Glyph::slides;
    case Ds4SetupPage::scripture:
        return Ds4Glyph::scripture;
    case Ds4SetupPage::keyboard:
        return Ds4Glyph::keyboard;
    case Ds4SetupPage::performance:
        return Ds4Glyph::gauge;
    case Ds4SetupPage::data:
        return Ds4Glyph::data;
    case Ds4SetupPage::account:
        return Ds4Glyph::person;
    }
    return 0;
}

// ---- sidebar ----

Ds4SetupSidebar::Ds4SetupSidebar(settings::SettingsSectionController &section, const core::WorkspaceScope &scope,
                                 QWidget *parent)
    : QWidget(parent), m_section(section), m_scope(scope)
{
    setObjectName(QStringLiteral("ds4-setup-sidebar"));
    auto *column = new QVBoxLayout(this);
    // The 1 px right margin keeps the content clear of the separator line that paintEvent draws
    // along the right edge.
    column->setContentsMargins(0, int(ds4Px(12)), int(ds4Px(1)), int(ds4Px(12)));
    column->setSpacing(0);

    m_search = new Ds4SearchField(QStringLiteral("Search settings"));
    auto *searchBox = new QWidget;
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(int(ds4Px(8)), 0, int(ds4Px(8)), int(ds4Px(4)));
    searchRow->addWidget(m_search);
    column->addWidget(searchBox);
    // Each keystroke stores the query and rebuilds the whole list at once, with no debounce.
    m_search->onChanged = [this](const QString &text) {
        m_query = text;
        rebuild();
    };

    m_noMatch = new Ds4Label(QString(), ds4Font(Ds4Type::small), &Ds4Colors::textSecondary);
    m_noMatch->setObjectName(QStringLiteral("ds4-setup-no-match"));
    m_noMatch->setWordWrap(true);
    m_noMatch->setContentsMargins(int(ds4Px(8)), int(ds4Px(8)), int(ds4Px(8)), int(ds4Px(8)));
    column->addWidget(m_noMatch);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(int(ds4Px(8)), int(ds4Px(4)), int(ds4Px(8)), int(ds4Px(4)));
    // The spacing stays at least 1 px even when the scale would make ds4Px(1) smaller than one.
    m_listLayout->setSpacing(int(std::max(1.0, ds4Px(1))));
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);

    m_footer = new Ds4Label(QString(), ds4Font(Ds4Type::caption), &Ds4Colors::textSecondary);
    m_footer->setObjectName(QStringLiteral("ds4-setup-footer"));
    m_footer->setContentsMargins(int(ds4Px(12)), int(ds4Px(8)), int(ds4Px(12)), int(ds4Px(4)));
    column->addWidget(m_footer);

    // A section change moves the highlighted row, and a scope change alters the footer label, so
    // both rebuild.
    connect(&m_section, &settings::SettingsSectionController::changed, this, &Ds4SetupSidebar::rebuild);
    connect(&m_scope, &core::WorkspaceScope::scopeChanged, this, &Ds4SetupSidebar::rebuild);
    rebuild();
}

QString Ds4SetupSidebar::footerText() const
{
    return m_footer->text();
}

QString Ds4SetupSidebar::noMatchText() const
{
    return m_noMatch->isHidden() ? QString() : m_noMatch->text();
}

void Ds4SetupSidebar::rebuild()
{
    // For example, a scope label " Main " gives "Tavix · Main", while an empty or blank label
    // gives plain "Tavix".
    const QString label = m_scope.scope().label.trimmed();
    m_footer->setText(label.isEmpty() ? QStringLiteral("Tavix") : QStringLiteral("Tavix · ") + label);

    // A row may be what was just clicked: the old ones go once it is handled.
    for (Ds4NavRow *row : m_rows) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // Removes every layout item, including the stretch added by the previous rebuild, so stretches
    // do not pile up; the row widgets themselves were already queued for deletion above.
    while (QLayoutItem *item = m_listLayout->takeAt(0))
        delete item;
    // Only pages that match the query get a row, and the row for the page holding the current
    // section is drawn as selected; a row's key is "setup-" plus the lowercased label, so a page
    // labelled Audio gets "setup-audio".
    const Ds4SetupPage current = settings::ds4SetupPageFor(m_section.section());
    for (Ds4SetupPage page : settings::ds4SetupPages()) {
        if (!settings::ds4SetupPageMatches(page, m_query))
            continue;
        auto *row = new Ds4NavRow(QStringLiteral("setup-") + settings::ds4SetupPageLabel(page).toLower(),
                                  setupPageIcon(page), settings::ds4SetupPageLabel(page), page == current);
        // Tapping selects the page's primary section; the controller's changed signal then calls
        // rebuild while this row's tap is still running, which is why old rows are deleted later
        // and not at once.
        row->setOnTap([this, page] { m_section.setSection(settings::ds4SetupPagePrimary(page)); });
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
    m_listLayout->addStretch(1);
    const bool none = m_rows.isEmpty();
    m_noMatch->setVisible(none);
    // The text is set even while hidden; noMatchText reports an empty string whenever the label is
    // hidden, so callers see the message only when no row matched.
    m_noMatch->setText(QStringLiteral("No settings match “%1”").arg(m_query.trimmed()));
}

void Ds4SetupSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Draws only the 1 px separator on the right edge, in the separator colour of the widget's
    // current palette.
    p.fillRect(QRectF(width() - ds4Px(1), 0, ds4Px(1), height()), ds4ColorsOf(this).separator);
}

// ---- workspace ----

Ds4SetupWorkspace::Ds4SetupWorkspace(settings::SettingsSectionController &section,
                                     std::function<QWidget *(settings::Ds4SetupPage)> pageContent, QWidget *parent)
    : QWidget(parent), m_section(section), m_pageContent(std::move(pageContent))
{
    setObjectName(QStringLiteral("ds4-setup-workspace"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(int(ds4Px(32)), int(ds4Px(28)), int(ds4Px(32)), int(ds4Px(32)));
    m_column = new QWidget;
    m_column->setObjectName(QStringLiteral("ds4-setup-column"));
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    // The column is centred horizontally, so a width cap set in sync leaves equal space on both
    // sides.
    outer->addWidget(m_column, 1, Qt::AlignHCenter);

    m_title = new Ds4Label(QString(), ds4Font(Ds4Type::title1, 600, 22), &Ds4Colors::text);
    m_title->setObjectName(QStringLiteral("ds4-setup-title"));
    m_columnLayout->addWidget(m_title);
    m_columnLayout->addSpacing(int(ds4Px(4)));
    m_subtitle = new Ds4Label(QString(), ds4Font(Ds4Type::small), &Ds4Colors::textSecondary);
    m_subtitle->setObjectName(QStringLiteral("ds4-setup-subtitle"));
    m_subtitle->setWordWrap(true);
    m_columnLayout->addWidget(m_subtitle);
    m_pages = new Ds4Switcher;
    connect(&m_section, &settings::SettingsSectionController::changed, this, &Ds4SetupWorkspace::sync);
    sync();
}

QString Ds4SetupWorkspace::titleText() const
{
    return m_title->text();
}

QString Ds4SetupWorkspace::subtitleText() const
{
    return m_subtitle->text();
}

void Ds4SetupWorkspace::sync()
{
    const SettingsSection section = m_section.section();
    const Ds4SetupPage page = settings::ds4SetupPageFor(section);
    // Only a page change rebuilds the tabs and content; a section change within the same page just
    // updates the selected tab.
    const bool newPage = m_page != page;
    m_page = page;
    m_title->setText(settings::ds4SetupPageLabel(page));
    m_subtitle->setText(settings::ds4SetupPageSubtitle(page));
    // Only the appearance page is capped at 816 design px; every other page fills the available
    // width.
    m_column->setMaximumWidth(page == Ds4SetupPage::appearance ? int(ds4Px(816)) : QWIDGETSIZE_MAX);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    if (newPage) {
        if (m_tabs) {
            m_tabs->hide();
            m_tabs->deleteLater();
        }
        m_tabs = nullptr;
        // Take the page area out to put it back after the tabs.
        m_columnLayout->removeWidget(m_pages);
        // Items 0 to 2 are the title, the 4 px spacing and the subtitle; everything after them
        // (old spacing items and the tabs' layout item) is dropped before tabs and the page area
        // are added again in order.
        while (m_columnLayout->count() > 3)
            delete m_columnLayout->takeAt(3);
        const QList<SettingsSection> tabs = settings::ds4SetupPageTabs(page);
        // Tabs appear only when a page spans more than one section; each segment carries the
        // section as an int, which onChanged turns back into a SettingsSection.
        if (tabs.size() > 1) {
            QList<Ds4Segment> segments;
            for (SettingsSection s : tabs)
                segments.append({QVariant::fromValue(int(s)), settings::settingsSectionTabLabel(s)});
            m_tabs = new Ds4SegmentedControl(segments, QVariant::fromValue(int(section)), Ds4ControlSize::medium);
            m_tabs->setObjectName(QStringLiteral("ds4-setup-tabs"));
            m_tabs->onChanged = [this](const QVariant &value) { m_section.setSection(SettingsSection(value.toInt())); };
            m_columnLayout->addSpacing(int(ds4Px(12)));
            m_columnLayout->addWidget(m_tabs, 0, Qt::AlignLeft);
        }
        m_columnLayout->addSpacing(int(ds4Px(16)));
        m_columnLayout->addWidget(m_pages, 1);
    } else if (m_tabs) {
        // Same page, different section: keep the existing tabs and move their selection to match
        // the controller.
        m_tabs->setSelected(QVariant::fromValue(int(section)));
    }
    // One page widget per page: it follows its own section.
    if (newPage) {
        auto *pageWidget = new QWidget;
        pageWidget->setObjectName(QStringLiteral("ds4-setup-page-") + settings::ds4SetupPageLabel(page).toLower());
        // With no factory, or one that returns null, the page widget stays empty but still
        // replaces the previous page.
        if (QWidget *content = m_pageContent ? m_pageContent(page) : nullptr) {
            auto *box = new QVBoxLayout(pageWidget);
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(content);
        }
        m_pages->setChild(pageWidget);
    }
}

void Ds4SetupWorkspace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills the whole widget with the canvas colour of the current palette on every paint.
    p.fillRect(rect(), ds4ColorsOf(this).canvas);
}

} // namespace tavix::shell

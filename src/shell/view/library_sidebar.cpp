/*
 * Builds the library sidebar as a list of widgets that is rebuilt from scratch each time. inputs
 * gathers folders, playlists, items, the workflow's selection and the search results;
 * buildSidebarSections turns them, with the view state, into sections; rebuild adds a widget for
 * each row. Signals from the data controller, the sources and the workflow only schedule a
 * rebuild, and these merge into one per event-loop turn. An open collection shows its items
 * through VirtualRows, which makes only the rows near the visible area. Rows that drag or take
 * drops are registered in m_rows and filtered by eventFilter, which starts drags and sends drops
 * to the content actions.
 */
#include "shell/view/library_sidebar.h"
#include "shell/view/scroll_area.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/empty_state.h"
#include "ds4/live_indicators.h"
#include "ds4/menus.h"
#include "ds4/rows.h"
#include "ds4/scope.h"
#include "ds4/settings_form.h"
#include "ds4/text_fields.h"
#include "ds4/theme.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "shell/active_library.h"
#include "shell/shell_actions.h"
#include "shell/shell_content_actions.h"
#include "shell/shell_data.h"
#include "shell/view/name_dialogs.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <map>

namespace tavix::shell {

using namespace tavix::ds4;
using core::LibraryCategory;

namespace {

// Name of the dynamic property set on each registered row; its value is the row's object name.
const char *kRowKey = "tavix-sidebar-row-key";

// The kind prefix keeps a folder and a playlist that share an id apart. The key is also the row's
// object name and the value held in m_view.renaming.
QString collectionKey(const SidebarCollectionRow &row)
{
    switch (row.kind) {
    case SidebarCollectionKind::folder:
        return QStringLiteral("folder:") + row.id;
    case SidebarCollectionKind::playlist:
        return QStringLiteral("playlist:") + row.id;
    case SidebarCollectionKind::category:
        return QStringLiteral("category:") + row.id;
    }
    return row.id;
}

// Slots are clamped to 1..10 and read 1-based, so slot 0 takes the first group colour and slot 12
// the tenth. Without theme group colours a fixed grey is used.
QColor groupSlotColor(const QWidget *w, int slot)
{
    const Ds4GroupColors *groups = ds4ColorsOf(w).groups;
    if (!groups)
        return QColor(0x6B7280);
    return groups->at(std::clamp(slot, 1, 10) - 1).color();
}

// A missing count shows no text rather than "0".
QString countText(const std::optional<qint64> &count)
{
    return count ? ds4CountLabel(*count) : QString();
}

// A dashed block for an open collection without items.
class EmptyCollectionBlock final : public QWidget {
public:
    // The optional action widget is placed left-aligned under the text.
    EmptyCollectionBlock(const QString &title, const QString &text, QWidget *action)
    {
        setObjectName(QStringLiteral("ds4-sidebar-empty"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(int(ds4Px(12)), int(ds4Px(10)), int(ds4Px(12)), int(ds4Px(10)));
        column->setSpacing(int(ds4Px(4)));
        column->addWidget(new Ds4Label(title, Ds4FontSpec(Ds4Type::captionStrong), &Ds4Colors::text));
        auto *body = new Ds4Label(text, Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
        body->setWordWrap(true);
        column->addWidget(body);
        if (action)
            column->addWidget(action, 0, Qt::AlignLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(ds4ColorsOf(this).border), 1, Qt::DashLine);
        p.setPen(pen);
        // The half-pixel insets put the 1-pixel dashed pen on pixel centres.
        p.drawRoundedRect(QRectF(rect()).adjusted(4.5, 2.5, -0.5, -2.5), ds4Px(8), ds4Px(8));
    }
};

// A placeholder row while items load.
class SkeletonRow final : public QWidget {
public:
    SkeletonRow()
    {
        setObjectName(QStringLiteral("ds4-sidebar-skeleton"));
        setFixedHeight(int(ds4Px(24)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(ds4ColorsOf(this).fill));
        // A rounded bar 60% of the row's width, starting 30 scaled units in.
        p.drawRoundedRect(QRectF(ds4Px(30), ds4Px(6), width() * 0.6, ds4Px(12)), ds4Px(4), ds4Px(4));
    }
};

// A playlist header entry: its label on a tinted pill.
class HeaderRow final : public QWidget {
public:
    // color is a packed RGBA value; none falls back to the theme fill.
    HeaderRow(const QString &label, std::optional<qint64> color) : m_label(label), m_color(color)
    {
        setFixedHeight(int(ds4Px(30)));
    }
    std::function<void(const QPoint &)> onSecondaryTap;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // Only right-clicks are handled; a left click on a header does nothing.
        if (e->button() == Qt::RightButton && onSecondaryTap)
            onSecondaryTap(e->globalPosition().toPoint());
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(ds4Px(30), ds4Px(10), -ds4Px(8), -ds4Px(2));
        // A set colour is drawn at 22% opacity as a tint, while the theme fill is drawn opaque.
        QColor tint = m_color ? QColor::fromRgba(QRgb(*m_color)) : QColor(ds4ColorsOf(this).fill);
        tint.setAlphaF(m_color ? 0.22 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setFont(ds4Font(Ds4Type::captionStrong));
        p.setPen(QColor(ds4ColorsOf(this).text));
        const QRectF text = pill.adjusted(ds4Px(8), 0, -ds4Px(8), 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_label, Qt::ElideRight, int(text.width())));
    }

private:
    QString m_label;
    std::optional<qint64> m_color;
};

// The open collection's rows, made only where the sidebar's scroll view
// shows them and a screen above and below: a folder of 10,000 presentations
// keeps a few dozen row widgets, not 10,000. Row heights are known before a
// row is made, so the list has its full height and the scroll bar its full
// range from the start. Pinned rows (the one being renamed) stay made.
class VirtualRows final : public QWidget {
public:
    using Make = std::function<QWidget *(int index)>;
    using Drop = std::function<void(QWidget *row)>;

    // Precomputes each row's top: row i starts after the heights of the rows before it plus one
    // spacing for each gap. Heights 28, 30 and 28 with spacing 1 give tops 0, 29 and 60 and a
    // fixed height of 88. The extra last entry, the end plus one spacing (89), is the upper bound
    // that indexAt searches up to.
    VirtualRows(QScrollArea *scroll, const QList<int> &heights, int spacing, Make make, Drop drop)
        : m_scroll(scroll), m_make(std::move(make)), m_drop(std::move(drop))
    {
        setObjectName(QStringLiteral("ds4-sidebar-rows"));
        m_top.reserve(heights.size() + 1);
        int y = 0;
        for (int i = 0; i < heights.size(); ++i) {
            m_top.append(y);
            y += heights.at(i) + (i + 1 < heights.size() ? spacing : 0);
        }
        m_top.append(y + spacing);
        m_heights = heights;
        setFixedHeight(y);
        if (m_scroll) {
            // Scrolling and viewport resizes both rerun realize, so the made rows follow the
            // visible area.
            connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { realize(); });
            m_scroll->viewport()->installEventFilter(this);
        }
    }
    // The filter is removed only while the scroll area still exists; the QPointer is null once it
    // is gone.
    ~VirtualRows() override
    {
        if (m_scroll)
            m_scroll->viewport()->removeEventFilter(this);
    }

    // The pinned row is never dropped and is placed whenever it is in range; -1 pins none.
    void pin(int index) { m_pinned = index; }
    int madeCount() const { return int(m_made.size()); }

    // Makes the rows in reach and lets go of the others.
    void realize()
    {
        const int count = int(m_heights.size());
        if (count == 0)
            return;
        // Before layout, or while the list is hidden, the first 64 rows are made. Otherwise the
        // reach runs from one viewport height above the visible part to one viewport height below
        // it. With a 600-pixel viewport scrolled to 3000, rows covering 2400 to 4200 are made.
        int first = 0, last = std::min(count, kRowsBeforeLayout) - 1;
        QWidget *viewport = m_scroll ? m_scroll->viewport() : nullptr;
        if (viewport && isVisible() && viewport->height() > 0) {
            const QPoint origin = mapFrom(viewport, QPoint(0, 0));
            const int reach = viewport->height();
            const int from = origin.y() - reach, to = origin.y() + 2 * reach;
            first = indexAt(from);
            last = indexAt(to);
        }
        // A row that leaves reach calls the drop hook first, so the sidebar forgets it in m_rows.
        // It is then hidden and deleted on a later turn rather than at once.
        for (auto it = m_made.begin(); it != m_made.end();) {
            if ((it->first < first || it->first > last) && it->first != m_pinned) {
                m_drop(it->second);
                it->second->hide();
                it->second->deleteLater();
                it = m_made.erase(it);
            } else {
                ++it;
            }
        }
        // operator[] creates a null slot for a new index, which make fills. A row that already
        // exists is only repositioned to the current width.
        const auto place = [this](int i) {
            QWidget *&row = m_made[i];
            if (!row) {
                row = m_make(i);
                row->setParent(this);
                row->show();
            }
            row->setGeometry(0, m_top.at(i), width(), m_heights.at(i));
        };
        for (int i = first; i <= last; ++i)
            place(i);
        if (m_pinned >= 0 && m_pinned < count)
            place(m_pinned);
    }

protected:
    // Resizing, moving or showing the list changes which rows are in reach.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Move || e->type() == QEvent::Show)
            realize();
        return QWidget::event(e);
    }
    // Only the viewport's resizes matter here, and the event passes on unchanged.
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            realize();
        return QWidget::eventFilter(watched, e);
    }

private:
    // Rows made while the list has no place yet: enough for a tall window.
    static constexpr int kRowsBeforeLayout = 64;

    // The row at y (clamped to the list).
    int indexAt(int y) const
    {
        // upper_bound over the tops, without the end entry, finds the first row that starts after
        // y, and the row before it holds y. With tops 0, 29, 60, y 45 gives row 1. A y above the
        // list gives -1, clamped to row 0, and a y past the end clamps to the last row.
        const auto it = std::upper_bound(m_top.begin(), m_top.end() - 1, y);
        return std::clamp(int(it - m_top.begin()) - 1, 0, int(m_heights.size()) - 1);
    }

    QPointer<QScrollArea> m_scroll;
    Make m_make;
    Drop m_drop;
    QList<int> m_heights;
    QList<int> m_top; // each row's top, then the end
    std::map<int, QWidget *> m_made;
    int m_pinned = -1;
};

// Empties a layout: each widget is hidden now and deleted on a later turn, and each layout item is
// deleted now.
void dropLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Heights of an item row and of a playlist header row (pixels).
int itemRowHeight()
{
    // The item height is rounded up, while the header height below is truncated.
    return int(std::ceil(ds4Px(28)));
}
int headerRowHeight()
{
    return int(ds4Px(30));
}

// Menu values carry these enums cast to int inside the entry's QVariant, and the handlers cast
// them back.
enum class ItemMenuChoice { open, rename, duplicate, showIn, remove };
enum class CollectionMenuChoice { rename, changeIcon, remove };

} // namespace

Ds4LibrarySidebar::Ds4LibrarySidebar(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-library-sidebar"));
    // Sources exist only when there is a library; without them the search and count inputs stay at
    // their defaults.
    if (m_context.library)
        m_sources = new LibrarySidebarSources(*m_context.library, this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_search = new Ds4SearchField(QStringLiteral("Filter library and folders"));
    m_search->setObjectName(QStringLiteral("ds4-sidebar-search"));
    // Each keystroke updates the view's query and the sources' query, and schedules a rebuild
    // rather than running one.
    m_search->onChanged = [this](const QString &text) {
        m_view.query = text;
        if (m_sources)
            m_sources->setQuery(text);
        scheduleRebuild();
    };
    auto *searchBox = new QWidget;
    auto *searchRow = new QVBoxLayout(searchBox);
    searchRow->setContentsMargins(int(ds4Px(8)), int(ds4Px(12)), int(ds4Px(8)), int(ds4Px(8)));
    searchRow->addWidget(m_search);
    outer->addWidget(searchBox);

    m_content = new QWidget;
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(int(ds4Px(8)), 0, int(ds4Px(8)), int(ds4Px(8)));
    m_list->setSpacing(int(std::max(1.0, ds4Px(1))));
    m_scroll = scrollAround(m_content);
    outer->addWidget(m_scroll, 1);

    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("ds4-sidebar-bottom-bar"));
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(int(ds4Px(8)), int(ds4Px(6)), int(ds4Px(8)), int(ds4Px(8)));
    auto *newPlaylist = new Ds4Button(QStringLiteral("New playlist"));
    newPlaylist->setObjectName(QStringLiteral("ds4-sidebar-new-playlist"));
    newPlaylist->setKind(Ds4ButtonKind::gray);
    newPlaylist->setSize(Ds4ControlSize::small);
    newPlaylist->setIcon(Ds4Glyph::plus);
    newPlaylist->setOnTap([this] { m_context.contentActions.createPlaylist(); });
    bottomRow->addWidget(newPlaylist);
    bottomRow->addStretch(1);
    auto *add = new Ds4IconButton(0xE043, QStringLiteral("Add or import item"));
    add->setObjectName(QStringLiteral("ds4-sidebar-add"));
    add->setSize(Ds4ControlSize::small);
    m_addButton = add;
    // The add button passes itself as the anchor for the add menu.
    add->setOnTap([this, add] { showAddMenu(add); });
    bottomRow->addWidget(add);
    outer->addWidget(bottom);

    ShellDataController &data = m_context.data;
    connect(&data, &ShellDataController::librariesChanged, this, &Ds4LibrarySidebar::scheduleRebuild);
    connect(&data, &ShellDataController::playlistsChanged, this, &Ds4LibrarySidebar::scheduleRebuild);
    connect(&data, &ShellDataController::upcomingItemsChanged, this, &Ds4LibrarySidebar::scheduleRebuild);
    // The workspace changes on every selection; the sidebar reads only
    // whether the open item is on air.
    connect(&data, &ShellDataController::workspaceChanged, this, [this] {
        // Compares against the value that the last rebuild stored in m_shownOnAir.
        if (inputs().openItemOnAir != m_shownOnAir)
            scheduleRebuild();
    });
    if (m_sources)
        connect(m_sources, &LibrarySidebarSources::changed, this, &Ds4LibrarySidebar::scheduleRebuild);
    connect(&m_context.actions.dependencies().workflow, &live::ServiceWorkflowController::changed, this,
            &Ds4LibrarySidebar::scheduleRebuild);
    // A first synchronous build, so the sidebar has content before any signal arrives.
    rebuild();
}

Ds4LibrarySidebar::~Ds4LibrarySidebar() = default;

// Merges all the signals of one turn into a single rebuild. A direct rebuild in between clears the
// flag, so the queued call then does nothing.
void Ds4LibrarySidebar::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

void Ds4LibrarySidebar::rebuildNow()
{
    rebuild();
}

// Gathers everything the section builder needs into one value. openItemOnAir is true when any
// workspace card is live. Without sources, the search source, text hits and counts keep their
// defaults.
SidebarInputs Ds4LibrarySidebar::inputs() const
{
    SidebarInputs in;
    const ShellDataController &data = m_context.data;
    const live::ServiceWorkflowState &wf = m_context.actions.dependencies().workflow.state();
    in.folders = data.libraries();
    in.playlists = data.playlists();
    in.active = wf.activeCollection;
    in.items = data.upcomingItems();
    in.activeEntryId = wf.activePlaylistEntryId;
    in.openPresentationId = wf.selectedPresentationId();
    for (const TavixWorkspaceCardData &card : data.workspace().cards)
        if (card.state == TavixWorkspaceCardState::live)
            in.openItemOnAir = true;
    if (m_sources) {
        in.searchSource = m_sources->searchSource();
        in.textHits = m_sources->textHits();
        in.folderCounts = m_sources->folderCounts();
        in.categoryCounts = m_sources->categoryCounts();
    }
    return in;
}

void Ds4LibrarySidebar::rebuild()
{
    // The flag is cleared first, so a queued call after this rebuild does nothing.
    m_rebuildPending = false;
    // A rename field being typed in survives rebuilds only by not rebuilding.
    if (m_view.renaming && !m_renameFinished && findChild<QWidget *>(QStringLiteral("ds4-sidebar-rename")))
        return;
    // The scroll position is read before the rows go and restored on the next turn, once the
    // layout has sized the new content.
    const int scrollY = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // m_rows and the drop highlight point at widgets that are about to go, so both are cleared
    // before dropLater.
    m_rows.clear();
    m_dropHighlight = nullptr;
    dropLater(m_list);
    const SidebarInputs in = inputs();
    m_shownOnAir = in.openItemOnAir;
    m_sections = buildSidebarSections(in, m_view);

    if (!m_sections.matches.isEmpty()) {
        addSection(QStringLiteral("Matches"), nullptr, 4);
        for (const core::ContentPresentation &p : m_sections.matches) {
            Ds4TreeChildRow::Fields f;
            f.id = QStringLiteral("match-") + p.id;
            f.title = presentationDisplayTitle(p);
            f.icon = presentationTypeIcon(p.type);
            f.groupColor = groupSlotColor(this, presentationTypeColorSlot(p.type));
            auto *row = new Ds4TreeChildRow(f);
            row->setObjectName(QStringLiteral("match:") + p.id);
            // The presentation that is already open gets no tap action.
            if (p.id != m_sections.openPresentationId) {
                // A match opens through the All category, which is focused first.
                row->setOnTap([this, p] {
                    m_context.actions.focusCategory(LibraryCategory::all);
                    m_context.actions.openCategoryPresentation(p);
                });
            }
            RowInfo info;
            info.kind = RowInfo::Kind::match;
            info.match = p;
            info.dragPayload = p.id;
            registerRow(row, info, true, false);
            m_list->addWidget(row);
        }
        if (!m_sections.moreMatchesNote().isEmpty()) {
            auto *note =
                new Ds4Label(m_sections.moreMatchesNote(), Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textTertiary);
            note->setObjectName(QStringLiteral("ds4-sidebar-more-matches"));
            note->setContentsMargins(int(ds4Px(30)), int(ds4Px(2)), 0, int(ds4Px(4)));
            m_list->addWidget(note);
        }
    }

    // Browse gets 4 units of top padding when it is the first section and 12 when Matches come
    // before it.
    addSection(QStringLiteral("Browse"), nullptr, m_sections.matches.isEmpty() ? 4 : 12);
    for (const SidebarCollectionRow &row : m_sections.browse)
        addCollection(row);

    if (!m_sections.goTo.isEmpty()) {
        addSection(QStringLiteral("Go to"));
        for (const SidebarGoToRow &goTo : m_sections.goTo) {
            Ds4TreeRow::Fields f;
            f.id = QStringLiteral("goto-") + core::libraryCategoryId(goTo.category);
            f.icon = goTo.icon;
            f.title = goTo.title;
            f.count = countText(goTo.count);
            f.leaf = true;
            auto *row = new Ds4TreeRow(f);
            row->setObjectName(QStringLiteral("category:") + core::libraryCategoryId(goTo.category));
            const LibraryCategory category = goTo.category;
            row->setOnTap([this, category] { openCategory(category); });
            m_list->addWidget(row);
        }
    }

    auto *newFolderButton = new Ds4IconButton(0xE050, QStringLiteral("New folder"));
    newFolderButton->setObjectName(QStringLiteral("ds4-sidebar-new-folder"));
    newFolderButton->setSize(Ds4ControlSize::mini);
    newFolderButton->setOnTap([this] { newFolder(); });
    addSection(QStringLiteral("Folders"), newFolderButton);
    for (const SidebarCollectionRow &row : m_sections.folders)
        addCollection(row);
    if (m_sections.folders.isEmpty()) {
        // The empty note reads "No matches" while searching.
        auto *note = new Ds4Label(m_view.searching() ? QStringLiteral("No matches") : QStringLiteral("No folders yet"),
                                  Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textTertiary);
        note->setContentsMargins(int(ds4Px(8)), int(ds4Px(4)), 0, int(ds4Px(4)));
        m_list->addWidget(note);
    }

    auto *newPlaylistButton = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("New playlist"));
    newPlaylistButton->setObjectName(QStringLiteral("ds4-sidebar-new-playlist-header"));
    newPlaylistButton->setSize(Ds4ControlSize::mini);
    newPlaylistButton->setOnTap([this] { m_context.contentActions.createPlaylist(); });
    addSection(QStringLiteral("Playlists"), newPlaylistButton);
    for (const SidebarCollectionRow &row : m_sections.playlists)
        addCollection(row);
    if (m_sections.playlists.isEmpty()) {
        auto *note =
            new Ds4Label(m_view.searching() ? QStringLiteral("No matches") : QStringLiteral("No playlists yet"),
                         Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textTertiary);
        note->setContentsMargins(int(ds4Px(8)), int(ds4Px(4)), 0, int(ds4Px(4)));
        m_list->addWidget(note);
    }
    m_list->addStretch(1);
    // Whether the add button is enabled is checked again at each rebuild.
    m_addButton->setEnabled(m_context.data.canCreateItem());
    QTimer::singleShot(0, this, [this, scrollY] {
        if (m_scroll->verticalScrollBar())
            m_scroll->verticalScrollBar()->setValue(scrollY);
    });
}

void Ds4LibrarySidebar::addSection(const QString &title, QWidget *action, int topPadding)
{
    auto *label = new Ds4SectionLabel(title, action);
    label->setContentsMargins(0, int(ds4Px(topPadding)), 0, int(ds4Px(2)));
    m_list->addWidget(label);
}

void Ds4LibrarySidebar::addCollection(const SidebarCollectionRow &row)
{
    const QString key = collectionKey(row);
    // The row being renamed is replaced by an editor under the same key. An open collection still
    // adds its items below either way.
    if (m_view.renaming == key) {
        m_list->addWidget(renameField(key, row.title));
    } else {
        Ds4TreeRow::Fields f;
        f.id = key;
        f.icon = row.icon;
        if (row.color)
            f.iconColor = QColor::fromRgba(QRgb(*row.color));
        f.title = row.title;
        f.count = countText(row.count);
        f.expanded = row.open;
        auto *widget = new Ds4TreeRow(f);
        widget->setObjectName(key);
        widget->setOnTap([this, row] { openCollection(row); });
        if (row.hasMenu)
            widget->onSecondaryTap = [this, row](const QPoint &pos) { showCollectionMenu(row, pos); };
        RowInfo info;
        info.collection = row;
        // A row that cannot be dragged gets an empty payload, which eventFilter treats as no drag.
        info.dragPayload = row.draggable ? row.id : QString();
        // The row is filtered when it can be dragged or can take presentations or folders.
        registerRow(widget, info, row.draggable, row.acceptsPresentations || row.acceptsFolders);
        m_list->addWidget(widget);
    }
    if (row.open)
        addItems(row);
}

// Adds a holder under the collection. A folder first gets its sort and type controls. Then comes
// three skeleton rows while loading, an error block with Retry on failure, an empty-state block
// when there are no items, or else the virtual item list.
void Ds4LibrarySidebar::addItems(const SidebarCollectionRow &row)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("items:") + row.id);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, int(ds4Px(4)));
    column->setSpacing(int(std::max(1.0, ds4Px(1))));
    m_list->addWidget(holder);

    if (row.kind == SidebarCollectionKind::folder) {
        auto *controls = new QWidget;
        auto *wrap = new QHBoxLayout(controls);
        wrap->setContentsMargins(int(ds4Px(30)), int(ds4Px(2)), 0, int(ds4Px(4)));
        wrap->setSpacing(int(ds4Px(6)));
        // The label shows the folder's current sort; a tap toggles it in the view state and
        // schedules a rebuild.
        auto *sort = new Ds4Button(m_view.sortsAZ(row.id) ? QStringLiteral("A–Z") : QStringLiteral("Latest"));
        sort->setObjectName(QStringLiteral("ds4-folder-sort"));
        sort->setKind(Ds4ButtonKind::plainNeutral);
        sort->setSize(Ds4ControlSize::mini);
        sort->setIcon(0xE00E);
        const QString id = row.id;
        sort->setOnTap([this, id] {
            m_view.toggleSort(id);
            scheduleRebuild();
        });
        wrap->addWidget(sort);
        const auto filter = m_view.filterOf(row.id);
        auto *type = new Ds4PopUpButton(filter ? core::libraryCategoryLabel(*filter) : QStringLiteral("All types"),
                                        [this, id](Ds4PopUpButton *button, std::function<void()> done) {
                                            showTypeMenu(button, id);
                                            done();
                                        });
        type->setObjectName(QStringLiteral("ds4-folder-type"));
        type->setSize(Ds4ControlSize::mini);
        wrap->addWidget(type);
        wrap->addStretch(1);
        column->addWidget(controls);
    }

    if (row.itemsStatus == WatchStatus::loading) {
        for (int i = 0; i < 3; ++i)
            column->addWidget(new SkeletonRow);
        return;
    }
    if (row.itemsStatus == WatchStatus::failed) {
        auto *block = new QWidget;
        block->setObjectName(QStringLiteral("ds4-sidebar-error"));
        auto *b = new QVBoxLayout(block);
        b->setContentsMargins(int(ds4Px(30)), int(ds4Px(4)), int(ds4Px(4)), int(ds4Px(4)));
        auto *line = new Ds4ErrorLine(QStringLiteral("Couldn’t load ") + row.title);
        b->addWidget(line);
        // A blank error falls back to a generic sentence.
        auto *detail = new Ds4Label(row.itemsError.trimmed().isEmpty() ? QStringLiteral("Its items could not be read.")
                                                                       : row.itemsError,
                                    Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
        detail->setWordWrap(true);
        b->addWidget(detail);
        auto *retry = new Ds4Button(QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("ds4-sidebar-retry"));
        retry->setKind(Ds4ButtonKind::gray);
        retry->setSize(Ds4ControlSize::mini);
        retry->setIcon(0xE08A);
        retry->setOnTap([this] { m_context.data.retryCollectionItems(); });
        b->addWidget(retry, 0, Qt::AlignLeft);
        column->addWidget(block);
        return;
    }
    // Folders get the library-empty title. A category's text names the category itself, pointing
    // to its Show in menu entry.
    if (row.itemCount == 0) {
        QString title = row.kind == SidebarCollectionKind::folder ? QStringLiteral("Your library is empty")
                                                                  : QStringLiteral("No items yet");
        QString text;
        switch (row.kind) {
        case SidebarCollectionKind::folder:
            text = QStringLiteral("Import slides from PowerPoint, PDF or text.");
            break;
        case SidebarCollectionKind::category:
            text = QStringLiteral("Drag items here, or right-click one: Show in ") + row.title + u'.';
            break;
        case SidebarCollectionKind::playlist:
            text = QStringLiteral("Drag items from a library into this playlist.");
            break;
        }
        auto *import = new Ds4Button(QStringLiteral("Import…"));
        import->setKind(Ds4ButtonKind::gray);
        import->setSize(Ds4ControlSize::small);
        import->setIcon(0xE043);
        import->setOnTap([this, import] { showAddMenu(import);
    });
    import->setEnabled(m_context.data.canCreateItem());
    column->addWidget(new EmptyCollectionBlock(title, text, import));
    return;
}
// The id of the first item marked current or live; makeItemRow gives that item no tap action.
const std::optional<QString> current = [&]() -> std::optional<QString> {
    for (const SidebarItemRow &r : row.items)
        if (r.status == SidebarItemStatus::current || r.status == SidebarItemStatus::live)
            return r.item.id;
    return std::nullopt;
}();
// items is copied because the make callback, kept by VirtualRows after this call returns, captures
// it by value.
const QList<SidebarItemRow> items = row.items;
QList<int> heights;
heights.reserve(items.size());
int pinned = -1;
for (int i = 0; i < items.size(); ++i) {
    heights.append(items.at(i).isHeader ? headerRowHeight() : itemRowHeight());
    // The row being renamed is pinned, so scrolling never destroys its editor.
    if (m_view.renaming == QStringLiteral("item:") + items.at(i).item.id)
        pinned = i;
}
auto *rows = new VirtualRows(
    m_scroll, heights, column->spacing(), [this, items, current](int i) { return makeItemRow(items.at(i), current); },
    [this](QWidget *gone) { m_rows.remove(gone); });
rows->pin(pinned);
column->addWidget(rows);
// Makes the first rows now; later calls come from scrolling, resizing and showing.
rows->realize();
} // namespace tavix::shell

// Makes one item row on demand: a rename editor sized like the row it replaces, a header pill, or
// a tree child row with its status, selection and group colour.
QWidget *Ds4LibrarySidebar::makeItemRow(const SidebarItemRow &r, const std::optional<QString> &current)
{
    const QString key = QStringLiteral("item:") + r.item.id;
    if (m_view.renaming == key) {
        QWidget *field = renameField(key, r.item.title);
        field->setFixedHeight(r.isHeader ? headerRowHeight() : itemRowHeight());
        return field;
    }
    if (r.isHeader) {
        auto *header = new HeaderRow(r.item.title,
                                     r.item.entry ? r.item.entry->entry.headerColorValue() : std::optional<qint64>());
        header->setObjectName(QStringLiteral("ds4-playlist-header-") + r.item.id);
        header->onSecondaryTap = [this, r](const QPoint &pos) { showItemMenu(r, pos); };
        return header;
    }
    Ds4TreeChildRow::Fields f;
    f.id = r.item.id;
    f.title = r.item.title;
    f.icon = r.icon;
    f.indented = true;
    // Each sidebar status maps one to one onto the tree row's status.
    switch (r.status) {
    case SidebarItemStatus::none:
        f.status = Ds4TreeItemStatus::none;
        break;
    case SidebarItemStatus::current:
        f.status = Ds4TreeItemStatus::current;
        break;
    case SidebarItemStatus::live:
        f.status = Ds4TreeItemStatus::live;
        break;
    case SidebarItemStatus::next:
        f.status = Ds4TreeItemStatus::next;
        break;
    }
    f.selected = r.item.isActive;
    f.groupColor = groupSlotColor(this, r.colorSlot);
    auto *widget = new Ds4TreeChildRow(f);
    widget->setObjectName(key);
    // The current or live item gets no tap action, so tapping it does not open it again.
    if (current != r.item.id) {
        const TavixSidebarUpcomingItemData item = r.item;
        widget->setOnTap([this, item] { openItem(item); });
    }
    widget->onSecondaryTap = [this, r](const QPoint &pos) { showItemMenu(r, pos); };
    RowInfo info;
    info.kind = RowInfo::Kind::item;
    info.item = r;
    info.dragPayload = r.dragId;
    // Only items with a drag id can be dragged, and item rows never take drops.
    registerRow(widget, info, !r.dragId.isEmpty(), false);
    return widget;
}

// ---- rename ----

void Ds4LibrarySidebar::beginRename(const QString &rowKey)
{
    // Clearing the finished flag lets finishRename act once for this rename. The synchronous
    // rebuild then puts the editor in place.
    m_view.renaming = rowKey;
    m_renameFinished = false;
    rebuild();
}

QWidget *Ds4LibrarySidebar::renameField(const QString &rowKey, const QString &title)
{
    auto *editor = new Ds4Editor;
    editor->setObjectName(QStringLiteral("ds4-sidebar-rename"));
    editor->setText(title);
    editor->setMinimumHeight(int(ds4Px(28)));
    editor->setTextMargins(int(ds4Px(28)), 0, int(ds4Px(4)), 0);
    // The guard lets the key and focus handlers skip reading the text once the editor is gone.
    QPointer<Ds4Editor> guard(editor);
    // Return or Enter commits the rename and consumes the key; any other key is left for the
    // editor.
    editor->keyHandler = [this, rowKey, title, guard](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            if (guard)
                finishRename(rowKey, title, guard->text());
            return true;
        }
        return false;
    };
    // Losing focus also commits, so clicking elsewhere keeps the typed name.
    editor->onFocusChange = [this, rowKey, title, guard](bool focused) {
        if (!focused && guard)
            finishRename(rowKey, title, guard->text());
    };
    // Focus and select-all wait one turn, until the editor has been added to its layout.
    QTimer::singleShot(0, editor, [editor] {
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
    });
    return editor;
}

// Runs once per rename. When Enter commits and the loss of focus follows, the second call finds
// m_renameFinished set and returns. A blank or unchanged name saves nothing. Otherwise the id
// after the first colon is looked up in the list for its prefix and renamed. The sidebar rebuilds
// either way.
void Ds4LibrarySidebar::finishRename(const QString &rowKey, const QString &started, const QString &text)
{
    if (m_renameFinished || m_view.renaming != rowKey)
        return;
    m_renameFinished = true;
    m_view.renaming.reset();
    const QString name = text.trimmed();
    if (!name.isEmpty() && name != started) {
        // For "folder:abc" this gives "abc".
        const QString id = rowKey.mid(rowKey.indexOf(u':') + 1);
        if (rowKey.startsWith(QLatin1String("item:"))) {
            for (const auto &item : m_context.data.upcomingItems().value)
                if (item.id == id)
                    m_context.contentActions.renameUpcomingItem(item, name);
        } else if (rowKey.startsWith(QLatin1String("folder:"))) {
            for (const auto &folder : m_context.data.libraries().value_or(QList<core::ContentLibrary>()))
                if (folder.id == id)
                    m_context.contentActions.renameLibrary(folder, name);
        } else if (rowKey.startsWith(QLatin1String("playlist:"))) {
            for (const auto &playlist : m_context.data.playlists().value_or(QList<core::ContentPlaylist>()))
                if (playlist.id == id)
                    m_context.contentActions.renamePlaylist(playlist, name);
        }
    }
    scheduleRebuild();
}

// ---- opening ----

std::optional<core::ContentLibrary> Ds4LibrarySidebar::currentFolder() const
{
    // Only when the active collection is a library whose id is still among the loaded folders.
    const auto &active = m_context.actions.dependencies().workflow.state().activeCollection;
    if (!active || active->kind != live::WorkflowCollectionKind::library)
        return std::nullopt;
    for (const auto &folder : m_context.data.libraries().value_or(QList<core::ContentLibrary>()))
        if (folder.id == active->id)
            return folder;
    return std::nullopt;
}

std::optional<core::ContentPlaylist> Ds4LibrarySidebar::currentPlaylist() const
{
    const auto &active = m_context.actions.dependencies().workflow.state().activeCollection;
    if (!active || active->kind != live::WorkflowCollectionKind::playlist)
        return std::nullopt;
    for (const auto &playlist : m_context.data.playlists().value_or(QList<core::ContentPlaylist>()))
        if (playlist.id == active->id)
            return playlist;
    return std::nullopt;
}

void Ds4LibrarySidebar::openCollection(const SidebarCollectionRow &row)
{
    switch (row.kind) {
    case SidebarCollectionKind::folder:
        m_context.actions.focusLibrary(*row.folder);
        break;
    case SidebarCollectionKind::playlist:
        m_context.actions.focusPlaylist(*row.playlist);
        break;
    case SidebarCollectionKind::category:
        openCategory(*row.category);
        break;
    }
}

void Ds4LibrarySidebar::openCategory(LibraryCategory category)
{
    // Media and props open the media page, stage layouts the stage display settings and audio the
    // audio page; every other category is focused in the library.
    switch (category) {
    case LibraryCategory::media:
    case LibraryCategory::props:
        m_context.actions.openMedia();
        break;
    case LibraryCategory::stageLayouts:
        m_context.actions.openStageDisplaySettings();
        break;
    case LibraryCategory::audio:
        m_context.actions.openAudio();
        break;
    default:
        m_context.actions.focusCategory(category);
        break;
    }
}

// How an item opens depends on the active collection: under a category or a folder it opens its
// presentation, and under a playlist it opens its entry. With no active collection, with a
// service, or when the item lacks the needed part, nothing happens.
void Ds4LibrarySidebar::openItem(const TavixSidebarUpcomingItemData &item)
{
    const auto &active = m_context.actions.dependencies().workflow.state().activeCollection;
    if (!active)
        return;
    switch (active->kind) {
    case live::WorkflowCollectionKind::category:
        if (item.presentation)
            m_context.actions.openCategoryPresentation(*item.presentation);
        break;
    case live::WorkflowCollectionKind::library:
        if (const auto folder = currentFolder(); folder && item.presentation)
            m_context.actions.openLibraryPresentation(*folder, *item.presentation);
        break;
    case live::WorkflowCollectionKind::playlist:
        if (const auto playlist = currentPlaylist(); playlist && item.entry)
            m_context.actions.openPlaylistEntry(*item.entry, *playlist);
        break;
    case live::WorkflowCollectionKind::service:
        break;
    }
}

// ---- menus ----

void Ds4LibrarySidebar::showItemMenu(const SidebarItemRow &row, const QPoint &globalPos)
{
    const auto &active = m_context.actions.dependencies().workflow.state().activeCollection;
    // Each value is a list with the choice first; Show in entries add the category as a second
    // element.
    QList<TavixContextMenuEntry> entries{
        TavixContextMenuEntry::action(QVariantList{int(ItemMenuChoice::open)}, QStringLiteral("Open")),
        TavixContextMenuEntry::separator(),
        TavixContextMenuEntry::action(QVariantList{int(ItemMenuChoice::rename)}, QStringLiteral("Rename")),
        TavixContextMenuEntry::action(QVariantList{int(ItemMenuChoice::duplicate)}, QStringLiteral("Duplicate")),
    };
    // Show in entries appear only for items that have a presentation.
    const core::ContentPresentation *presentation = row.item.shownPresentation();
    if (presentation) {
        entries.append(TavixContextMenuEntry::separator());
        for (LibraryCategory c : {LibraryCategory::songs, LibraryCategory::scripture, LibraryCategory::announcements,
                                  LibraryCategory::presentations})
            entries.append(TavixContextMenuEntry::action(QVariantList{int(ItemMenuChoice::showIn), int(c)},
                                                         QStringLiteral("Show in ") + core::libraryCategoryLabel(c)));
    }
    entries.append(TavixContextMenuEntry::separator());
    // Playlist items say Remove from playlist, items shown under an active category say Delete
    // presentation, and all others say Delete from library.
    QString removeLabel = QStringLiteral("Delete from library");
    if (row.item.kind == live::WorkflowCollectionKind::playlist)
        removeLabel = QStringLiteral("Remove from playlist");
    else if (active && active->kind == live::WorkflowCollectionKind::category)
        removeLabel = QStringLiteral("Delete presentation");
    entries.append(TavixContextMenuEntry::action(QVariantList{int(ItemMenuChoice::remove)}, removeLabel, false, true,
                                                 TavixContextMenuActionTone::danger));
    const TavixSidebarUpcomingItemData item = row.item;
    const QString presentationId = presentation ? presentation->id : QString();
    // The menu callback may run after the sidebar is gone, so it holds a QPointer and its own
    // copies of the item and the presentation id.
    QPointer<Ds4LibrarySidebar> self(this);
    showTavixContextMenu(this, globalPos, entries, [self, item, presentationId](const QVariant &value) {
        // An invalid value means the menu closed without a choice.
        if (!self || !value.isValid())
            return;
        const QVariantList v = value.toList();
        switch (ItemMenuChoice(v.value(0).toInt())) {
        case ItemMenuChoice::open:
            self->openItem(item);
            break;
        case ItemMenuChoice::rename:
            self->beginRename(QStringLiteral("item:") + item.id);
            break;
        case ItemMenuChoice::duplicate:
            self->m_context.contentActions.duplicateUpcomingItem(item);
            break;
        case ItemMenuChoice::showIn:
            self->m_context.contentActions.setPresentationCategory(presentationId, LibraryCategory(v.value(1).toInt()));
            break;
        case ItemMenuChoice::remove:
            self->m_context.contentActions.removeUpcomingItem(item);
            break;
        }
    });
}

void Ds4LibrarySidebar::showCollectionMenu(const SidebarCollectionRow &row, const QPoint &globalPos)
{
    QList<TavixContextMenuEntry> entries{
        TavixContextMenuEntry::action(int(CollectionMenuChoice::rename), QStringLiteral("Rename")),
    };
    // Change icon is offered only for folders.
    if (row.kind == SidebarCollectionKind::folder)
        entries.append(
            TavixContextMenuEntry::action(int(CollectionMenuChoice::changeIcon), QStringLiteral("Change icon…")));
    entries.append(TavixContextMenuEntry::separator());
    entries.append(TavixContextMenuEntry::action(int(CollectionMenuChoice::remove), QStringLiteral("Delete"), false,
                                                 true, TavixContextMenuActionTone::danger));
    QPointer<Ds4LibrarySidebar> self(this);
    showTavixContextMenu(this, globalPos, entries, [self, row, globalPos](const QVariant &value) {
        if (!self || !value.isValid())
            return;
        ShellViewContext &c = self->m_context;
        switch (CollectionMenuChoice(value.toInt())) {
        case CollectionMenuChoice::rename:
            self->beginRename(collectionKey(row));
            break;
        case CollectionMenuChoice::changeIcon: {
            // The folder is copied into the popover's callback. The popover opens on the folder's
            // icon name, or "library" when none is set.
            const core::ContentLibrary folder = *row.folder;
            showLibraryIconPopover(self, globalPos, folder.iconName.value_or(QStringLiteral("library")),
                                   [self, folder](const QString &name) {
                                       if (self)
                                           self->m_context.contentActions.setLibraryIcon(folder, name);
                                   });
            break;
        }
        case CollectionMenuChoice::remove:
            // Delete passes the current full list together with the folder or playlist to remove.
            if (row.folder)
                c.contentActions.deleteLibrary(*row.folder, c.data.libraries().value_or(QList<core::ContentLibrary>()));
            else if (row.playlist)
                c.contentActions.deletePlaylist(*row.playlist,
                                                c.data.playlists().value_or(QList<core::ContentPlaylist>()));
            break;
        }
    });
}

void Ds4LibrarySidebar::showTypeMenu(QWidget *button, const QString &folderId)
{
    const auto current = m_view.filterOf(folderId);
    // -1 stands for All types; category entries carry their enum as an int, and the third argument
    // is true for the filter now in use.
    QList<TavixContextMenuEntry> entries{TavixContextMenuEntry::action(-1, QStringLiteral("All types"), !current)};
    for (LibraryCategory c : {LibraryCategory::songs, LibraryCategory::scripture, LibraryCategory::announcements,
                              LibraryCategory::presentations})
        entries.append(TavixContextMenuEntry::action(int(c), core::libraryCategoryLabel(c), current == c));
    QPointer<Ds4LibrarySidebar> self(this);
    showTavixContextMenu(
        this, button->mapToGlobal(QPoint(0, button->height())), entries, [self, folderId](const QVariant &value) {
            if (!self || !value.isValid())
                return;
            const int v = value.toInt();
            // A negative value clears the folder's type filter.
            self->m_view.chooseTypeFilter(folderId, v < 0 ? std::nullopt : std::optional(LibraryCategory(v)));
            self->scheduleRebuild();
        });
}

// The import entries come with the importers; until then only "New item".
void Ds4LibrarySidebar::showAddMenu(QWidget *anchor)
{
    // Does nothing for a missing or hidden anchor, or when no item can be created.
    if (!anchor || !anchor->isVisible() || !m_context.data.canCreateItem())
        return;
    QList<TavixContextMenuEntry> entries{TavixContextMenuEntry::action(0, QStringLiteral("New item"))};
    entries.first().icon = Ds4Glyph::plus;
    QPointer<Ds4LibrarySidebar> self(this);
    // The menu is anchored at the bottom-right corner of the anchor.
    showTavixContextMenu(this, anchor->mapToGlobal(QPoint(anchor->width(), anchor->height())), entries,
                         [self](const QVariant &value) {
                             if (self && value.isValid())
                                 self->m_context.contentActions.createNewItem();
                         });
}

void Ds4LibrarySidebar::newFolder()
{
    QPointer<Ds4LibrarySidebar> self(this);
    // Only a returned choice creates a folder, and only while the sidebar still exists.
    showDs4NewLibraryDialog(this, [self](std::optional<NewLibraryChoice> choice) {
        if (self && choice)
            self->m_context.contentActions.createLibrary(choice->name, choice->iconName);
    });
}

// ---- drag and drop ----

void Ds4LibrarySidebar::registerRow(QWidget *row, const RowInfo &info, bool draggable, bool droppable)
{
    m_rows.insert(row, info);
    // The row's object name is stored under kRowKey.
    row->setProperty(kRowKey, row->objectName());
    if (draggable || droppable)
        row->installEventFilter(this);
    // acceptDrops follows droppable, so only drop targets get drag events.
    row->setAcceptDrops(droppable);
}

// A payload that names a known folder can go only to a row that takes folders, and never onto
// itself; any other id counts as a presentation. Rows that are not collections take nothing.
bool Ds4LibrarySidebar::acceptsDrop(const RowInfo &target, const QString &payload) const
{
    const QString id = payload.trimmed();
    if (id.isEmpty() || target.kind != RowInfo::Kind::collection)
        return false;
    const SidebarCollectionRow &row = target.collection;
    bool isFolderId = false;
    for (const auto &folder : m_context.data.libraries().value_or(QList<core::ContentLibrary>()))
        if (folder.id == id)
            isFolderId = true;
    if (isFolderId)
        return row.acceptsFolders && row.id != id;
    return row.acceptsPresentations;
}

// Checks acceptance again, then acts by the target's kind: a playlist adds the presentation and a
// category assigns it. A folder reorders the folders when a folder was dropped, or else moves the
// presentation into itself.
void Ds4LibrarySidebar::drop(const RowInfo &target, const QString &payload)
{
    const QString id = payload.trimmed();
    if (!acceptsDrop(target, id))
        return;
    const SidebarCollectionRow &row = target.collection;
    TavixShellContentActions &content = m_context.contentActions;
    const QList<core::ContentLibrary> folders = m_context.data.libraries().value_or(QList<core::ContentLibrary>());
    bool isFolderId = false;
    QStringList ids;
    for (const auto &folder : folders) {
        ids.append(folder.id);
        if (folder.id == id)
            isFolderId = true;
    }
    switch (row.kind) {
    case SidebarCollectionKind::playlist:
        content.addPresentationToPlaylist(row.id, id);
        break;
    case SidebarCollectionKind::category:
        content.setPresentationCategory(id, *row.category);
        break;
    case SidebarCollectionKind::folder:
        if (isFolderId) {
            // The default library goes to reorderedFolderIds as the pinned id, together with all
            // folder ids, the dragged id and the target's id.
            const auto pinned = defaultLibraryOf(folders);
            content.reorderLibraries(
                reorderedFolderIds(ids, pinned ? std::optional(pinned->id) : std::nullopt, id, row.id));
        } else {
            content.movePresentationToLibrary(id, *row.folder);
        }
        break;
    }
}

void Ds4LibrarySidebar::startDrag(QWidget *row, const RowInfo &info)
{
    auto *mime = new QMimeData;
    // The payload travels as plain text, which acceptsDrop reads back on enter, move and drop.
    mime->setText(info.dragPayload);
    // Owned by the sidebar: the row may go (scrolled out of reach) while the
    // drag runs.
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // The ghost: a small card with a grip, the row's icon and title.
    const QString title = info.kind == RowInfo::Kind::item    ? info.item.item.title
                          : info.kind == RowInfo::Kind::match ? presentationDisplayTitle(info.match)
                                                              : info.collection.title;
    const char16_t icon = info.kind == RowInfo::Kind::item    ? info.item.icon
                          : info.kind == RowInfo::Kind::match ? presentationTypeIcon(info.match.type)
                                                              : info.collection.icon;
    const Ds4Colors &c = ds4ColorsOf(this);
    const qreal dpr = devicePixelRatioF();
    const QSize size(int(ds4Px(180)), int(ds4Px(28)));
    // The pixmap is made in device pixels and tagged with the ratio, so the ghost stays sharp on
    // scaled screens.
    QPixmap ghost(size * dpr);
    ghost.setDevicePixelRatio(dpr);
    ghost.fill(Qt::transparent);
    {
        QPainter p(&ghost);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(c.border));
        p.setBrush(QColor(c.surface));
        p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), ds4Px(8), ds4Px(8));
        const double s = ds4Px(14);
        paintDs4Glyph(p, QRectF(ds4Px(6), (size.height() - s) / 2, s, s), 0xE044, QColor(c.textTertiary));
        paintDs4Glyph(p, QRectF(ds4Px(24), (size.height() - s) / 2, s, s), icon, QColor(c.textSecondary));
        p.setPen(QColor(c.text));
        p.setFont(ds4Font(Ds4Type::body));
        const QRectF text(ds4Px(44), 0, size.width() - ds4Px(50), size.height());
        p.drawText(text, Qt::AlignVCenter, p.fontMetrics().elidedText(title, Qt::ElideRight, int(text.width())));
    }
    drag->setPixmap(ghost);
    // The hot spot is the press point within the row, so the ghost keeps the place where the row
    // was grabbed.
    drag->setHotSpot(m_pressPos);
    // The source row fades while dragging. exec returns only when the drag ends, and then the
    // effect is removed if the row still exists.
    auto *fade = new QGraphicsOpacityEffect(row);
    fade->setOpacity(0.48);
    row->setGraphicsEffect(fade);
    QPointer<QWidget> guard(row);
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    if (guard)
        guard->setGraphicsEffect(nullptr);
}

bool Ds4LibrarySidebar::eventFilter(QObject *watched, QEvent *event)
{
    auto *row = qobject_cast<QWidget *>(watched);
    // Events for widgets that are not in m_rows pass straight on; this includes rows that
    // VirtualRows has already dropped.
    if (!row || !m_rows.contains(row))
        return QWidget::eventFilter(watched, event);
    const RowInfo info = m_rows.value(row);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A press records the row and the point only for rows with a payload. The drag starts on a
        // move of at least the platform's drag distance with the left button held.
        if (e->button() == Qt::LeftButton && !info.dragPayload.isEmpty()) {
            m_pressedRow = row;
            m_pressPos = e->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (m_pressedRow == row && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressedRow = nullptr;
            startDrag(row, info);
            // The move that starts the drag is consumed.
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressedRow = nullptr;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        // Enter and move both check acceptance again and set the highlight on row frames; a
        // refused drag is ignored.
        const bool ok = e->mimeData() && e->mimeData()->hasText() && acceptsDrop(info, e->mimeData()->text());
        if (auto *frame = qobject_cast<Ds4RowFrame *>(row))
            frame->setDropTarget(ok);
        if (ok)
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::DragLeave:
        if (auto *frame = qobject_cast<Ds4RowFrame *>(row))
            frame->setDropTarget(false);
        return true;
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (auto *frame = qobject_cast<Ds4RowFrame *>(row))
            frame->setDropTarget(false);
        // Drop clears the highlight first, then accepts and acts only when the payload is still
        // accepted.
        if (e->mimeData() && e->mimeData()->hasText() && acceptsDrop(info, e->mimeData()->text())) {
            e->acceptProposedAction();
            drop(info, e->mimeData()->text());
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavix::shell

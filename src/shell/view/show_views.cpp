/*
 * Builds the show activity's rail and centre as plain Qt widgets over the shell's data controller.
 * The rail lists library categories, libraries, playlists and the active collection's items as nav
 * rows whose taps call shell actions. The centre shows a headline and subline above either an
 * empty or error pane or a grid of slide thumbnails. Both views rebuild their whole contents
 * whenever their data signals change. Old rows are hidden at once and deleted later through the
 * event loop, so a tap that caused a rebuild can finish before its row is destroyed.
 */
#include "shell/view/show_views.h"

#include "core/layout/app_layout_controller.h"
#include "ds4/assets.h"
#include "ds4/empty_state.h"
#include "ds4/live_indicators.h"
#include "ds4/rows.h"
#include "ds4/settings_form.h"
#include "ds4/tiles.h"
#include "live/service_workflow.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"
#include "slides/slide_canvas.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// A slide drawn by the one slide painter, in thumbnail mode.
class SlidePicture final : public QWidget {
public:
    // Keeps a private canvas holding a copy of the slide in thumbnail mode, so painting never
    // reaches back into the shell's data.
    SlidePicture(const slides::Slide &slide, QWidget *parent = nullptr) : QWidget(parent)
    {
        m_canvas.slide = slide;
        m_canvas.mode = slides::SlideCanvasMode::thumbnail;
        // Mouse events pass through to the tile underneath, so pressing the picture still taps the
        // card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Each paint redraws the slide into the whole widget rectangle; no picture is cached
        // between paints.
        m_canvas.paint(p, QRectF(rect()));
    }

private:
    slides::SlideCanvas m_canvas;
};

// Wraps content in a frameless scroll area that takes the content as its widget. Widget resizing
// makes the content track the viewport width. With the horizontal bar off, wide content is
// squeezed rather than scrolled sideways. Neither background is filled, so the owner's painted
// canvas shows through.
QScrollArea *scrollAround(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    return scroll;
}

// The order here is the order of the rows under the rail's Library heading.
const core::LibraryCategory kRailCategories[] = {
    core::LibraryCategory::all,       core::LibraryCategory::recent,        core::LibraryCategory::songs,
    core::LibraryCategory::scripture, core::LibraryCategory::announcements, core::LibraryCategory::presentations,
};

} // namespace

// ---- the rail ----

ShowCollectionRail::ShowCollectionRail(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("tavix-collection-rail"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(int(ds4Px(8)), int(ds4Px(12)), int(ds4Px(8)), int(ds4Px(12)));
    // Spacing stays at least one pixel even when the scaled value rounds below one.
    m_list->setSpacing(int(std::max(1.0, ds4Px(1))));
    // The rows sit inside a scroll area, so a long list of libraries or playlists scrolls instead
    // of stretching the rail.
    outer->addWidget(scrollAround(content));

    ShellDataController &data = m_context.data;
    // A change in any of these four sources rebuilds the whole list; a workflow change moves the
    // highlight and replaces the open collection's items.
    connect(&data, &ShellDataController::librariesChanged, this, &ShowCollectionRail::rebuild);
    connect(&data, &ShellDataController::playlistsChanged, this, &ShowCollectionRail::rebuild);
    connect(&data, &ShellDataController::upcomingItemsChanged, this, &ShowCollectionRail::rebuild);
    connect(&m_context.actions.dependencies().workflow, &live::ServiceWorkflowController::changed, this,
            &ShowCollectionRail::rebuild);
    // Fills the rail once at construction, before any signal has fired.
    rebuild();
}

// Old rows go once the click that may have caused the rebuild is handled.
static void dropLater(QLayout *layout)
{
    // Takes the front item until the layout is empty. Spacers and stretches have no widget, so
    // only their layout item is deleted.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hiding at once removes the old row from view now, even though its object lives until
            // the event loop deletes it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Clears the list and adds, in this order: the Library section, the Playlists section if any
// exist, and then either the open collection's items or an error line.
void ShowCollectionRail::rebuild()
{
    dropLater(m_list);
    const auto &wf = m_context.actions.dependencies().workflow.state();
    // A row is lit only when both the id and the kind match, so a library and a playlist that
    // share an id are never both highlighted.
    const auto isActive = [&](const QString &id, live::WorkflowCollectionKind kind) {
        return wf.activeCollection && wf.activeCollection->id == id && wf.activeCollection->kind == kind;
    };
    TavixShellActions &actions = m_context.actions;
    // Each section heading is preceded by a small gap.
    const auto section = [&](const QString &title) {
        auto *label = new Ds4SectionLabel(title);
        m_list->addSpacing(int(ds4Px(6)));
        m_list->addWidget(label);
    };

    section(QStringLiteral("Library"));
    for (core::LibraryCategory category : kRailCategories) {
        const QString id = core::libraryCategoryId(category);
        auto *row = new Ds4NavRow(QStringLiteral("category-") + id, 0, core::libraryCategoryLabel(category),
                                  isActive(id, live::WorkflowCollectionKind::category));
        // The tap captures the actions object by reference, so that object must outlive the rows;
        // the category is captured by value.
        row->setOnTap([&actions, category] { actions.focusCategory(category); });
        m_list->addWidget(row);
    }
    // When the libraries are not available yet, an empty list is used, so only the fixed
    // categories appear.
    const auto libraries = m_context.data.libraries().value_or(QList<core::ContentLibrary>());
    for (const core::ContentLibrary &library : libraries) {
        auto *row = new Ds4NavRow(QStringLiteral("library-") + library.id, 0, libraryCollectionName(library),
                                  isActive(library.id, live::WorkflowCollectionKind::library));
        row->setOnTap([&actions, library] { actions.focusLibrary(library); });
        m_list->addWidget(row);
    }
    const auto playlists = m_context.data.playlists().value_or(QList<core::ContentPlaylist>());
    // The Playlists heading appears only when there is at least one playlist.
    if (!playlists.isEmpty()) {
        section(QStringLiteral("Playlists"));
        for (const core::ContentPlaylist &playlist : playlists) {
            auto *row = new Ds4NavRow(QStringLiteral("playlist-") + playlist.id, 0, playlist.name,
                                      isActive(playlist.id, live::WorkflowCollectionKind::playlist));
            row->setOnTap([&actions, playlist] { actions.focusPlaylist(playlist); });
            m_list->addWidget(row);
        }
    }

    const auto &items = m_context.data.upcomingItems();
    // Items show only while a collection is open, they have loaded, and there is at least one. A
    // failed load shows the error line even with no collection open, and a load still in progress
    // adds nothing.
    if (wf.activeCollection && items.status == WatchStatus::ready && !items.value.isEmpty()) {
        section(wf.activeCollection->name);
        // Copied by value so the taps keep this collection even after the workflow state changes.
        const live::WorkflowCollectionRef collection = *wf.activeCollection;
        for (const auto &item : items.value) {
            auto *row = new Ds4NavRow(QStringLiteral("item-") + item.id, 0, item.title, item.isActive);
            // An entry that carries a presentation opens as that entry within a playlist built
            // from the collection's id and name. A bare presentation opens for the collection. Any
            // other item gets a row with no tap action.
            if (item.entry && item.entry->presentation) {
                const core::ContentPlaylist playlist{collection.id, collection.name};
                const auto entry = *item.entry;
                row->setOnTap([&actions, entry, playlist] { actions.openPlaylistEntry(entry, playlist); });
            } else if (item.presentation) {
                const auto presentation = *item.presentation;
                row->setOnTap([&actions, presentation, collection] {
                    actions.openLibraryPresentationForCollection(collection, presentation, collection.name);
                });
            }
            m_list->addWidget(row);
        }
    } else if (items.status == WatchStatus::failed) {
        auto *retry = new Ds4ErrorLine(items.error);
        m_list->addWidget(retry);
    }
    // The stretch keeps the rows packed at the top of the rail.
    m_list->addStretch(1);
}

// ---- the centre ----

ShowWorkspaceView::ShowWorkspaceView(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("tavix-show-workspace"));
    auto *column = new QVBoxLayout(this);
    // The same padding is used on the left and right; the bottom gets none, so the grid runs to
    // the edge.
    const int pad = int(ds4Px(20));
    column->setContentsMargins(pad, int(ds4Px(16)), pad, 0);
    column->setSpacing(int(ds4Px(2)));
    m_headline = new Ds4Label(QString(), ds4Font(Ds4Type::title2), &Ds4Colors::text);
    m_headline->setObjectName(QStringLiteral("tavix-show-headline"));
    m_subline = new Ds4Label(QString(), ds4Font(Ds4Type::caption), &Ds4Colors::textSecondary);
    m_subline->setObjectName(QStringLiteral("tavix-show-subline"));
    column->addWidget(m_headline);
    column->addWidget(m_subline);
    column->addSpacing(int(ds4Px(12)));
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    // A stretch factor of 1 gives the content area all the height left over after the two title
    // lines.
    column->addWidget(m_content, 1);
    // Any workspace change rebuilds the view; there is no partial update.
    connect(&m_context.data, &ShellDataController::workspaceChanged, this, &ShowWorkspaceView::rebuild);
    rebuild();
}

// Returns whatever headline the last rebuild set.
QString ShowWorkspaceView::headline() const
{
    return m_headline->text();
}

QString ShowWorkspaceView::subline() const
{
    return m_subline->text();
}

// Always sets the two title lines first, then picks one body in priority order. With no
// presentation it shows a hero. With a load error it shows an error pane. With no primary content
// it shows an empty pane, or nothing while loading. Otherwise it shows the card grid.
void ShowWorkspaceView::rebuild()
{
    const TavixWorkspaceViewData &data = m_context.data.workspace();
    m_headline->setText(data.headline);
    m_subline->setText(data.subline);
    dropLater(m_contentLayout);
    // Clearing here keeps cards() from returning widgets that are scheduled for deletion.
    m_cards.clear();
    if (!data.hasPresentation) {
        m_contentLayout->addWidget(Ds4EmptyState::hero(Ds4Glyph::slides, data.emptyTitle, data.emptyMessage), 1);
        return;
    }
    if (data.loadError) {
        m_contentLayout->addWidget(
            Ds4EmptyState::error(QStringLiteral("The slides could not be read"), *data.loadError), 1);
        return;
    }
    if (!data.hasPrimaryContent()) {
        // While slides are still loading, the area stays blank rather than claiming the
        // presentation has no slides.
        if (!data.isLoading)
            m_contentLayout->addWidget(Ds4EmptyState::pane(Ds4Glyph::slides, QStringLiteral("No slides yet"),
                                                           QStringLiteral("This presentation has no slides.")),
                                       1);
        return;
    }
    // Thumbnail zoom 0..1 widens the cards from 160 to 420.
    const double minWidth = 160 + 260 * m_context.layout.state().thumbnailZoom;
    // For example, a zoom of 0.5 gives 160 + 130 = 290 as the grid's minimum tile width.
    auto *grid = new Ds4TileGrid(minWidth);
    TavixShellActions &actions = m_context.actions;
    for (int i = 0; i < data.cards.size(); ++i) {
        const TavixWorkspaceCardData &card = data.cards.at(i);
        Ds4ThumbnailTile::Fields f;
        f.picture = new SlidePicture(card.slide);
        // Card numbers shown to the user start at 1.
        f.index = QString::number(i + 1);
        f.title = card.label;
        f.semanticLabel = card.label;
        f.aspectRatio = card.slide.aspectRatio;
        // Selection is independent of the tally, so one card can be both selected and live.
        f.selected = card.state == TavixWorkspaceCardState::selected;
        if (card.state == TavixWorkspaceCardState::live)
            f.tally = Ds4Tally::live;
        else if (card.state == TavixWorkspaceCardState::preview)
            f.tally = Ds4Tally::preview;
        f.tooltip = QStringLiteral("Click to preview.");
        auto *tile = new Ds4ThumbnailTile(f);
        tile->setObjectName(QStringLiteral("tavix-slide-card-%1").arg(i + 1));
        // The key is copied so the tap does not refer into workspace data that a later rebuild
        // replaces.
        const QString key = card.key;
        // Using the tile as the connection's context ends the connection when the tile is deleted.
        connect(tile, &Ds4Pressable::tapped, tile, [&actions, key] { actions.selectSlot(key); });
        grid->addTile(tile);
        m_cards.append(tile);
    }
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    // The bottom margin and the stretch below keep the grid packed at the top, with a gap after
    // the last row.
    holderLayout->setContentsMargins(0, 0, 0, int(ds4Px(20)));
    holderLayout->addWidget(grid);
    holderLayout->addStretch(1);
    m_contentLayout->addWidget(scrollAround(holder), 1);
}

// Fills the theme's canvas colour, which shows through the unfilled scroll viewport behind the
// cards.
void ShowWorkspaceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).canvas);
}

} // namespace tavix::shell

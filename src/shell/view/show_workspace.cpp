/*
 * Builds the show activity's centre: a header with titles and controls over a body that switches
 * between empty, loading, error, no-slides, text-edit and thumbnail-grid states, driven by the
 * shell's workspace data. An outer shell stacks that workspace or an editor, depending on the
 * slide and stage editor controllers, with an optional media bin below. Thumbnails come from the
 * shared slide thumbnail picture cache, keyed by card, pixel size and device pixel ratio; each
 * preview repaints when its own key is reported ready, and the grid prefetches one viewport above
 * and below. A grid refresh with the same card keys replaces only the tiles whose card changed.
 * The edit rows keep one text edit session per slide across refreshes, so edits in progress
 * survive.
 */
#include "shell/view/show_workspace.h"

#include "shell/view/media_bin.h"
#include "shell/view/scroll_area.h"
#include "shell/view/song_views.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/media/media_presence.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/empty_state.h"
#include "ds4/live_indicators.h"
#include "ds4/menus.h"
#include "ds4/motion_widgets.h"
#include "ds4/scope.h"
#include "ds4/switch.h"
#include "ds4/text_fields.h"
#include "ds4/theme.h"
#include "ds4/tiles.h"
#include "live/service_transport.h"
#include "live/service_workflow.h"
#include "live/stage_editor_session.h"
#include "shell/active_library.h"
#include "shell/shell_actions.h"
#include "shell/shell_commands.h"
#include "shell/shell_content_actions.h"
#include "shell/shell_data.h"
#include "shell/slide_text_edit_session.h"
#include "slides/slide_canvas.h"
#include "slides/slide_editor_session_controller.h"
#include "slides/slide_thumbnail_preview.h"
#include "songs/active_song.h"
#include "songs/song_editor_controller.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// An icon of zero means the button has no icon.
Ds4Button *button(const QString &label, Ds4ButtonKind kind, Ds4ControlSize size, char16_t icon,
                  std::function<void()> onTap)
{
    auto *b = new Ds4Button(label);
    b->setKind(kind);
    b->setSize(size);
    if (icon)
        b->setIcon(icon);
    b->setOnTap(std::move(onTap));
    return b;
}

// Resolves all ten group colours. The theme's groups are used when present; otherwise the
// canonical palette is used, so tiles are coloured under any theme.
std::array<QColor, 10> themeGroupColors(const QWidget *w)
{
    std::array<QColor, 10> out;
    const Ds4GroupColors *groups = ds4ColorsOf(w).groups;
    for (int i = 0; i < 10; ++i)
        out[std::size_t(i)] = groups ? groups->at(i).color() : QColor::fromRgba(canonicalGroupColors()[std::size_t(i)]);
    return out;
}

// A 16:9 placeholder with two text bars.
class SkeletonTile final : public QWidget {
public:
    SkeletonTile() { setObjectName(QStringLiteral("ds4-workspace-skeleton")); }
    bool hasHeightForWidth() const override { return true; }
    // A 16:9 picture plus room for the text bars; for example, a width of 320 gives 180 plus the
    // scaled 30.
    int heightForWidth(int w) const override { return int(w * 9.0 / 16.0 + ds4Px(30)); }
    QSize sizeHint() const override { return QSize(int(ds4Px(200)), heightForWidth(int(ds4Px(200)))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor fill(ds4ColorsOf(this).fill);
        p.setBrush(fill);
        const double h = width() * 9.0 / 16.0;
        p.drawRoundedRect(QRectF(0, 0, width(), h), ds4Px(10), ds4Px(10));
        // The bars sit inside the 30-unit reserve: the first spans 8 to 16 below the picture, the
        // second 20 to 26.
        p.drawRoundedRect(QRectF(0, h + ds4Px(8), width() * 0.5, ds4Px(8)), ds4Px(4), ds4Px(4));
        p.drawRoundedRect(QRectF(0, h + ds4Px(20), width() * 0.3, ds4Px(6)), ds4Px(3), ds4Px(3));
    }
};

class VerticalDivider final : public QWidget {
public:
    // One pixel wide, never less, and 20 units tall.
    VerticalDivider() { setFixedSize(int(std::max(1.0, ds4Px(1))), int(ds4Px(20))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(ds4ColorsOf(this).separator));
    }
};

// Every value other than live, including none, maps to preview, so callers test for none before
// calling.
Ds4Tally tallyOf(WorkspaceTileTally t)
{
    return t == WorkspaceTileTally::live ? Ds4Tally::live : Ds4Tally::preview;
}

} // namespace

// ---- card picture ----

WorkspaceSlidePreview::WorkspaceSlidePreview(const TavixWorkspaceCardData &card, QWidget *parent)
    : QWidget(parent), m_card(card)
{
    setObjectName(QStringLiteral("ds4-slide-thumbnail-") + card.slide.id);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Whenever the widget has a size, paintEvent covers its whole rectangle, so Qt can skip
    // clearing it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An explicit preview image wins; otherwise a video's thumbnail path is used. An empty path
    // means there is no media picture, and the placeholder then uses the slide's background
    // colour.
    m_picturePath = card.previewImagePath.value_or(QString()).trimmed();
    if (m_picturePath.isEmpty() && card.previewVideoPath)
        m_picturePath = slides::SlideCanvasMedia::shared().videoThumbnail(*card.previewVideoPath).trimmed();
}

// The job is built on first use and kept, since a preview always shows the card it was made with;
// only the size and ratio change the key, so each resize yields a new key.
QByteArray WorkspaceSlidePreview::keyFor(QSize pixels, qreal dpr)
{
    if (!m_job)
        m_job = workspaceCardPictureJob(m_card, m_picturePath, core::MediaPresence::instance());
    return workspaceCardPictureKey(*m_job, pixels, dpr);
}

// Does nothing if the cache already holds the picture or has failed on it. A shown request also
// waits for this key's ready signal so the widget can repaint; a request made ahead of time does
// not wait.
void WorkspaceSlidePreview::request(QSize pixels, qreal dpr, bool shown)
{
    slides::SlideThumbnailPictures &pictures = slides::SlideThumbnailPictures::shared();
    const QByteArray key = keyFor(pixels, dpr);
    if (!pictures.find(key).isNull() || pictures.hasFailed(key))
        return;
    if (shown && m_waitingFor != key) {
        // One wait at a time: a resize asks for another size.
        if (m_waitingFor.isEmpty())
            connect(&pictures, &slides::SlideThumbnailPictures::ready, this, [this](const QByteArray &ready) {
                // Ready signals for other keys, including the sizes this widget asked for earlier,
                // are ignored.
                if (ready != m_waitingFor)
                    return;
                m_waitingFor.clear();
                // Drops every ready connection to this widget. Because a connection is made only
                // while nothing is awaited, there is never more than one.
                disconnect(&slides::SlideThumbnailPictures::shared(), &slides::SlideThumbnailPictures::ready, this,
                           nullptr);
                update();
            });
        m_waitingFor = key;
    }
    // The render call gets a copy of the job, the size and the ratio, never the widget itself.
    pictures.request(
        key, [job = *m_job, pixels, dpr] { return renderWorkspaceCardPicture(job, pixels, dpr); },
        shown ? slides::SlideThumbnailPictures::Urgency::shown : slides::SlideThumbnailPictures::Urgency::ahead, this);
}

// Asks ahead for the picture at the current size; for example, 200×112 at a ratio of 1.5 is
// 300×168 pixels. A widget with no size yet asks for nothing.
void WorkspaceSlidePreview::prefetch()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (!pixels.isEmpty())
        request(pixels, dpr, false);
}

// Paints in three tiers. The exact-size cached picture comes first. Failing that, it requests the
// picture and stretches the last one it showed. Failing both, it fills a flat colour.
void WorkspaceSlidePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // Reset each paint, so this flag is true only when the exact-size picture was drawn.
    m_showsPicture = false;
    if (pixels.isEmpty())
        return;
    slides::SlideThumbnailPictures &pictures = slides::SlideThumbnailPictures::shared();
    const QByteArray key = keyFor(pixels, dpr);
    const QImage picture = pictures.find(key);
    if (!picture.isNull()) {
        // Kept so that after a resize the old picture can be shown scaled until the new size
        // arrives.
        m_last = picture;
        m_showsPicture = true;
        p.drawImage(QPointF(0, 0), picture);
        return;
    }
    request(pixels, dpr, true);
    if (!m_last.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_last);
        return;
    }
    // Until the picture is ready: the colour most of the slide shows.
    QColor fill = m_picturePath.isEmpty() ? QColor::fromRgba(QRgb(m_card.slide.background.colorValue)) : Qt::black;
    // Forced opaque, since the widget promises to cover its rectangle and the background colour
    // may carry alpha.
    fill.setAlpha(255);
    p.fillRect(rect(), fill);
}

// ---- grid ----

WorkspaceTileGrid::WorkspaceTileGrid(double minTileWidth, QWidget *parent) : QWidget(parent), m_min(minTileWidth)
{
    // With height-for-width set, the enclosing layout asks heightForWidth and grows the grid to
    // fit all its rows.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WorkspaceTileGrid::setMinTileWidth(double minTileWidth)
{
    // An unchanged width returns at once, so zoom refreshes that change nothing cost no relayout.
    if (m_min == minTileWidth)
        return;
    m_min = minTileWidth;
    updateGeometry();
    place(width(), true);
}

// Takes the new tiles by reparenting them to the grid. The old ones are hidden at once and deleted
// later, so a click still in progress on one of them can finish.
void WorkspaceTileGrid::setTiles(const QList<QWidget *> &tiles)
{
    for (QWidget *old : m_tiles) {
        old->hide();
        old->deleteLater();
    }
    m_tiles = tiles;
    for (QWidget *tile : m_tiles) {
        tile->setParent(this);
        tile->show();
    }
    updateGeometry();
    place(width(), true);
}

// The new tile takes the old one's rectangle at once, so no relayout runs. The index must refer to
// an existing tile.
void WorkspaceTileGrid::replaceTile(int index, QWidget *tile)
{
    QWidget *old = m_tiles.at(index);
    tile->setParent(this);
    tile->setGeometry(old->geometry());
    tile->show();
    old->hide();
    old->deleteLater();
    m_tiles[index] = tile;
}

// Lays the tiles out in rows, using the column count and tile width that the metrics give for this
// width. With apply false it only measures. For example, three columns, seven tiles 200 high and a
// spacing of 12 put rows at 0, 212 and 424, and return 624.
int WorkspaceTileGrid::place(int width, bool apply) const
{
    // A zero or negative width measures as no height and moves nothing.
    if (width <= 0)
        return 0;
    const auto m = ds4TileGridMetrics(width, ds4Px(m_min));
    const int spacing = int(std::round(ds4Px(kDs4TileSpacing)));
    int y = 0, rowHeight = 0;
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int column = i % m.columns;
        if (column == 0 && i > 0) {
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        QWidget *tile = m_tiles.at(i);
        // Tiles without height-for-width use their size hint's height, and each row is as tall as
        // its tallest tile.
        const int h = tile->hasHeightForWidth() ? tile->heightForWidth(m.tileWidth) : tile->sizeHint().height();
        rowHeight = std::max(rowHeight, h);
        if (apply)
            tile->setGeometry(column * (m.tileWidth + spacing), y, m.tileWidth, h);
    }
    return m_tiles.isEmpty() ? 0 : y + rowHeight;
}

int WorkspaceTileGrid::heightForWidth(int width) const
{
    return place(width, false);
}

QSize WorkspaceTileGrid::sizeHint() const
{
    // Prefers at least one scaled minimum tile width, even before the grid has been laid out.
    const int w = std::max(width(), int(ds4Px(m_min)));
    return QSize(w, heightForWidth(w));
}

// Every resize places the tiles again at the new width.
void WorkspaceTileGrid::resizeEvent(QResizeEvent *)
{
    place(width(), true);
}

// ---- the workspace ----

Ds4ShowWorkspace::Ds4ShowWorkspace(const ShellViewContext &context, TavixWorkspaceViewMode mode, QWidget *parent)
    : QWidget(parent), m_context(context), m_mode(mode)
{
    setObjectName(QStringLiteral("ds4-show-workspace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("ds4-workspace-header"));
    header->setMinimumHeight(int(ds4Px(52)));
    // A box layout rather than a fixed row, so resizeEvent can stack the titles above the
    // controls.
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerRow->setContentsMargins(int(ds4Px(16)), int(ds4Px(10)), int(ds4Px(12)), int(ds4Px(8)));
    m_headerRow->setSpacing(int(ds4Px(12)));
    auto *titles = new QWidget;
    auto *titleColumn = new QVBoxLayout(titles);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(int(ds4Px(2)));
    m_headline = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::title2), &Ds4Colors::text);
    m_headline->setObjectName(QStringLiteral("ds4-workspace-headline"));
    m_headline->setWordWrap(true);
    m_subline = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
    m_subline->setObjectName(QStringLiteral("ds4-workspace-subline"));
    m_subline->setWordWrap(true);
    // Two lines at most each; a very long name is cut, never grows the header.
    m_headline->setMaximumHeight(int(std::ceil(2 * ds4LineHeight(Ds4Type::title2))));
    m_subline->setMaximumHeight(int(std::ceil(2 * ds4LineHeight(Ds4Type::small))));
    // The ignored horizontal policy stops a long title from widening the header; together with
    // word wrap and the height cap, it stays within two lines.
    m_headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleColumn->addWidget(m_headline);
    titleColumn->addWidget(m_subline);
    m_headerRow->addWidget(titles, 1);

    // Two groups that wrap under each other when even the titles' full width
    // cannot hold them side by side.
    auto *controls = new QWidget;
    m_controlsRow = new QBoxLayout(QBoxLayout::LeftToRight, controls);
    m_controlsRow->setContentsMargins(0, 0, 0, 0);
    m_controlsRow->setSpacing(int(ds4Px(12)));
    // Each call adds a new container to the controls row and returns its inner row for filling.
    const auto group = [this] {
        auto *w = new QWidget;
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(ds4Px(12)));
        m_controlsRow->addWidget(w, 0, Qt::AlignLeft);
        return row;
    };
    // The click-mode group exists only with a live-on-select controller; otherwise m_clickDoes
    // stays null, and refreshHeader checks for that.
    if (m_context.liveOnSelect) {
        QHBoxLayout *controlRow = group();
        auto *label =
            new Ds4Label(QStringLiteral("Click does"), Ds4FontSpec(Ds4Type::captionStrong), &Ds4Colors::textSecondary);
        controlRow->addWidget(label);
        m_clickDoes = new Ds4SegmentedControl(
            {{true, QStringLiteral("Live on select"), 0xE04D}, {false, QStringLiteral("Preview → Take"), 0xE06B}},
            m_context.liveOnSelect->enabled());
        m_clickDoes->setObjectName(QStringLiteral("ds4-workspace-click-does"));
        live::LiveOnSelectController *liveOnSelect = m_context.liveOnSelect;
        m_clickDoes->onChanged = [liveOnSelect](const QVariant &v) { liveOnSelect->setEnabled(v.toBool()); };
        controlRow->addWidget(m_clickDoes);
        controlRow->addWidget(new VerticalDivider);
        connect(liveOnSelect, &live::LiveOnSelectController::changed, this, &Ds4ShowWorkspace::refresh);
    }
    QHBoxLayout *controlRow = group();
    // The arrangement picker appears only when both an active song and an arrangement are
    // available.
    if (m_context.activeSong && m_context.arrangement)
        controlRow->addWidget(new Ds4ArrangementPicker(*m_context.activeSong, *m_context.arrangement));
    m_deckEdit = new Ds4SegmentedControl({{int(TavixWorkspaceViewMode::grid), QStringLiteral("Deck")},
                                          {int(TavixWorkspaceViewMode::edit), QStringLiteral("Edit")}},
                                         int(m_mode));
    m_deckEdit->setObjectName(QStringLiteral("ds4-workspace-view-mode"));
    m_deckEdit->onChanged = [this](const QVariant &v) { setViewMode(TavixWorkspaceViewMode(v.toInt())); };
    controlRow->addWidget(m_deckEdit);
    auto *newSlide = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("New slide"));
    newSlide->setObjectName(QStringLiteral("ds4-workspace-new-slide"));
    newSlide->setSize(Ds4ControlSize::large);
    newSlide->setOnTap([this] { m_context.contentActions.createSlideForWorkbenchSelection(); });
    m_newSlide = newSlide;
    controlRow->addWidget(newSlide);
    // The controls sit at index 1 of the header row, after the titles; resizeEvent relies on that
    // position.
    m_headerRow->addWidget(controls, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header);

    auto *bodyHolder = new QWidget;
    m_bodyLayout = new QVBoxLayout(bodyHolder);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHolder, 1);

    connect(&m_context.data, &ShellDataController::workspaceChanged, this, &Ds4ShowWorkspace::refresh);
    // Layout changes matter because the thumbnail zoom sets the grid's minimum tile width.
    connect(&m_context.layout, &core::AppLayoutController::changed, this, &Ds4ShowWorkspace::refresh);
    warmUpCardPictures();
    refresh();
}

// The card picture workers draw a sample card once while the operator is
// still choosing what to open: a thread's first text fills its own font
// caches, which would otherwise fall on the first deck's cards.
void Ds4ShowWorkspace::warmUpCardPictures()
{
    // A static flag, so the warm-up runs once per process however many workspaces are built.
    static bool warmed = false;
    if (warmed)
        return;
    warmed = true;
    TavixWorkspaceCardData sample;
    // A sample slide with text, so the render goes through the text and font path.
    sample.slide = slides::Slide::create(0, QStringLiteral("Sample"));
    slides::TextSlideElement words;
    words.text = QStringLiteral("Aa Bb 123");
    sample.slide.elements = {slides::makeElement(words)};
    const WorkspaceCardPictureJob job = workspaceCardPictureJob(sample, QString(), core::MediaPresence::instance());
    // The rendered picture is thrown away; only the side effect of running the render matters.
    slides::SlideThumbnailPictures::shared().warmUp(
        [job] { (void)renderWorkspaceCardPicture(job, QSize(320, 180), 1.0); });
}

QString Ds4ShowWorkspace::headline() const
{
    return m_headline->text();
}

QString Ds4ShowWorkspace::subline() const
{
    return m_subline->text();
}

// Returns an empty list outside the grid state. The cast holds because the grid kept in m_grid is
// filled only by makeTile; the skeleton grid is never stored there.
QList<Ds4ThumbnailTile *> Ds4ShowWorkspace::tiles() const
{
    QList<Ds4ThumbnailTile *> out;
    if (m_bodyState != BodyState::grid || !m_grid)
        return out;
    for (QWidget *w : m_grid->tiles())
        out.append(static_cast<Ds4ThumbnailTile *>(w));
    return out;
}

void Ds4ShowWorkspace::setViewMode(TavixWorkspaceViewMode mode)
{
    // An unchanged mode returns at once, so repeated calls neither re-emit nor rebuild.
    if (m_mode == mode)
        return;
    m_mode = mode;
    m_deckEdit->setSelected(int(mode));
    emit viewModeChanged(mode);
    refresh();
}

bool Ds4ShowWorkspace::presentationOpen() const
{
    const live::PresentationRef &open = m_context.actions.dependencies().workflow.state().activePresentation;
    // A presentation counts as open only when its kind is not none and its deck id is not blank.
    return open.kind != live::PresentationKind::none && !open.deckId.trimmed().isEmpty();
}

void Ds4ShowWorkspace::refreshHeader()
{
    const TavixWorkspaceViewData &data = m_context.data.workspace();
    m_headline->setText(data.headline);
    m_subline->setText(data.subline);
    // The new-slide button shows only while a presentation is open.
    m_newSlide->setVisible(presentationOpen());
    if (m_clickDoes)
        m_clickDoes->setSelected(m_context.liveOnSelect->enabled());
}

// The old body is deleted later, and the pointers into it are cleared. Callers that build a grid
// set m_scroll and m_grid again afterwards.
void Ds4ShowWorkspace::setBody(BodyState state, QWidget *body)
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_bodyState = state;
    m_body = body;
    m_scroll = nullptr;
    m_grid = nullptr;
    m_shownCards.clear();
    m_bodyLayout->addWidget(body, 1);
}

// Picks the body in priority order: empty, loading with no cards, load error, no slides, edit,
// then grid. The empty, loading, no-slides and edit states are kept as they are when already
// shown. The error pane is rebuilt on every refresh, so its message stays current.
void Ds4ShowWorkspace::refresh()
{
    refreshHeader();
    const TavixWorkspaceViewData &data = m_context.data.workspace();
    const QString title = data.presentationTitle;
    if (!data.hasPresentation && data.cards.isEmpty()) {
        if (m_bodyState == BodyState::empty)
            return;
        QList<QWidget *> actions;
        // The shortcut label is optional; without that function, the button shows no shortcut.
        const QString shortcut =
            m_context.shortcutLabel ? m_context.shortcutLabel(QStringLiteral("quickOpen.show")) : QString();
        auto *open = button(QStringLiteral("Open presentation…"), Ds4ButtonKind::tinted, Ds4ControlSize::medium, 0xE04F,
                            [this] { m_context.commands.run(QStringLiteral("quickOpen.show")); });
        if (!shortcut.isEmpty())
            open->setShortcut(shortcut);
        actions.append(open);
        if (m_context.data.canCreateItem())
            actions.append(button(QStringLiteral("New presentation"), Ds4ButtonKind::gray, Ds4ControlSize::medium,
                                  Ds4Glyph::plus, [this] { m_context.contentActions.createNewItem(); }));
        setBody(BodyState::empty,
                Ds4EmptyState::hero(Ds4Glyph::slides, kWorkspaceEmptyTitle, kWorkspaceEmptyMessage, actions));
        return;
    }
    // Loading while cards already exist falls through, so the current cards stay visible during a
    // reload.
    if (data.isLoading && data.cards.isEmpty()) {
        if (m_bodyState == BodyState::loading)
            return;
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(int(ds4Px(8)), int(ds4Px(8)), int(ds4Px(8)), int(ds4Px(8)));
        auto *line = new QHBoxLayout;
        const Ds4Colors &c = ds4ColorsOf(this);
        line->addWidget(new Ds4Spinner(12, QColor(c.textSecondary), QColor(c.fill)));
        line->addWidget(new Ds4Label(QStringLiteral("Opening ") + title + QStringLiteral("…"),
                                     Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary));
        line->addStretch(1);
        column->addLayout(line);
        // The skeleton grid uses the same minimum width as the real grid, so the placeholders
        // match the deck's layout.
        auto *grid = new WorkspaceTileGrid(showGridMinTileWidth(m_context.layout.state().thumbnailZoom));
        QList<QWidget *> skeletons;
        for (int i = 0; i < 6; ++i)
            skeletons.append(new SkeletonTile);
        grid->setTiles(skeletons);
        column->addWidget(grid);
        column->addStretch(1);
        setBody(BodyState::loading, box);
        return;
    }
    if (data.loadError) {
        auto *retry = button(QStringLiteral("Retry"), Ds4ButtonKind::gray, Ds4ControlSize::small, 0xE08A, [this] {
            // Opening the presentation again reads its deck afresh.
            const auto &wf = m_context.actions.dependencies().workflow.state();
            // Reads the workflow at tap time, so the retry reopens whatever is current then.
            m_context.actions.openPresentation(wf.activeCollection, wf.activePresentation, wf.activePlaylistEntryId);
        });
        setBody(BodyState::error, Ds4EmptyState::pane(Ds4Glyph::error, QStringLiteral("Couldn’t open ") + title,
                                                      *data.loadError, {retry}));
        return;
    }
    if (data.cards.isEmpty()) {
        if (m_bodyState == BodyState::noSlides)
            return;
        auto *add = button(QStringLiteral("Add slide"), Ds4ButtonKind::tinted, Ds4ControlSize::small, Ds4Glyph::plus,
                           [this] { m_context.contentActions.createSlideForWorkbenchSelection(); });
        setBody(BodyState::noSlides,
                Ds4EmptyState::pane(Ds4Glyph::slides, QStringLiteral("No slides yet"),
                                    QStringLiteral("Add a slide, or paste lyrics and Tavix splits them into slides."),
                                    {add}));
        return;
    }
    if (m_mode == TavixWorkspaceViewMode::edit) {
        // The edit rows follow workspace changes themselves, so they are made only when entering
        // edit mode.
        if (m_bodyState != BodyState::edit)
            setBody(BodyState::edit, new Ds4EditRows(m_context));
        return;
    }
    refreshGrid(data);
}

// Reuses the existing grid only if it is already showing, has the same card count, the same
// live-on-select setting (the tooltips depend on it) and the same keys in order. For example, when
// card 4 of 12 goes live, only tile 4 is rebuilt. Otherwise the whole scroll area is rebuilt.
void Ds4ShowWorkspace::refreshGrid(const TavixWorkspaceViewData &data)
{
    const double minWidth = showGridMinTileWidth(m_context.layout.state().thumbnailZoom);
    const bool liveOnSelect = m_context.liveOnSelect && m_context.liveOnSelect->enabled();
    if (m_bodyState == BodyState::grid && m_grid && m_shownCards.size() == data.cards.size() &&
        m_shownLiveOnSelect == liveOnSelect) {
        // Same cards: make again only the tiles whose card changed.
        bool sameKeys = true;
        for (int i = 0; i < data.cards.size() && sameKeys; ++i)
            sameKeys = m_shownCards.at(i).key == data.cards.at(i).key;
        if (sameKeys) {
            for (int i = 0; i < data.cards.size(); ++i)
                if (!(m_shownCards.at(i) == data.cards.at(i)))
                    m_grid->replaceTile(i, makeTile(data.cards.at(i), i));
            m_shownCards = data.cards;
            // A zoom change is applied in place, without rebuilding the tiles.
            m_grid->setMinTileWidth(minWidth);
            return;
        }
    }
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    const int pad = int(ds4Px(8));
    column->setContentsMargins(pad, pad, pad, pad);
    auto *grid = new WorkspaceTileGrid(minWidth);
    column->addWidget(grid);
    column->addStretch(1);
    auto *scroll = scrollAround(holder);
    scroll->setObjectName(QStringLiteral("ds4-workspace-grid-scroll"));
    // Read before setBody clears m_scroll, so a full rebuild of the grid keeps the reading
    // position.
    const int keepScroll = m_bodyState == BodyState::grid && m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    setBody(BodyState::grid, scroll);
    m_scroll = scroll;
    m_grid = grid;
    QList<QWidget *> tiles;
    tiles.reserve(data.cards.size());
    for (int i = 0; i < data.cards.size(); ++i)
        tiles.append(makeTile(data.cards.at(i), i));
    grid->setTiles(tiles);
    m_shownCards = data.cards;
    m_shownLiveOnSelect = liveOnSelect;
    // Each scroll step prefetches the pictures just outside the new view.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &Ds4ShowWorkspace::prefetchAround);
    // Deferred to the event loop so the layout has given the grid its geometry and scroll range.
    // With the scroll area as context, the call is dropped if that area is deleted first.
    QTimer::singleShot(0, scroll, [this, scroll, keepScroll] {
        if (keepScroll > 0)
            scroll->verticalScrollBar()->setValue(keepScroll);
        prefetchAround();
    });
}

// Prefetches tiles that lie one viewport height below the view, then one above, and are not
// themselves visible; visible tiles request their pictures when they paint. For example, with a
// 600-high viewport, the bands are 600 to 1200 and −600 to 0 in viewport coordinates.
void Ds4ShowWorkspace::prefetchAround()
{
    if (m_bodyState != BodyState::grid || !m_scroll || !m_grid)
        return;
    QWidget *viewport = m_scroll->viewport();
    const QRect view = viewport->rect();
    // Below the view first: scrolling down is the usual way through a deck.
    const QRect below = view.translated(0, view.height());
    const QRect above = view.translated(0, -view.height());
    for (const QRect &band : {below, above}) {
        for (QWidget *tile : m_grid->tiles()) {
            const QRect r(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
            if (!r.intersects(band) || r.intersects(view))
                continue;
            // Only a preview that is a direct child of the tile is found; tiles without one are
            // skipped.
            if (auto *picture = tile->findChild<WorkspaceSlidePreview *>(QString(), Qt::FindDirectChildrenOnly))
                picture->prefetch();
        }
    }
}

Ds4ThumbnailTile *Ds4ShowWorkspace::makeTile(const TavixWorkspaceCardData &card, int index)
{
    const WorkspaceTileData t = workspaceTileFor(card, index);
    // Video and loop badges are read against the shell's managed media.
    const SlideBadges badges = slideBadges(&card.slide, m_context.data.managedMedia());
    const bool liveOnSelect = m_context.liveOnSelect && m_context.liveOnSelect->enabled();
    Ds4ThumbnailTile::Fields f;
    f.picture = new WorkspaceSlidePreview(card);
    f.index = t.number;
    f.title = t.title;
    // For example, a looping video slide is announced as its label followed by ", video, loops".
    QStringList spoken{t.semanticLabel};
    if (badges.hasVideo)
        spoken.append(QStringLiteral("video"));
    if (badges.loops)
        spoken.append(QStringLiteral("loops"));
    f.semanticLabel = spoken.join(QStringLiteral(", "));
    if (t.groupColor)
        f.groupColor = themedGroupColor(*t.groupColor, themeGroupColors(this));
    if (t.tally != WorkspaceTileTally::none)
        f.tally = tallyOf(t.tally);
    f.selected = t.selected;
    f.aspectRatio = t.aspectRatio;
    if (t.selected)
        f.subtitle = QStringLiteral("Selected");
    f.loops = badges.loops;
    f.duration = badges.durationText.value_or(QString());
    if (card.state == TavixWorkspaceCardState::live && badges.hasVideo)
        f.progress = m_context.data.rightPanel().videoProgress;
    // A disabled card gets no tooltip and no tap handling, but it still gets the context menu.
    if (card.isEnabled)
        f.tooltip = workspaceTileHint(liveOnSelect);
    auto *tile = new Ds4ThumbnailTile(f);
    tile->setObjectName(QStringLiteral("ds4-workspace-tile-") + card.key);
    if (card.isEnabled) {
        TavixShellActions &actions = m_context.actions;
        const QString key = card.key;
        const slides::Slide slide = card.slide;
        const QString deckId = card.deckId;
        // Gates are kept by key across tile rebuilds. Selecting a card replaces its tile, so the
        // second click of a double click lands on a new tile that shares the same gate.
        std::shared_ptr<Ds4DoubleTapGate> &gate = m_gates[key];
        if (!gate)
            gate = std::make_shared<Ds4DoubleTapGate>();
        // Every click selects at once; the one that completes a double click
        // then opens the editor.
        connect(tile, &Ds4Pressable::tapped, tile, [&actions, key, slide, deckId, gate] {
            const bool isDouble = gate->tap();
            actions.selectSlot(key);
            if (isDouble)
                actions.openSlide(slide, deckId);
        });
    }
    const TavixWorkspaceCardData menuCard = card;
    // The menu works from a copy of the card, not from data a later refresh replaces.
    tile->onSecondaryTap = [this, menuCard](const QPoint &pos) { showCardMenu(menuCard, pos); };
    return tile;
}

void Ds4ShowWorkspace::showCardMenu(const TavixWorkspaceCardData &card, const QPoint &globalPos)
{
    // A card with no slide id opens no menu.
    if (card.slide.id.isEmpty())
        return;
    QPointer<Ds4ShowWorkspace> self(this);
    TavixShellContentActions &content = m_context.contentActions;
    TavixShellActions &actions = m_context.actions;
    // The menu waits for an asynchronous answer about whether the slide has left its template,
    // which sets the menu's entries.
    core::continueOn(this, content.slideLeftItsTemplate(card.slide),
                     [self, card, globalPos, &content, &actions](QFuture<bool> done) {
                         // If the workspace was destroyed or hidden while waiting, no menu
                         // appears.
                         if (!self || !self->isVisible())
                             return;
                         bool left = false;
                         try {
                             // A cancelled future, a missing result or an exception counts as not
                             // having left the template.
                             left = done.isCanceled() || done.resultCount() == 0 ? false : done.result();
                         } catch (...) {
                             left = false;
                         }
                         QList<TavixContextMenuEntry> entries;
                         for (const WorkspaceCardMenuEntry &e : workspaceCardMenuEntries(left)) {
                             if (e.divider) {
                                 entries.append(TavixContextMenuEntry::separator());
                                 continue;
                             }
                             // Each entry carries its action's integer value, which the handler
                             // below turns back into the action.
                             auto entry = TavixContextMenuEntry::action(int(e.action), e.label, false, true,
                                                                        e.danger ? TavixContextMenuActionTone::danger
                                                                                 : TavixContextMenuActionTone::normal);
                             entry.icon = e.icon;
                             entries.append(entry);
                         }
                         showTavixContextMenu(self, globalPos, entries,
                                              [card, &content, &actions](const QVariant &value) {
                                                  // An invalid value means the menu was dismissed
                                                  // without a choice.
                                                  if (!value.isValid())
                                                      return;
                                                  switch (WorkspaceCardAction(value.toInt())) {
                                                  case WorkspaceCardAction::edit:
                                                      actions.openSlide(card.slide, card.deckId);
                                                      break;
                                                  case WorkspaceCardAction::duplicate:
                                                      content.duplicateSlide(card.slide, card.deckId);
                                                      break;
                                                  case WorkspaceCardAction::resetTemplate:
                                                      content.resetSlideToTemplate(card.slide, card.deckId);
                                                      break;
                                                  case WorkspaceCardAction::remove:
                                                      content.deleteSlide(card.slide, card.deckId);
                                                      break;
                                                  }
                                              });
                     });
}

void Ds4ShowWorkspace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(ds4ColorsOf(this).canvas));
}

// Below 600 units, the titles stack above the controls. The control groups stack too only when
// their summed widths exceed the width minus 28. For example, at a width of 500, groups of 300 and
// 200 with 12 spacing need 524, which is more than 472, so they stack.
void Ds4ShowWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < ds4Px(600);
    m_headerRow->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    int oneRow = 0;
    for (int i = 0; i < m_controlsRow->count(); ++i)
        if (QWidget *w = m_controlsRow->itemAt(i)->widget())
            oneRow += w->sizeHint().width() + m_controlsRow->spacing();
    const int room = width() - int(ds4Px(28));
    m_controlsRow->setDirection(narrow && oneRow > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (QLayoutItem *controls = m_headerRow->itemAt(1))
        controls->setAlignment(narrow ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter));
}

// ---- edit rows ----

struct Ds4EditRows::Row {
    // Matches a row to its slide across refreshes.
    QString slideId;
    // The row's frame, which the rows layout holds; the row itself is deleted by hand.
    QWidget *widget = nullptr;
    Ds4Editor *title = nullptr;
    // Null when the slide has no text element.
    QPlainTextEdit *body = nullptr;
    Ds4TallyChip *liveChip = nullptr;
    Ds4TallyChip *previewChip = nullptr;
    // Owned by the row, so deleting the row ends its session.
    std::unique_ptr<SlideTextEditSession> session;
};

namespace {

// The row's box: rounded, its border coloured by its tally or selection.
class EditRowFrame final : public QWidget {
public:
    // In paint, a tally takes precedence over selection.
    std::optional<Ds4Tally> tally;
    bool selected = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor border = c.separator;
        double width = 1;
        if (tally == Ds4Tally::live) {
            border = c.live;
            width = 2;
        } else if (tally == Ds4Tally::preview) {
            border = c.preview;
            width = 2;
        } else if (selected) {
            border = c.accent;
            width = 2;
        }
        p.setPen(QPen(border, width));
        p.setBrush(QColor(c.surface));
        // The rectangle is inset by half the pen width so the stroke stays inside the widget; a
        // width of 2 insets by 1.
        p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), ds4Px(12), ds4Px(12));
    }
};

} // namespace

Ds4EditRows::Ds4EditRows(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-edit-rows"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_rowsLayout = new QVBoxLayout(content);
    const int pad = int(ds4Px(12));
    m_rowsLayout->setContentsMargins(pad, int(ds4Px(4)), pad, pad);
    m_rowsLayout->setSpacing(int(ds4Px(8)));
    // The stretch comes first; the state pane and the rows are inserted before it, so they pack at
    // the top.
    m_rowsLayout->addStretch(1);
    outer->addWidget(scrollAround(content));
    connect(&m_context.data, &ShellDataController::workspaceChanged, this, &Ds4EditRows::refresh);
    refresh();
}

// A field losing the focus while it is destroyed must not reach a session
// that is gone; each session saves a pending edit as it goes.
Ds4EditRows::~Ds4EditRows()
{
    // Callbacks and the focus filter are removed before each row is deleted; the frames are child
    // widgets and go with this widget.
    for (Row *row : m_rows) {
        row->title->onFocusChange = {};
        row->title->keyHandler = {};
        if (row->body)
            row->body->removeEventFilter(this);
        delete row;
    }
}

// A linear search by slide id; it returns null when no row matches.
SlideTextEditSession *Ds4EditRows::sessionFor(const QString &slideId) const
{
    for (Row *row : m_rows)
        if (row->slideId == slideId)
            return row->session.get();
    return nullptr;
}

Ds4EditRows::Row *Ds4EditRows::makeRow(const slides::Slide &slide, const QString &deckId)
{
    auto *row = new Row;
    row->slideId = slide.id;
    auto *frame = new EditRowFrame;
    frame->setObjectName(QStringLiteral("ds4-edit-row-") + slide.id);
    row->widget = frame;
    auto *line = new QHBoxLayout(frame);
    line->setContentsMargins(int(ds4Px(12)), int(ds4Px(10)), int(ds4Px(12)), int(ds4Px(10)));
    line->setSpacing(int(ds4Px(12)));
    auto *left = new QVBoxLayout;
    auto *number = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::mono), &Ds4Colors::textSecondary);
    number->setObjectName(QStringLiteral("ds4-edit-number"));
    left->addWidget(number);
    row->liveChip = new Ds4TallyChip(Ds4Tally::live);
    row->liveChip->hide();
    left->addWidget(row->liveChip);
    row->previewChip = new Ds4TallyChip(Ds4Tally::preview);
    row->previewChip->hide();
    left->addWidget(row->previewChip);
    left->addStretch(1);
    line->addLayout(left);
    auto *right = new QVBoxLayout;
    right->setSpacing(int(ds4Px(4)));
    row->title = new Ds4Editor;
    row->title->setObjectName(QStringLiteral("ds4-edit-title-") + slide.id);
    row->title->setPlaceholderText(QStringLiteral("Slide name"));
    row->title->setFont(ds4Font(Ds4Type::bodyStrong));
    right->addWidget(row->title);

    // Saves continue on the content actions, which outlive every row.
    QObject *context = &m_context.contentActions;
    ActiveLibrary *library = m_context.library;
    TavixShellActions &actions = m_context.actions;
    row->session = std::make_unique<SlideTextEditSession>(
        SlideTextEditSession::Dependencies{
            m_context.clock,
            [context, library, deckId](const SlideTextEdit &edit) -> QFuture<void> {
                // Without a library, a save does nothing and reports completion at once.
                if (!library)
                    return QtFuture::makeReadyFuture();
                return saveSlideTextEdit(context, library->slides(), deckId, edit);
            },
            [&actions, row] { actions.selectSlide(row->session->slide()); },
        },
        slide);
    row->title->setText(row->session->title());
    // textEdited fires only on user edits, not on setText, so a replaced title does not echo back
    // into the session.
    connect(row->title, &QLineEdit::textEdited, row->session.get(),
            [row](const QString &text) { row->session->setTitle(text); });
    row->title->keyHandler = [row](QKeyEvent *e) {
        // Return or Enter commits the session and consumes the key.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            row->session->commit();
            return true;
        }
        return false;
    };
    row->title->onFocusChange = [row](bool focused) { row->session->setTitleFocus(focused); };
    connect(row->session.get(), &SlideTextEditSession::titleReplaced, row->title, &QLineEdit::setText);

    if (row->session->hasTextElement()) {
        row->body = new QPlainTextEdit;
        row->body->setObjectName(QStringLiteral("ds4-edit-body-") + slide.id);
        row->body->setPlaceholderText(QStringLiteral("Slide text"));
        row->body->setFrameShape(QFrame::NoFrame);
        row->body->setFont(ds4Font(Ds4Type::title3, 400));
        row->body->setPlainText(row->session->body());
        row->body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        row->body->setMinimumHeight(int(ds4Px(48)));
        row->body->setMaximumHeight(int(ds4Px(120)));
        QPalette pal = row->body->palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, QColor(ds4ColorsOf(this).text));
        row->body->setPalette(pal);
        row->body->viewport()->setAutoFillBackground(false);
        // textChanged also fires on setPlainText, so edits are ignored while the replacing flag is
        // set.
        connect(row->body, &QPlainTextEdit::textChanged, row->session.get(), [row] {
            if (!row->body->property("tavix-replacing").toBool())
                row->session->setBody(row->body->toPlainText());
        });
        // The flag brackets the replacement so the session does not receive its own text back as
        // an edit.
        connect(row->session.get(), &SlideTextEditSession::bodyReplaced, row->body, [row](const QString &text) {
            row->body->setProperty("tavix-replacing", true);
            row->body->setPlainText(text);
            row->body->setProperty("tavix-replacing", false);
        });
        // The filter reports the body's focus changes to its session, as onFocusChange does for
        // the title.
        row->body->installEventFilter(this);
        right->addWidget(row->body);
    } else {
        right->addWidget(new Ds4Label(QStringLiteral("No text on this slide."), Ds4FontSpec(Ds4Type::caption),
                                      &Ds4Colors::textTertiary));
    }
    line->addLayout(right, 1);
    return row;
}

bool Ds4EditRows::eventFilter(QObject *watched, QEvent *event)
{
    // The focus change goes to the session of the row whose body it is; events on other objects
    // pass through unchanged.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        for (Row *row : m_rows)
            if (row->body == watched)
                row->session->setBodyFocus(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

void Ds4EditRows::refresh()
{
    const TavixWorkspaceViewData &data = m_context.data.workspace();
    if (m_state) {
        m_state->hide();
        m_state->deleteLater();
    }
    // Each slide once, by its order number.
    QList<slides::Slide> slides;
    QHash<QString, TavixWorkspaceCardData> cardOf;
    QString deckId;
    for (const TavixWorkspaceCardData &card : data.cards) {
        // Cards without a slide id are skipped, and a slide shown by several cards gets only the
        // first of them.
        if (card.slide.id.isEmpty() || cardOf.contains(card.slide.id))
            continue;
        cardOf.insert(card.slide.id, card);
        slides.append(card.slide);
        // The deck id of the last kept card; only newly made rows use it.
        deckId = card.deckId;
    }
    // The sort is stable, so slides with equal order numbers keep their card order.
    std::stable_sort(slides.begin(), slides.end(),
                     [](const slides::Slide &a, const slides::Slide &b) { return a.order < b.order; });

    QWidget *state = nullptr;
    // Loading shows only when there is nothing to edit yet; an error wins over a plain empty list.
    if (data.isLoading && slides.isEmpty())
        state = Ds4EmptyState::hero(0xE055, QStringLiteral("Loading slides"),
                                    QStringLiteral("Preparing the slide list for editing."));
    else if (data.loadError)
        state = Ds4EmptyState::hero(Ds4Glyph::warning, QStringLiteral("Couldn’t load slides"),
                                    QStringLiteral("Try reopening the presentation."));
    else if (slides.isEmpty())
        state = Ds4EmptyState::hero(0xE081, QStringLiteral("No slides to edit"),
                                    QStringLiteral("Create or open slides to edit their text."));
    if (state) {
        m_state = state;
        // The state pane goes to the top and takes the spare height.
        m_rowsLayout->insertWidget(0, state, 1);
    }

    // Rows of slides that went away save and go; the rest follow their slide.
    QHash<QString, Row *> byId;
    for (Row *row : m_rows)
        byId.insert(row->slideId, row);
    QList<Row *> next;
    for (int i = 0; i < slides.size(); ++i) {
        const slides::Slide &slide = slides.at(i);
        // Taking matched rows out of the map leaves only the rows whose slide went away.
        Row *row = byId.take(slide.id);
        if (row)
            row->session->didUpdateSlide(slide);
        else
            row = makeRow(slide, deckId);
        next.append(row);
    }
    for (Row *gone : byId) {
        // Callbacks are cleared first so a focus loss during destruction cannot reach the deleted
        // session.
        gone->title->onFocusChange = {};
        gone->title->keyHandler = {};
        if (gone->body)
            gone->body->removeEventFilter(this);
        gone->widget->hide();
        gone->widget->deleteLater();
        delete gone;
    }
    m_rows = next;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row *row = m_rows.at(i);
        m_rowsLayout->insertWidget(i + (m_state ? 1 : 0), row->widget);
        const TavixWorkspaceCardData card = cardOf.value(row->slideId);
        // The number, tally and selection are recomputed on every refresh, since order and live
        // state change independently of the text.
        const WorkspaceTileData t = workspaceTileFor(card, i);
        if (auto *number = row->widget->findChild<Ds4Label *>(QStringLiteral("ds4-edit-number")))
            number->setText(t.number);
        auto *frame = static_cast<EditRowFrame *>(row->widget);
        // None becomes no tally here, because tallyOf would turn it into preview.
        frame->tally = t.tally == WorkspaceTileTally::none ? std::nullopt : std::optional(tallyOf(t.tally));
        frame->selected = t.selected;
        frame->update();
        row->liveChip->setVisible(t.tally == WorkspaceTileTally::live);
        row->previewChip->setVisible(t.tally == WorkspaceTileTally::preview);
    }
}

// ---- the centre ----

TavixCenterWorkspaceShell::TavixCenterWorkspaceShell(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("tavix-center-workspace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *stackHost = new QWidget;
    // The stack holds either the workspace or an editor; the media bin sits below it.
    m_stack = new QStackedLayout(stackHost);
    column->addWidget(stackHost, 1);
    // The media bin along the bottom (media_bin.h); not while an editor is open.
    if (m_context.media) {
        // The media bin exists only when the context provides media.
        m_bin = new Ds4MediaBin(m_context);
        column->addWidget(m_bin);
    }
    // Opening or closing either editor re-runs refresh.
    connect(&m_context.slideEditor, &slides::SlideEditorSessionController::changed, this,
            &TavixCenterWorkspaceShell::refresh);
    connect(&m_context.stageEditor, &live::StageEditorSessionController::changed, this,
            &TavixCenterWorkspaceShell::refresh);
    refresh();
}

QWidget *TavixCenterWorkspaceShell::songEditorFor(const slides::SlideEditorSession &session,
                                                  std::function<void()> onDone)
{
    // Returns null unless the active song's presentation is a song or lyrics on the session's
    // deck; the caller then falls back to another editor.
    if (!m_context.songEditors || !m_context.activeSong)
        return nullptr;
    const auto &record = m_context.activeSong->state().presentation;
    if (!record || record->deckId != session.deckId ||
        (record->type != core::PresentationType::song && record->type != core::PresentationType::lyrics))
        return nullptr;
    songs::SongEditorController &controller = m_context.songEditors->controllerFor(record->id);
    return new TavixSongEditorSurface(controller, session.deckId, record->title, std::move(onDone));
}

void TavixCenterWorkspaceShell::refresh()
{
    // When both editors are open, the stage editor takes precedence.
    const bool stage = m_context.stageEditor.state().has_value();
    const bool slide = m_context.slideEditor.state().has_value();
    // The bin shows only while no editor is open.
    if (m_bin)
        m_bin->setVisible(!stage && !slide);
    if (stage || slide) {
        if (m_workspace) {
            m_workspace->hide();
            m_workspace->deleteLater();
        }
        // The same kind of editor already shown is kept; switching between stage and slide
        // replaces it.
        if (m_editor && m_editorIsStage == stage)
            return;
        if (m_editor) {
            m_editor->hide();
            m_editor->deleteLater();
        }
        m_editorIsStage = stage;
        if (stage && m_context.stageEditorContent) {
            // A null stage editor falls through to the fallback editor below.
            m_editor = m_context.stageEditorContent();
            if (m_editor) {
                m_stack->addWidget(m_editor);
                m_stack->setCurrentWidget(m_editor);
                return;
            }
        }
        QPointer<TavixCenterWorkspaceShell> self(this);
        // The close action outlives this call inside the editors' callbacks, so it checks that the
        // shell still exists, closes whichever editor is open, and returns the mode to the grid.
        const auto close = [self] {
            if (!self)
                return;
            if (self->m_context.stageEditor.state())
                self->m_context.actions.closeStageEditor();
            else
                self->m_context.actions.closeSlideEditor();
            // Checked again after the close call before the mode is written.
            if (self)
                self->m_mode = TavixWorkspaceViewMode::grid;
        };
        // A song's slide opens its words and song panel.
        if (QWidget *song = slide && !stage ? songEditorFor(*m_context.slideEditor.state(), close) : nullptr) {
            m_editor = song;
            m_stack->addWidget(m_editor);
            m_stack->setCurrentWidget(m_editor);
            return;
        }
        // The editors' bodies come with their own work: offer the way back.
        auto *done = new Ds4Button(QStringLiteral("Done"));
        done->setObjectName(QStringLiteral("tavix-shell-close-editor"));
        done->setKind(Ds4ButtonKind::prominent);
        done->setOnTap(close);
        m_editor = Ds4EmptyState::hero(Ds4Glyph::slides, QStringLiteral("Editor"),
                                       QStringLiteral("Editing is not part of this version of Tavix."), {done});
        m_stack->addWidget(m_editor);
        m_stack->setCurrentWidget(m_editor);
        return;
    }
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
        // Leaving an editor always returns to the Deck view.
        m_mode = TavixWorkspaceViewMode::grid;
    }
    if (m_workspace)
        return;
    // The workspace is made with the remembered mode, and viewModeChanged keeps that mode current,
    // so a rebuilt workspace opens in the same view.
    m_workspace = new Ds4ShowWorkspace(m_context, m_mode);
    connect(m_workspace, &Ds4ShowWorkspace::viewModeChanged, this,
            [this](TavixWorkspaceViewMode mode) { m_mode = mode; });
    m_stack->addWidget(m_workspace);
    m_stack->setCurrentWidget(m_workspace);
}

} // namespace tavix::shell

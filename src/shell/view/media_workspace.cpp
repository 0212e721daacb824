/*
 * Lays out the media workspace from one Ds4MediaWorkspaceData snapshot: header with import button,
 * section chips and search, import status cards, a body (an empty state or a grid of media cards),
 * a selection bar and the details panel. Ds4MediaWorkspace changes no state itself. Every user
 * action leaves through Ds4MediaWorkspaceActions. setData pushes each snapshot through
 * refreshHeader, refreshChips, the import status, refreshBody, refreshSelectionBar and
 * refreshDetails, and each of these compares a key or signature with what it built last before
 * rebuilding. TavixMediaWorkspaceShell turns those actions into ShellMediaSession calls and shell
 * commands, and rebuilds the snapshot on every session or layout change. It reports results in a
 * snackbar that hides after 4 s.
 */
#include "shell/view/media_workspace.h"

#include "core/commands/command_types.h"
#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/view/media_thumbnail.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/dialogs.h"
#include "ds4/empty_state.h"
#include "ds4/live_indicators.h"
#include "ds4/motion_widgets.h"
#include "ds4/scope.h"
#include "ds4/switch.h"
#include "ds4/text_fields.h"
#include "ds4/tiles.h"
#include "live/audience_layers.h"
#include "shell/media_labels.h"
#include "shell/shell_actions.h"
#include "shell/show_workspace_model.h"
#include "shell/view/show_workspace.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;
using core::MediaActivitySection;

namespace {

// The chips appear in this order, one per entry.
const QList<MediaActivitySection> kSections{MediaActivitySection::all, MediaActivitySection::images,
                                            MediaActivitySection::videos, MediaActivitySection::recent};

// Section all breaks out of the switch to the thumbnails glyph, the same one the final return
// gives.
char16_t sectionGlyph(MediaActivitySection section)
{
    switch (section) {
    case MediaActivitySection::images:
        return Ds4Glyph::image;
    case MediaActivitySection::videos:
        return Ds4Glyph::video;
    case MediaActivitySection::recent:
        return Ds4Glyph::clock;
    case MediaActivitySection::all:
        break;
    }
    return Ds4Glyph::thumbnails;
}

// A 1 px line in the separator colour.
class Hairline final : public QWidget {
public:
    // The thickness is fixed at 1 px. The length is whatever the layout gives the line.
    explicit Hairline(Qt::Orientation orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ds4ColorsOf(this).separator.color());
    }
};

// A section chip: icon, label and count.
class MediaChip final : public Ds4Pressable {
public:
    MediaChip(MediaActivitySection section, bool chosen, std::optional<int> count)
        : m_section(section), m_chosen(chosen), m_count(count)
    {
        setObjectName(QStringLiteral("ds4-media-chip-") + mediaSectionName(section));
        QString label = mediaChipLabel(section);
        if (count)
            setAccessibleName(label + QStringLiteral(", ") + mediaCountLabel(*count) + QStringLiteral(" items"));
        else
            setAccessibleName(label);
        ds4SetFixedHeight(this, 24);
    }
    // Adds up, in design units then pixels: 6 px padding, the 14 px icon, a 6 px gap, the label,
    // then 6 px and the count if there is one, then 10 px at the end. The chosen chip measures its
    // label at weight 600, as it is painted, so the bolder text is not clipped.
    QSize sizeHint() const override
    {
        const QFont font = ds4Font(Ds4Type::small, m_chosen ? 600 : 500);
        double w = 6 + 14 + 6;
        w = ds4Px(w) + ds4TextWidth(font, mediaChipLabel(m_section));
        if (m_count)
            w += ds4Px(6) + ds4TextWidth(ds4Font(Ds4Type::small), mediaCountLabel(*m_count));
        w += ds4Px(10);
        return {int(std::ceil(w)), ds4PxCeil(24)};
    }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        // A chosen chip ignores hover. The other chips switch to the hover fill while the pointer
        // is over them.
        QColor fill = m_chosen ? c.accentSubtle.color() : (state.hovered ? c.fillHover.color() : c.fill.color());
        ds4PaintBox(p, rect(), ds4Px(6), fill);
        const QColor text = m_chosen ? c.accentText.color() : c.text.color();
        double x = ds4Px(6);
        const double icon = ds4Px(14);
        paintDs4Glyph(p, QRectF(x, (height() - icon) / 2, icon, icon), sectionGlyph(m_section), text);
        x += icon + ds4Px(6);
        const QFont font = ds4Font(Ds4Type::small, m_chosen ? 600 : 500);
        const QString label = mediaChipLabel(m_section);
        ds4PaintText(p, QRectF(x, 0, width() - x, height()), label, font, text);
        // x advances by the same steps sizeHint adds up, so the count starts where room was
        // reserved for it.
        x += ds4TextWidth(font, label) + ds4Px(6);
        if (m_count) {
            // The interface family's figures are tabular already.
            ds4PaintText(p, QRectF(x, 0, width() - x, height()), mediaCountLabel(*m_count), ds4Font(Ds4Type::small),
                         c.textSecondary.color());
        }
    }
    // Matches the 6 px corner radius the chip is painted with.
    double focusRadius() const override { return 6; }

private:
    MediaActivitySection m_section;
    bool m_chosen;
    std::optional<int> m_count;
};

// A card of the import notice: 10 px padding, 12 px corners, 1 px outline.
class NoticeCard final : public QWidget {
public:
    NoticeCard() { ds4Watch(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the 1 px outline on whole pixels instead of spreading it
        // across two.
        ds4PaintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ds4Px(12), c.surface, c.border, 1);
    }
};

// The "No preview" stand-in of a failed file.
class NoPreview final : public QWidget {
public:
    NoPreview()
    {
        // A fixed 64x36 box that sits where a thumbnail would be in a failure card.
        ds4SetFixedSize(this, {64, 36});
        ds4Watch(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ds4PaintBox(p, rect(), ds4Px(4), c.fill);
        ds4PaintText(p, rect(), QStringLiteral("No preview"), ds4Font(Ds4Type::micro, 0, 10), c.textSecondary,
                     Qt::AlignCenter);
    }
};

// Wraps an empty state or label in equal padding on all four sides and lets it take all the room
// left.
QWidget *padded(QWidget *child, double padding)
{
    auto *wrap = new QWidget;
    auto *l = new QVBoxLayout(wrap);
    ds4SetLayoutMetrics(l, {padding, padding, padding, padding});
    l->addWidget(child, 1);
    return wrap;
}

} // namespace

// These names end the body's object name and start the key refreshBody compares to decide whether
// to rebuild.
QString mediaBodyStateName(MediaBodyState state)
{
    switch (state) {
    case MediaBodyState::error:
        return QStringLiteral("error");
    case MediaBodyState::loading:
        return QStringLiteral("loading");
    case MediaBodyState::noMatch:
        return QStringLiteral("no-match");
    case MediaBodyState::emptyFilter:
        return QStringLiteral("empty-filter");
    case MediaBodyState::empty:
        return QStringLiteral("empty");
    case MediaBodyState::data:
        return QStringLiteral("data");
    }
    return {};
}

// The order decides which state wins. A failure beats everything. Loading shows only while no
// items are known yet. Any items at all show as data, even during a reload. With no items, a
// non-blank query gives no-match. Otherwise, library counts above zero mean only the chosen
// section is empty, and anything else means the whole library is empty.
MediaBodyState mediaBodyStateFor(const Ds4MediaWorkspaceData &data)
{
    if (data.status == MediaLoadStatus::failed)
        return MediaBodyState::error;
    if (data.status == MediaLoadStatus::loading && data.items.isEmpty())
        return MediaBodyState::loading;
    if (!data.items.isEmpty())
        return MediaBodyState::data;
    if (!data.query.trimmed().isEmpty())
        return MediaBodyState::noMatch;
    // counts is filled only once the load is ready (see the shell's refresh), so before that an
    // empty result is reported as empty, not emptyFilter.
    if (data.counts && data.counts->all > 0)
        return MediaBodyState::emptyFilter;
    return MediaBodyState::empty;
}

// ---- import status ----

Ds4MediaImportStatus::Ds4MediaImportStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-media-import-status"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget;
    m_cards = new QVBoxLayout(m_content);
    ds4SetLayoutMetrics(m_cards, {12, 12, 12, 0}, 8);
    // The cards scroll vertically inside, with horizontal scrolling turned off, so long names or
    // messages wrap or shrink instead of widening the column.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(m_content);
    outer->addWidget(scroll);
    // openUrl is public, so the default of handing the URL to the desktop can be replaced.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // Hidden until rebuild finds progress or a failure to show.
    setVisible(false);
}

QSize Ds4MediaImportStatus::sizeHint() const
{
    // Grows with its cards up to 240 px, then scrolls. Cards asking for 300 px in total get 240.
    return {QWidget::sizeHint().width(), std::min(ds4PxRound(240), m_content->sizeHint().height())};
}

void Ds4MediaImportStatus::setStatus(const core::MediaImportStatus &status)
{
    // The same progress, cancel flag and failures skip the rebuild, so repeated snapshots during
    // an import do not rebuild the cards.
    if (status.progress == m_status.progress && status.cancelRequested == m_status.cancelRequested &&
        status.failures == m_status.failures && !m_content->children().isEmpty())
        return;
    m_status = status;
    rebuild();
}

void Ds4MediaImportStatus::rebuild()
{
    // Every old card is hidden at once and deleted later, so it never shows beside the new ones.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Shown only while an import runs or at least one failure is listed. Otherwise it hides and
    // gives its room back.
    const bool any = m_status.progress || !m_status.failures.isEmpty();
    setVisible(any);
    if (!any) {
        updateGeometry();
        return;
    }
    if (const auto &progress = m_status.progress) {
        auto *card = new NoticeCard;
        card->setObjectName(QStringLiteral("ds4-media-import-progress"));
        auto *row = new QHBoxLayout(card);
        ds4SetLayoutMetrics(row, {10, 10, 10, 10}, 12);
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        auto *title =
            new Ds4Label(mediaImportProgressTitle(*progress), Ds4FontSpec(Ds4Type::bodyStrong), &Ds4Colors::text);
        title->setObjectName(QStringLiteral("ds4-media-import-title"));
        col->addWidget(title);
        if (!progress->currentName.isEmpty()) {
            auto *name = new Ds4Label(progress->currentName, Ds4FontSpec(Ds4Type::caption), &Ds4Colors::textSecondary);
            name->setMinimumWidth(1);
            col->addWidget(name);
        }
        ds4AddSpacing(col, 6);
        // The progress bar is recreated with the current value on each rebuild, not updated in
        // place.
        col->addWidget(new Ds4ProgressBar(mediaImportProgressValue(*progress), 4));
        row->addLayout(col, 1);
        // After a cancel request the button reads Cancelling… and loses its handler, so a second
        // cancel is never sent from it.
        auto *cancel =
            new Ds4Button(m_status.cancelRequested ? QStringLiteral("Cancelling…") : QStringLiteral("Cancel"));
        cancel->setObjectName(QStringLiteral("ds4-media-import-cancel"));
        cancel->setSize(Ds4ControlSize::small);
        if (!m_status.cancelRequested)
            cancel->setOnTap([this] {
                if (onCancel)
                    onCancel();
            });
        row->addWidget(cancel, 0, Qt::AlignVCenter);
        m_cards->addWidget(card);
    }
    for (int i = 0; i < m_status.failures.size(); ++i) {
        // A copy, so the reveal lambda can capture the path by value.
        const core::MediaImportFailure failure = m_status.failures.at(i);
        auto *card = new NoticeCard;
        card->setObjectName(QStringLiteral("ds4-media-import-failure"));
        auto *row = new QHBoxLayout(card);
        ds4SetLayoutMetrics(row, {10, 10, 10, 10}, 10);
        row->addWidget(new NoPreview, 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        auto *name = new Ds4Label(failure.fileName, Ds4FontSpec(Ds4Type::bodyStrong), &Ds4Colors::text);
        name->setMinimumWidth(1);
        col->addWidget(name);
        auto *error = new QHBoxLayout;
        error->setSpacing(ds4PxRound(4));
        auto *icon = new Ds4IconButton(Ds4Glyph::warning, QString());
        // The warning glyph reuses an icon button, sized mini and coloured danger, only as an
        // icon. It has no tap handler.
        icon->setColor(ds4ColorsOf(this).danger.color());
        icon->setIconSize(14);
        icon->setSize(Ds4ControlSize::mini);
        error->addWidget(icon);
        auto *message = new Ds4Label(failure.message, Ds4FontSpec(Ds4Type::caption), &Ds4Colors::text);
        message->setWordWrap(true);
        error->addWidget(message, 1);
        col->addLayout(error);
        ds4AddSpacing(col, 6);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(ds4PxRound(6));
        auto *reveal = new Ds4Button(QStringLiteral("Show in folder"));
        reveal->setObjectName(QStringLiteral("ds4-media-import-reveal"));
        reveal->setSize(Ds4ControlSize::small);
        reveal->setOnTap([this, path = failure.path] {
            // The parent folder, never the file: nothing of the import's
            // source is handed to another program to open or run.
            if (openUrl)
                openUrl(QUrl::fromLocalFile(mediaRevealFolder(path)));
        });
        auto *dismiss = new Ds4Button(QStringLiteral("Dismiss"));
        dismiss->setObjectName(QStringLiteral("ds4-media-import-dismiss"));
        dismiss->setKind(Ds4ButtonKind::plain);
        dismiss->setSize(Ds4ControlSize::small);
        // i is this failure's index in m_status.failures at build time. onDismiss passes it on for
        // the session to remove that entry.
        dismiss->setOnTap([this, i] {
            if (onDismiss)
                onDismiss(i);
        });
        buttons->addWidget(reveal);
        buttons->addWidget(dismiss);
        buttons->addStretch(1);
        col->addLayout(buttons);
        row->addLayout(col, 1);
        m_cards->addWidget(card);
    }
    // Tells the parent layout the height changed, since sizeHint follows the cards.
    updateGeometry();
}

// ---- the workspace layout ----

Ds4MediaWorkspace::Ds4MediaWorkspace(Ds4MediaWorkspaceActions actions, MediaVideoControllerFactory videos,
                                     QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_videos(std::move(videos))
{
    setObjectName(QStringLiteral("ds4-media-workspace"));
    // A QBoxLayout, so layoutForWidth can place the details panel beside the column or below it.
    m_outer = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QWidget;
    ds4SetFixedHeight(header, 52);
    auto *hrow = new QHBoxLayout(header);
    ds4SetLayoutMetrics(hrow, {16, 0, 16, 0}, 12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    titles->addWidget(new Ds4Label(QStringLiteral("Media"), Ds4FontSpec(Ds4Type::title2), &Ds4Colors::text));
    m_subtitle = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
    m_subtitle->setObjectName(QStringLiteral("ds4-media-subtitle"));
    m_subtitle->setMinimumWidth(1);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);
    hrow->addLayout(titles, 1);
    m_importButton = new Ds4Button(QStringLiteral("Import…"));
    m_importButton->setObjectName(QStringLiteral("ds4-media-import"));
    m_importButton->setIcon(Ds4Glyph::import);
    hrow->addWidget(m_importButton);
    column->addWidget(header);

    // Filter bar.
    auto *filter = new QWidget;
    filter->setObjectName(QStringLiteral("ds4-media-filter-bar"));
    // Also a QBoxLayout, so the search field can move under the chips on narrow widths.
    m_filterLayout = new QBoxLayout(QBoxLayout::LeftToRight, filter);
    ds4SetLayoutMetrics(m_filterLayout, {16, 0, 16, 0}, 12);
    auto *chips = new QWidget;
    m_chipsRow = new QHBoxLayout(chips);
    ds4SetLayoutMetrics(m_chipsRow, {}, 4);
    // The chips scroll sideways with no scrollbars when the column is too narrow for all four.
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->viewport()->setAutoFillBackground(false);
    chipScroll->setWidget(chips);
    ds4SetFixedHeight(chipScroll, 28);
    m_filterLayout->addWidget(chipScroll, 1);
    m_search = new Ds4SearchField(QStringLiteral("Search media"));
    m_search->setObjectName(QStringLiteral("ds4-media-search"));
    ds4SetFixedWidth(m_search, 200);
    // Every edit goes out as a query. The workspace keeps no query of its own and learns it back
    // from the next snapshot.
    m_search->onChanged = [this](const QString &text) {
        if (m_actions.onQuery)
            m_actions.onQuery(text);
    };
    m_filterLayout->addWidget(m_search);
    column->addWidget(filter);
    column->addWidget(new Hairline(Qt::Horizontal));

    // Centre: import status, body, selection bar.
    m_importStatus = new Ds4MediaImportStatus;
    m_importStatus->onCancel = [this] {
        if (m_actions.onCancelImport)
            m_actions.onCancelImport();
    };
    m_importStatus->onDismiss = [this](int i) {
        if (m_actions.onDismissFailure)
            m_actions.onDismissFailure(i);
    };
    column->addWidget(m_importStatus);
    // The switcher holds the single body that refreshBody builds.
    m_body = new Ds4Switcher;
    column->addWidget(m_body, 1);
    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("ds4-media-selection-bar"));
    // The bar starts collapsed. refreshSelectionBar expands it whenever something is selected.
    m_barExpand = new Ds4Expand(m_bar, false);
    column->addWidget(m_barExpand);

    m_outer->addWidget(m_column, 1);
    m_divider = new Hairline(Qt::Vertical);
    m_outer->addWidget(m_divider);
    m_details = new Ds4MediaDetails(m_videos);
    m_details->onTakeOffAir = [this] {
        if (m_actions.onTakeOffAir)
            m_actions.onTakeOffAir();
    };
    m_details->onDelete = [this] {
        if (m_actions.onDelete)
            m_actions.onDelete();
    };
    // Sends only the focused item, and only if it is among the selected items. With no focus, or a
    // focus outside the selection, nothing is sent.
    m_details->onSend = [this](Ds4MediaSend send) {
        const auto sel = selection();
        for (const core::MediaItemRecord &item : sel)
            if (m_data.focusedKey && item.mediaKey == *m_data.focusedKey && m_actions.onSend)
                return m_actions.onSend(item, send);
    };
    m_outer->addWidget(m_details);
    ds4Watch(this);
    // m_first forces this first pass to set both layouts, whatever the width is.
    layoutForWidth();
}

void Ds4MediaWorkspace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).canvas.color());
}

void Ds4MediaWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutForWidth();
}

void Ds4MediaWorkspace::layoutForWidth()
{
    // Design units: the thresholds hold at every interface zoom.
    const double w = width() / ds4Px(1);
    const bool beside = w >= 860;
    if (beside != m_detailsBeside || m_first) {
        m_detailsBeside = beside;
        m_outer->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        // The divider lies between the grid and the panel either way.
        if (beside) {
            // Clears the height limits left from the below layout before fixing the width at 1 px.
            m_divider->setFixedSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            m_divider->setFixedWidth(1);
            m_divider->setMinimumHeight(0);
            // Beside, the panel is 360 units wide and free in height. Below, it spans the width
            // and is 260 units high.
            ds4SetFixedWidth(m_details, 360);
            m_details->setMinimumHeight(0);
            m_details->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            m_divider->setMinimumWidth(0);
            m_divider->setMaximumWidth(QWIDGETSIZE_MAX);
            m_divider->setFixedHeight(1);
            m_details->setMinimumWidth(0);
            m_details->setMaximumWidth(QWIDGETSIZE_MAX);
            ds4SetFixedHeight(m_details, 260);
        }
    }
    // Beside, the column loses the 360 unit panel and the 1 unit divider: at 1000 units it keeps
    // 639.
    const double columnWidth = beside ? w - 361 : w;
    // Below 420 units the search field drops under the chips and stretches to the full width.
    const bool oneRow = columnWidth >= 420;
    if (oneRow != m_filterOneRow || m_first) {
        m_filterOneRow = oneRow;
        m_filterLayout->setDirection(oneRow ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        ds4SetLayoutMetrics(m_filterLayout, oneRow ? QMarginsF(16, 6, 16, 6) : QMarginsF(16, 8, 16, 8),
                            oneRow ? 12 : 8);
        if (oneRow)
            ds4SetFixedWidth(m_search, 200);
        else {
            m_search->setMinimumWidth(0);
            m_search->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    // Below 600 units the selection bar uses icon buttons for Send and Delete. Clearing the
    // signature forces the bar to rebuild in the new form.
    const bool compact = columnWidth < 600;
    if (compact != m_barCompact) {
        m_barCompact = compact;
        m_barSignature.clear();
        refreshSelectionBar();
    }
    m_first = false;
}

// Returns items in list order, not in selection order. Selected keys with no matching current
// item, for example ones filtered out, are left out.
QList<core::MediaItemRecord> Ds4MediaWorkspace::selection() const
{
    QList<core::MediaItemRecord> out;
    for (const core::MediaItemRecord &item : m_data.items)
        if (m_data.selectedKeys.contains(item.mediaKey))
            out.append(item);
    return out;
}

void Ds4MediaWorkspace::setData(const Ds4MediaWorkspaceData &data)
{
    // Every refresh below reads this stored copy, so all the parts show the same snapshot.
    m_data = data;
    refreshHeader();
    refreshChips();
    m_importStatus->setStatus(data.importStatus);
    refreshBody();
    refreshSelectionBar();
    refreshDetails();
}

void Ds4MediaWorkspace::refreshHeader()
{
    // A count is given only once the load is ready. While loading or failed, the subtitle gets
    // none.
    const std::optional<qint64> count =
        m_data.status == MediaLoadStatus::ready ? std::optional<qint64>(m_data.items.size()) : std::nullopt;
    m_subtitle->setText(ds4MediaSubtitle(count, m_data.query, m_data.section));
    m_importButton->setLabel(m_data.importing ? QStringLiteral("Importing…") : QStringLiteral("Import…"));
    // While importing, the button gets an empty handler, so a second import cannot start from
    // here.
    m_importButton->setOnTap(m_data.importing ? std::function<void()>() : [this] {
        if (m_actions.onImport)
            m_actions.onImport();
    });
}

void Ds4MediaWorkspace::refreshChips()
{
    // The chips are rebuilt on every setData, since their chosen state and counts come from the
    // snapshot.
    while (QLayoutItem *item = m_chipsRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (MediaActivitySection section : kSections) {
        std::optional<int> count;
        if (m_data.counts)
            count = mediaSectionCount(*m_data.counts, section);
        auto *chip = new MediaChip(section, section == m_data.section, count);
        chip->setOnTap([this, section] {
            if (m_actions.onSection)
                m_actions.onSection(section);
        });
        m_chipsRow->addWidget(chip);
    }
    // The stretch keeps the chips packed to the left.
    m_chipsRow->addStretch(1);
}

void Ds4MediaWorkspace::refreshBody()
{
    const MediaBodyState state = mediaBodyStateFor(m_data);
    const QString query = m_data.query.trimmed();
    // The key says when an empty state must be made again.
    QString key = mediaBodyStateName(state);
    // noMatch adds the query and emptyFilter adds the section to the key. A new search text or
    // section then rebuilds the message, while an unchanged one is kept.
    if (state == MediaBodyState::noMatch)
        key += query;
    if (state == MediaBodyState::emptyFilter)
        key += mediaSectionName(m_data.section);
    // An existing grid is updated in place instead of being replaced, which keeps scroll position
    // and unchanged cards.
    if (state == MediaBodyState::data && m_hasBody && m_bodyState == state && m_grid) {
        refreshGrid();
        return;
    }
    // The same empty state with the same key leaves the current body as it is.
    if (state != MediaBodyState::data && m_hasBody && m_bodyState == state && key == m_emptyKey)
        return;
    m_bodyState = state;
    m_hasBody = true;
    m_emptyKey = key;
    QWidget *body = nullptr;
    switch (state) {
    case MediaBodyState::error: {
        auto *retry = new Ds4Button(QStringLiteral("Try again"));
        retry->setIcon(Ds4Glyph::refresh);
        // Try again asks for onRetry, which the shell maps to reloading the session.
        retry->setOnTap([this] {
            if (m_actions.onRetry)
                m_actions.onRetry();
        });
        body = padded(Ds4EmptyState::hero(Ds4Glyph::warning, QStringLiteral("Media could not be loaded"),
                                          QStringLiteral("Try again, or check the media folder in Setup."), {retry}),
                      16);
        break;
    }
    case MediaBodyState::loading: {
        auto *label =
            new Ds4Label(QStringLiteral("Loading media…"), Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
        label->setAlignment(Qt::AlignCenter);
        body = padded(label, 16);
        break;
    }
    case MediaBodyState::noMatch:
        body = padded(Ds4EmptyState::hero(Ds4Glyph::search, QStringLiteral("No media matches “") + query + "”",
                                          QStringLiteral("Try another name, or clear the search.")),
                      16);
        break;
    case MediaBodyState::emptyFilter: {
        auto *all = new Ds4Button(QStringLiteral("Show all media"));
        all->setOnTap([this] {
            if (m_actions.onSection)
                m_actions.onSection(MediaActivitySection::all);
        });
        auto *import = new Ds4Button(QStringLiteral("Import…"));
        import->setIcon(Ds4Glyph::import);
        // While importing, this Import button gets no handler. The same rule applies in the empty
        // state below.
        if (!m_data.importing)
            import->setOnTap([this] {
                if (m_actions.onImport)
                    m_actions.onImport();
    });
        body = padded(Ds4EmptyState::hero(
                          sectionGlyph(m_data.section),
                          QStringLiteral("No ") + mediaSectionLabel(m_data.section).toLower() + QStringLiteral(" yet"),
                          QStringLiteral("Import some, or look through all your media."), {all, import}),
                      16);
        break;
    }
case MediaBodyState::empty: {
    auto *import = new Ds4Button(QStringLiteral("Import media…"));
    import->setKind(Ds4ButtonKind::prominent);
    import->setIcon(Ds4Glyph::import);
    if (!m_data.importing)
            import->setOnTap([this] {
                if (m_actions.onImport)
                    m_actions.onImport();
});
    body = padded(Ds4EmptyState::hero(Ds4Glyph::image, QStringLiteral("No media yet"),
                                      QStringLiteral("Import images and videos to use them as slide backgrounds "
                                                     "or on the audience layers."),
                                      {import}),
                  16);
    break;
}
case MediaBodyState::data: {
    // A new grid starts with cleared card caches, so refreshGrid makes every card for it.
    m_grid = new WorkspaceTileGrid(workspaceMinTileWidth(m_data.thumbnailZoom));
    m_cards.clear();
    m_cardSignature.clear();
    m_cardOrder.clear();
    auto *inner = new QWidget;
    auto *l = new QVBoxLayout(inner);
    ds4SetLayoutMetrics(l, {12, 12, 12, 12});
    l->addWidget(m_grid);
    l->addStretch(1);
    body = new Ds4ScrollIndicatorView(inner);
    refreshGrid();
    break;
}
} // namespace tavix::shell
// The object name follows the state: a missing match gives ds4-media-body-no-match.
body->setObjectName(QStringLiteral("ds4-media-body-") + mediaBodyStateName(state));
m_body->setChild(body);
}

QWidget *Ds4MediaWorkspace::makeCard(const core::MediaItemRecord &item)
{
    const bool live = m_data.liveKey && *m_data.liveKey == item.mediaKey;
    Ds4MediaCard::Fields f;
    // Each card gets its own thumbnail widget for the item, so a remade card loads a fresh
    // picture.
    f.picture = new core::Ds4MediaThumbnail(item, 400);
    f.title = item.displayName;
    f.subtitle = ds4MediaMeta(item);
    f.semanticLabel = mediaSemanticLabel(item, live, QStringLiteral("live on the Media layer"));
    if (live)
        f.tally = Ds4Tally::live;
    f.selected = m_data.selectedKeys.contains(item.mediaKey);
    f.duration = formatMediaDuration(item.durationMs).value_or(QString());
    // The tooltip depends on canSetBackground, which is why that flag is part of refreshGrid's
    // card signature.
    f.tooltip = mediaTileTooltip(item, m_data.canSetBackground);
    auto *card = new Ds4MediaCard(f);
    card->setObjectName(QStringLiteral("ds4-media-card-") + item.mediaKey);
    // NOTE: the first click selects, which makes this card again before the
    // second click arrives; the double-click gate is kept per media key.
    std::shared_ptr<Ds4DoubleTapGate> &gate = m_gates[item.mediaKey];
    // One gate per media key, kept across card rebuilds, so the second tap of a double click
    // counts even though it lands on a new card.
    if (!gate)
        gate = std::make_shared<Ds4DoubleTapGate>();
    connect(card, &Ds4Pressable::tapped, this, [this, item, gate] {
        const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        // Ctrl or Meta makes the tap toggle the item in the selection instead of selecting it
        // alone.
        const bool additive = mods & (Qt::ControlModifier | Qt::MetaModifier);
        // Read before onSelect, which can remake this card. The lambda holds the gate by
        // shared_ptr, so the gate outlives the card.
        const bool second = gate->tap();
        if (m_actions.onSelect)
            m_actions.onSelect(item, additive);
        // A double tap selects first, then sets the background, and only while a slide target
        // exists.
        if (second && m_data.canSetBackground && m_actions.onSetAsBackground)
            m_actions.onSetAsBackground(item);
    });
    return card;
}

void Ds4MediaWorkspace::refreshGrid()
{
    if (!m_grid)
        return;
    // Zoom changes only the minimum tile width. The cards are not remade for it.
    m_grid->setMinTileWidth(workspaceMinTileWidth(m_data.thumbnailZoom));
    QStringList order;
    for (const core::MediaItemRecord &item : m_data.items)
        order << item.mediaKey;
    // Covers what decides a card: name, file, thumbnail path, live, selected and canSetBackground.
    // A card is remade only when this string changes.
    auto signature = [this](const core::MediaItemRecord &item) {
        const bool live = m_data.liveKey && *m_data.liveKey == item.mediaKey;
        const bool selected = m_data.selectedKeys.contains(item.mediaKey);
        return QStringLiteral("%1|%2|%3|%4|%5|%6")
            .arg(item.displayName, item.filePath, item.thumbnailPath.value_or(QString()))
            .arg(live)
            .arg(selected)
            .arg(m_data.canSetBackground);
    };
    // Any change in the keys' order, or any item added or removed, rebuilds every card and hands
    // the grid a new tile list.
    if (order != m_cardOrder) {
        QList<QWidget *> tiles;
        m_cards.clear();
        m_cardSignature.clear();
        for (const core::MediaItemRecord &item : m_data.items) {
            QWidget *card = makeCard(item);
            tiles << card;
            m_cards.insert(item.mediaKey, card);
            m_cardSignature.insert(item.mediaKey, signature(item));
        }
        m_cardOrder = order;
        m_grid->setTiles(tiles);
        return;
    }
    // Only the cards whose state changed are made again.
    for (int i = 0; i < m_data.items.size(); ++i) {
        const core::MediaItemRecord &item = m_data.items.at(i);
        const QString sig = signature(item);
        if (m_cardSignature.value(item.mediaKey) == sig)
            continue;
        QWidget *card = makeCard(item);
        // The order is unchanged, so index i in items is also index i in the grid.
        m_grid->replaceTile(i, card);
        m_cards.insert(item.mediaKey, card);
        m_cardSignature.insert(item.mediaKey, sig);
    }
}

QList<QWidget *> Ds4MediaWorkspace::cards() const
{
    // Empty unless the body is showing the data grid.
    return m_grid && m_bodyState == MediaBodyState::data ? m_grid->tiles() : QList<QWidget *>();
}

void Ds4MediaWorkspace::refreshSelectionBar()
{
    const QList<core::MediaItemRecord> sel = selection();
    // Keyed on the selected keys, the busy flag, compact mode, the target label and the names. The
    // bar's content is rebuilt only when one of these changes.
    const QString signature = QStringLiteral("%1|%2|%3|%4|%5")
                                  .arg(QStringList(m_data.selectedKeys).join(u','))
                                  .arg(m_data.busy)
                                  .arg(m_barCompact)
                                  .arg(m_data.targetLabel.value_or(QString()))
                                  .arg(ds4SelectionNames(sel));
    // Expanded or collapsed before the signature check, so the bar opens and closes even when its
    // content stays the same.
    m_barExpand->setExpanded(!sel.isEmpty());
    if (signature == m_barSignature)
        return;
    m_barSignature = signature;
    // The old layout is deleted first, because a widget takes a new layout only when it has none.
    delete m_bar->layout();
    for (QWidget *child : m_bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
    auto *outer = new QVBoxLayout(m_bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Hairline(Qt::Horizontal));
    auto *rowWidget = new QWidget;
    ds4SetFixedHeight(rowWidget, 47);
    auto *row = new QHBoxLayout(rowWidget);
    ds4SetLayoutMetrics(row, {12, 0, 12, 0}, 8);
    auto *clear = new Ds4IconButton(Ds4Glyph::close, QStringLiteral("Clear selection"));
    clear->setObjectName(QStringLiteral("ds4-media-bar-clear"));
    clear->setSize(Ds4ControlSize::small);
    clear->setOnTap([this] {
        if (m_actions.onClearSelection)
            m_actions.onClearSelection();
    });
    row->addWidget(clear);
    row->addWidget(new Ds4Label(mediaCountLabel(sel.size()) + QStringLiteral(" selected"),
                                Ds4FontSpec(Ds4Type::bodyStrong), &Ds4Colors::text));
    Ds4Pressable *send = nullptr;
    if (m_barCompact) {
        auto *b = new Ds4IconButton(Ds4Glyph::layers, QStringLiteral("Send to layer"));
        b->setSize(Ds4ControlSize::small);
        send = b;
    } else {
        auto *b = new Ds4Button(QStringLiteral("Send to layer"));
        b->setIcon(Ds4Glyph::layers);
        send = b;
    }
    send->setObjectName(QStringLiteral("ds4-media-bar-send"));
    // Send works only with exactly one item selected and while not busy. With several selected the
    // button is shown but has no handler.
    if (!m_data.busy && sel.size() == 1) {
        const core::MediaItemRecord item = sel.first();
        QPointer<Ds4Pressable> button(send);
        send->setOnTap([this, button, item] {
            if (!button)
                return;
            QPointer<Ds4MediaWorkspace> self(this);
            showDs4MediaSendMenu(button, m_data.targetLabel, item.type == core::MediaItemType::image,
                                 button->mapToGlobal(QPoint(0, 0)), [self, item](std::optional<Ds4MediaSend> chosen) {
                                     if (self && chosen && self->m_actions.onSend)
                                         self->m_actions.onSend(item, *chosen);
                                 });
        });
    }
    row->addWidget(send);
    auto *names = new Ds4Label(ds4SelectionNames(sel), Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
    names->setMinimumWidth(1);
    row->addWidget(names, 1);
    Ds4Pressable *del = nullptr;
    if (m_barCompact) {
        auto *b = new Ds4IconButton(Ds4Glyph::trash, QStringLiteral("Delete"));
        b->setSize(Ds4ControlSize::small);
        del = b;
    } else {
        auto *b = new Ds4Button(QStringLiteral("Delete"));
        b->setKind(Ds4ButtonKind::destructive);
        b->setIcon(Ds4Glyph::trash);
        del = b;
    }
    del->setObjectName(QStringLiteral("ds4-media-bar-delete"));
    // Delete acts on the whole selection. The shell's onDelete chooses single or batch by the
    // selection's size.
    if (!m_data.busy && !sel.isEmpty())
        del->setOnTap([this] {
            if (m_actions.onDelete)
                m_actions.onDelete();
        });
    row->addWidget(del);
    outer->addWidget(rowWidget);
    m_barExpand->updateGeometry();
}

void Ds4MediaWorkspace::refreshDetails()
{
    const QList<core::MediaItemRecord> sel = selection();
    // position stays -1 when nothing is focused or the focus lies outside the selection. The panel
    // then gets no item and shows Nothing selected.
    int position = -1;
    for (int i = 0; i < sel.size(); ++i)
        if (m_data.focusedKey && sel.at(i).mediaKey == *m_data.focusedKey)
            position = i;
    Ds4MediaDetailsData d;
    if (position >= 0)
        d.item = sel.at(position);
    d.count = int(sel.size());
    // Never negative: with no focus the position is 0, and both hasPrevious and hasNext are false.
    d.position = std::max(0, position);
    d.hasPrevious = position > 0;
    // With 3 selected and the focus on the second (position 1), both previous and next are
    // available. On the third, only previous is.
    d.hasNext = position >= 0 && position < sel.size() - 1;
    d.live = d.item && m_data.liveKey && *m_data.liveKey == d.item->mediaKey;
    d.targetLabel = m_data.targetLabel;
    d.busy = m_data.busy;
    d.canDelete = !sel.isEmpty();
    // The selection and position are captured as they are in this snapshot. A tap moves the focus
    // to the neighbour through onFocus, and the next snapshot rewires both callbacks.
    m_details->onPrevious = [this, sel, position] {
        if (position > 0 && m_actions.onFocus)
            m_actions.onFocus(sel.at(position - 1).mediaKey);
    };
    m_details->onNext = [this, sel, position] {
        if (position >= 0 && position < sel.size() - 1 && m_actions.onFocus)
            m_actions.onFocus(sel.at(position + 1).mediaKey);
    };
    m_details->setData(d);
}

// ---- the shell ----

TavixMediaWorkspaceShell::TavixMediaWorkspaceShell(const ShellViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_session(*context.media)
{
    setObjectName(QStringLiteral("tavix-media-workspace"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Ds4MediaWorkspaceActions a;
    // Changing the section clears the selection, and so does a new query below, so no hidden item
    // stays selected.
    a.onSection = [this](MediaActivitySection section) {
        m_session.activity().setSection(section);
        m_session.activity().clearSelection();
    };
    a.onQuery = [this](const QString &text) {
        m_session.activity().setQuery(text);
        m_session.activity().clearSelection();
    };
    a.onRetry = [this] { m_session.reload(); };
    a.onSelect = [this](const core::MediaItemRecord &item, bool additive) {
        if (additive)
            m_session.activity().toggleSelection(item.mediaKey);
        else
            m_session.activity().selectOnly(item.mediaKey);
    };
    a.onSetAsBackground = [this](const core::MediaItemRecord &item) { setAsBackground(item); };
    a.onClearSelection = [this] { m_session.activity().clearSelection(); };
    a.onFocus = [this](const QString &key) {
        // Focus moves within the selection, which stays as it is.
        core::MediaActivityController &activity = m_session.activity();
        if (!activity.state().selectedKeys.contains(key))
            return;
        QStringList keys = activity.state().selectedKeys;
        // Selecting the key alone, then toggling each other previously selected key back in, ends
        // with the same set selected, reached through key first.
        activity.selectOnly(key);
        for (const QString &k : keys)
            if (k != key)
                activity.toggleSelection(k);
    };
    a.onImport = [this] { importMedia(); };
    // Clears the whole media layer, whichever item is on it.
    a.onTakeOffAir = [this] { m_context.actions.dependencies().layers.clearMedia(); };
    a.onSend = [this](const core::MediaItemRecord &item, Ds4MediaSend send) {
        switch (send) {
        case Ds4MediaSend::mediaLayer:
            return sendToLayer(item, false);
        case Ds4MediaSend::propsLayer:
            return sendToLayer(item, true);
        case Ds4MediaSend::background:
            return setAsBackground(item);
        }
    };
    a.onDelete = [this] {
        // Reads the selection from the session, not from the last snapshot, so it acts on the
        // current state.
        const QList<core::MediaItemRecord> sel = m_session.activity().state().selectedItems();
        if (sel.size() == 1)
            deleteMedia(sel.first());
        else if (sel.size() > 1)
            deleteSelectedMedia();
    };
    a.onCancelImport = [this] { m_session.importStatus().cancel(); };
    a.onDismissFailure = [this](int i) { m_session.importStatus().dismiss(i); };
    // Every preview in the details panel plays through makeLibmpvVideoController.
    m_workspace = new Ds4MediaWorkspace(std::move(a), makeLibmpvVideoController);
    layout->addWidget(m_workspace);

    // The snackbar is a child of this widget but outside its layout. It is placed by hand over the
    // workspace in showSnackbar and resizeEvent.
    m_snackbar = new QWidget(this);
    m_snackbar->setObjectName(QStringLiteral("ds4-media-snackbar"));
    auto *sl = new QHBoxLayout(m_snackbar);
    ds4SetLayoutMetrics(sl, {14, 10, 14, 10});
    m_snackbarLabel = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::body), &Ds4Colors::text);
    sl->addWidget(m_snackbarLabel);
    m_snackbar->setAutoFillBackground(true);
    m_snackbar->hide();
    m_snackbarTimer = new QTimer(this);
    m_snackbarTimer->setSingleShot(true);
    m_snackbarTimer->setInterval(4000);
    // Each showSnackbar restarts the 4 s timer, so the newest message gets the full time.
    connect(m_snackbarTimer, &QTimer::timeout, m_snackbar, &QWidget::hide);

    // Any session change, and any layout change such as thumbnail zoom, rebuilds the whole
    // snapshot.
    connect(&m_session, &ShellMediaSession::changed, this, &TavixMediaWorkspaceShell::refresh);
    connect(&m_context.layout, &core::AppLayoutController::changed, this, &TavixMediaWorkspaceShell::refresh);
    // The field starts with the session's query, so the field and the filter agree from the first
    // frame.
    m_workspace->searchField()->editor()->setText(m_session.activity().state().query);
    refresh();
}

TavixMediaWorkspaceShell::~TavixMediaWorkspaceShell()
{
    // Removes the search hook registered in showEvent, if one was.
    if (m_unregisterSearch)
        m_unregisterSearch();
}

void TavixMediaWorkspaceShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Registered once, on the first show, and only when the context offers registration.
    if (m_searchRegistered || !m_context.registerMediaSearch)
        return;
    m_searchRegistered = true;
    QPointer<TavixMediaWorkspaceShell> self(this);
    // The hook holds a QPointer, so once this shell is gone it returns false instead of touching
    // it.
    m_unregisterSearch = m_context.registerMediaSearch([self] { return self && self->focusSearch(); });
}

void TavixMediaWorkspaceShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_snackbar->isVisible()) {
        m_snackbar->adjustSize();
        // Keeps the snackbar centred 16 px above the bottom edge while it shows.
        m_snackbar->move((width() - m_snackbar->width()) / 2, height() - m_snackbar->height() - ds4PxRound(16));
    }
}

bool TavixMediaWorkspaceShell::focusSearch()
{
    Ds4Editor *editor = m_workspace->searchField()->editor();
    editor->setFocus(Qt::ShortcutFocusReason);
    editor->selectAll();
    return true;
}

QString TavixMediaWorkspaceShell::snackbarText() const
{
    // Empty once the timer has hidden the snackbar.
    return m_snackbar->isVisible() ? m_snackbarLabel->text() : QString();
}

void TavixMediaWorkspaceShell::showSnackbar(const QString &text)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    QPalette pal = m_snackbar->palette();
    // The colour is set on every show, so a theme change since the last message is picked up.
    pal.setColor(QPalette::Window, c.surfaceAltStrong.color());
    m_snackbar->setPalette(pal);
    m_snackbarLabel->setText(text);
    m_snackbar->adjustSize();
    m_snackbar->move((width() - m_snackbar->width()) / 2, height() - m_snackbar->height() - ds4PxRound(16));
    m_snackbar->show();
    m_snackbar->raise();
    m_snackbarTimer->start();
}

void TavixMediaWorkspaceShell::refresh()
{
    const core::MediaActivityState &s = m_session.activity().state();
    Ds4MediaWorkspaceData d;
    d.section = s.section;
    d.status = m_session.loadStatus();
    // Counts go out only when the load is ready. mediaBodyStateFor relies on this to tell
    // emptyFilter from empty.
    if (d.status == MediaLoadStatus::ready)
        d.counts = s.counts;
    d.items = s.items;
    d.selectedKeys = s.selectedKeys;
    d.focusedKey = s.focusedKey;
    d.liveKey = m_session.liveMediaKey();
    d.query = s.query;
    d.thumbnailZoom = m_context.layout.state().thumbnailZoom;
    d.importing = m_importing;
    d.busy = isBusy();
    // The slide target's name labels the background entries. With no target, the background
    // actions stay off through canSetBackground.
    if (const auto &target = m_session.slideTarget())
        d.targetLabel = target->slide.name;
    d.canSetBackground = m_session.slideTarget().has_value();
    d.importStatus = m_session.importStatus().state();
    m_workspace->setData(d);
}

QFuture<core::CommandExecutionResult> TavixMediaWorkspaceShell::execute(const QString &commandId)
{
    // With no command executor, every command resolves at once as not found.
    if (!m_context.executeCommand)
        return QtFuture::makeReadyFuture(core::CommandExecutionResult::notFound());
    return m_context.executeCommand(commandId);
}

void TavixMediaWorkspaceShell::importMedia()
{
    // A second import request while one runs is ignored. m_importing also reaches the buttons
    // through the snapshot and disables them.
    if (m_importing)
        return;
    m_importing = true;
    refresh();
    core::continueOn(this, execute(QStringLiteral("media.import")), [this](QFuture<core::CommandExecutionResult> done) {
        m_importing = false;
        // result() rethrows an exception raised by the command. That case is reported as a failed
        // import.
        try {
            const core::CommandExecutionResult r = done.result();
            // Only an executed import clears the search and reports. Other statuses end without a
            // message.
            if (r.status == core::CommandExecutionStatus::executed) {
                // So the new items are visible.
                m_workspace->searchField()->editor()->clear();
                m_session.activity().setQuery(QString());
                showSnackbar(r.message.value_or(QStringLiteral("Media imported.")));
            }
        } catch (const std::exception &) {
            showSnackbar(QStringLiteral("Media import failed."));
        }
        // Runs in every case, so the Import buttons come back after success, failure or an error.
        refresh();
    });
}

void TavixMediaWorkspaceShell::setAsBackground(const core::MediaItemRecord &item)
{
    // The command acts on the selection, so the item is made the only selected one before it runs.
    m_applying = true;
    m_session.activity().selectOnly(item.mediaKey);
    refresh();
    core::continueOn(
        this, execute(QStringLiteral("media.setSelectedAsBackground")),
        [this, item](QFuture<core::CommandExecutionResult> done) {
            // m_applying is cleared and the view refreshed before result() gets a chance to throw.
            m_applying = false;
            refresh();
            const core::CommandExecutionResult r = done.result(); // an error propagates
            if (r.status == core::CommandExecutionStatus::executed)
                showSnackbar(r.message.value_or(QStringLiteral("Applied ") + item.displayName +
                                                QStringLiteral(" to the selected slide.")));
            else
                showSnackbar(r.message.value_or(QStringLiteral("Select a slide first to use media as a background.")));
        });
}

void TavixMediaWorkspaceShell::sendToLayer(const core::MediaItemRecord &item, bool props)
{
    // Records which layer a send is going to while it runs. It is reset when the send finishes.
    m_sending = props;
    refresh();
    const QString layer = props ? QStringLiteral("Audience Props Layer") : QStringLiteral("Audience Media Layer");
    // Props sends go through the session's actions and finish at once. Media-layer sends go
    // through a command on the selection.
    if (props) {
        const bool sent = m_session.actions().sendToAudiencePropsLayer(item);
        m_sending.reset();
        refresh();
        // A false return is reported as the props layer's image-only limit.
        showSnackbar(sent ? QStringLiteral("Sent ") + item.displayName + QStringLiteral(" to ") + layer + u'.'
                          : QStringLiteral("Props Layer currently supports image overlays only."));
        return;
    }
    // The command sends the selection, so the item is selected alone first.
    m_session.activity().selectOnly(item.mediaKey);
    core::continueOn(this, execute(QStringLiteral("media.sendSelectedToAudience")),
                     [this, item, layer](QFuture<core::CommandExecutionResult> done) {
                         m_sending.reset();
                         refresh();
                         // A result that was not executed and has no message shows nothing.
                         const core::CommandExecutionResult r = done.result();
                         if (r.status == core::CommandExecutionStatus::executed)
                             showSnackbar(QStringLiteral("Sent ") + item.displayName + QStringLiteral(" to ") + layer +
                                          u'.');
                         else if (r.message)
                             showSnackbar(*r.message);
                     });
}

void TavixMediaWorkspaceShell::deleteMedia(const core::MediaItemRecord &item)
{
    // Both delete paths build a plan asynchronously and then share deletePlan. single carries the
    // item so the wording can name it.
    deletePlan(m_session.activity().buildDeletePlan(item), item);
}

void TavixMediaWorkspaceShell::deleteSelectedMedia()
{
    deletePlan(m_session.activity().buildDeletePlanForSelection(), std::nullopt);
}

void TavixMediaWorkspaceShell::deletePlan(QFuture<core::ExplorerMediaDeletePlan> planned,
                                          std::optional<core::MediaItemRecord> single)
{
    // The controller is watched through a QPointer, since the plan, the confirmation and the
    // deletion all finish later.
    QPointer<core::MediaActivityController> activity(&m_session.activity());
    core::continueWithResult(this, planned, [this, single, activity](const core::ExplorerMediaDeletePlan &plan) {
        // An empty plan, or a controller gone by now, ends without any dialog.
        if (plan.items.isEmpty() || !activity)
            return;
        if (plan.hasBlockedItems()) {
            // Explained, never asked: nothing is deleted.
            showDs4Notice(this, QStringLiteral("Can’t delete referenced media"), mediaBlockedDeleteMessage(plan), {},
                          Ds4Glyph::warning);
            return;
        }
        Ds4ConfirmRequest ask;
        ask.destructive = true;
        ask.icon = Ds4Glyph::trash;
        ask.confirmLabel = QStringLiteral("Delete");
        // One item gets a title with its name. A batch gets a title built from the plan's item
        // count.
        if (single) {
            ask.title = QStringLiteral("Delete ") + single->displayName + u'?';
            ask.message = QStringLiteral("This removes the media record from the library and deletes its managed "
                                         "file and thumbnail when available.");
        } else {
            ask.title = mediaBatchDeleteTitle(plan.items.size());
            ask.message = QStringLiteral("This removes the selected media records from the library and deletes "
                                         "their managed files and thumbnails when available.");
        }
        QPointer<TavixMediaWorkspaceShell> self(this);
        // The callback checks both pointers again, because the dialog can close after the shell or
        // the controller is gone.
        showDs4Confirm(this, ask, [self, plan, single, activity](bool confirmed) {
            if (!confirmed || !self || !activity)
                return;
            // m_deleting stays set until the deletion resolves, and the refresh shows the busy
            // state meanwhile.
            self->m_deleting = true;
            self->refresh();
            core::continueOn(self.data(), activity->deleteMedia(plan), [self, single](QFuture<qint64> done) {
                self->m_deleting = false;
                self->refresh();
                // n is the number actually deleted. It goes into the snackbar message for one item
                // or for the batch.
                const qint64 n = done.result();
                self->showSnackbar(single ? mediaSingleDeletedMessage(*single, n) : mediaBatchDeletedMessage(n));
            });
        });
    });
}

} // namespace tavix::shell

/*
 * Bottom media bin of the shell: a widget with an animated height that shows either a closed
 * one-line bar (toggle, counts summary, up-next name) or an open panel with a resize strip, a
 * header and a strip of media tiles or templates. Change signals from the layout controller, the
 * media session, the template bin and the upcoming items all go to refresh. refresh moves the
 * height animation toward its new target and rebuilds only when the open state or the signature
 * string differs from the one saved at the last build. Each rebuild throws away the whole content
 * widget and makes a new one, so per-tile state that must outlive it, the double-tap gates, is
 * kept in m_gates by media key. Dragging the top strip writes a new height to the layout
 * controller, and that comes back through refresh.
 */
#include "shell/view/media_bin.h"

#include "core/continue_on.h"
#include "core/layout/app_layout_controller.h"
#include "core/view/media_thumbnail.h"
#include "ds4/animation.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/dialogs.h"
#include "ds4/live_indicators.h"
#include "ds4/menus.h"
#include "ds4/motion.h"
#include "ds4/scope.h"
#include "ds4/switch.h"
#include "ds4/text_fields.h"
#include "ds4/tiles.h"
#include "live/audience_layers.h"
#include "live/service_workflow.h"
#include "shell/library_sidebar_model.h"
#include "shell/media_labels.h"
#include "shell/media_session.h"
#include "shell/shell_actions.h"
#include "shell/shell_data.h"
#include "shell/template_bin.h"
#include "shell/view/template_bin.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;
using core::MediaActivitySection;

namespace {

// Order of the section chips in the open header, left to right.
const QList<MediaActivitySection> kSections{MediaActivitySection::all, MediaActivitySection::images,
                                            MediaActivitySection::videos, MediaActivitySection::recent};

// The dashed "Add media" tile (108 x 82).
class AddMediaTile final : public Ds4Pressable {
public:
    AddMediaTile()
    {
        setObjectName(QStringLiteral("ds4-media-bin-add"));
        setAccessibleName(QStringLiteral("Add media"));
        setToolTip(QStringLiteral("Add media"));
        ds4SetFixedSize(this, {Ds4MediaTile::kWidth, Ds4MediaTile::kHeight});
    }

protected:
    // Fills the hover background only while hovered, then draws the dashed border, the plus glyph
    // and the caption on top of it.
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (state.hovered)
            ds4PaintBox(p, rect(), ds4Px(10), c.fillHover);
        // Inset by half a pixel on each side so the one-pixel dashed stroke falls on pixel centres
        // and is not blurred by antialiasing.
        ds4PaintDashedBorder(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ds4Px(10), c.borderStrong.color(), 1,
                             ds4Px(6), ds4Px(4));
        const double icon = ds4Px(18);
        // The glyph's bottom edge sits on the vertical centre, and the caption begins 2 px below
        // it, so the pair is centred as a block.
        paintDs4Glyph(p, QRectF((width() - icon) / 2, height() / 2 - icon, icon, icon), Ds4Glyph::plus,
                      c.textSecondary.color());
        ds4PaintText(p, QRectF(0, height() / 2 + ds4Px(2), width(), ds4Px(16)), QStringLiteral("Add media"),
                     ds4Font(Ds4Type::caption, 500), c.textSecondary.color(), Qt::AlignCenter);
    }
    double focusRadius() const override { return 10; }
};

// The 6 px grab strip along the top edge.
class ResizeHandle final : public QWidget {
public:
    ResizeHandle()
    {
        setObjectName(QStringLiteral("ds4-media-bin-handle"));
        setCursor(Qt::SizeVerCursor);
        ds4SetFixedHeight(this, kMediaBinHandleHeight);
    }
};

// A small header chip with its count.
Ds4Button *chip(MediaActivitySection section, bool chosen, std::optional<int> count)
{
    // The count is added after two spaces only when it is known, so a bin that is still loading
    // shows bare section names instead of a zero.
    QString label = mediaChipLabel(section);
    if (count)
        label += QStringLiteral("  ") + mediaCountLabel(*count);
    auto *b = new Ds4Button(label);
    b->setObjectName(QStringLiteral("ds4-media-bin-chip-") + mediaSectionName(section));
    b->setSize(Ds4ControlSize::small);
    // Only the chosen section is tinted and marked selected, and every other chip is plain.
    b->setKind(chosen ? Ds4ButtonKind::tinted : Ds4ButtonKind::plainNeutral);
    b->setSelected(chosen);
    return b;
}

} // namespace

Ds4MediaBin::Ds4MediaBin(const ShellViewContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("ds4-media-bin"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The animator calls this on every step, so the size hint follows the animation. The layout is
    // rebuilt only when a step crosses the open threshold, not on every frame.
    m_height = std::make_unique<Ds4Animator>(targetHeight(), [this] {
        updateGeometry();
        // Past 32.5 the open layout stays while it closes.
        const bool open = m_context.layout.state().isMediaBinVisible || m_height->value() > kMediaBinClosedHeight + 0.5;
        if (open != m_openLayout)
            rebuild();
    });
    connect(&m_context.layout, &core::AppLayoutController::changed, this, &Ds4MediaBin::refresh);
    connect(m_context.media, &ShellMediaSession::changed, this, &Ds4MediaBin::refresh);
    // The template bin is optional, so its signal is connected only when a controller exists.
    if (m_context.templates)
        connect(m_context.templates, &TemplateBinController::changed, this, &Ds4MediaBin::refresh);
    connect(&m_context.data, &ShellDataController::upcomingItemsChanged, this, &Ds4MediaBin::refresh);
    ds4Watch(this);
    rebuild();
}

Ds4MediaBin::~Ds4MediaBin() = default;

bool Ds4MediaBin::showsTemplates() const
{
    return m_context.templates && m_context.templates->state().showsTemplates();
}

double Ds4MediaBin::targetHeight() const
{
    const core::AppLayoutState &s = m_context.layout.state();
    return mediaBinTargetHeight(s.isMediaBinVisible, s.mediaBinHeight, showsTemplates());
}

QSize Ds4MediaBin::sizeHint() const
{
    // While the constructor has not yet created the animator, the hint falls back to the target
    // height. After that it reports the animated value, rounded to whole pixels.
    return {QWidget::sizeHint().width(), ds4PxRound(m_height ? m_height->value() : targetHeight())};
}

void Ds4MediaBin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Ds4Colors &c = ds4ColorsOf(this);
    // Fills the surface and then draws a one-pixel separator line along the top edge.
    p.fillRect(rect(), c.surface.color());
    p.fillRect(QRect(0, 0, width(), 1), c.separator.color());
}

void Ds4MediaBin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The header's controls depend on its width.
    const QString sig = signature();
    if (sig != m_built)
        rebuild();
}

QString Ds4MediaBin::signature() const
{
    // What the built content depends on (everything else is read at build).
    const core::AppLayoutState &l = m_context.layout.state();
    const ShellMediaSession &m = *m_context.media;
    const core::MediaActivityState &a = m.activity().state();
    // Holds the open state, visibility, section, selection, live key, slide target, deck slide
    // count and load status. A change to any of these changes the string, and refresh then
    // rebuilds.
    QString sig = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                      .arg(m_openLayout)
                      .arg(l.isMediaBinVisible)
                      .arg(int(a.section))
                      .arg(a.selectedKeys.join(u','))
                      .arg(m.liveMediaKey().value_or(QString()))
                      .arg(m.slideTarget() ? m.slideTarget()->slide.id : QString())
                      .arg(m.deckSlideCount())
                      .arg(int(m.loadStatus()));
    // Each item adds its key, name and thumbnail path, so renaming an item or a new thumbnail also
    // forces a rebuild.
    for (const core::MediaItemRecord &item : a.items)
        sig += u'|' + item.mediaKey + item.displayName + item.thumbnailPath.value_or(QString());
    sig += QStringLiteral("|c%1,%2,%3,%4")
               .arg(a.counts.all)
               .arg(a.counts.images)
               .arg(a.counts.videos)
               .arg(a.counts.recent);
    if (m_context.templates) {
        const TemplateBinState &t = m_context.templates->state();
        sig += QStringLiteral("|t%1,%2,%3").arg(t.target.has_value()).arg(int(t.tab)).arg(t.ids.size());
    }
    // Width bands of the header.
    const double w = width() / ds4Px(1);
    sig += QStringLiteral("|w%1,%2,%3").arg(w < 300).arg(w < 480).arg(int(w / 16));
    // The up-next name appears only in the closed bar, so it joins the signature only while the
    // closed layout is built.
    if (!m_openLayout) {
        const auto &items = m_context.data.upcomingItems().value;
        const auto &wf = m_context.actions.dependencies().workflow.state();
        sig += QStringLiteral("|u") +
               upNextLabel(items, wf.activePlaylistEntryId,
                           wf.activeCollection && wf.activeCollection->kind == live::WorkflowCollectionKind::playlist)
                   .value_or(QString());
    }
    return sig;
}

void Ds4MediaBin::refresh()
{
    const double target = targetHeight();
    // During a handle drag the height is set at once, so the bin follows the pointer instead of
    // springing after it. At other times it animates only when the target really moved.
    if (m_dragging)
        m_height->setValue(target);
    else if (m_height->target() != target)
        m_height->animateTo(target, Ds4ReduceMotion::spring(Ds4Environment::instance().reducedMotion()));
    // The open test is the same as in the animator callback and in rebuild: the bin counts as open
    // while it is visible or while the animated height is still above the closed height plus half
    // a pixel.
    const bool open = m_context.layout.state().isMediaBinVisible || m_height->value() > kMediaBinClosedHeight + 0.5;
    if (open != m_openLayout || signature() != m_built)
        rebuild();
    updateGeometry();
}

void Ds4MediaBin::rebuild()
{
    m_openLayout = m_context.layout.state().isMediaBinVisible || m_height->value() > kMediaBinClosedHeight + 0.5;
    // The old content is hidden at once and deleted later, because this can run from inside a
    // signal sent by one of its own widgets.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    if (m_openLayout)
        buildOpen();
    else
        buildClosed();
    // The signature is taken after building, so it holds exactly the state the new content was
    // built from.
    m_built = signature();
}

QList<QWidget *> Ds4MediaBin::mediaTiles() const
{
    QList<QWidget *> out;
    if (!m_content)
        return out;
    // Only visible tiles under the current content are returned. Tiles are found by their object
    // name prefix.
    for (QWidget *w : m_content->findChildren<QWidget *>())
        if (w->objectName().startsWith(u"ds4-media-tile-") && !w->isHidden())
            out << w;
    return out;
}

namespace {

Ds4IconButton *toggleButton(core::AppLayoutController &layout)
{
    const bool open = layout.state().isMediaBinVisible;
    // Shows a down chevron when the bin is open and a thumbnails glyph when it is closed. The
    // accessible description gives the same state in words.
    auto *toggle = new Ds4IconButton(open ? Ds4Glyph::chevronDown : Ds4Glyph::thumbnails, QStringLiteral("Media bin"));
    toggle->setObjectName(QStringLiteral("ds4-media-bin-toggle"));
    toggle->setSize(Ds4ControlSize::small);
    toggle->setAccessibleName(QStringLiteral("Media bin"));
    toggle->setAccessibleDescription(open ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    core::AppLayoutController *l = &layout;
    toggle->setOnTap([l] { l->toggleMediaBin(); });
    return toggle;
}

} // namespace

void Ds4MediaBin::buildClosed()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    ds4SetLayoutMetrics(row, {8, 0, 12, 0}, 8);
    row->addWidget(toggleButton(m_context.layout));
    const ShellMediaSession &m = *m_context.media;
    // The counts summary appears only after media has loaded. Otherwise a stretch takes its place,
    // which keeps the up-next labels at the right end.
    if (m.loadStatus() == MediaLoadStatus::ready) {
        const auto &counts = m.activity().state().counts;
        const int templates = m_context.templates ? int(m_context.templates->state().ids.size()) : 0;
        auto *summary = new Ds4Label(
            QStringLiteral("Images %1 · Videos %2 · Templates %3")
                .arg(mediaCountLabel(counts.images), mediaCountLabel(counts.videos), mediaCountLabel(templates)),
            Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
        summary->setObjectName(QStringLiteral("ds4-media-bin-summary"));
        summary->setMinimumWidth(1);
        row->addWidget(summary, 1);
    } else {
        row->addStretch(1);
    }
    const auto &wf = m_context.actions.dependencies().workflow.state();
    const auto upNext =
        upNextLabel(m_context.data.upcomingItems().value, wf.activePlaylistEntryId,
                    wf.activeCollection && wf.activeCollection->kind == live::WorkflowCollectionKind::playlist);
    if (upNext) {
        row->addWidget(
            new Ds4Label(QStringLiteral("Up next"), Ds4FontSpec(Ds4Type::caption, 600), &Ds4Colors::textTertiary));
        auto *name = new Ds4Label(*upNext, Ds4FontSpec(Ds4Type::small, 600), &Ds4Colors::text);
        name->setObjectName(QStringLiteral("ds4-media-bin-up-next"));
        // The up-next name may use at most 40% of the bin's width, and its minimum width of 1 lets
        // it shrink instead of widening the bar.
        name->setMaximumWidth(int(width() * 0.4));
        name->setMinimumWidth(1);
        row->addWidget(name);
    }
    // The handle belonged to the open content, which is now being deleted. Clearing it stops
    // eventFilter from matching a stale pointer.
    m_handle = nullptr;
    m_content = bar;
    m_layout->addWidget(bar, 1);
}

void Ds4MediaBin::buildOpen()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *handle = new ResizeHandle;
    // The bin filters the handle's mouse events itself, and eventFilter turns them into height
    // changes.
    handle->installEventFilter(this);
    m_handle = handle;
    column->addWidget(handle);

    // The tabs appear whenever the template bin has a target. Whether the header shows template
    // actions or media chips depends on which tab is active.
    const bool templatesOffered = m_context.templates && m_context.templates->state().target.has_value();
    const bool templates = showsTemplates();
    auto *header = new QWidget;
    ds4SetFixedHeight(header, kMediaBinHeaderHeight);
    auto *row = new QHBoxLayout(header);
    ds4SetLayoutMetrics(row, {8, 0, 12, 0}, 8);
    row->addWidget(toggleButton(m_context.layout));
    auto *divider = new QWidget;
    divider->setFixedSize(1, ds4PxRound(16));
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ds4ColorsOf(this).separator.color());
    divider->setPalette(pal);
    row->addWidget(divider);
    if (templatesOffered) {
        auto *tabs = new Ds4SegmentedControl({{int(Ds4BinTab::media), QStringLiteral("Media")},
                                              {int(Ds4BinTab::templates), QStringLiteral("Templates")}},
                                             int(m_context.templates->state().tab), Ds4ControlSize::small);
        tabs->setObjectName(QStringLiteral("ds4-bin-tabs"));
        TemplateBinController *t = m_context.templates;
        tabs->onChanged = [t](const QVariant &value) { t->setTab(Ds4BinTab(value.toInt())); };
        row->addWidget(tabs);
    }
    const double headerWidth = width() / ds4Px(1);
    if (templates) {
        row->addStretch(1);
        row->addWidget(new Ds4TemplateBinActions(*m_context.templates, templateBinActionsFit(headerWidth)));
    } else {
        const core::MediaActivityState &a = m_context.media->activity().state();
        const bool known = m_context.media->loadStatus() == MediaLoadStatus::ready;
        auto *chips = new QWidget;
        auto *chipRow = new QHBoxLayout(chips);
        ds4SetLayoutMetrics(chipRow, {}, 4);
        core::MediaActivityController *activity = &m_context.media->activity();
        // Each chip shows its section's count only once loading is done.
        for (MediaActivitySection section : kSections) {
            auto *c = chip(section, section == a.section,
                           known ? std::optional(mediaSectionCount(a.counts, section)) : std::nullopt);
            // Picking a section also clears the selection, so keys chosen in one listing do not
            // carry into another. The filter below does the same when the query changes.
            c->setOnTap([activity, section] {
                activity->setSection(section);
                activity->clearSelection();
            });
            chipRow->addWidget(c);
        }
        auto *chipScroll = new QScrollArea;
        chipScroll->setFrameShape(QFrame::NoFrame);
        chipScroll->setWidgetResizable(true);
        chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chipScroll->viewport()->setAutoFillBackground(false);
        chipScroll->setWidget(chips);
        ds4SetFixedHeight(chipScroll, 26);
        row->addWidget(chipScroll, 1);
        auto *filter = new Ds4SearchField(QStringLiteral("Filter media"), a.query);
        filter->setObjectName(QStringLiteral("ds4-media-bin-filter"));
        // The filter's width comes from what is left of the header after 380 design pixels.
        ds4SetFixedWidth(filter, mediaBinSearchWidth(headerWidth - 380));
        filter->onChanged = [activity](const QString &text) {
            activity->setQuery(text);
            activity->clearSelection();
        };
        row->addWidget(filter);
    }
    Ds4Pressable *import = nullptr;
    // Below 480 design pixels Import becomes an icon-only button. The same 480 cut-off is one of
    // the signature's width bands, so crossing it rebuilds the header.
    if (headerWidth < 480) {
        auto *b = new Ds4IconButton(Ds4Glyph::import, QStringLiteral("Import"));
        b->setSize(Ds4ControlSize::small);
        import = b;
    } else {
        auto *b = new Ds4Button(QStringLiteral("Import"));
        b->setSize(Ds4ControlSize::small);
        b->setIcon(Ds4Glyph::import);
        import = b;
    }
    import->setObjectName(QStringLiteral("ds4-media-bin-import"));
    ShellMediaSession *media = m_context.media;
    import->setOnTap([media] { media->importMedia();
});
row->addWidget(import);
column->addWidget(header);

// The strip under the header follows the active tab: the template strip, or the media strip built
// below.
if (templates)
    column->addWidget(new Ds4TemplateStrip(*m_context.templates), 1);
else
    column->addWidget(buildMediaStrip(), 1);
m_content = content;
m_layout->addWidget(content, 1);
} // namespace tavix::shell

QWidget *Ds4MediaBin::buildMediaStrip()
{
    const ShellMediaSession &m = *m_context.media;
    const core::MediaActivityState &a = m.activity().state();
    ShellMediaSession *media = m_context.media;
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    ds4SetLayoutMetrics(row, {12, 4, 12, 8}, 6);
    auto note = [row](const QString &text) {
        row->addWidget(new Ds4Label(text, Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary));
    };
    // The loading note appears only while there are no items yet. During a reload the existing
    // items stay on screen. A failed load replaces the strip even when items exist.
    if (m.loadStatus() == MediaLoadStatus::loading && a.items.isEmpty()) {
        note(QStringLiteral("Loading media…"));
        row->addStretch(1);
        return strip;
    }
    if (m.loadStatus() == MediaLoadStatus::failed) {
        note(QStringLiteral("Media unavailable"));
        row->addStretch(1);
        return strip;
    }
    const bool target = m.slideTarget().has_value();
    const auto live = m.liveMediaKey();
    // Menu callbacks run later and may outlive the bin, so they hold a guarded pointer and check
    // it before use.
    QPointer<Ds4MediaBin> self(this);
    for (const core::MediaItemRecord &item : a.items) {
        const bool isLive = live && *live == item.mediaKey;
        Ds4MediaTile::Fields f;
        f.picture = new core::Ds4MediaThumbnail(item, 200);
        f.title = item.displayName;
        f.semanticLabel = mediaSemanticLabel(item, isLive, QStringLiteral("live on the media layer"));
        if (isLive)
            f.tally = Ds4Tally::live;
        f.selected = a.selectedKeys.contains(item.mediaKey);
        f.duration = formatMediaDuration(item.durationMs).value_or(QString());
        f.tooltip = mediaTileTooltip(item, target);
        auto *tile = new Ds4MediaTile(f);
        tile->setObjectName(QStringLiteral("ds4-media-tile-") + item.mediaKey);
        const QString key = item.mediaKey;
        // The first click selects and makes the strip again: the double-click
        // gate is kept per media key.
        std::shared_ptr<Ds4DoubleTapGate> &gate = m_gates[key];
        if (!gate)
            gate = std::make_shared<Ds4DoubleTapGate>();
        connect(tile, &Ds4Pressable::tapped, this, [media, key, gate, target, item] {
            // A background is applied only when the gate reports a double tap and a slide target
            // existed when the strip was built. The selection update below runs on every tap.
            if (gate->tap() && target)
                media->actions().setAsBackground(item);
            // A click never removes a key here, Ctrl or Meta only adds.
            core::MediaActivityController &activity = media->activity();
            const bool additive = QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::MetaModifier);
            if (!additive) {
                activity.selectOnly(key);
                return;
            }
            // After selectOnly leaves only the clicked key, toggling each other earlier key turns
            // it back on. For example, with a and b selected, a Ctrl-click on c gives c, then a
            // and b added back.
            QStringList keys = activity.state().selectedKeys;
            if (!keys.contains(key))
                keys << key;
            activity.selectOnly(key);
            for (const QString &k : keys)
                if (k != key)
                    activity.toggleSelection(k);
        });
        // The secondary-tap menu is attached only under the same two conditions showTileMenu uses
        // for its entries, so a tile never opens an empty menu.
        if (target || m.deckSlideCount() > 0)
            tile->onSecondaryTap = [self, item](const QPoint &pos) {
                if (self)
                    self->showTileMenu(item, pos);
            };
        row->addWidget(tile, 0, Qt::AlignTop);
    }
    // The add tile always comes last, after the media tiles or alone when there are none. The
    // empty note then follows it.
    auto *add = new AddMediaTile;
    add->setOnTap([media] { media->importMedia(); });
    row->addWidget(add, 0, Qt::AlignTop);
    if (a.items.isEmpty())
        note(QStringLiteral("No media imported yet"));
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Only the vertical scroll bar is switched off, so a long strip scrolls sideways.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(strip);
    return scroll;
}

void Ds4MediaBin::showTileMenu(const core::MediaItemRecord &item, const QPoint &globalPos)
{
    ShellMediaSession *media = m_context.media;
    enum Choice { background = 1, applyAll = 2 };
    QList<TavixContextMenuEntry> entries;
    // The background entry needs a slide target, and its wording depends on whether that target
    // uses the scripture template. The apply-all entry needs at least one deck slide.
    if (media->slideTarget())
        entries << TavixContextMenuEntry::action(int(background), media->targetsScriptureTemplate()
                                                                      ? QStringLiteral("Use as scripture background")
                                                                      : QStringLiteral("Use as slide background"));
    if (media->deckSlideCount() > 0)
        entries << TavixContextMenuEntry::action(int(applyAll), QStringLiteral("Apply to all slides"));
    if (entries.isEmpty())
        return;
    QPointer<Ds4MediaBin> self(this);
    showTavixContextMenu(this, globalPos, entries, [self, media, item](const QVariant &value) {
        // An invalid value means the menu was closed without a choice.
        if (!self || !value.isValid())
            return;
        if (value.toInt() == background) {
            media->actions().setAsBackground(item);
            return;
        }
        // Applying to every slide asks for confirmation first. The callback checks the guarded
        // pointer again, because the bin may be gone by the time the dialog answers.
        Ds4ConfirmRequest ask;
        ask.title = mediaApplyAllTitle(media->deckSlideCount());
        ask.message = item.displayName + QStringLiteral(" replaces the background on every slide of this "
                                                        "presentation. A slide already on screen changes when you "
                                                        "show the next one.");
        ask.confirmLabel = QStringLiteral("Apply");
        showDs4Confirm(self, ask, [self, media, item](bool confirmed) {
            if (self && confirmed)
                media->actions().applyBackgroundToAllSlides(item);
        });
    });
}

bool Ds4MediaBin::eventFilter(QObject *watched, QEvent *event)
{
    // Only events on the current handle are handled here, and all other watched objects get the
    // default behaviour.
    if (watched != m_handle)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        m_dragging = true;
        m_dragStartY = e->globalPosition().y();
        // The drag starts from the stored height, but never below the open minimum. So a stored
        // height under that minimum grows from the minimum, not from the smaller value.
        m_dragStartHeight = std::max(m_context.layout.state().mediaBinHeight, mediaBinOpenMinimum(showsTemplates()));
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            break;
        auto *e = static_cast<QMouseEvent *>(event);
        // The pointer movement is converted to design pixels, and dragging upward (negative dy)
        // makes the bin taller. For example, a drag that starts at 200 and moves up by 30 asks for
        // 230. The layout controller's change signal then reaches refresh, which sets the height
        // directly while dragging.
        const double dy = (e->globalPosition().y() - m_dragStartY) / ds4Px(1);
        m_context.layout.setMediaBinHeight(m_dragStartHeight - dy);
        return true;
    }
    // Any button release ends the drag, and the event is consumed so the handle does not also
    // react to it.
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavix::shell

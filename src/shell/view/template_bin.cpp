/*
 * Builds the Templates strip and its header actions on top of a TemplateBinController. The strip
 * listens for the controller's changed signal and rebuilds its row of tiles from the controller's
 * state. It skips the rebuild when a signature of everything the tiles display is the same as last
 * time. Each tile sends Apply, Edit, double click and its right-click menu back to controller
 * calls, and every callback holds a QPointer, so a callback that fires after the strip is gone
 * does nothing. The header widget adds a filter field that feeds setFilter, and a New template
 * button sized by the fit it is given.
 */
#include "shell/view/template_bin.h"

#include "core/continue_on.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/dialogs.h"
#include "ds4/live_indicators.h"
#include "ds4/menus.h"
#include "ds4/pressable.h"
#include "ds4/scope.h"
#include "ds4/switch.h"
#include "ds4/text_fields.h"
#include "shell/view/name_dialogs.h"
#include "slides/slide_canvas.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// The slide drawn by the slide painter, or a plain fill without a slide.
class TemplateThumb final : public QWidget {
public:
    // With nullopt (a deck with no slides), only the rounded fill is painted.
    explicit TemplateThumb(std::optional<slides::Slide> slide) : m_slide(std::move(slide))
    {
        setObjectName(QStringLiteral("ds4-template-thumb"));
        // Mouse events pass through to the tile beneath, which handles hover, taps, double clicks
        // and the menu.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        ds4SetFixedSize(this, {146, 82});
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        // Clipping to the 7 px rounded path keeps both the fill and the painted slide inside the
        // rounded corners.
        p.setClipPath(ds4RoundedPath(box, ds4Px(7)));
        p.fillRect(box, ds4ColorsOf(this).fill.color());
        if (!m_slide)
            return;
        // A fresh canvas is set up on every paint and draws the slide in thumbnail mode across the
        // whole box.
        slides::SlideCanvas canvas;
        canvas.slide = *m_slide;
        canvas.mode = slides::SlideCanvasMode::thumbnail;
        canvas.paint(p, box);
    }

private:
    std::optional<slides::Slide> m_slide;
};

// A small button over the thumbnail: "Apply" (accent) or "Edit".
class HoverButton final : public Ds4Pressable {
public:
    HoverButton(const QString &label, bool accent) : m_label(label), m_accent(accent)
    {
        setAccessibleName(label);
        ds4SetFixedHeight(this, 22);
    }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn at half opacity whenever isInteractive() reports false.
        p.setOpacity(isInteractive() ? 1.0 : 0.5);
        // The plain button uses black at alpha 170 so it reads over any thumbnail. Pressing
        // darkens either fill by 15% (darker(115)).
        QColor fill = m_accent ? c.accent.color() : QColor(0, 0, 0, 170);
        if (state.pressed)
            fill = fill.darker(115);
        ds4PaintBox(p, rect(), ds4Px(6), fill);
        ds4PaintText(p, QRectF(rect()).adjusted(ds4Px(8), 0, -ds4Px(8), 0), m_label, ds4Font(Ds4Type::caption, 600),
                     m_accent ? c.onAccent.color() : QColor(Qt::white), Qt::AlignCenter);
    }
    double focusRadius() const override { return 6; }

private:
    QString m_label;
    bool m_accent;
};

// One template: frame with the thumbnail, its name below, the badge and the
// hover actions.
class TemplateTile final : public Ds4Pressable {
public:
    // The tile keeps its own copy of the deck. Its child widgets are the frame, the thumbnail, the
    // badge (only when in use) and the hover action row. All of them are positioned by place().
    TemplateTile(const slides::SlideDeck &deck, bool inUse, bool slideSelected) : m_deck(deck), m_inUse(inUse)
    {
        setObjectName(QStringLiteral("ds4-template-") + deck.id);
        ds4SetFixedSize(this, {152, 112});
        setToolTip(templateTileTooltip(deck.name, slideSelected));
        setAccessibleName(templateAccessibleLabel(deck.name, inUse));
        setAttribute(Qt::WA_Hover);
        m_frame = new QWidget(this);
        m_frame->setObjectName(QStringLiteral("ds4-template-frame"));
        m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Only the deck's first slide is drawn in the thumbnail.
        m_thumb = new TemplateThumb(deck.slides.isEmpty() ? std::nullopt : std::optional(deck.slides.first()));
        m_thumb->setParent(this);
        if (inUse) {
            m_badge = new QWidget(this);
            m_badge->setObjectName(QStringLiteral("ds4-template-in-use"));
            m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The badge paints nothing by itself. The tile filters the badge's Paint events and
            // draws it in eventFilter.
            m_badge->installEventFilter(this);
        }
        m_actions = new QWidget(this);
        m_actions->setObjectName(QStringLiteral("ds4-template-hover-actions"));
        auto *row = new QHBoxLayout(m_actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(ds4PxRound(4));
        apply = new HoverButton(QStringLiteral("Apply"), true);
        apply->setObjectName(QStringLiteral("ds4-template-apply"));
        edit = new HoverButton(QStringLiteral("Edit"), false);
        edit->setObjectName(QStringLiteral("ds4-template-edit"));
        row->addWidget(apply, 1);
        row->addWidget(edit, 1);
        m_actions->hide();
        // The Apply/Edit row is re-evaluated on every press-state change. It shows while the tile
        // is hovered or focused and hides otherwise.
        connect(this, &Ds4Pressable::pressStateChanged, this, [this] {
            const Ds4PressState s = pressState();
            m_actions->setVisible(s.hovered || s.focused);
        });
        // This tap handler does nothing, so a single click neither applies nor edits. Only the
        // hover buttons, the double click and the right click act.
        setOnTap([] {});
        place();
    }

    HoverButton *apply;
    HoverButton *edit;
    std::function<void()> onDoubleClick;
    std::function<void(const QPoint &)> onMenu;
    const slides::SlideDeck &deck() const { return m_deck; }

protected:
    // Lays out in ds4 px: a 3 px pad puts the 146x82 thumbnail inside the 152x88 frame. The badge
    // sits 3 px further in from the thumbnail's corner. The action row sits 3 px above the
    // thumbnail's bottom edge, so at scale 1 it is at y = 3 + 82 - 3 - 22 = 60, is 146 - 6 = 140
    // wide and 22 tall.
    void place()
    {
        const double pad = ds4Px(3);
        const QSizeF thumb(ds4Px(146), ds4Px(82));
        m_frame->setGeometry(QRect(0, 0, ds4PxRound(152), ds4PxRound(88)));
        m_thumb->move(int(pad), int(pad));
        if (m_badge) {
            const QFont font = ds4Font(Ds4Type::micro, 700, 10);
            // The width adds up the same parts eventFilter draws: 6 left pad, 11 icon, 3 gap, the
            // text width and 6 right pad. It is rounded up so the text is not cut off.
            const double w = ds4Px(6) + ds4Px(11) + ds4Px(3) + ds4TextWidth(font, QStringLiteral("IN USE")) + ds4Px(6);
            m_badge->setGeometry(int(pad + ds4Px(3)), int(pad + ds4Px(3)), int(std::ceil(w)), ds4PxRound(16));
        }
        m_actions->setGeometry(int(pad + ds4Px(3)), int(pad + thumb.height() - ds4Px(3) - ds4Px(22)),
                               int(thumb.width() - ds4Px(6)), ds4PxRound(22));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Returning true after drawing consumes the Paint event, so no other painting of the badge
        // follows.
        if (watched == m_badge && event->type() == QEvent::Paint) {
            QPainter p(m_badge);
            p.setRenderHint(QPainter::Antialiasing);
            const Ds4Colors &c = ds4ColorsOf(this);
            ds4PaintBox(p, m_badge->rect(), ds4Px(4), c.accent);
            const double icon = ds4Px(11);
            paintDs4Glyph(p, QRectF(ds4Px(6), (m_badge->height() - icon) / 2, icon, icon), Ds4Glyph::check, Qt::white);
            ds4PaintText(p, QRectF(ds4Px(6) + icon + ds4Px(3), 0, m_badge->width(), m_badge->height()),
                         QStringLiteral("IN USE"), ds4Font(Ds4Type::micro, 700, 10), Qt::white);
            return true;
        }
        return Ds4Pressable::eventFilter(watched, event);
    }
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Scaling about the centre makes the pressed tile shrink evenly toward its middle.
        if (state.pressed) {
            // Shrinks to 0.98 while pressed.
            const QPointF centre = QRectF(rect()).center();
            p.translate(centre);
            p.scale(0.98, 0.98);
            p.translate(-centre);
        }
        const QRectF frame(0, 0, ds4Px(152), ds4Px(88));
        QColor border = c.border.color();
        double stroke = 1;
        // The in-use state takes priority over hover. In use gives a 2 px accent border, hover a 2
        // px strong border, and otherwise the border is 1 px.
        if (m_inUse) {
            border = c.accent.color();
            stroke = 2;
        } else if (state.hovered) {
            border = c.borderStrong.color();
            stroke = 2;
        }
        // Insetting by half the stroke keeps the whole stroke inside the frame rectangle.
        ds4PaintBox(p, frame.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), ds4Px(10), c.surface, border,
                    stroke);
        // The name sits in an 18 px band 6 px below the 88 px frame: 88 + 6 + 18 = 112, the tile's
        // fixed height.
        ds4PaintText(p, QRectF(0, frame.bottom() + ds4Px(6), width(), ds4Px(18)), m_deck.name,
                     ds4Font(Ds4Type::small, 600), c.text.color());
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // A right click opens the menu at the global cursor position and returns before the base
        // press handling runs.
        if (event->button() == Qt::RightButton) {
            if (onMenu)
                onMenu(event->globalPosition().toPoint());
            return;
        }
        Ds4Pressable::mousePressEvent(event);
        // The base class sees the left press first. The double-click callback runs only when the
        // gate's tap() reports true.
        if (event->button() == Qt::LeftButton && m_gate.tap() && onDoubleClick)
            onDoubleClick();
    }
    double focusRadius() const override { return 10; }

private:
    slides::SlideDeck m_deck;
    bool m_inUse;
    QWidget *m_frame;
    QWidget *m_thumb;
    QWidget *m_badge = nullptr;
    QWidget *m_actions;
    Ds4DoubleTapGate m_gate;
};

// The dashed "Save this slide as a template" tile.
class SaveSlideTile final : public Ds4Pressable {
public:
    SaveSlideTile()
    {
        setObjectName(QStringLiteral("ds4-template-save-slide"));
        setAccessibleName(QStringLiteral("Save this slide as a template"));
        // The tile is 152 wide, and its 85.5 height is a fractional ds4 size.
        ds4SetFixedSize(this, {152, 85.5});
    }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isInteractive() ? 1.0 : 0.5);
        if (state.hovered)
            ds4PaintBox(p, rect(), ds4Px(10), c.fillHover);
        ds4PaintDashedBorder(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ds4Px(10), c.borderStrong.color(), 1,
                             ds4Px(6), ds4Px(4));
        const double icon = ds4Px(18);
        const QFont font = ds4Font(Ds4Type::caption, 500);
        const QRectF text(ds4Px(8), 0, width() - ds4Px(16), ds4Px(30));
        // The icon and caption are centred as one block: 18 icon + 4 gap + a 30 text band = 52. At
        // scale 1 in the 85.5 tile, top = (85.5 - 52) / 2 = 16.75.
        const double total = icon + ds4Px(4) + text.height();
        const double top = (height() - total) / 2;
        paintDs4Glyph(p, QRectF((width() - icon) / 2, top, icon, icon), Ds4Glyph::plus, c.textSecondary.color());
        p.setPen(c.textSecondary.color());
        p.setFont(font);
        p.drawText(text.translated(0, top + icon + ds4Px(4)), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("Save this slide as a template"));
    }
    double focusRadius() const override { return 10; }
};

} // namespace

// The tiles sit in a horizontally scrolling area with the vertical bar off. The row has margins
// 12, 4, 12, 12 and 10 px spacing. refresh is connected first and then run once, so the current
// state shows at once.
Ds4TemplateStrip::Ds4TemplateStrip(TemplateBinController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ds4-template-strip"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_row = new QHBoxLayout(content);
    ds4SetLayoutMetrics(m_row, {12, 4, 12, 12}, 10);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(&m_controller, &TemplateBinController::changed, this, &Ds4TemplateStrip::refresh);
    refresh();
}

// Collects row widgets whose object name starts with the template prefix. Spacers and stretches
// carry no widget and are skipped. The empty note's key also has this prefix, so it is returned
// too while shown.
QList<QWidget *> Ds4TemplateStrip::tiles() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_row->count(); ++i)
        if (QWidget *w = m_row->itemAt(i)->widget(); w && w->objectName().startsWith(u"ds4-template-"))
            out << w;
    return out;
}

void Ds4TemplateStrip::refresh()
{
    const TemplateBinState &s = m_controller.state();
    // With no target, the whole strip hides and the row is left as it was.
    if (!s.target) {
        setVisible(false);
        return;
    }
    setVisible(true);
    // Tiles are built from the filtered list, while the empty note further down looks at the
    // unfiltered kept list.
    const QList<slides::SlideDeck> shown = filterTemplates(s.kept, s.filter);
    const bool selected = s.target->selectedSlide().has_value();
    // Made again only when what the tiles show changed.
    QString signature = QStringLiteral("%1|%2|%3|%4")
                            .arg(selected)
                            .arg(s.target->templateId.value_or(QString()))
                            .arg(s.kept.isEmpty())
                            .arg(s.target->selectedSlideId.value_or(QString()));
    // Each shown deck adds its id and a hash of its JSON dump. An edit to a deck's content
    // therefore forces a rebuild even when the ids stay the same.
    for (const slides::SlideDeck &deck : shown)
        signature += u'|' + deck.id + u':' + QString::number(qHash(deck.toJson().dump()));
    if (signature == m_signature)
        return;
    m_signature = signature;
    // Old widgets are hidden at once but destroyed later through the event loop. This way a tile
    // whose own callback led to this refresh is not deleted while that callback is still running.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The save tile is always first. It gets a tap handler only while a slide is selected.
    auto *save = new SaveSlideTile;
    if (selected) {
        QPointer<Ds4TemplateStrip> self(this);
        save->setOnTap([self] {
            // Target and selection are read again at tap time, since the state may have changed
            // after the tile was built.
            if (!self || !self->m_controller.state().target)
                return;
            const auto slide = self->m_controller.state().target->selectedSlide();
            if (!slide)
                return;
            showDs4NameDialog(self, QStringLiteral("Save as a template"),
                              QStringLiteral("Its background and text box looks become a template."),
                              QStringLiteral("Save"), slide->name + QStringLiteral(" template"),
                              [self](std::optional<QString> name) {
                                  // A cancelled dialog (nullopt) or a blank name does nothing.
                                  // Otherwise the name is passed as typed, untrimmed.
                                  if (!self || !name || name->trimmed().isEmpty())
                                      return;
                                  self->m_controller.saveSelectedSlide(*name);
                              });
        });
    }
    m_row->addWidget(save, 0, Qt::AlignTop);
    // The note shows only when the library has no templates at all. A filter that hides every
    // template shows no note.
    if (s.kept.isEmpty()) {
        // With the row's 10 px spacing this makes the 12 px gap.
        ds4AddSpacing(m_row, 2); // with the row's 10 px spacing: the 12 px gap
        auto *note = new Ds4Label(QStringLiteral("No templates yet. Save a slide or make a new one"),
                                  Ds4FontSpec(Ds4Type::small), &Ds4Colors::textSecondary);
        note->setObjectName(QStringLiteral("ds4-template-empty-note"));
        // The 36 px top offset is reduced by the row's 4 px top margin.
        note->setContentsMargins(0, ds4PxRound(36) - ds4PxRound(4), 0, 0);
        m_row->addWidget(note, 0, Qt::AlignTop);
    }
    for (const slides::SlideDeck &deck : shown) {
        // A deck is in use when the target's templateId equals the deck's id. A target without a
        // templateId marks no deck.
        const bool inUse = s.target->templateId && *s.target->templateId == deck.id;
        auto *tile = new TemplateTile(deck, inUse, selected);
        const QString id = deck.id;
        QPointer<Ds4TemplateStrip> self(this);
        // Apply gets a handler only while a slide is selected. Edit is wired for every tile.
        if (selected)
            tile->apply->setOnTap([self, id] {
                if (self)
                    self->m_controller.apply(id);
            });
        tile->edit->setOnTap([self, id] {
            if (self)
                self->m_controller.edit(id);
        });
        // A double click applies only with a selected slide; single clicks never do.
        tile->onDoubleClick = [self, id] {
            // The selection is checked again when the double click happens, not when the tile was
            // built.
            if (self && self->m_controller.state().target && self->m_controller.state().target->selectedSlide())
                self->m_controller.apply(id);
        };
        // The lambda holds its own copy of the deck, so the menu acts on the deck as this tile
        // showed it.
        tile->onMenu = [self, deck](const QPoint &pos) {
            if (self)
                self->showMenu(deck, pos);
        };
        m_row->addWidget(tile, 0, Qt::AlignTop);
    }
    // The trailing stretch keeps the tiles packed to the left when the row is wider than they are.
    m_row->addStretch(1);
}

void Ds4TemplateStrip::showMenu(const slides::SlideDeck &deck, const QPoint &globalPos)
{
    // Without a target no menu opens.
    const auto &target = m_controller.state().target;
    if (!target)
        return;
    QList<TavixContextMenuEntry> entries;
    for (const TemplateMenuItem &item : templateMenuItems(*target)) {
        // A menu item without an action becomes a separator. Every other item becomes an entry
        // whose id is the action's enum value as an int.
        if (!item.action) {
            entries << TavixContextMenuEntry::separator();
            continue;
        }
        auto entry = TavixContextMenuEntry::action(int(*item.action), item.label, false, item.enabled,
                                                   item.danger ? TavixContextMenuActionTone::danger
                                                               : TavixContextMenuActionTone::normal);
        entry.icon = item.icon;
        entries << entry;
    }
    QPointer<Ds4TemplateStrip> self(this);
    showTavixContextMenu(this, globalPos, entries, [self, deck](const QVariant &value) {
        // Nothing chosen, or the strip went away meanwhile: nothing happens.
        if (!self || !value.isValid())
            return;
        // The chosen int is turned back into the TemplateAction it came from.
        self->runAction(TemplateAction(value.toInt()), deck);
    });
}

// Apply, apply to all, use for new slides, edit and duplicate go straight to the controller.
// Rename and remove first open a dialog, and their result callbacks check the QPointer again.
void Ds4TemplateStrip::runAction(TemplateAction action, const slides::SlideDeck &deck)
{
    QPointer<Ds4TemplateStrip> self(this);
    const QString id = deck.id;
    switch (action) {
    case TemplateAction::apply:
        m_controller.apply(id);
        break;
    case TemplateAction::applyAll:
        m_controller.applyToAll(id);
        break;
    case TemplateAction::useForNew:
        m_controller.useForNewSlides(id);
        break;
    case TemplateAction::edit:
        m_controller.edit(id);
        break;
    case TemplateAction::duplicate:
        m_controller.duplicate(id);
        break;
    case TemplateAction::rename:
        showDs4NameDialog(this, QStringLiteral("Rename template"),
                          QStringLiteral("The name shows in the Templates tab."), QStringLiteral("Rename"), deck.name,
                          [self, id](std::optional<QString> name) {
                              // Only a cancel is ignored here; any other name is passed as given.
                              if (self && name)
                                  self->m_controller.rename(id, *name);
                          });
        break;
    case TemplateAction::remove: {
        Ds4ConfirmRequest ask;
        ask.title = QStringLiteral("Delete “") + deck.name + QStringLiteral("”?");
        ask.message = QStringLiteral("Slides that use it keep their look, but stop following it.");
        ask.confirmLabel = QStringLiteral("Delete");
        ask.destructive = true;
        // The template is removed only when the destructive confirm is accepted and the strip
        // still exists.
        showDs4Confirm(this, ask, [self, id](bool confirmed) {
            if (self && confirmed)
                self->m_controller.remove(id);
        });
        break;
    }
    }
}

Ds4TemplateBinActions::Ds4TemplateBinActions(TemplateBinController &controller, const TemplateBinActionsFit &fit,
                                             QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The lambdas keep a raw pointer to the controller, so it has to outlive these widgets.
    TemplateBinController *c = &controller;
    // With less than 32 px of room there is no filter field. The 6 px spacing and the New button
    // are still added.
    if (fit.filterWidth >= 32) {
        // The field starts with the controller's current filter text.
        auto *filter = new Ds4SearchField(QStringLiteral("Filter templates"), controller.state().filter);
        filter->setObjectName(QStringLiteral("ds4-template-filter"));
        ds4SetFixedWidth(filter, fit.filterWidth);
        filter->onChanged = [c](const QString &text) { c->setFilter(text); };
        row->addWidget(filter);
    }
    ds4AddSpacing(row, 6);
    Ds4Pressable *make = nullptr;
    // In compact mode New is an icon-only plus button. Otherwise it is a labelled button with the
    // same plus icon.
    if (fit.compact) {
        auto *b = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("New template"));
        b->setSize(Ds4ControlSize::small);
        make = b;
    } else {
        auto *b = new Ds4Button(QStringLiteral("New template"));
        b->setSize(Ds4ControlSize::small);
        b->setIcon(Ds4Glyph::plus);
        make = b;
    }
    make->setObjectName(QStringLiteral("ds4-template-new"));
    make->setOnTap([c] { c->newTemplate(); });
    row->addWidget(make);
}

} // namespace tavix::shell

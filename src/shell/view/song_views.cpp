/*
 * Builds the song editing widgets: a plain-text words editor, a side panel for details, sections
 * and arrangements, a pop-up that picks the open song's arrangement, and a surface that puts the
 * words editor beside the panel. The words editor and the panel share one SongEditorController and
 * both listen to its changed signal. The words editor pushes each edit through editText and calls
 * flush when it is destroyed. The panel writes each change through its own controller call and
 * rebuilds its whole widget column only when the controller's song differs from the one it last
 * showed. The picker reads ActiveSongController state and hands the chosen arrangement to
 * SongArrangementController.
 */
#include "shell/view/song_views.h"

#include "core/continue_on.h"
#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/color_values.h"
#include "ds4/color_well.h"
#include "ds4/menus.h"
#include "ds4/rows.h"
#include "ds4/scope.h"
#include "ds4/settings_form.h"
#include "ds4/text_fields.h"
#include "ds4/theme.h"
#include "songs/active_song.h"
#include "songs/song_arrangement_controller.h"
#include "songs/song_editor_controller.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <cmath>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

int px(double v)
{
    return int(std::lround(ds4Px(v)));
}

// Creates a word-wrapping caption label, in the secondary text colour unless a role is given.
Ds4Label *caption(const QString &text, Ds4Role role = &Ds4Colors::textSecondary)
{
    auto *l = new Ds4Label(text, Ds4FontSpec(Ds4Type::caption), role);
    l->setWordWrap(true);
    return l;
}

// Creates a medium gray button whose object name is the key; an icon of 0 means the button has no
// icon.
Ds4Button *grayButton(const QString &label, const QString &key, char16_t icon = 0)
{
    auto *b = new Ds4Button(label);
    b->setObjectName(key);
    b->setKind(Ds4ButtonKind::gray);
    b->setSize(Ds4ControlSize::medium);
    if (icon)
        b->setIcon(icon);
    return b;
}

// The 4 x 14 pill in a section's colour.
class ColourPill final : public QWidget {
public:
    explicit ColourPill(const QColor &c) : m_color(c) { setFixedSize(px(4), px(14)); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // A corner radius of 2 on a 4-wide rectangle makes both ends fully round.
        p.drawRoundedRect(QRectF(rect()), px(2), px(2));
    }

private:
    QColor m_color;
};

// Keeps the low 32 bits of the stored value and reads them as ARGB with alpha, which reverses the
// c.rgba() conversion used when a section is recoloured.
QColor argb(std::int64_t v)
{
    return QColor::fromRgba(QRgb(std::uint32_t(v)));
}

} // namespace

// ---- words editor ----

Ds4SongWordsEditor::Ds4SongWordsEditor(songs::SongEditorController &controller, const QString &deckId, QWidget *parent)
    : QWidget(parent), m_controller(&controller)
{
    setObjectName(QStringLiteral("ds4-song-words"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(16), px(16), px(16), px(16));
    column->setSpacing(0);
    column->addWidget(new Ds4SectionLabel(QStringLiteral("Words")));
    column->addSpacing(px(4));
    column->addWidget(
        caption(QStringLiteral("[Chorus] on its own line starts a section; a blank line starts a new slide.")));
    column->addSpacing(px(8));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ds4-song-words-box"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(px(12), px(12), px(12), px(12));
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("ds4-song-words-field"));
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setFont(ds4Font(Ds4Type::body, 400, 13));
    // With the viewport and the field background transparent, the rounded box drawn in paintEvent
    // shows behind the text.
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    boxLayout->addWidget(m_field);
    box->installEventFilter(this);
    column->addWidget(box, 1);
    // Whether this hint is visible comes from showBlankHint, which sync reads.
    m_blank = caption(QStringLiteral("Type the words to update the slides."), &Ds4Colors::warningText);
    m_blank->setObjectName(QStringLiteral("ds4-song-words-blank"));
    column->addSpacing(px(8));
    column->addWidget(m_blank);

    // The field is filled before textChanged is connected, so this first fill does not call
    // editText.
    m_field->setPlainText(controller.state().text);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        // m_applying is set while sync writes the controller's text into the field; without this
        // check that write would go back into editText.
        if (m_applying || !m_controller)
            return;
        m_controller->editText(m_field->toPlainText());
    });
    // The connection is made before load, so any change that load reports reaches sync. The sync
    // call after load applies the state either way.
    connect(&controller, &songs::SongEditorController::changed, this, &Ds4SongWordsEditor::sync);
    controller.load(deckId);
    sync();
}

Ds4SongWordsEditor::~Ds4SongWordsEditor()
{
    // Leaving words mode or closing the editor applies the words.
    if (m_controller)
        m_controller->flush();
}

// Mirrors the controller state into the widgets. The field is rewritten only when its text
// differs, so ordinary typing, where the two texts already match, keeps the cursor and the undo
// history. setPlainText clears the undo history.
void Ds4SongWordsEditor::sync()
{
    if (!m_controller)
        return;
    const songs::SongEditorState &s = m_controller->state();
    m_blank->setVisible(s.showBlankHint);
    if (s.text != m_field->toPlainText()) {
        m_applying = true;
        // The cursor position is restored after the rewrite and clamped to the new length: a
        // cursor at 120 in a text that shrank to 80 characters lands at 80.
        const int cursor = m_field->textCursor().position();
        m_field->setPlainText(s.text);
        QTextCursor c = m_field->textCursor();
        c.setPosition(std::min(cursor, int(s.text.size())));
        m_field->setTextCursor(c);
        m_applying = false;
    }
}

void Ds4SongWordsEditor::paintEvent(QPaintEvent *)
{
    const Ds4Colors &c = ds4ColorsOf(this);
    // The field's text follows the appearance (light, dark, booth).
    QPalette palette = m_field->palette();
    // The palette is changed only when the text colour differs, so repeated paints do not keep
    // calling setPalette, which would schedule yet another repaint.
    if (palette.color(QPalette::Text) != c.text.color()) {
        palette.setColor(QPalette::Text, c.text.color());
        palette.setColor(QPalette::PlaceholderText, c.textTertiary.color());
        m_field->setPalette(palette);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), c.canvas.color());
    // The box is a direct child, so its geometry is in this widget's coordinates. The half-pixel
    // inset keeps the 1 px border sharp and inside the box.
    if (QWidget *box = findChild<QWidget *>(QStringLiteral("ds4-song-words-box"))) {
        p.setPen(QPen(c.border.color(), 1));
        p.setBrush(c.surface.color());
        p.drawRoundedRect(QRectF(box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
    }
}

// ---- song panel ----

Ds4SongPanel::Ds4SongPanel(songs::SongEditorController &controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("ds4-song-panel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_body = new QWidget;
    m_body->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_body);
    m_column->setContentsMargins(px(16), px(16), px(16), px(16));
    m_column->setSpacing(0);
    scroll->setWidget(m_body);
    outer->addWidget(scroll);
    connect(&controller, &songs::SongEditorController::changed, this, [this] {
        // The panel rebuilds only when the song value changes. Controller changes that leave the
        // song equal to the one shown keep the existing fields and their focus.
        if (m_shownSong != m_controller.state().song)
            rebuild();
    });
    rebuild();
}

std::optional<songs::SongArrangement> Ds4SongPanel::shownArrangement() const
{
    const songs::Song &song = m_controller.state().song;
    // m_selected may name an arrangement that no longer exists; arrangementById then finds nothing
    // and the next fallback is tried. The result is empty only when the default lookup fails and
    // the song has no arrangements.
    if (const auto a = song.arrangementById(m_selected))
        return a;
    if (const auto a = song.arrangementById(song.defaultArrangementId))
        return a;
    if (!song.arrangements.isEmpty())
        return song.arrangements.first();
    return std::nullopt;
}

void Ds4SongPanel::rebuild()
{
    // Copies the song, so the build below works from a single snapshot even if a callback changes
    // the controller.
    const songs::Song song = m_controller.state().song;
    m_shownSong = song;
    // Empties the column. Widgets are destroyed with deleteLater, so a row or button whose tap
    // started this rebuild is not deleted while its own handler is still running.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Callbacks capture this QPointer and a raw controller pointer instead of this. Handlers that
    // may run after the panel is gone check self first.
    QPointer<Ds4SongPanel> self(this);
    songs::SongEditorController *controller = &m_controller;

    m_column->addWidget(new Ds4SectionLabel(QStringLiteral("Song details")));
    m_column->addSpacing(px(8));
    using Field = QString songs::SongDetails::*;
    // Each entry pairs an object name, a label and a pointer to a SongDetails member, so one loop
    // builds all six detail fields.
    const struct {
        const char *key;
        const char *label;
        Field field;
    } details[] = {
        {"ds4-song-detail-artist", "Artist", &songs::SongDetails::artist},
        {"ds4-song-detail-author", "Author", &songs::SongDetails::author},
        {"ds4-song-detail-publisher", "Publisher", &songs::SongDetails::publisher},
        {"ds4-song-detail-year", "Year", &songs::SongDetails::copyrightYear},
        {"ds4-song-detail-ccli", "CCLI song number", &songs::SongDetails::ccliNumber},
        {"ds4-song-detail-notes", "Notes", &songs::SongDetails::notes},
    };
    for (const auto &d : details) {
        m_column->addWidget(caption(QString::fromUtf8(d.label), &Ds4Colors::text));
        m_column->addSpacing(px(4));
        auto *field = new Ds4CommitField(song.details.*(d.field));
        field->setObjectName(QString::fromUtf8(d.key));
        const Field member = d.field;
        // Reads the controller's current details when the value is committed, not the rebuild
        // snapshot, so committing one field does not revert another committed since the last
        // rebuild. The value is trimmed before it is stored.
        field->onCommit = [controller, member](const QString &value) {
            songs::SongDetails next = controller->state().song.details;
            next.*member = value.trimmed();
            controller->updateDetails(next);
        };
        m_column->addWidget(field);
        m_column->addSpacing(px(8));
    }

    m_column->addSpacing(px(8));
    m_column->addWidget(new Ds4SectionLabel(QStringLiteral("Sections")));
    m_column->addSpacing(px(6));
    if (song.sections.isEmpty())
        m_column->addWidget(caption(QStringLiteral("Start a line with [Verse 1] or [Chorus] in Words.")));
    for (const songs::SongSection &section : song.sections) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("ds4-song-section-") + section.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(px(8));
        auto *well = new Ds4ColorWell(argb(section.color));
        well->setSwatchOnly(true);
        well->setCompact(true);
        well->setSwatches(sectionColorSwatches());
        well->setAccessibleName(section.name + QStringLiteral(" colour"));
        const QString id = section.id;
        // The picked colour, alpha included, is stored as the int64 of its QRgb value.
        well->onChanged = [controller, id](const QColor &c) { controller->recolorSection(id, std::int64_t(c.rgba())); };
        h->addWidget(well);
        auto *name = new Ds4CommitField(section.name);
        name->setObjectName(QStringLiteral("ds4-song-section-name-") + section.id);
        name->onCommit = [controller, id](const QString &value) { controller->renameSection(id, value); };
        h->addWidget(name, 1);
        m_column->addWidget(row);
        m_column->addSpacing(px(6));
    }

    m_column->addSpacing(px(10));
    m_column->addWidget(new Ds4SectionLabel(QStringLiteral("Arrangements")));
    m_column->addSpacing(px(6));
    // Computed once so that exactly the shown arrangement's row is marked as selected.
    const auto shown = shownArrangement();
    for (const songs::SongArrangement &a : song.arrangements) {
        auto *content = new QWidget;
        auto *h = new QHBoxLayout(content);
        h->setContentsMargins(0, 0, 0, 0);
        auto *name = new Ds4Label(a.name, Ds4FontSpec(Ds4Type::body), &Ds4Colors::text);
        name->setObjectName(QStringLiteral("ds4-song-arrangement-title-") + a.id);
        name->setMinimumWidth(px(40));
        name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        h->addWidget(name, 1);
        if (song.defaultArrangementId == a.id) {
            auto *check = new Ds4Label(QStringLiteral("✓"), Ds4FontSpec(Ds4Type::body, 600), &Ds4Colors::accent);
            check->setObjectName(QStringLiteral("ds4-song-arrangement-default-mark"));
            h->addWidget(check);
        }
        auto *row = new Ds4SelectableRow(content, 28, 6, QMargins(px(8), 0, px(8), 0));
        row->setObjectName(QStringLiteral("ds4-song-arrangement-") + a.id);
        row->setSelected(shown && shown->id == a.id);
        const QString id = a.id;
        // A tap changes only this panel's local selection and rebuilds the column; nothing is sent
        // to the controller.
        row->onTap = [self, id] {
            if (!self)
                return;
            self->m_selected = id;
            self->rebuild();
        };
        m_column->addWidget(row);
    }
    m_column->addSpacing(px(8));
    auto *add =
        grayButton(QStringLiteral("New arrangement"), QStringLiteral("ds4-song-arrangement-new"), Ds4Glyph::plus);
    add->setOnTap([self, controller] {
        // Names the new arrangement by count plus one: with two existing arrangements it becomes
        // "Arrangement 3".
        const QString name = QStringLiteral("Arrangement %1").arg(controller->state().song.arrangements.size() + 1);
        core::continueOn(self.data(), controller->addArrangement(name), [self](QFuture<QString> done) {
            // QFuture::result rethrows a stored exception. The catch drops it, so a failed add
            // leaves the selection unchanged; on success the new arrangement is selected and the
            // column rebuilt.
            try {
                const QString id = done.result();
                if (self) {
                    self->m_selected = id;
                    self->rebuild();
                }
            } catch (const std::exception &) {
            }
        });
    });
    m_column->addWidget(add, 0, Qt::AlignLeft);

    // The editor for the shown arrangement appears only when there is one to show.
    if (shown) {
        const QString id = shown->id;
        m_column->addSpacing(px(12));
        m_column->addWidget(caption(QStringLiteral("Name"), &Ds4Colors::text));
        m_column->addSpacing(px(4));
        auto *name = new Ds4CommitField(shown->name);
        name->setObjectName(QStringLiteral("ds4-song-arrangement-name-") + id);
        name->onCommit = [controller, id](const QString &value) { controller->renameArrangement(id, value); };
        m_column->addWidget(name);
        m_column->addSpacing(px(12));
        // Each button handler captures this copy of the order and sends a whole new list built
        // from it. The rebuild that follows the controller change refreshes the copy.
        const QStringList order = shown->sectionIds;
        for (int i = 0; i < order.size(); ++i) {
            // An arrangement may list an id that has no matching section; such a row gets a gray
            // pill and the text "Missing section".
            const songs::SongSection *section = song.sectionById(order.at(i));
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("ds4-song-order-%1").arg(i));
            row->setFixedHeight(px(28));
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(px(8));
            h->addWidget(new ColourPill(section ? argb(section->color) : QColor(Qt::gray)));
            auto *label = new Ds4Label(section ? section->name : QStringLiteral("Missing section"),
                                       Ds4FontSpec(Ds4Type::body), &Ds4Colors::text);
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            h->addWidget(label, 1);
            auto *up = new Ds4IconButton(Ds4Glyph::previous, QStringLiteral("Move up"));
            up->setObjectName(QStringLiteral("ds4-song-order-up-%1").arg(i));
            up->setSize(Ds4ControlSize::small);
            // The first row cannot move up; the handler repeats the check. Otherwise the item
            // swaps with the one before it: [A, B, C] with i = 2 gives [A, C, B].
            up->setEnabled(i > 0);
            up->setOnTap([controller, id, order, i] {
                if (i == 0)
                    return;
                QStringList next = order;
                next.swapItemsAt(i, i - 1);
                controller->setArrangementSections(id, next);
            });
            h->addWidget(up);
            auto *remove = new Ds4IconButton(Ds4Glyph::close, QStringLiteral("Remove"));
            remove->setObjectName(QStringLiteral("ds4-song-order-remove-%1").arg(i));
            remove->setSize(Ds4ControlSize::small);
            remove->setOnTap([controller, id, order, i] {
                QStringList next = order;
                // Removes only this position, so a section listed twice loses just this one
                // occurrence: [V, C, V] with i = 2 gives [V, C].
                next.removeAt(i);
                controller->setArrangementSections(id, next);
            });
            h->addWidget(remove);
            m_column->addWidget(row);
        }
        m_column->addSpacing(px(8));
        auto *addSection =
            grayButton(QStringLiteral("Add section"), QStringLiteral("ds4-song-order-add"), Ds4Glyph::plus);
        // With no sections there is nothing to offer in the menu, so the button is disabled.
        addSection->setEnabled(!song.sections.isEmpty());
        addSection->setOnTap([controller, id, order, addSection, song] {
            QList<TavixContextMenuEntry> entries;
            // The menu lists every section, including ones already in the order, so a section can
            // be appended more than once. The menu opens below the button's bottom-left corner.
            for (const songs::SongSection &s : song.sections)
                entries.append(TavixContextMenuEntry::action(s.id, s.name));
            showTavixContextMenu(addSection, addSection->mapToGlobal(QPoint(0, addSection->QWidget::height())), entries,
                                 [controller, id, order](const QVariant &v) {
                                     // An invalid value leaves the order untouched.
                                     if (!v.isValid())
                                         return;
                                     QStringList next = order;
                                     next.append(v.toString());
                                     controller->setArrangementSections(id, next);
                                 });
        });
        m_column->addWidget(addSection, 0, Qt::AlignLeft);
        m_column->addSpacing(px(8));
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(px(8));
        const bool isDefault = song.defaultArrangementId == id;
        auto *setDefault = grayButton(isDefault ? QStringLiteral("Default ✓") : QStringLiteral("Set as default"),
                                      QStringLiteral("ds4-song-arrangement-default"));
        setDefault->setOnTap([controller, id, isDefault] {
            // The button toggles: if this arrangement is already the default, the default is
            // cleared with nullopt; otherwise this one becomes the default.
            controller->setDefaultArrangement(isDefault ? std::nullopt : std::optional<QString>(id));
        });
        buttons->addWidget(setDefault);
        auto *remove = grayButton(QStringLiteral("Delete"), QStringLiteral("ds4-song-arrangement-delete"));
        remove->setOnTap([controller, id] { controller->deleteArrangement(id); });
        buttons->addWidget(remove);
        buttons->addStretch(1);
        m_column->addLayout(buttons);
    }
    // The trailing stretch keeps the content pinned to the top of the scroll area.
    m_column->addStretch(1);
}

void Ds4SongPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).surface.color());
}

// ---- arrangement picker ----

Ds4ArrangementPicker::Ds4ArrangementPicker(const songs::ActiveSongController &song,
                                           songs::SongArrangementController &arrangement, QWidget *parent)
    : QWidget(parent), m_song(song), m_arrangement(arrangement)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The pop-up callback gets a done function to call when the menu interaction ends. It is
    // called at once when there is no song or when no menu route is returned.
    m_button = new Ds4PopUpButton(QString(), [this](Ds4PopUpButton *button, std::function<void()> done) {
        const songs::ActiveSongState &s = m_song.state();
        if (!s.song) {
            done();
            return;
        }
        // The first choice, an empty string, stands for the master order; each arrangement follows
        // by id, and names maps ids to the text shown.
        QList<QVariant> choices{QString()};
        QHash<QString, QString> names;
        for (const songs::SongArrangement &a : s.song->arrangements) {
            choices.append(a.id);
            names.insert(a.id, a.name);
        }
        // The stored arrangement id is used only if it still names an existing arrangement;
        // otherwise the empty master-order choice is marked current.
        const QString current = s.song->arrangementById(s.arrangementId) ? *s.arrangementId : QString();
        QPointer<Ds4ArrangementPicker> self(this);
        auto *route = showDs4PopUpMenu(
            button,
            [names](const QVariant &v) {
                return v.toString().isEmpty() ? QStringLiteral("Master order") : names.value(v.toString());
            },
            current, choices,
            [self](const QVariant &v) {
                if (!self || !v.isValid())
                    return;
                const QString id = v.toString();
                // Choosing the empty master-order entry clears the arrangement with nullopt.
                self->m_arrangement.setArrangement(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
            });
        if (route)
            connect(route, &QObject::destroyed, button, [done] { done(); });
        else
            done();
    });
    m_button->setObjectName(QStringLiteral("ds4-arrangement-picker"));
    m_button->setSize(Ds4ControlSize::medium);
    row->addWidget(m_button);
    connect(&song, &songs::ActiveSongController::changed, this, &Ds4ArrangementPicker::refresh);
    refresh();
}

QString Ds4ArrangementPicker::label() const
{
    const songs::ActiveSongState &s = m_song.state();
    const auto current = s.song ? s.song->arrangementById(s.arrangementId) : std::nullopt;
    // Falls back to "Master order" when no song is open or the stored id matches no arrangement.
    return QStringLiteral("Arrangement: ") + (current ? current->name : QStringLiteral("Master order"));
}

QSize Ds4ArrangementPicker::sizeHint() const
{
    // Reports a zero size only when the widget has been explicitly hidden, so a layout reserves no
    // space for a hidden picker.
    return isVisible() || !isHidden() ? m_button->sizeHint() : QSize(0, 0);
}

void Ds4ArrangementPicker::refresh()
{
    const songs::ActiveSongState &s = m_song.state();
    // The picker is shown only for an open song that has at least one arrangement; the label is
    // updated only then.
    const bool shown = s.song && !s.song->arrangements.isEmpty();
    setVisible(shown);
    if (shown)
        m_button->setLabel(label());
}

// ---- editor surface ----

TavixSongEditorSurface::TavixSongEditorSurface(songs::SongEditorController &controller, const QString &deckId,
                                               const QString &title, std::function<void()> onDone, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tavix-song-editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(px(16), px(10), px(12), px(10));
    auto *name = new Ds4Label(title, Ds4FontSpec(Ds4Type::title2), &Ds4Colors::text);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(name, 1);
    auto *done = new Ds4Button(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("tavix-shell-close-editor"));
    done->setKind(Ds4ButtonKind::prominent);
    done->setOnTap(std::move(onDone));
    header->addWidget(done);
    column->addLayout(header);
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    // The words editor is built first, and its constructor calls load, so the panel's first
    // rebuild runs after load has been called.
    m_words = new Ds4SongWordsEditor(controller, deckId);
    body->addWidget(m_words, 1);
    m_panel = new Ds4SongPanel(controller);
    // The panel has a fixed 320 scaled pixels, and the words editor, with stretch 1, takes the
    // rest of the width.
    m_panel->setFixedWidth(px(320));
    body->addWidget(m_panel);
    column->addLayout(body, 1);
}

void TavixSongEditorSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).canvas.color());
}

} // namespace tavix::shell

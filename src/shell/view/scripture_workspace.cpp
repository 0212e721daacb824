/*
 * Builds the Scripture page's widgets and wires them to a ScriptureSession. Ds4ScriptureWorkspace
 * (reference field, status line, passage card, slide plan, footer with template bar) and
 * Ds4ScriptureSidebar (Bibles, recents, books with chapter chips) hold no session state of their
 * own. They take an Inputs value through setInputs and report clicks through std::function
 * callbacks. TavixScriptureWorkspaceShell and TavixScriptureSidebar build those Inputs from the
 * session on every ScriptureSession::changed and route the callbacks to the lookup, actions,
 * templates and settings. Reference typing is debounced before the lookup sees it, and the views
 * rebuild only the parts whose inputs changed.
 */
#include "shell/view/scripture_workspace.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/choice_controls.h"
#include "ds4/dialogs.h"
#include "ds4/empty_state.h"
#include "ds4/live_indicators.h"
#include "ds4/menus.h"
#include "ds4/rows.h"
#include "ds4/scope.h"
#include "ds4/switch.h"
#include "ds4/text_fields.h"
#include "ds4/theme.h"
#include "ds4/tiles.h"
#include "live/media_activity_actions.h"
#include "live/presentation_runtime.h"
#include "live/service_transport.h"
#include "live/service_workflow.h"
#include "scripture/scripture_slide_generator.h"
#include "settings/setup_pages.h"
#include "shell/scripture_session.h"
#include "shell/shell_actions.h"
#include "shell/show_workspace_model.h"
#include "shell/view/name_dialogs.h"
#include "shell/view/show_workspace.h"
#include "slides/slide_templates.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <cmath>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// Rounds the scaled value to whole pixels; every fixed size and margin in this file goes through
// it.
int px(double v)
{
    return int(std::lround(ds4Px(v)));
}

Ds4Label *label(const QString &text, const Ds4TextStyle &style, Ds4Role role, int weight = 0, double size = 0)
{
    return new Ds4Label(text, Ds4FontSpec(style, weight, size), role);
}

// A one-pixel separator line across its parent.
class Hairline final : public QWidget {
public:
    // The height is a raw 1 px, not scaled through px, so the line stays one device-independent
    // pixel thick; the width comes from the parent layout.
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), ds4ColorsOf(this).separator.color());
    }
};

// A glyph drawn at a fixed size in a role's colour.
class GlyphView final : public QWidget {
public:
    // Ds4Role is a pointer to a Ds4Colors member, so the colour is looked up from the current
    // theme at each paint rather than fixed here.
    GlyphView(char16_t glyph, double size, Ds4Role role) : m_glyph(glyph), m_role(role)
    {
        setFixedSize(px(size), px(size));
    }
    void setGlyph(char16_t glyph, Ds4Role role)
    {
        m_glyph = glyph;
        m_role = role;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintDs4Glyph(p, rect(), m_glyph, (ds4ColorsOf(this).*m_role).color());
    }

private:
    char16_t m_glyph;
    Ds4Role m_role;
};

// The reference field: a 44 px capsule with the scripture glyph, the editor
// and the clear button; 2 px accent border while focused.
class ReferenceField final : public QWidget {
public:
    // editor and clear are public so the workspace can connect to them directly after
    // construction.
    ReferenceField()
    {
        setObjectName(QStringLiteral("ds4-scripture-reference"));
        setFixedHeight(px(44));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(px(14), 0, px(8), 0);
        row->setSpacing(px(8));
        row->addWidget(new GlyphView(Ds4Glyph::scripture, 20, &Ds4Colors::textSecondary));
        editor = new Ds4Editor;
        editor->setObjectName(QStringLiteral("ds4-scripture-reference-editor"));
        editor->setFont(ds4Font(Ds4Type::title1, 600, 22));
        editor->setPlaceholderText(QStringLiteral("John 3:16, Psalm 23, Romans 8:28-39"));
        // paintEvent reads the editor's focus, so any focus change must repaint the capsule to
        // swap between the 1 px border and the 2 px accent border.
        editor->onFocusChange = [this](bool) { update(); };
        row->addWidget(editor, 1);
        clear = new Ds4IconButton(Ds4Glyph::close, QStringLiteral("Clear reference"));
        clear->setObjectName(QStringLiteral("ds4-scripture-reference-clear"));
        clear->setAccessibleName(QStringLiteral("Clear reference"));
        clear->setFixedSize(px(28), px(28));
        row->addWidget(clear);
    }
    Ds4Editor *editor;
    Ds4IconButton *clear;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = editor->hasFocus();
        // The rect is inset by half the pen width so the stroke stays inside the widget. Focused
        // at scale 1: 44 px tall, inset 1 px per side, 42 px drawn, radius 21, a full capsule.
        const double w = focused ? 2 : 1;
        p.setPen(QPen(focused ? c.accent.color() : c.border.color(), w));
        p.setBrush(c.surface.color());
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
};

// The passage card: a fold toggle over the verses.
class PassageCard final : public QWidget {
public:
    // The passage is copied into the card so the copy button still works after the workspace's
    // inputs move on.
    explicit PassageCard(const scripture::ScriptureResolvedPassage &passage) : m_passage(passage)
    {
        setObjectName(QStringLiteral("ds4-scripture-passage"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(px(14), px(10), px(14), px(12));
        column->setSpacing(px(10));
        auto *header = new QHBoxLayout;
        header->setSpacing(px(8));
        m_toggle = new Ds4Button(QString());
        m_toggle->setObjectName(QStringLiteral("ds4-scripture-passage-toggle"));
        m_toggle->setKind(Ds4ButtonKind::plainNeutral);
        m_toggle->setSize(Ds4ControlSize::small);
        m_toggle->setIcon(Ds4Glyph::chevronRight);
        m_toggle->setOnTap([this] { setOpen(!m_open); });
        header->addWidget(m_toggle);
        auto *title = label(QStringLiteral("Passage"), Ds4Type::captionStrong, &Ds4Colors::textSecondary);
        title->setAccessibleName(QStringLiteral("Passage"));
        header->addWidget(title);
        header->addWidget(label(passage.request.version, Ds4Type::caption, &Ds4Colors::textSecondary));
        const int n = int(passage.verses.size());
        // Gives "1 verse" for exactly one verse and "N verses" otherwise, including "0 verses".
        header->addWidget(label(QString::number(n) + (n == 1 ? QStringLiteral(" verse") : QStringLiteral(" verses")),
                                Ds4Type::caption, &Ds4Colors::textSecondary));
        header->addStretch(1);
        auto *copy = new Ds4IconButton(Ds4Glyph::data, QStringLiteral("Copy passage"));
        copy->setObjectName(QStringLiteral("ds4-scripture-passage-copy"));
        copy->setSize(Ds4ControlSize::small);
        copy->setOnTap([this] {
            // Copies the reference label, a newline, then the verse text of the whole passage, not
            // just the up to 200 verses shown.
            QApplication::clipboard()->setText(m_passage.referenceLabel() + QLatin1Char('\n') + m_passage.verseText());
        });
        header->addWidget(copy);
        column->addLayout(header);
        m_verses = new QWidget;
        auto *verses = new QVBoxLayout(m_verses);
        verses->setContentsMargins(0, 0, 0, 0);
        verses->setSpacing(px(10));
        // Long chapters are cut at 200 verses in the card; the slides hold all.
        int shown = 0;
        for (const scripture::ScriptureVerse &v : passage.verses) {
            // shown is incremented before the test, so the 201st verse makes it 201 and stops the
            // loop with exactly 200 labels built.
            if (++shown > 200)
                break;
            auto *line = new QLabel;
            line->setTextFormat(Qt::RichText);
            line->setWordWrap(true);
            line->setFont(ds4Font(Ds4Type::body));
            // The label is rich text, so the verse text is HTML-escaped; a "<" in a verse then
            // shows literally instead of starting a tag.
            line->setText(QStringLiteral("<sup style=\"font-family:'SF Mono'; font-weight:600;\">%1</sup> %2")
                              .arg(v.verse)
                              .arg(v.text.toHtmlEscaped()));
            verses->addWidget(line);
        }
        column->addWidget(m_verses);
        // Must run after m_toggle and m_verses exist; cards always start folded, with the matching
        // icon, accessible name and tooltip.
        setOpen(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border.color(), 1));
        p.setBrush(c.surface.color());
        // Inset by half a pixel so the 1 px border falls on whole pixels inside the rect.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
    }

private:
    // The tooltip mirrors the accessible name, so both say what a tap will do next.
    void setOpen(bool open)
    {
        m_open = open;
        m_verses->setVisible(open);
        m_toggle->setIcon(open ? Ds4Glyph::chevronDown : Ds4Glyph::chevronRight);
        m_toggle->setAccessibleName(open ? QStringLiteral("Fold the passage") : QStringLiteral("Show the passage"));
        m_toggle->setToolTip(m_toggle->accessibleName());
    }
    scripture::ScriptureResolvedPassage m_passage;
    Ds4Button *m_toggle;
    QWidget *m_verses;
    bool m_open = false;
};

// A plain row of the rail: version or label, a check or a count.
class RailRow final : public Ds4Pressable {
public:
    RailRow(const QString &title, const QString &subtitle, const QString &trailing, bool checked, bool strong,
            char16_t glyph)
        : m_title(title), m_subtitle(subtitle), m_trailing(trailing), m_checked(checked), m_strong(strong),
          m_glyph(glyph)
    {
        // 28 px for a single line, 40 px when a subtitle such as "Downloading" needs a second
        // line.
        setFixedHeight(px(subtitle.isEmpty() ? 28 : 40));
    }
    QSize sizeHint() const override { return QSize(px(200), height()); }

protected:
    // Lays out from both ends: the left glyph takes 22 px, the right check 20 px and the trailing
    // text its width plus 6 px. The title gets what is left, clamped to zero. At scale 1, a 200 px
    // row with glyph, check and a 20 px count gives x 30, right 146, and a 116 px title.
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (state.hovered || state.pressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(state.pressed ? c.fillPressed.color() : c.surfaceAlt.color());
            p.drawRoundedRect(QRectF(rect()), px(8), px(8));
        }
        double x = px(8);
        if (m_glyph) {
            paintDs4Glyph(p, QRectF(x, (height() - px(14)) / 2.0, px(14), px(14)), m_glyph, c.textSecondary.color());
            x += px(22);
        }
        double right = width() - px(8);
        if (m_checked) {
            paintDs4Glyph(p, QRectF(right - px(14), (height() - px(14)) / 2.0, px(14), px(14)), Ds4Glyph::check,
                          c.accent.color());
            right -= px(20);
        }
        if (!m_trailing.isEmpty()) {
            p.setFont(ds4Font(Ds4Type::caption));
            p.setPen(c.textTertiary.color());
            const int w = p.fontMetrics().horizontalAdvance(m_trailing);
            p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight, m_trailing);
            right -= w + px(6);
        }
        const QFont f = ds4Font(Ds4Type::body, m_strong ? 600 : 400);
        p.setFont(f);
        // Disabled rows, such as Bibles still downloading, draw the title in the tertiary colour.
        p.setPen(isEnabled() ? c.text.color() : c.textTertiary.color());
        // Without a subtitle the title is centred over the full height; with one it takes the top
        // 55% and the subtitle starts at half height.
        const QRectF titleRect(x, 0, std::max(0.0, right - x), m_subtitle.isEmpty() ? height() : height() * 0.55);
        p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(m_title, Qt::ElideRight, int(titleRect.width())));
        if (!m_subtitle.isEmpty()) {
            p.setFont(ds4Font(Ds4Type::caption));
            p.setPen(c.textSecondary.color());
            p.drawText(QRectF(x, height() * 0.5, std::max(0.0, right - x), height() * 0.45),
                       Qt::AlignTop | Qt::AlignLeft, m_subtitle);
        }
    }

private:
    QString m_title, m_subtitle, m_trailing;
    bool m_checked, m_strong;
    char16_t m_glyph;
};

// A chapter chip of the rail.
class ChapterChip final : public Ds4Pressable {
public:
    ChapterChip(int chapter, bool selected) : m_chapter(chapter), m_selected(selected)
    {
        setObjectName(QStringLiteral("ds4-chapter-%1").arg(chapter));
        setAccessibleName(QStringLiteral("Chapter %1").arg(chapter));
        setFixedSize(px(34), px(26));
    }
    QSize sizeHint() const override { return size(); }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Selected chips always take the accent fill; the hover fill shows only on unselected
        // chips.
        p.setBrush(m_selected ? c.accent.color() : state.hovered ? c.fillHover.color() : c.fill.color());
        p.drawRoundedRect(QRectF(rect()), px(6), px(6));
        p.setFont(ds4Font(Ds4Type::small, m_selected ? 600 : 400));
        p.setPen(m_selected ? c.onAccent.color() : c.text.color());
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_chapter));
    }

private:
    int m_chapter;
    bool m_selected;
};

// Lays chips out in rows, wrapping.
class ChipWrap final : public QWidget {
public:
    // Chips are reparented and positioned by hand, with no layout, so heightForWidth is what tells
    // the parent layout how tall the wrap needs to be.
    explicit ChipWrap(const QList<QWidget *> &chips) : m_chips(chips)
    {
        for (QWidget *c : chips)
            c->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return place(w, false); }
    QSize sizeHint() const override { return QSize(px(200), place(px(200), false)); }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // A flow layout. Every row starts 30 px in, and a chip moves to the next row when it would
    // pass w, unless it is first in its row. Chips must already have their size (ChapterChip is
    // fixed). At scale 1 with 34 px chips and w 150, chips sit at x 30, 68 and 106; the fourth
    // wraps to y 30. Returns the total height.
    int place(int w, bool apply) const
    {
        const int gap = px(4), indent = px(30);
        int x = indent, y = 0, rowH = 0;
        for (QWidget *c : m_chips) {
            const QSize s = c->size();
            if (x > indent && x + s.width() > w) {
                x = indent;
                y += rowH + gap;
                rowH = 0;
            }
            if (apply)
                c->move(x, y);
            x += s.width() + gap;
            rowH = std::max(rowH, s.height());
        }
        return y + rowH;
    }
    QList<QWidget *> m_chips;
};

// A pending Bible shows "version · Downloading". Otherwise it shows "version · name", or the bare
// version when there is no name.
QString bibleMenuLabel(const Ds4BibleRow &row)
{
    if (row.pending)
        return row.version + QStringLiteral(" · Downloading");
    return row.name.isEmpty() ? row.version : row.version + QStringLiteral(" · ") + row.name;
}

} // namespace

// ---- template bar ----

namespace {

// The template picker: preview, "Template" over the active name, chevron.
class TemplatePicker final : public Ds4Pressable {
public:
    // The preview becomes a child placed over the left 64×36 area and ignores the mouse, so clicks
    // on it reach the picker's tap.
    TemplatePicker(QWidget *preview, const QString &name) : m_name(name)
    {
        setObjectName(QStringLiteral("ds4-scripture-template"));
        setAccessibleName(QStringLiteral("Template: ") + name);
        setFixedHeight(px(44));
        if (preview) {
            preview->setParent(this);
            preview->setGeometry(px(6), px(4), px(64), px(36));
            preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    // The width is 80 px for the preview area, the name's width held between 60 and 140 px, and 30
    // px for the chevron. A 100 px name gives 210 px at scale 1.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(ds4Font(Ds4Type::small, 600));
        const int text = std::min(px(140), fm.horizontalAdvance(m_name));
        return QSize(px(6 + 64 + 10) + std::max(text, px(60)) + px(30), px(44));
    }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.border.color(), 1));
        p.setBrush(state.hovered ? c.surfaceAlt.color() : c.surface.color());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(10), px(10));
        // x 80 matches the preview area reserved in sizeHint.
        const double x = px(80);
        p.setFont(ds4Font(Ds4Type::micro, 500));
        p.setPen(c.textSecondary.color());
        p.drawText(QRectF(x, px(6), width() - x - px(24), px(14)), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Template"));
        p.setFont(ds4Font(Ds4Type::small, 600));
        p.setPen(c.text.color());
        // The name is elided to at most 140 px or whatever remains before the chevron, whichever
        // is less.
        const double w = std::min<double>(px(140), width() - x - px(24));
        p.drawText(QRectF(x, px(20), w, px(18)), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_name, Qt::ElideRight, int(w)));
        paintDs4Glyph(p, QRectF(width() - px(20), (height() - px(12)) / 2.0, px(12), px(12)), Ds4Glyph::chevronDown,
                      c.textSecondary.color());
    }

private:
    QString m_name;
};

} // namespace

Ds4ScriptureTemplateBar::Ds4ScriptureTemplateBar(const QList<Ds4ScriptureTemplateRow> &rows, const QString &activeId,
                                                 QWidget *preview, QWidget *parent)
    : QWidget(parent), m_rows(rows), m_activeId(activeId)
{
    setObjectName(QStringLiteral("ds4-scripture-template-bar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    // Shows the literal "Template" only when there are no rows at all, since activeRow otherwise
    // falls back to the first row.
    const auto active = activeRow();
    auto *picker = new TemplatePicker(preview, active ? active->name : QStringLiteral("Template"));
    picker->setOnTap([this] { openMenu(); });
    m_picker = picker;
    row->addWidget(picker);
    auto *edit = new Ds4Button(QStringLiteral("Edit template"));
    edit->setObjectName(QStringLiteral("ds4-scripture-edit-template"));
    edit->setKind(Ds4ButtonKind::tinted);
    edit->setSize(Ds4ControlSize::large);
    edit->setIcon(Ds4Glyph::slides);
    edit->setOnTap([this] {
        if (onEdit)
            onEdit();
    });
    row->addWidget(edit);
}

// When activeId matches no row, the first row stands in as active; nullopt comes back only for an
// empty list.
std::optional<Ds4ScriptureTemplateRow> Ds4ScriptureTemplateBar::activeRow() const
{
    for (const auto &r : m_rows)
        if (r.id == m_activeId)
            return r;
    if (m_rows.isEmpty())
        return std::nullopt;
    return m_rows.first();
}

// Entry values carry the action: "choose:" plus the row id, or "new", "rename" or "delete". The
// active row is checked. Rename and delete are disabled when no row is active or the active one is
// classic.
QList<TavixContextMenuEntry> Ds4ScriptureTemplateBar::menuEntries() const
{
    QList<TavixContextMenuEntry> entries;
    const auto active = activeRow();
    for (const auto &r : m_rows)
        entries.append(
            TavixContextMenuEntry::action(QStringLiteral("choose:") + r.id, r.name, active && r.id == active->id));
    entries.append(TavixContextMenuEntry::separator());
    entries.append(TavixContextMenuEntry::action(QStringLiteral("new"), QStringLiteral("New template")));
    const bool editable = active && !active->isClassic;
    entries.append(TavixContextMenuEntry::action(QStringLiteral("rename"), QStringLiteral("Rename…"), false, editable));
    entries.append(TavixContextMenuEntry::action(QStringLiteral("delete"), QStringLiteral("Delete"), false, editable,
                                                 TavixContextMenuActionTone::danger));
    return entries;
}

void Ds4ScriptureTemplateBar::openMenu()
{
    // The menu answers later, and the bar can be replaced and deleted by setTemplateBar meanwhile,
    // so every callback checks the guarded pointer first.
    QPointer<Ds4ScriptureTemplateBar> self(this);
    showTavixContextMenu(
        m_picker, m_picker->mapToGlobal(QPoint(0, m_picker->height())), menuEntries(), [self](const QVariant &v) {
            if (!self)
                return;
            const QString choice = v.toString();
            const auto active = self->activeRow();
            if (choice.startsWith(QStringLiteral("choose:"))) {
                if (self->onChoose)
                    self->onChoose(choice.mid(7));
            } else if (choice == u"new") {
                if (self->onNew)
                    self->onNew();
            } else if (choice == u"rename" && active) {
                // The id is captured now, so the dialog renames the template that was active when
                // the menu was chosen, even if the active one changes meanwhile.
                const QString id = active->id;
                showDs4NameDialog(self, QStringLiteral("Rename template"),
                                  QStringLiteral("The name shows in the Scripture footer."), QStringLiteral("Rename"),
                                  active->name, [self, id](std::optional<QString> name) {
                                      // A cancelled dialog (nullopt) or an empty name renames
                                      // nothing.
                                      if (self && name && !name->isEmpty() && self->onRename)
                                          self->onRename(id, *name);
                                  });
            } else if (choice == u"delete" && active) {
                const QString id = active->id;
                showDs4Confirm(self,
                               {QStringLiteral("Delete “") + active->name + QStringLiteral("”?"),
                                QStringLiteral("Scripture goes back to Classic."), QStringLiteral("Delete"), true},
                               [self, id](bool yes) {
                                   if (self && yes && self->onDelete)
                                       self->onDelete(id);
                               });
            }
        });
}

// ---- workspace ----

Ds4ScriptureWorkspace::Ds4ScriptureWorkspace(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-scripture-workspace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);
    buildReferenceRow(column);
    buildStatus(column);

    auto *content = new QWidget;
    // Two pages: the empty state and the scrolling passage view; refreshContent switches between
    // them.
    m_content = new QStackedLayout(content);
    m_empty =
        Ds4EmptyState::hero(Ds4Glyph::scripture, QStringLiteral("Look up a passage"),
                            QStringLiteral("Type a reference above, or pick a book and chapter in the left rail."));
    m_content->addWidget(m_empty);

    auto *inner = new QWidget;
    m_passageRow = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    m_passageRow->setContentsMargins(px(16), px(12), px(16), px(16));
    m_passageRow->setSpacing(px(16));
    // refreshContent inserts the passage card at index 0 of this column, above the stretch. It
    // finds the slot as item 0 of m_passageRow, so the slot must stay the row's first item.
    auto *cardSlot = new QWidget;
    cardSlot->setObjectName(QStringLiteral("ds4-scripture-card-slot"));
    auto *cardColumn = new QVBoxLayout(cardSlot);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addStretch(1);
    m_passageRow->addWidget(cardSlot, 1, Qt::AlignTop);
    m_planColumn = new QWidget;
    auto *plan = new QVBoxLayout(m_planColumn);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->setSpacing(px(12));
    auto *planHeader = new QHBoxLayout;
    auto *planTitle = label(QStringLiteral("Slide plan"), Ds4Type::captionStrong, &Ds4Colors::text);
    planHeader->addWidget(planTitle);
    planHeader->addStretch(1);
    m_planCount = label(QString(), Ds4Type::caption, &Ds4Colors::textSecondary);
    planHeader->addWidget(m_planCount);
    plan->addLayout(planHeader);
    m_grid = new WorkspaceTileGrid(ds4Px(200));
    plan->addWidget(m_grid);
    plan->addStretch(1);
    m_passageRow->addWidget(m_planColumn, 0, Qt::AlignTop);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so only vertical scrolling happens.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(inner);
    // Both backgrounds stay unfilled so the workspace's own canvas paint shows through.
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    m_passageView = scroll;
    m_content->addWidget(m_passageView);
    column->addWidget(content, 1);

    buildFooter(column);
    // Populates every widget from the default Inputs; setInputs skips its equality check on the
    // call where m_first is still set.
    setInputs(m_in);
}

void Ds4ScriptureWorkspace::buildHeader(QVBoxLayout *column)
{
    auto *header = new QWidget;
    // A QBoxLayout rather than a fixed row so applyBreakpoints can stack it on narrow widths.
    m_headerRow = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerRow->setContentsMargins(px(16), px(12), px(16), px(10));
    m_headerRow->setSpacing(px(12));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(px(2));
    titles->addWidget(label(QStringLiteral("Scripture"), Ds4Type::title2, &Ds4Colors::text));
    m_subtitle = label(QString(), Ds4Type::small, &Ds4Colors::textSecondary);
    titles->addWidget(m_subtitle);
    m_headerRow->addLayout(titles, 1);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(px(8));
    controls->addWidget(label(QStringLiteral("Click does"), Ds4Type::captionStrong, &Ds4Colors::textSecondary));
    m_clickDoes = new Ds4SegmentedControl(
        {{true, QStringLiteral("Live on select")}, {false, QStringLiteral("Preview → Take")}}, false);
    m_clickDoes->setObjectName(QStringLiteral("ds4-scripture-click-does"));
    // Only reports the choice; the subtitle and selection change when new inputs come back through
    // setInputs.
    m_clickDoes->onChanged = [this](const QVariant &v) {
        if (onLiveOnSelectChanged)
            onLiveOnSelectChanged(v.toBool());
    };
    controls->addWidget(m_clickDoes);
    m_headerRow->addLayout(controls);
    column->addWidget(header);
    column->addWidget(new Hairline);
}

void Ds4ScriptureWorkspace::buildReferenceRow(QVBoxLayout *column)
{
    auto *row = new QWidget;
    m_referenceRow = new QBoxLayout(QBoxLayout::LeftToRight, row);
    m_referenceRow->setContentsMargins(px(16), px(14), px(16), px(6));
    m_referenceRow->setSpacing(px(8));
    auto *field = new ReferenceField;
    m_field = field;
    m_editor = field->editor;
    m_clear = field->clear;
    // textEdited fires only for user typing, so only that reaches onReferenceChanged. textChanged
    // also fires for setText, for example from syncField, and only updates the clear button, so
    // text pushed in from the session does not loop back into the lookup.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        if (onReferenceChanged)
            onReferenceChanged(text);
    });
    connect(m_editor, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_clear->setVisible(!text.isEmpty()); });
    // Enter submits the editor's current text at once instead of waiting for the debounce.
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        if (onReferenceSubmitted)
            onReferenceSubmitted(m_editor->text());
    });
    field->clear->setOnTap([this] {
        if (onClearReference)
            onClearReference();
    });
    // Hidden at first because the editor starts empty.
    m_clear->setVisible(false);
    m_referenceRow->addWidget(field, 1);
    m_translation = new Ds4Button(QStringLiteral("Bible"));
    m_translation->setObjectName(QStringLiteral("ds4-scripture-translation"));
    m_translation->setKind(Ds4ButtonKind::gray);
    m_translation->setSize(Ds4ControlSize::large);
    m_translation->setOnTap([this] { openTranslationMenu(); });
    m_referenceRow->addWidget(m_translation, 0, Qt::AlignLeft);
    column->addWidget(row);
}

void Ds4ScriptureWorkspace::buildStatus(QVBoxLayout *column)
{
    auto *status = new QWidget;
    m_statusRow = new QBoxLayout(QBoxLayout::LeftToRight, status);
    m_statusRow->setContentsMargins(px(18), px(4), px(16), px(8));
    m_statusRow->setSpacing(px(4));
    // The status items stay on one line; only the hint moves under them.
    auto *items = new QHBoxLayout;
    items->setSpacing(px(6));
    m_statusCheck = new GlyphView(Ds4Glyph::check, 14, &Ds4Colors::statusOk);
    m_statusCheck->setObjectName(QStringLiteral("ds4-scripture-status-found"));
    items->addWidget(m_statusCheck);
    m_statusMessage = label(QString(), Ds4Type::small, &Ds4Colors::textSecondary);
    m_statusMessage->setObjectName(QStringLiteral("ds4-scripture-status"));
    items->addWidget(m_statusMessage);
    m_statusError = new Ds4ErrorLine;
    m_statusError->setObjectName(QStringLiteral("ds4-scripture-status-error"));
    items->addWidget(m_statusError);
    m_statusDetail = label(QString(), Ds4Type::small, &Ds4Colors::textSecondary);
    items->addWidget(m_statusDetail);
    items->addStretch(1);
    m_statusRow->addLayout(items, 1);
    // The hint sits in m_statusRow beside the items layout, so when the row stacks below 688 units
    // only the hint drops under them.
    m_statusRow->addWidget(
        label(QStringLiteral("Shorthand works too: jn 3 16-17, ps 23 1-3"), Ds4Type::small, &Ds4Colors::textTertiary));
    column->addWidget(status);
}

void Ds4ScriptureWorkspace::buildFooter(QVBoxLayout *column)
{
    column->addWidget(new Hairline);
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("ds4-scripture-footer"));
    footer->setMinimumHeight(px(56));
    m_footerRow = new QBoxLayout(QBoxLayout::LeftToRight, footer);
    m_footerRow->setContentsMargins(px(16), px(12), px(16), px(12));
    m_footerRow->setSpacing(px(12));
    m_footerMessage = new QWidget;
    auto *message = new QHBoxLayout(m_footerMessage);
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(px(8));
    // The info glyph is item 0 of this layout; refreshFooter hides it by that index while a
    // warning shows.
    auto *glyph = new GlyphView(Ds4Glyph::info, 16, &Ds4Colors::textSecondary);
    message->addWidget(glyph);
    m_footerText = label(QString(), Ds4Type::small, &Ds4Colors::textSecondary);
    m_footerText->setObjectName(QStringLiteral("ds4-scripture-footer-text"));
    m_footerText->setWordWrap(true);
    // Caps the footer text at two lines of the small type.
    m_footerText->setMaximumHeight(int(std::ceil(2 * ds4LineHeight(Ds4Type::small))));
    message->addWidget(m_footerText, 1);
    m_footerWarning = new Ds4ErrorLine;
    m_footerWarning->setObjectName(QStringLiteral("ds4-scripture-footer-warning"));
    m_footerWarning->setMaxLines(2);
    message->addWidget(m_footerWarning, 1);
    m_footerRow->addWidget(m_footerMessage, 1);
    m_templateSlot = new QWidget;
    auto *slot = new QHBoxLayout(m_templateSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_footerRow->addWidget(m_templateSlot, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(footer);
}

QLineEdit *Ds4ScriptureWorkspace::referenceEditor() const
{
    return m_editor;
}

// The old bar is deleted later, not at once; its menu callbacks already guard against it
// vanishing. Passing nullptr just removes the old bar.
void Ds4ScriptureWorkspace::setTemplateBar(QWidget *bar)
{
    if (m_templateBar)
        m_templateBar->deleteLater();
    m_templateBar = bar;
    if (bar)
        m_templateSlot->layout()->addWidget(bar);
}

void Ds4ScriptureWorkspace::setInputs(const Inputs &inputs)
{
    // first comes back true only on the first call, so the first call refreshes everything even
    // when the inputs equal the defaults.
    const bool first = std::exchange(m_first, false);
    const Inputs before = m_in;
    m_in = inputs;
    if (!first && before == inputs)
        return;
    m_subtitle->setText(inputs.liveOnSelect ? QStringLiteral("Clicking a slide sends it live")
                                            : QStringLiteral("Nothing reaches the audience until you Take"));
    m_clickDoes->setSelected(inputs.liveOnSelect);
    refreshTranslation();
    refreshStatus();
    // Tiles are rebuilt when the cards change, and also when liveOnSelect or busy change, because
    // makeTile bakes the tooltip and the context menu from those. The passage card is considered
    // only when the passage changed.
    refreshContent(first || before.cards != inputs.cards || before.liveOnSelect != inputs.liveOnSelect ||
                       before.busy != inputs.busy,
                   first || before.passage != inputs.passage);
    refreshFooter();
}

void Ds4ScriptureWorkspace::refreshTranslation()
{
    // Shows "Bible" with no version. Otherwise it shows the version, plus " · " and the name
    // elided to 220 px when a name is known.
    QString text = m_in.version.value_or(QStringLiteral("Bible"));
    if (m_in.version && !m_in.versionName.isEmpty()) {
        const QFontMetrics fm(ds4Font(Ds4Type::body));
        text += QStringLiteral(" · ") + fm.elidedText(m_in.versionName, Qt::ElideRight, px(220));
    }
    m_translation->setLabel(text);
    m_translation->setAccessibleName(
        QStringLiteral("Translation: ") + m_in.version.value_or(QStringLiteral("none")) +
        (m_in.versionName.isEmpty() ? QString() : QStringLiteral(", ") + m_in.versionName));
    // With no Bible rows the translation menu would be empty, so the button is disabled.
    m_translation->setEnabled(!m_in.bibleRows.isEmpty());
}

void Ds4ScriptureWorkspace::refreshStatus()
{
    const Ds4ScriptureStatus &s = m_in.status;
    // The check shows only for found. The plain message shows for working and found, at weight 500
    // when found. The error line gets the message only for a problem and an empty string
    // otherwise.
    m_statusCheck->setVisible(s.kind == Ds4ScriptureStatusKind::found);
    m_statusMessage->setVisible(s.kind == Ds4ScriptureStatusKind::working || s.kind == Ds4ScriptureStatusKind::found);
    m_statusMessage->setTextStyle(Ds4FontSpec(Ds4Type::small, s.kind == Ds4ScriptureStatusKind::found ? 500 : 400));
    m_statusMessage->setText(s.message);
    m_statusError->setMessage(s.kind == Ds4ScriptureStatusKind::problem ? s.message : QString());
    // Detail shows whenever one is given, except in the idle state.
    m_statusDetail->setVisible(s.detail.has_value() && s.kind != Ds4ScriptureStatusKind::idle);
    m_statusDetail->setText(s.detail.value_or(QString()));
}

QWidget *Ds4ScriptureWorkspace::makeTile(const TavixWorkspaceCardData &card, int index)
{
    // Tally values other than live and preview leave the tile's default tally.
    const WorkspaceTileData t = workspaceTileFor(card, index);
    Ds4ThumbnailTile::Fields f;
    f.picture = new WorkspaceSlidePreview(card);
    f.index = t.number;
    f.title = t.title;
    f.semanticLabel = t.semanticLabel;
    if (t.tally == WorkspaceTileTally::live)
        f.tally = Ds4Tally::live;
    else if (t.tally == WorkspaceTileTally::preview)
        f.tally = Ds4Tally::preview;
    f.selected = t.selected;
    f.aspectRatio = t.aspectRatio;
    f.meta = scriptureTileMeta(card.slide);
    f.tooltip = m_in.liveOnSelect ? QStringLiteral("Click to send live. Double-click to edit the template.")
                                  : QStringLiteral("Click to preview. Double-click to edit the template.");
    auto *tile = new Ds4ThumbnailTile(f);
    tile->setObjectName(QStringLiteral("ds4-scripture-tile-") + card.key);
    const QString id = card.slide.id;
    // One gate per slide, kept by the workspace: the first click changes the
    // card's tally, which makes its tile again before the second click.
    std::shared_ptr<Ds4DoubleTapGate> &gate = m_gates[id];
    if (!gate)
        gate = std::make_shared<Ds4DoubleTapGate>();
    QPointer<Ds4ScriptureWorkspace> self(this);
    // The connection's context is the tile, so it ends with the tile. onSlideTap runs first; when
    // the gate reports a double tap, the template editor opens after it, and self is checked again
    // after onSlideTap.
    connect(tile, &Ds4Pressable::tapped, tile, [self, id, gate] {
        if (!self)
            return;
        const bool isDouble = gate->tap();
        if (self->onSlideTap)
            self->onSlideTap(id);
        if (isDouble && self && self->onEditTemplate)
            self->onEditTemplate();
    });
    // The "Save passage as presentation" menu is offered only while no action is busy. A change of
    // busy rebuilds the tiles, so the menu appears and disappears with it.
    if (onCreateSlides && !m_in.busy) {
        tile->onSecondaryTap = [self, tile](const QPoint &pos) {
            if (!self)
                return;
            // The entry's value is ignored, since the menu has one entry.
            showTavixContextMenu(tile, pos,
                                 {TavixContextMenuEntry::action(1, QStringLiteral("Save passage as presentation"))},
                                 [self](const QVariant &) {
                                     if (self && self->onCreateSlides)
                                         self->onCreateSlides();
                                 });
        };
    }
    return tile;
}

void Ds4ScriptureWorkspace::refreshContent(bool cardsChanged, bool passageChanged)
{
    if (!m_in.passage) {
        // A problem builds a new "Nothing found" hero with the status message on each call,
        // replacing the old empty state.
        if (m_in.status.kind == Ds4ScriptureStatusKind::problem) {
            auto *empty =
                Ds4EmptyState::hero(Ds4Glyph::scripture, QStringLiteral("Nothing found"), m_in.status.message);
            m_content->replaceWidget(m_empty, empty);
            m_empty->deleteLater();
            m_empty = empty;
        } else if (m_empty->property("idle").toBool() == false) {
            auto *empty = Ds4EmptyState::hero(
                Ds4Glyph::scripture, QStringLiteral("Look up a passage"),
                QStringLiteral("Type a reference above, or pick a book and chapter in the left rail."));
            empty->setProperty("idle", true);
            m_content->replaceWidget(m_empty, empty);
            m_empty->deleteLater();
            m_empty = empty;
        }
        m_content->setCurrentWidget(m_empty);
        m_grid->setTiles({});
        // m_cardLabel is cleared with the card, so the next passage always builds a fresh card
        // even if it is the same reference.
        if (m_card) {
            m_card->deleteLater();
            m_card = nullptr;
            m_cardLabel.clear();
        }
        return;
    }
    m_content->setCurrentWidget(m_passageView);
    // The key is reference label plus version. Reloading the same passage keeps the card and its
    // open or folded state; changing the version or the reference rebuilds it.
    if (passageChanged && m_cardLabel != m_in.passage->referenceLabel() + m_in.passage->request.version) {
        if (m_card)
            m_card->deleteLater();
        auto *card = new PassageCard(*m_in.passage);
        m_card = card;
        m_cardLabel = m_in.passage->referenceLabel() + m_in.passage->request.version;
        auto *slot = static_cast<QVBoxLayout *>(m_passageRow->itemAt(0)->widget()->layout());
        slot->insertWidget(0, card);
    }
    const int n = int(m_in.cards.size());
    // "1 slide" for one card, "N slides" otherwise, including "0 slides".
    m_planCount->setText(n == 1 ? QStringLiteral("1 slide") : QString::number(n) + QStringLiteral(" slides"));
    if (cardsChanged) {
        QList<QWidget *> tiles;
        for (int i = 0; i < m_in.cards.size(); ++i)
            tiles.append(makeTile(m_in.cards.at(i), i));
        m_grid->setTiles(tiles);
    }
}

QString Ds4ScriptureWorkspace::footerText() const
{
    // A message from the session takes priority. Then, without a passage, the lookup hint shows;
    // with one, the current click mode is described.
    if (m_in.footerMessage)
        return *m_in.footerMessage;
    if (!m_in.passage)
        return QStringLiteral("Type a reference to look up a passage.");
    if (m_in.liveOnSelect)
        return QStringLiteral("Click does Live on select: clicking a slide sends it live.");
    return QStringLiteral("Clicking a slide previews it. Take sends it live.");
}

void Ds4ScriptureWorkspace::refreshFooter()
{
    // A warning goes to the error line and hides both the info glyph and the plain text. Otherwise
    // the error line gets an empty message and the plain text shows.
    const bool warning = m_in.footerMessage && m_in.footerIsWarning;
    m_footerWarning->setMessage(warning ? *m_in.footerMessage : QString());
    m_footerText->setVisible(!warning);
    m_footerMessage->layout()->itemAt(0)->widget()->setVisible(!warning);
    m_footerText->setText(warning ? QString() : footerText());
}

QList<TavixContextMenuEntry> Ds4ScriptureWorkspace::translationMenuEntries() const
{
    QList<TavixContextMenuEntry> entries;
    for (const Ds4BibleRow &row : m_in.bibleRows)
        entries.append(TavixContextMenuEntry::action(row.version, bibleMenuLabel(row), false, !row.pending));
    return entries;
}

void Ds4ScriptureWorkspace::openTranslationMenu()
{
    if (m_in.bibleRows.isEmpty())
        return;
    QPointer<Ds4ScriptureWorkspace> self(this);
    showDs4Menu(
        m_translation, m_translation->mapToGlobal(QPoint(0, m_translation->QWidget::height())),
        translationMenuEntries(),
        [self](const QVariant &v) {
            // Acts only on a valid value and while the workspace still exists.
            if (self && v.isValid() && self->onVersion)
                self->onVersion(v.toString());
        },
        m_in.bibleRows.size() > 8 ? QStringLiteral("Filter translations") : QString(), 280);
}

void Ds4ScriptureWorkspace::applyBreakpoints()
{
    // Converts the pixel width into design units, with 0.01 as a floor to avoid dividing by zero.
    // At 700 units the header and passage row stack, while the reference row, status row and
    // footer stay side by side.
    const double w = width() / std::max(0.01, ds4Px(1));
    m_headerRow->setDirection(w >= 820 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_referenceRow->setDirection(w >= 520 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_statusRow->setDirection(w >= 688 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const bool wide = w >= 820;
    m_passageRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_passageRow->setStretch(0, wide ? 1 : 0);
    // Side by side, the plan column is fixed at 440 and the card slot takes the stretch. Stacked,
    // the column's width limits are lifted so it fills the width.
    if (wide)
        m_planColumn->setFixedWidth(px(440));
    else {
        m_planColumn->setMinimumWidth(0);
        m_planColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_footerRow->setDirection(w >= 600 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_footerRow->setSpacing(px(w >= 600 ? 12 : 8));
}

void Ds4ScriptureWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Directions are set only here, so they take effect on the first resize and are rechecked on
    // each one.
    applyBreakpoints();
}

void Ds4ScriptureWorkspace::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).canvas.color());
}

// ---- sidebar ----

Ds4ScriptureSidebar::Ds4ScriptureSidebar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ds4-scripture-sidebar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new Ds4SearchField(QStringLiteral("Filter"));
    m_search->setObjectName(QStringLiteral("ds4-scripture-sidebar-filter"));
    // Each keystroke in the filter rebuilds the whole rail.
    m_search->onChanged = [this](const QString &text) {
        m_filter = text;
        rebuild();
    };
    auto *top = new QVBoxLayout;
    top->setContentsMargins(px(10), px(10), px(10), px(8));
    top->addWidget(m_search);
    column->addLayout(top);
    m_listBody = new QWidget;
    m_list = new QVBoxLayout(m_listBody);
    m_list->setContentsMargins(px(8), 0, px(8), px(8));
    m_list->setSpacing(px(1));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_listBody);
    scroll->viewport()->setAutoFillBackground(false);
    m_listBody->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addWidget(new Hairline);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(px(10), px(8), px(10), px(8));
    auto *add = new Ds4Button(QStringLiteral("Add Bible…"));
    add->setObjectName(QStringLiteral("ds4-scripture-add-bible"));
    add->setKind(Ds4ButtonKind::gray);
    add->setSize(Ds4ControlSize::small);
    add->setIcon(Ds4Glyph::plus);
    add->setOnTap([this] {
        if (onAddBible)
            onAddBible();
    });
    bottom->addWidget(add);
    bottom->addStretch(1);
    // A placeholder until rebuild writes the real count.
    m_offline = label(QStringLiteral("0 offline"), Ds4Type::caption, &Ds4Colors::textTertiary);
    m_offline->setObjectName(QStringLiteral("ds4-scripture-offline"));
    bottom->addWidget(m_offline);
    column->addLayout(bottom);
    // Builds the empty rail from default inputs so the headers and the "No Bibles yet" and "No
    // books" notes show before the first setInputs.
    rebuild();
}

void Ds4ScriptureSidebar::setFilter(const QString &text)
{
    m_search->editor()->setText(text);
    m_filter = text;
    rebuild();
}

void Ds4ScriptureSidebar::setInputs(const Inputs &inputs)
{
    // Equal inputs are ignored, so session refreshes that change nothing here do not rebuild the
    // rail.
    if (inputs == m_in)
        return;
    // A collapse the user made applies only to its book; selecting another book clears it, so the
    // new book opens.
    if (inputs.selectedBook != m_in.selectedBook)
        m_collapsedBook.reset();
    m_in = inputs;
    rebuild();
}

void Ds4ScriptureSidebar::rebuild()
{
    // Widgets are deleted later, not at once, because rebuild can run inside a row's own tap
    // handler; the selected book row's tap calls it.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_offline->setText(QString::number(m_in.offlineCount) + QStringLiteral(" offline"));
    // Decides whether empty sections say "No matches" or "No Bibles yet" / "No books".
    const bool filtering = !normalizedScriptureFilter(m_filter).isEmpty();
    QPointer<Ds4ScriptureSidebar> self(this);
    const auto note = [this](const QString &text) {
        auto *l = label(text, Ds4Type::caption, &Ds4Colors::textTertiary);
        l->setContentsMargins(px(8), px(4), 0, px(4));
        m_list->addWidget(l);
    };

    // Bibles
    auto *biblesHeader = new QWidget;
    auto *bh = new QHBoxLayout(biblesHeader);
    bh->setContentsMargins(px(8), px(6), 0, px(2));
    bh->addWidget(label(QStringLiteral("Bibles"), Ds4Type::captionStrong, &Ds4Colors::textSecondary));
    bh->addStretch(1);
    auto *addMini = new Ds4IconButton(Ds4Glyph::plus, QStringLiteral("Add Bible"));
    addMini->setSize(Ds4ControlSize::small);
    addMini->setOnTap([self] {
        if (self && self->onAddBible)
            self->onAddBible();
    });
    bh->addWidget(addMini);
    m_list->addWidget(biblesHeader);
    int bibles = 0;
    for (const Ds4BibleRow &row : m_in.bibleRows) {
        // A Bible stays when either its version code or its name matches the filter.
        if (!scriptureFilterMatches(m_filter, row.version) && !scriptureFilterMatches(m_filter, row.name))
            continue;
        ++bibles;
        // A selected Bible gets both the check and the bold title. A pending one gets a
        // "Downloading" subtitle, no tap handler and a disabled row.
        auto *r = new RailRow(row.version, row.pending ? QStringLiteral("Downloading") : QString(), QString(),
                              row.selected, row.selected, 0);
        r->setObjectName(QStringLiteral("ds4-bible-") + row.version);
        r->setAccessibleName(row.pending ? row.version + QStringLiteral(", Downloading")
                                         : row.version + QStringLiteral(", ") + row.name);
        if (!row.pending) {
            const QString version = row.version;
            r->setOnTap([self, version] {
                if (self && self->onVersion)
                    self->onVersion(version);
            });
        } else {
            r->setEnabled(false);
        }
        m_list->addWidget(r);
    }
    if (bibles == 0)
        note(filtering ? QStringLiteral("No matches") : QStringLiteral("No Bibles yet"));

    // Recents
    QList<scripture::ScriptureRecent> recents;
    for (const auto &r : m_in.recents)
        if (scriptureFilterMatches(m_filter, r.label))
            recents.append(r);
    // Unlike Bibles and books, the Recent section is left out entirely when nothing matches, with
    // no note.
    if (!recents.isEmpty()) {
        auto *header = label(QStringLiteral("Recent"), Ds4Type::captionStrong, &Ds4Colors::textSecondary);
        header->setContentsMargins(px(8), px(10), 0, px(2));
        m_list->addWidget(header);
        for (const auto &recent : recents) {
            // Trailing text is the verse count, as in "3 v". The row is bold when its label equals
            // the current passage's display label.
            auto *r = new RailRow(recent.label, QString(), QString::number(recent.verseCount) + QStringLiteral(" v"),
                                  false, m_in.currentLabel == recent.label, Ds4Glyph::clock);
            r->setObjectName(QStringLiteral("ds4-recent-") + recent.label);
            r->setAccessibleName(recent.label + QStringLiteral(", ") + ds4VerseCount(recent.verseCount));
            const QString text = recent.label;
            r->setOnTap([self, text] {
                if (self && self->onRecent)
                    self->onRecent(text);
            });
            m_list->addWidget(r);
        }
    }

    // Books
    auto *booksHeader = label(QStringLiteral("Books"), Ds4Type::captionStrong, &Ds4Colors::textSecondary);
    booksHeader->setContentsMargins(px(8), px(10), 0, px(2));
    m_list->addWidget(booksHeader);
    int books = 0;
    for (const QString &book : m_in.books) {
        if (!scriptureFilterMatches(m_filter, book))
            continue;
        ++books;
        const bool selected = m_in.selectedBook == book;
        // A book is open only when it is selected, its chapters are known and the user has not
        // collapsed it.
        const bool open = selected && !m_in.chapters.isEmpty() && m_collapsedBook != book;
        Ds4TreeRow::Fields f;
        f.id = book;
        f.icon = Ds4Glyph::scripture;
        f.title = book;
        f.expanded = open;
        f.flat = true;
        auto *row = new Ds4TreeRow(f);
        row->setObjectName(QStringLiteral("ds4-book-") + book);
        row->setOnTap([self, book, selected] {
            if (!self)
                return;
            // Tapping the selected book clears any collapse and rebuilds locally, reopening its
            // chapters. Tapping another book asks the session to select it.
            self->m_collapsedBook.reset();
            if (selected)
                self->rebuild();
            else if (self->onBook)
                self->onBook(book);
        });
        row->setOnToggle([self, book, selected] {
            if (!self)
                return;
            // On the selected book the chevron flips the collapse between this book and none. On
            // any other book it selects the book as a tap does.
            if (selected) {
                self->m_collapsedBook = self->m_collapsedBook == book ? std::nullopt : std::optional<QString>(book);
                self->rebuild();
            } else {
                self->m_collapsedBook.reset();
                if (self->onBook)
                    self->onBook(book);
            }
        });
        m_list->addWidget(row);
        if (selected && !m_in.chapters.isEmpty() && open) {
            QList<QWidget *> chips;
            for (int chapter : m_in.chapters) {
                // The chip matching the lookup's selected chapter is drawn in the accent.
                auto *chip = new ChapterChip(chapter, m_in.selectedChapter == chapter);
                chip->setOnTap([self, chapter] {
                    if (self && self->onChapter)
                        self->onChapter(chapter);
                });
                chips.append(chip);
            }
            auto *wrap = new ChipWrap(chips);
            wrap->setObjectName(QStringLiteral("ds4-chapters-") + book);
            m_list->addWidget(wrap);
        }
    }
    if (books == 0)
        note(filtering ? QStringLiteral("No matches") : QStringLiteral("No books"));
    // The stretch keeps the rows packed at the top when the list is shorter than the scroll area.
    m_list->addStretch(1);
}

void Ds4ScriptureSidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ds4ColorsOf(this).chrome.color());
}

// ---- wiring ----

namespace {

// Maps version code to display name from the visible installs; the map is empty when there is no
// inventory yet.
QHash<QString, QString> translationNames(const std::optional<scripture::ScriptureTranslationInventory> &inventory)
{
    QHash<QString, QString> names;
    if (inventory)
        for (const auto &install : inventory->visibleInstalls)
            names.insert(install.version, install.displayName);
    return names;
}

} // namespace

TavixScriptureWorkspaceShell::TavixScriptureWorkspaceShell(const ShellViewContext &context, ScriptureSession &session,
                                                           QWidget *parent)
    : QWidget(parent), m_context(context), m_session(session), m_view(new Ds4ScriptureWorkspace)
{
    setObjectName(QStringLiteral("tavix-scripture-workspace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    // Single shot and restarted on each edit, so the lookup sees only the last text once typing
    // pauses for kDebounceMs. Typing "jn 3" quickly gives one lookup, for "jn 3".
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this,
            [this] { m_session.lookup().updateReferenceInput(m_pending, m_session.currentBooks()); });

    m_view->onReferenceChanged = [this](const QString &text) {
        m_session.actionController().clearFeedback();
        m_pending = text;
        m_debounce.start();
    };
    m_view->onReferenceSubmitted = [this](const QString &text) {
        m_session.actionController().clearFeedback();
        // Stopping the timer keeps a pending, older debounced text from being looked up after the
        // submitted one.
        m_debounce.stop();
        m_session.lookup().updateReferenceInput(text, m_session.currentBooks());
    };
    m_view->onClearReference = [this] {
        // clear() is programmatic, so it fires textChanged but not textEdited; the empty lookup is
        // therefore made here directly.
        m_view->referenceEditor()->clear();
        m_session.actionController().clearFeedback();
        m_debounce.stop();
        m_session.lookup().updateReferenceInput(QString(), m_session.currentBooks());
    };
    m_view->onVersion = [this](const QString &version) {
        m_session.actionController().clearFeedback();
        m_session.lookup().setVersion(version);
    };
    m_view->onLiveOnSelectChanged = [this](bool on) {
        // Only changes the controller. The view follows when the controller's changed signal
        // triggers refresh, and nothing happens when the context has no controller.
        if (m_context.liveOnSelect)
            m_context.liveOnSelect->setEnabled(on);
    };
    m_view->onSlideTap = [this](const QString &slideId) {
        const auto passage = m_session.passage();
        if (!passage)
            return;
        // Live or preview is decided from the controller at tap time, not from the mode baked into
        // the tile's tooltip.
        const bool live = m_context.liveOnSelect && m_context.liveOnSelect->enabled();
        m_session.actions().showSlide(*passage, live, slideId, generatedSlides());
    };
    m_view->onEditTemplate = [this] { editTemplate(); };
    m_view->onCreateSlides = [this] {
        if (const auto passage = m_session.passage())
            m_session.actionController().createSlides(*passage);
    };
    connect(&m_session, &ScriptureSession::changed, this, &TavixScriptureWorkspaceShell::refresh);
    // Without a controller, only session changes refresh the view and liveOnSelect stays false.
    if (m_context.liveOnSelect)
        connect(m_context.liveOnSelect, &live::LiveOnSelectController::changed, this,
                &TavixScriptureWorkspaceShell::refresh);
    refresh();
}

void TavixScriptureWorkspaceShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show, so translations and focus are refreshed each time the page is opened.
    m_session.refreshTranslations();
    m_view->referenceEditor()->setFocus();
}

QList<slides::Slide> TavixScriptureWorkspaceShell::generatedSlides() const
{
    return m_session.view().generated;
}

void TavixScriptureWorkspaceShell::editTemplate()
{
    QPointer<TavixScriptureWorkspaceShell> self(this);
    // The active template arrives as a future. The result is handled on this widget's thread and
    // skipped if the shell is gone. If result() throws, the exception is caught and no slide
    // opens.
    core::continueOn(this, m_session.activeTemplate(), [self](QFuture<scripture::ScriptureTemplate> done) {
        if (!self)
            return;
        try {
            const scripture::ScriptureTemplate t = done.result();
            // An empty deck id is passed as no deck.
            self->m_context.actions.openSlide(t.slide, t.deckId.isEmpty() ? std::nullopt : std::optional(t.deckId));
        } catch (const std::exception &) {
        }
    });
}

void TavixScriptureWorkspaceShell::syncField()
{
    QLineEdit *editor = m_view->referenceEditor();
    const QString want = m_session.lookup().state().referenceInput;
    // The editor is left alone while a debounce is pending, so the session's older reference text
    // never overwrites what the user is still typing.
    if (editor->text() == want || m_debounce.isActive())
        return;
    editor->setText(want);
    // The cursor goes to the end, so text set from a recent or a book pick can be typed onto at
    // once.
    editor->setCursorPosition(int(want.size()));
}

void TavixScriptureWorkspaceShell::refresh()
{
    const ScriptureSessionView &v = m_session.view();
    const scripture::ScriptureLookupState &lookup = m_session.lookup().state();
    const ScriptureActionState &action = m_session.actionController().state();
    const auto passage = m_session.passage();

    Ds4ScriptureWorkspace::Inputs in;
    in.status = ds4ScriptureStatus(lookup.referenceError, lookup.referenceInput, v.passage);
    in.passage = passage;
    // Slide cards are built only when there is a passage; otherwise the list stays empty.
    if (passage)
        in.cards = scriptureCards(v.generated, live::kTransientScriptureDeckId, m_session.runtimeState());
    in.version = lookup.selectedVersion;
    const auto names = translationNames(v.inventory);
    // The name is empty when no version is selected or the selected version has no visible
    // install.
    in.versionName = lookup.selectedVersion ? names.value(*lookup.selectedVersion) : QString();
    in.bibleRows = ds4BibleRows(v.versions, {}, names, lookup.selectedVersion);
    in.liveOnSelect = m_context.liveOnSelect && m_context.liveOnSelect->enabled();
    in.busy = action.busy;
    const bool templateWithoutVerse =
        v.activeTemplate && !scripture::scriptureTemplateShowsVerse(v.activeTemplate->slide);
    // An action message, marked as a warning when it is an error, wins over the missing {verse}
    // box warning; with neither, the footer uses the view's own text.
    if (action.message) {
        in.footerMessage = action.message;
        in.footerIsWarning = action.isError;
    } else if (templateWithoutVerse) {
        in.footerMessage =
            QStringLiteral("The template has no {verse} box, so verse text will not show. Edit template to add one.");
        in.footerIsWarning = true;
    }
    m_view->setInputs(in);

    // The template bar is made again only when what it shows changed.
    QString barKey = v.activeTemplateId;
    // For active id "a" and rows a=Classic, b=Big the key is "a|a=Classic|b=Big", plus "#" and the
    // active template's look.
    for (const auto &row : v.templateRows)
        barKey += QLatin1Char('|') + row.id + QLatin1Char('=') + row.name;
    if (v.activeTemplate)
        barKey += QLatin1Char('#') + slides::slideTemplateLook(v.activeTemplate->slide);
    if (barKey != m_barKey) {
        m_barKey = barKey;
        QWidget *preview = nullptr;
        if (v.activeTemplate) {
            TavixWorkspaceCardData card;
            card.key = v.activeTemplate->slide.id;
            card.slide = v.activeTemplate->slide;
            card.deckId = v.activeTemplate->deckId;
            preview = new WorkspaceSlidePreview(card);
        }
        auto *bar = new Ds4ScriptureTemplateBar(v.templateRows, v.activeTemplateId, preview);
        // The session may have no template actions; each callback then does nothing.
        scripture::ScriptureTemplateActions *templates = m_session.templates();
        bar->onChoose = [templates](const QString &id) {
            if (templates)
                templates->setActive(id);
        };
        bar->onEdit = [this] { editTemplate(); };
        bar->onNew = [this, templates] {
            if (templates)
                templates->duplicate(m_session.view().activeTemplateId);
        };
        bar->onRename = [templates](const QString &id, const QString &name) {
            if (templates)
                templates->rename(id, name);
        };
        bar->onDelete = [templates](const QString &id) {
            if (templates)
                templates->deleteTemplate(id);
        };
        // Replacing the bar deletes the old one later through setTemplateBar.
        m_view->setTemplateBar(bar);
    }
    // Runs after the inputs are applied so the field matches the lookup's reference text.
    syncField();
}

TavixScriptureSidebar::TavixScriptureSidebar(const ShellViewContext &context, ScriptureSession &session,
                                             QWidget *parent)
    : QWidget(parent), m_context(context), m_session(session), m_view(new Ds4ScriptureSidebar)
{
    setObjectName(QStringLiteral("tavix-scripture-sidebar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    m_view->onVersion = [this](const QString &version) {
        m_session.actionController().clearFeedback();
        m_session.lookup().setVersion(version);
    };
    m_view->onRecent = [this](const QString &label) {
        m_session.actionController().clearFeedback();
        m_session.lookup().updateReferenceInput(label, m_session.currentBooks());
    };
    m_view->onBook = [this](const QString &book) {
        m_session.actionController().clearFeedback();
        m_session.lookup().setBook(book);
    };
    m_view->onChapter = [this](int chapter) {
        m_session.actionController().clearFeedback();
        m_session.lookup().setChapter(chapter);
    };
    m_view->onAddBible = [this] {
        m_session.actionController().clearFeedback();
        // The settings section is set before settings open, so they open on the Scripture section.
        m_context.settingsSection.setSection(settings::SettingsSection::scripture);
        m_context.actions.openSettings();
    };
    connect(&m_session, &ScriptureSession::changed, this, &TavixScriptureSidebar::refresh);
    refresh();
}

void TavixScriptureSidebar::refresh()
{
    const ScriptureSessionView &v = m_session.view();
    const scripture::ScriptureLookupState &lookup = m_session.lookup().state();
    Ds4ScriptureSidebar::Inputs in;
    in.bibleRows = ds4BibleRows(v.versions, {}, translationNames(v.inventory), lookup.selectedVersion);
    in.recents = m_session.recents().recents();
    // Matched against each recent's label to make the current passage's row bold.
    if (const auto passage = m_session.passage())
        in.currentLabel = passage->displayReferenceLabel();
    in.books = v.books.value_or(QStringList());
    in.selectedBook = lookup.selectedBook;
    in.chapters = v.chapters.value_or(QList<int>());
    in.selectedChapter = lookup.selectedChapter;
    // Counts visible installs when the inventory is known and falls back to the number of versions
    // otherwise.
    in.offlineCount = v.inventory ? int(v.inventory->visibleInstalls.size()) : int(v.versions.size());
    m_view->setInputs(in);
}

} // namespace tavix::shell

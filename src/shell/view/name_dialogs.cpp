/*
 * Builds the shell's naming dialogs and its library icon picker on ds4 overlay routes. Each show
 * function gives showDs4Dialog or showDs4Popover two lambdas: a builder that makes the widgets
 * when the route asks for them, and a result handler that turns the route's QVariant close value
 * into the caller's typed answer. Buttons and key handlers hold the route through a QPointer, so
 * they close it only while it still exists. Ds4LibraryIconGrid lays out one IconTile per entry of
 * libraryIconSet, keeps the outlined tile in step with the selected name, and emits chosen on a
 * tap.
 */
#include "shell/view/name_dialogs.h"

#include "ds4/assets.h"
#include "ds4/buttons.h"
#include "ds4/dialogs.h"
#include "ds4/popover.h"
#include "ds4/pressable.h"
#include "ds4/scope.h"
#include "ds4/text_fields.h"
#include "ds4/theme.h"
#include "shell/library_sidebar_model.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// A one-line field on a filled, rounded box without a border.
class FilledField final : public QWidget {
public:
    // The layout takes the editor as a child, with 10 units of margin at the sides and 6 above and
    // below. The minimum height of 32 units leaves room for one line of text.
    explicit FilledField(Ds4Editor *editor)
    {
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(int(ds4Px(10)), int(ds4Px(6)), int(ds4Px(10)), int(ds4Px(6)));
        l->addWidget(editor);
        setMinimumHeight(int(ds4Px(32)));
    }

protected:
    // No pen is set, so the rounded box is a plain fill in the theme's fill colour, with 8-unit
    // corners over the whole widget.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(ds4ColorsOf(this).fill));
        p.drawRoundedRect(QRectF(rect()), ds4Px(8), ds4Px(8));
    }
};

// Converts the window width to ds4 units by dividing by ds4Px(1), leaves 16 units on each side,
// and caps the result at 360. For example, a 500 px window at scale 1 gives min(360, 468) = 360,
// and a 300 px window gives 268. With no context or no window, 1000 is used, which gives 360.
double dialogWidth(QWidget *context)
{
    const QWidget *window = context ? context->window() : nullptr;
    const double available = window ? window->width() / ds4Px(1) : 1000;
    return std::min(360.0, available - 32);
}

// Every button made here is medium-sized. An empty keycap leaves the shortcut unset. The tap
// function is moved into the button.
Ds4Button *button(const QString &label, Ds4ButtonKind kind, const QString &keycap, std::function<void()> tap)
{
    auto *b = new Ds4Button(label);
    b->setKind(kind);
    b->setSize(Ds4ControlSize::medium);
    if (!keycap.isEmpty())
        b->setShortcut(keycap);
    b->setOnTap(std::move(tap));
    return b;
}

// Both the main Return key and the keypad Enter key count as confirming.
bool isReturn(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// The tile's object name ends in the icon name. Ds4LibraryIconGrid::setSelected matches against
// that name, so the two must use the same prefix.
class IconTile final : public Ds4Pressable {
public:
    IconTile(const LibraryIcon &icon, bool selected)
        : m_glyph(icon.glyph), m_name(QLatin1String(icon.name)), m_selected(selected)
    {
        setObjectName(QStringLiteral("ds4-library-icon-") + QLatin1String(icon.name));
        setToolTip(QLatin1String(icon.name));
        setFixedSize(int(ds4Px(34)), int(ds4Px(34)));
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintControl(QPainter &p, const Ds4PressState &state) override
    {
        const Ds4Colors &c = ds4ColorsOf(this);
        // The 1 px inset keeps the accent outline, which is stroked centred on the edge, from
        // being cut off at the widget's bounds.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(state.hovered || state.pressed ? QColor(c.fillHover) : QColor(c.fill));
        p.setPen(m_selected ? QPen(QColor(c.accent), ds4Px(2)) : Qt::NoPen);
        p.drawRoundedRect(r, ds4Px(8), ds4Px(8));
        // The glyph is drawn in an 18-unit square centred on the tile. It takes the accent colour
        // when selected and the text colour otherwise, and the fallback letters use the same
        // colour.
        const double s = ds4Px(18);
        const QColor ink = m_selected ? QColor(c.accent) : QColor(c.text);
        if (!paintDs4Glyph(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), m_glyph, ink)) {
            // No picture for this glyph in the icon set yet: its name's first two letters.
            p.setPen(ink);
            p.setFont(ds4Font(Ds4Type::captionStrong));
            p.drawText(r, Qt::AlignCenter, m_name.left(2));
        }
    }
    // Matches the 8-unit corner radius of the tile, so the focus ring follows its outline.
    double focusRadius() const override { return 8; }

private:
    // Passed to paintDs4Glyph on every paint. m_name serves the fallback letters.
    char16_t m_glyph;
    QString m_name;
    bool m_selected;
};

} // namespace

// Tiles fill the grid row by row, eight to a row. For example, the icon at index 10 goes to row 1,
// column 2. A tile starts outlined only if its name equals the selected string.
Ds4LibraryIconGrid::Ds4LibraryIconGrid(const QString &selected, QWidget *parent) : QWidget(parent), m_selected(selected)
{
    setObjectName(QStringLiteral("ds4-library-icon-grid"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(int(ds4Px(4)));
    const int columns = 8;
    int i = 0;
    for (const LibraryIcon &icon : libraryIconSet()) {
        auto *tile = new IconTile(icon, selected == QLatin1String(icon.name));
        const QString name = QLatin1String(icon.name);
        // The name is captured by value for each tile. setSelected runs before chosen is emitted,
        // so a receiver that reads selected() sees the new name.
        tile->setOnTap([this, name] {
            setSelected(name);
            emit chosen(name);
        });
        grid->addWidget(tile, i / columns, i % columns);
        ++i;
    }
}

// Casts every Ds4Pressable child to IconTile, which holds only while the constructor adds nothing
// but tiles. A name that is not in the icon set is still stored, and it leaves every tile
// unoutlined.
void Ds4LibraryIconGrid::setSelected(const QString &name)
{
    m_selected = name;
    for (auto *tile : findChildren<Ds4Pressable *>())
        static_cast<IconTile *>(tile)->setSelected(tile->objectName() == QStringLiteral("ds4-library-icon-") + name);
}

void showDs4NameDialog(QWidget *context, const QString &title, const QString &message, const QString &confirmLabel,
                       const QString &initialText, std::function<void(std::optional<QString>)> onResult)
{
    // The width is worked out once, from the context's window at call time, before the route
    // builds the dialog.
    const double width = dialogWidth(context);
    auto editorHolder = std::make_shared<QPointer<Ds4Editor>>();
    showDs4Dialog(
        context,
        [=](Ds4OverlayRoute &route) -> QWidget * {
            // The route may be gone before a queued tap or key press runs. The QPointer turns
            // those late calls into no-ops.
            QPointer<Ds4OverlayRoute> r(&route);
            auto *editor = new Ds4Editor;
            editor->setObjectName(QStringLiteral("ds4-name-field"));
            editor->setText(initialText);
            *editorHolder = editor;
            // Closes with the trimmed text as a QString. For example, "  Notes " becomes "Notes".
            // An all-space entry answers an empty string, not none.
            const auto confirm = [r, editor] {
                if (r)
                    r->close(editor->text().trimmed());
            };
            // Returning true consumes Return and Enter. Any other key returns false, so it reaches
            // the editor as usual.
            editor->keyHandler = [confirm](QKeyEvent *e) {
                if (!isReturn(e))
                    return false;
                confirm();
                return true;
            };
            // Closes with no value. The result handler below maps anything that is not a string to
            // none. "Esc" is passed as the button's keycap.
            auto *cancel = button(QStringLiteral("Cancel"), Ds4ButtonKind::gray, QStringLiteral("Esc"), [r] {
                if (r)
                    r->close();
            });
            cancel->setObjectName(QStringLiteral("ds4-name-cancel"));
            // The confirm button shares the confirm lambda with the Return key, so tapping and
            // pressing Return give the same answer.
            auto *ok = button(confirmLabel, Ds4ButtonKind::prominent, QStringLiteral("↩︎"), confirm);
            ok->setObjectName(QStringLiteral("ds4-name-confirm"));
            Ds4AlertDialog::Fields f;
            f.title = title;
            f.message = message;
            f.content = new FilledField(editor);
            f.actions = {cancel, ok};
            f.width = width;
            auto *dialog = new Ds4AlertDialog(f);
            dialog->setObjectName(QStringLiteral("ds4-name-dialog"));
            // Deferred to the next event-loop turn, after the dialog is in place. Using the editor
            // as the context drops the call if the editor is destroyed first. Selecting all lets
            // typing replace the initial text.
            QTimer::singleShot(0, editor, [editor] {
                editor->setFocus(Qt::OtherFocusReason);
                editor->selectAll();
            });
            return dialog;
        },
        [onResult](const QVariant &result) {
            // Only a QString result counts as an answer. Any other result reports none.
            if (result.typeId() == QMetaType::QString)
                onResult(result.toString());
            else
                onResult(std::nullopt);
        });
}

// The answer travels through the route as a two-item QStringList, with the icon name first and the
// trimmed name second.
void showDs4NewLibraryDialog(QWidget *context, std::function<void(std::optional<NewLibraryChoice>)> onResult)
{
    const double width = dialogWidth(context);
    showDs4Dialog(
        context,
        [=](Ds4OverlayRoute &route) -> QWidget * {
            QPointer<Ds4OverlayRoute> r(&route);
            auto *editor = new Ds4Editor;
            editor->setObjectName(QStringLiteral("ds4-new-library-name"));
            editor->setPlaceholderText(QStringLiteral("Library"));
            // The grid starts with the "library" icon outlined.
            auto *grid = new Ds4LibraryIconGrid(QStringLiteral("library"));
            // Reads the grid's selection when the dialog is confirmed, not when it was built. The
            // list order must match the parts.at(0) and parts.at(1) read in the result handler.
            const auto create = [r, editor, grid] {
                if (r)
                    r->close(QStringList{grid->selected(), editor->text().trimmed()});
            };
            editor->keyHandler = [create](QKeyEvent *e) {
                if (!isReturn(e))
                    return false;
                create();
                return true;
            };
            auto *content = new QWidget;
            auto *column = new QVBoxLayout(content);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(int(ds4Px(10)));
            column->addWidget(new FilledField(editor));
            column->addWidget(grid);
            auto *cancel = button(QStringLiteral("Cancel"), Ds4ButtonKind::gray, QStringLiteral("Esc"), [r] {
                if (r)
                    r->close();
            });
            cancel->setObjectName(QStringLiteral("ds4-new-library-cancel"));
            auto *ok = button(QStringLiteral("Create"), Ds4ButtonKind::prominent, QStringLiteral("↩︎"), create);
            ok->setObjectName(QStringLiteral("ds4-new-library-create"));
            Ds4AlertDialog::Fields f;
            f.title = QStringLiteral("New folder");
            f.message = QStringLiteral("Name it and choose an icon to tell it apart.");
            f.content = content;
            f.actions = {cancel, ok};
            f.width = width;
            auto *dialog = new Ds4AlertDialog(f);
            dialog->setObjectName(QStringLiteral("ds4-new-library-dialog"));
            // Only focus is given here. There is no initial text to select.
            QTimer::singleShot(0, editor, [editor] { editor->setFocus(Qt::OtherFocusReason); });
            return dialog;
        },
        [onResult](const QVariant &result) {
            // Any result without exactly two entries, such as a cancel, reports none. An empty
            // name still gives two entries, for example ["library", ""], and so a choice with an
            // empty name.
            const QStringList parts = result.toStringList();
            if (parts.size() == 2)
                onResult(NewLibraryChoice{parts.at(0), parts.at(1)});
            else
                onResult(std::nullopt);
        });
}

// The popover is anchored to a 1×1 rectangle at the global point. It closes as soon as an icon is
// chosen. Dismissing it never calls onChosen.
void showLibraryIconPopover(QWidget *context, const QPoint &globalPos, const QString &current,
                            std::function<void(const QString &)> onChosen)
{
    showDs4Popover(
        context, QRect(globalPos, QSize(1, 1)),
        [current](Ds4OverlayRoute &route) -> QWidget * {
            QPointer<Ds4OverlayRoute> r(&route);
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(int(ds4Px(12)), int(ds4Px(10)), int(ds4Px(12)), int(ds4Px(12)));
            column->addWidget(
                new Ds4Label(QStringLiteral("Library icon"), ds4Font(Ds4Type::bodyStrong), &Ds4Colors::text));
            auto *grid = new Ds4LibraryIconGrid(current);
            // The box is the connection's context, so the connection ends with the popover's
            // content. Tapping the icon that is already selected still closes the popover with
            // that name.
            QObject::connect(grid, &Ds4LibraryIconGrid::chosen, box, [r](const QString &name) {
                if (r)
                    r->close(name);
            });
            column->addWidget(grid);
            return box;
        },
        QStringLiteral("Library icon"),
        [onChosen](const QVariant &result) {
            // A non-string result, as from a dismissal, skips onChosen entirely.
            if (result.typeId() == QMetaType::QString)
                onChosen(result.toString());
        });
}

} // namespace tavix::shell

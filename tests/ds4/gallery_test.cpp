// Renders every control in its states in the three appearances at shell
// zooms 0.7, 1.0 and 1.4 to <build>/ds4-gallery-<appearance>-zoom<070|100|140>.png,
// and fails when a control draws nothing or cuts any of its texts.
#include "ds4/choice_controls.h"
#include "ds4/color_well.h"
#include "ds4/hold_button.h"
#include "ds4/settings_form.h"
#include "ds4_fixture.h"
#include "gallery_rows.h"
#include "gallery_sizes.h"
#include "gallery_surfaces.h"
#include "text_checks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace tavix::ds4::test {
namespace {

// One checked widget and the name used in its failure traces.
struct Entry {
    QString name;
    QWidget *widget;
};

// Lays out captions in column 0 and widgets in column 1 of a grid on a Ds4Scope built from the
// given theme, recording each widget as an Entry for the checks that follow.
class Gallery {
public:
    explicit Gallery(const Ds4Theme &theme) : scope(theme)
    {
        // The scope paints the theme canvas behind the widgets, and drawsSomething compares pixels
        // against that colour.
        scope.setPaintsCanvas(true);
        grid = new QGridLayout(&scope);
        grid->setContentsMargins(24, 24, 24, 24);
        grid->setHorizontalSpacing(20);
        grid->setVerticalSpacing(14);
    }
    // A row: a caption and the given widgets side by side.
    void row(const QString &caption, const QList<QWidget *> &widgets)
    {
        auto *label = new QLabel(caption);
        label->setFont(ds4Font(Ds4Type::captionStrong));
        grid->addWidget(label, rows, 0);
        auto *line = new QHBoxLayout;
        line->setSpacing(20);
        int n = 0;
        for (QWidget *w : widgets) {
            line->addWidget(w, 0, Qt::AlignLeft | Qt::AlignVCenter);
            // Entries are named caption #1, caption #2 and so on, counting from 1 within the row.
            entries.append({caption + QStringLiteral(" #%1").arg(++n), w});
        }
        // The trailing stretch keeps the widgets packed to the left at their own widths.
        line->addStretch(1);
        grid->addLayout(line, rows, 1);
        ++rows;
    }
    // Spans one widget over span grid columns, six by default, and records it under the bare
    // caption.
    void wide(const QString &caption, QWidget *w, int span = 6)
    {
        auto *label = new QLabel(caption);
        label->setFont(ds4Font(Ds4Type::captionStrong));
        grid->addWidget(label, rows, 0, Qt::AlignTop);
        grid->addWidget(w, rows, 1, 1, span, Qt::AlignLeft);
        entries.append({caption, w});
        ++rows;
    }
    // The grid is installed on the scope, so the scope owns every laid-out widget; entries hold
    // plain pointers that are valid only while the Gallery lives.
    Ds4Scope scope;
    QGridLayout *grid;
    QList<Entry> entries;
    // The next free grid row; row and wide each use one.
    int rows = 0;
};

const Ds4PressState kRest{false, false, false, true};
const Ds4PressState kHover{true, false, false, true};
const Ds4PressState kPressed{true, true, false, true};
const Ds4PressState kFocused{false, false, true, true};

template <typename T> T *pinned(T *w, std::optional<Ds4PressState> state)
{
    w->setDisplayState(state);
    return w;
}

// A disabled button gets no tap handler and no pinned state; an enabled one gets an empty handler
// and the given state.
Ds4Button *button(const QString &label, Ds4ButtonKind kind, std::optional<Ds4PressState> state, bool enabled = true)
{
    auto *b = new Ds4Button(label);
    b->setKind(kind);
    if (enabled)
        b->setOnTap([] {});
    return pinned(b, enabled ? state : std::nullopt);
}

void fill(Gallery &g)
{
    const QList<std::pair<QString, Ds4ButtonKind>> kinds{
        {QStringLiteral("prominent"), Ds4ButtonKind::prominent},
        {QStringLiteral("tinted"), Ds4ButtonKind::tinted},
        {QStringLiteral("gray"), Ds4ButtonKind::gray},
        {QStringLiteral("plain"), Ds4ButtonKind::plain},
        {QStringLiteral("plainNeutral"), Ds4ButtonKind::plainNeutral},
        {QStringLiteral("destructive"), Ds4ButtonKind::destructive},
        {QStringLiteral("destructiveQuiet"), Ds4ButtonKind::destructiveQuiet}};
    for (const auto &[name, kind] : kinds) {
        // Each kind row holds five states plus a selected button with a shortcut, six widgets in
        // all.
        QList<QWidget *> ws{button(QStringLiteral("Rest"), kind, kRest), button(QStringLiteral("Hover"), kind, kHover),
                            button(QStringLiteral("Pressed"), kind, kPressed),
                            button(QStringLiteral("Focused"), kind, kFocused),
                            button(QStringLiteral("Disabled"), kind, std::nullopt, false)};
        auto *sel = button(QStringLiteral("Selected"), kind, kRest);
        sel->setSelected(true);
        sel->setShortcut(QStringLiteral("Ctrl+S"));
        ws << sel;
        g.row(name, ws);
    }
    QList<QWidget *> sizes;
    // Five sizes, each with an icon and a shortcut, then one busy button.
    for (auto size : {Ds4ControlSize::mini, Ds4ControlSize::small, Ds4ControlSize::medium, Ds4ControlSize::large,
                      Ds4ControlSize::xLarge}) {
        auto *b = button(QStringLiteral("Add"), Ds4ButtonKind::prominent, kRest);
        b->setSize(size);
        b->setIcon(0xE0A9);
        b->setShortcut(QStringLiteral("Ctrl+N"));
        sizes << b;
    }
    auto *busy = button(QStringLiteral("Saving"), Ds4ButtonKind::gray, kRest);
    busy->setBusy(true);
    sizes << busy;
    g.row(QStringLiteral("sizes, icon, keycaps, busy"), sizes);

    QList<QWidget *> icons;
    for (auto s : {kRest, kHover, kPressed, kFocused}) {
        auto *b = new Ds4IconButton(0xE021, QStringLiteral("Close"));
        b->setOnTap([] {});
        icons << pinned(b, s);
    }
    auto *selIcon = new Ds4IconButton(0xE05C, QStringLiteral("Info"));
    selIcon->setOnTap([] {});
    selIcon->setSelected(true);
    // The second Close-glyph button gets no handler.
    icons << selIcon << new Ds4IconButton(0xE021, QStringLiteral("Disabled"));
    auto *capsule = new Ds4CapsuleButton(QStringLiteral("Capsule"), 0xE0F0);
    capsule->setOnTap([] {});
    auto *capsuleSel = new Ds4CapsuleButton(QStringLiteral("Selected"), 0xE0F0);
    capsuleSel->setOnTap([] {});
    capsuleSel->setSelected(true);
    auto *done = new Ds4DoneButton;
    done->setOnTap([] {});
    // The second done button gets no handler.
    icons << capsule << capsuleSel << done << new Ds4DoneButton;
    auto *win = new TavixWindowButton(0xE021, true, 32);
    win->setOnTap([] {});
    icons << win;
    g.row(QStringLiteral("icon, capsule, done, window"), icons);

    // Hold buttons at rest, part-way, past half (quiet), armed and active.
    auto *holdRest = new Ds4HoldButton(QStringLiteral("Black"));
    holdRest->setShortcut(QStringLiteral("Ctrl+B"));
    auto *holdHalf = new Ds4HoldButton(QStringLiteral("Clear all"));
    holdHalf->setHolding(true);
    auto *holdQuiet = new Ds4HoldButton(QStringLiteral("Clear all"));
    holdQuiet->setQuiet(true);
    holdQuiet->setHolding(true);
    auto *holdArmed = new Ds4HoldButton(QStringLiteral("Black"));
    holdArmed->setAllowDoublePress(true);
    holdArmed->setArmedLabel(QStringLiteral("Press again"));
    holdArmed->setArmed(true);
    holdArmed->setShowProgressBar(true);
    auto *holdActive = new Ds4HoldButton(QStringLiteral("Black"));
    holdActive->setActive(true);
    holdActive->setActiveLabel(QStringLiteral("Black is on"));
    holdActive->setSize(Ds4ControlSize::large);
    auto *chip = new Ds4HoldChip(QStringLiteral("Ctrl+B"));
    chip->setDanger(true);
    auto *chip2 = new Ds4HoldChip(QStringLiteral("Hold"));
    chip2->setHolding(true);
    g.row(QStringLiteral("hold"), {holdRest, holdHalf, holdQuiet, holdArmed, holdActive, chip, chip2});

    QList<QWidget *> switches;
    // The first pair of switches has change handlers and the second does not, so both looks
    // appear, each off and on.
    for (bool on : {false, true}) {
        auto *s = new Ds4Switch;
        s->setValue(on);
        s->setOnChanged([](bool) {});
        switches << s;
    }
    for (bool on : {false, true}) {
        auto *s = new Ds4Switch;
        s->setValue(on);
        switches << s;
    }
    switches << new Ds4Keycaps(QStringLiteral("Ctrl+Shift+K")) << new Ds4Keycaps(QStringLiteral("Esc"))
             << new Ds4Keycaps(QStringLiteral("⌘⇧K"), {false, std::nullopt, std::nullopt, Ds4KeycapSize::small});
    g.row(QStringLiteral("switch, keycaps"), switches);

    auto *number = new Ds4NumberField(QStringLiteral("Width"));
    number->setUnit(QStringLiteral("px"));
    number->setValue(1920);
    ds4SetFixedWidth(number, 180);
    auto *compact = new Ds4NumberField(QStringLiteral("X"));
    compact->setCompact(true);
    compact->setDecimals(1);
    compact->setValue(12.5);
    ds4SetFixedWidth(compact, 120);
    auto *commit = new Ds4CommitField(QStringLiteral("Main screen"));
    ds4SetFixedWidth(commit, 180);
    auto *search = new Ds4SearchField(QStringLiteral("Search songs"));
    ds4SetFixedWidth(search, 180);
    auto *searchFull = new Ds4SearchField(QStringLiteral("Search"), QStringLiteral("amazing"));
    ds4SetFixedWidth(searchFull, 180);
    g.row(QStringLiteral("fields"), {number, compact, commit, search, searchFull});

    auto *code = new Ds4CodeField;
    ds4SetFixedWidth(code, 360);
    // Digits set directly in boxes 0 and 1 show a part-filled code; codeError stays empty with its
    // error look on.
    code->box(0)->setText(QStringLiteral("4"));
    code->box(1)->setText(QStringLiteral("2"));
    auto *codeError = new Ds4CodeField;
    ds4SetFixedWidth(codeError, 360);
    codeError->setError(true);
    g.row(QStringLiteral("code"), {code, codeError});

    auto *well = new Ds4Well;
    auto *email = new Ds4WellField(QStringLiteral("Email"));
    email->editor()->setText(QStringLiteral("ops@example.org"));
    auto *password = new Ds4WellField(QStringLiteral("Password"));
    password->setObscure(true);
    password->editor()->setText(QStringLiteral("secret"));
    well->addRow(email);
    well->addRow(password);
    ds4SetFixedWidth(well, 320);

    auto *colour = new Ds4ColorWell(QColor::fromRgba(0xFF2196F3));
    colour->setOnTap([] {});
    auto *colourAlpha = new Ds4ColorWell(QColor::fromRgba(0x80E91E63));
    colourAlpha->setShowAlpha(true);
    auto *swatchOnly = new Ds4ColorWell(QColor::fromRgba(0xFFFFC107));
    swatchOnly->setSwatchOnly(true);
    g.row(QStringLiteral("well, colour"), {well, colour, colourAlpha, swatchOnly, new Ds4ColorSwatch(Qt::red, 16)});

    auto *popover = new Ds4ColorPopover(QColor::fromRgba(0xFF2196F3), ds4DefaultSwatches());
    // The height is fixed to the size hint so the grid row cannot stretch the popover.
    popover->setFixedHeight(popover->sizeHint().height());
    g.row(QStringLiteral("colour popover"), {popover});

    auto *seg = new Ds4SegmentedControl(
        {{1, QStringLiteral("Songs")}, {2, QStringLiteral("Media"), 0, 1234}, {3, QStringLiteral("Decks")}}, 2);
    auto *segSmall =
        new Ds4SegmentedControl({{1, QStringLiteral("List")}, {2, QStringLiteral("Grid")}}, 1, Ds4ControlSize::small);
    auto *tabs = new Ds4PageTabs(QStringLiteral("scripture"));
    auto *kit = new Ds4Slider(0.6, 0, 1);
    kit->onChanged = [](double) {};
    ds4SetFixedWidth(kit, 160);
    auto *transport = new Ds4Slider(0.3, 0, 1, Ds4SliderStyle::transport);
    transport->onChanged = [](double) {};
    ds4SetFixedWidth(transport, 160);
    auto *scrub = new Ds4Slider(0.5, 0, 1, Ds4SliderStyle::mediaScrub);
    scrub->onChanged = [](double) {};
    ds4SetFixedWidth(scrub, 160);
    g.row(QStringLiteral("choices, sliders"), {seg, segSmall, tabs, kit, transport, scrub});

    auto *card = new Ds4ChoiceCard(QStringLiteral("Output"));
    auto *r1 = new Ds4ChoiceRow(QStringLiteral("Fill the screen"), QStringLiteral("Crops to the output"), true);
    r1->setOnTap([] {});
    auto *r2 = new Ds4ChoiceRow(QStringLiteral("Fit inside"), QStringLiteral("Letterboxes"), false);
    r2->setOnTap([] {});
    // r3 gets no tap handler, unlike r1 and r2.
    auto *r3 = new Ds4ChoiceRow(QStringLiteral("Stretch"), QStringLiteral("Not available"), false);
    card->addRow(r1);
    card->addRow(pinned(r2, kHover));
    card->addRow(r3);
    ds4SetFixedWidth(card, 320);

    auto *section = new Ds4SettingsSection(QStringLiteral("Output"), QStringLiteral("Applies to every screen."));
    auto *toggle = new Ds4FormToggle(QStringLiteral("Audience"), QStringLiteral("Show on start"), true);
    toggle->setDetail(QStringLiteral("Opens the audience screen"));
    section->addRow(toggle);
    section->addRow(new Ds4FormRow(QStringLiteral("Name"), new Ds4FormValue(QStringLiteral("Main hall")),
                                   QStringLiteral("As shown to the booth")));
    section->addRow(
        new Ds4FormPicker(QStringLiteral("Screen"), {QStringLiteral("HDMI-1")}, -1, QStringLiteral("Choose…")));
    ds4SetFixedWidth(section, 560);
    g.row(QStringLiteral("card, settings"), {card, section});

    // Rows from the two other gallery sources are added after the controls built here.
    for (const auto &[caption, widgets] : surfaceGalleryRows())
        g.row(caption, widgets);
    for (const auto &[caption, widgets] : rowsGalleryRows())
        g.row(caption, widgets);
}

// Grabs the widget and returns true at the first pixel that is not fully transparent and whose RGB
// differs from the canvas, ignoring alpha in the comparison; a null or empty image counts as
// drawing nothing.
bool drawsSomething(QWidget *w, const QColor &canvas)
{
    const QImage img = w->grab().toImage();
    if (img.isNull() || img.width() == 0 || img.height() == 0)
        return false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor px = img.pixelColor(x, y);
            if (px.alpha() > 0 && px.rgb() != canvas.rgb())
                return true;
        }
    return false;
}

class Ds4GalleryTest : public Ds4Test {};

// Every control in every appearance at the smallest, the normal and the
// largest shell zoom: each draws something and no text of it is cut.
TEST_F(Ds4GalleryTest, RendersEveryControlWholeInEveryAppearanceAndZoom)
{
    const std::pair<const char *, Ds4Appearance> appearances[] = {
        {"light", Ds4Appearance::light}, {"dark", Ds4Appearance::dark}, {"booth", Ds4Appearance::booth}};
    const double zooms[] = {Ds4Environment::kMinScale, 1.0, Ds4Environment::kMaxScale};
    for (const double zoom : zooms) {
        // The scale is set before any gallery is built, so every design-unit size is computed at
        // this zoom.
        Ds4Environment::instance().setScale(zoom);
        for (const auto &[name, appearance] : appearances) {
            SCOPED_TRACE(QStringLiteral("%1 at zoom %2").arg(QLatin1String(name)).arg(zoom).toStdString());
            const Ds4Theme theme = Ds4Theme::forAppearance(appearance);
            // A fresh gallery for each appearance and zoom; it is destroyed with all its widgets
            // at the end of the iteration.
            Gallery g(theme);
            fill(g);
            // At least 1500 by 900, so no row is squeezed below its size hint.
            g.scope.resize(g.scope.sizeHint().expandedTo(QSize(1500, 900)));
            g.scope.show();
            // Lets pending layout and show events run before anything is grabbed.
            QCoreApplication::processEvents();
            clock.advance(400); // hold fills part-way, focus rings faded in
            for (const Entry &e : g.entries) {
                SCOPED_TRACE(e.name.toStdString());
                EXPECT_TRUE(drawsSomething(e.widget, theme.colors().canvas)) << "draws nothing";
                // Pieces marked by galleryCutsTextOnPurpose must still draw something but skip the
                // text check.
                if (galleryCutsText(e.widget))
                    continue;
                const QStringList cut = cutTexts(e.widget);
                EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
            }
            // qRound(zoom * 100) padded to three digits turns 0.7 into 070, 1.0 into 100 and 1.4
            // into 140.
            const QString path = QStringLiteral(TAVIX_DS4_GALLERY_DIR "/ds4-gallery-%1-zoom%2.png")
                                     .arg(QLatin1String(name))
                                     .arg(qRound(zoom * 100), 3, 10, QLatin1Char('0'));
            // Saves the whole scope, not the single entries; a failed save fails the test and
            // prints the path.
            EXPECT_TRUE(g.scope.grab().save(path)) << path.toStdString();
        }
    }
}

} // namespace
} // namespace tavix::ds4::test

/*
 * Builds the gallery rows for tree, selectable, nav and toggle rows, media cards and tiles, the
 * layer stack, monitors, transport and zoom bars, and window-level pieces. Each row is a caption
 * paired with the widgets to draw. rowsGalleryRows creates new parentless widgets on every call
 * and hands them to the caller, whose layout takes ownership when it adds them. pinned forces
 * hover, press or focus looks without any input. Handlers are empty lambdas because the widgets
 * are only drawn, never driven. Widths are given in design units, through ds4SetFixedWidth or
 * galleryFixedWidthForHeight, so each piece follows the shell zoom.
 */
#include "gallery_rows.h"
#include "gallery_sizes.h"

#include "ds4/assets.h"
#include "ds4/empty_state.h"
#include "ds4/monitors.h"
#include "ds4/rows.h"
#include "ds4/tiles.h"
#include "ds4/window_chrome.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tavix::ds4::test {

namespace {
// Fixed display states named for the look they force; each sets a different one of the first three
// flags and sets the fourth.
const Ds4PressState kHover{true, false, false, true};
const Ds4PressState kPressed{true, true, false, true};
const Ds4PressState kFocused{false, false, true, true};

// A stand-in picture: a gradient with a caption, as a slide renderer would give.
class FakePicture : public QWidget {
public:
    explicit FakePicture(QColor a, QColor b) : m_a(a), m_b(b) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The gradient runs from the top-left to the bottom-right corner of the current rect, so
        // it follows whatever size the card or monitor gives the picture.
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, m_a);
        g.setColorAt(1, m_b);
        p.fillRect(rect(), g);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Amazing grace"));
    }

private:
    QColor m_a, m_b;
};

// Stacks the widgets vertically with 4-unit margins and the given spacing, then fixes the box
// width in design units. The returned box is parentless and owns the children once they are added.
QWidget *column(const QList<QWidget *> &children, int width, int spacing = 2)
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    ds4SetLayoutMetrics(col, QMarginsF(4, 4, 4, 4), spacing);
    for (QWidget *c : children)
        col->addWidget(c);
    ds4SetFixedWidth(box, width);
    return box;
}

// Sets a fixed display state and returns the same pointer, so a widget can be built, pinned and
// placed inside one initialiser list.
template <typename T> T *pinned(T *w, std::optional<Ds4PressState> s)
{
    w->setDisplayState(s);
    return w;
}
} // namespace

QList<std::pair<QString, QList<QWidget *>>> rowsGalleryRows()
{
    QList<std::pair<QString, QList<QWidget *>>> rows;

    // Tree rows: collapsed, expanded, flat, hovered, drop target, leaf; child rows by status.
    auto tree = [](const QString &id, bool expanded, bool flat, bool drop, bool leaf, const QString &count) {
        Ds4TreeRow::Fields f;
        f.id = id;
        f.icon = Ds4Glyph::info;
        f.title = QStringLiteral("Sunday %1").arg(id);
        f.count = count;
        f.expanded = expanded;
        f.flat = flat;
        f.dropTarget = drop;
        f.leaf = leaf;
        // Only row a gets the trailing warning glyph; every other row gets 0.
        f.trailingIcon = id == QStringLiteral("a") ? Ds4Glyph::warning : 0;
        auto *row = new Ds4TreeRow(f);
        row->setOnTap([] {});
        row->setOnToggle([] {});
        return row;
    };
    auto child = [](const QString &id, Ds4TreeItemStatus status, bool selected, std::optional<QColor> bar) {
        Ds4TreeChildRow::Fields f;
        f.id = id;
        f.title = QStringLiteral("Song %1").arg(id);
        f.icon = Ds4Glyph::radioOff;
        f.status = status;
        f.selected = selected;
        f.groupColor = bar;
        // Only child 4 is indented, so a deeper level shows up in the same column.
        f.indented = id == QStringLiteral("4");
        auto *row = new Ds4TreeChildRow(f);
        row->setOnTap([] {});
        return row;
    };
    // Row a shows a grouped count of 1,204 and row b a count of 12, so counts of different widths
    // are drawn. In the child column, only children 1 and 2 carry a group colour bar, and child 2
    // is both current and selected.
    rows.append({QStringLiteral("tree rows"),
                 {column({tree(QStringLiteral("a"), false, false, false, false, QStringLiteral("1,204")),
                          tree(QStringLiteral("b"), true, false, false, false, QStringLiteral("12")),
                          tree(QStringLiteral("c"), true, true, false, false, {}),
                          pinned(tree(QStringLiteral("d"), false, false, false, false, {}), kHover),
                          tree(QStringLiteral("e"), false, false, true, false, {}),
                          tree(QStringLiteral("f"), false, false, false, true, {})},
                         240),
                  column({child(QStringLiteral("1"), Ds4TreeItemStatus::none, false, QColor(0x3B82F6)),
                          child(QStringLiteral("2"), Ds4TreeItemStatus::current, true, QColor(0xE11D48)),
                          child(QStringLiteral("3"), Ds4TreeItemStatus::live, false, std::nullopt),
                          child(QStringLiteral("4"), Ds4TreeItemStatus::next, false, std::nullopt),
                          pinned(child(QStringLiteral("5"), Ds4TreeItemStatus::none, false, std::nullopt), kPressed),
                          pinned(child(QStringLiteral("6"), Ds4TreeItemStatus::none, false, std::nullopt), kFocused)},
                         240)}});

    // Selectable and navigation rows, toggle rows.
    auto selectable = [](const QString &text, bool selected) {
        // The row wraps any widget as its content, here a plain QLabel.
        auto *r = new Ds4SelectableRow(new QLabel(text), 28, 8, QMargins(10, 0, 8, 0));
        r->onTap = [] {};
        r->setSelected(selected);
        return r;
    };
    auto nav = [](const QString &id, bool selected, std::optional<Ds4PressState> s) {
        auto *r = new Ds4NavRow(id, Ds4Glyph::search, QStringLiteral("Library %1").arg(id), selected);
        r->setOnTap([] {});
        return pinned(r, s);
    };
    auto *toggleOn = new Ds4ToggleRow(QStringLiteral("Loop"), QStringLiteral("Start again at the end"), true);
    auto *toggleOff = new Ds4ToggleRow(QStringLiteral("Mute"), QString(), false);
    auto *toggleHover = pinned(new Ds4ToggleRow(QStringLiteral("Hovered"), QString(), false), kHover);
    rows.append(
        {QStringLiteral("selectable, nav, toggle"),
         {column({selectable(QStringLiteral("Plain row"), false), selectable(QStringLiteral("Selected row"), true)},
                 180),
          column({nav(QStringLiteral("1"), true, std::nullopt), nav(QStringLiteral("2"), false, std::nullopt),
                  nav(QStringLiteral("3"), false, kHover), nav(QStringLiteral("4"), false, kPressed)},
                 180),
          column({toggleOn, toggleOff, toggleHover}, 240)}});

    // Media cards and tiles.
    QList<QWidget *> media;
    // Each tuple gives tally, selected and duration text; the live card has an empty duration,
    // which becomes an empty QString.
    const std::tuple<std::optional<Ds4Tally>, bool, const char *> cards[] = {{std::nullopt, false, "2:31"},
                                                                             {std::nullopt, true, "0:12"},
                                                                             {Ds4Tally::live, true, ""},
                                                                             {Ds4Tally::preview, false, "10:00"}};
    int i = 0;
    for (const auto &[tally, selected, duration] : cards) {
        Ds4MediaCard::Fields f;
        // i still holds the previous count here and is incremented on the next line, so the end
        // colours are 0x0EA5E9, 0x1EA5E9, 0x2EA5E9 and 0x3EA5E9, each card one step of 0x10
        // redder.
        f.picture = new FakePicture(QColor(0x1E3A8A), QColor(0x0EA5E9 + i * 0x100000));
        // The pre-increment makes the titles start at clip-1.mp4.
        f.title = QStringLiteral("clip-%1.mp4").arg(++i);
        f.subtitle = QStringLiteral("1920 × 1080");
        f.tally = tally;
        f.selected = selected;
        f.duration = QString::fromLatin1(duration);
        auto *card = new Ds4MediaCard(f);
        // Each card is 150 units wide and as tall as heightForWidth gives at that width, following
        // the shell zoom.
        galleryFixedWidthForHeight(card, 150);
        media << card;
    }
    // Two tiles, one with no tally and one armed.
    for (auto tally : {std::optional<Ds4Tally>(), std::optional<Ds4Tally>(Ds4Tally::armed)}) {
        Ds4MediaTile::Fields f;
        f.picture = new FakePicture(QColor(0x14532D), QColor(0x22C55E));
        f.title = QStringLiteral("Background loop");
        f.tally = tally;
        f.duration = QStringLiteral("0:30");
        media << new Ds4MediaTile(f);
    }
    rows.append({QStringLiteral("media cards, tiles"), media});

    // Layer stack, clear all, toolbar group.
    QList<Ds4LayerRow> layers{
        {QStringLiteral("Text"), QStringLiteral("F1"), Ds4Glyph::info, QStringLiteral("Amazing grace, verse 1"), [] {}},
        {QStringLiteral("Media"), QStringLiteral("F2"), Ds4Glyph::eye, std::nullopt, [] {}},
        {QStringLiteral("Background"), QString(), Ds4Glyph::radioOn, QStringLiteral("Blue motion"), [] {}}};
    // The Media row has nullopt in its fourth value and the Background row an empty second string,
    // so both shortened layouts are drawn; the two trailing lambdas belong to the stack itself.
    auto *stack = new Ds4LayerStack(
        layers, [] {}, [] {});
    ds4SetFixedWidth(stack, 460);
    auto *clearAll = new Ds4ClearAllButton([] {}, QStringLiteral("Ctrl+K"));
    // The second clear-all button has no shortcut text, and its hold button is put straight into
    // the armed state.
    auto *armed = new Ds4ClearAllButton([] {});
    armed->holdButton()->setArmed(true);
    auto *toolbar = new Ds4ToolbarGroup;
    for (char16_t g : {Ds4Glyph::search, Ds4Glyph::info, Ds4Glyph::eye}) {
        auto *b = new Ds4IconButton(g, QStringLiteral("Tool"));
        b->setOnTap([] {});
        toolbar->addWidget(b);
    }
    rows.append({QStringLiteral("layers, clear all, toolbar"), {stack, clearAll, armed, toolbar}});

    // On-air bar, monitors, monitor messages.
    auto *onAir = new Ds4OnAirBar(QStringLiteral("Amazing grace"), QStringLiteral("Verse 2 of 4"),
                                  QStringLiteral("10:42:17"), QStringLiteral("Main hall"));
    ds4SetFixedWidth(onAir, 640);
    rows.append({QStringLiteral("on air"), {onAir}});

    auto monitor = [](const QString &id, std::optional<Ds4Tally> tally, bool selected, QWidget *picture,
                      bool trailing) {
        Ds4PreviewMonitor::Fields f;
        f.id = id;
        f.picture = picture;
        f.tally = tally;
        f.selected = selected;
        // The label is Program only for the program id; every other id, stage included, is
        // labelled Preview.
        f.label = id == QStringLiteral("program") ? QStringLiteral("Program") : QStringLiteral("Preview");
        f.detail = QStringLiteral("Amazing grace · Verse 2");
        if (trailing) {
            auto *b = new Ds4IconButton(Ds4Glyph::eye, QStringLiteral("Show"));
            b->setSize(Ds4ControlSize::mini);
            b->setOnTap([] {});
            // The trailing slot holds a single mini icon button, used only by the preview monitor.
            f.trailing = {b};
        }
        auto *m = new Ds4PreviewMonitor(f);
        m->setOnPressed([] {});
        // 240 units wide, with the height taken from heightForWidth at that width.
        galleryFixedWidthForHeight(m, 240);
        return m;
    };
    Ds4MonitorMessage::Fields err;
    err.isError = true;
    err.message = QStringLiteral("The output screen is not connected");
    err.actionLabel = QStringLiteral("Retry");
    err.onAction = [] {};
    Ds4MonitorMessage::Fields idle;
    idle.icon = Ds4Glyph::eyeOff;
    idle.tally = Ds4Tally::noSignal;
    idle.message = QStringLiteral("Nothing on screen");
    idle.alwaysDark = true;
    // tiny starts as a copy of idle, then drops the tally, adds a caption, lengthens the message
    // and turns alwaysDark off, so it differs from idle in four fields and keeps the icon.
    Ds4MonitorMessage::Fields tiny = idle;
    tiny.tally.reset();
    tiny.caption = QStringLiteral("STAGE");
    tiny.message = QStringLiteral("A long message that does not fit this small box");
    tiny.alwaysDark = false;
    auto *tinyMessage = new Ds4MonitorMessage(tiny);
    // At 90 by 40 units the message cannot fit, so this piece is marked to skip the gallery's
    // cut-text check.
    galleryCutsTextOnPurpose(tinyMessage);
    ds4SetFixedSize(tinyMessage, {90, 40});
    // The row shows a picture, an error message with an action, an idle message inside monitors,
    // and the tiny message on its own.
    rows.append(
        {QStringLiteral("monitors"),
         {monitor(QStringLiteral("program"), Ds4Tally::live, true, new FakePicture(QColor(0x7C2D12), QColor(0xF97316)),
                  false),
          monitor(QStringLiteral("preview"), Ds4Tally::preview, false, new Ds4MonitorMessage(err), true),
          monitor(QStringLiteral("stage"), std::nullopt, false, new Ds4MonitorMessage(idle), false), tinyMessage}});

    // Transport bars and zoom controls.
    Ds4TransportBar::Fields t;
    // The first bar fills every field, including one extra button and a trailing label; the second
    // sets only a label, which shows the bar with nothing cued.
    t.goLabel = QStringLiteral("Go");
    t.goDetail = QStringLiteral("Verse 3");
    t.goIcon = Ds4Glyph::next;
    t.onGo = [] {};
    t.onNext = [] {};
    auto *extra = new Ds4Button(QStringLiteral("Black"));
    extra->setSize(Ds4ControlSize::small);
    extra->setOnTap([] {});
    t.extras = {extra};
    t.trailing = new QLabel(QStringLiteral("3 / 8"));
    auto *transport = new Ds4TransportBar(t);
    ds4SetFixedWidth(transport, 340);
    Ds4TransportBar::Fields off;
    off.goLabel = QStringLiteral("Nothing cued");
    auto *transportOff = new Ds4TransportBar(off);
    ds4SetFixedWidth(transportOff, 300);
    Ds4ZoomControl::Fields z;
    z.label = QStringLiteral("100%");
    z.onZoomIn = [] {};
    z.onZoomOut = [] {};
    z.onReset = [] {};
    Ds4ZoomControl::Fields zMax = z;
    zMax.label = QStringLiteral("400%");
    // zMax clears onZoomIn so zoom-in has no handler at 400%, and it swaps in the search icon.
    zMax.onZoomIn = nullptr;
    zMax.icon = Ds4Glyph::search;
    rows.append({QStringLiteral("transport, zoom"),
                 {transport, transportOff, new Ds4ZoomControl(z), new Ds4ZoomControl(zMax)}});

    // Error lines, window controls, the editor minimum width.
    auto *errorLine = new Ds4ErrorLine(QStringLiteral("The name is already taken"));
    auto *errorLong = new Ds4ErrorLine(
        QStringLiteral("The file could not be read because it is not a presentation this program knows"));
    // The long message is capped at two lines in 220 units and is not marked as cutting text, so
    // the gallery expects it to fit.
    errorLong->setMaxLines(2);
    ds4SetFixedWidth(errorLong, 220);
    auto *controls = new TavixWindowControls;
    auto *maximised = new TavixWindowControls;
    maximised->setMaximized(true);
    auto *bar = new QWidget; // window buttons live on the dark top bar
    bar->setAutoFillBackground(true);
    // A fresh palette with only Window set; autoFillBackground makes the bar paint that colour
    // behind the controls.
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0x1E2228));
    bar->setPalette(pal);
    auto *barRow = new QHBoxLayout(bar);
    // Zero margins keep the controls flush with the bar edges.
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->addWidget(controls);
    ds4AddSpacing(barRow, 12);
    barRow->addWidget(maximised);
    // The label text is wider than 300 units, so fixing the wrapper to 300 by 24 clips it; the
    // mark below allows the clipped edge.
    auto *editor = new QLabel(QStringLiteral("An editor laid out 960 wide, clipped on the right at 300 →→→→→→→→→→"));
    auto *minWidth = new Ds4EditorMinWidth(editor);
    galleryCutsTextOnPurpose(minWidth);
    ds4SetFixedSize(minWidth, {300, 24});
    rows.append({QStringLiteral("error line, window, min width"), {errorLine, errorLong, bar, minWidth}});
    // The caller's layout takes ownership of every widget returned.
    return rows;
}

} // namespace tavix::ds4::test

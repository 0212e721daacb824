/*
 * Builds the gallery rows for menus and popovers, pop-up buttons, an alert dialog and a sheet,
 * tally chips with a count label, thumbnail tiles, progress bars, empty states and the brand mark.
 * surfaceGalleryRows returns caption and widget-list pairs of new parentless widgets, which belong
 * to whatever layout the caller adds them to. Floating surfaces are drawn inline by wrapping their
 * content in Ds4Popover. Sizes are set in design units so they follow the shell zoom.
 */
#include "gallery_surfaces.h"

#include "ds4/brand_mark.h"
#include "ds4/dialogs.h"
#include "ds4/empty_state.h"
#include "ds4/menus.h"
#include "ds4/tiles.h"
#include "gallery_sizes.h"

#include <QLabel>
#include <QPainter>

namespace tavix::ds4::test {

namespace {
// The mark at a large size on the accent tile, beside the 48-unit widget.
class MarkAt : public QWidget {
public:
    // A square fixed in design units, so the mark grows with the zoom like the other pieces.
    explicit MarkAt(double size) { ds4SetFixedSize(this, {size, size}); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Paints in white on the accent colour of the theme that applies to this widget.
        paintTavixMark(p, QRectF(rect()), Qt::white, QColor(ds4ColorsOf(this).accent));
    }
};
} // namespace

QList<std::pair<QString, QList<QWidget *>>> surfaceGalleryRows()
{
    QList<std::pair<QString, QList<QWidget *>>> rows;

    using Entry = TavixContextMenuEntry;
    // The first menu covers a plain action, a separator, a disabled action and a danger action.
    auto *menu = new Ds4MenuBody(
        {Entry::action(1, QStringLiteral("Rename"), true), Entry::action(2, QStringLiteral("Duplicate")),
         Entry::separator(), Entry::action(3, QStringLiteral("Disabled"), false, false),
         Entry::action(4, QStringLiteral("Delete"), false, true, TavixContextMenuActionTone::danger)},
        QString(), 232, {}, {});
    // The highlight is set on the model directly, so the highlighted look draws without a pointer
    // over the menu.
    menu->model().setHighlighted(1);
    auto *dangerMenu = new Ds4MenuBody(
        {Entry::action(1, QStringLiteral("Remove from playlist"), false, true, TavixContextMenuActionTone::danger)},
        QStringLiteral("Filter"), 232, {}, {});
    dangerMenu->model().setHighlighted(0);
    auto *plain = new QLabel(QStringLiteral("Popover content"));
    plain->setMargin(8);
    rows.append({QStringLiteral("menus, popover"),
                 {new Ds4Popover(menu), new Ds4Popover(dangerMenu), new Ds4Popover(plain, 200)}});

    // Each open callback calls done at once; popOff passes an empty callback.
    auto *pop = new Ds4PopUpButton(QStringLiteral("1920 × 1080"), [](auto *, auto done) { done(); });
    auto *popBold = new Ds4PopUpButton(QStringLiteral("Main"), [](auto *, auto done) { done(); });
    popBold->setBold(true);
    popBold->setSize(Ds4ControlSize::mini);
    auto *popSmall = new Ds4PopUpButton(QStringLiteral("Small"), [](auto *, auto done) { done(); });
    popSmall->setSize(Ds4ControlSize::small);
    // The small button is pinned in the hover state.
    popSmall->setDisplayState(Ds4PressState{true, false, false, true});
    auto *popOff = new Ds4PopUpButton(QStringLiteral("Disabled"), {});
    rows.append({QStringLiteral("pop-up buttons"), {pop, popBold, popSmall, popOff}});

    Ds4AlertDialog::Fields f;
    f.title = QStringLiteral("Delete 3 items?");
    f.message = QStringLiteral("They are removed from the library. This cannot be undone.");
    f.icon = 0xE005;
    auto *cancel = new Ds4Button(QStringLiteral("Cancel"));
    cancel->setShortcut(QStringLiteral("Esc"));
    cancel->setOnTap([] {});
    auto *del = new Ds4Button(QStringLiteral("Delete"));
    del->setKind(Ds4ButtonKind::destructive);
    del->setOnTap([] {});
    f.actions = {cancel, del};
    auto *alert = new Ds4AlertDialog(f);
    auto *sheet = new Ds4Sheet(QStringLiteral("New playlist with a rather long name that wraps"),
                               QStringLiteral("Choose where it goes"), new QLabel(QStringLiteral("Form body")), [] {});
    rows.append({QStringLiteral("dialog, sheet"), {alert, sheet}});

    QList<QWidget *> chips;
    // One chip for each of the eight listed tally values.
    for (Ds4Tally t : {Ds4Tally::live, Ds4Tally::preview, Ds4Tally::armed, Ds4Tally::standby, Ds4Tally::noSignal,
                       Ds4Tally::off, Ds4Tally::stage, Ds4Tally::warning})
        chips.append(new Ds4TallyChip(t));
    // The count label for 1234567 is formatted by ds4CountLabel.
    auto *count = new QLabel(ds4CountLabel(1234567));
    chips.append(count);
    rows.append({QStringLiteral("tally chips, count"), chips});

    QList<QWidget *> tiles;
    const std::pair<std::optional<Ds4Tally>, bool> states[] = {{std::nullopt, false},    {std::nullopt, true},
                                                               {Ds4Tally::live, true},   {Ds4Tally::preview, false},
                                                               {Ds4Tally::armed, false}, {Ds4Tally::noSignal, false}};
    int i = 0;
    for (const auto &[tally, selected] : states) {
        Ds4ThumbnailTile::Fields f;
        // i is incremented here, so it runs from 1 to 6 in the lines below: odd tiles get a blue
        // group bar, tile 4 loops, tiles 4 to 6 show 0:42, tile 5 shows 40 percent progress and
        // tile 6 the kind marker.
        f.index = QString::number(++i);
        f.title = QStringLiteral("Verse 1");
        f.subtitle = QStringLiteral("Amazing");
        f.tally = tally;
        f.selected = selected;
        f.groupColor = i % 2 ? std::optional<QColor>(QColor(0x3B82F6)) : std::nullopt;
        f.loops = i == 4;
        f.duration = i >= 4 ? QStringLiteral("0:42") : QString();
        f.progress = i == 5 ? std::optional<double>(0.4) : std::nullopt;
        f.kindMarker = i == 6;
        auto *tile = new Ds4ThumbnailTile(f);
        galleryFixedWidthForHeight(tile, 168);
        tiles.append(tile);
    }
    rows.append({QStringLiteral("thumbnail tiles"), tiles});

    auto *bar = new Ds4ProgressBar(0.6);
    ds4SetFixedWidth(bar, 160);
    // nullopt gives a bar with no fraction.
    auto *sweep = new Ds4ProgressBar(std::nullopt);
    ds4SetFixedWidth(sweep, 160);
    rows.append({QStringLiteral("progress"), {bar, sweep}});

    auto *hero = Ds4EmptyState::hero(0xE005, QStringLiteral("No playlists yet"),
                                     QStringLiteral("Create one to start planning the service."));
    // Hero and pane get a fixed size; compact and error fix only the width and take their height
    // from the layout.
    ds4SetFixedSize(hero, {420, 300});
    auto *pane = Ds4EmptyState::pane(0xE005, QStringLiteral("No songs"), QStringLiteral("Nothing matches."));
    ds4SetFixedSize(pane, {240, 160});
    auto *compact = Ds4EmptyState::compact(0xE005, QStringLiteral("Drop media here"));
    ds4SetFixedWidth(compact, 220);
    auto *error = Ds4EmptyState::error(QStringLiteral("Library"), QStringLiteral("The database could not be read."));
    ds4SetFixedWidth(error, 280);
    rows.append({QStringLiteral("empty states"), {hero, pane, compact, error}});

    auto *mark = new TavixMark;
    // The widget's tile colour is set directly, while MarkAt beside it takes the theme accent.
    mark->setTileColor(QColor(0x5145DB));
    rows.append({QStringLiteral("brand mark"), {mark, new MarkAt(128)}});
    return rows;
}

} // namespace tavix::ds4::test

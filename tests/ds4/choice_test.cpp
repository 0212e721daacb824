// Choice controls, settings rows and panel focus regions.
#include "ds4/choice_controls.h"
#include "ds4/focus_region.h"
#include "ds4/settings_form.h"
#include "ds4_fixture.h"

#include <QLineEdit>
#include <QTest>
#include <map>

namespace tavix::ds4::test {
namespace {

// Inherits the fixture's fake clock, registered fonts and light theme at scale 1; the tests
// advance that clock to let animations finish.
class Ds4ChoiceTest : public Ds4Test {};

TEST_F(Ds4ChoiceTest, SegmentedControlReportsOnlyNewSelections)
{
    // The control starts with value 1 selected, so a tap on segment 0 must report nothing and only
    // a tap on segment 1 reports its value 2.
    Ds4SegmentedControl seg({{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}}, 1);
    QVariantList changes;
    seg.onChanged = [&](const QVariant &v) { changes << v; };
    // Sizing to the hint before showing gives every segment real geometry for the clicks and thumb
    // checks below.
    seg.resize(seg.sizeHint());
    seg.show();
    QTest::mouseClick(seg.segmentWidget(0), Qt::LeftButton);
    EXPECT_TRUE(changes.isEmpty());
    QTest::mouseClick(seg.segmentWidget(1), Qt::LeftButton);
    EXPECT_EQ(changes, QVariantList{2});
    ASSERT_TRUE(seg.thumbRect().has_value());
    // The clock has not moved since the tap, and the thumb still covers exactly segment 0's
    // geometry.
    EXPECT_EQ(*seg.thumbRect(), QRectF(seg.segmentWidget(0)->geometry()));
    // The thumb springs to the new selection.
    seg.setSelected(2);
    // The fake clock runs far enough for the thumb's spring to settle exactly on segment 1.
    clock.advance(2000);
    EXPECT_EQ(*seg.thumbRect(), QRectF(seg.segmentWidget(1)->geometry()));
    seg.setSelected(9); // matches nothing: no thumb
    EXPECT_FALSE(seg.thumbRect().has_value());
    // Segment object names are "ds4-segment-" followed by the segment's label.
    EXPECT_EQ(seg.segmentWidget(1)->objectName(), QStringLiteral("ds4-segment-Two"));
}

TEST_F(Ds4ChoiceTest, ReservedCountKeepsTheSegmentWidth)
{
    // Segment a is built with the trailing values 0 and 42, while b only sets reserveCountSpace;
    // both must ask for the same width.
    Ds4SegmentedControl a({{1, QStringLiteral("Items"), 0, 42}}, 1);
    Ds4Segment reserved{1, QStringLiteral("Items")};
    reserved.reserveCountSpace = true;
    Ds4SegmentedControl b({reserved}, 1);
    EXPECT_EQ(a.segmentWidget(0)->sizeHint().width(), b.segmentWidget(0)->sizeHint().width());
}

TEST_F(Ds4ChoiceTest, ChoiceCardArrowsMoveBetweenRows)
{
    Ds4ChoiceCard card(QStringLiteral("Mode"));
    std::vector<Ds4ChoiceRow *> rows;
    for (int i = 0; i < 3; ++i) {
        // Only row 0 gets true as its third argument, and its background is checked at the end.
        auto *row = new Ds4ChoiceRow(QStringLiteral("Row %1").arg(i), QStringLiteral("Sub"), i == 0);
        row->setOnTap([] {});
        card.addRow(row);
        rows.push_back(row);
    }
    card.resize(320, 200);
    // Focus only moves between rows inside an active window.
    showActive(&card);
    rows[0]->setFocus(Qt::TabFocusReason);
    key(rows[0], QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(rows[1]->hasFocus());
    // An auto-repeated Down press, as from a held key, still moves focus.
    key(rows[1], QEvent::KeyPress, Qt::Key_Down, true); // holding keeps moving
    EXPECT_TRUE(rows[2]->hasFocus());
    // Down on the last row keeps focus there: movement stops at the end and does not wrap.
    key(rows[2], QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(rows[2]->hasFocus());
    key(rows[2], QEvent::KeyPress, Qt::Key_Up);
    EXPECT_TRUE(rows[1]->hasFocus());
    const Ds4Colors &c = *ds4LightTokens().colors;
    // Row 0 still paints the light theme's accentSubtle after focus has left it, so that colour
    // follows the constructor flag rather than focus.
    EXPECT_EQ(rows[0]->currentBackground(), c.accentSubtle.color());
}

TEST_F(Ds4ChoiceTest, PageTabsReportEveryTap)
{
    // The tabs start with "media" current; tab 2 is that tab and tab 0 is "tavix".
    Ds4PageTabs tabs(QStringLiteral("media"));
    QStringList picked;
    tabs.onSelected = [&](const QString &id) { picked << id; };
    tabs.resize(tabs.sizeHint());
    tabs.show();
    // Unlike the segmented control, a tap on the already current tab is still reported.
    QTest::mouseClick(tabs.tabWidget(2), Qt::LeftButton);
    QTest::mouseClick(tabs.tabWidget(0), Qt::LeftButton);
    EXPECT_EQ(picked, (QStringList{QStringLiteral("media"), QStringLiteral("tavix")}));
    EXPECT_EQ(tabs.tabWidget(3)->objectName(), QStringLiteral("ds4-page-tab-Setup"));
    // The pill still covers tab 2, the constructor's tab, even after tab 0 was tapped.
    EXPECT_EQ(*tabs.pillRect(), QRectF(tabs.tabWidget(2)->geometry()));
}

TEST_F(Ds4ChoiceTest, FormRowStacksBelow400)
{
    struct Row {
        int width;
        bool wide;
    };
    // Widths 399 and 400 sit on either side of the switch: 400 and wider use the side-by-side
    // layout.
    for (const Row r : {Row{399, false}, Row{400, true}, Row{700, true}}) {
        SCOPED_TRACE(r.width);
        auto *control = new QLineEdit;
        Ds4FormRow row(QStringLiteral("Name"), control);
        // The height comes from heightForWidth so a stacked row gets room for both label and
        // control.
        row.resize(r.width, row.heightForWidth(r.width));
        row.show();
        EXPECT_EQ(row.isWide(), r.wide);
        if (r.wide) {
            EXPECT_EQ(row.labelRect().width(), 148);
            // In the wide layout the control starts after an 8 px margin, the 148 px label column
            // and a 12 px gap, at x 168.
            EXPECT_EQ(control->x(), 8 + 148 + 12);
        } else {
            EXPECT_EQ(control->x(), 8);
            // In the stacked layout the control sits at the 8 px margin, wholly below the label.
            EXPECT_GT(control->y(), row.labelRect().bottom() - 1);
        }
    }
    // An empty label draws nothing in the narrow layout.
    Ds4FormRow empty(QString(), new QLineEdit);
    empty.resize(300, 40);
    EXPECT_TRUE(empty.labelRect().isEmpty());
}

TEST_F(Ds4ChoiceTest, SettingsPageWidthAndHiddenSections)
{
    // 720 is the page's maximum content width.
    Ds4SettingsPage page(720);
    showActive(&page);
    page.resize(500, 400);
    // With a 500 px window, the content fills the narrower viewport.
    EXPECT_EQ(page.contentWidth(), page.viewport()->width());
    page.resize(1200, 400);
    // With a 1200 px window, the content width caps at 720.
    EXPECT_EQ(page.contentWidth(), 720);

    auto *a = new Ds4SettingsSection(QStringLiteral("Audio"));
    auto *b = new Ds4SettingsSection;
    auto *keyed = new QWidget;
    keyed->setProperty("ds4Key", QStringLiteral("Video"));
    // The second list holds the keys to hide: "Audio" matches section a by title, and "Video"
    // matches the plain widget through its ds4Key property.
    std::unique_ptr<QWidget> body(ds4SettingsBody({a, b, keyed}, {QStringLiteral("Audio"), QStringLiteral("Video")}));
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(keyed->isHidden());
    // The untitled section has no key, so it stays visible.
    EXPECT_FALSE(b->isHidden());
    // An untitled section's card name ends at the bare "ds4-settings-card-" prefix.
    EXPECT_EQ(b->card()->objectName(), QStringLiteral("ds4-settings-card-"));
    EXPECT_EQ(a->card()->objectName(), QStringLiteral("ds4-settings-card-Audio"));
}

TEST_F(Ds4ChoiceTest, ToggleRowAndPicker)
{
    Ds4FormToggle toggle(QString(), QStringLiteral("Loop"), false);
    std::optional<bool> got;
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(5, 5)); // no handler: still enabled, nothing reported
    EXPECT_TRUE(toggle.pressState().enabled);
    toggle.onChanged = [&](bool v) { got = v; };
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(5, 5)); // the label column is hit area too
    // The report is true, the opposite of the initial false, so the first click made without a
    // handler left the value as it was.
    EXPECT_EQ(got, std::optional<bool>(true));

    std::optional<int> chosen;
    int shown = 0;
    // The static presenter is replaced by a fake that checks its inputs, dismisses with -1 on the
    // first call and picks index 1 on the second.
    Ds4FormPicker::setMenuPresenter(
        [&](QWidget *, const QStringList &labels, int current, std::function<void(int)> done) {
            ++shown;
            EXPECT_EQ(labels.size(), 2);
            EXPECT_EQ(current, -1);
            done(shown == 1 ? -1 : 1);
        });
    Ds4FormPicker picker(QStringLiteral("Screen"), {QStringLiteral("A"), QStringLiteral("B")}, -1,
                         QStringLiteral("Choose…"));
    picker.onChanged = [&](int i) { chosen = i; };
    // With index -1, nothing is chosen and the button shows the placeholder text.
    EXPECT_EQ(picker.button()->label(), QStringLiteral("Choose…"));
    picker.open();
    EXPECT_FALSE(chosen.has_value()); // dismissed: nothing
    picker.open();
    EXPECT_EQ(chosen, std::optional<int>(1));
    Ds4FormPicker empty(QStringLiteral("Screen"), {}, -1, QStringLiteral("Choose…"));
    // A picker with no options cannot be used.
    EXPECT_FALSE(empty.button()->isInteractive());
    // Resetting the static presenter keeps the fake out of later tests.
    Ds4FormPicker::setMenuPresenter(nullptr);
}

TEST_F(Ds4ChoiceTest, SliderClampsAndDisables)
{
    Ds4Slider s(150, 0, 100);
    // The value 150 is clamped to the maximum of 100.
    EXPECT_EQ(s.shownValue(), 100);
    EXPECT_FALSE(s.isInteractive());
    // The mediaScrub track has no left inset.
    EXPECT_EQ(Ds4Slider(0.5, 0, 1, Ds4SliderStyle::mediaScrub).trackRect().left(), 0);
}

// Fakes of the shortcut system's two controllers.
struct FakeRegistry : PanelFocusRegistry {
    // Holds one request per panel id; a second registration under the same id replaces the first.
    std::map<QString, PanelFocusRequest> entries;
    void registerPanel(const QString &id, const PanelFocusRequest &r) override { entries[id] = r; }
    void unregisterPanel(const QString &id, const PanelFocusRequest &r) override
    {
        // Only an equal request is erased, so an old region going away cannot remove its
        // replacement's entry.
        if (auto it = entries.find(id); it != entries.end() && it->second == r)
            entries.erase(it);
    }
};
struct FakeSink : PanelFocusSink {
    // Holds one focused panel id; clearPanel empties it only when the id being cleared is the one
    // held.
    QString focused;
    void focusPanel(const QString &id) override { focused = id; }
    void clearPanel(const QString &id) override
    {
        if (focused == id)
            focused.clear();
    }
};

TEST_F(Ds4ChoiceTest, FocusRegionsReportAndRegister)
{
    auto registry = std::make_shared<FakeRegistry>();
    auto sink = std::make_shared<FakeSink>();
    QWidget window;
    auto *leftEdit = new QLineEdit;
    auto *left =
        new ShortcutPanelFocusRegion(QStringLiteral("panel.shell.leftSidebar"), leftEdit, registry, sink, &window);
    auto *right = new ShortcutPanelFocusRegion(QStringLiteral("panel.shell.rightInspector"), new QWidget, registry,
                                               sink, &window);
    left->setGeometry(0, 0, 200, 200);
    right->setGeometry(200, 0, 200, 200);
    // Regions register only once the event loop turns, which showActive does.
    EXPECT_TRUE(registry->entries.empty()); // registered after the loop turns
    showActive(&window);
    ASSERT_EQ(registry->entries.size(), 2u);

    // A click on a child editor focuses that editor and reports its region's id to the sink.
    QTest::mouseClick(leftEdit, Qt::LeftButton);
    EXPECT_TRUE(leftEdit->hasFocus());
    EXPECT_EQ(sink->focused, QStringLiteral("panel.shell.leftSidebar"));
    QTest::mouseClick(right, Qt::LeftButton, {}, QPoint(50, 50)); // empty space focuses the region
    EXPECT_TRUE(right->hasFocus());
    EXPECT_EQ(sink->focused, QStringLiteral("panel.shell.rightInspector"));
    (*registry->entries[QStringLiteral("panel.shell.leftSidebar")])();
    EXPECT_TRUE(left->hasFocus());
    // Regions stay out of the Tab chain.
    EXPECT_EQ(right->focusPolicy() & Qt::TabFocus, 0);

    // A replacement under the same id survives the old region's removal.
    auto *replacement = new ShortcutPanelFocusRegion(QStringLiteral("panel.shell.rightInspector"), new QWidget,
                                                     registry, sink, &window);
    // Running the loop lets the replacement register, which overwrites the old region's entry
    // under the same id.
    QCoreApplication::processEvents();
    const PanelFocusRequest newer = registry->entries[QStringLiteral("panel.shell.rightInspector")];
    delete right;
    QCoreApplication::processEvents();
    // The old region unregisters with its own request, which no longer matches, so the newer entry
    // stays.
    EXPECT_EQ(registry->entries[QStringLiteral("panel.shell.rightInspector")], newer);
    EXPECT_EQ(sink->focused, QStringLiteral("panel.shell.leftSidebar")); // untouched
    // Removing the focused region leaves no focused panel behind.
    delete left;
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink->focused.isEmpty());
    EXPECT_EQ(registry->entries.count(QStringLiteral("panel.shell.leftSidebar")), 0u);
    delete replacement;
}

TEST_F(Ds4ChoiceTest, OverlayHostStacksTheOverlayOnTop)
{
    auto *shell = new QWidget;
    OverlayHost host(shell);
    host.resize(300, 200);
    host.show();
    // Without an overlay, the shell is what lies under the point.
    EXPECT_EQ(host.childAt(10, 10), shell);
    auto *overlay = new QWidget;
    host.setOverlay(overlay);
    EXPECT_EQ(host.childAt(10, 10), overlay);
    // The overlay fills the whole host and is stacked above the shell.
    EXPECT_EQ(overlay->geometry(), host.rect());
}

} // namespace
} // namespace tavix::ds4::test

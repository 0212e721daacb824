// A design-system panel region wired to the shortcut system: the
// focused-panel context follows keyboard focus, and "layout.focusWorkspace"
// style requests reach the region through the registry.
#include "commands/command_context.h"
#include "commands/focus_registries.h"
#include "commands/view/panel_focus_links.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;

namespace {

TEST(PanelFocusLinks, RegionsRegisterAndReportFocus)
{
    PanelFocusController panels;
    ShortcutContextController context;
    // The region gets both links as shared pointers. The registry link feeds the panel controller
    // and the sink link feeds the shortcut context.
    auto registry = std::make_shared<PanelFocusRegistryLink>(panels);
    auto sink = std::make_shared<ShortcutContextLink>(context);

    QWidget window;
    auto *outside = new QLineEdit(&window);
    auto *inner = new QLineEdit;
    auto *region = new ds4::ShortcutPanelFocusRegion("panel.shell.centerWorkspace", inner, registry, sink, &window);
    region->move(0, 40);
    window.resize(300, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    outside->setFocus();
    // Registration is waited for rather than asserted at once, and the registry must then hold
    // exactly this one panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panels.size() == 1; }));

    // Focus requested by panel id reaches the region through the registry, moves keyboard focus
    // inside it, and the context takes up the same id.
    EXPECT_TRUE(panels.requestFocus("panel.shell.centerWorkspace"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return region->containsFocus(); }));
    EXPECT_EQ(context.state().focusedPanelId, "panel.shell.centerWorkspace");

    outside->setFocus();
    // Moving focus outside the region clears the focused panel id instead of keeping the last one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !context.state().focusedPanelId.has_value(); }));

    // Deleting the region removes it from the registry, so a later request for its id fails.
    delete region;
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels.size() == 0; }));
    EXPECT_FALSE(panels.requestFocus("panel.shell.centerWorkspace"));
}

} // namespace

// The commands the window's buttons run, through the shell's runner.
#include "shell/shell_commands.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace tavix::shell::test {
namespace {

// Runs command ids through a ShellCommandRunner built over the fixture's layout, actions and
// transport, and checks both the status it returns and the state the command should have changed.
// The first test walks a table of button commands, each paired with a predicate over layout state,
// and then checks that an unknown id reports notFound. The second test opens a two-slide
// presentation, selects the second slide, takes it live and clears it again.
class CommandsTest : public ShellFixture {
protected:
    core::CommandExecutionResult run(const QString &id)
    {
        // A new runner is built for each call from the fixture's current layout, actions and
        // transport, so every command acts on the state the test has set up so far.
        ShellCommandRunner runner({*layout, *actions, *transport});
        return wait(runner.run(id));
    }
};

TEST_F(CommandsTest, ButtonsRunTheirCommands)
{
    using core::CommandExecutionStatus;
    const struct {
        const char *id;
        std::function<bool()> done;
    } cases[] = {
        {"activity.switchMedia", [&] { return layout->state().selectedActivity == core::ActivityId::media; }},
        {"activity.switchSettings", [&] { return layout->state().selectedActivity == core::ActivityId::settings; }},
        {"activity.switchTavix", [&] { return layout->state().selectedActivity == core::ActivityId::tavix; }},
        {"layout.toggleSideBar", [&] { return !layout->state().isSideBarVisible; }},
        {"quickOpen.show", [&] { return layout->state().overlay == core::OverlayType::quickOpen; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Each command must report executed before its predicate is checked, so a command that ran
        // but changed nothing fails on the predicate, not on the status.
        EXPECT_EQ(run(QString::fromUtf8(c.id)).status, CommandExecutionStatus::executed);
        EXPECT_TRUE(c.done());
    }
    EXPECT_EQ(run(QStringLiteral("no.such.command")).status, CommandExecutionStatus::notFound);
}

TEST_F(CommandsTest, GoLiveTakesThePreviewAndClearAllEndsTheShow)
{
    const auto p = createPresentation(QStringLiteral("Welcome"));
    const auto deck = storeDeck(p.deckId, 2);
    actions->openLibraryPresentation({QStringLiteral("lib"), QStringLiteral("L")}, p);
    wait(actions->selectSlide(deck.slides.at(1)));
    EXPECT_EQ(run(QStringLiteral("presentation.goLive")).status, core::CommandExecutionStatus::executed);
    ASSERT_TRUE(runtime.state().liveContent);
    EXPECT_EQ(runtime.state().liveSlideId, deck.slides.at(1).id);
    EXPECT_EQ(run(QStringLiteral("presentation.clearAll")).status, core::CommandExecutionStatus::executed);
    // The effect of clearAll on liveContent is read only after a short event-loop wait, so the
    // test allows it to land after the command returns.
    QTest::qWait(10);
    EXPECT_FALSE(runtime.state().liveContent);
}

} // namespace
} // namespace tavix::shell::test

// The output window program on fakes: set-up, the ready handshake, the
// configure sequence with its display rule, closing and the close request.
#include "mocks/output_window_fakes.h"
#include "support/fake_clock.h"

#include "output/output_window_program.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavix;
using namespace tavix::test;
using output::OutputWindowProgram;

namespace {

// Each test builds its program with make(); the program receives messages delivered on
// `windows.own`, and its answers collect in `windows.own->replies`.
class OutputWindowProgramTest : public ::testing::Test {
protected:
    // Runs before any make(), so every program starts with the facility already acting as the
    // output window.
    OutputWindowProgramTest() { windows.actAsOutputWindow(); }

    // start() runs set-up at once, so wm.log holds the set-up calls right afterwards. The last
    // dependency records every OutputConfigure the program stores into `applied`.
    std::unique_ptr<OutputWindowProgram> make(live::ManagedOutputRole role = live::ManagedOutputRole::audience)
    {
        auto program = std::make_unique<OutputWindowProgram>(
            role,
            OutputWindowProgram::Dependencies{windows, wm, presentation, clock,
                                              [this](const output::OutputConfigure &c) { applied.push_back(c); }});
        program->start();
        return program;
    }

    // A configure message carrying a rectangle with applyDisplay set to boolean true, which is the
    // form the program takes as a request to move.
    static OJson display(double x, double y, double width, double height)
    {
        return {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"applyDisplay", true}};
    }
    // update() overwrites keys that already exist; for example, with(display(...), {{"x", "nan"}})
    // replaces the number x with text.
    static OJson with(OJson message, const OJson &more)
    {
        message.update(more);
        return message;
    }

    // The most recent answer; tests count answers through replies.size().
    const core::WindowMethodResult &lastReply() const { return windows.own->replies.back().second; }

    FakeClock clock;
    FakeOutputWindowManager wm;
    FakePresentationChannel presentation;
    FakeMultiWindowFacility windows;
    std::vector<output::OutputConfigure> applied;
};

} // namespace

TEST_F(OutputWindowProgramTest, SetUpPreparesAHiddenFramelessWindowAndBeginsProjectorMode)
{
    auto program = make();
    // The window is hidden and fully transparent before it is styled, and windowNumber comes last;
    // its 42 becomes the windowId in begin.
    EXPECT_EQ(wm.log, (QStringList{"ensureInitialized", "waitUntilReadyToShow", "hide", "opacity 0",
                                   "background #00000000", "titleBarHidden", "shadow 0", "resizable 0", "minimizable 0",
                                   "maximizable 0", "windowNumber"}));
    ASSERT_EQ(presentation.calls.size(), 1u);
    EXPECT_EQ(presentation.calls[0].first, QStringLiteral("begin"));
    EXPECT_EQ(presentation.calls[0].second, (OJson{{"windowId", 42}}));
    EXPECT_TRUE(program->state().ready);
    EXPECT_TRUE(program->state().projectorModeEnabled);
    EXPECT_FALSE(program->state().shown);
    EXPECT_FALSE(program->state().configured);

    // Disposal ends projector mode.
    program.reset();
    ASSERT_EQ(presentation.calls.size(), 2u);
    EXPECT_EQ(presentation.calls[1].first, QStringLiteral("end"));
    EXPECT_EQ(presentation.calls[1].second, (OJson{{"windowId", 42}}));
}

// With no number, no begin is sent and a configure never tries cover; the window manager places
// the window itself.
TEST_F(OutputWindowProgramTest, WithoutAWindowNumberThereIsNoProjectorMode)
{
    wm.number = std::nullopt;
    auto program = make();
    windows.own->deliver(QStringLiteral("projector.configure"), display(0, 0, 1920, 1080));
    EXPECT_FALSE(program->state().projectorModeEnabled);
    EXPECT_EQ(presentation.calls.size(), 0u); // no begin, no cover
    // Not covered: bounds and on-top by the window manager, on every workspace.
    EXPECT_EQ(wm.count(QStringLiteral("bounds 0 0 1920 1080")), 1);
    EXPECT_EQ(wm.count(QStringLiteral("alwaysOnTop 1")), 1);
    EXPECT_EQ(wm.count(QStringLiteral("allWorkspaces 1")), 1);
    EXPECT_TRUE(program->state().shown);
}

// For each role, a "projector.ready" that arrives while set-up is held gets no answer until
// releaseReady, and the answer carries the role name. The replies are cleared and deferReady is
// set again for each role, because every make() runs set-up anew.
TEST_F(OutputWindowProgramTest, ReadyIsAnsweredOnlyAfterSetUpWithTheRoleName)
{
    for (const auto role : live::kManagedOutputRoles) {
        const QString name = live::managedOutputRoleName(role);
        SCOPED_TRACE(name.toStdString());
        windows.own->replies.clear();
        wm.deferReady = true;
        auto program = make(role);
        windows.own->deliver(QStringLiteral("projector.ready"));
        EXPECT_TRUE(windows.own->replies.empty());
        EXPECT_FALSE(program->state().ready);
        wm.releaseReady();
        ASSERT_EQ(windows.own->replies.size(), 1u);
        EXPECT_EQ(lastReply().value, (OJson{{"ready", true}, {"role", name}}));
        // Once ready, at once.
        windows.own->deliver(QStringLiteral("projector.ready"));
        EXPECT_EQ(windows.own->replies.size(), 2u);
    }
}

// The host id is stored straight away, but the move, the content and the reply wait for set-up.
// After the release there is one reply: ok, with a null value.
TEST_F(OutputWindowProgramTest, AConfigureBeforeReadyMovesAndStoresOnlyOnceReady)
{
    wm.deferReady = true;
    auto program = make();
    windows.own->deliver(QStringLiteral("projector.configure"),
                         with(display(1920, 0, 1920, 1080), {{"title", "Welcome"}, {"hostWindowId", "0"}}));
    // The host id is kept at once; the rest waits.
    EXPECT_EQ(program->state().hostWindowId, QStringLiteral("0"));
    EXPECT_TRUE(windows.own->replies.empty());
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(presentation.count(QStringLiteral("cover")), 0);

    wm.releaseReady();
    ASSERT_EQ(windows.own->replies.size(), 1u);
    EXPECT_TRUE(lastReply().ok);
    EXPECT_TRUE(lastReply().value.is_null());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].title, QStringLiteral("Welcome"));
    EXPECT_TRUE(program->state().configured);
    EXPECT_TRUE(program->state().shown);
    EXPECT_EQ(program->state().lastAppliedRect, QRectF(1920, 0, 1920, 1080));
}

// A configure without a rectangle stores its content even before set-up ends, and the window is
// never shown.
TEST_F(OutputWindowProgramTest, AConfigureWithoutADisplayChangesContentOnly)
{
    wm.deferReady = true;
    auto program = make();
    windows.own->deliver(QStringLiteral("projector.configure"), {{"title", "Only words"}});
    // Stored even before set-up has finished; the window stays hidden.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(program->state().configured);
    wm.releaseReady();
    EXPECT_FALSE(program->state().shown);
    EXPECT_EQ(wm.count(QStringLiteral("show")), 0);
}

// Any argument that is not an object gets an invalid_args failure, and the earlier title, body and
// rectangle stay.
TEST_F(OutputWindowProgramTest, AConfigureThatIsNotAMapIsRefusedAndThePictureStays)
{
    auto program = make();
    windows.own->deliver(QStringLiteral("projector.configure"),
                         with(display(0, 0, 1920, 1080), {{"title", "Kept"}, {"body", "Words"}}));
    ASSERT_EQ(applied.size(), 1u);
    const struct {
        const char *name;
        OJson arguments;
    } cases[] = {
        {"list", OJson::array({1, 2})},
        {"text", "projector"},
        {"number", 7},
        {"null", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        windows.own->deliver(QStringLiteral("projector.configure"), c.arguments);
        EXPECT_FALSE(lastReply().ok);
        EXPECT_EQ(lastReply().errorCode, QStringLiteral("invalid_args"));
        EXPECT_EQ(applied.size(), 1u);
        EXPECT_EQ(program->state().content.title, QStringLiteral("Kept"));
        EXPECT_EQ(program->state().content.body, QStringLiteral("Words"));
        EXPECT_EQ(program->state().lastAppliedRect, QRectF(0, 0, 1920, 1080));
    }
}

// A rectangle is applied only if applyDisplay is boolean true, all four numbers are present,
// finite and positive in size, and numeric text like "1920" counts as a number. A second rectangle
// differing by 0.4 in x and width counts as unchanged; one moved by 0.6 is applied again. Huge
// values are clamped and then applied.
TEST_F(OutputWindowProgramTest, TheDisplayRectangleRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char *name;
        OJson first;
        OJson second;
        int covers; // rectangles applied
        bool shown;
    };
    const Case cases[] = {
        {"one rectangle", display(0, 0, 1920, 1080), OJson::object(), 1, true},
        {"apply-display absent",
         {{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}},
         OJson::object(),
         0,
         false},
        {"apply-display as text", with(display(0, 0, 1920, 1080), {{"applyDisplay", "true"}}), OJson::object(), 0,
         false},
        {"height missing",
         {{"x", 0.0}, {"y", 0.0}, {"width", 1920.0}, {"applyDisplay", true}},
         OJson::object(),
         0,
         false},
        {"zero width", display(0, 0, 0, 1080), OJson::object(), 0, false},
        {"negative height", display(0, 0, 1920, -1080), OJson::object(), 0, false},
        {"NaN", display(nan, 0, 1920, 1080), OJson::object(), 0, false},
        {"NaN as text", with(display(0, 0, 1920, 1080), {{"x", "nan"}}), OJson::object(), 0, false},
        {"numbers as text", with(display(0, 0, 1920, 1080), {{"x", "1920"}}), OJson::object(), 1, true},
        {"moved by 0.4", display(0, 0, 1920, 1080), display(0.4, 0, 1920.4, 1080), 1, true},
        {"moved by 0.6", display(0, 0, 1920, 1080), display(0.6, 0, 1920, 1080), 2, true},
        {"moved to the second display", display(0, 0, 1920, 1080), display(1920, 0, 1920, 1080), 2, true},
        // Far off: clamped to numbers a window can take, then applied as any other.
        {"far off", display(1e12, 1e12, 1e12, 1e12), OJson::object(), 1, true},
        {"far off as text", with(display(0, 0, 1920, 1080), {{"x", "-1e300"}}), OJson::object(), 1, true},
        {"second without apply-display",
         display(0, 0, 1920, 1080),
         {{"x", 1920.0}, {"y", 0.0}, {"width", 1920.0}, {"height", 1080.0}},
         1,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fixture members are reset before make(), so counts from earlier rows cannot leak in.
        wm = FakeOutputWindowManager();
        presentation = FakePresentationChannel();
        applied.clear();
        auto program = make();
        windows.own->deliver(QStringLiteral("projector.configure"), c.first);
        // An empty second message means the row sends only one configure.
        if (!c.second.empty())
            windows.own->deliver(QStringLiteral("projector.configure"), c.second);
        EXPECT_EQ(presentation.count(QStringLiteral("cover")), c.covers);
        EXPECT_EQ(program->state().shown, c.shown);
        // Shown and made opaque once, whatever the number of moves.
        EXPECT_EQ(wm.count(QStringLiteral("show")), c.shown ? 1 : 0);
        EXPECT_EQ(wm.count(QStringLiteral("opacity 1")), c.shown ? 1 : 0);
        // Content is stored either way.
        EXPECT_EQ(applied.size(), c.second.empty() ? 1u : 2u);
        // Every cover sent stays within the clamp limits: coordinates by absolute value because
        // they may be negative, extents by an upper bound only.
        for (const auto &[method, arguments] : presentation.calls) {
            if (method != QLatin1String("cover"))
                continue;
            EXPECT_LE(std::abs(arguments["x"].get<double>()), output::kMaxDisplayCoordinate);
            EXPECT_LE(std::abs(arguments["y"].get<double>()), output::kMaxDisplayCoordinate);
            EXPECT_LE(arguments["width"].get<double>(), output::kMaxDisplayExtent);
            EXPECT_LE(arguments["height"].get<double>(), output::kMaxDisplayExtent);
        }
    }
}

// Cover gets the windowId and the rectangle as given, fraction included. If the host covers, no
// bounds call follows. If it refuses, the program sets its own bounds and then always-on-top. If
// bounds are refused as well, a second bounds call is made and the window stays hidden, yet the
// reply is still ok.
TEST_F(OutputWindowProgramTest, CoverArgumentsAndTheWindowedFallback)
{
    struct Case {
        const char *name;
        bool coverAnswer;
        bool refuseBounds;
        int boundsCalls;
        bool shown;
    };
    const Case cases[] = {
        {"covered by the host", true, false, 0, true},
        {"not covered: own bounds and on top", false, false, 1, true},
        // Both styles fail: the window stays where it was, content still lands.
        {"bounds refused twice", false, true, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wm = FakeOutputWindowManager();
        wm.refuseBounds = c.refuseBounds;
        presentation = FakePresentationChannel();
        presentation.coverAnswer = c.coverAnswer;
        applied.clear();
        auto program = make();
        windows.own->deliver(QStringLiteral("projector.configure"), display(1920, 0, 1280, 720.5));
        // Index 1, because calls[0] is the begin from set-up.
        const auto &cover = presentation.calls.at(1);
        EXPECT_EQ(cover.first, QStringLiteral("cover"));
        EXPECT_EQ(cover.second,
                  (OJson{{"windowId", 42}, {"x", 1920.0}, {"y", 0.0}, {"width", 1280.0}, {"height", 720.5}}));
        EXPECT_EQ(wm.countPrefix(QStringLiteral("bounds ")), c.boundsCalls);
        EXPECT_EQ(wm.count(QStringLiteral("alwaysOnTop 1")), c.coverAnswer || c.refuseBounds ? 0 : 1);
        EXPECT_EQ(program->state().shown, c.shown);
        EXPECT_EQ(applied.size(), 1u);
        EXPECT_TRUE(lastReply().ok);
        if (c.shown) {
            // Kept in the taskbar; projector mode already keeps it on every workspace.
            EXPECT_EQ(wm.count(QStringLiteral("skipTaskbar 0")), 1);
            EXPECT_EQ(wm.count(QStringLiteral("allWorkspaces 1")), 0);
        }
    }
}

// The window is focused unless activateWindow is exactly boolean false; the text "no" does not
// count as false.
TEST_F(OutputWindowProgramTest, FocusFollowsActivateWindow)
{
    struct Case {
        const char *name;
        OJson extra;
        int focus;
    };
    const Case cases[] = {
        {"absent focuses", OJson::object(), 1},
        {"true focuses", {{"activateWindow", true}}, 1},
        {"text counts as not false", {{"activateWindow", "no"}}, 1},
        {"false does not", {{"activateWindow", false}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wm = FakeOutputWindowManager();
        auto program = make();
        windows.own->deliver(QStringLiteral("projector.configure"), with(display(0, 0, 800, 600), c.extra));
        EXPECT_EQ(wm.count(QStringLiteral("focus")), c.focus);
    }
}

// A configure with a rectangle waits for set-up, while a later one without a rectangle applies its
// content at once. When set-up ends, the waiting move still happens, but it does not apply its
// older title again.
TEST_F(OutputWindowProgramTest, AMoveThatWaitedNeverBringsBackOlderContent)
{
    wm.deferReady = true;
    auto program = make();
    windows.own->deliver(QStringLiteral("projector.configure"), with(display(0, 0, 1920, 1080), {{"title", "Older"}}));
    windows.own->deliver(QStringLiteral("projector.configure"), {{"title", "Newer"}});
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].title, QStringLiteral("Newer"));
    wm.releaseReady();
    // The window moved, both were answered, and the newer content stays.
    EXPECT_TRUE(program->state().shown);
    EXPECT_EQ(windows.own->replies.size(), 2u);
    EXPECT_EQ(applied.size(), 1u);
    EXPECT_EQ(program->state().content.title, QStringLiteral("Newer"));
}

// End comes before close. After that, messages are still answered but cause no window calls and
// store nothing, and disposing of the program sends no second end.
TEST_F(OutputWindowProgramTest, CloseEndsProjectorModeThenClosesTheWindow)
{
    auto program = make();
    windows.own->deliver(QStringLiteral("projector.configure"), display(0, 0, 1920, 1080));
    windows.own->deliver(QStringLiteral("projector.close"));
    EXPECT_TRUE(lastReply().ok);
    EXPECT_TRUE(lastReply().value.is_null());
    EXPECT_EQ(presentation.calls.back().first, QStringLiteral("end"));
    EXPECT_EQ(wm.log.back(), QStringLiteral("close"));
    EXPECT_TRUE(program->state().closed);
    EXPECT_FALSE(program->state().projectorModeEnabled);

    // Afterwards: configures are answered but change nothing; a second close does nothing.
    const auto logSize = wm.log.size();
    windows.own->deliver(QStringLiteral("projector.configure"),
                         with(display(1920, 0, 1920, 1080), {{"title", "Late"}}));
    windows.own->deliver(QStringLiteral("projector.close"));
    EXPECT_EQ(wm.log.size(), logSize);
    EXPECT_EQ(applied.size(), 1u);
    // Four replies: the configure, the close, the late configure and the second close.
    EXPECT_EQ(windows.own->replies.size(), 4u);
    program.reset();
    EXPECT_EQ(presentation.count(QStringLiteral("end")), 1);
}

TEST_F(OutputWindowProgramTest, OtherMethodsAnswerNullUnlessAnExtraHandlerTakesThem)
{
    auto program = make();
    windows.own->deliver(QStringLiteral("output.unknown"), {{"a", 1}});
    EXPECT_TRUE(lastReply().ok);
    EXPECT_TRUE(lastReply().value.is_null());
    // A handler that returns true owns the reply; returning false leaves the default null answer.
    program->setExtraHandler([](const QString &method, const OJson &, const core::WindowReply &reply) {
        if (method != QLatin1String("output.grabFrame"))
            return false;
        reply(core::WindowMethodResult::success({{"png", "x"}}));
        return true;
    });
    windows.own->deliver(QStringLiteral("output.grabFrame"));
    EXPECT_EQ(lastReply().value, (OJson{{"png", "x"}}));
    windows.own->deliver(QStringLiteral("output.other"));
    EXPECT_TRUE(lastReply().value.is_null());
}

// With a host id, requestClose asks the main window through "output.requestClose", sending the
// role name and a windowId. The program closes itself unless the answer is a success whose
// "closed" is boolean true; the text "true", false, null and a failure all lead it to close.
TEST_F(OutputWindowProgramTest, TheCloseRequestLetsTheMainWindowDecide)
{
    struct Case {
        const char *name;
        core::WindowMethodResult reply;
        bool closesItself;
    };
    const Case cases[] = {
        {"closed by the main window", core::WindowMethodResult::success({{"closed", true}}), false},
        {"closed as text", core::WindowMethodResult::success({{"closed", "true"}}), true},
        {"closed false", core::WindowMethodResult::success({{"closed", false}}), true},
        {"null", core::WindowMethodResult::success(), true},
        {"failure", core::WindowMethodResult::failure(QStringLiteral("window-closed"), QStringLiteral("gone")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wm = FakeOutputWindowManager();
        windows.main->calls.clear();
        auto program = make(live::ManagedOutputRole::stage);
        windows.own->deliver(QStringLiteral("projector.configure"), {{"hostWindowId", "0"}});
        program->requestClose();
        ASSERT_EQ(windows.main->calls.size(), 1u);
        EXPECT_EQ(windows.main->calls[0].method, QStringLiteral("output.requestClose"));
        EXPECT_EQ(windows.main->calls[0].arguments, (OJson{{"role", "stage"}, {"windowId", "3"}}));
        // Nothing happens before the main window answers.
        EXPECT_FALSE(program->state().closed); // nothing before the answer
        windows.main->calls[0].reply(c.reply);
        EXPECT_EQ(program->state().closed, c.closesItself);
        EXPECT_EQ(wm.count(QStringLiteral("close")), c.closesItself ? 1 : 0);
    }

    // Without a host id the window closes itself at once.
    wm = FakeOutputWindowManager();
    windows.main->calls.clear();
    auto program = make();
    // Without a host id, the window closes itself at once and sends nothing.
    program->requestClose();
    EXPECT_TRUE(windows.main->calls.empty());
    EXPECT_TRUE(program->state().closed);
    // With no host id, callHost refuses and returns false.
    EXPECT_FALSE(program->callHost(QStringLiteral("output.framePainted"), nullptr));
}

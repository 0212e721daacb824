// The output windows as the application context wires them: one facility and
// one coordinator, started, answering on the main window's own channel.
#include "app/app_context.h"

#include "core/windows/multi_window.h"
#include "live/output_management.h"
#include "live/output_window_coordinator.h"

#include <QTest>
#include <gtest/gtest.h>

namespace tavix::app {
namespace {

TEST(AppContextOutput, CoordinatorIsStartedOnTheRealFacility)
{
    AppContext context(AppContext::Overrides{});
    auto &coordinator = context.outputWindowCoordinator();
    EXPECT_EQ(&coordinator, &context.outputWindowCoordinator()) << "made once";

    // It read the displays into the output state the context hands out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !context.outputManagement().state().discoveredDisplays.isEmpty(); }));

    // Close requests reaching the main window are the coordinator's to answer.
    std::optional<core::WindowMethodResult> answer;
    context.multiWindowFacility().currentWindow()->invokeMethod(QStringLiteral("output.requestClose"),
                                                                OJson{{"role", "audience"}, {"windowId", "7"}},
                                                                [&](const core::WindowMethodResult &r) { answer = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->value, (OJson{{"closed", false}}));
}

} // namespace
} // namespace tavix::app

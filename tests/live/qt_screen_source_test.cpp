#include "core/json.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace tavix::live {
namespace {

// The real screen source on the offscreen platform with two configured
// screens. Run in a child program, since the platform is fixed once the test
// program's application exists.
TEST(QtScreenSourceTest, ListsBothConfiguredOffscreenScreens)
{
    QProcess probe;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               QStringLiteral("offscreen:configfile=") + QStringLiteral(TAVIX_TEST_DATA_DIR "/two_screens.json"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TAVIX_LIVE_SCREEN_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const auto out = core::parseJson(probe.readAllStandardOutput());
    ASSERT_TRUE(out.has_value());

    const auto &displays = (*out)["displays"];
    ASSERT_EQ(displays.size(), 2u) << out->dump();
    EXPECT_EQ(displays[0]["id"], "Operator|||");
    EXPECT_EQ(displays[0]["name"], "Operator");
    EXPECT_EQ(displays[0]["width"], 1920.0);
    EXPECT_EQ(displays[1]["id"], "Projector|||");
    EXPECT_EQ(displays[1]["x"], 1920.0);
    EXPECT_EQ(displays[1]["width"], 1280.0);
    EXPECT_EQ(displays[1]["scale"], 2.0);
    EXPECT_EQ((*out)["primary"], "Operator|||");
}

} // namespace
} // namespace tavix::live

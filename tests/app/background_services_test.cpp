/*
 * Tests how the check-in and update endpoints are derived from a configured URL, how
 * ScheduledService times its runs on a fake clock, and that the application context wires both
 * services as ScheduledService instances whose endpoints follow the configured override.
 */
#include "app/app_context.h"
#include "app/background_services.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::app;

namespace {

TEST(ServiceEndpoints, DerivedFromTheConfiguredCheckinUrl)
{
    // The configured text is trimmed, and blank text gives neither endpoint. The update endpoint
    // keeps only the scheme, host and port and appends /update. Text that fails to parse, such as
    // a host with a space, gives neither endpoint.
    const struct {
        QString configured;
        QString checkin; // "" = none
        QString update;  // "" = none
    } cases[] = {
        {"", "", ""},
        {"   ", "", ""},
        {"  https://api.example.test/checkin  ", "https://api.example.test/checkin", "https://api.example.test/update"},
        // Only scheme, host and port carry over to the update endpoint.
        {"https://api.example.test:8443/v1/checkin?x=1#top", "https://api.example.test:8443/v1/checkin?x=1#top",
         "https://api.example.test:8443/update"},
        {"http://127.0.0.1:38000/checkin", "http://127.0.0.1:38000/checkin", "http://127.0.0.1:38000/update"},
        // Parses, but names no host: a check-in URL, no update endpoint.
        {"mailto:someone@example.test", "mailto:someone@example.test", ""},
        {"https://exa mple.test/checkin", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.configured.toStdString());
        const auto checkin = checkinEndpointFrom(c.configured);
        const auto update = updateEndpointFrom(c.configured);
        // An absent endpoint is compared as an empty QString, which is why "" in the table means
        // none.
        EXPECT_EQ(checkin ? checkin->toString() : QString(), c.checkin);
        EXPECT_EQ(update ? update->toString() : QString(), c.update);
    }
}

TEST(ScheduledService, RunsFirstAfterItsDelayThenEveryPeriodAndStartsOnce)
{
    test::FakeClock clock;
    const std::int64_t t0 = clock.nowMs();
    QList<std::int64_t> runs;
    QUrl seen;
    // The expectations below assume the check-in's first delay is 30,000 ms.
    ScheduledService service(QUrl("https://api.example.test/checkin"), clock, kUsageCheckinFirstDelayMs,
                             kUsageCheckinPeriodMs, [&](const QUrl &endpoint) {
                                 runs.append(clock.nowMs() - t0);
                                 seen = endpoint;
                             });
    service.start();
    service.start(); // a second start must not add a second schedule
    // Nothing has run one millisecond before the first delay; the next millisecond triggers the
    // first run.
    clock.advance(29'999);
    EXPECT_TRUE(runs.isEmpty());
    clock.advance(1);
    // Two more periods must give exactly two more runs; a second schedule from the repeated start
    // would add extra entries.
    clock.advance(2 * kUsageCheckinPeriodMs);
    EXPECT_EQ(runs, (QList<std::int64_t>{30'000, 30'000 + kUsageCheckinPeriodMs, 30'000 + 2 * kUsageCheckinPeriodMs}));
    EXPECT_EQ(seen, QUrl("https://api.example.test/checkin"));
}

TEST(ScheduledService, AFailingRunKeepsTheSchedule)
{
    test::FakeClock clock;
    int runs = 0;
    ScheduledService service(QUrl("https://api.example.test/update"), clock, kUpdateCheckFirstDelayMs,
                             kUpdateCheckPeriodMs, [&](const QUrl &) {
                                 ++runs;
                                 // The exception escapes the work, yet the test goes on to expect
                                 // a second run and a service that is still scheduled.
                                 throw std::runtime_error("offline");
                             });
    service.start();
    // The first delay plus one period covers exactly two run times.
    clock.advance(kUpdateCheckFirstDelayMs + kUpdateCheckPeriodMs);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(service.isScheduled());
}

TEST(ScheduledService, WithoutEndpointOrWorkNothingIsScheduled)
{
    test::FakeClock clock;
    int runs = 0;
    // An absent endpoint or an empty work function each make start() schedule nothing.
    ScheduledService noEndpoint(std::nullopt, clock, 10, 100, [&](const QUrl &) { ++runs; });
    ScheduledService noWork(QUrl("https://api.example.test/update"), clock, 10, 100, {});
    noEndpoint.start();
    noWork.start();
    clock.advance(1000);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(noEndpoint.isScheduled());
    EXPECT_FALSE(noWork.isScheduled());
}

TEST(AppContextServices, EndpointsFollowTheConfiguredUrl)
{
    const struct {
        std::optional<QString> url;
        bool checkin;
        bool update;
    } cases[] = {
        {std::nullopt, false, false}, // the build's setting, empty in tests
        {QString(), false, false},
        {QStringLiteral("https://api.example.test/checkin"), true, true},
        {QStringLiteral("mailto:someone@example.test"), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.value_or("(build)").toStdString());
        test::FakeClock clock;
        AppContext::Overrides o;
        o.clock = &clock;
        o.checkinUrl = c.url;
        AppContext context(std::move(o));
        const ShellServices services = context.shellServices();
        ASSERT_NE(services.account, nullptr); // the signed-out account restores to signed out
        // dynamic_cast yields null when the context wired some other service type, which the
        // ASSERTs reject.
        auto *checkin = dynamic_cast<ScheduledService *>(services.usageCheckin);
        auto *update = dynamic_cast<ScheduledService *>(services.updateCheck);
        ASSERT_NE(checkin, nullptr);
        ASSERT_NE(update, nullptr);
        EXPECT_EQ(checkin->endpoint().has_value(), c.checkin);
        EXPECT_EQ(update->endpoint().has_value(), c.update);
        // Each case also checks that the context starts signed out with nothing on air.
        EXPECT_FALSE(context.account().session().has_value());
        EXPECT_FALSE(context.onAirMonitor().isAnythingOnAir());
    }
}

} // namespace

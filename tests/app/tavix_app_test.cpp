/*
 * Tests the application entry and its chrome. ShellEntry starts the background services and shows
 * an updating card until a migration future settles. The design scale follows the layout zoom,
 * TavixAppChrome filters tooltips for the widgets beneath it, and TavixApp reacts to general
 * settings. The recording fakes append to one shared StartLog, so the start order across the
 * account and the services can be compared in a single list. Tests that change the Ds4Environment
 * singleton's scale reset it to 1.0 in TearDown so later tests start from the default.
 */
#include "app/app_context.h"
#include "app/boot_screen.h"
#include "app/tavix_app.h"
#include "app/third_party_licenses.h"
#include "commands/view/command_shortcut_listener.h"
#include "ds4/environment.h"
#include "settings/general_settings_controller.h"
#include "support/fake_clock.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::app;

namespace {

// Records what the shell entry starts, in order.
struct StartLog {
    QStringList calls;
};

class RecordingAccount final : public AccountSessionRestorer {
public:
    explicit RecordingAccount(StartLog &log) : log(log) {}
    void restore() override { log.calls << "account.restore"; }
    StartLog &log;
};

// The name is logged before the optional throw, so a failing service still shows up in the log as
// started.
class RecordingService final : public StartableService {
public:
    RecordingService(StartLog &log, QString name, bool throws = false) : log(log), name(std::move(name)), throws(throws)
    {}
    void start() override
    {
        log.calls << name + ".start";
        if (throws)
            throw std::runtime_error("no network");
    }
    StartLog &log;
    QString name;
    bool throws;
};

class ShellEntryTest : public ::testing::Test {
protected:
    void TearDown() override { ds4::Ds4Environment::instance().setScale(1.0); }

    // Each call builds fresh fakes and replaces the previous ones, while log keeps growing. The
    // selector is a plain lambda that only logs.
    ShellServices services(bool checkinThrows = false)
    {
        account = std::make_unique<RecordingAccount>(log);
        checkin = std::make_unique<RecordingService>(log, "checkin", checkinThrows);
        update = std::make_unique<RecordingService>(log, "update");
        return {[this] { log.calls << "selector.start"; }, account.get(), checkin.get(), update.get()};
    }

    test::FakeClock clock;
    core::AppLayoutController layout{nullptr, clock};
    StartLog log;
    std::unique_ptr<RecordingAccount> account;
    std::unique_ptr<RecordingService> checkin, update;
};

TEST_F(ShellEntryTest, StartsEachServiceOnceInOrderEvenWhenOneThrows)
{
    // The checkin service throws, yet update still starts afterwards. Because the migration future
    // is already finished, the shell exists straight away and there is no updating card.
    ShellEntry entry(services(/*checkinThrows=*/true), QtFuture::makeReadyFuture(), &layout, {}, false);
    EXPECT_EQ(log.calls, (QStringList{"selector.start", "account.restore", "checkin.start", "update.start"}));
    ASSERT_NE(entry.shell(), nullptr); // migration already done: the shell at once
    EXPECT_EQ(entry.updatingScreen(), nullptr);
}

TEST_F(ShellEntryTest, UpdatingCardUntilTheMigrationEndsWhateverItsOutcome)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed migration" : "migration done");
        // A promise that has started but not finished keeps the entry on the updating card until
        // the test finishes it.
        QPromise<void> migration;
        migration.start();
        int built = 0;
        ShellEntry entry(
            services(), migration.future(), &layout,
            [&](QWidget *parent) {
                ++built;
                return new QWidget(parent);
            },
            false);
        entry.resize(1280, 800);
        EXPECT_EQ(entry.shell(), nullptr);
        auto *card = qobject_cast<BootScreen *>(entry.updatingScreen());
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->statusText(), "Updating your library…");
        // 0.8 is the same value the boot-progress test expects from bootStepFraction for
        // BootStep::starting.
        EXPECT_DOUBLE_EQ(card->progressValue(), 0.8);

        if (fails)
            migration.setException(std::make_exception_ptr(std::runtime_error("disk full")));
        migration.finish();
        // The switch is polled for rather than checked at once. Whether the migration failed or
        // not, the card must go and exactly one shell must be built, at the entry's current
        // 1280x800 size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return entry.shell() != nullptr; }, 1000));
        EXPECT_EQ(entry.updatingScreen(), nullptr);
        EXPECT_EQ(entry.shell()->size(), QSize(1280, 800));
        EXPECT_EQ(built, 1);
    }
}

TEST_F(ShellEntryTest, ZoomIsTheDesignScale)
{
    ShellEntry entry(services(), QtFuture::makeReadyFuture(), &layout, {}, false);
    auto &env = ds4::Ds4Environment::instance();
    EXPECT_DOUBLE_EQ(env.scale(), 1.0);
    QSignalSpy envChanged(&env, &ds4::Ds4Environment::changed);
    layout.zoomIn();
    layout.zoomIn();
    // Each zoom step moves the scale by 0.1: two zoom-ins give 1.2 and one zoom-out gives 1.1.
    // EXPECT_NEAR allows for the rounding of repeated additions.
    EXPECT_NEAR(env.scale(), 1.2, 1e-9);
    layout.zoomOut();
    EXPECT_NEAR(env.scale(), 1.1, 1e-9);
    const int afterZoom = envChanged.count();
    layout.toggleSideBar(); // not the zoom: the scale, and every metric, stays
    EXPECT_EQ(envChanged.count(), afterZoom);
    layout.resetZoom();
    EXPECT_DOUBLE_EQ(env.scale(), 1.0);
}

// Counts the tooltip requests that reach a widget (past the application's
// event filters).
class TooltipCounter : public QObject {
public:
    int count = 0;
    // Returning false lets the event continue, so counting never changes what the widget does with
    // it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++count;
        return false;
    }
};

// Sends a synthetic tooltip help event and reports whether it reached the widget's own filter
// exactly once. The counter is removed again before it goes out of scope on return.
bool tooltipReaches(QWidget *w)
{
    TooltipCounter counter;
    w->installEventFilter(&counter);
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &help);
    w->removeEventFilter(&counter);
    return counter.count == 1;
}

TEST(TavixAppChrome, SwitchHidesEveryTooltipBeneathItOnly)
{
    QWidget window;
    auto *chrome = new TavixAppChrome(true, &window);
    auto *inner = new QWidget;
    chrome->setChild(inner);
    auto *button = new QWidget(inner);
    button->setToolTip("Go Live");
    auto *outside = new QWidget(&window);
    outside->setToolTip("Elsewhere");

    EXPECT_TRUE(tooltipReaches(button));
    // With tooltips off, the button and the inner widget under the chrome lose their tooltip
    // events. The outside widget, a sibling in the same window, keeps its own.
    chrome->setTooltipsShown(false);
    EXPECT_FALSE(tooltipReaches(button));
    EXPECT_FALSE(tooltipReaches(inner));
    EXPECT_TRUE(tooltipReaches(outside));
    chrome->setTooltipsShown(true);
    EXPECT_TRUE(tooltipReaches(button));
}

class TavixAppTest : public ::testing::Test {
protected:
    TavixAppTest()
    {
        AppContext::Overrides o;
        o.clock = &clock;
        context = std::make_shared<AppContext>(std::move(o));
    }
    void TearDown() override { ds4::Ds4Environment::instance().setScale(1.0); }

    test::FakeClock clock;
    std::shared_ptr<AppContext> context;
};

TEST_F(TavixAppTest, FollowsOnlyTheAppearanceAndTooltipSettings)
{
    auto &settings = context->generalSettings();
    TavixApp app(context, {}, /*platformDark=*/false);
    auto &env = ds4::Ds4Environment::instance();
    EXPECT_EQ(env.theme().appearance(), ds4::Ds4Appearance::dark); // the default appearance
    EXPECT_TRUE(app.chrome()->tooltipsShown());
    EXPECT_EQ(app.commandListener()->child(), app.shellEntry());
    EXPECT_EQ(QLocale().name(), "en_US");

    // Each step applies one setting and waits for its future. Appearance changes, including system
    // on a light platform and booth mode, emit themeApplied once. Tooltip changes affect only the
    // chrome. An unrelated setting changes nothing at all.
    QSignalSpy themed(&app, &TavixApp::themeApplied);
    const struct {
        const char *change;
        std::function<QFuture<void>()> apply;
        int themeApplications;
        ds4::Ds4Appearance appearance;
        bool tooltips;
    } steps[] = {
        {"other setting", [&] { return settings.setOpenWindowMaximized(false); }, 0, ds4::Ds4Appearance::dark, true},
        {"tooltips off", [&] { return settings.setShowTooltips(false); }, 0, ds4::Ds4Appearance::dark, false},
        {"light theme", [&] { return settings.setAppearanceTheme(core::AppearanceTheme::light); }, 1,
         ds4::Ds4Appearance::light, false},
        {"system theme on a light platform", [&] { return settings.setAppearanceTheme(core::AppearanceTheme::system); },
         1, ds4::Ds4Appearance::light, false},
        {"booth", [&] { return settings.setBoothMode(true); }, 1, ds4::Ds4Appearance::booth, false},
        {"tooltips on", [&] { return settings.setShowTooltips(true); }, 0, ds4::Ds4Appearance::booth, true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.change);
        themed.clear();
        QFuture<void> done = s.apply();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 1000));
        EXPECT_EQ(themed.count(), s.themeApplications);
        EXPECT_EQ(env.theme().appearance(), s.appearance);
        EXPECT_EQ(app.chrome()->tooltipsShown(), s.tooltips);
    }
}

TEST_F(TavixAppTest, ShellFillsTheWindowAtTheSavedZoom)
{
    // The zoom is raised to 1.3 before the app exists, so the app must pick up the saved zoom when
    // it is built, and the shell must then fill the app's 1300x800 size.
    context->appLayout().zoomIn();
    context->appLayout().zoomIn();
    context->appLayout().zoomIn(); // 1.3
    TavixApp app(context, {}, false);
    app.resize(1300, 800);
    app.show();
    EXPECT_NEAR(ds4::Ds4Environment::instance().scale(), 1.3, 1e-9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shellEntry()->shell() != nullptr; }, 1000));
    EXPECT_EQ(app.shellEntry()->shell()->size(), QSize(1300, 800));
}

} // namespace

TEST(ThirdPartyLicenses, IconSetLicenceIsRegisteredAndReadOnDemand)
{
    core::LicenseRegistry registry;
    app::registerThirdPartyLicenses(registry);
    // Exactly one entry is registered. Its text is read only when loadText is called, and on
    // failure the first 40 characters are printed to show what was loaded instead.
    ASSERT_EQ(registry.entries().size(), 1);
    const core::LicenseEntry &entry = registry.entries().front();
    EXPECT_EQ(entry.packages, QStringList{QStringLiteral("hugeicons")});
    const QString text = entry.loadText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("MIT License"))) << text.left(40).toStdString();
}

#include "app/app_context.h"

#include "core/library/workspace_scope.h"
#include "settings/general_settings_controller.h"

namespace tavix::app {

AppContext::AppContext(Overrides overrides, QObject *parent) : QObject(parent), m_o(std::move(overrides)) {}

AppContext::~AppContext()
{
    // Controllers first: they may still hold queued work on the database.
    m_librarySelector.reset();
    m_appLayout.reset();
    m_libraryRegistry.reset();
    m_o.generalSettings.reset();
}

core::Clock &AppContext::clock() const
{
    return m_o.clock ? *m_o.clock : core::SystemClock::instance();
}

settings::GeneralSettingsController &AppContext::generalSettings()
{
    if (!m_o.generalSettings)
        m_o.generalSettings = std::make_shared<settings::GeneralSettingsController>(database());
    return *m_o.generalSettings;
}

core::LibraryRegistryController &AppContext::libraryRegistry()
{
    if (!m_libraryRegistry)
        m_libraryRegistry =
            std::make_unique<core::LibraryRegistryController>(database(), m_o.libraryRegistryInitialState);
    return *m_libraryRegistry;
}

core::AppLayoutController &AppContext::appLayout()
{
    if (!m_appLayout) {
        std::unique_ptr<core::AppLayoutStorage> storage;
        if (database())
            storage = std::make_unique<core::DatabaseAppLayoutStorage>(database());
        m_appLayout = std::make_unique<core::AppLayoutController>(std::move(storage), clock());
    }
    return *m_appLayout;
}

std::shared_ptr<const core::ModuleRegistry> AppContext::moduleRegistry()
{
    if (!m_moduleRegistry) {
        // The audio commands answer "No audio is loaded." until an audio
        // engine is attached to the context.
        core::AudioModule audio;
        m_moduleRegistry = core::ModuleRegistry::build({&audio});
    }
    return m_moduleRegistry;
}

core::OnAirMonitor &AppContext::onAirMonitor()
{
    if (!m_o.onAir)
        m_o.onAir = std::make_shared<NothingOnAir>();
    return *m_o.onAir;
}

core::AccountService &AppContext::account()
{
    if (!m_o.account)
        m_o.account = std::make_shared<SignedOutAccount>();
    return *m_o.account;
}

core::LibrarySelector &AppContext::librarySelector()
{
    if (!m_librarySelector)
        m_librarySelector =
            std::make_unique<core::LibrarySelector>(database(), &libraryRegistry(), &onAirMonitor(), &account());
    return *m_librarySelector;
}

QFuture<void> AppContext::workspaceDataMigration()
{
    if (!m_workspaceMigration)
        m_workspaceMigration = database() ? core::runWorkspaceDataMigration(database()) : QtFuture::makeReadyFuture();
    return *m_workspaceMigration;
}

ShellServices AppContext::shellServices()
{
    // The check-in and update clients come with the account service; until
    // then the schedules know their endpoint but have nothing to send.
    const QString url = m_o.checkinUrl.value_or(configuredCheckinUrl());
    if (!m_o.usageCheckin)
        m_o.usageCheckin = std::make_shared<ScheduledService>(captureMode() ? std::nullopt : checkinEndpointFrom(url),
                                                              clock(), kUsageCheckinFirstDelayMs,
                                                              kUsageCheckinPeriodMs, ScheduledService::Run());
    if (!m_o.updateCheck)
        m_o.updateCheck = std::make_shared<ScheduledService>(captureMode() ? std::nullopt : updateEndpointFrom(url),
                                                             clock(), kUpdateCheckFirstDelayMs, kUpdateCheckPeriodMs,
                                                             ScheduledService::Run());
    account();
    return ShellServices{
        .startLibrarySelector = [this] { librarySelector().start(); },
        .account = dynamic_cast<AccountSessionRestorer *>(m_o.account.get()),
        .usageCheckin = m_o.usageCheckin.get(),
        .updateCheck = m_o.updateCheck.get(),
    };
}

} // namespace tavix::app

#include "app/app_context.h"

#include "settings/general_settings_controller.h"

namespace tavix::app {

AppContext::AppContext(Overrides overrides, QObject *parent) : QObject(parent), m_o(std::move(overrides)) {}

AppContext::~AppContext()
{
    // Controllers first: they may still hold queued work on the database.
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

} // namespace tavix::app

/*
 * Lazily builds and holds the application's services: each accessor creates its part on first use
 * from the overrides (window, database, clock, settings, account and others) and from the parts it
 * depends on, so the order of first calls decides the order of construction. The output road lives
 * in OutputStack, the shell session is built on top of it, MediaStack sits over both, and
 * CommandStack holds the command catalogue, keymap, live key guard and the adapters that forward
 * commands to the shell, media, scripture and import. Adapters and environment lambdas resolve
 * their target at call time, so building one part does not pull in the others. The destructor
 * tears the parts down in a fixed order so that nothing outlives what it uses.
 */
#include "app/app_context.h"

#include "commands/command_catalogue.h"
#include "commands/command_context.h"
#include "commands/commands_service.h"
#include "commands/focus_registries.h"
#include "commands/keyboard_shortcuts_controller.h"
#include "commands/live_key_guard.h"
#include "commands/shortcuts_service.h"
#include "commands/view/command_shortcut_listener.h"
#include "commands/view/panel_focus_links.h"
#include "core/continue_on.h"
#include "core/library/workspace_scope.h"
#include "core/media/video_thumbnails.h"
#include "core/view/media_file_picker.h"
#include "host/main_window.h"
#include "host/media_thumbnails_channel.h"
#include "host/multi_window_host.h"
#include "live/audience_layers.h"
#include "live/display_settings.h"
#include "live/live_settings.h"
#include "live/output_management.h"
#include "live/output_scene_controllers.h"
#include "live/output_window_coordinator.h"
#include "live/presentation_runtime.h"
#include "live/production_runtime.h"
#include "live/qt_screen_source.h"
#include "live/service_workflow.h"
#include "live/stage_display_settings_controller.h"
#include "live/stage_settings_repository.h"
#include "pp7/pp_local_install.h"
#include "ppimport/pp_import_controller.h"
#include "ppimport/view/pp_import_section.h"
#include "settings/general_settings_controller.h"
#include "shell/active_library.h"
#include "shell/active_show.h"
#include "shell/media_session.h"
#include "shell/on_air_state.h"
#include "shell/scripture_session.h"
#include "shell/shell_session.h"
#include "shell/template_bin.h"

#include <QApplication>
#include <QPointer>

namespace tavix::app {

// Only stores the overrides; nothing is built until an accessor asks for it.
AppContext::AppContext(Overrides overrides, QObject *parent) : QObject(parent), m_o(std::move(overrides)) {}

// Members that are not reset here (the module registry, the import controller, the local install
// provider) are destroyed afterwards by the ordinary member teardown.
AppContext::~AppContext()
{
    // The commands first: a held live key must not run into a half-gone context.
    m_commands.reset();
    // Controllers first: they may still hold queued work on the database.
    m_media.reset();
    m_shell.reset();
    m_librarySelector.reset();
    // Reset before m_output because the on-air monitor reads the runtime owned by the output
    // stack.
    m_o.onAir.reset(); // reads the runtime
    // The output stack holds a reference to the active library, so it must go before m_library.
    m_output.reset();
    m_library.reset();
    // The app layout, the registry and the general settings are used by the parts above (the shell
    // session, the library and selector, and the output stack's lambdas), so they go last.
    m_appLayout.reset();
    m_libraryRegistry.reset();
    m_o.generalSettings.reset();
}

core::Clock &AppContext::clock() const
{
    // Without an injected clock, the system clock singleton is used.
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

// Without a database the controller gets no storage at all (a null pointer), not a database-backed
// one.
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

// Built once. The catalogue module gets the command environment, whose lambdas reach the command
// stack only when a command runs, so building the registry does not build the stack.
std::shared_ptr<const core::ModuleRegistry> AppContext::moduleRegistry()
{
    if (!m_moduleRegistry) {
        commands::CommandPaletteModule catalogue(commandEnvironment());
        // The audio commands answer "No audio is loaded." until an audio
        // engine is attached to the context.
        core::AudioModule audio;
        m_moduleRegistry = core::ModuleRegistry::build({&catalogue, &audio});
    }
    return m_moduleRegistry;
}

core::OnAirMonitor &AppContext::onAirMonitor()
{
    // The first call builds the whole output stack, through presentationRuntime() and
    // audienceLayers().
    if (!m_o.onAir)
        m_o.onAir = std::make_shared<shell::RuntimeOnAirMonitor>(presentationRuntime(), audienceLayers());
    return *m_o.onAir;
}

shell::ActiveLibrary &AppContext::activeLibrary()
{
    // The first call also creates the library registry, which the active library receives as a
    // pointer.
    if (!m_library)
        m_library = std::make_unique<shell::ActiveLibrary>(database(), &libraryRegistry());
    return *m_library;
}

core::AccountService &AppContext::account()
{
    // With no account override, a signed-out account is used.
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
    // The migration starts once, on the first call; later calls return the same cached future.
    // Without a database the future is ready at once.
    if (!m_workspaceMigration)
        m_workspaceMigration = database() ? core::runWorkspaceDataMigration(database()) : QtFuture::makeReadyFuture();
    return *m_workspaceMigration;
}

// The check-in URL comes from the override or else from configuration. Both schedules are made
// once and get no endpoint in capture mode. account() is called before the dynamic_cast so
// m_o.account is set; the cast gives null when that account cannot restore sessions. The library
// selector is not built here, only when the shell calls startLibrarySelector.
ShellServices AppContext::shellServices()
{
    // The check-in and update clients come with the account service; until
    // then the schedules know their endpoint but have nothing to send.
    const QString url = m_o.checkinUrl.value_or(configuredCheckinUrl());
    if (!m_o.usageCheckin)
        m_o.usageCheckin = std::make_shared<ScheduledService>(captureMode() ? std::nullopt : checkinEndpointFrom(url),
                                                              clock(), kUsageCheckinFirstDelayMs, kUsageCheckinPeriodMs,
                                                              ScheduledService::Run());
    if (!m_o.updateCheck)
        m_o.updateCheck =
            std::make_shared<ScheduledService>(captureMode() ? std::nullopt : updateEndpointFrom(url), clock(),
                                               kUpdateCheckFirstDelayMs, kUpdateCheckPeriodMs, ScheduledService::Run());
    account();
    return ShellServices{
        .startLibrarySelector = [this] { librarySelector().start(); },
        .account = dynamic_cast<AccountSessionRestorer *>(m_o.account.get()),
        .usageCheckin = m_o.usageCheckin.get(),
        .updateCheck = m_o.updateCheck.get(),
    };
}

// The output road of the main window, in the order its parts depend on each
// other (and are destroyed in reverse).
struct AppContext::OutputStack {
    // Fields are built in their declaration order, not in the order of this list: displaySettings
    // can use outputs and screens, and show can use workflow and library, only because those are
    // declared above them. Reordering the fields would hand constructors unbuilt objects. The
    // coordinator's lambdas read the general settings and the keymap only when called.
    OutputStack(AppContext &context)
        : clock(context.clock()), facility(host::MultiWindowHostOptions{context.m_o.outputProgram, {}}),
          displaySettings(context.database(), outputs, screens, clock), runtime(clock), production(clock),
          layers(clock), audienceScene(runtime, layers, production), library(context.activeLibrary()),
          show(workflow, library),
          // The stage reads the live deck and song from the active library.
          stageScene(runtime, workflow, production, library.slides(), &show.song()), stageSettings(clock),
          scenes(audienceScene, &stageScene),
          coordinator({facility, clock, screens, outputs, displaySettings, runtime, workflow, scenes,
                       [&context] { return context.generalSettings().settings().performanceProfile; },
                       [&context] {
                           return context.shortcutKeymap()
                               .service()
                               ->primaryLabelForCommand(QStringLiteral("output.toggleDiagnostics"))
                               .value_or(QString());
                       }})
    {
        // Without a main window, the screen source gets no host window.
        if (context.window())
            screens.setHostWindow(context.window()->windowHandle());
        // The facility has no window-gone event of its own; a crashed output
        // process is recovered through this.
        QObject::connect(&facility, &host::QtMultiWindowHost::windowClosed, &coordinator,
                         [this](const QString &id) { coordinator.onWindowGone(id); });

        // What is live survives a library switch; selection, preview and the
        // open presentation do not.
        const QString key = library.sessionKey();
        // The current key is pushed before the signal is connected, so the runtime and the
        // workflow start in step with the library.
        runtime.onLibrarySessionKeyChanged(key);
        workflow.onLibrarySessionKeyChanged(key);
        // A session key change always makes a new stage settings controller (always = true), even
        // when the workspace id stays the same.
        QObject::connect(&library, &shell::ActiveLibrary::sessionKeyChanged, &runtime,
                         [this, &context](const QString &next) {
                             runtime.onLibrarySessionKeyChanged(next);
                             workflow.onLibrarySessionKeyChanged(next);
                             followLibraryStageSettings(context.database());
                         });
        // The stage shows the assigned layout of the active library, or the
        // editor's draft while it is tested on the stage screen.
        QObject::connect(&stageSettings, &live::StageDisplaySettingsHost::changed, &stageScene,
                         [this] { stageScene.setStageSettings(stageSettings.controller().state().stageSettings()); });
        // A scope change replaces the stage settings only when the settings workspace id actually
        // differs.
        QObject::connect(&library.scope(), &core::WorkspaceScope::scopeChanged, &stageSettings,
                         [this, &context] { followLibraryStageSettings(context.database(), false); });
        followLibraryStageSettings(context.database());
        // Applied once now and again on every general settings change, so the stage follows the
        // current booth appearance.
        const auto booth = [this, &context] {
            stageScene.setBooth(live::effectiveAppearance(context.generalSettings().settings()).booth);
        };
        booth();
        QObject::connect(&context.generalSettings(), &settings::GeneralSettingsController::changed, &stageScene, booth);
    }

    // A fresh stage settings controller for the active library (an open
    // editor draft is committed to the library it came from first). Without a
    // database the settings live in memory.
    // `always`: also when the library id is the same (its content was
    // replaced); otherwise only when it changed (the registry loaded).
    void followLibraryStageSettings(core::TavixDatabase *db, bool always = true)
    {
        // Without a database the current stage settings host is kept as it is.
        if (!db)
            return;
        const auto workspace = library.scope().settingsWorkspaceId();
        // Since the outer optional is empty until the first controller is made, the first call
        // always creates one, even when the workspace is itself nullopt.
        if (!always && stageSettingsWorkspace == workspace)
            return;
        stageSettingsWorkspace = workspace;
        stageSettings.switchRepository(std::make_unique<live::DatabaseStageDisplaySettingsRepository>(*db, workspace));
    }

    void startCoordinator()
    {
        // exchange returns the previous value, so init() runs only on the first call.
        if (std::exchange(coordinatorStarted, true))
            return;
        coordinator.init();
    }

    // Declaration order here is construction order (and the reverse is destruction order); the
    // constructor above depends on it.
    core::Clock &clock;
    host::QtMultiWindowHost facility;
    live::QtScreenSource screens;
    live::OutputManagementController outputs;
    live::DisplaySettingsController displaySettings;
    live::PresentationRuntimeController runtime;
    live::ServiceWorkflowController workflow;
    live::ProductionRuntimeController production;
    live::AudienceLayerController layers;
    live::AudienceOutputSceneController audienceScene;
    shell::ActiveLibrary &library;
    shell::ActiveShow show;
    live::StageOutputSceneController stageScene;
    live::StageDisplaySettingsHost stageSettings;
    std::optional<std::optional<QString>> stageSettingsWorkspace; // outer: none made yet
    live::OutputSceneControllersFeed scenes;
    live::OutputWindowCoordinator coordinator;
    bool coordinatorStarted = false;
};

AppContext::OutputStack &AppContext::outputStack()
{
    if (!m_output)
        m_output = std::make_unique<OutputStack>(*this);
    return *m_output;
}

core::MultiWindowFacility &AppContext::multiWindowFacility()
{
    return outputStack().facility;
}
// Asking for the coordinator is what starts it; hasOutputWindows reports true only after this has
// run once.
live::OutputWindowCoordinator &AppContext::outputWindowCoordinator()
{
    outputStack().startCoordinator();
    return outputStack().coordinator;
}
bool AppContext::hasOutputWindows() const
{
    // Checks the existing stack without building one.
    return m_output && m_output->coordinatorStarted;
}
live::AudienceLayerController &AppContext::audienceLayers()
{
    return outputStack().layers;
}
live::StageDisplaySettingsHost &AppContext::stageDisplaySettings()
{
    return outputStack().stageSettings;
}

live::StageOutputSceneController &AppContext::stageOutputScene()
{
    return outputStack().stageScene;
}

live::ProductionRuntimeController &AppContext::productionRuntime()
{
    return outputStack().production;
}
void AppContext::showStageMessages()
{
    // Through the stage settings controller, so the other layouts and an open
    // editor draft keep the change too; a failed save reaches saveFailed.
    (void)outputStack().stageSettings.controller().setShowMessageNow();
}

ppimport::PpImportController &AppContext::ppImport()
{
    // Built once; the database getter and the in-use lookup run only when the import calls them.
    if (!m_ppImport) {
        ppimport::PpImportController::Services services;
        services.database = [this] { return m_o.database; };
        // What is on air or open must not be overwritten by an update.
        services.inUseIds = [this] {
            QSet<QString> ids;
            const auto add = [&ids](const QString &id) {
                if (!id.trimmed().isEmpty())
                    ids.insert(id);
            };
            const live::PresentationRuntimeState &runtime = presentationRuntime().state();
            for (const auto &frame : {runtime.liveContent, runtime.previewContent}) {
                if (frame) {
                    add(frame->presentationId);
                    add(frame->deckId);
                }
            }
            const live::ServiceWorkflowState &workflow = serviceWorkflow().state();
            if (const auto id = workflow.selectedPresentationId())
                add(*id);
            if (const auto id = workflow.activePlaylistId())
                add(*id);
            return ids;
        };
        // Section presets and media rows are read through table watches, which
        // see the import's writes on their own.
        m_ppImport = std::make_unique<ppimport::PpImportController>(std::move(services));
    }
    return *m_ppImport;
}

pp7::PpLocalInstallProvider &AppContext::ppLocalInstall()
{
    if (!m_ppLocalInstall)
        m_ppLocalInstall = std::make_unique<pp7::PpLocalInstallProvider>();
    return *m_ppLocalInstall;
}

// Builds the output stack first and hands the session its parts; the stage scene is passed by
// pointer.
shell::ShellSession &AppContext::shellSession()
{
    if (!m_shell) {
        OutputStack &o = outputStack();
        m_shell = std::make_unique<shell::ShellSession>(shell::ShellSession::Dependencies{
            database(), clock(), appLayout(), o.library, o.show, o.runtime, o.workflow, o.outputs, o.layers,
            o.production, o.audienceScene, &o.stageScene});
    }
    return *m_shell;
}
// The media activity and the template strip, over the output road and the
// shell session (destroyed before both).
struct AppContext::MediaStack {
    // Fields are built in declaration order: the thumbnail channel exists before the thumbnail
    // service whose lambda calls it, and the service exists before media receives its function.
    // The previewSelected and openSlide lambdas look up the shell session only when called.
    explicit MediaStack(AppContext &context)
        : thumbnailChannel(context.window()),
          thumbnails(core::MediaStorageService(),
                     [this](const QString &video, const QString &output) {
                         return thumbnailChannel.generateVideoThumbnail(video, output);
                     }),
          picker(context.window()),
          media({context.database(), context.activeLibrary(), context.appLayout(), context.presentationRuntime(),
                 context.serviceWorkflow(), context.outputStack().show.watches(), context.audienceLayers(),
                 core::MediaStorageService(),
                 [&context] { return context.shellSession().transport().previewSelected(); }, thumbnails.asFunction()}),
          templates({context.database(), context.activeLibrary(), context.outputStack().show.watches(),
                     context.presentationRuntime(),
                     [&context] { return context.shellSession().transport().previewSelected(); },
                     [&context](const slides::Slide &slide, const QString &deckId) {
                         context.shellSession().actions().openSlide(slide, deckId);
                     }})
    {
        // The picker is attached after construction because the session's dependency list does not
        // include it.
        media.setFilePicker(&picker);
    }

    host::QtMediaThumbnailsChannel thumbnailChannel;
    core::VideoThumbnailService thumbnails;
    core::QtMediaFilePicker picker;
    shell::ShellMediaSession media;
    shell::TemplateBinController templates;
};

AppContext::MediaStack &AppContext::mediaStack()
{
    if (!m_media) {
        // Makes sure the shell session exists before the media stack; the destructor resets
        // m_media before m_shell, so the media stack goes first.
        shellSession();
        m_media = std::make_unique<MediaStack>(*this);
    }
    return *m_media;
}
shell::ShellMediaSession &AppContext::mediaSession()
{
    return mediaStack().media;
}
shell::TemplateBinController &AppContext::templateBin()
{
    return mediaStack().templates;
}

live::PresentationRuntimeController &AppContext::presentationRuntime()
{
    return outputStack().runtime;
}
live::ServiceWorkflowController &AppContext::serviceWorkflow()
{
    return outputStack().workflow;
}
live::OutputManagementController &AppContext::outputManagement()
{
    return outputStack().outputs;
}
live::DisplaySettingsController &AppContext::displaySettings()
{
    return outputStack().displaySettings;
}

// ---- commands and keys ----------------------------------------------------------

namespace {

// The main window as the full-screen command sees it.
class MainWindowFullScreen final : public commands::FullScreenWindow {
public:
    explicit MainWindowFullScreen(QWidget *window) : m_window(window) {}
    bool isFullScreen() const override { return m_window && m_window->isFullScreen(); }
    void setFullScreen(bool on) override
    {
        if (!m_window)
            return;
        if (on)
            m_window->showFullScreen();
        else
            m_window->showNormal();
    }

private:
    // A QPointer, so once the window is destroyed both members do nothing.
    QPointer<QWidget> m_window;
};

// The shell's transport as the commands drive it. The open deck is read from
// the active library and handed back on the UI thread.
class ShellCueTransport final : public commands::CueTransport {
public:
    // Every call looks up the shell's transport at call time, which builds the shell session if
    // needed.
    explicit ShellCueTransport(AppContext &context) : m_context(context) {}
    QFuture<void> previewSelected() override { return transport().previewSelected(); }
    QFuture<void> previous() override { return transport().previous(); }
    QFuture<void> next() override { return transport().next(); }
    QFuture<void> goLive() override { return transport().goLive(); }
    QFuture<void> retriggerCurrentLive() override { return transport().retriggerCurrentLive(); }
    QFuture<void> clearLive(std::optional<live::PresentationOutputChannel> channel) override
    {
        return transport().clearLive(channel);
    }
    // With no active deck id, a ready empty result; otherwise the deck is loaded through the
    // active library and passed unchanged through core::continueWithResult, bound to the context.
    QFuture<std::optional<slides::SlideDeck>> activeDeck() override
    {
        const std::optional<QString> deckId = m_context.serviceWorkflow().state().activeDeckId();
        if (!deckId)
            return QtFuture::makeReadyFuture(std::optional<slides::SlideDeck>());
        return core::continueWithResult(&m_context, m_context.activeLibrary().slides().getDeck(*deckId),
                                        [](const std::optional<slides::SlideDeck> &deck) { return deck; });
    }
    QFuture<QList<songs::SongSlot>> activeSlots() override { return transport().activeSlots(); }

private:
    live::ServiceTransportController &transport() { return m_context.shellSession().transport(); }
    AppContext &m_context;
};

// The shell's clear-all and black frame.
class ShellActionsForCommands final : public commands::ShellCommandActions {
public:
    explicit ShellActionsForCommands(AppContext &context) : m_context(context) {}
    void clearAll() override { m_context.shellSession().actions().clearAll(); }
    void sendBlackFrame() override { m_context.shellSession().actions().sendBlackFrame(); }

private:
    AppContext &m_context;
};

// The media workspace as the media commands see it.
class MediaSessionForCommands final : public commands::MediaCommandActions {
public:
    explicit MediaSessionForCommands(AppContext &context) : m_context(context) {}
    QFuture<QList<core::MediaItemRecord>> importMedia() override { return session().importMedia(); }
    std::optional<core::MediaItemRecord> selectedItem() const override { return session().focusedItem(); }
    QFuture<bool> setAsBackground(const core::MediaItemRecord &item) override
    {
        return session().actions().setAsBackground(item);
    }
    void sendToAudienceMediaLayer(const core::MediaItemRecord &item) override
    {
        session().actions().sendToAudienceMediaLayer(item);
    }
    // Drops audio items and orders the rest newest first by createdAt; stable_sort keeps the
    // existing order of items with equal timestamps.
    QList<core::MediaItemRecord> recentVisualMedia() const override
    {
        QList<core::MediaItemRecord> items = session().activity().state().items;
        items.removeIf([](const core::MediaItemRecord &r) { return r.type == core::MediaItemType::audio; });
        std::stable_sort(
            items.begin(), items.end(),
            [](const core::MediaItemRecord &a, const core::MediaItemRecord &b) { return a.createdAt > b.createdAt; });
        return items;
    }

private:
    shell::ShellMediaSession &session() const { return m_context.mediaSession(); }

    AppContext &m_context;
};

// The scripture workspace's actions on its resolved passage.
class ScriptureActionsForCommands final : public commands::ScriptureCommandActions {
public:
    explicit ScriptureActionsForCommands(AppContext &context) : m_context(context) {}
    bool hasResolvedPassage() const override { return session().passage().has_value(); }
    // With no resolved passage, nothing runs and a ready future is returned. The return after the
    // switch covers values outside the listed commands.
    QFuture<void> run(commands::ScriptureCommand command) override
    {
        const auto passage = session().passage();
        if (!passage)
            return QtFuture::makeReadyFuture();
        shell::ScriptureActionController &actions = session().actionController();
        switch (command) {
        case commands::ScriptureCommand::preview:
            return actions.preview(*passage);
        case commands::ScriptureCommand::goLive:
            return actions.goLive(*passage);
        case commands::ScriptureCommand::addToService:
            return actions.addToService(*passage);
        case commands::ScriptureCommand::createSlides:
            return actions.createSlides(*passage);
        }
        return QtFuture::makeReadyFuture();
    }
    Outcome lastOutcome() const override
    {
        const shell::ScriptureActionState &s = session().actionController().state();
        return {s.isError, s.message};
    }

private:
    shell::ScriptureSession &session() const { return m_context.shellSession().scripture(); }
    AppContext &m_context;
};

// nullopt until the registry has loaded; after that, the registry's active workspace id.
std::optional<QString> settingsWorkspaceIdOf(const core::LibraryRegistryState &registry)
{
    if (!registry.isLoaded)
        return std::nullopt;
    return registry.activeWorkspaceId;
}

} // namespace

// In the order they depend on each other (destroyed in reverse). The keyboard
// settings are the active library's and are made anew when it changes. The
// shell's transport and actions serve unless setCommandActions gave others.
// The "import.propresenter" command: the Setup page's file chooser, unless an
// import is under way.
class PpImportCommandActions final : public commands::ProPresenterImportActions {
public:
    explicit PpImportCommandActions(AppContext &context) : m_context(context) {}
    bool isBusy() const override { return m_context.ppImport().isBusy(); }
    // Opens the chooser and returns a ready future straight away; the returned future does not
    // follow the import.
    QFuture<void> pickSource() override
    {
        ppimport::pickPpSource(m_context.ppImport(), QApplication::activeWindow());
        return QtFuture::makeReadyFuture();
    }

private:
    AppContext &m_context;
};

struct AppContext::CommandStack {
    // Fields are built in declaration order: commands come from the module registry, and the
    // keymap from those commands. The guard's lambda calls keyboard.isDown() only when invoked.
    // The two links wrap panelFocus and shortcutContext, which are declared earlier.
    explicit CommandStack(AppContext &context)
        : shellTransport(context), shellActions(context), mediaActions(context), scriptureActions(context),
          ppImportActions(context), commands(context.moduleRegistry()->commands()), keymap(commands.commands()),
          guard(context.clock(), [this](int key) { return keyboard.isDown(key); }),
          panelLink(std::make_shared<commands::PanelFocusRegistryLink>(panelFocus)),
          contextLink(std::make_shared<commands::ShortcutContextLink>(shortcutContext)), window(context.window())
    {
        // When the keyboard is lost, the guard cancels any live key it is holding.
        QObject::connect(&keyboard, &commands::KeyboardMonitor::keyboardLost, &guard, &commands::LiveKeyGuard::cancel);
    }

    commands::PanelFocusController panelFocus;
    commands::ModalActionController modalActions;
    commands::WorkspaceSearchController workspaceSearch;
    commands::ShortcutContextController shortcutContext;
    std::optional<QString> shortcutsFocusCommandId;
    ShellCueTransport shellTransport;
    ShellActionsForCommands shellActions;
    MediaSessionForCommands mediaActions;
    ScriptureActionsForCommands scriptureActions;
    PpImportCommandActions ppImportActions;
    CommandActions actions;
    commands::CommandsService commands;
    commands::ShortcutKeymap keymap;
    // Null right after construction; commandStack() fills it at once through
    // followActiveLibraryKeymap.
    std::unique_ptr<commands::KeyboardShortcutsController> keyboardShortcuts;
    commands::KeyboardMonitor keyboard;
    commands::LiveKeyGuard guard;
    std::shared_ptr<commands::PanelFocusRegistryLink> panelLink;
    std::shared_ptr<commands::ShortcutContextLink> contextLink;
    MainWindowFullScreen window;
};

// On first use this builds the module registry, then the stack, then the active library's keyboard
// settings, and from then on follows every registry change.
AppContext::CommandStack &AppContext::commandStack()
{
    if (!m_commands) {
        // The registry's catalogue reaches the stack through the context, so
        // the registry is made first.
        moduleRegistry();
        m_commands = std::make_unique<CommandStack>(*this);
        followActiveLibraryKeymap();
        connect(&libraryRegistry(), &core::LibraryRegistryController::changed, this,
                [this] { followActiveLibraryKeymap(); });
    }
    return *m_commands;
}

// Keeps the current controller when the settings workspace is unchanged. Otherwise it replaces it:
// the old controller is destroyed together with its Qt connections, and the new one's overrides
// are pushed into the keymap now and after each of its changes.
void AppContext::followActiveLibraryKeymap()
{
    CommandStack &stack = *m_commands;
    const std::optional<QString> workspace = settingsWorkspaceIdOf(libraryRegistry().state());
    if (stack.keyboardShortcuts && stack.keyboardShortcuts->workspaceId() == workspace)
        return;
    stack.keyboardShortcuts =
        std::make_unique<commands::KeyboardShortcutsController>(database(), workspace, stack.commands.commands());
    auto apply = [&stack] {
        const commands::KeyboardShortcutsState &s = stack.keyboardShortcuts->state();
        stack.keymap.setOverrides(s.overrides, s.activePresetDefaults, s.activePresetOverrides);
    };
    connect(stack.keyboardShortcuts.get(), &commands::KeyboardShortcutsController::changed, this, apply);
    apply();
}

// Each entry is a lambda resolved at call time, so making the environment builds nothing. Actions
// given through setCommandActions take precedence; wherever they are null, the shell-backed
// adapters of the stack are used instead.
commands::CommandEnvironment AppContext::commandEnvironment()
{
    commands::CommandEnvironment env;
    env.layout = [this] { return &appLayout(); };
    env.navigation = [this] { return &shellSession().actions().dependencies().navigation; };
    env.settingsSection = [this] { return shownSettingsSection(); };
    env.focusShortcutCommand = [this](const QString &id) { commandStack().shortcutsFocusCommandId = id; };
    env.activeContext = [this] { return activeCommandContext(); };
    env.panelFocus = [this] { return &panelFocus(); };
    env.modalActions = [this] { return &modalActions(); };
    env.workspaceSearch = [this] { return &workspaceSearch(); };
    env.shortcutContext = [this] { return &shortcutContext(); };
    env.runtime = [this] { return &presentationRuntime(); };
    env.workflow = [this] { return &serviceWorkflow(); };
    env.audienceLayers = [this] { return &audienceLayers(); };
    env.displaySettings = [this] { return &displaySettings(); };
    env.generalSettings = [this] { return &generalSettings(); };
    env.transport = [this]() -> commands::CueTransport * {
        CommandStack &stack = commandStack();
        return stack.actions.transport ? stack.actions.transport.get() : &stack.shellTransport;
    };
    env.shell = [this]() -> commands::ShellCommandActions * {
        CommandStack &stack = commandStack();
        return stack.actions.shell ? stack.actions.shell.get() : &stack.shellActions;
    };
    env.media = [this]() -> commands::MediaCommandActions * {
        CommandStack &stack = commandStack();
        return stack.actions.media ? stack.actions.media.get() : &stack.mediaActions;
    };
    env.scripture = [this]() -> commands::ScriptureCommandActions * {
        CommandStack &stack = commandStack();
        return stack.actions.scripture ? stack.actions.scripture.get() : &stack.scriptureActions;
    };
    env.proPresenter = [this]() -> commands::ProPresenterImportActions * {
        CommandStack &stack = commandStack();
        return stack.actions.proPresenter ? stack.actions.proPresenter.get() : &stack.ppImportActions;
    };
    env.window = [this]() -> commands::FullScreenWindow * { return &commandStack().window; };
    return env;
}

void AppContext::setCommandActions(CommandActions actions)
{
    // Replaces the whole set at once; any entry left null falls back to its shell adapter.
    commandStack().actions = std::move(actions);
}
commands::CommandsService &AppContext::commands()
{
    return commandStack().commands;
}
commands::ShortcutKeymap &AppContext::shortcutKeymap()
{
    return commandStack().keymap;
}
commands::KeyboardShortcutsController &AppContext::keyboardShortcuts()
{
    // Always set by the time this returns, because commandStack() runs followActiveLibraryKeymap
    // when it builds the stack.
    return *commandStack().keyboardShortcuts;
}
commands::LiveKeyGuard &AppContext::liveKeyGuard()
{
    return commandStack().guard;
}
commands::PanelFocusController &AppContext::panelFocus()
{
    return commandStack().panelFocus;
}
commands::ModalActionController &AppContext::modalActions()
{
    return commandStack().modalActions;
}
commands::WorkspaceSearchController &AppContext::workspaceSearch()
{
    return commandStack().workspaceSearch;
}
commands::ShortcutContextController &AppContext::shortcutContext()
{
    return commandStack().shortcutContext;
}
settings::SettingsSection AppContext::shownSettingsSection() const
{
    // Setup starts on its first section until the shell has chosen another.
    return m_shell ? m_shell->settingsSection().section() : settings::SettingsSection::general;
}
std::shared_ptr<ds4::PanelFocusRegistry> AppContext::panelFocusRegistry()
{
    return commandStack().panelLink;
}
std::shared_ptr<ds4::PanelFocusSink> AppContext::panelFocusSink()
{
    return commandStack().contextLink;
}
std::optional<QString> AppContext::shortcutsFocusCommandId()
{
    return commandStack().shortcutsFocusCommandId;
}

core::CommandContextSnapshot AppContext::activeCommandContext()
{
    CommandStack &stack = commandStack();
    // Combines the layout state, the shown settings section and the shortcut context state into
    // one snapshot.
    return commands::activeCommandContext(appLayout().state(), shownSettingsSection(), stack.shortcutContext.state());
}

// The listener evaluates the active context at each key through a lambda; the child widget is
// attached only when one is given.
commands::CommandShortcutListener *AppContext::makeCommandListener(QWidget *child)
{
    CommandStack &stack = commandStack();
    auto *listener = new commands::CommandShortcutListener(
        {&stack.commands, &stack.keymap, &stack.guard, [this] { return activeCommandContext(); }, &clock(), nullptr});
    if (child)
        listener->setChild(child);
    return listener;
}

} // namespace tavix::app

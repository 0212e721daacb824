#pragma once
// The application context: the one place that creates, caches and wires the
// main window's controllers and services. Each accessor creates its object on
// first use, handing it what it depends on; tests put their own objects in
// through Overrides (or the setters) before first use.
//
// Threads: UI thread only. Lives as long as the main window.
#include "app/background_services.h"
#include "core/clock.h"
#include "core/commands/module_registry.h"
#include "core/database/tavix_database.h"
#include "core/layout/app_layout_controller.h"
#include "core/library/library_registry.h"
#include "core/library/library_selector.h"

#include <QObject>
#include <memory>
#include <optional>

class QWidget;

namespace tavix::host {
class TavixMainWindow;
}
namespace tavix::settings {
class GeneralSettingsController;
enum class SettingsSection;
} // namespace tavix::settings
namespace tavix::core {
class MultiWindowFacility;
}
namespace tavix::ds4 {
class PanelFocusRegistry;
class PanelFocusSink;
} // namespace tavix::ds4
namespace tavix::commands {
class CommandShortcutListener;
class CommandsService;
struct CommandEnvironment;
class CueTransport;
class KeyboardMonitor;
class KeyboardShortcutsController;
class LiveKeyGuard;
class MediaCommandActions;
class ModalActionController;
class PanelFocusController;
class ProPresenterImportActions;
class ScriptureCommandActions;
class ShellCommandActions;
class ShortcutContextController;
class ShortcutKeymap;
class WorkspaceSearchController;
} // namespace tavix::commands
namespace tavix::live {
class AudienceLayerController;
class DisplaySettingsController;
class OutputManagementController;
class OutputWindowCoordinator;
class PresentationRuntimeController;
class ProductionRuntimeController;
class ServiceWorkflowController;
class StageDisplaySettingsHost;
class StageOutputSceneController;
} // namespace tavix::live
namespace tavix::ppimport {
class PpImportController;
}
namespace tavix::pp7 {
class PpLocalInstallProvider;
}
namespace tavix::shell {
class ActiveLibrary;
class ShellMediaSession;
class ShellSession;
class TemplateBinController;
} // namespace tavix::shell

namespace tavix::app {

class AppContext : public QObject {
    Q_OBJECT
public:
    // What the boot has already made or learned; anything left empty is made
    // on first use.
    struct Overrides {
        host::TavixMainWindow *window = nullptr;
        std::shared_ptr<core::TavixDatabase> database;
        bool usageCheckinLibraryExisted = false;
        std::optional<core::LibraryRegistryState> libraryRegistryInitialState;
        std::shared_ptr<settings::GeneralSettingsController> generalSettings;
        core::Clock *clock = nullptr;
        // Start-up services; empty ones get the defaults: the live runtime's
        // on-air state, a signed-out account, and the check-in and update schedules on the
        // configured check-in URL (checkinUrl, else the build's).
        std::shared_ptr<core::OnAirMonitor> onAir;
        std::shared_ptr<core::AccountService> account; // restored when also an AccountSessionRestorer
        std::shared_ptr<StartableService> usageCheckin;
        std::shared_ptr<StartableService> updateCheck;
        std::optional<QString> checkinUrl;
        // The program started for output windows; empty: this one.
        QString outputProgram;
    };

    explicit AppContext(Overrides overrides, QObject *parent = nullptr);
    ~AppContext() override;

    core::Clock &clock() const;
    host::TavixMainWindow *window() const { return m_o.window; }
    // May be null: a process without a database.
    core::TavixDatabase *database() const { return m_o.database.get(); }
    bool usageCheckinLibraryExisted() const { return m_o.usageCheckinLibraryExisted; }
    // Captures of the audience picture are never made from the main window.
    bool captureMode() const { return false; }

    settings::GeneralSettingsController &generalSettings();
    core::LibraryRegistryController &libraryRegistry();
    core::AppLayoutController &appLayout();
    // Every module's commands: the catalogue first, the audio commands last.
    std::shared_ptr<const core::ModuleRegistry> moduleRegistry();

    // Commands and keys, made together on first use. Handlers reach the
    // controllers below at the moment they run. The shell session's transport,
    // clear-all and black frame serve the catalogue; setCommandActions hands
    // in others (tests) and the work of subsystems not built yet (media,
    // scripture, ProPresenter import; until then their commands answer
    // "Not available in this version." or their "nothing there" sentence).
    struct CommandActions {
        std::shared_ptr<commands::CueTransport> transport;
        std::shared_ptr<commands::ShellCommandActions> shell;
        std::shared_ptr<commands::MediaCommandActions> media;
        std::shared_ptr<commands::ScriptureCommandActions> scripture;
        std::shared_ptr<commands::ProPresenterImportActions> proPresenter;
    };
    void setCommandActions(CommandActions actions);
    commands::CommandsService &commands();
    // The keymap of the active library (its keyboard settings come and go
    // with the library).
    commands::ShortcutKeymap &shortcutKeymap();
    commands::KeyboardShortcutsController &keyboardShortcuts();
    commands::LiveKeyGuard &liveKeyGuard();
    commands::PanelFocusController &panelFocus();
    commands::ModalActionController &modalActions();
    commands::WorkspaceSearchController &workspaceSearch();
    commands::ShortcutContextController &shortcutContext();
    // What the shell's panel focus regions (ds4::ShortcutPanelFocusRegion) take.
    std::shared_ptr<ds4::PanelFocusRegistry> panelFocusRegistry();
    std::shared_ptr<ds4::PanelFocusSink> panelFocusSink();
    // The command the keyboard shortcuts page brings into view, if any.
    std::optional<QString> shortcutsFocusCommandId();
    core::CommandContextSnapshot activeCommandContext();
    // A key listener around `child` (the shell, or a pop-over's content).
    commands::CommandShortcutListener *makeCommandListener(QWidget *child = nullptr);

    // The live runtime's answer unless an override was given.
    core::OnAirMonitor &onAirMonitor();
    core::AccountService &account();
    core::LibrarySelector &librarySelector();
    // The one-time assignment of legacy rows to this computer's library; runs
    // once, on first call (done at once without a database).
    QFuture<void> workspaceDataMigration();
    // What the shell entry starts once the shell is first built.
    ShellServices shellServices();

    // The active library: its scope and repositories that follow switches.
    shell::ActiveLibrary &activeLibrary();

    // The output windows: the window facility that starts the output
    // processes and the coordinator that opens them on the operator's toggle
    // and keeps them in step, with the live controllers it reads. Made
    // together on first use; the coordinator starts on its first use (the
    // right control panel's first showing). The exit hook calls its
    // closeOutputWindowsBeforeExit.
    core::MultiWindowFacility &multiWindowFacility();
    live::OutputWindowCoordinator &outputWindowCoordinator();
    // Whether the coordinator was started (the exit then closes its windows).
    bool hasOutputWindows() const;
    live::PresentationRuntimeController &presentationRuntime();
    live::ServiceWorkflowController &serviceWorkflow();
    live::OutputManagementController &outputManagement();
    live::DisplaySettingsController &displaySettings();
    live::AudienceLayerController &audienceLayers();
    live::ProductionRuntimeController &productionRuntime();
    // Turns message display on for the current stage layout and stores it
    // for the active library.
    void showStageMessages();
    // The stage layouts of the active library (replaced on a library switch).
    live::StageDisplaySettingsHost &stageDisplaySettings();
    // The stage output scene (what the stage screen shows now).
    live::StageOutputSceneController &stageOutputScene();
    // The operator window's controllers and facades.
    shell::ShellSession &shellSession();
    // The media activity (its import's file dialog is the main window's) and
    // the template strip of the media bin; made together on first use. The
    // media commands act on this session unless setCommandActions gave others.
    shell::ShellMediaSession &mediaSession();
    shell::TemplateBinController &templateBin();

    // The one ProPresenter import of the program (Setup section, window drop
    // target and progress card watch it) and the install found on this
    // computer, looked for once.
    ppimport::PpImportController &ppImport();
    pp7::PpLocalInstallProvider &ppLocalInstall();

private:
    struct OutputStack;
    OutputStack &outputStack();
    struct CommandStack;
    CommandStack &commandStack();
    struct MediaStack;
    MediaStack &mediaStack();
    commands::CommandEnvironment commandEnvironment();
    settings::SettingsSection shownSettingsSection() const;
    void followActiveLibraryKeymap();

    Overrides m_o;
    std::unique_ptr<core::LibraryRegistryController> m_libraryRegistry;
    std::unique_ptr<core::AppLayoutController> m_appLayout;
    std::shared_ptr<const core::ModuleRegistry> m_moduleRegistry;
    std::unique_ptr<core::LibrarySelector> m_librarySelector;
    std::optional<QFuture<void>> m_workspaceMigration;
    std::unique_ptr<shell::ActiveLibrary> m_library;
    std::unique_ptr<OutputStack> m_output;
    std::unique_ptr<shell::ShellSession> m_shell;
    std::unique_ptr<MediaStack> m_media;
    std::unique_ptr<CommandStack> m_commands;
    std::unique_ptr<ppimport::PpImportController> m_ppImport;
    std::unique_ptr<pp7::PpLocalInstallProvider> m_ppLocalInstall;
};

} // namespace tavix::app

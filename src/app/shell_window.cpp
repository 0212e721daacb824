/*
 * Builds the operator shell scaffold from the application context and attaches helper objects to
 * it: the palette host, the inspector command adapter, the import host and, when a main window
 * exists, the window life-cycle host. The view context gathers references and callbacks into the
 * context's sessions, so the widgets built later read and act through the same AppContext.
 * QtShellWindowManager adapts the main window to the shell's window-manager interface through a
 * guarded pointer, so a destroyed window reads as neither maximised nor full screen. The helpers
 * are QObjects parented under the scaffold and die with it.
 */
#include "app/shell_window.h"

#include "app/app_context.h"
#include "commands/commands_service.h"
#include "commands/focus_registries.h"
#include "commands/live_key_guard.h"
#include "commands/palette_sources.h"
#include "commands/shortcuts_service.h"
#include "commands/view/palette_view.h"
#include "commands/view/shortcuts_page.h"
#include "commands/view/shortcuts_page_dialogs.h"
#include "core/layout/app_layout_controller.h"
#include "core/media/media_activity.h"
#include "ds4/focus_region.h"
#include "shell/view/shell_view_context.h"

#include "ds4/dialogs.h"
#include "ds4/settings_form.h"
#include "host/main_window.h"
#include "live/output_scene_controllers.h"
#include "live/presentation_runtime.h"
#include "live/stage_display_settings_controller.h"
#include "live/view/stage_display_section.h"
#include "live/view/stage_editor_screen.h"
#include "ppimport/pp_import_texts.h"
#include "ppimport/view/pp_import_host.h"
#include "ppimport/view/pp_import_section.h"
#include "settings/setup_pages.h"
#include "shell/active_library.h"
#include "shell/active_show.h"
#include "shell/media_session.h"
#include "shell/output_inspector.h"
#include "shell/scripture_session.h"
#include "shell/shell_actions.h"
#include "shell/shell_session.h"
#include "shell/view/shell_view.h"
#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavix::app {

QtShellWindowManager::QtShellWindowManager(host::TavixMainWindow *window) : m_window(window) {}

void QtShellWindowManager::setPreventClose(bool on)
{
    if (m_window)
        m_window->setPreventClose(on);
}

bool QtShellWindowManager::isMaximized() const
{
    return m_window && (m_window->windowState() & Qt::WindowMaximized);
}

bool QtShellWindowManager::isFullScreen() const
{
    return m_window && (m_window->windowState() & Qt::WindowFullScreen);
}

void QtShellWindowManager::close()
{
    // NOTE: the request may come from inside the close event that started
    // the sequence, where Qt ignores a nested close; it is made once that
    // event is over.
    if (m_window)
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
}

namespace {

// Owns the window manager and the life cycle for as long as the shell shows.
class ShellWindowHost final : public QObject {
public:
    // Parented to the scaffold, so the manager and the lifecycle are destroyed with the shell.
    ShellWindowHost(AppContext &context, QWidget *scaffold)
        : QObject(scaffold), m_manager(context.window()),
          m_lifecycle(
              shell::ShellWindowLifecycle::Dependencies{m_manager, context.appLayout(), context.clock(), {}, {}, {}})
    {
        if (host::TavixMainWindow *window = context.window()) {
            connect(window, &host::TavixMainWindow::closeRequested, &m_lifecycle,
                    &shell::ShellWindowLifecycle::requestClose);
            connect(window, &host::TavixMainWindow::windowStateChanged, &m_lifecycle,
                    &shell::ShellWindowLifecycle::onWindowStateChanged);
        }
        // Started only after the close and window-state signals are wired to the lifecycle.
        m_lifecycle.start();
    }

private:
    // Declared before m_lifecycle, so it is constructed first and the lifecycle's Dependencies can
    // hold a reference to it; reordering these fields would hand the lifecycle an unconstructed
    // manager.
    QtShellWindowManager m_manager;
    shell::ShellWindowLifecycle m_lifecycle;
};

// Wraps the dialogs in a QObject so they can be parented to the shortcuts page and deleted with
// it. The dialogs start with no context and get the page later through setContext.
class PageDialogs final : public QObject {
public:
    commands::Ds4ShortcutsPageDialogs dialogs{nullptr};
};

// What choosing a palette row does in the running program.
class AppPaletteActions final : public commands::PaletteActions {
public:
    explicit AppPaletteActions(AppContext &context) : m_context(context) {}

    void runCommand(const QString &commandId) override
    {
        // Palette runs are tagged with the commandPalette source and carry the command context
        // active at the moment of the call.
        m_context.commands().execute(commandId,
                                     {core::CommandSource::commandPalette, m_context.activeCommandContext(), {}});
    }
    void openPresentation(const core::ContentLibrary &library, const core::ContentPresentation &presentation) override
    {
        m_context.shellSession().actions().openLibraryPresentation(library, presentation);
        m_context.appLayout().selectActivity(core::ActivityId::tavix);
    }
    void openScripture(const QString &reference) override
    {
        m_context.appLayout().selectActivity(core::ActivityId::scripture);
        shell::ScriptureSession &scripture = m_context.shellSession().scripture();
        scripture.lookup().updateReferenceInput(reference, scripture.currentBooks());
    }
    void showMedia(const core::MediaItemRecord &item) override
    {
        // The selection is replaced, not extended, so only the chosen item is selected when the
        // media activity shows.
        m_context.mediaSession().activity().selectOnly(item.mediaKey);
        m_context.appLayout().selectActivity(core::ActivityId::media);
    }
    void openSetup(settings::SettingsSection section) override
    {
        // The section is set before settings open, so the settings view opens on that section.
        m_context.shellSession().settingsSection().setSection(section);
        m_context.shellSession().actions().openSettings();
    }

private:
    AppContext &m_context;
};

// Shows the palette over the shell while the layout's overlay is open, with
// the sources it searches; keyboard focus goes back where it was on closing.
class PaletteHost final : public QObject {
public:
    // Parented to the overlay host, so it is destroyed with the scaffold's overlay layer.
    PaletteHost(AppContext &context, ds4::OverlayHost *host)
        : QObject(host), m_context(context), m_host(host), m_actions(context),
          m_sources(context.shortcutKeymap(), &context.activeLibrary().content(), &context.activeLibrary().content(),
                    [&context](const QString &query) {
                        // Media results come from the active library's settings workspace, at most
                        // 5 per query.
                        return core::getMediaItems(context.database(),
                                                   context.activeLibrary().scope().settingsWorkspaceId(), 5, query);
                    })
    {
        // When the active library changes, the sources rewatch, so palette results follow the new
        // library.
        connect(&context.activeLibrary(), &shell::ActiveLibrary::libraryChanged, &m_sources,
                &commands::PaletteSources::rewatch);
        // Queued: the sheet closes itself from inside its own handlers.
        connect(&context.appLayout(), &core::AppLayoutController::changed, this, &PaletteHost::sync,
                Qt::QueuedConnection);
        // The first sync covers an overlay that is already open when the host is built.
        sync();
    }

private:
    void sync()
    {
        // Every overlay type other than none counts as open, so any open overlay shows the
        // palette.
        const bool open = m_context.appLayout().state().overlay != core::OverlayType::none;
        // Only open and close transitions act. A palette already shown is not rebuilt on each
        // layout change, and a closed one is not cleared twice.
        if (open && !m_host->overlay()) {
            // Captured before the palette takes focus. QPointer clears it if that widget is
            // deleted meanwhile, and focus then goes to the overlay host instead.
            m_returnFocus = QApplication::focusWidget();
            live::PresentationRuntimeController &runtime = m_context.presentationRuntime();
            // The palette gets a callback that reads, from the runtime state at each call, whether
            // black is on for the selected output channel.
            m_host->setOverlay(new commands::Ds4PaletteView(
                {m_context.appLayout(), m_sources, m_actions, m_context.clock(), &m_context.modalActions(),
                 [&runtime] { return live::isBlackOn(runtime.state(), runtime.state().selectedOutputChannel); }}));
        } else if (!open && m_host->overlay()) {
            m_host->setOverlay(nullptr);
            // Back to the shell, so its keys reach the key listener again.
            if (m_returnFocus)
                m_returnFocus->setFocus(Qt::OtherFocusReason);
            else
                m_host->setFocus(Qt::OtherFocusReason);
        }
    }

    AppContext &m_context;
    ds4::OverlayHost *m_host;
    AppPaletteActions m_actions;
    commands::PaletteSources m_sources;
    QPointer<QWidget> m_returnFocus;
};

// The command service, keymap and live-key guard as the output inspector
// sees them: runs go through the service as a button's do.
class AppInspectorCommands final : public shell::InspectorCommands {
public:
    AppInspectorCommands(AppContext &context, QObject *parent) : shell::InspectorCommands(parent), m_context(context)
    {
        connect(&context.shortcutKeymap(), &commands::ShortcutKeymap::changed, this,
                &shell::InspectorCommands::keysChanged);
        connect(&context.liveKeyGuard(), &commands::LiveKeyGuard::changed, this,
                &shell::InspectorCommands::guardChanged);
    }
    // The result of execute is discarded. Inspector runs use the ui source, the same as button
    // presses.
    void run(const QString &commandId) override
    {
        (void)m_context.commands().execute(commandId, {core::CommandSource::ui, m_context.activeCommandContext(), {}});
    }
    std::optional<QString> primaryLabel(const QString &commandId) const override
    {
        // Labels and bindings are read from the keymap's shortcut service on each call, so they
        // always reflect the current keymap.
        return m_context.shortcutKeymap().service()->primaryLabelForCommand(commandId);
    }
    QList<core::ShortcutBinding> bindings(const QString &commandId) const override
    {
        return m_context.shortcutKeymap().service()->bindingsForCommand(commandId);
    }
    shell::InspectorGuardPhase guardPhase(const QString &commandId) const override
    {
        // Holding is checked before armed, so a command that reports both shows as holding.
        const commands::LiveKeyGuardState &state = m_context.liveKeyGuard().state();
        if (state.holding(commandId))
            return shell::InspectorGuardPhase::holding;
        return state.armed(commandId) ? shell::InspectorGuardPhase::armed : shell::InspectorGuardPhase::idle;
    }

private:
    AppContext &m_context;
};

} // namespace

// Fills a ShellViewContext with the context's sessions and callbacks, builds the scaffold from it,
// and then parents the helper objects to the scaffold so they live exactly as long as the shell.
QWidget *buildShellWindow(AppContext &context, QWidget *parent)
{
    shell::ShellSession &session = context.shellSession();
    // The output window coordinator is passed as a callback, so the context is asked for it only
    // when the view needs it.
    shell::ShellViewContext view{
        context.appLayout(),
        session.data(),
        session.actions(),
        session.contentActions(),
        session.commands(),
        session.slideEditor(),
        session.stageEditor(),
        context.outputManagement(),
        context.productionRuntime(),
        context.audienceLayers(),
        session.settingsSection(),
        context.activeLibrary().scope(),
        &context.account(),
        context.clock(),
        [&context]() -> live::OutputWindowCoordinator & { return context.outputWindowCoordinator(); },
        context.panelFocusRegistry(),
        context.panelFocusSink(),
        {},
    };
    view.library = &context.activeLibrary();
    view.media = &context.mediaSession();
    view.templates = &context.templateBin();
    // Every command run from the shell view uses the ui source and the command context active at
    // the moment of the call.
    view.executeCommand = [&context](const QString &commandId) {
        return context.commands().execute(commandId, {core::CommandSource::ui, context.activeCommandContext(), {}});
    };
    view.registerMediaSearch = [&context](std::function<bool()> focus) -> std::function<void()> {
        // The shared handle identifies the registration: the returned function unregisters that
        // same handle, and QPointer skips the unregistration once the context is gone.
        auto handle = std::make_shared<const commands::WorkspaceSearchFocus>(std::move(focus));
        context.workspaceSearch().registerCallback(core::ActivityId::media, handle);
        QPointer<AppContext> alive(&context);
        return [alive, handle] {
            if (alive)
                alive->workspaceSearch().unregisterCallback(core::ActivityId::media, handle);
        };
    };
    // Made before the scaffold, whose panel reads it; the scaffold owns it.
    auto *inspectorCommands = new AppInspectorCommands(context, nullptr);
    view.inspectorCommands = inspectorCommands;
    view.showStageMessages = [&context] { context.showStageMessages(); };
    view.liveOnSelect = &session.liveOnSelect();
    view.scripture = &session.scripture();
    view.activeSong = &session.show().song();
    view.arrangement = &session.songArrangement();
    view.songEditors = &session.songEditors();
    view.shortcutLabel = [&context](const QString &commandId) {
        return context.shortcutKeymap().service()->primaryLabelForCommand(commandId).value_or(QString());
    };
    // Returns no widget while no stage editor is open. Otherwise each call builds a new editor
    // screen, whose close request goes back to the session to close the editor.
    view.stageEditorContent = [&context, &session]() -> QWidget * {
        const auto &open = session.stageEditor().state();
        if (!open)
            return nullptr;
        auto *screen = new live::StageEditorScreen({context.stageDisplaySettings().controller(), context.clock(), *open,
                                                    &context.stageOutputScene(), &context.outputManagement()});
        QObject::connect(screen, &live::StageEditorScreen::closeRequested, screen,
                         [&session] { session.actions().closeStageEditor(); });
        return screen;
    };
    // Only the outputs, data and keyboard pages get content here; every other page yields nullptr.
    view.setupPageContent = [&context, &session](settings::Ds4SetupPage page) -> QWidget * {
        if (page == settings::Ds4SetupPage::outputs) {
            auto *outputs = new ds4::Ds4SettingsPage;
            outputs->setObjectName(QStringLiteral("ds4-outputs-page"));
            outputs->addChild(new live::Ds4StageDisplaySection(context.stageDisplaySettings(), [&context, &session] {
                session.actions().openStageEditor(context.stageOutputScene().scene());
            }));
            return outputs;
        }
        if (page == settings::Ds4SetupPage::data) {
            // The data page's other sections are not built yet; the import is its first.
            auto *data = new ds4::Ds4SettingsPage;
            data->setObjectName(QStringLiteral("ds4-data-page"));
            data->addChild(new ppimport::Ds4PpImportSection(context.ppImport(), context.ppLocalInstall().value()));
            return data;
        }
        if (page != settings::Ds4SetupPage::keyboard)
            return nullptr;
        // The page's questions are asked over the page and live as long as it.
        auto *dialogs = new PageDialogs;
        // The page gets the keyboard-shortcuts controller through a callback rather than a
        // reference, so the controller is fetched from the context when the page uses it.
        auto *shortcuts = new commands::Ds4ShortcutsPage(
            {context.shortcutKeymap(),
             [&context]() -> commands::KeyboardShortcutsController & { return context.keyboardShortcuts(); },
             &context.liveKeyGuard(), dialogs->dialogs});
        // The dialogs need the page as their context, so they are bound once the page exists.
        // Parenting them to the page ties their lifetime to it.
        dialogs->dialogs.setContext(shortcuts);
        dialogs->setParent(shortcuts);
        // One scrolling column.
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("ds4-shortcuts-scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Resizable, with no horizontal bar, so the page stretches to the viewport width and
        // scrolls only vertically.
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(shortcuts);
        return scroll;
    };
    // Built after every view field is set, because the scaffold reads the view context when it is
    // constructed. The inspector adapter, made without a parent, is adopted right after.
    auto *scaffold = new shell::ShellScaffold(view, parent);
    inspectorCommands->setParent(scaffold);
    new PaletteHost(context, scaffold->overlayHost());
    // From here on, session notices show as notice dialogs over the scaffold.
    session.notices().setSink(
        [scaffold](const QString &title, const QString &message) { ds4::showDs4Notice(scaffold, title, message); });
    // Without a main window there is no close interception and no mirroring of the window state.
    if (context.window())
        new ShellWindowHost(context, scaffold);
    new ppimport::PpImportHost(scaffold, context.ppImport(),
                               {[&context] { return context.activeLibrary().scope().activeWorkspaceId(); },
                                [&context] {
                                    QList<ppimport::PpImportTarget> targets;
                                    // Every registered library becomes an import target, labelled
                                    // with its record label.
                                    for (const core::LibraryRecord &r : context.libraryRegistry().state().records)
                                        targets.append({r.workspaceId, r.label});
                                    return targets;
                                },
                                [&context](const QString &workspaceId, const pp7::PpScan &scan) {
                                    // Asks the database whether this scan was already imported
                                    // into that workspace.
                                    return ppimport::ppImportedBefore(context.database(), workspaceId, scan);
                                }});
    return scaffold;
}

} // namespace tavix::app

#pragma once
// What the operator window's widgets are given: the layout, the derived
// data, the two facades, the command runner, and the few controllers whose
// state a widget shows directly. The application context fills it; every
// reference must outlive the widgets.
//
// Threads: UI thread only.
#include "core/layout/app_layout_state.h"
#include "live/output_management.h"

#include <QFuture>
#include <functional>
#include <memory>

class QWidget;

namespace tavix::ds4 {
class PanelFocusRegistry;
class PanelFocusSink;
} // namespace tavix::ds4
namespace tavix::core {
struct CommandExecutionResult;
class AccountService;
class AppLayoutController;
class Clock;
class WorkspaceScope;
} // namespace tavix::core
namespace tavix::live {
class AudienceLayerController;
class LiveOnSelectController;
class OutputManagementController;
class OutputWindowCoordinator;
class ProductionRuntimeController;
class StageEditorSessionController;
} // namespace tavix::live
namespace tavix::slides {
class SlideEditorSessionController;
}
namespace tavix::settings {
class SettingsSectionController;
enum class Ds4SetupPage;
} // namespace tavix::settings

namespace tavix::songs {
class ActiveSongController;
class SongArrangementController;
class SongEditorRegistry;
} // namespace tavix::songs

namespace tavix::shell {

class ActiveLibrary;
class InspectorCommands;
class ScriptureSession;
class ShellCommandRunner;
class ShellMediaSession;
class TemplateBinController;
class ShellDataController;
class TavixShellActions;
class TavixShellContentActions;

struct ShellViewContext {
    core::AppLayoutController &layout;
    ShellDataController &data;
    TavixShellActions &actions;
    TavixShellContentActions &contentActions;
    ShellCommandRunner &commands;
    const slides::SlideEditorSessionController &slideEditor;
    const live::StageEditorSessionController &stageEditor;
    const live::OutputManagementController &outputs;
    live::ProductionRuntimeController &production;
    const live::AudienceLayerController &layers;
    settings::SettingsSectionController &settingsSection;
    const core::WorkspaceScope &scope;
    const core::AccountService *account;
    core::Clock &clock;
    // The main window's output window coordinator, made and started on first
    // call (the right control panel's first showing).
    std::function<live::OutputWindowCoordinator &()> outputCoordinator;
    // Where the rails and the centre report keyboard focus and register how
    // the shortcut system moves focus into them; empty: panels stay unknown
    // to it.
    std::weak_ptr<ds4::PanelFocusRegistry> panelFocusRegistry = {};
    std::weak_ptr<ds4::PanelFocusSink> panelFocusSink = {};
    // The body of a Setup page, or null for a page not built yet.
    std::function<QWidget *(settings::Ds4SetupPage)> setupPageContent = {};
    // The stage layout editor for the open stage editor session (null: the
    // centre offers only the way back).
    std::function<QWidget *()> stageEditorContent = {};
    // The active library's stores (the sidebar's counts and search, in-place
    // slide edits); null: the sidebar shows no counts and edits are not saved.
    ActiveLibrary *library = nullptr;
    // The "Click does" switch writes it; null: the switch is not shown.
    live::LiveOnSelectController *liveOnSelect = nullptr;
    // The label of a command's first keyboard shortcut, empty when unbound.
    std::function<QString(const QString &commandId)> shortcutLabel = {};

    // The media activity (workspace, bin and details); null: the media
    // workspace and the media bin are not shown.
    ShellMediaSession *media = nullptr;
    // The template strip of the media bin; null: no Templates tab.
    TemplateBinController *templates = nullptr;
    // Runs a catalogue command as a button does (source ui, the current
    // context); empty: such buttons answer notFound.
    std::function<QFuture<core::CommandExecutionResult>(const QString &commandId)> executeCommand = {};
    // Registers what the focus-search command does in the media activity
    // while the media workspace shows; answers how to take it back.
    std::function<std::function<void()>(std::function<bool()> focusSearch)> registerMediaSearch = {};
    // The command service, keymap and live-key guard as the output inspector
    // uses them; null: the inspector runs what the shell's runner knows and
    // shows no keys.
    InspectorCommands *inspectorCommands = nullptr;
    // Turns message display on for the current stage layout and saves it
    // (the message popover's "Show messages"); empty: the button is not shown.
    std::function<void()> showStageMessages = {};
    // The scripture activity; null: its rail and centre stay empty.
    ScriptureSession *scripture = nullptr;
    // The open song, its arrangement choice and the song editors; null: no
    // arrangement picker, and the editor of a song's slide shows no words.
    const songs::ActiveSongController *activeSong = nullptr;
    songs::SongArrangementController *arrangement = nullptr;
    songs::SongEditorRegistry *songEditors = nullptr;
};

} // namespace tavix::shell

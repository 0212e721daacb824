#pragma once
// The operator window's controllers, made together in dependency order and
// destroyed in reverse: live-on-select and the transport over the active
// show, the two editor sessions, the Setup section, the shell's derived
// data, the two action facades, the command runner, the scripture session
// and the song editors. The application
// context makes one session once the output road exists and hands its parts
// to the widgets.
//
// A library switch closes both editor sessions here; the runtime and the
// workflow follow the switch where they are made.
//
// Threads: UI thread only.
#include "live/service_transport.h"
#include "live/stage_editor_session.h"
#include "settings/setup_pages.h"
#include "shell/shell_actions.h"
#include "shell/shell_commands.h"
#include "shell/shell_content_actions.h"
#include "shell/shell_data.h"
#include "shell/shell_notices.h"
#include "slides/slide_editor_session_controller.h"

#include <QObject>
#include <functional>
#include <memory>

namespace tavix::core {
class AppLayoutController;
class Clock;
} // namespace tavix::core
namespace tavix::live {
class AudienceLayerController;
class AudienceOutputSceneController;
class OutputManagementController;
class PresentationRuntimeController;
class ProductionRuntimeController;
class ServiceWorkflowController;
class StageOutputSceneController;
} // namespace tavix::live

namespace tavix::songs {
class ContentSongArrangementStore;
class SongArrangementController;
class SongEditorRegistry;
} // namespace tavix::songs

namespace tavix::shell {

class ActiveLibrary;
class ActiveShow;
class ScriptureSession;

// Notices go to whoever shows them (the window); until one is set they are
// logged.
class ForwardingNotices final : public ShellNotices {
public:
    void setSink(std::function<void(const QString &, const QString &)> sink) { m_sink = std::move(sink); }
    void showNotice(const QString &title, const QString &message) override;

private:
    std::function<void(const QString &, const QString &)> m_sink;
};

class ShellSession : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the session. stageScene may be null.
    struct Dependencies {
        core::TavixDatabase *database;
        core::Clock &clock;
        core::AppLayoutController &layout;
        ActiveLibrary &library;
        ActiveShow &show;
        live::PresentationRuntimeController &runtime;
        live::ServiceWorkflowController &workflow;
        live::OutputManagementController &outputs;
        live::AudienceLayerController &layers;
        live::ProductionRuntimeController &production;
        const live::AudienceOutputSceneController &audienceScene;
        const live::StageOutputSceneController *stageScene;
    };

    explicit ShellSession(Dependencies deps, QObject *parent = nullptr);
    ~ShellSession() override;

    live::LiveOnSelectController &liveOnSelect() { return m_liveOnSelect; }
    live::ServiceTransportController &transport() { return *m_transport; }
    slides::SlideEditorSessionController &slideEditor() { return m_slideEditor; }
    live::StageEditorSessionController &stageEditor() { return m_stageEditor; }
    settings::SettingsSectionController &settingsSection() { return m_settingsSection; }
    ShellDataController &data() { return *m_data; }
    TavixShellActions &actions() { return *m_actions; }
    TavixShellContentActions &contentActions() { return *m_contentActions; }
    ShellCommandRunner &commands() { return *m_commands; }
    ForwardingNotices &notices() { return m_notices; }
    ActiveShow &show() { return m_deps.show; }
    // The scripture activity's state and actions.
    ScriptureSession &scripture() { return *m_scripture; }
    // The song editors, one per presentation, kept for the run.
    songs::SongEditorRegistry &songEditors() { return *m_songEditors; }
    // The open song's arrangement choice (the show workspace's picker).
    songs::SongArrangementController &songArrangement() { return *m_arrangement; }

private:
    Dependencies m_deps;
    live::LiveOnSelectController m_liveOnSelect;
    std::unique_ptr<live::SlidesRepositoryDeckSource> m_decks;
    std::unique_ptr<live::ServiceTransportController> m_transport;
    slides::SlideEditorSessionController m_slideEditor;
    live::StageEditorSessionController m_stageEditor;
    settings::SettingsSectionController m_settingsSection;
    ForwardingNotices m_notices;
    std::unique_ptr<ShellDataController> m_data;
    std::unique_ptr<TavixShellActions> m_actions;
    std::unique_ptr<TavixShellContentActions> m_contentActions;
    std::unique_ptr<ShellCommandRunner> m_commands;
    std::unique_ptr<ScriptureSession> m_scripture;
    std::unique_ptr<songs::SongEditorRegistry> m_songEditors;
    std::unique_ptr<songs::ContentSongArrangementStore> m_arrangementStore;
    std::unique_ptr<songs::SongArrangementController> m_arrangement;
};

} // namespace tavix::shell

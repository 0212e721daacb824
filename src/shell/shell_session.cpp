/*
 * Builds the operator window's controllers in one constructor and tears them down in reverse.
 * Media reads, repository lookups and the arrangement target are lambdas evaluated when called, so
 * they follow the current library and workflow state. ForwardingNotices passes notices to a sink
 * once the window sets one.
 */
#include "shell/shell_session.h"

#include "core/layout/app_layout_controller.h"
#include "core/log.h"
#include "live/production_content_repository.h"
#include "shell/active_library.h"
#include "shell/active_show.h"
#include "shell/scripture_session.h"
#include "songs/song_arrangement_controller.h"
#include "songs/song_editor_controller.h"

namespace tavix::shell {

// Without a sink a notice only reaches the dev log, never the operator.
void ForwardingNotices::showNotice(const QString &title, const QString &message)
{
    if (m_sink)
        m_sink(title, message);
    else
        core::devLog(title + QStringLiteral(": ") + message);
}

ShellSession::ShellSession(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(deps), m_liveOnSelect(deps.database)
{
    // Made first because the transport takes a reference to it.
    m_decks = std::make_unique<live::SlidesRepositoryDeckSource>(m_deps.library.slides());
    m_transport = std::make_unique<live::ServiceTransportController>(
        m_deps.runtime, m_deps.workflow, m_deps.outputs, m_liveOnSelect, *m_decks, m_deps.show, m_deps.clock);

    ActiveLibrary &library = m_deps.library;
    ShellDataController::MediaQuery media;
    // Without a database the query stays empty, which the data controller takes as no media.
    if (m_deps.database)
        media = [db = m_deps.database, &library](int limit) {
            // A fresh repository for each read, built for the library's current settings
            // workspace, so media follows library switches.
            auto repository = live::makeProductionContentRepository(db, library.scope().settingsWorkspaceId());
            // The repository holds only the database; the future keeps no
            // reference to it.
            return repository->getMediaItems(limit);
        };
    m_data = std::make_unique<ShellDataController>(ShellDataController::Dependencies{
        m_deps.layout, m_deps.workflow, m_deps.runtime, m_deps.show.watches(), m_deps.show.song(), library,
        m_deps.outputs, m_deps.audienceScene, m_deps.stageScene, m_liveOnSelect, m_deps.production, media});

    core::AppLayoutController &layout = m_deps.layout;
    settings::SettingsSectionController &section = m_settingsSection;
    m_actions = std::make_unique<TavixShellActions>(TavixShellActions::Dependencies{
        m_deps.workflow,
        m_deps.runtime,
        *m_transport,
        m_deps.layers,
        m_liveOnSelect,
        layout,
        core::AppNavigationActions([&layout] { return &layout; },
                                   [&section](const QVariant &value) {
                                       // A value of another type is ignored and the section stays
                                       // as it was.
                                       if (value.canConvert<settings::SettingsSection>())
                                           section.setSection(value.value<settings::SettingsSection>());
                                   }),
        m_slideEditor,
        m_stageEditor,
        [&library]() -> core::PresentationsRepository * {
            // Null while the active library has no content repository.
            return library.contentRepository() ? &library.content() : nullptr;
        },
        m_deps.clock,
        [this] {
            // Reads m_actions when called, not when built, so it relies on the constructor having
            // stored the actions first.
            m_actions->dependencies().navigation.openSettings(QVariant::fromValue(settings::SettingsSection::displays));
        },
    });

    ShellDataController *data = m_data.get();
    // All four repository slots get the active library's content; the getters read the data
    // controller when called, and the destructor resets these actions before the data.
    m_contentActions = std::make_unique<TavixShellContentActions>(TavixShellContentActions::Dependencies{
        *m_actions,
        library.content(),
        library.content(),
        library.content(),
        library.content(),
        library.slides(),
        [data] { return data->upcomingItems().value; },
        [data] { return data->libraries(); },
        [data] { return data->playlists(); },
        [data] { return data->primaryDestination(); },
        {},
        &m_notices,
    });
    m_commands =
        std::make_unique<ShellCommandRunner>(ShellCommandRunner::Dependencies{layout, *m_actions, *m_transport});

    m_scripture = std::make_unique<ScriptureSession>(ScriptureSession::Dependencies{
        m_deps.database, &m_deps.clock, library, m_deps.runtime, m_deps.workflow, *m_transport});
    m_songEditors = std::make_unique<songs::SongEditorRegistry>(
        songs::SongEditorController::Dependencies{library.content(), library.slides(), {}, &m_deps.clock});
    m_arrangementStore = std::make_unique<songs::ContentSongArrangementStore>(library.content(), library.content());
    m_arrangement = std::make_unique<songs::SongArrangementController>(*m_arrangementStore, [this] {
        const live::ServiceWorkflowState &w = m_deps.workflow.state();
        songs::ArrangementTarget target;
        target.activePlaylistEntryId = w.activePlaylistEntryId;
        // The playlist entry id is always copied; the presentation id only when a presentation is
        // active.
        if (!w.activePresentation.isEmpty())
            target.openPresentationId = w.activePresentation.id;
        return target;
    });

    // With this as context, the editors stop hearing library changes once the session is
    // destroyed.
    connect(&library, &ActiveLibrary::sessionKeyChanged, this, [this] {
        m_slideEditor.onLibrarySessionKeyChanged();
        m_stageEditor.onLibrarySessionKeyChanged();
    });
}

ShellSession::~ShellSession()
{
    // Resets in reverse creation order while the value members they reference still exist;
    // m_decks, the editors and live-on-select go afterwards in member destruction.
    m_arrangement.reset();
    m_arrangementStore.reset();
    m_songEditors.reset();
    m_scripture.reset();
    m_commands.reset();
    m_contentActions.reset();
    m_actions.reset();
    m_data.reset();
    m_transport.reset();
}

} // namespace tavix::shell

#pragma once
// What is open in the show, kept current: the service workflow's deck and
// playlist watches on the active library, and the active song fed from
// them. The transport reads the song through this object (SongContext), the
// stage scene and the shell's data read the song and the watches.
//
// Threads: UI thread only.
#include "live/service_transport.h"
#include "live/service_workflow_watches.h"
#include "songs/active_song.h"

#include <QObject>

namespace tavix::shell {

class ActiveLibrary;

class ActiveShow : public QObject, public live::SongContext {
    Q_OBJECT
public:
    // Both must outlive this object.
    ActiveShow(const live::ServiceWorkflowController &workflow, ActiveLibrary &library, QObject *parent = nullptr);

    live::ServiceWorkflowWatches &watches() { return m_watches; }
    songs::ActiveSongController &song() { return m_song; }
    // "Show copyright on last slide" of the presentation settings.
    void setShowSongCopyright(bool on) { m_song.setShowSongCopyright(on); }

    std::optional<songs::Song> activeSong() const override { return m_song.state().song; }
    std::optional<QString> activeArrangementId() const override { return m_song.state().arrangementId; }
    bool copyrightEnabled() const override { return m_song.state().copyrightEnabled; }

private:
    void feed();

    const live::ServiceWorkflowController &m_workflow;
    live::ServiceWorkflowWatches m_watches;
    songs::ActiveSongController m_song;
};

} // namespace tavix::shell

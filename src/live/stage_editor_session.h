#pragma once
// Whether the stage layout editor is open in the main window's centre, and
// with which snapshot of the stage scene. The editor itself comes with the
// stage display's editing work; the shell opens and closes the session.
//
// A new library session drops an open session (the application context
// calls onLibrarySessionKeyChanged). Opening the slide editor closes this one
// and the other way round; that rule is the shell's.
//
// Threads: UI thread only.
#include <QObject>
#include <QString>
#include <optional>

namespace tavix::live {

struct StageEditorSession {
    QString title;
    QString primaryText;
    QString secondaryText;
    QString statusLabel;
    QString clockLabel;
    QString timerLabel;
    QString overlayMessageText;
    QString overlayMessageVariant; // the variant's name
    bool overlayVisible = false;
    bool operator==(const StageEditorSession &) const = default;
};

class StageEditorSessionController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<StageEditorSession> &state() const { return m_state; }
    void open(const StageEditorSession &session)
    {
        m_state = session;
        emit changed();
    }
    void close()
    {
        if (!m_state)
            return;
        m_state.reset();
        emit changed();
    }
    void onLibrarySessionKeyChanged() { close(); }

signals:
    void changed();

private:
    std::optional<StageEditorSession> m_state;
};

} // namespace tavix::live

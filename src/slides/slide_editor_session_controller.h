#pragma once
// Holds which slide the slide editor has open. A library switch drops the
// session (the application context calls onLibrarySessionKeyChanged).
//
// Also the two helpers the shell uses to make sure a deck exists for the
// presentation open in the workbench, given as its deck id and title.
//
// Threading: UI thread only.
#include "slides/slide_editor_session.h"
#include "slides/slides_repository.h"

#include <QObject>
#include <optional>

namespace tavix::slides {

class SlideEditorSessionController : public QObject {
    Q_OBJECT
public:
    explicit SlideEditorSessionController(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<SlideEditorSession> &state() const { return m_state; }

    // Opens the session only when both ids are non-blank; otherwise ignored.
    void open(const QString &deckId, const QString &slideId);
    void close();
    void onLibrarySessionKeyChanged() { close(); }

signals:
    void changed();

private:
    std::optional<SlideEditorSession> m_state;
};

// The empty deck made for a presentation that has none yet.
SlideDeck seedDeckFromWorkbenchSelection(const QString &deckId, const QString &title);

// Stores seedDeckFromWorkbenchSelection unless the trimmed deck id is empty
// or the deck exists. Continuations run on context's thread.
QFuture<void> ensureDeckForWorkbenchSelection(SlidesRepository &repository, const QString &deckId, const QString &title,
                                              QObject *context);

} // namespace tavix::slides

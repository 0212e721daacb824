#pragma once
// The state behind the song editing surfaces (the words editor and the song
// panel) of one presentation: it loads the song with its deck, keeps the
// words text the operator types, applies edited words to deck and song
// (lyrics_text.h), and saves credits, section names and colours and
// arrangements.
//
// Typing only records the text; the words reach the deck through flush(),
// which the words editor calls when it goes away (leaving words mode,
// closing the editor). A flush writes the deck once and the song once.
//
// Every operation that reads or writes storage runs in one queue, one at a
// time, and builds its song from the state as the previous operation left
// it. So applying words and, say, adding an arrangement at the same moment
// both survive: neither starts from a song the other is about to replace.
// Text typed while an apply runs marks the words dirty again and goes out
// with the next flush.
//
// A damaged song JSON reads as the empty song: the words come from the deck
// and the next save writes a sound document.
//
// Threading: UI thread; store futures may finish elsewhere, continuations
// come back to this object.
#include "core/clock.h"
#include "core/content/content_repository.h"
#include "slides/slides_repository.h"
#include "songs/song.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>

namespace tavix::songs {

struct SongEditorState {
    Song song;
    QString text;
    bool showBlankHint = false; // the last apply found no words
    bool loaded = false;
    bool operator==(const SongEditorState &) const = default;
};

class SongEditorController : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        core::PresentationsRepository &presentations;
        slides::SlidesRepository &slides;
        // The operator's section presets; none: the built-in ones.
        std::function<std::optional<QList<SongSectionPreset>>()> presets = {};
        const core::Clock *clock = nullptr;
    };
    // The repositories must outlive the controller.
    SongEditorController(Dependencies deps, QString presentationId, QObject *parent = nullptr);

    const QString &presentationId() const { return m_presentationId; }
    const SongEditorState &state() const { return m_state; }
    bool isDirty() const { return m_dirty; }

    QFuture<void> load(const QString &deckId);
    // Records typed text; stores nothing.
    void editText(const QString &text);
    // Applies the text when it was edited since the last apply.
    QFuture<void> flush();
    QFuture<void> applyText();

    QFuture<void> updateDetails(const SongDetails &details);
    // Trimmed; a blank name or an unknown id does nothing. Rewrites the
    // section's header in the words text too.
    QFuture<void> renameSection(const QString &sectionId, const QString &name);
    QFuture<void> recolorSection(const QString &sectionId, std::int64_t color);
    // Lists every section once; the name is kept as given. Resolves to the id.
    QFuture<QString> addArrangement(const QString &name);
    QFuture<void> renameArrangement(const QString &arrangementId, const QString &name);
    QFuture<void> setArrangementSections(const QString &arrangementId, const QStringList &sectionIds);
    // Clears the default when it was this one.
    QFuture<void> deleteArrangement(const QString &arrangementId);
    QFuture<void> setDefaultArrangement(const std::optional<QString> &arrangementId);

signals:
    void changed();

private:
    using Step = std::function<QFuture<void>()>;
    // Runs `step` after every step queued before it (also failed ones).
    QFuture<void> enqueue(Step step);
    void runNext();
    QFuture<void> applyToDeck(const slides::SlideDeck &deck, const std::optional<slides::SlideDeck> &templateDeck);
    QFuture<void> saveSong(const Song &song);
    QFuture<void> changeSong(std::function<std::optional<Song>(const Song &)> change);
    void setState(SongEditorState next);

    Dependencies m_deps;
    QString m_presentationId;
    std::optional<QString> m_deckId;
    bool m_dirty = false;
    SongEditorState m_state;
    struct Queued {
        Step step;
        std::shared_ptr<QPromise<void>> done;
    };
    std::deque<Queued> m_queue;
    bool m_running = false;
};

// One controller per presentation id, made on first request and kept for
// the rest of the run.
class SongEditorRegistry : public QObject {
    Q_OBJECT
public:
    explicit SongEditorRegistry(SongEditorController::Dependencies deps, QObject *parent = nullptr);
    SongEditorController &controllerFor(const QString &presentationId);

private:
    SongEditorController::Dependencies m_deps;
    QHash<QString, SongEditorController *> m_controllers;
};

} // namespace tavix::songs

/*
 * Holds the editable lyrics text and Song of one presentation in a SongEditorState, and writes
 * changes to its slide deck and song JSON. Every store operation is a Step on a serial queue:
 * enqueue attaches a promise, and runNext starts the next step only after the previous future
 * settles, so loads, text applies and song edits never interleave. load prunes the stored song
 * against the deck and renders its text. editText only marks the text dirty, and flush or
 * applyText rebuilds the slides through applySongText, saving the deck first and then the song.
 * SongEditorRegistry hands out one controller per presentation id.
 */
#include "songs/song_editor_controller.h"

#include "core/content/content_model.h"
#include "core/continue_on.h"
#include "slides/slide_templates.h"
#include "songs/lyrics_text.h"

#include <QSet>
#include <algorithm>

namespace tavix::songs {

namespace {

QList<slides::Slide> ordered(const slides::SlideDeck &deck)
{
    QList<slides::Slide> list = deck.slides;
    // A stable sort keeps deck order among slides with the same order value.
    std::stable_sort(list.begin(), list.end(),
                     [](const slides::Slide &a, const slides::Slide &b) { return a.order < b.order; });
    return list;
}

QSet<QString> idsOf(const QList<slides::Slide> &list)
{
    QSet<QString> ids;
    for (const slides::Slide &s : list)
        ids.insert(s.id);
    return ids;
}

// A lyrics slide: one centred text box with the words.
slides::Slide lyricsSlide(const QString &text, int order)
{
    slides::Slide s = slides::Slide::create(order);
    slides::TextSlideElement t;
    // Each call makes a fresh element id, so no two generated slides share one.
    t.id = slides::generateSlideId(QStringLiteral("element"));
    t.text = text;
    t.rect = {0.08, 0.12, 0.84, 0.76};
    t.fontSize = 56;
    t.fontWeightValue = 600;
    s.elements = {slides::makeElement(std::move(t))};
    return s;
}

} // namespace

SongEditorController::SongEditorController(Dependencies deps, QString presentationId, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_presentationId(std::move(presentationId))
{}

void SongEditorController::setState(SongEditorState next)
{
    // An equal state emits nothing, so listeners see changed only on a real difference.
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

QFuture<void> SongEditorController::enqueue(Step step)
{
    auto done = std::make_shared<QPromise<void>>();
    // The promise is started at once, so the caller's future stays pending until its step has run.
    done->start();
    QFuture<void> out = done->future();
    m_queue.push_back({std::move(step), done});
    // A queue that is already running picks the step up in its own runNext.
    if (!m_running)
        runNext();
    return out;
}

void SongEditorController::runNext()
{
    if (m_queue.empty()) {
        // Clearing the flag on an empty queue lets the next enqueue restart the chain.
        m_running = false;
        return;
    }
    m_running = true;
    Queued next = std::move(m_queue.front());
    m_queue.pop_front();
    QFuture<void> work;
    try {
        // A step that throws before returning becomes a failed future, so the queue still moves
        // on.
        work = next.step();
    } catch (...) {
        work = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // The continuation runs on the controller's thread. waitForFinished rethrows a failed step's
    // exception into its promise, finish runs in every case, and runNext continues, so one failure
    // does not stall later steps.
    core::continueOn(this, work, [this, done = next.done](QFuture<void> finished) {
        try {
            finished.waitForFinished();
        } catch (...) {
            done->setException(std::current_exception());
        }
        done->finish();
        runNext();
    });
}

QFuture<void> SongEditorController::load(const QString &deckId)
{
    // Set before queuing rather than inside the step, so any apply step that runs after this load
    // finds the deck id.
    m_deckId = deckId;
    return enqueue([this, deckId] {
        auto presentation = m_deps.presentations.getPresentation(m_presentationId);
        return core::continueWithResult(this, presentation,
                                        [this, deckId](const std::optional<core::ContentPresentation> &p) {
                                            // The stored document becomes a Song by round-tripping
                                            // its JSON text; an unreadable or absent song gives an
                                            // empty Song below.
                                            const std::optional<Song> stored =
                                                p && p->song ? Song::decode(p->song->encode()) : std::nullopt;
                                            return core::continueWithResult(
                                                this, m_deps.slides.getDeck(deckId),
                                                [this, stored](const std::optional<slides::SlideDeck> &deck) {
                                                    const QList<slides::Slide> slides =
                                                        deck ? ordered(*deck) : QList<slides::Slide>();
                                                    // A missing deck gives no slides, so pruning empties
                                                    // every section's slide list while keeping the
                                                    // sections.
                                                    const Song song = stored.value_or(Song()).pruned(idsOf(slides));
                                                    // The text is rendered from the store, so no edit is
                                                    // pending after a load.
                                                    m_dirty = false;
                                                    setState({song, songToText(song, slides), false, true});
                                                });
                                        })
            .unwrap();
    });
}

void SongEditorController::editText(const QString &text)
{
    SongEditorState next = m_state;
    next.text = text;
    // An edit hides the blank hint and marks the text dirty, but nothing is written until flush or
    // applyText.
    next.showBlankHint = false;
    m_dirty = true;
    setState(std::move(next));
}

QFuture<void> SongEditorController::flush()
{
    // With nothing pending no step is queued.
    if (!m_dirty)
        return QtFuture::makeReadyFuture();
    return applyText();
}

QFuture<void> SongEditorController::applyText()
{
    return enqueue([this]() -> QFuture<void> {
        // Cleared when the step starts, so an edit made while this apply runs sets it again for
        // the next flush.
        m_dirty = false;
        // Before any load there is no deck to write.
        if (!m_deckId)
            return QtFuture::makeReadyFuture();
        const QString deckId = *m_deckId;
        return core::continueWithResult(
                   this, m_deps.slides.getDeck(deckId),
                   [this](const std::optional<slides::SlideDeck> &deck) -> QFuture<void> {
                       if (!deck)
                           return QtFuture::makeReadyFuture();
                       // Only a deck with a template id fetches a template deck; otherwise a ready
                       // empty result keeps the chain the same shape.
                       auto templ = deck->templateId ? m_deps.slides.getDeck(*deck->templateId)
                                                     : QtFuture::makeReadyFuture(std::optional<slides::SlideDeck>());
                       return core::continueWithResult(
                                  this, templ,
                                  [this, deck = *deck](const std::optional<slides::SlideDeck> &templateDeck) {
                                      return applyToDeck(deck, templateDeck);
                                  })
                           .unwrap();
                   })
            .unwrap();
    });
}

QFuture<void> SongEditorController::applyToDeck(const slides::SlideDeck &deck,
                                                const std::optional<slides::SlideDeck> &templateDeck)
{
    std::optional<slides::Slide> templateSlide;
    // The template's first slide by order styles every new lyrics slide.
    if (templateDeck && !templateDeck->slides.isEmpty())
        templateSlide = ordered(*templateDeck).first();
    const std::optional<QString> templateId = deck.templateId;
    // New lyrics slides get the template applied only when both the template slide and the
    // template id exist.
    const SongSlideFactory factory = [templateSlide, templateId](const QString &text, int order) {
        slides::Slide s = lyricsSlide(text, order);
        if (templateSlide && templateId)
            s = slides::applySlideTemplate(s, *templateSlide, *templateId);
        return s;
    };
    // The operator's list, even an empty one, replaces the built-in presets.
    const QList<SongSectionPreset> presets = effectiveSectionPresets(m_deps.presets ? m_deps.presets() : std::nullopt);
    const auto edit = applySongText(factory, ordered(deck), presets, m_state.song, m_state.text);
    // When applySongText yields no edit, the blank hint is shown and neither the deck nor the song
    // is written.
    if (!edit) {
        SongEditorState next = m_state;
        next.showBlankHint = true;
        setState(std::move(next));
        return QtFuture::makeReadyFuture();
    }
    slides::SlideDeck updated = deck;
    updated.slides = edit->slides;
    // The injected clock, when present, sets the update time.
    updated.updatedAt = m_deps.clock ? m_deps.clock->nowMs() : slides::slideNowMs();
    const Song song = edit->song;
    // The deck is written before the song, and the hint is cleared only after both writes; a
    // failure reaches the queued promise.
    return core::continueWithResult(this, m_deps.slides.upsertDeck(updated),
                                    [this, song] {
                                        return core::continueWithResult(this, saveSong(song), [this] {
                                            SongEditorState next = m_state;
                                            next.showBlankHint = false;
                                            setState(std::move(next));
                                        });
                                    })
        .unwrap();
}

QFuture<void> SongEditorController::saveSong(const Song &song)
{
    // The in-memory song changes at once, before the presentation is read and written back.
    SongEditorState next = m_state;
    next.song = song;
    setState(std::move(next));
    return core::continueWithResult(this, m_deps.presentations.getPresentation(m_presentationId),
                                    [this, song](const std::optional<core::ContentPresentation> &p) {
                                        // A presentation that no longer exists is not written.
                                        if (!p)
                                            return QtFuture::makeReadyFuture();
                                        core::ContentPresentation::Changes c;
                                        c.song = core::SongDocument::decode(song.encode());
                                        return m_deps.presentations.updatePresentation(p->copyWith(c));
                                    })
        .unwrap();
}

QFuture<void> SongEditorController::changeSong(std::function<std::optional<Song>(const Song &)> change)
{
    return enqueue([this, change = std::move(change)]() -> QFuture<void> {
        // The change sees the song as it stands when the step runs, so queued changes build on
        // each other. Nothing means no change and no save.
        const std::optional<Song> next = change(m_state.song);
        if (!next)
            return QtFuture::makeReadyFuture();
        return saveSong(*next);
    });
}

QFuture<void> SongEditorController::updateDetails(const SongDetails &details)
{
    return changeSong([details](const Song &song) { return song.copyWith({.details = details}); });
}

QFuture<void> SongEditorController::renameSection(const QString &sectionId, const QString &name)
{
    const QString trimmed = name.trimmed();
    // A blank name is ignored before anything is queued.
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    return changeSong([this, sectionId, trimmed](const Song &song) -> std::optional<Song> {
        const auto it = std::find_if(song.sections.begin(), song.sections.end(),
                                     [&](const SongSection &s) { return s.id == sectionId; });
        if (it == song.sections.end())
            return std::nullopt;
        // Earlier sections with the same name, case ignored, are counted so the right header among
        // duplicates is renamed. Example: for sections Chorus, Verse, chorus, renaming the third
        // gives before = 1.
        int before = 0;
        for (auto s = song.sections.begin(); s != it; ++s)
            if (s->name.compare(it->name, Qt::CaseInsensitive) == 0)
                ++before;
        SongEditorState next = m_state;
        // The lyrics text gets the new header here, while the song itself is saved through
        // saveSong.
        next.text = renameSectionHeader(m_state.text, it->name, trimmed, before);
        setState(std::move(next));
        QList<SongSection> sections = song.sections;
        sections[int(it - song.sections.begin())].name = trimmed;
        return song.copyWith({.sections = sections});
    });
}

QFuture<void> SongEditorController::recolorSection(const QString &sectionId, std::int64_t color)
{
    return changeSong([sectionId, color](const Song &song) {
        QList<SongSection> sections = song.sections;
        for (SongSection &s : sections)
            if (s.id == sectionId)
                s.color = color;
        return std::optional<Song>(song.copyWith({.sections = sections}));
    });
}

QFuture<QString> SongEditorController::addArrangement(const QString &name)
{
    // The id is made before queuing, so the returned future can resolve with it.
    const QString id = core::generateContentId(QStringLiteral("arr"), m_deps.clock);
    QFuture<void> saved = changeSong([id, name](const Song &song) {
        SongArrangement a;
        a.id = id;
        a.name = name;
        // A new arrangement starts with every section once, in the song's current order.
        for (const SongSection &s : song.sections)
            a.sectionIds.append(s.id);
        QList<SongArrangement> arrangements = song.arrangements;
        arrangements.append(a);
        return std::optional<Song>(song.copyWith({.arrangements = arrangements}));
    });
    // Resolves with the id only after the save; a failed save fails this future.
    return core::continueWithResult(this, saved, [id] { return id; });
}

QFuture<void> SongEditorController::renameArrangement(const QString &arrangementId, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    return changeSong([arrangementId, trimmed](const Song &song) {
        QList<SongArrangement> arrangements = song.arrangements;
        for (SongArrangement &a : arrangements)
            if (a.id == arrangementId)
                a.name = trimmed;
        return std::optional<Song>(song.copyWith({.arrangements = arrangements}));
    });
}

QFuture<void> SongEditorController::setArrangementSections(const QString &arrangementId, const QStringList &sectionIds)
{
    return changeSong([arrangementId, sectionIds](const Song &song) {
        QList<SongArrangement> arrangements = song.arrangements;
        for (SongArrangement &a : arrangements)
            if (a.id == arrangementId)
                a.sectionIds = sectionIds;
        return std::optional<Song>(song.copyWith({.arrangements = arrangements}));
    });
}

QFuture<void> SongEditorController::deleteArrangement(const QString &arrangementId)
{
    return changeSong([arrangementId](const Song &song) {
        QList<SongArrangement> arrangements = song.arrangements;
        arrangements.removeIf([&](const SongArrangement &a) { return a.id == arrangementId; });
        Song::Changes c;
        c.arrangements = arrangements;
        // Deleting the default arrangement also clears the default, so it never names a removed
        // arrangement.
        c.clearDefaultArrangement = song.defaultArrangementId == arrangementId;
        return std::optional<Song>(song.copyWith(c));
    });
}

QFuture<void> SongEditorController::setDefaultArrangement(const std::optional<QString> &arrangementId)
{
    return changeSong([arrangementId](const Song &song) {
        Song::Changes c;
        if (arrangementId)
            c.defaultArrangementId = *arrangementId;
        else
            c.clearDefaultArrangement = true;
        return std::optional<Song>(song.copyWith(c));
    });
}

SongEditorRegistry::SongEditorRegistry(SongEditorController::Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{}

SongEditorController &SongEditorRegistry::controllerFor(const QString &presentationId)
{
    // operator[] inserts a null pointer for a new id. The controller is parented to the registry,
    // which keeps one per presentation id for its whole lifetime.
    SongEditorController *&c = m_controllers[presentationId];
    if (!c)
        c = new SongEditorController(m_deps, presentationId, this);
    return *c;
}

} // namespace tavix::songs

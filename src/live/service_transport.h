#pragma once
// The service transport: the operator's intent (select this slide, preview it,
// go live, next, previous, clear, re-send) turned into runtime operations for
// the deck open in the service workflow.
//
// It holds no state of its own and reads what it needs at the moment of each
// call. A deck is walked in song-slot order: a slide that an arrangement shows
// several times has a slot per showing, keyed "<slide id>", "<slide id>~1",
// "<slide id>~2", and the live marker follows the slot key. The song's
// copyright line is added to the slide staged for the last slot only.
//
// Every operation returns a future that finishes once its runtime changes are
// made; a missing deck, slide, slot or preview ends it quietly, and a failure
// of the deck source fails the future. Operations can interleave at the deck
// read; each runtime change is atomic and the later one wins.
//
// Threading: UI thread; deck reads come back by queued continuation.
#include "core/clock.h"
#include "live/output_management.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "slides/slide.h"
#include "slides/slides_repository.h"
#include "songs/song.h"
#include "songs/song_slots.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

namespace tavix::core {
class TavixDatabase;
}

namespace tavix::live {

// Where decks are read from (the slides repository in the program).
class DeckSource {
public:
    virtual ~DeckSource() = default;
    // The deck, or none when there is no deck with that id.
    virtual QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &deckId) = 0;
};

// The slides repository as a deck source.
class SlidesRepositoryDeckSource final : public DeckSource {
public:
    explicit SlidesRepositoryDeckSource(slides::SlidesRepository &repository) : m_repository(repository) {}
    QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &deckId) override
    {
        return m_repository.getDeck(deckId);
    }

private:
    slides::SlidesRepository &m_repository;
};

// What the transport reads of the open song, at the moment of each call.
class SongContext {
public:
    virtual ~SongContext() = default;
    virtual std::optional<songs::Song> activeSong() const = 0;
    virtual std::optional<QString> activeArrangementId() const = 0;
    // "Show copyright on last slide".
    virtual bool copyrightEnabled() const = 0;
};

// Whether selecting a slide also sends it live. Stored for the whole computer
// as "transport.live_on_select" ("true"/"false"); read once at creation.
class LiveOnSelectController : public QObject {
    Q_OBJECT
public:
    // database may be null (a window without a store): the flag stays in
    // memory, off.
    explicit LiveOnSelectController(core::TavixDatabase *database, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    bool isLoaded() const { return m_loaded; }
    // Finishes when loading has ended, also when reading failed.
    QFuture<void> loaded() const { return m_loadedFuture; }

    // The operator's choice: wins over a load still under way, and is stored.
    // The returned future fails when the store does.
    QFuture<void> setEnabled(bool value);

signals:
    void changed();

private:
    core::TavixDatabase *m_database;
    bool m_enabled = false;
    bool m_userChanged = false;
    bool m_loaded = false;
    QFuture<void> m_loadedFuture;
};

class ServiceTransportController : public QObject {
    Q_OBJECT
public:
    static inline const QString kSource = QStringLiteral("service_transport");

    ServiceTransportController(PresentationRuntimeController &runtime, const ServiceWorkflowController &workflow,
                               OutputManagementController &outputs, const LiveOnSelectController &liveOnSelect,
                               DeckSource &decks, const SongContext &song, core::Clock &clock,
                               QObject *parent = nullptr);

    QFuture<void> previewSelected();
    QFuture<void> previewSlide(const slides::Slide &slide);
    QFuture<void> selectAndPreviewSlide(const slides::Slide &slide, bool goLive);
    QFuture<void> selectAndPreviewSlot(const songs::SongSlot &slot, bool goLive);
    // The open deck's song slots; empty when no deck is open.
    QFuture<QList<songs::SongSlot>> activeSlots();
    QFuture<void> next() { return step(+1); }
    QFuture<void> previous() { return step(-1); }
    // channel defaults to the runtime's selected output channel.
    QFuture<void> goLive(std::optional<PresentationOutputChannel> channel = std::nullopt);
    QFuture<void> clearLive(std::optional<PresentationOutputChannel> channel = std::nullopt);
    // Sends the audience's live slide again, as the deck holds it now, as a
    // new activation.
    QFuture<void> retriggerCurrentLive();

    // Equal but for the activation token (JSON compared as text).
    static bool sameFrame(const PresentationFrame &a, const PresentationFrame &b);

private:
    QFuture<std::optional<slides::SlideDeck>> activeDeck();
    template <class F> QFuture<void> withDeck(F &&body);
    void stage(const slides::SlideDeck &deck, const slides::Slide &slide, const std::optional<QString> &slotKey);
    QFuture<void> step(int delta);
    void goLiveNow(PresentationOutputChannel channel);
    void ensureAudienceOutput(PresentationOutputChannel channel);
    PendingTransitionMetadata transition() const;

    PresentationRuntimeController &m_runtime;
    const ServiceWorkflowController &m_workflow;
    OutputManagementController &m_outputs;
    const LiveOnSelectController &m_liveOnSelect;
    DeckSource &m_decks;
    const SongContext &m_song;
    core::Clock &m_clock;
};

} // namespace tavix::live

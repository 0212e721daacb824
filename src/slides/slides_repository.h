#pragma once
// The only code that reads and writes slide decks and slides in the database.
//
// A deck is one row of slide_decks; each of its slides one row of slides,
// read by sort_order ascending. The repository works for one library: a deck
// row is "own" when its workspace_id equals the repository's workspace id
// (or IS NULL when that id is empty), and every statement keeps to own decks.
// After every write of a listed deck the deck's presentation row is kept in
// step through the content repository.
//
// Orders: whole-deck writes renumber 0..n-1 in list order; a created slide is
// appended; a duplicate goes right after its source and pushes the later ones
// down; a delete closes the gap; single-slide writes keep the stored order,
// except that a slide moved to another deck takes the next free order there
// and the deck it left is renumbered. No deck ever holds one order twice.
//
// Slide::group has no column of its own: it is kept in the slide row's
// theme_override_json object under "group", so it survives a reload.
//
// Threads: call from the thread that owns the database object (the UI
// thread). Results arrive as QFutures fulfilled on the database worker; use
// core::continueOn to come back. Multi-step writes run in one transaction.
#include "slides/slide.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace tavix::core {
class QueryWatch;
}

namespace tavix::slides {

struct DeckSlide {
    QString deckId;
    Slide slide;
};

class SlidesRepository {
public:
    virtual ~SlidesRepository() = default;

    // None when no own deck has that id.
    virtual QFuture<std::optional<SlideDeck>> getDeck(const QString &deckId) = 0;
    // Delivers the deck on context's thread at once and after every write
    // that touches it (every slide write touches its deck row); nothing while
    // the deck is missing. The watch stops when it or context is deleted.
    virtual core::QueryWatch *watchDeck(const QString &deckId, QObject *context,
                                        std::function<void(const SlideDeck &)> onDeck) = 0;
    // Normalises, then replaces the deck row and all its slide rows. A deck
    // of another library fails with StateError (the transient scripture deck
    // is taken over instead).
    virtual QFuture<void> upsertDeck(const SlideDeck &deck) = 0;
    virtual QFuture<std::optional<Slide>> getSlide(const QString &slideId) = 0;
    // Writes an existing slide under deckId, touched; does nothing for an
    // unknown slide or a deck of another library.
    virtual QFuture<void> updateSlide(const QString &deckId, const Slide &slide) = 0;
    // The same for several slides of one deck, in one transaction; slides not
    // in the deck are skipped.
    virtual QFuture<void> updateSlides(const QString &deckId, const QList<Slide> &slides) = 0;
    // Appends a new slide (from the deck's template when it has one),
    // creating the deck "Untitled Deck" when missing.
    virtual QFuture<Slide> createSlide(const QString &deckId, const std::optional<QString> &title = std::nullopt) = 0;
    // StateError "Slide not found for duplicate operation." when missing.
    virtual QFuture<Slide> duplicateSlide(const QString &deckId, const QString &slideId) = 0;
    virtual QFuture<void> deleteSlide(const QString &deckId, const QString &slideId) = 0;
    // Own slides made from the template deck, as (deck id, slide).
    virtual QFuture<QList<DeckSlide>> slidesUsingTemplate(const QString &templateId) = 0;
};

} // namespace tavix::slides

/*
 * Serve reads from public hash tables and store each write back into them, so a test can seed
 * rows, decks and raw song JSON, run the code under test and inspect the tables and counters
 * afterwards. Every returned future is already finished, except the exceptional one for ids in
 * failingSongJson, and each watch call returns null. Only watchPresentationsOfTypes ever delivers
 * data. Only updatePresentation, updateSongJson and upsertDeck store anything; the other write,
 * create and lookup methods return empty or default results.
 */
#pragma once
// In-memory presentations and decks for the song editor and the recolour
// job: they keep what is written and count the writes.
#include "core/content/content_repository.h"
#include "slides/slides_repository.h"

#include <QHash>
#include <QTimer>

namespace tavix::songs::test {

class MemoryPresentations final : public core::PresentationsRepository {
public:
    // Keyed by presentation id; updatePresentation overwrites the entry with the same p.id.
    QHash<QString, core::ContentPresentation> rows;
    // An absent id and a stored nullopt both read back as nullopt, because QHash::value
    // default-constructs missing values.
    QHash<QString, std::optional<QString>> rawSongJson; // read by getSongJson, written by updateSongJson
    QSet<QString> failingSongJson;                      // getSongJson fails for these ids
    // Makes watchPresentationsOfTypes throw at once, before any callback is scheduled.
    bool listFails = false;
    // Counts every update call, even one that writes an identical row.
    int updates = 0;
    int songJsonWrites = 0;

    core::QueryWatch *watchPresentation(const QString &, QObject *,
                                        core::WatchCallback<std::optional<core::ContentPresentation>>) override
    {
        return nullptr;
    }
    QFuture<std::optional<core::ContentPresentation>> getPresentation(const QString &id) override
    {
        // An unknown id gives nullopt rather than a default-constructed row.
        return QtFuture::makeReadyFuture(rows.contains(id) ? std::optional(rows.value(id)) : std::nullopt);
    }
    core::QueryWatch *watchPresentationsForLibrary(const QString &, QObject *,
                                                   core::WatchCallback<QList<core::ContentPresentation>>) override
    {
        return nullptr;
    }
    core::QueryWatch *watchPresentationsOfTypes(const QSet<core::PresentationType> &, QObject *context,
                                                core::WatchCallback<QList<core::ContentPresentation>> on) override
    {
        if (listFails)
            throw std::runtime_error("no library");
        // A snapshot of all rows, with no type filter. It is delivered on a later event-loop turn
        // through a zero-delay timer tied to context, so the test must run the event loop, and Qt
        // drops the call if context is destroyed first.
        const QList<core::ContentPresentation> list = rows.values();
        QTimer::singleShot(0, context, [on, list] { on(list); });
        return nullptr;
    }
    core::QueryWatch *watchLibraryPresentationCounts(QObject *, core::WatchCallback<QMap<QString, qint64>>) override
    {
        return nullptr;
    }
    core::QueryWatch *watchPresentationTypeCounts(QObject *,
                                                  core::WatchCallback<QMap<core::PresentationType, qint64>>) override
    {
        return nullptr;
    }
    QFuture<core::ContentPresentation> createPresentation(const QString &,
                                                          const core::CreatePresentationOptions &) override
    {
        return {};
    }
    QFuture<void> updatePresentation(const core::ContentPresentation &p) override
    {
        ++updates;
        rows.insert(p.id, p);
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> deletePresentation(const QString &) override { return QtFuture::makeReadyFuture(); }
    QFuture<std::optional<core::ContentPresentation>> findPresentationByExternalId(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<core::ContentPresentation>());
    }
    QFuture<std::optional<QString>> getSongJson(const QString &id) override
    {
        // The failure check comes first, so a seeded value for a failing id is never returned.
        if (failingSongJson.contains(id))
            return QtFuture::makeExceptionalFuture<std::optional<QString>>(
                std::make_exception_ptr(std::runtime_error("read failed")));
        return QtFuture::makeReadyFuture(rawSongJson.value(id));
    }
    QFuture<void> updateSongJson(const QString &id, const std::optional<QString> &json) override
    {
        ++songJsonWrites;
        // A nullopt is stored as a value rather than removing the key, and it still counts as a
        // write.
        rawSongJson.insert(id, json);
        return QtFuture::makeReadyFuture();
    }
    QFuture<QSet<QString>> searchPresentationIdsByText(const QString &) override
    {
        return QtFuture::makeReadyFuture(QSet<QString>());
    }
    QFuture<void> ensurePresentationForDeck(const QString &, const QString &, qint64) override
    {
        return QtFuture::makeReadyFuture();
    }
};

class MemorySlides final : public slides::SlidesRepository {
public:
    QHash<QString, slides::SlideDeck> decks;
    // Counts upsertDeck calls only; per-slide writes are not counted.
    int deckWrites = 0;

    QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &id) override
    {
        return QtFuture::makeReadyFuture(decks.contains(id) ? std::optional(decks.value(id)) : std::nullopt);
    }
    core::QueryWatch *watchDeck(const QString &, QObject *, std::function<void(const slides::SlideDeck &)>) override
    {
        return nullptr;
    }
    QFuture<void> upsertDeck(const slides::SlideDeck &deck) override
    {
        ++deckWrites;
        // Replaces the whole deck stored under deck.id.
        decks.insert(deck.id, deck);
        return QtFuture::makeReadyFuture();
    }
    QFuture<std::optional<slides::Slide>> getSlide(const QString &) override
    {
        return QtFuture::makeReadyFuture(std::optional<slides::Slide>());
    }
    // Per-slide writes leave decks unchanged, so only upsertDeck changes what getDeck returns.
    QFuture<void> updateSlide(const QString &, const slides::Slide &) override { return QtFuture::makeReadyFuture(); }
    QFuture<void> updateSlides(const QString &, const QList<slides::Slide> &) override
    {
        return QtFuture::makeReadyFuture();
    }
    QFuture<slides::Slide> createSlide(const QString &, const std::optional<QString> &) override { return {}; }
    QFuture<slides::Slide> duplicateSlide(const QString &, const QString &) override { return {}; }
    QFuture<void> deleteSlide(const QString &, const QString &) override { return QtFuture::makeReadyFuture(); }
    QFuture<QList<slides::DeckSlide>> slidesUsingTemplate(const QString &) override
    {
        return QtFuture::makeReadyFuture(QList<slides::DeckSlide>());
    }
};

} // namespace tavix::songs::test

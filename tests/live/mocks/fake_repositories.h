/*
 * Stands in for the slides and playlist entries repositories in live tests. Each watch call
 * appends the watched id to watched, keeps the callback in deliver and returns a null watch
 * handle, so a second watch replaces the first callback. The test then calls deliver itself to
 * push a deck or an entry list as if the query had fired. Every other method returns a
 * default-constructed future.
 */
#pragma once
#include "core/content/content_repository.h"
#include "slides/slides_repository.h"

namespace tavix::live::test {

// Repositories that remember each watch's callback so the test can deliver.
class FakeSlides final : public slides::SlidesRepository {
public:
    // Watched ids in call order, repeats included.
    QStringList watched;
    // Empty until watchDeck is called, and calling an empty std::function throws
    // std::bad_function_call.
    std::function<void(const slides::SlideDeck &)> deliver;
    core::QueryWatch *watchDeck(const QString &deckId, QObject *,
                                std::function<void(const slides::SlideDeck &)> on) override
    {
        watched.append(deckId);
        deliver = std::move(on);
        return nullptr;
    }
    QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &) override { return {}; }
    QFuture<void> upsertDeck(const slides::SlideDeck &) override { return {}; }
    QFuture<std::optional<slides::Slide>> getSlide(const QString &) override { return {}; }
    QFuture<void> updateSlide(const QString &, const slides::Slide &) override { return {}; }
    QFuture<void> updateSlides(const QString &, const QList<slides::Slide> &) override { return {}; }
    QFuture<slides::Slide> createSlide(const QString &, const std::optional<QString> &) override { return {}; }
    QFuture<slides::Slide> duplicateSlide(const QString &, const QString &) override { return {}; }
    QFuture<void> deleteSlide(const QString &, const QString &) override { return {}; }
    QFuture<QList<slides::DeckSlide>> slidesUsingTemplate(const QString &) override { return {}; }
};

class FakeEntries final : public core::PlaylistEntriesRepository {
public:
    // The same recording as FakeSlides, for playlist ids and entry records.
    QStringList watched;
    core::WatchCallback<QList<core::ContentPlaylistEntryRecord>> deliver;
    core::QueryWatch *watchEntriesForPlaylist(const QString &id, QObject *,
                                              core::WatchCallback<QList<core::ContentPlaylistEntryRecord>> on) override
    {
        watched.append(id);
        deliver = std::move(on);
        return nullptr;
    }
    QFuture<core::ContentPlaylistEntry> addPresentationToPlaylist(const QString &, const QString &) override
    {
        return {};
    }
    QFuture<core::ContentPlaylistEntry> addHeaderToPlaylist(const QString &, const QString &,
                                                            const std::optional<QString> &) override
    {
        return {};
    }
    QFuture<void> removePlaylistEntry(const QString &) override { return {}; }
    QFuture<void> updatePlaylistEntryLabel(const QString &, const QString &) override { return {}; }
    QFuture<void> setPlaylistEntryArrangement(const QString &, const std::optional<QString> &) override { return {}; }
};

} // namespace tavix::live::test

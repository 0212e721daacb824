#pragma once
// SlidesRepository on the program's SQLite store (TavixDatabase).
#include "slides/slides_repository.h"

#include <memory>

namespace tavix::core {
class TavixDatabase;
struct ContentPresentation;
struct CreatePresentationOptions;
} // namespace tavix::core

namespace tavix::slides {

class DeckElementsCache;

class SqliteSlidesRepository final : public SlidesRepository {
public:
    // `db` must outlive the repository and every future it returned. The
    // workspace id is trimmed; empty means the rows without workspace.
    // Every write keeps the deck's presentation row in step in the same
    // transaction: when the presentation can't be written, neither is the deck.
    SqliteSlidesRepository(core::TavixDatabase *db, const QString &workspaceId);
    ~SqliteSlidesRepository() override;

    const QString &workspaceId() const { return m_workspaceId; }

    QFuture<std::optional<SlideDeck>> getDeck(const QString &deckId) override;
    core::QueryWatch *watchDeck(const QString &deckId, QObject *context,
                                std::function<void(const SlideDeck &)> onDeck) override;
    QFuture<void> upsertDeck(const SlideDeck &deck) override;
    // A new presentation and its deck with these slides, in one transaction:
    // when the deck cannot be written no presentation is left behind. The
    // deck takes the presentation's deck id and title.
    QFuture<core::ContentPresentation> createPresentationWithDeck(const QString &title,
                                                                  const core::CreatePresentationOptions &options,
                                                                  const SlideDeck &deck);
    // The presentation's record and its deck's slides, in one transaction
    // (StateError when the presentation is gone).
    QFuture<void> updatePresentationWithDeck(const core::ContentPresentation &presentation, const SlideDeck &deck);
    QFuture<std::optional<Slide>> getSlide(const QString &slideId) override;
    QFuture<void> updateSlide(const QString &deckId, const Slide &slide) override;
    QFuture<void> updateSlides(const QString &deckId, const QList<Slide> &slides) override;
    QFuture<Slide> createSlide(const QString &deckId, const std::optional<QString> &title) override;
    QFuture<Slide> duplicateSlide(const QString &deckId, const QString &slideId) override;
    QFuture<void> deleteSlide(const QString &deckId, const QString &slideId) override;
    QFuture<QList<DeckSlide>> slidesUsingTemplate(const QString &templateId) override;

private:
    core::TavixDatabase *m_db;
    QString m_workspaceId;
    // Shared with the read jobs, which may outlive the repository.
    std::shared_ptr<DeckElementsCache> m_elements;
};

} // namespace tavix::slides

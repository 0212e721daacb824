#pragma once
// SlidesRepository on the program's SQLite store (TavixDatabase).
#include "slides/slides_repository.h"

#include <memory>

namespace tavix::core {
class TavixDatabase;
class PresentationsRepository;
} // namespace tavix::core

namespace tavix::slides {

class DriftSlidesRepository final : public SlidesRepository {
public:
    // `db` must outlive the repository and every future it returned. The
    // workspace id is trimmed; empty means the rows without workspace.
    // `presentations` keeps presentation rows in step; by default the
    // content repository of the same database and workspace.
    DriftSlidesRepository(core::TavixDatabase *db, const QString &workspaceId,
                          std::shared_ptr<core::PresentationsRepository> presentations = nullptr);
    ~DriftSlidesRepository() override;

    const QString &workspaceId() const { return m_workspaceId; }

    QFuture<std::optional<SlideDeck>> getDeck(const QString &deckId) override;
    core::QueryWatch *watchDeck(const QString &deckId, QObject *context,
                                std::function<void(const SlideDeck &)> onDeck) override;
    QFuture<void> upsertDeck(const SlideDeck &deck) override;
    QFuture<std::optional<Slide>> getSlide(const QString &slideId) override;
    QFuture<void> updateSlide(const QString &deckId, const Slide &slide) override;
    QFuture<void> updateSlides(const QString &deckId, const QList<Slide> &slides) override;
    QFuture<Slide> createSlide(const QString &deckId, const std::optional<QString> &title) override;
    QFuture<Slide> duplicateSlide(const QString &deckId, const QString &slideId) override;
    QFuture<void> deleteSlide(const QString &deckId, const QString &slideId) override;
    QFuture<QList<DeckSlide>> slidesUsingTemplate(const QString &templateId) override;

    // What a write asks of the presentation rows once it has committed.
    struct PresentationSync {
        QString deckId;
        QString name;
        qint64 updatedAt = 0;
    };

private:
    template <class T> QFuture<T> syncPresentations(QFuture<std::pair<T, QList<PresentationSync>>> f);

    core::TavixDatabase *m_db;
    QString m_workspaceId;
    std::shared_ptr<core::PresentationsRepository> m_presentations;
};

} // namespace tavix::slides

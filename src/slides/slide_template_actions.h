#pragma once
// What the template strip and the editors do with templates: create,
// duplicate and delete templates, choose the template for a deck's new
// slides, apply a template, and carry a template edit to the slides that
// still follow it. Missing decks, slides or templates make an action do
// nothing; storage errors reach the caller through the returned future.
//
// Which templates a library offers, and in which order, is a list of deck
// ids kept in the library's presentation settings (SlideTemplateListStore).
//
// Threads: call on the UI thread; continuations come back to it (this
// object is their context), so the futures finish only while its event loop
// runs.
#include "slides/slides_repository.h"

#include <QFuture>
#include <QObject>
#include <QStringList>
#include <memory>

namespace tavix::core {
class Clock;
}

namespace tavix::slides {

// The library's ordered template deck ids.
class SlideTemplateListStore {
public:
    virtual ~SlideTemplateListStore() = default;
    virtual QFuture<QStringList> templateDeckIds() = 0;
    virtual QFuture<void> setTemplateDeckIds(const QStringList &ids) = 0;
};

class SlideTemplateActions : public QObject {
    Q_OBJECT
public:
    SlideTemplateActions(std::shared_ptr<SlidesRepository> repository, std::shared_ptr<SlideTemplateListStore> list,
                         QObject *parent = nullptr);

    // A new template deck (from a blank template, or a copy of `from`),
    // appended to the list. Returns its id.
    QFuture<QString> create(const QString &name, const std::optional<Slide> &from = std::nullopt);
    // "<name> copy", listed right after the original. Returns the new id.
    QFuture<QString> duplicate(const QString &templateId);
    // Unlists the template, then empties its deck (the deck row stays).
    QFuture<void> deleteTemplate(const QString &templateId);
    QFuture<void> useForNewSlides(const QString &deckId, const std::optional<QString> &templateId);
    QFuture<void> applyToAll(const QString &deckId, const QString &templateId);
    QFuture<void> applyToSlide(const QString &deckId, const QString &slideId, const QString &templateId);
    // Re-applies the slide's own template.
    QFuture<void> reset(const QString &deckId, const QString &slideId);
    // Updates every slide that still follows `before` to follow `after`; one
    // transaction per deck. Slides changed by hand are left alone.
    QFuture<void> syncTemplateEdit(const QString &templateId, const Slide &before, const Slide &after);

private:
    QFuture<std::optional<Slide>> templateSlide(const QString &templateId);

    std::shared_ptr<SlidesRepository> m_repo;
    std::shared_ptr<SlideTemplateListStore> m_list;
};

} // namespace tavix::slides

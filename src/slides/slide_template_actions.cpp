/*
 * Runs the slide-template operations. A template is a deck whose first slide is the template
 * slide, and the list store holds the ordered ids of template decks. Each method returns a future
 * made by chaining repository and list reads and writes, each step starting only after the one
 * before has finished. Writes that depend on one another keep that order: create stores the deck
 * before listing its id, deleteTemplate unlists before deleting slides, and several slide writes
 * are chained one after another rather than started together.
 */
#include "slides/slide_template_actions.h"

#include "core/content/content_model.h"
#include "core/continue_on.h"
#include "slides/slide_templates.h"

#include <QFuture>

namespace tavix::slides {

using core::continueWithResult;

SlideTemplateActions::SlideTemplateActions(std::shared_ptr<SlidesRepository> repository,
                                           std::shared_ptr<SlideTemplateListStore> list, QObject *parent)
    : QObject(parent), m_repo(std::move(repository)), m_list(std::move(list))
{}

// Only the first slide counts; a missing deck or a deck without slides gives no template, and each
// caller below then does nothing.
QFuture<std::optional<Slide>> SlideTemplateActions::templateSlide(const QString &templateId)
{
    return continueWithResult(this, m_repo->getDeck(templateId),
                              [](const std::optional<SlideDeck> &deck) -> std::optional<Slide> {
                                  if (!deck || deck->slides.isEmpty())
                                      return std::nullopt;
                                  return deck->slides.first();
                              });
}

QFuture<QString> SlideTemplateActions::create(const QString &name, const std::optional<Slide> &from)
{
    // The slide id is derived from the deck id (deck id D gives slide D_slide), and a copied slide
    // becomes order 0 with its own template link cleared.
    const QString deckId = core::generateContentId(QStringLiteral("slide_template"));
    const QString slideId = deckId + QStringLiteral("_slide");
    const Slide slide =
        from ? from->copyWith({.id = slideId, .name = name, .order = 0, .clearTemplate = true, .touch = true})
             : blankSlideTemplate(name, slideId);
    SlideDeck deck = SlideDeck::create(deckId, name);
    deck.slides = {slide};
    auto list = m_list;
    // The id list is read only after the deck is stored, so a listed id always has a deck behind
    // it.
    auto ids = continueWithResult(this, m_repo->upsertDeck(deck), [list] { return list->templateDeckIds(); });
    auto listed = continueWithResult(this, ids.unwrap(), [list, deckId](QStringList ids) {
        // A new template goes to the end of the list; duplicate moves it afterwards.
        ids.append(deckId);
        return list->setTemplateDeckIds(ids);
    });
    // Resolves to the new deck id once the list has been written.
    return continueWithResult(this, listed.unwrap(), [deckId] { return deckId; });
}

QFuture<QString> SlideTemplateActions::duplicate(const QString &templateId)
{
    auto list = m_list;
    auto created =
        continueWithResult(this, m_repo->getDeck(templateId), [this, templateId](const std::optional<SlideDeck> &deck) {
            // "Hymns" becomes "Hymns copy"; a missing deck still creates a template, named
            // "Template copy" and built by create from a blank slide.
            const QString name = (deck ? deck->name : QStringLiteral("Template")) + QStringLiteral(" copy");
            std::optional<Slide> from;
            if (deck && !deck->slides.isEmpty())
                from = deck->slides.first();
            return create(name, from);
        });
    return continueWithResult(this, created.unwrap(),
                              [list, templateId](const QString &newId) {
                                  // create has appended the new id at the end; here it moves to
                                  // just after the source, or stays last when the source is
                                  // unlisted. Example: [A, B, N] copying A gives [A, B] after
                                  // removeAll, then insert at 1 gives [A, N, B].
                                  return list->templateDeckIds()
                                      .then([list, templateId, newId](QStringList ids) {
                                          ids.removeAll(newId);
                                          const qsizetype at = ids.indexOf(templateId);
                                          ids.insert(at < 0 ? ids.size() : at + 1, newId);
                                          return list->setTemplateDeckIds(ids);
                                      })
                                      .unwrap()
                                      .then([newId] { return newId; });
                              })
        .unwrap();
}

QFuture<void> SlideTemplateActions::deleteTemplate(const QString &templateId)
{
    auto list = m_list;
    auto repo = m_repo;
    // The id is taken off the list first, and only then are the deck's slides deleted.
    auto unlisted = continueWithResult(this, list->templateDeckIds(), [list, templateId](QStringList ids) {
        ids.removeAll(templateId);
        return list->setTemplateDeckIds(ids);
    });
    auto deck = continueWithResult(this, unlisted.unwrap(), [repo, templateId] { return repo->getDeck(templateId); });
    return continueWithResult(
               this, deck.unwrap(),
               [repo, templateId](const std::optional<SlideDeck> &deck) {
                   // A ready future seeds the chain, so each deleteSlide starts after the previous
                   // one has finished; a deck already gone needs nothing more.
                   QFuture<void> chain = QtFuture::makeReadyFuture();
                   if (!deck)
                       return chain;
                   for (const auto &s : deck->slides)
                       chain = chain.then([repo, templateId, id = s.id] { return repo->deleteSlide(templateId, id); })
                                   .unwrap();
                   return chain;
               })
        .unwrap();
}

QFuture<void> SlideTemplateActions::useForNewSlides(const QString &deckId, const std::optional<QString> &templateId)
{
    auto repo = m_repo;
    return continueWithResult(this, m_repo->getDeck(deckId),
                              [repo, templateId](const std::optional<SlideDeck> &deck) {
                                  if (!deck)
                                      return QtFuture::makeReadyFuture();
                                  // Assigned after copyWith so that a nullopt templateId really
                                  // replaces the stored one.
                                  SlideDeck changed = deck->copyWith({.touch = true});
                                  changed.templateId = templateId; // none clears it
                                  return repo->upsertDeck(changed);
                              })
        .unwrap();
}

// Rewrites every slide of the deck with the template and also sets it as the deck's template, all
// stored in a single upsert; nothing happens without a template slide or a deck.
QFuture<void> SlideTemplateActions::applyToAll(const QString &deckId, const QString &templateId)
{
    auto repo = m_repo;
    return continueWithResult(this, templateSlide(templateId),
                              [repo, deckId, templateId](const std::optional<Slide> &tpl) {
                                  if (!tpl)
                                      return QtFuture::makeReadyFuture();
                                  return repo->getDeck(deckId)
                                      .then([repo, tpl, templateId](const std::optional<SlideDeck> &deck) {
                                          if (!deck)
                                              return QtFuture::makeReadyFuture();
                                          QList<Slide> slides;
                                          for (const auto &s : deck->slides)
                                              slides.append(applySlideTemplate(s, *tpl, templateId));
                                          return repo->upsertDeck(deck->copyWith(
                                              {.slides = slides, .templateId = templateId, .touch = true}));
                                      })
                                      .unwrap();
                              })
        .unwrap();
}

QFuture<void> SlideTemplateActions::applyToSlide(const QString &deckId, const QString &slideId,
                                                 const QString &templateId)
{
    auto repo = m_repo;
    return continueWithResult(this, templateSlide(templateId),
                              [repo, deckId, slideId, templateId](const std::optional<Slide> &tpl) {
                                  if (!tpl)
                                      return QtFuture::makeReadyFuture();
                                  // The slide is looked up by its id alone; deckId is used only
                                  // for the write.
                                  return repo->getSlide(slideId)
                                      .then([repo, deckId, tpl, templateId](const std::optional<Slide> &slide) {
                                          if (!slide)
                                              return QtFuture::makeReadyFuture();
                                          return repo->updateSlide(deckId,
                                                                   applySlideTemplate(*slide, *tpl, templateId));
                                      })
                                      .unwrap();
                              })
        .unwrap();
}

// Applies the slide's own recorded template again; slides without one, or whose template deck has
// no slide, are left unchanged.
QFuture<void> SlideTemplateActions::reset(const QString &deckId, const QString &slideId)
{
    auto repo = m_repo;
    return continueWithResult(this, m_repo->getSlide(slideId),
                              [this, repo, deckId](const std::optional<Slide> &slide) {
                                  if (!slide || !slide->templateId)
                                      return QtFuture::makeReadyFuture();
                                  const QString templateId = *slide->templateId;
                                  return templateSlide(templateId)
                                      .then([repo, deckId, slide, templateId](const std::optional<Slide> &tpl) {
                                          if (!tpl)
                                              return QtFuture::makeReadyFuture();
                                          return repo->updateSlide(deckId,
                                                                   applySlideTemplate(*slide, *tpl, templateId));
                                      })
                                      .unwrap();
                              })
        .unwrap();
}

// Carries a template edit to the slides that use it, skipping everything when the look did not
// change.
QFuture<void> SlideTemplateActions::syncTemplateEdit(const QString &templateId, const Slide &before, const Slide &after)
{
    if (sameTemplateLook(before, after))
        return QtFuture::makeReadyFuture();
    auto repo = m_repo;
    return continueWithResult(this, m_repo->slidesUsingTemplate(templateId),
                              [repo, before, after](const QList<DeckSlide> &using_) {
                                  QStringList deckOrder;
                                  QHash<QString, QList<Slide>> byDeck;
                                  for (const auto &ds : using_) {
                                      const QString tid = ds.slide.templateId.value_or(QString());
                                      // Re-applying the old template shows what the slide would
                                      // look like untouched; if that differs from its current
                                      // look, the slide was edited by hand and keeps its own look.
                                      const Slide old = applySlideTemplate(ds.slide, before, tid);
                                      if (slideTemplateLook(old) != slideTemplateLook(ds.slide))
                                          continue; // changed by hand
                                      // Decks are kept in the order first met, so each deck's
                                      // slides are written together with one updateSlides call.
                                      if (!byDeck.contains(ds.deckId))
                                          deckOrder << ds.deckId;
                                      byDeck[ds.deckId].append(applySlideTemplate(ds.slide, after, tid));
                                  }
                                  QFuture<void> chain = QtFuture::makeReadyFuture();
                                  // One write per deck, chained so that each starts only after the
                                  // previous deck's write has finished.
                                  for (const auto &deckId : deckOrder)
                                      chain = chain
                                                  .then([repo, deckId, slides = byDeck.value(deckId)] {
                                                      return repo->updateSlides(deckId, slides);
                                                  })
                                                  .unwrap();
                                  return chain;
                              })
        .unwrap();
}

} // namespace tavix::slides

/*
 * Pure functions that decide what a template fixes on a slide, put a template onto a slide, test
 * whether a slide still matches its template, and build or copy slides without losing the
 * template's pieces. applySlideTemplate does the real work: slideFollowsTemplate and
 * slideFromTemplate both call it. Template pieces are known only by the "tpl_" prefix and the
 * "_<slide id>" suffix of their ids, so any code that gives a slide a new id must re-key them with
 * keepTemplatePieces, as copyDeck does.
 */
#include "slides/slide_templates.h"

#include <QSet>

namespace tavix::slides {

bool isSlideTemplateDeckId(const QString &deckId)
{
    return deckId.startsWith(kSlideTemplateDeckPrefix);
}

// Looks are compared as dumped JSON text, so name, notes, order and templateId never count, and
// two looks are equal only when background and element JSON serialise to the same text, element
// order included.
QString slideTemplateLook(const Slide &slide)
{
    OJson j = OJson::object();
    j["background"] = slide.background.toJson();
    j["elements"] = elementsToJson(slide.elements);
    return QString::fromStdString(j.dump());
}

bool sameTemplateLook(const Slide &a, const Slide &b)
{
    return slideTemplateLook(a) == slideTemplateLook(b);
}

Slide applySlideTemplate(const Slide &slide, const Slide &templateSlide, const QString &templateId)
{
    // Every "tpl_" element is dropped here, so the old template's decorations are replaced rather
    // than piled up. This is why applying a template twice gives the same result.
    SlideElements own;
    for (const auto &e : slide.elements) {
        if (!e->id.startsWith(kTemplatePiecePrefix))
            own.append(e);
    }
    QList<const TextSlideElement *> boxes;
    for (const auto &e : templateSlide.elements) {
        if (const auto *t = elementAs<TextSlideElement>(e))
            boxes.append(t);
    }
    QSet<QString> boxIds;
    for (const auto *b : boxes)
        boxIds.insert(b->id);

    // Pairing: linked texts first (first claimant wins), then the unlinked
    // texts (no link, or a link to a box the template no longer has) take the
    // free boxes in order.
    QHash<QString, const TextSlideElement *> paired;
    QSet<const SlideElement *> used;
    // Texts are taken in slide order, so when two texts link the same box the first one gets it.
    // The second one is skipped by the next loop as well, because its link still names a box that
    // exists, and it ends up among the leftover own elements.
    for (const auto &e : own) {
        const auto *t = elementAs<TextSlideElement>(e);
        if (t && t->templateBoxId && boxIds.contains(*t->templateBoxId) && !paired.contains(*t->templateBoxId)) {
            paired.insert(*t->templateBoxId, t);
            used.insert(t);
        }
    }
    QList<const TextSlideElement *> freeBoxes;
    for (const auto *b : boxes) {
        if (!paired.contains(b->id))
            freeBoxes.append(b);
    }
    // Example: the template has boxes A and B, and the slide has texts x (linked to A), y (no
    // link) and z (linked to C, which is gone). x takes A, so only B is free. y takes B, and the
    // loop stops before z. z is kept unpaired, with its stale link.
    qsizetype nextFree = 0;
    for (const auto &e : own) {
        if (nextFree >= freeBoxes.size())
            break;
        const auto *t = elementAs<TextSlideElement>(e);
        if (!t || used.contains(t) || (t->templateBoxId && boxIds.contains(*t->templateBoxId)))
            continue;
        paired.insert(freeBoxes[nextFree++]->id, t);
        used.insert(t);
    }

    SlideElements result;
    // The result follows the template's element order. Non-text pieces are re-keyed to this slide.
    // A box that no text claimed is left out. A claimed box keeps its geometry and style but takes
    // the text's id, text, visibility and lock.
    for (const auto &e : templateSlide.elements) {
        const auto *box = elementAs<TextSlideElement>(e);
        if (!box) {
            result.append(e->withId(kTemplatePiecePrefix + e->id + QLatin1Char('_') + slide.id));
            continue;
        }
        const auto *text = paired.value(box->id);
        if (!text)
            continue;
        TextSlideElement merged = *box;
        merged.id = text->id;
        merged.text = text->text;
        merged.visible = text->visible;
        merged.locked = text->locked;
        merged.templateBoxId = box->id;
        result.append(makeElement(std::move(merged)));
    }
    // Own elements that were not merged into a box, texts and non-texts alike, come after every
    // template element, in their original order.
    for (const auto &e : own) {
        if (!used.contains(e.get()))
            result.append(e);
    }
    return slide.copyWith({.background = templateSlide.background, .elements = result, .templateId = templateId});
}

bool slideFollowsTemplate(const Slide &slide, const Slide &templateSlide)
{
    // Only the look is compared, so the templateId passed here does not matter. The slide follows
    // only if every element already sits where re-applying would put it, in the same order.
    const Slide applied = applySlideTemplate(slide, templateSlide, slide.templateId.value_or(QString()));
    return slideTemplateLook(slide) == slideTemplateLook(applied);
}

Slide slideFromTemplate(const Slide &templateSlide, const QString &templateId, int order,
                        const std::optional<QString> &title)
{
    // Copies of the template's text boxes, with new ids and no link, fill the free boxes in order
    // when the template is applied. So each box gets its own sample text back.
    Slide s = Slide::create(order, title);
    SlideElements copies;
    for (const auto &e : templateSlide.elements) {
        if (elementAs<TextSlideElement>(e))
            copies.append(e->withId(generateSlideId(QStringLiteral("text"))));
    }
    s = s.copyWith({.elements = copies});
    return applySlideTemplate(s, templateSlide, templateId);
}

Slide keepTemplatePieces(const Slide &copy, const Slide &source)
{
    // Elements are matched by position, which assumes copy was made element by element from
    // source, as copyDeck and duplicateSlide do.
    if (copy.elements.size() != source.elements.size())
        return copy;
    const QString suffix = QLatin1Char('_') + source.id;
    SlideElements list = copy.elements;
    bool changed = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &sid = source.elements[i]->id;
        if (!sid.startsWith(kTemplatePiecePrefix) || !sid.endsWith(suffix))
            continue;
        // Example: source id "s1" and element id "tpl_logo_s1" give the core "logo", so the copy's
        // element becomes "tpl_logo_<copy id>".
        const QString core =
            sid.mid(kTemplatePiecePrefix.size(), sid.size() - kTemplatePiecePrefix.size() - suffix.size());
        list[i] = list[i]->withId(kTemplatePiecePrefix + core + QLatin1Char('_') + copy.id);
        changed = true;
    }
    return changed ? copy.copyWith({.elements = list}) : copy;
}

SlideDeck copyDeck(const QList<Slide> &slides, const QString &deckId, const QString &name,
                   const std::optional<QString> &templateId)
{
    const auto now = slideNowMs();
    QList<Slide> copies;
    for (const auto &source : slides) {
        SlideElements elements;
        for (const auto &e : source.elements)
            elements.append(e->withId(generateSlideId(slideElementTypeName(e->type()))));
        Slide copy =
            source.copyWith({.elements = elements, .id = generateSlideId(QStringLiteral("slide")), .updatedAt = now});
        copies.append(keepTemplatePieces(copy, source));
    }
    SlideDeck deck;
    deck.id = deckId;
    deck.name = name;
    deck.slides = copies;
    deck.updatedAt = now;
    deck.templateId = templateId;
    return deck.normalizedOrder();
}

Slide blankSlideTemplate(const QString &name, const QString &slideId)
{
    Slide s;
    s.id = slideId;
    s.order = 0;
    s.name = name;
    s.updatedAt = slideNowMs();
    TextSlideElement t;
    t.id = QStringLiteral("template_text");
    t.rect = {0.1, 0.3, 0.8, 0.4};
    t.text = QStringLiteral("Text");
    t.fontSize = 72;
    t.fontWeightValue = 700;
    s.elements = {makeElement(std::move(t))};
    return s;
}

} // namespace tavix::slides

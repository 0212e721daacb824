/*
 * Builds what the live output shows for a deck: its slides in stored order, up to three following
 * slides to preload, a text summary and a position label. buildPresentationFrame combines the
 * summary and the preload list into one frame; the other functions are also usable alone.
 */
#include "slides/slide_projection.h"

#include <algorithm>

namespace tavix::slides {

QList<Slide> buildOrderedSlides(const SlideDeck &deck)
{
    QList<Slide> list = deck.slides;
    // Stable, so slides sharing an order value keep their order from the deck's list instead of
    // swapping between calls.
    std::stable_sort(list.begin(), list.end(), [](const Slide &a, const Slide &b) { return a.order < b.order; });
    return list;
}

QList<Slide> buildPreloadSlides(const QString &slideId, const QList<Slide> &orderedSlides)
{
    // mid clips at the end: among seven slides, the one at index 5 preloads only index 6, and the
    // last slide preloads nothing.
    for (qsizetype i = 0; i < orderedSlides.size(); ++i) {
        if (orderedSlides[i].id == slideId)
            return orderedSlides.mid(i + 1, 3);
    }
    return {};
}

QString slideBodySummary(const Slide &slide)
{
    for (const auto &e : slide.elements) {
        if (const auto *t = elementAs<TextSlideElement>(e)) {
            const QString trimmed = t->text.trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return QStringLiteral("(No text content)");
}

live::PresentationFrame buildPresentationFrame(const QString &deckId, const QList<Slide> &orderedSlides,
                                               const QString &presentationId, const Slide &slide,
                                               const QString &activationToken,
                                               const std::optional<QList<Slide>> &preloadSlides)
{
    live::PresentationFrame f;
    f.slideName = slide.name;
    f.bodySummary = slideBodySummary(slide);
    // Uses the stored order, not the position in orderedSlides, so a slide with order 4 is
    // labelled "Slide 5" wherever it sorts.
    f.label = QStringLiteral("Slide %1").arg(qint64(slide.order) + 1);
    f.slideId = slide.id;
    f.presentationId = presentationId;
    f.deckId = deckId;
    f.slideJson = slide.toJson();
    // A given list is used even when empty, and orderedSlides is then not read.
    const QList<Slide> preload = preloadSlides ? *preloadSlides : buildPreloadSlides(slide.id, orderedSlides);
    for (const auto &s : preload)
        f.preloadSlides.append(s.toJson());
    f.activationToken = activationToken;
    return f;
}

QString describeSlidePosition(const QList<Slide> &orderedSlides, const std::optional<QString> &slideId)
{
    if (!slideId)
        return QStringLiteral("None");
    for (qsizetype i = 0; i < orderedSlides.size(); ++i) {
        if (orderedSlides[i].id == *slideId)
            return QStringLiteral("%1/%2 \u2022 %3").arg(i + 1).arg(orderedSlides.size()).arg(orderedSlides[i].name);
    }
    return QStringLiteral("Unavailable");
}

} // namespace tavix::slides

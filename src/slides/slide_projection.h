#pragma once
// Turns a deck and one of its slides into what the live runtime puts on an
// output: a PresentationFrame with the slide's JSON and that of up to three
// following slides to preload. All functions are pure.
#include "slides/presentation_frame.h"
#include "slides/slide.h"

#include <optional>

namespace tavix::slides {

// The deck's slides sorted by order (stable); the deck is not changed.
QList<Slide> buildOrderedSlides(const SlideDeck &deck);

// Up to three slides directly after the first slide with slideId; none when
// it is not in the list. Never wraps.
QList<Slide> buildPreloadSlides(const QString &slideId, const QList<Slide> &orderedSlides);

// The first text element (back to front, hidden ones too) whose trimmed text
// is not empty gives its trimmed text; else "(No text content)".
QString slideBodySummary(const Slide &slide);

// The frame for slide. With preloadSlides given, that list is used as it is;
// otherwise buildPreloadSlides of the slide in orderedSlides. The label counts
// from the slide's stored order ("Slide <order + 1>").
live::PresentationFrame buildPresentationFrame(const QString &deckId, const QList<Slide> &orderedSlides,
                                               const QString &presentationId, const Slide &slide,
                                               const QString &activationToken = QString(),
                                               const std::optional<QList<Slide>> &preloadSlides = std::nullopt);

// "None" without an id, "Unavailable" when it is not in the list, else
// "<i + 1>/<n> • <name>".
QString describeSlidePosition(const QList<Slide> &orderedSlides, const std::optional<QString> &slideId);

} // namespace tavix::slides

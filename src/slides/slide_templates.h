#pragma once
// Slide templates: a look (background plus boxes) that slides follow.
//
// A template is an ordinary deck "slide_template_…" holding one slide. A slide
// follows it through three links: Slide::templateId names the template deck;
// each of its text elements carries templateBoxId = the template text box it
// sits in; decoration copied from the template (pictures, shapes, videos) has
// the id "tpl_<template element id>_<slide id>". Elements whose id starts with
// "tpl_" belong to the template, all others to the slide.
//
// Applying a template keeps the slide's content (its texts and own pieces)
// and takes the template's background, box geometry and text style; applying
// it twice changes nothing more. All functions here are pure.
#include "slides/slide.h"

namespace tavix::slides {

inline const QString kTemplatePiecePrefix = QStringLiteral("tpl_");
inline const QString kSlideTemplateDeckPrefix = QStringLiteral("slide_template_");

bool isSlideTemplateDeckId(const QString &deckId);

// The JSON text of {"background", "elements"}: what a template decides.
QString slideTemplateLook(const Slide &slide);
bool sameTemplateLook(const Slide &a, const Slide &b);

Slide applySlideTemplate(const Slide &slide, const Slide &templateSlide, const QString &templateId);

// True when re-applying the template (under the slide's own templateId, ""
// when none) would change nothing.
bool slideFollowsTemplate(const Slide &slide, const Slide &templateSlide);

// A new slide made from the template's boxes, their sample text included.
Slide slideFromTemplate(const Slide &templateSlide, const QString &templateId, int order,
                        const std::optional<QString> &title);

// Re-keys the template pieces of copy (found at the positions where source
// has "tpl_…_<source id>") to copy's id. Lists of different length: unchanged.
Slide keepTemplatePieces(const Slide &copy, const Slide &source);

// Copies with new slide and element ids, renumbered 0..n-1.
SlideDeck copyDeck(const QList<Slide> &slides, const QString &deckId, const QString &name,
                   const std::optional<QString> &templateId);

// A template made from nothing: one "Text" box on black.
Slide blankSlideTemplate(const QString &name, const QString &slideId);

} // namespace tavix::slides

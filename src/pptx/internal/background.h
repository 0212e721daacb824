#pragma once
// A slide's background: the slide's own bg, else its layout's, else its
// master's; a noFill (or bgRef idx 0) at any level means no background and
// stops the search. Gradients and patterns become one colour with a
// simplified warning; an unreadable picture gives no background and an
// unreadablePicture warning. Layout and master warnings are reported once per
// deck (warnedParts).
#include "pptx/internal/slide_context.h"

#include <QSet>

namespace tavix::pptx {

// Among all gs descendants, the one with the smallest pos (first on ties).
pugi::xml_node firstGradientStop(const pugi::xml_node &gradFill);

std::optional<PptxBackground> resolveBackground(PptxPackage &package, const PptxSlideContext &ctx,
                                                QSet<QString> &warnedParts, int slideNumber,
                                                QList<PptxWarning> &warnings);

} // namespace tavix::pptx

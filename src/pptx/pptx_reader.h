#pragma once
// readPptx: the entry into the PowerPoint reader. It opens the package
// (pptx_package.h), reads the slide size and the slide list, and for every
// visible slide its layout, master and theme chain, title, speaker notes,
// background and elements, collecting warnings for what it approximated or
// left out (pptx_deck.h).
//
// Synchronous and self-contained: call it in a background worker; only the
// finished PptxDeck leaves. It throws PptxFormatException with a sentence for
// the operator when the file cannot or must not be read (not a .pptx, password
// protected, too large, more than 1000 slides, malformed XML); everything else
// becomes a warning. Memory stays bounded whatever the file claims: see
// PptxLimits.
//
// NOTE: nothing in the program calls this yet. The document import (mapping
// decks to slides, rendering drawings, copying pictures into the media store)
// is a later piece of work and will be its first caller; until then the
// reader is reached through tools/pptx_dump and the tests.
#include "pptx/pptx_deck.h"
#include "pptx/pptx_package.h"

namespace tavix::pptx {

PptxDeck readPptx(const QString &path, const PptxLimits &limits = {});

} // namespace tavix::pptx

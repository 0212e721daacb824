#pragma once
// Decides which verses a parsed reference means in one translation. It maps
// the catalogue book to the name the translation stores ("Psalms" for psalm),
// checks the chapter, reads the verse window and insists that a verse or a
// range is found whole: a range running past the end of the chapter fails,
// it is never clamped. Missing data gives a failure result with the sentence
// the workspace shows; only errors of the source itself fail the future.
//
// Threading: resolve() may be called from any thread; the continuations run
// on the source's thread, so consume the future with a context object.
#include "scripture/bible_verse_source.h"
#include "scripture/scripture_book_catalog.h"
#include "scripture/scripture_reference_parser.h"

#include <memory>

namespace tavix::scripture {

class ScriptureReferenceResolver {
public:
    explicit ScriptureReferenceResolver(std::shared_ptr<BibleVerseSource> source,
                                        const ScriptureBookCatalog &catalog = ScriptureBookCatalog::instance());

    QFuture<ScriptureResolveResult> resolve(const ScriptureReference &reference, const QString &version) const;

private:
    std::shared_ptr<BibleVerseSource> m_source;
    const ScriptureBookCatalog *m_catalog;
};

// The passage the workspace shows for what was typed and the selected
// version: a parse error reaches it through the same channel as a resolve
// error; no (or a blank) version gives "Select a Bible version.".
QFuture<ScriptureResolveResult> resolveScripturePassage(const ScriptureParseResult &parsed,
                                                        const std::optional<QString> &selectedVersion,
                                                        const ScriptureReferenceResolver &resolver);

} // namespace tavix::scripture
